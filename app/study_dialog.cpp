/*
 * Varies one field of the design from a start to an end value and shows the computed points as a
 * chart and a table. Choosing a field presets the range; a changed setting starts a zero timer,
 * and its timeout runs Recalculate, which reads the controls into m_study and fills m_points. The
 * chart view holds its own copy of the points, while the table model reads the dialog's vector
 * through a pointer and must be told by SetPoints after a change. A point has the same index in
 * the vector, the chart and the table, so clicks, selection and taking a value share that number.
 */
#include "app/study_dialog.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/chart_dialog_support.h"
#include "app/file_access.h"
#include "model/number_text.h"
#include "render/qt_page_painter.h"
#include "study/study_table.h"

namespace torvanel {
namespace {

// The length is passed along, so the text is not cut at a null character.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The points as the dialog's table shows them: the value and the field's text as the study
// typed and the run wrote them, frequencies to two decimals as on the result page, critical
// speeds to one, and the iteration counts. The export writes them in full precision.
class StudyTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The points are not copied: the vector must outlive its use here, and its owner calls this
    // again after changing it, even with the same pointer, because the reset is what makes the
    // view ask for rows and headers anew. Null stands for no rows.
    void SetPoints(const StudyDefinition& study, const std::vector<StudyPoint>* points) {
        beginResetModel();
        m_study = study;
        m_points = points;
        endResetModel();
    }

    // A valid parent would be a cell, and cells of a flat table have no children, hence 0 here and
    // in columnCount.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || m_points == nullptr ? 0 : static_cast<int>(m_points->size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 11; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (m_points == nullptr || !index.isValid()) return {};
        if (role == Qt::TextAlignmentRole) {
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        }
        // The row is used as the index without a check of its own, so it has to lie within what
        // rowCount reported for the current points.
        const StudyPoint& p = (*m_points)[static_cast<std::size_t>(index.row())];
        // Greyed as in the chart: the run used the start-up value, not the study's.
        if (role == Qt::ForegroundRole) {
            return p.valueReplaced ? QVariant(QColor(128, 128, 128)) : QVariant();
        }
        if (role != Qt::DisplayRole) return {};
        const int c = index.column();
        if (c == 0) return Utf8(PlainNumberText(p.value));
        if (c == 1) return Utf8(p.fieldText);
        // Modes 1 to 3 in three groups of columns; a point with fewer modes leaves cells empty,
        // as a mode solved directly leaves its iteration count.
        const int m = c < 5 ? c - 2 : c < 8 ? c - 5 : c - 8;
        if (m >= p.modeCount) return {};
        const double f = p.frequencyHz[static_cast<std::size_t>(m)];
        if (c < 5) return Utf8(FormatFixed(f, 0, 2));
        // In a study of critical speeds the speed comes from the point itself and may be missing
        // for a mode that has a frequency; the cell then stays empty.
        if (c < 8 && m_study.criticalSpeeds) {
            return m < p.criticalSpeedCount
                       ? Utf8(FormatFixed(p.criticalSpeedRpm[static_cast<std::size_t>(m)], 0, 1))
                       : QVariant();
        }
        // Otherwise the speed is derived from the frequency in the same row, so these columns
        // carry no result of their own.
        if (c < 8) return Utf8(FormatFixed(CriticalSpeedRpm(f), 0, 1));
        if (p.solvedDirectly) return {};
        return p.iterationCount[static_cast<std::size_t>(m)];
    }

    // Everything but the horizontal titles goes to the base class, which numbers the rows from 1.
    // The titles must keep to the same column groups as data().
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        if (section == 0) {
            const std::string unit = StudyFieldUnit(m_study.member);
            return Utf8(unit.empty() ? std::string("Wert") : "Wert [" + unit + "]");
        }
        if (section == 1) return QStringLiteral("Feldtext");
        // The offsets make each group count from 1: column 2 is f1 (2 - 1), column 5 is n1 (5 - 4)
        // and column 8 is step count 1 (8 - 7).
        if (section < 5) return QStringLiteral("f%1 [Hz]").arg(section - 1);
        if (section < 8 && m_study.criticalSpeeds) {
            return QStringLiteral("n%1 Gleichlauf [1/min]").arg(section - 4);
        }
        if (section < 8) return QStringLiteral("n%1 [1/min]").arg(section - 4);
        return QStringLiteral("Schritte %1").arg(section - 7);
    }

private:
    StudyDefinition m_study;
    const std::vector<StudyPoint>* m_points = nullptr;
};

namespace {

// Hands the bytes over as they are, without a detour through QString, so the encoding of the table
// text is not touched.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The field list is filled in this order, so the combo box's current index is also the index into
// this array. Sorting or filtering the list alone would make the dialog study a different field
// from the one shown.
const auto& members = allStudyMembers;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The chart.

StudyChartView::StudyChartView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports mouse moves only while a button is held, and the hover mark and
    // its tooltip would not appear on plain movement.
    setMouseTracking(true);
    setMinimumSize(480, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void StudyChartView::SetStudy(const StudyDefinition& study, std::vector<StudyPoint> points,
                              std::optional<double> currentValue) {
    m_study = study;
    m_points = std::move(points);
    m_currentValue = currentValue;
    // The old index belongs to the old points and may lie past the end of the new ones; it stays
    // unset until the mouse moves again.
    m_hovered = -1;
    m_hoverText.clear();
    Rebuild();
}

void StudyChartView::Clear() {
    m_points.clear();
    // The empty chart has no drawing operations, which is how paintEvent knows to fill the widget
    // with white.
    m_chart = StudyChart{};
    m_hovered = -1;
    m_hoverText.clear();
    update();
}

void StudyChartView::Rebuild() {
    // The chart is built for the widget's current size, so its frame is in widget pixels; painting
    // the mark and finding the point under the mouse both rely on that. Without points nothing is
    // built and m_chart stays as it is.
    if (!m_points.empty())
        m_chart = BuildStudyChart(m_study, m_points, m_currentValue, width(), height());
    update();
}

void StudyChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_chart.page.ops.empty()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    PaintResultPage(painter, m_chart.page);
    // The hovered point on each curve, as a small square in the curve's colour.
    if (m_hovered >= 0 && m_hovered < static_cast<int>(m_points.size())) {
        const StudyPoint& p = m_points[static_cast<std::size_t>(m_hovered)];
        // The curves of a study of critical speeds are those speeds over 60, as the chart draws
        // them.
        const int curves = m_study.criticalSpeeds ? p.criticalSpeedCount : p.modeCount;
        // At most three curves are marked, one per colour used here, even if a point has more
        // modes.
        for (int m = 0; m < std::min(curves, 3); ++m) {
            const auto k = static_cast<std::size_t>(m);
            // The vertical axis is in Hz: a critical speed of 3000 1/min is marked at 3000 / 60 =
            // 50.
            const double f = m_study.criticalSpeeds ? p.criticalSpeedRpm[k] / 60 : p.frequencyHz[k];
            // Skips only this curve's mark; the point's other curves still get theirs.
            if (!std::isfinite(f)) continue;
            const Rgb c = studyModeColors[m];
            // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the painter's scale.
            painter.setPen(QPen(QColor(c.r, c.g, c.b), 0));
            painter.setBrush(Qt::NoBrush);
            // Centres the 6 by 6 square on the point: for a point at x = 200, y = 100 it starts at
            // 197, 94 + 3 = 97.
            painter.drawRect(ChartX(m_chart.frame, p.value) - 3, ChartY(m_chart.frame, f) - 3, 6,
                             6);
        }
    }
}

// A merely scaled picture would no longer match the frame that PointAt tests against, so the chart
// is built anew for each size.
void StudyChartView::resizeEvent(QResizeEvent*) { Rebuild(); }

// Returns -1 without points or outside the frame, whose edges still count as inside. Within it
// only the horizontal position decides, so the mouse need not be near a curve to pick a point.
int StudyChartView::PointAt(const QPoint& position) const {
    const ChartFrame& f = m_chart.frame;
    if (m_points.empty() || position.x() < f.left || position.x() > f.right ||
        position.y() < f.top || position.y() > f.bottom) {
        return -1;
    }
    return NearestPointIndex(m_points, f, position.x());
}

QString StudyChartView::PointSummary(const StudyPoint& p) const {
    QString text = Utf8(StudyPointSummary(m_study, p));
    if (!m_study.criticalSpeeds) return text;
    // Adds one line per critical speed, numbered from 1; a point without any keeps the plain
    // summary.
    for (int m = 0; m < p.criticalSpeedCount; ++m) {
        text += QStringLiteral("\n%1. kritische Drehzahl (Gleichlauf): %2 1/min")
                    .arg(m + 1)
                    .arg(Utf8(FormatFixed(p.criticalSpeedRpm[static_cast<std::size_t>(m)], 0, 1)));
    }
    return text;
}

void StudyChartView::mouseMoveEvent(QMouseEvent* event) {
    const int index = PointAt(event->position().toPoint());
    // The summary is built and the chart repainted only when another point is reached, not on each
    // pixel of movement.
    if (index != m_hovered) {
        m_hovered = index;
        m_hoverText =
            index < 0 ? QString() : PointSummary(m_points[static_cast<std::size_t>(index)]);
        update();
    }
    // An empty text means the mouse is off the frame, where the tooltip of the last point must not
    // linger.
    if (m_hoverText.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), m_hoverText, this);
    }
}

void StudyChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = PointAt(event->position().toPoint());
    if (index >= 0) emit pointClicked(index);
}

// Qt delivers a normal press before the double click, so pointClicked has already been emitted for
// the first press. This handler does not call the base class, which would treat the second press
// as another click.
void StudyChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = PointAt(event->position().toPoint());
    if (index >= 0) emit pointActivated(index);
}

// No move event arrives once the mouse has left, so the mark has to be removed here; with nothing
// hovered the repaint is spared.
void StudyChartView::leaveEvent(QEvent*) {
    if (m_hovered < 0) return;
    m_hovered = -1;
    m_hoverText.clear();
    update();
}

// ---------------------------------------------------------------------------------------------
// The dialog.

CStudyDlg::CStudyDlg(const InputForm& design, StudyMember member, int index, QWidget* parent)
    : QDialog(parent), m_design(design) {
    setWindowTitle(QStringLiteral("Parameterstudie"));
    setObjectName(QStringLiteral("studyDialog"));

    // 1. The settings: field, element or node, range and number of points.
    m_memberBox = new QComboBox(this);
    m_memberBox->setObjectName(QStringLiteral("memberBox"));
    // The items are added before the signal is connected, so filling the list does not trigger any
    // presets.
    for (const StudyMember m : members) m_memberBox->addItem(Utf8(StudyMemberTitle(m)));
    auto* indexLabel = new QLabel(this);
    indexLabel->setObjectName(QStringLiteral("indexLabel"));
    m_indexBox = new QSpinBox(this);
    m_indexBox->setObjectName(QStringLiteral("indexBox"));
    m_fromEdit = new QLineEdit(this);
    m_fromEdit->setObjectName(QStringLiteral("fromEdit"));
    m_toEdit = new QLineEdit(this);
    m_toEdit->setObjectName(QStringLiteral("toEdit"));
    auto* unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("unitLabel"));
    m_countBox = new QSpinBox(this);
    m_countBox->setObjectName(QStringLiteral("countBox"));
    m_countBox->setRange(minStudyPoints, maxStudyPoints);
    m_logBox = new QCheckBox(QStringLiteral("&logarithmisch"), this);
    m_logBox->setObjectName(QStringLiteral("logBox"));
    m_criticalBox = new QCheckBox(QStringLiteral("&kritische Drehzahlen"), this);
    m_criticalBox->setObjectName(QStringLiteral("criticalBox"));
    m_criticalBox->setToolTip(QString::fromUtf8(
        "Die kritischen Drehzahlen der drehenden Welle im Gleichlauf statt der Eigenfrequenzen "
        "im Stillstand"));

    auto* settings = new QGridLayout;
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // Two rows, so that the window fits a screen of 800 × 600: the field and its range, then
    // the points and the choices. The range's fields are wide enough for the longest preset
    // ("10000000") and a typed value with decimals ("1000000.25").
    settings->addWidget(label("&Feld:", m_memberBox), 0, 0);
    settings->addWidget(m_memberBox, 0, 1);
    settings->addWidget(indexLabel, 0, 2);
    settings->addWidget(m_indexBox, 0, 3);
    settings->addWidget(label("&von:", m_fromEdit), 0, 4);
    settings->addWidget(m_fromEdit, 0, 5);
    settings->addWidget(label("&bis:", m_toEdit), 0, 6);
    settings->addWidget(m_toEdit, 0, 7);
    settings->addWidget(unitLabel, 0, 8);
    const int rangeWidth =
        m_fromEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")) + 12;
    for (QLineEdit* edit : {m_fromEdit, m_toEdit}) edit->setMinimumWidth(rangeWidth);
    // This box is not connected to Recalculate: it changes no point, so switching it costs no new
    // run.
    m_reportBox = new QCheckBox(QStringLiteral("Im Bericht &zeigen"), this);
    m_reportBox->setObjectName(QStringLiteral("reportBox"));
    m_reportBox->setToolTip(
        QStringLiteral("Der Berechnungsbericht (Bericht erstellen, Bericht drucken) zeigt "
                       "Diagramm und Tabelle dieser Studie."));
    auto* choices = new QHBoxLayout;
    choices->addWidget(m_logBox);
    choices->addSpacing(12);
    choices->addWidget(m_criticalBox);
    choices->addSpacing(12);
    choices->addWidget(m_reportBox);
    choices->addStretch(1);
    settings->addWidget(label("&Punkte:", m_countBox), 1, 0);
    settings->addWidget(m_countBox, 1, 1, Qt::AlignLeft);
    // Spans seven columns from column 2, thus up to column 8 with the unit, so the check boxes do
    // not widen the columns of the first row.
    settings->addLayout(choices, 1, 2, 1, 7);
    // Columns 5 and 7 hold the two range fields, which share the extra width equally.
    settings->setColumnStretch(5, 1);
    settings->setColumnStretch(7, 1);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));

    // 2. Chart over table, the divider movable.
    m_chartView = new StudyChartView(this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_tableModel = new StudyTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("pointTable"));
    m_table->setModel(m_tableModel);
    SetUpChartTable(*m_table);

    // 3. The commands.
    m_takeButton = new QPushButton(QString::fromUtf8("Wert &übernehmen"), this);
    m_takeButton->setObjectName(QStringLiteral("takeButton"));
    m_chartButton = new QPushButton(QStringLiteral("&Diagramm exportieren..."), this);
    m_chartButton->setObjectName(QStringLiteral("exportChartButton"));
    m_tableButton = new QPushButton(QStringLiteral("&Tabelle exportieren..."), this);
    m_tableButton->setObjectName(QStringLiteral("exportTableButton"));
    auto* closeButton = new QPushButton(QString::fromUtf8("S&chließen"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    LayOutChartDialog(*this, settings, m_statusLabel, m_chartView, m_table, 2,
                      {m_takeButton, m_chartButton, m_tableButton}, closeButton, QSize(960, 760));

    // 4. Wiring: a change of the field presets the range; every change recomputes with the next
    // event, so that a preset changing three settings computes once.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &CStudyDlg::Recalculate);
    connect(m_memberBox, &QComboBox::currentIndexChanged, this, [this, indexLabel, unitLabel] {
        // The constructor passes through index -1 on purpose, and -1 is no valid index into
        // members.
        if (m_memberBox->currentIndex() < 0) return;
        const StudyMember m = members[m_memberBox->currentIndex()];
        const bool element = StudyMemberCount(m) == 10;
        indexLabel->setText(element ? QStringLiteral("Element:") : QStringLiteral("Knoten:"));
        unitLabel->setText(Utf8(StudyFieldUnit(m)));
        // One field per element or node of the design, whatever its count of sections.
        const int fields = StudyMemberCount(m) == 1 ? 1
                           : element                ? SectionCount(m_design)
                                                    : SectionCount(m_design) + 1;
        // With 10 sections an element field runs from 1 to 10 and a node field from 1 to 11. If
        // the new range cuts the current number, valueChanged already calls OnFieldChanged; the
        // call below then merely sets the same presets again.
        m_indexBox->setRange(1, fields);
        // A field the form has once has no number to choose.
        indexLabel->setVisible(StudyMemberCount(m) > 1);
        m_indexBox->setVisible(StudyMemberCount(m) > 1);
        OnFieldChanged();
    });
    connect(m_indexBox, &QSpinBox::valueChanged, this, &CStudyDlg::OnFieldChanged);
    connect(m_fromEdit, &QLineEdit::textChanged, this, &CStudyDlg::OnSettingsChanged);
    connect(m_toEdit, &QLineEdit::textChanged, this, &CStudyDlg::OnSettingsChanged);
    connect(m_countBox, &QSpinBox::valueChanged, this, &CStudyDlg::OnSettingsChanged);
    connect(m_logBox, &QCheckBox::toggled, this, &CStudyDlg::OnSettingsChanged);
    connect(m_criticalBox, &QCheckBox::toggled, this, &CStudyDlg::OnSettingsChanged);
    connect(m_chartView, &StudyChartView::pointClicked, this, &CStudyDlg::SelectPoint);
    connect(m_chartView, &StudyChartView::pointActivated, this, &CStudyDlg::TakePoint);
    // The row is the point's index, since the table shows the points in the vector's order.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { TakePoint(i.row()); });
    connect(m_takeButton, &QPushButton::clicked, this, &CStudyDlg::OnTakeValue);
    connect(m_chartButton, &QPushButton::clicked, this, &CStudyDlg::OnExportChart);
    connect(m_tableButton, &QPushButton::clicked, this, &CStudyDlg::OnExportTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // 5. The field that had the focus, its presets and the first points.
    m_presetting = true;
    // Adding the items had already selected the first one, so choosing that same field would emit
    // no signal and leave labels and number range unset. Going through -1 makes every choice a
    // change.
    m_memberBox->setCurrentIndex(-1);
    m_memberBox->setCurrentIndex(static_cast<int>(
        std::find(std::begin(members), std::end(members), member) - std::begin(members)));
    // Must follow the choice of the field, which sets the range; a spin box clamps a value outside
    // its range.
    m_indexBox->setValue(index);
    // Set before OnFieldChanged, so that the preset of a whole-number field can still replace it.
    m_countBox->setValue(101);
    m_presetting = false;
    OnFieldChanged();
    // Runs at once instead of waiting for the timer started by OnFieldChanged, so the dialog has
    // its points before it is shown; the pending timer is stopped there.
    Recalculate();
    m_fromEdit->setFocus();
}

// The table model points at m_points, which goes before the base class hides and deletes the
// table; the table sizes its columns from the rows, also while it is being hidden.
CStudyDlg::~CStudyDlg() { m_tableModel->SetPoints(m_study, nullptr); }

bool CStudyDlg::inReport() const { return m_reportBox->isChecked(); }

void CStudyDlg::SetInReport(bool shown) { m_reportBox->setChecked(shown); }

// Computes at once with the settings as they stand: the typed range is not preset again for the
// new design.
void CStudyDlg::SetDesign(const InputForm& design) {
    m_design = design;
    Recalculate();
}

void CStudyDlg::OnFieldChanged() {
    if (m_presetting || m_memberBox->currentIndex() < 0) return;
    const StudyDefinition preset =
        PresetStudy(m_design, members[m_memberBox->currentIndex()], m_indexBox->value());
    // Each setter below emits a signal that leads to OnSettingsChanged; the flag silences them,
    // and the single call at the end starts the timer for all.
    m_presetting = true;
    m_fromEdit->setText(Utf8(PlainNumberText(preset.from)));
    m_toEdit->setText(Utf8(PlainNumberText(preset.to)));
    m_logBox->setChecked(preset.logarithmic);
    // Only a whole-number field brings its own number of points; for the others the user's number
    // survives a change of field.
    if (StudyMemberIsWhole(preset.member)) m_countBox->setValue(preset.count);
    m_presetting = false;
    OnSettingsChanged();
}

void CStudyDlg::OnSettingsChanged() {
    // Restarting a running single-shot timer replaces its timeout, so several changes within one
    // event lead to one calculation.
    if (!m_presetting) m_updateTimer.start();
}

void CStudyDlg::Recalculate() {
    // A direct call does the work of a pending timeout as well; without the stop the same study
    // would be computed twice.
    m_updateTimer.stop();
    StudyDefinition study;
    study.member = members[std::max(m_memberBox->currentIndex(), 0)];
    study.index = m_indexBox->value();
    study.count = m_countBox->value();
    study.logarithmic = m_logBox->isChecked();
    study.criticalSpeeds = m_criticalBox->isChecked();
    const std::optional<double> from = ReadTypedNumber(m_fromEdit->text());
    const std::optional<double> to = ReadTypedNumber(m_toEdit->text());
    std::optional<std::string> problem;
    // One problem is reported at a time, the start value's first. StudyProblem is asked only when
    // both texts are numbers, as it needs the complete range.
    if (!from) {
        problem = "der Startwert ist keine Zahl";
    } else if (!to) {
        problem = "der Endwert ist keine Zahl";
    } else {
        study.from = *from;
        study.to = *to;
        problem = StudyProblem(study);
    }
    // Stored even when there is a problem, so that the table's headers follow the chosen field
    // while it has no rows.
    m_study = study;
    if (problem) {
        // The sentence fragment begins in lower case; the status line is a sentence of its own.
        QString text = Utf8(*problem);
        text[0] = text[0].toUpper();
        m_statusLabel->setText(text + QLatin1Char('.'));
        // The model is reset after the points are cleared, and the commands are disabled with
        // them, so no row or button refers to points of the previous settings.
        m_points.clear();
        m_currentValue.reset();
        m_chartView->Clear();
        m_tableModel->SetPoints(m_study, &m_points);
        EnablePointCommands(false);
        return;
    }

    QElapsedTimer timer;
    timer.start();
    m_points = RunStudy(m_design, m_study);
    m_currentValue = CurrentStudyValue(m_design, m_study.member, m_study.index);
    // The time covers the run and the look-up of the design's value, not the drawing of chart and
    // table.
    const qint64 elapsedMs = timer.elapsed();
    m_chartView->SetStudy(m_study, m_points, m_currentValue);
    // The reset also drops the table's selection, so after each calculation a point has to be
    // chosen again.
    m_tableModel->SetPoints(m_study, &m_points);
    EnablePointCommands(true);
    m_statusLabel->setText(
        QStringLiteral("%1 Punkte, berechnet in %2 ms. Wert im Entwurf: %3 %4")
            .arg(m_points.size())
            .arg(elapsedMs)
            .arg(Utf8(PlainNumberText(*m_currentValue)), Utf8(StudyFieldUnit(m_study.member))));
}

// What needs points is offered only while there are some.
void CStudyDlg::EnablePointCommands(bool enabled) {
    for (QPushButton* b : {m_takeButton, m_chartButton, m_tableButton}) b->setEnabled(enabled);
}

// Chart clicks arrive here as an index; one outside the current points is ignored.
void CStudyDlg::SelectPoint(int index) {
    if (index < 0 || index >= static_cast<int>(m_points.size())) return;
    m_table->selectRow(index);
    m_table->scrollTo(m_tableModel->index(index, 0));
}

void CStudyDlg::OnTakeValue() {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        QMessageBox::information(this, windowTitle(),
                                 QString::fromUtf8("Bitte zuerst einen Punkt in der Tabelle oder "
                                                   "im Diagramm wählen."));
        return;
    }
    TakePoint(rows.front().row());
}

void CStudyDlg::TakePoint(int index) {
    if (index < 0 || index >= static_cast<int>(m_points.size())) return;
    SelectPoint(index);
    // Sends the same text as the table's first column, with the field and number the points were
    // computed for rather than what the controls may show by now.
    emit valueTaken(m_study.member, m_study.index,
                    Utf8(PlainNumberText(m_points[static_cast<std::size_t>(index)].value)));
}

void CStudyDlg::SetDesignFile(const QString& path) { m_designFile = path; }

// Returns the reason why nothing may be written, or an empty text if the export can go on. The
// design file is refused as a target because an export would overwrite the user's input.
QString CStudyDlg::RefusedExport(const QString& path) const {
    if (m_points.empty()) return QStringLiteral("Die Studie hat keine Punkte.");
    if (IsSameFile(path, m_designFile)) {
        // Both texts go into one arg call: with two calls in a row, a path containing "%2" would
        // be filled in as a placeholder.
        return QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
            .arg(QDir::toNativeSeparators(path), DesignFileRefusal());
    }
    return {};
}

QString CStudyDlg::ExportChart(const QString& path) const {
    if (const QString refused = RefusedExport(path); !refused.isEmpty()) return refused;
    // Built anew without the widget's width and height, so the size of the window does not shape
    // the exported picture, and the hover mark is not part of it.
    return WriteChartFile(path, BuildStudyChart(m_study, m_points, m_currentValue).page);
}

QString CStudyDlg::ExportTable(const QString& path) const {
    if (const QString refused = RefusedExport(path); !refused.isEmpty()) return refused;
    return WriteExportFile(path, Bytes(StudyCsv(m_points, m_study.criticalSpeeds)));
}

QString CStudyDlg::AskExportPath(const QString& caption, const QStringList& filters,
                                 const QString& suggestedName) {
    // The qualified name is needed because the member of the same name hides the free function.
    return torvanel::AskExportPath(this, caption, filters, suggestedName);
}

void CStudyDlg::ShowExportFailure(const QString& reason) {
    QMessageBox::warning(this, windowTitle(), reason);
}

void CStudyDlg::OnExportChart() {
    // The suggested name is the field's name, its number and "-studie", taken from m_study so that
    // it fits the points being written.
    const QString name = Utf8(std::string(StudyMemberName(m_study.member))) +
                         QString::number(m_study.index) + QStringLiteral("-studie");
    const QString path =
        AskExportPath(QStringLiteral("Diagramm exportieren"), ChartExportFilters(), name);
    // An empty path means that no file was chosen; that is no failure and shows no message.
    if (path.isEmpty()) return;
    const QString failure = ExportChart(path);
    if (!failure.isEmpty()) ShowExportFailure(failure);
}

void CStudyDlg::OnExportTable() {
    const QString name = Utf8(std::string(StudyMemberName(m_study.member))) +
                         QString::number(m_study.index) + QStringLiteral("-studie");
    const QString path = AskExportPath(QStringLiteral("Tabelle exportieren"),
                                       {QStringLiteral("CSV-Tabelle (*.csv)")}, name);
    if (path.isEmpty()) return;
    // ExportTable returns an empty text on success, so only a real reason reaches the message box.
    const QString failure = ExportTable(path);
    if (!failure.isEmpty()) ShowExportFailure(failure);
}

}  // namespace torvanel
