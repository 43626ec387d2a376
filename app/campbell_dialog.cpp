/*
 * Shows a design's Campbell diagram as a chart with hover read-out and a table of critical speeds,
 * and recomputes it in the background when the speeds change. Edited fields go into the dialog's
 * copy of the design; StartComputation numbers a job, Launch runs it on the thread pool and
 * OnComputed brings the result back to the window's thread, where Show hands it to chart, table
 * and status line. A finished run passed to SetDesign skips the computation and goes straight to
 * Show. Members are touched on the window's thread alone; the pool task sees its job and nothing
 * of the dialog. The table model reads the critical speeds inside m_diagram through a pointer, so
 * each new diagram must be followed by SetSpeeds.
 */
#include "app/campbell_dialog.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QThreadPool>
#include <QToolTip>
#include <cmath>
#include <memory>

#include "app/chart_dialog_support.h"
#include "app/file_access.h"
#include "app/input_markers.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "render/critical_speed_line.h"
#include "render/critical_speed_words.h"
#include "render/qt_page_painter.h"
#include "run/calculation_run.h"
#include "study/campbell_table.h"

namespace torvanel {
namespace {

// Takes the length from the view, so the text need not end in a zero byte.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A light red face for a row whose forward critical speed is too near the operating range; a light
// yellow one for a backward critical speed too near, a warning only: unbalance does not drive it.
const QColor tooNearColor(255, 200, 200);
const QColor warnedColor(255, 240, 180);

}  // namespace

// The critical speeds as the dialog's table shows them: speed to one decimal, frequency to two as
// on the result page, the margin to one; the export writes them in full precision.
class CriticalSpeedTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps the pointer, not a copy: the vector must outlive its use here, and the call must be
    // repeated when its contents change, even at the same address. The reset brackets make
    // attached views forget their old row count and selection; null empties the table.
    void SetSpeeds(const std::vector<CriticalSpeed>* speeds) {
        beginResetModel();
        m_speeds = speeds;
        endResetModel();
    }

    // A valid parent means a view asks for children of a cell; a flat table has to answer 0 there.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || m_speeds == nullptr ? 0 : static_cast<int>(m_speeds->size());
    }
    // The six columns must stay in step with the switch in data() and the titles in headerData(),
    // which is indexed without a bounds check.
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (m_speeds == nullptr || !index.isValid()) return {};
        const CriticalSpeed& c = (*m_speeds)[static_cast<std::size_t>(index.row())];
        const int column = index.column();
        if (role == Qt::TextAlignmentRole) {
            // Columns 1 and 5 hold words and start at the left; the numbers align right so that
            // their digits line up. The flags travel as a plain int inside the variant.
            return static_cast<int>((column == 1 || column == 5 ? Qt::AlignLeft : Qt::AlignRight) |
                                    Qt::AlignVCenter);
        }
        if (role == Qt::BackgroundRole) {
            // A row is coloured when clear equals false and in no other case; an empty variant
            // leaves the view's usual background.
            if (c.clear != false) return {};
            return c.whirl == Whirl::Backward ? QVariant(warnedColor) : QVariant(tooNearColor);
        }
        // Goes with the yellow rows alone: a backward speed that is too near gets the reason why
        // it is merely a warning.
        if (role == Qt::ToolTipRole && c.whirl == Whirl::Backward && c.clear == false) {
            return Utf8(notExcitedWords);
        }
        if (role != Qt::DisplayRole) return {};
        switch (column) {
            case 0:
                return c.mode;
            case 1:
                return c.whirl == Whirl::Forward ? QString::fromUtf8("Gleichlauf (vorwärts)")
                                                 : QString::fromUtf8("Gegenlauf (rückwärts)");
            case 2:
                // An unreachable critical speed has no number to show, so speed and frequency both
                // become a dash while mode, whirl and verdict are still filled in.
                return c.reachable ? Utf8(FormatFixed(c.speedRpm, 0, 1)) : QString::fromUtf8("–");
            case 3:
                return c.reachable ? Utf8(FormatFixed(c.frequencyHz, 0, 2))
                                   : QString::fromUtf8("–");
            case 4:
                // Without a margin the cell stays empty, which keeps it apart from a margin of
                // 0.0.
                return c.marginPercent ? Utf8(FormatFixed(*c.marginPercent, 0, 1)) : QString();
            default:
                return Utf8(CriticalSpeedVerdict(c));
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        static const char* const titles[] = {"Mode",          "Umlauf",      "Drehzahl [1/min]",
                                             "Frequenz [Hz]", "Abstand [%]", "Bewertung"};
        return QString::fromUtf8(titles[section]);
    }

private:
    // Not owned; null until the first SetSpeeds, and the accessors above treat that as an empty
    // table.
    const std::vector<CriticalSpeed>* m_speeds = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The chart.

CampbellChartView::CampbellChartView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setMinimumSize(480, 220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The hovered index refers to the old diagram. If the new one has 50 speeds and index 80 was
// hovered, it falls back to -1; an index still in range is kept, but its text is made anew because
// the frequencies behind it may have changed. The diagram must be stored before Rebuild, which
// reads it.
void CampbellChartView::SetDiagram(const CampbellDiagram& diagram) {
    m_diagram = diagram;
    if (m_hovered >= static_cast<int>(m_diagram.speedRpm.size())) m_hovered = -1;
    m_hoverText = Utf8(CampbellSpeedSummary(m_diagram, m_hovered));
    Rebuild();
}

// The chart depends on both the diagram and the widget's size, so a change of either comes through
// here. Painting then draws the stored page without laying it out again, and mouse positions can
// be compared directly with the chart's frame.
void CampbellChartView::Rebuild() {
    m_chart = BuildCampbellChart(m_diagram, width(), height());
    update();
}

// Draws from back to front: white ground, the prepared page, then the hover squares, which would
// be covered if they came earlier.
void CampbellChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    PaintResultPage(painter, m_chart.page);
    // The hovered speed on each line, as a small square in the line's colour.
    if (m_hovered < 0 || m_hovered >= static_cast<int>(m_diagram.speedRpm.size())) return;
    const auto i = static_cast<std::size_t>(m_hovered);
    const int x = ChartX(m_chart.frame, m_diagram.speedRpm[i]);
    for (const CampbellLine& line : m_diagram.lines) {
        // A line may have fewer frequencies than the diagram has speeds, or a value that is not
        // finite; either way it gets no square at this speed.
        const double f = i < line.frequencyHz.size() ? line.frequencyHz[i] : NAN;
        if (!std::isfinite(f) || line.mode < 1) continue;
        // Modes count from 1, so mode 1 takes colour 0; beyond the last colour the modulo starts
        // again at the first. The check for mode < 1 above keeps the subtraction from wrapping
        // round to a huge index.
        const Rgb c =
            campbellModeColors[static_cast<std::size_t>(line.mode - 1) % campbellModeColors.size()];
        // Width 0 is Qt's cosmetic pen, one pixel wide at whatever scale.
        painter.setPen(QPen(QColor(c.r, c.g, c.b), 0));
        painter.setBrush(Qt::NoBrush);
        // The outline covers one pixel more than the given 6, so the square is centred: for x =
        // 100 it spans 97 to 103.
        painter.drawRect(x - 3, ChartY(m_chart.frame, f) - 3, 6, 6);
    }
}

void CampbellChartView::resizeEvent(QResizeEvent*) { Rebuild(); }

// Repaints only when another speed becomes the hovered one, since moves within the same speed
// change nothing in the picture. The tool tip is shown again on every move, so that it follows the
// mouse. The frame's edges count as inside, which keeps the first and last speed reachable.
void CampbellChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const ChartFrame& f = m_chart.frame;
    const bool inside = p.x() >= f.left && p.x() <= f.right && p.y() >= f.top && p.y() <= f.bottom;
    const int index = inside ? NearestSpeedIndex(m_diagram, f, p.x()) : -1;
    if (index != m_hovered) {
        m_hovered = index;
        m_hoverText = Utf8(CampbellSpeedSummary(m_diagram, index));
        update();
    }
    if (m_hoverText.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), m_hoverText, this);
    }
}

// No move event arrives once the mouse has left, so the squares would stay on the chart without
// this.
void CampbellChartView::leaveEvent(QEvent*) {
    if (m_hovered < 0) return;
    m_hovered = -1;
    m_hoverText.clear();
    update();
}

// ---------------------------------------------------------------------------------------------
// The dialog.

CCampbellDlg::CCampbellDlg(const InputForm& design, QWidget* parent, const ProgramState* run)
    : QDialog(parent), m_design(design) {
    setWindowTitle(QStringLiteral("Campbell-Diagramm"));
    setObjectName(QStringLiteral("campbellDialog"));

    // 1. The speeds: the range of the diagram, the operating range and its margin.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_fromEdit = edit("fromEdit");
    m_toEdit = edit("toEdit");
    m_countBox = new QSpinBox(this);
    m_countBox->setObjectName(QStringLiteral("countBox"));
    // The box clamps values to these bounds, so speedOptions() cannot return a count outside them.
    m_countBox->setRange(minSpeedCount, maxSpeedCount);
    m_operatingFromEdit = edit("operatingFromEdit");
    m_operatingFromEdit->setPlaceholderText(QStringLiteral("keiner"));
    m_operatingToEdit = edit("operatingToEdit");
    m_operatingToEdit->setPlaceholderText(QStringLiteral("keiner"));
    m_marginEdit = edit("marginEdit");

    auto* settings = new QGridLayout;
    const auto label = [this](const char* text, QWidget* buddy = nullptr) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        if (buddy != nullptr) l->setBuddy(buddy);
        return l;
    };
    settings->addWidget(label("Drehzahl &von:", m_fromEdit), 0, 0);
    settings->addWidget(m_fromEdit, 0, 1);
    settings->addWidget(label("&bis:", m_toEdit), 0, 2);
    settings->addWidget(m_toEdit, 0, 3);
    settings->addWidget(label("1/min"), 0, 4);
    settings->addWidget(label("&Punkte:", m_countBox), 0, 5);
    settings->addWidget(m_countBox, 0, 6);
    settings->addWidget(label("Betriebsbereich v&on:", m_operatingFromEdit), 1, 0);
    settings->addWidget(m_operatingFromEdit, 1, 1);
    settings->addWidget(label("b&is:", m_operatingToEdit), 1, 2);
    settings->addWidget(m_operatingToEdit, 1, 3);
    settings->addWidget(label("1/min"), 1, 4);
    settings->addWidget(label("&Mindestabstand:", m_marginEdit), 1, 5);
    settings->addWidget(m_marginEdit, 1, 6);
    settings->addWidget(label("%"), 1, 7);
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setWordWrap(true);
    // Beside the latest result's status, which stays until the next one is there; it keeps its
    // room while hidden, so that the status does not move.
    m_busyLabel = new QLabel(QString::fromUtf8("Berechnung läuft…"), this);
    m_busyLabel->setObjectName(QStringLiteral("busyLabel"));
    QSizePolicy keepRoom = m_busyLabel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_busyLabel->setSizePolicy(keepRoom);
    m_busyLabel->hide();
    auto* statusRow = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(m_statusLabel, 1);
    statusLayout->addWidget(m_busyLabel, 0, Qt::AlignTop);

    // 2. Chart over table.
    m_chartView = new CampbellChartView(this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_tableModel = new CriticalSpeedTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("criticalSpeedTable"));
    m_table->setModel(m_tableModel);
    SetUpChartTable(*m_table);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Has to follow SetUpChartTable, which fixes the row height read here.
    m_table->setMinimumHeight(4 * m_table->verticalHeader()->defaultSectionSize());

    // 3. The commands.
    m_chartButton = new QPushButton(QStringLiteral("&Diagramm exportieren..."), this);
    m_chartButton->setObjectName(QStringLiteral("exportChartButton"));
    m_tableButton = new QPushButton(QStringLiteral("&Tabelle exportieren..."), this);
    m_tableButton->setObjectName(QStringLiteral("exportTableButton"));
    auto* closeButton = new QPushButton(QString::fromUtf8("S&chließen"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    LayOutChartDialog(*this, settings, statusRow, m_chartView, m_table, 1,
                      {m_chartButton, m_tableButton}, closeButton, QSize(960, 720));

    // 4. Tab order along the two rows of fields, the table, then the buttons.
    QWidget* order[] = {m_fromEdit,        m_toEdit,     m_countBox, m_operatingFromEdit,
                        m_operatingToEdit, m_marginEdit, m_table,    m_chartButton,
                        m_tableButton,     closeButton};
    for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);

    // 5. Wiring: every change of a speed is the design's and recomputes in the background.
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &CCampbellDlg::OnComputed);
    // The fields are connected before SetDesign fills them; m_showingDesign keeps that filling
    // from counting as user edits. The watcher is connected before the first future is set, so its
    // finished signal cannot be missed.
    for (QLineEdit* e :
         {m_fromEdit, m_toEdit, m_operatingFromEdit, m_operatingToEdit, m_marginEdit}) {
        connect(e, &QLineEdit::textChanged, this, &CCampbellDlg::OnSpeedsEdited);
    }
    connect(m_countBox, &QSpinBox::valueChanged, this, &CCampbellDlg::OnSpeedsEdited);
    connect(m_chartButton, &QPushButton::clicked, this, &CCampbellDlg::OnExportChart);
    connect(m_tableButton, &QPushButton::clicked, this, &CCampbellDlg::OnExportTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // 6. The design's speeds and the first diagram.
    SetDesign(design, run);
    m_fromEdit->setFocus();
}

// The table model points into m_diagram, which goes before the base class deletes the table. A
// computation still running works on its own copies; its result goes with the watcher.
CCampbellDlg::~CCampbellDlg() {
    // From here on a computation that ends can no longer call OnComputed, which would use widgets
    // and could launch the waiting job in the middle of the destruction.
    disconnect(&m_watcher, nullptr, this, nullptr);
    m_tableModel->SetSpeeds(nullptr);
}

// Returns the texts exactly as typed, including those the input rules refuse. They enter the
// design that way; CheckSpeedOptions judges them for the marking.
SpeedOptions CCampbellDlg::speedOptions() const {
    SpeedOptions s;
    s.fromText = m_fromEdit->text().toStdString();
    s.toText = m_toEdit->text().toStdString();
    s.count = m_countBox->value();
    s.operatingFromText = m_operatingFromEdit->text().toStdString();
    s.operatingToText = m_operatingToEdit->text().toStdString();
    s.marginText = m_marginEdit->text().toStdString();
    return s;
}

// Takes over the design, brings the fields in line with it, then either shows the run's diagram or
// starts a computation that does not count as the user's edit.
void CCampbellDlg::SetDesign(const InputForm& design, const ProgramState* run) {
    m_design = design;
    const SpeedOptions& s = design.m_speedOptions;
    // setText moves the cursor and drops the selection, so the fields are left alone when they
    // already hold these speeds, for instance when a design comes back with what the user has just
    // typed.
    if (s != speedOptions()) {
        // Each setter may fire a change signal. Without the flag, OnSpeedsEdited would store a
        // mixture of old and new fields in m_design and start a computation for every one of them.
        m_showingDesign = true;
        m_fromEdit->setText(Utf8(s.fromText));
        m_toEdit->setText(Utf8(s.toText));
        m_countBox->setValue(s.count);
        m_operatingFromEdit->setText(Utf8(s.operatingFromText));
        m_operatingToEdit->setText(Utf8(s.operatingToText));
        m_marginEdit->setText(Utf8(s.marginText));
        m_showingDesign = false;
    }
    if (run != nullptr && run->campbell.computed) {
        // The run's diagram is over the design's speeds, which the fields now show: whatever
        // still computes is for an older design.
        ++m_generation;
        // A computation already running is not stopped. Its result arrives with an older number
        // and is dropped in OnComputed; until then the busy label stays visible.
        m_waiting.reset();
        const RunModes& modes = run->modes;
        // The last of the modeCount frequencies serves as the highest; with no modes, 0.0 tells
        // Show to leave the placeholder empty.
        Show(run->campbell, modes.modeCount > 0
                                ? modes.frequencyHz[static_cast<std::size_t>(modes.modeCount - 1)]
                                : 0.0);
        return;
    }
    StartComputation(false);
}

// The design must be updated first, because StartComputation copies m_design into the job. The
// fields are marked at once instead of when the result arrives. The signal goes out last, so a
// receiver that calls back into the dialog finds design and job up to date.
void CCampbellDlg::OnSpeedsEdited() {
    if (m_showingDesign) return;
    m_design.m_speedOptions = speedOptions();
    MarkRefusedFields();
    StartComputation(true);
    emit speedsEdited(m_design.m_speedOptions);
}

void CCampbellDlg::Recalculate() { StartComputation(false); }

// Steps 2, 3 and 4 to 11 of a run on the design, then the run's step of the spinning shaft over
// the design's speeds; on the computation's own state, so any thread may call it.
CCampbellDlg::Outcome CCampbellDlg::Compute(const Job& job) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);  // the defaults a refused text falls back to
    // The job's design and known diagram go in after the defaults, which could otherwise overwrite
    // them.
    state->form = job.design;
    state->campbell = job.known;
    NoControls controls;
    SetRunConstants(state->model);
    ReadInputs(controls, state->form, state->model, state->extended);
    // The modes have to be solved before the speed range is formed, because an end speed left to
    // its default is derived from the highest natural frequency.
    SolveModes(*state);
    SolveCampbell(*state, RunSpeedRange(state->modes, job.design.m_speedOptions));
    Outcome outcome;
    outcome.campbell = std::move(state->campbell);
    const RunModes& modes = state->modes;
    outcome.highestHz = modes.modeCount > 0
                            ? modes.frequencyHz[static_cast<std::size_t>(modes.modeCount - 1)]
                            : 0.0;
    // Number and edit flag pass through unchanged; OnComputed needs them to recognise a stale
    // result and to decide whether to announce the diagram.
    outcome.generation = job.generation;
    outcome.edited = job.edited;
    return outcome;
}

// Numbers the job even when it has to wait, which makes the running one stale at once. Example:
// job 5 runs and edits ask for 6 and 7. Job 6 is put in m_waiting and then overwritten by 7; when
// 5 ends, 7 is launched and the result of 5 is discarded because 5 is not 7.
void CCampbellDlg::StartComputation(bool edited) {
    Job job{m_design, m_shown, ++m_generation, edited};
    // What waited is for an older design: the newest takes its place.
    if (m_running) {
        m_waiting = std::move(job);
        return;
    }
    Launch(std::move(job));
}

// To be called only while nothing computes, since the watcher follows a single future;
// StartComputation and OnComputed both see to that.
void CCampbellDlg::Launch(Job job) {
    m_running = true;
    m_busyLabel->show();
    // A QPromise can be moved but not copied. The shared pointer lets the task carry it and keeps
    // it alive until the task ends, even when the dialog has gone by then.
    auto promise = std::make_shared<QPromise<Outcome>>();
    m_watcher.setFuture(promise->future());
    // The task captures its job by value and no `this`, and Compute is static; adding a member
    // access here would break the rule that the task may outlive the dialog.
    QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
        promise->start();
        // The result must be in place before finish(), because OnComputed reads it as soon as the
        // watcher reports the end.
        promise->addResult(Compute(job));
        promise->finish();
    });
}

void CCampbellDlg::OnComputed() {
    m_running = false;
    // Copied out before Launch, which gives the watcher another future; after that, result() would
    // refer to the next computation.
    const Outcome outcome = m_watcher.result();
    // A waiting job carries the newest number, so whenever one is launched here the result just
    // read is stale and leaves at the generation check below. Launching first keeps the pool busy
    // and the busy label visible without a gap.
    if (m_waiting) {
        Job next = std::move(*m_waiting);
        m_waiting.reset();
        Launch(std::move(next));
    } else {
        m_busyLabel->hide();
    }
    if (outcome.generation != m_generation) return;  // stale: a newer design replaced it
    Show(outcome.campbell, outcome.highestHz);
    // Only results of the user's own edits are announced; those started by SetDesign or
    // Recalculate are shown silently. Show has to run first, since it fills m_shown.
    if (outcome.edited) emit diagramComputed(m_shown);
}

// Both ways to a diagram end here, a finished run and a background result. The placeholder gives
// the default end speed as 1.2 times the highest frequency, with 60 turning Hz into 1/min: 100 Hz
// gives 1.2 × 60 × 100 = 7200.
void CCampbellDlg::Show(const RunCampbell& campbell, double highestHz) {
    m_shown = campbell;
    // Replaces the very vector the table model points to, so nothing may let the table read or
    // repaint until SetSpeeds has announced the change below.
    m_diagram = campbell.diagram;
    const qint64 elapsedMs = campbell.analysisMs;

    // The default end of the range follows the shaft; the empty field says which it is.
    m_toEdit->setPlaceholderText(
        highestHz > 0
            ? QStringLiteral("Vorgabe: %1").arg(Utf8(FormatFixed(1.2 * 60 * highestHz, 0, 0)))
            : QString());

    m_chartView->SetDiagram(m_diagram);
    // The address is usually the same as before; the call is needed for the model reset that makes
    // the table read the new rows.
    m_tableModel->SetSpeeds(&m_diagram.criticalSpeeds);
    m_chartButton->setEnabled(!m_diagram.lines.empty());
    // Marks fields that SetDesign filled, as OnSpeedsEdited ignored those changes.
    MarkRefusedFields();
    ShowStatus(elapsedMs);
}

// A field whose text the input rules do not keep is marked as the main form marks one; its tool
// tip says what the diagram uses instead.
void CCampbellDlg::MarkRefusedFields() {
    // Judges the fields as they stand now, each on its own result, whichever speeds the shown
    // diagram was computed for.
    const SpeedOptionsAcceptance accepted = CheckSpeedOptions(speedOptions());
    const auto mark = [](QLineEdit* e, bool kept, const char* toolTip) {
        QPalette palette;  // the inherited one where the text is kept
        if (!kept) palette.setColor(QPalette::Base, InputMarkers::replacedColor);
        e->setPalette(palette);
        e->setToolTip(kept ? QString() : QString::fromUtf8(toolTip));
        e->setProperty(InputMarkers::replacedProperty, !kept);
        // Clears what an earlier text left behind before the check for partial reading, so a
        // corrected field loses its mark. A refused text is not tested for partial reading: its
        // own mark and tool tip stay.
        e->setProperty(InputMarkers::partlyReadProperty, false);
        // Kept, but read only in part ("12,5" as 12): marked as the form marks it.
        const QString partly = kept ? PartlyReadToolTip(e->text().toStdString()) : QString();
        if (!partly.isEmpty()) MarkPartlyReadField(e, partly);
    };
    mark(m_fromEdit, accepted.from,
         "Die Startdrehzahl muss eine Zahl ab 0 sein; verwendet wird 0 1/min.");
    mark(m_toEdit, accepted.to,
         "Die Enddrehzahl muss über der Startdrehzahl liegen; verwendet wird die Vorgabe "
         "(1,2 × 60 × höchste Eigenfrequenz).");
    mark(m_operatingFromEdit, accepted.operatingFrom,
         "Der Betriebsbereich beginnt bei einer Drehzahl ab 0; ohne ihn gibt es keine Bewertung.");
    mark(m_operatingToEdit, accepted.operatingTo,
         "Der Betriebsbereich endet bei einer Drehzahl nicht unter seinem Anfang; ohne ihn gibt "
         "es keine Bewertung.");
    mark(m_marginEdit, accepted.margin,
         "Der Mindestabstand muss eine Zahl ab 0 % sein; verwendet wird 15 %.");
}

// The count and the limits come from the diagram's range and not from the fields, so the line
// describes what is shown even while newer speeds are being computed.
void CCampbellDlg::ShowStatus(qint64 elapsedMs) {
    const SpeedRange& r = m_diagram.range;
    if (m_diagram.lines.empty()) {
        m_statusLabel->setText(QString::fromUtf8(
            "Die Welle hat keine Eigenfrequenz, aus der sich ein Campbell-Diagramm ergibt."));
        return;
    }
    const QString verdict = Utf8(CampbellVerdictText(m_diagram));
    // The order of the arguments matters: the verdict is inserted last, so a percent sign in it
    // cannot be taken for a place marker. The end speed is rounded to a whole number because the
    // default seldom is one: 1.2 × 60 × 43.21 = 3111.12 appears as 3111.
    m_statusLabel->setText(QString::fromUtf8("%1 Drehzahlen von %2 bis %3 1/min, berechnet in %4 "
                                             "ms. %5")
                               .arg(r.count)
                               .arg(Utf8(ShortestText(r.fromRpm)), Utf8(FormatFixed(r.toRpm, 0, 0)))
                               .arg(elapsedMs)
                               .arg(verdict));
}

void CCampbellDlg::SetDesignFile(const QString& path) { m_designFile = path; }

// The open design is the one given, or else the one whose path the window shows.
QString CCampbellDlg::RefusedExport(const QString& path) const {
    // The window's path is read at each export, so the file it shows at that moment is the one
    // protected. Without a parent, the own path is used even if empty.
    const QString designFile = !m_designFile.isEmpty() || parentWidget() == nullptr
                                   ? m_designFile
                                   : parentWidget()->window()->windowFilePath();
    if (IsSameFile(path, designFile)) {
        // Both texts go into one arg() call, so a file name that contains "%2" is not itself
        // filled in.
        return QStringLiteral("„%1“ kann nicht geschrieben werden: %2")
            .arg(QDir::toNativeSeparators(path), DesignFileRefusal());
    }
    return {};
}

// Builds the chart anew at the default size instead of using the view's, so the file does not
// depend on how large the window is. The check for lines repeats the button's state for callers
// that do not come through the button.
QString CCampbellDlg::ExportChart(const QString& path) const {
    if (m_diagram.lines.empty()) return QStringLiteral("Das Diagramm hat keine Linien.");
    if (const QString refused = RefusedExport(path); !refused.isEmpty()) return refused;
    return WriteChartFile(path, BuildCampbellChart(m_diagram).page);
}

// Unlike the chart, the table may be exported without any lines; the CSV then reflects an empty
// diagram.
QString CCampbellDlg::ExportTable(const QString& path) const {
    if (const QString refused = RefusedExport(path); !refused.isEmpty()) return refused;
    const std::string csv = CriticalSpeedCsv(m_diagram);
    return WriteExportFile(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
}

// An empty path means the user cancelled and ends quietly. The diagram is read only after the name
// is chosen, so the file holds the one shown at that moment. A non-empty return is the reason for
// the failure and goes to the user as it is.
void CCampbellDlg::OnExportChart() {
    const QString path = AskExportPath(this, QStringLiteral("Diagramm exportieren"),
                                       ChartExportFilters(), QStringLiteral("campbell"));
    if (path.isEmpty()) return;
    if (const QString failure = ExportChart(path); !failure.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), failure);
    }
}

// Follows the same course as OnExportChart, with CSV as the one filter; its button stays enabled
// even when the diagram has no lines.
void CCampbellDlg::OnExportTable() {
    const QString path = AskExportPath(this, QStringLiteral("Tabelle exportieren"),
                                       {QStringLiteral("CSV-Tabelle (*.csv)")},
                                       QStringLiteral("kritische-drehzahlen"));
    if (path.isEmpty()) return;
    if (const QString failure = ExportTable(path); !failure.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), failure);
    }
}

}  // namespace torvanel
