#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <QString>
#include <QWidget>
#include <optional>

#include "model/input_form.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"
#include "study/campbell_chart.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace torvanel {

class CriticalSpeedTableModel;

// Paints the latest Campbell chart, built for the widget's own size, and tells which speed lies
// under the mouse. Keeps a copy of the diagram it shows.
class CampbellChartView : public QWidget {
    Q_OBJECT

public:
    explicit CampbellChartView(QWidget* parent = nullptr);

    void SetDiagram(const CampbellDiagram& diagram);

    const CampbellChart& chart() const { return m_chart; }
    // Every line's frequency at the speed under the mouse, as the tool tip shows it; empty when
    // the mouse is outside the plot.
    const QString& hoverText() const { return m_hoverText; }
    int hoveredSpeed() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Rebuild();

    CampbellDiagram m_diagram;
    CampbellChart m_chart;
    int m_hovered = -1;
    QString m_hoverText;
};

// "Campbell-Diagramm": the spinning shaft of the design as the latest run calculated it, its
// whirl lines over the speed range and its critical speeds against the operating range, in a
// chart and a table that follow every change of the speeds and every run of the window. The
// speeds are part of the design: each change is handed over through `speedsEdited`, and the
// diagram of the changed speeds through `diagramComputed` once it is ready. Chart and table can
// be exported. Owns its copy of the design and of the diagram it shows.
//
// A diagram of many speeds takes a second and more, so the dialog computes off the window's
// thread: each computation gets copies of the design and its own program state and rotor
// analysis, and nothing it touches is shared. One computes at a time; the newest design asked
// for meanwhile waits, and the one before it is dropped. Every design asked for gets a number
// (its generation); a result whose design a newer one has replaced is stale and is never shown.
class CCampbellDlg : public QDialog {
    Q_OBJECT

public:
    // `run` as for SetDesign.
    explicit CCampbellDlg(const InputForm& design, QWidget* parent = nullptr,
                          const ProgramState* run = nullptr);
    ~CCampbellDlg() override;

    // A new design (after a run of the main form, or a design opened); its speeds replace what
    // the fields show where they differ. Where `run` is the window's finished run of the design
    // and made its Campbell diagram, that diagram is shown at once; otherwise the dialog computes
    // it.
    void SetDesign(const InputForm& design, const ProgramState* run = nullptr);

    // Computes the diagram of the present design and speeds anew, off the window's thread; what
    // is shown stays until the result is there.
    void Recalculate();

    // A computation runs whose result is still to be shown; "Berechnung läuft…" says so.
    bool calculating() const { return m_running; }
    // The speeds as the fields stand.
    SpeedOptions speedOptions() const;
    const CampbellDiagram& diagram() const { return m_diagram; }

    // The file the design was opened from or saved to; no export may replace it. Without one
    // (empty), the file whose path the parent window shows.
    void SetDesignFile(const QString& path);

    // Writes the chart (PNG, SVG or PDF by the name's suffix, 1024 × 640 as the report tool
    // writes it) or the table of critical speeds (CSV) atomically. Returns an empty string or the
    // German reason.
    QString ExportChart(const QString& path) const;
    QString ExportTable(const QString& path) const;

signals:
    // The user changed a speed field: the design's speeds are now `speeds`.
    void speedsEdited(const torvanel::SpeedOptions& speeds);
    // The diagram of the speeds the user set is shown: the same, with the inputs it was computed
    // from, for the window's run to take over instead of computing it again.
    void diagramComputed(const torvanel::RunCampbell& campbell);

private:
    // One computation's design (copied), the diagram it may take over where the inputs are equal,
    // its generation and whether the user's edit asked for it.
    struct Job {
        InputForm design;
        RunCampbell known;
        quint64 generation = 0;
        bool edited = false;
    };
    // What a computation hands back to the window's thread.
    struct Outcome {
        RunCampbell campbell;
        double highestHz = 0.0;  // the run's highest frequency at rest, for the range's default
        quint64 generation = 0;
        bool edited = false;
    };
    static Outcome Compute(const Job& job);

    void StartComputation(bool edited);
    void Launch(Job job);
    void OnComputed();
    void Show(const RunCampbell& campbell, double highestHz);
    void OnSpeedsEdited();
    void MarkRefusedFields();
    void ShowStatus(qint64 elapsedMs);
    void OnExportChart();
    void OnExportTable();
    // Why no export may go to `path` now; empty if it may.
    QString RefusedExport(const QString& path) const;

    InputForm m_design;
    QString m_designFile;
    CampbellDiagram m_diagram;
    RunCampbell m_shown;           // the shown diagram with its inputs, for the next computation
    bool m_showingDesign = false;  // the fields follow the design: no edit of the user's
    quint64 m_generation = 0;      // of the newest design asked for
    bool m_running = false;
    std::optional<Job> m_waiting;  // the newest design asked for while another computes
    QFutureWatcher<Outcome> m_watcher;

    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QSpinBox* m_countBox;
    QLineEdit* m_operatingFromEdit;
    QLineEdit* m_operatingToEdit;
    QLineEdit* m_marginEdit;
    QLabel* m_statusLabel;
    QLabel* m_busyLabel;
    CampbellChartView* m_chartView;
    QTableView* m_table;
    CriticalSpeedTableModel* m_tableModel;
    QPushButton* m_chartButton;
    QPushButton* m_tableButton;
};

}  // namespace torvanel
