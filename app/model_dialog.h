#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <vector>
#include <string>

#include "model/model_options.h"
#include "model/read_model_options.h"
#include "rotor/disc.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace torvanel {

// The one line by which the window says that an extended option is in use, e.g.
// "Erweitertes Wellenmodell: Timoshenko, Aluminium, 8 Teilelemente, Federn an Knoten 1 und
// 11". It names what a run computes with differently from the original model, so
// a material's name alone or "210000" for "210000.00" adds nothing, and a count of sections other
// than ten (which the options' per-section texts have). Empty for the original model.
QString ExtendedModelNotice(const ModelOptions& options);

// "Wellenmodell": the extended model's options of the design, as texts the user edits and the
// run normalises. OK and "Übernehmen" hand them over through `applied` (the window writes them
// into the form and calculates); "Standard" puts the controls back to the original model;
// Cancel and Escape hand over nothing. Lays itself out to fit the screen of its parent.
class ModelDialog : public QDialog {
    Q_OBJECT

public:
    explicit ModelDialog(const ModelOptions& options, QWidget* parent = nullptr);
    ~ModelDialog() override;

    // The options as the controls stand.
    ModelOptions options() const;
    // The controls show `options` (after a run: the texts it wrote back).
    void SetOptions(const ModelOptions& options);
    // "Standard": every control as ModelOptions{}; nothing is handed over yet.
    void RestoreDefaults();
    // After a run on `entered`, with the controls showing what it wrote back: each field and cell
    // whose text the input rules replaced is marked as the main form marks one (light red, a
    // tooltip saying what was typed and what was used), until it is edited or the next run
    // keeps what it holds.
    void MarkReplaced(const ModelOptions& entered, const ModelOptionsAcceptance& accepted);
    // A marked table cell carries this role as true.
    static constexpr int replacedRole = Qt::UserRole + 1;

    // The disc helper's result for node `node` (from 0): its polar inertia into the node table,
    // its mass and diametral inertia kept for the main form's fields of that node.
    void PlaceDisc(int node, const DiscInertia& disc);
    // A placed disc's texts for the main form (kg and kg·m²), by node from 0; OK and
    // "Übernehmen" hand them over beside the options, "Standard" forgets them.
    struct DiscTexts {
        QString massText;
        QString inertiaText;
    };
    const std::vector<std::optional<DiscTexts>>& placedDiscs() const { return m_placedDiscs; }
    // The density the disc helper uses: the material's as typed, steel's where that is none.
    double DiscDensity() const;

signals:
    void applied(const torvanel::ModelOptions& options);

private:
    void OnMaterialChosen(int index);
    void OnMaterialEdited();
    void MarkCell(QTableWidget& table, int row, int column, const QString& toolTip,
                  const QColor& color);
    void UnmarkCell(QTableWidgetItem* item);

    bool m_marking = false;  // cells change because they are being marked, not edited
    void OnDisc();

    // A material named in the options that is no preset, kept while the values are free.
    std::string m_customName;
    bool m_showingMaterial = false;  // the fields follow the list: no edit of the user's

    QButtonGroup* m_theory;
    QComboBox* m_materialBox;
    QLineEdit* m_youngsModulusEdit;
    QLineEdit* m_densityEdit;
    QLineEdit* m_poissonRatioEdit;
    QSpinBox* m_subdivisionBox;
    QSpinBox* m_modesBox;
    QTableWidget* m_boreTable;
    QTableWidget* m_stiffnessTable;  // per node: radial and tilting springs, polar inertia
    std::vector<std::optional<DiscTexts>> m_placedDiscs;  // one per node
};

}  // namespace torvanel
