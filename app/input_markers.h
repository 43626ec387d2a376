#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "model/beam_model.h"
#include "model/input_form.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace torvanel {

// The form's input controls entry by entry, as InputForm holds the entries: one per section,
// one per node. The widgets belong to the dialog.
struct FormControls {
    std::vector<QLineEdit*> length;
    std::vector<QLineEdit*> diameter;
    std::vector<QButtonGroup*> support;
    std::vector<QLineEdit*> mass;
    std::vector<QLineEdit*> inertia;
};

// The tooltip of a text the input rules replaced: what was typed, how it was read, which value
// (`shown`, in `unit`) was used and the `rule` it broke, all in German.
QString ReplacedTextToolTip(const std::string& entered, const std::string& shown, const char* unit,
                            const char* rule);

// The tooltip of a text the input rules read only in part, naming what they ignored: "„,5“ wurde
// nicht gelesen: das Dezimalzeichen ist der Punkt. Eingegeben: „12,5“, gelesen: 12." Empty where
// the whole text was read (or it is blank).
QString PartlyReadToolTip(const std::string& entered);

// A field whose text the input rules replaced: light red, with `toolTip`, and the property
// InputMarkers::replacedProperty true; UnmarkReplaced takes all of that back from a marked
// widget (and leaves any other alone).
void MarkReplacedField(QLineEdit* edit, const QString& toolTip);
void UnmarkReplaced(QWidget* widget);
// A field whose text was read only in part: light orange, with `toolTip`, and the property
// InputMarkers::partlyReadProperty true; UnmarkReplaced takes it back too.
void MarkPartlyReadField(QLineEdit* edit, const QString& toolTip);

// Shows on the form whether the page belongs to it:
// - while the controls would give a run other values than the page was calculated with, or hold
//   something a run would replace, the calculate button is drawn as the default button on a
//   light yellow face, with a tooltip saying so;
// - after a run, each field whose text the input rules replaced by its default, and each support
//   group after the support rule replaced the choices, is light red with a tooltip saying what
//   was replaced and why, until its content changes or a run accepts it;
// - after a run, each field whose text was kept but read only in part ("12,5" as 12) is light
//   orange with a tooltip naming what was not read, until its content changes or a run reads
//   all of it.
// The verdicts are the input rules' own (CheckInputs); nothing is judged here. A child of the
// dialog, living as long as it.
class InputMarkers : public QObject {
    Q_OBJECT

public:
    // `modelOptions` are the design's extended options, which no control of the form holds; they
    // decide which rule judges the supports. They belong to the dialog and outlive the markers.
    InputMarkers(const FormControls& controls, QPushButton& calculate, QWidget& dialog,
                 const ModelOptions& modelOptions);

    // Right before a run reads the controls: what they hold is what the run reads.
    void RunStarting();
    // Right after the run: `calculated` is the model it computed with (working arrays and
    // defaults); the controls hold what it wrote back.
    void RunFinished(const BeamModel& calculated);

    bool stale() const { return m_stale; }

    // The marks, for anyone who looks: a marked control carries this property as true.
    static constexpr const char* replacedProperty = "inputReplaced";
    static constexpr const char* partlyReadProperty = "inputPartlyRead";
    static const QColor replacedColor;
    static const QColor partlyReadColor;
    static const QColor staleColor;  // the calculate button's face while the page is stale
    static const char* const staleToolTip;

private:
    InputForm ReadControls() const;
    void UpdateStale();
    void MarkSupportGroup(int node, const QString& toolTip);
    void UnmarkSupportGroup(int node);

    FormControls m_controls;
    const ModelOptions& m_modelOptions;
    std::vector<QPointer<QGroupBox>> m_supportBoxes;  // the frame around each group
    QPointer<QPushButton> m_calculate;
    InputForm m_entered;     // the controls as the last run read them
    BeamModel m_calculated;  // what the page was calculated with
    bool m_haveRun = false;
    bool m_stale = false;
};

}  // namespace torvanel
