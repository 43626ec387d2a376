#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "model/input_form.h"
#include "study/parameter_study.h"
#include "study/study_chart.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace torvanel {

class StudyTableModel;

// Paints the latest study chart, built for the widget's own size, and tells which point lies
// under the mouse. Keeps a copy of the points it shows.
class StudyChartView : public QWidget {
    Q_OBJECT

public:
    explicit StudyChartView(QWidget* parent = nullptr);

    void SetStudy(const StudyDefinition& study, std::vector<StudyPoint> points,
                  std::optional<double> currentValue);
    void Clear();

    const StudyChart& chart() const { return m_chart; }
    // The summary of the point under the mouse, as the tool tip shows it; empty when none.
    const QString& hoverText() const { return m_hoverText; }
    int hoveredPoint() const { return m_hovered; }

signals:
    void pointClicked(int index);
    void pointActivated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Rebuild();
    int PointAt(const QPoint& position) const;
    // The hover text of a point: its summary, and in a study of critical speeds those speeds.
    QString PointSummary(const StudyPoint& point) const;

    StudyDefinition m_study;
    std::vector<StudyPoint> m_points;
    std::optional<double> m_currentValue;
    StudyChart m_chart;
    int m_hovered = -1;
    QString m_hoverText;
};

// The parameter study of one field of the main form: the field and its range, the chart of the
// three frequencies over it, and the table of points, all following every change at once. A
// point can be taken over into the form (double click or "Wert übernehmen"); the chart and the
// table can be exported with the report tool's writers. Owns its copy of the design.
class CStudyDlg : public QDialog {
    Q_OBJECT

public:
    // `design` is the form as its controls stand; the study starts on the given field.
    CStudyDlg(const InputForm& design, StudyMember member, int index, QWidget* parent = nullptr);
    ~CStudyDlg() override;

    // A new design (after a run of the main form); the settings stay, the points follow.
    void SetDesign(const InputForm& design);

    // Computes the points of the present settings at once rather than with the next event.
    void Recalculate();

    // The study in force and its points; empty points while the settings are not usable.
    const StudyDefinition& study() const { return m_study; }
    const std::vector<StudyPoint>& points() const { return m_points; }

    // The file the design was opened from or saved to (empty: none); no export may replace it.
    void SetDesignFile(const QString& path);

    // "Im Bericht zeigen": whether the calculation report is to carry this study.
    bool inReport() const;
    void SetInReport(bool shown);

    // Writes the chart (PNG, SVG or PDF by the name's suffix, 1024 × 640 as the report tool
    // writes it) or the table (CSV) atomically. Returns an empty string or the German reason.
    QString ExportChart(const QString& path) const;
    QString ExportTable(const QString& path) const;

signals:
    // The point's value, as the text the study typed, is to go into the form's field.
    void valueTaken(torvanel::StudyMember member, int index, const QString& text);

private:
    void OnFieldChanged();
    void OnSettingsChanged();
    void OnTakeValue();
    void OnExportChart();
    void OnExportTable();
    void TakePoint(int index);
    void SelectPoint(int index);
    void EnablePointCommands(bool enabled);
    QString AskExportPath(const QString& caption, const QStringList& filters,
                          const QString& suggestedName);
    void ShowExportFailure(const QString& reason);
    // Why no export may go to `path` now; empty if it may.
    QString RefusedExport(const QString& path) const;

    InputForm m_design;
    QString m_designFile;
    StudyDefinition m_study;
    std::vector<StudyPoint> m_points;
    std::optional<double> m_currentValue;
    QTimer m_updateTimer;
    bool m_presetting = false;

    QComboBox* m_memberBox;
    QSpinBox* m_indexBox;
    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QSpinBox* m_countBox;
    QCheckBox* m_logBox;
    QCheckBox* m_criticalBox;  // the map of forward critical speeds instead of the frequencies
    QCheckBox* m_reportBox;    // the study goes into the calculation report
    QLabel* m_statusLabel;
    StudyChartView* m_chartView;
    QTableView* m_table;
    StudyTableModel* m_tableModel;
    QPushButton* m_takeButton;
    QPushButton* m_chartButton;
    QPushButton* m_tableButton;
};

}  // namespace torvanel
