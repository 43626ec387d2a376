#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "model/input_form.h"
#include "rotor/campbell.h"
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
// speeds are part of the design: each change is handed over through `speedsEdited`. Chart and
// table can be exported. Owns its copy of the design and the computation's workspace.
class CCampbellDlg : public QDialog {
    Q_OBJECT

public:
    explicit CCampbellDlg(const InputForm& design, QWidget* parent = nullptr);
    ~CCampbellDlg() override;

    // A new design (after a run of the main form, or a design opened); its speeds replace what
    // the fields show where they differ, and the diagram follows at once.
    void SetDesign(const InputForm& design);

    // Computes the diagram of the present design and speeds at once rather than with the next
    // event.
    void Recalculate();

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

private:
    void OnSpeedsEdited();
    void MarkRefusedFields();
    void ShowStatus(qint64 elapsedMs);
    void OnExportChart();
    void OnExportTable();
    // Why no export may go to `path` now; empty if it may.
    QString RefusedExport(const QString& path) const;

    InputForm m_design;
    QString m_designFile;
    std::unique_ptr<RotorAnalysis> m_work;
    CampbellDiagram m_diagram;
    QTimer m_updateTimer;
    bool m_showingDesign = false;  // the fields follow the design: no edit of the user's

    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QSpinBox* m_countBox;
    QLineEdit* m_operatingFromEdit;
    QLineEdit* m_operatingToEdit;
    QLineEdit* m_marginEdit;
    QLabel* m_statusLabel;
    CampbellChartView* m_chartView;
    QTableView* m_table;
    CriticalSpeedTableModel* m_tableModel;
    QPushButton* m_chartButton;
    QPushButton* m_tableButton;
};

}  // namespace torvanel
