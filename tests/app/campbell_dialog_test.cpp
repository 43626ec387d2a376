// The Campbell diagram window as a user meets it on an 800 × 600 screen: Ctrl+D opens it on a fan
// shaft with two discs, it shows the core's lines and critical speeds, follows the speeds typed
// into it and every run of the window, hands the speeds to the design and the page, exports
// chart and table, works from the keyboard alone and fits the screen. It computes off the
// window's thread: typing never waits, and a result that a newer keystroke has made stale is
// never shown. A check that fails stops its test with a message: every pointer and index is
// verified before use.

#include "app/campbell_dialog.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/form_history.h"
#include "app/input_markers.h"
#include "app/torvanel_app.h"
#include "design/design_file.h"
#include "dialog_fixture.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "render/critical_speed_line.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"
#include "run/calculation_run.h"
#include "study/campbell_table.h"

using namespace torvanel;
using torvanel::test::WhileModal;

namespace {

// The start-up shaft carrying two fan discs (200 mm across, 20 mm wide, steel) at nodes 4 and 8,
// as a run writes the form back.
InputForm FanShaft() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    for (const std::size_t node : {3u, 7u}) {
        state->form.m_massText[node] = "4.93";
        state->form.m_inertiaText[node] = "0.0125";
        state->form.m_modelOptions.polarInertiaText[node] = "0.0247";
    }
    HeadlessHost host;
    RunCalculation(*state, host);
    return state->form;
}

// The diagram of `form` as the core computes it, apart from the window.
CampbellDiagram CoreDiagram(const InputForm& form) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = form;
    HeadlessHost host;
    RunCalculation(*state, host);
    RotorAnalysis work;
    CampbellDiagram diagram;
    ComputeCampbell(state->model, state->extended, RunSpeedRange(state->modes, form.m_speedOptions),
                    work, diagram);
    return diagram;
}

std::string FileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

template <typename T>
T* Child(const QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

QString Cell(const QTableView& table, int row, int column) {
    return table.model()->data(table.model()->index(row, column)).toString();
}

// A diagram of 2000 speeds takes a second or more; on a machine shared by several builds, longer.
constexpr int computationTimeoutMs = 60000;

void ExpectSameSpeeds(const CampbellDiagram& shown, const CampbellDiagram& core) {
    QCOMPARE(shown.speedRpm, core.speedRpm);
    QCOMPARE(shown.lines.size(), core.lines.size());
    for (std::size_t k = 0; k < core.lines.size(); ++k) {
        QCOMPARE(shown.lines[k].frequencyHz, core.lines[k].frequencyHz);
    }
    QCOMPARE(shown.criticalSpeeds.size(), core.criticalSpeeds.size());
    for (std::size_t k = 0; k < core.criticalSpeeds.size(); ++k) {
        QCOMPARE(shown.criticalSpeeds[k].speedRpm, core.criticalSpeeds[k].speedRpm);
        QCOMPARE(shown.criticalSpeeds[k].mode, core.criticalSpeeds[k].mode);
        QCOMPARE(shown.criticalSpeeds[k].whirl, core.criticalSpeeds[k].whirl);
    }
}

}  // namespace

class CampbellDialogTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { m_dlg.reset(); }
    void ctrlDOpensItOnTheDesign();
    void followsSpeedsAndRuns();
    void hoverShowsEveryLineAtTheSpeed();
    void exportsWriteChartAndTable();
    void keyboardAloneAndTheSmallScreen();
    void typingNeverWaitsAndStaleResultsAreDropped();
    void backwardCriticalSpeedsOnlyWarn();
    void typosInTheSpeedsAreMarkedNeverRelaxed();
    void speedEditsAreUndone();

private:
    // The main window on the fan shaft, calculated, with the Campbell dialog opened by Ctrl+D.
    CCampbellDlg* OpenOnFanShaft() {
        startDialog();
        m_dlg->ShowForm(FanShaft());
        m_dlg->RunCalculation();
        QTest::keyClick(edit(1001), Qt::Key_D, Qt::ControlModifier);
        CCampbellDlg* campbell = m_dlg->campbellDialog();
        // The main window may take the activation back once more before the dialog keeps it.
        if (campbell == nullptr ||
            !QTest::qWaitFor([campbell] { return QApplication::activeWindow() == campbell; }) ||
            !QTest::qWaitFor([campbell] { return !campbell->calculating(); },
                             computationTimeoutMs)) {
            return nullptr;
        }
        return campbell;
    }
};

void CampbellDialogTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

// The command with its shortcut among the design commands; the dialog shows 2 × 3 lines and every
// critical speed of the core for the calculated design, in chart and table.
void CampbellDialogTest::ctrlDOpensItOnTheDesign() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    QVERIFY(campbell->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), campbell);
    const auto commands = m_dlg->commands();
    const auto action = std::find_if(commands.begin(), commands.end(), [](const QAction* a) {
        return a->objectName() == "actionCampbell";
    });
    QVERIFY(action != commands.end());
    QCOMPARE((*action)->text(), "&Campbell-Diagramm...");
    QCOMPARE((*action)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));

    const CampbellDiagram core = CoreDiagram(m_dlg->form());
    ExpectSameSpeeds(campbell->diagram(), core);
    QCOMPARE(core.lines.size(), std::size_t{6});
    QCOMPARE(core.speedRpm.size(), std::size_t{defaultSpeedCount});
    QVERIFY(!core.lines[0].frequencyHz.empty() && !core.lines[1].frequencyHz.empty());
    // Forward lines rise and backward ones fall with the speed: the discs spin.
    QVERIFY(core.lines[0].frequencyHz.back() > core.lines[0].frequencyHz.front());
    QVERIFY(core.lines[1].frequencyHz.back() < core.lines[1].frequencyHz.front());
    QVERIFY(core.criticalSpeeds.size() >= 2);

    auto* table = Child<QTableView>(*campbell, "criticalSpeedTable");
    QVERIFY(table != nullptr);
    QCOMPARE(table->model()->rowCount(), int(core.criticalSpeeds.size()));
    const CriticalSpeed& first = core.criticalSpeeds.front();
    QCOMPARE(Cell(*table, 0, 0), QString::number(first.mode));
    QVERIFY(
        Cell(*table, 0, 1).startsWith(first.whirl == Whirl::Forward ? "Gleichlauf" : "Gegenlauf"));
    QCOMPARE(Cell(*table, 0, 2), QString::fromStdString(FormatFixed(first.speedRpm, 0, 1)));
    QCOMPARE(Cell(*table, 0, 3), QString::fromStdString(FormatFixed(first.frequencyHz, 0, 2)));
    QCOMPARE(Cell(*table, 0, 4), QString());  // no operating range: no margin, no verdict
    QCOMPARE(Cell(*table, 0, 5), QString());
    QCOMPARE(table->model()->headerData(2, Qt::Horizontal).toString(), "Drehzahl [1/min]");

    // The chart is the core's, built for the view's size.
    auto* view = Child<CampbellChartView>(*campbell, "chartView");
    QVERIFY(view != nullptr);
    QCOMPARE(view->chart().page.width, view->width());
    QCOMPARE(view->chart().page.ops,
             BuildCampbellChart(core, view->width(), view->height()).page.ops);

    // A second Ctrl+D brings the same window back.
    campbell->hide();
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    edit(1001)->setFocus();
    QTRY_VERIFY(edit(1001)->hasFocus());
    QTest::keyClick(edit(1001), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_dlg->campbellDialog(), campbell);
    QTRY_VERIFY(campbell->isVisible());
}

// Typed speeds recompute at once and go into the design (title marker, saved with it) and onto the
// page; a refused text is marked; a run of the window with another shaft moves the lines; an
// opened design brings its speeds.
void CampbellDialogTest::followsSpeedsAndRuns() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    m_dialogs->saveChoice = {dir.filePath("luefter.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().SaveAs());
    QVERIFY(!m_dlg->isWindowModified());
    auto* from = Child<QLineEdit>(*campbell, "operatingFromEdit");
    auto* to = Child<QLineEdit>(*campbell, "operatingToEdit");
    auto* table = Child<QTableView>(*campbell, "criticalSpeedTable");
    auto* status = Child<QLabel>(*campbell, "statusLabel");
    auto* count = Child<QSpinBox>(*campbell, "countBox");
    auto* margin = Child<QLineEdit>(*campbell, "marginEdit");
    QVERIFY(from && to && table && status && count && margin);
    const auto verdictShown = [&](bool clear) {
        QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
        QVERIFY(campbell->diagram().clear.has_value());
        QCOMPARE(*campbell->diagram().clear, clear);
        const CampbellDiagram core = CoreDiagram(m_dlg->form());
        ExpectSameSpeeds(campbell->diagram(), core);
        QVERIFY(test::PageShowsText(m_dlg->resultPage(), CriticalSpeedLine(core)));
        QVERIFY(!core.criticalSpeeds.empty());
        QCOMPARE(Cell(*table, 0, 5),
                 QString::fromStdString(CriticalSpeedVerdict(core.criticalSpeeds[0])));
        QVERIFY(status->text().contains(clear ? ": eingehalten" : ": nicht eingehalten"));
    };

    // An operating speed on the first critical speed: too near.
    QVERIFY(!campbell->diagram().criticalSpeeds.empty());
    const QString onFirst =
        QString::number(std::round(campbell->diagram().criticalSpeeds.front().speedRpm));
    from->setText(onFirst);
    to->setText(onFirst);
    verdictShown(false);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(m_dlg->form().m_speedOptions.operatingFromText, onFirst.toStdString());
    QVERIFY(m_dlg->isWindowModified());
    QVERIFY(test::PageShowsText(m_dlg->resultPage(), ": nicht eingehalten"));
    QVERIFY(Cell(*table, 0, 5) == "zu gering" || Cell(*table, 0, 5) == "im Betriebsbereich");

    // Far below every critical speed: kept; fewer points.
    from->setText("1");
    to->setText("2");
    count->setValue(41);
    QTRY_COMPARE(campbell->diagram().speedRpm.size(), std::size_t{41});
    verdictShown(true);
    if (QTest::currentTestFailed()) return;
    QVERIFY(test::PageShowsText(m_dlg->resultPage(), "Mindestabstand 15 %: eingehalten"));
    QCOMPARE(Cell(*table, 0, 5), "ausreichend");

    // Refused texts are marked with a tool tip: an end below the start (no operating range, no
    // line on the page), a negative margin.
    to->setText("0.5");
    QTRY_VERIFY(!campbell->diagram().clear.has_value());
    QVERIFY(to->property(InputMarkers::replacedProperty).toBool());
    QVERIFY(!to->toolTip().isEmpty());
    QVERIFY(!test::PageShowsText(m_dlg->resultPage(), "Mindestabstand"));
    margin->setText("-5");
    QTRY_VERIFY(margin->property(InputMarkers::replacedProperty).toBool());
    margin->setText("15");
    to->setText("2");
    QTRY_VERIFY(!to->property(InputMarkers::replacedProperty).toBool());
    QVERIFY(!margin->property(InputMarkers::replacedProperty).toBool());

    // Another shaft in the window: a thicker element 4 moves every line.
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QVERIFY(!campbell->diagram().lines.empty());
    const std::vector<double> before = campbell->diagram().lines[0].frequencyHz;
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    typeInto(1018, "30");
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QTRY_VERIFY(!campbell->diagram().lines.empty() &&
                campbell->diagram().lines[0].frequencyHz != before);
    ExpectSameSpeeds(campbell->diagram(), CoreDiagram(m_dlg->form()));

    // The saved design has no operating range: opening it empties the fields again.
    QVERIFY(m_dlg->document().LoadFile(dir.filePath("luefter.json")));
    QCOMPARE(from->text(), QString());
    QCOMPARE(to->text(), QString());
    QCOMPARE(count->value(), defaultSpeedCount);
    QTRY_VERIFY(!campbell->diagram().clear.has_value());
    QVERIFY(!m_dlg->isWindowModified());
}

// A margin that does not read ("abc") is no margin of 0 %: the default 15 % judges the rotor and
// the field is marked; "12,5" reads as 12 and says that ",5" was not read; a 0 typed on purpose
// stays unmarked and is used.
void CampbellDialogTest::typosInTheSpeedsAreMarkedNeverRelaxed() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QVERIFY(!campbell->diagram().criticalSpeeds.empty());
    const double first = campbell->diagram().criticalSpeeds.front().speedRpm;
    // An operating range 5 % above the first critical speed: kept at 0 %, not at 15 %.
    Child<QLineEdit>(*campbell, "operatingFromEdit")
        ->setText(QString::number(std::round(first * 1.05)));
    Child<QLineEdit>(*campbell, "operatingToEdit")
        ->setText(QString::number(std::round(first * 1.1)));
    auto* margin = Child<QLineEdit>(*campbell, "marginEdit");
    auto* status = Child<QLabel>(*campbell, "statusLabel");
    const auto partly = [margin] {
        return margin->property(InputMarkers::partlyReadProperty).toBool();
    };
    const auto replaced = [margin] {
        return margin->property(InputMarkers::replacedProperty).toBool();
    };

    margin->setText("abc");
    QTRY_VERIFY(replaced());
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QCOMPARE(campbell->diagram().range.marginPercent, 15.0);
    QVERIFY(campbell->diagram().clear.has_value());
    QVERIFY(!*campbell->diagram().clear);
    QVERIFY(margin->toolTip().contains("15 %"));
    QTRY_VERIFY(status->text().contains(QString::fromUtf8("Mindestabstand 15 %")));
    QTRY_VERIFY(test::PageShowsText(m_dlg->resultPage(), "Mindestabstand 15 %: nicht eingehalten"));

    margin->setText("12,5");
    QTRY_VERIFY(partly());
    QVERIFY(!replaced());
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QCOMPARE(campbell->diagram().range.marginPercent, 12.0);
    QVERIFY2(margin->toolTip().contains(
                 QString::fromUtf8("„,5“ wurde nicht gelesen: das Dezimalzeichen ist der Punkt")),
             qPrintable(margin->toolTip()));

    margin->setText("0");
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QCOMPARE(campbell->diagram().range.marginPercent, 0.0);
    QTRY_VERIFY(!replaced() && !partly());
    QVERIFY(margin->toolTip().isEmpty());
    QTRY_VERIFY(campbell->diagram().clear.has_value() && *campbell->diagram().clear);
}

void CampbellDialogTest::hoverShowsEveryLineAtTheSpeed() {
    CCampbellDlg dlg(FanShaft());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.calculating(), computationTimeoutMs);
    auto* view = Child<CampbellChartView>(dlg, "chartView");
    QVERIFY(view != nullptr);
    const ChartFrame frame = view->chart().frame;
    const int i = 120;
    QVERIFY(dlg.diagram().speedRpm.size() > std::size_t{i});
    const QPoint at(ChartX(frame, dlg.diagram().speedRpm[i]) + 1, (frame.top + frame.bottom) / 2);
    QTest::mouseMove(view, at);
    QTRY_COMPARE(view->hoveredSpeed(), i);
    const QString expected = QString::fromStdString(CampbellSpeedSummary(dlg.diagram(), i));
    QCOMPARE(view->hoverText(), expected);
    QVERIFY(expected.startsWith("Drehzahl: "));
    QTRY_COMPARE(QToolTip::text(), expected);
    QTest::mouseMove(view, QPoint(frame.left - 20, frame.top - 20));
    QTRY_COMPARE(view->hoveredSpeed(), -1);
    QVERIFY(view->hoverText().isEmpty());
}

// The chart as the report tool writes it (1024 × 640), the table as CSV; through the buttons too;
// never onto the design's own file.
void CampbellDialogTest::exportsWriteChartAndTable() {
    CCampbellDlg dlg(FanShaft());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.calculating(), computationTimeoutMs);
    QVERIFY(!dlg.diagram().lines.empty());
    const CampbellChart chart = BuildCampbellChart(dlg.diagram());
    QCOMPARE(chart.page.width, 1024);
    QCOMPARE(dlg.ExportChart(dir.filePath("c.svg")), QString());
    QCOMPARE(FileContent(dir.filePath("c.svg")), WriteSvg(chart.page));
    QCOMPARE(dlg.ExportChart(dir.filePath("c.png")), QString());
    QImage png;
    QVERIFY(png.load(dir.filePath("c.png"), "PNG"));
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32), RenderResultPage(chart.page));
    QCOMPARE(dlg.ExportChart(dir.filePath("c.pdf")), QString());
    QCOMPARE(FileContent(dir.filePath("c.pdf")).substr(0, 5), std::string("%PDF-"));
    QCOMPARE(dlg.ExportTable(dir.filePath("t.csv")), QString());
    QCOMPARE(FileContent(dir.filePath("t.csv")), CriticalSpeedCsv(dlg.diagram()));
    QCOMPARE(dlg.ExportChart(dir.filePath("c.gif")),
             QString::fromUtf8("Der Dateiname muss auf .png, .svg oder .pdf enden."));

    const QString design = dir.filePath("welle.json");
    QFile(design).open(QIODevice::WriteOnly);
    const std::string designBefore = FileContent(design);
    dlg.SetDesignFile(design);
    QVERIFY(!dlg.ExportTable(design).isEmpty());
    QVERIFY(!dlg.ExportChart(design + QStringLiteral("/../welle.json")).isEmpty());
    QCOMPARE(FileContent(design), designBefore);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* exportTable = Child<QPushButton>(dlg, "exportTableButton");
    QVERIFY(exportTable != nullptr);
    QVERIFY(WhileModal<QFileDialog>([&] { QTest::mouseClick(exportTable, Qt::LeftButton); },
                                    [&dir](QFileDialog& files) {
                                        QCOMPARE(files.objectName(), "exportDialog");
                                        auto* name = files.findChild<QLineEdit*>("fileNameEdit");
                                        if (name == nullptr) {
                                            static_cast<QDialog&>(files).reject();
                                            QFAIL("the file dialog has no fileNameEdit");
                                        }
                                        name->setText(dir.filePath("kritisch"));
                                        static_cast<QDialog&>(files).accept();
                                    }));
    QCOMPARE(FileContent(dir.filePath("kritisch.csv")), CriticalSpeedCsv(dlg.diagram()));
}

// On the 800 × 600 screen the dialog with its frame lies on the screen and its table shows every
// column whole. Tab runs through the speed fields, the table and the buttons; typed keys reach
// the fields; Escape closes; Enter in a field closes nothing.
void CampbellDialogTest::keyboardAloneAndTheSmallScreen() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    QCOMPARE(campbell->screen()->size(), QSize(800, 600));
    const QRect available = campbell->screen()->availableGeometry();
    QVERIFY2(available.contains(campbell->frameGeometry()),
             qPrintable(QStringLiteral("%1 × %2")
                            .arg(campbell->frameGeometry().width())
                            .arg(campbell->frameGeometry().height())));
    auto* table = Child<QTableView>(*campbell, "criticalSpeedTable");
    QVERIFY(table != nullptr);
    QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
    }
    auto* view = Child<CampbellChartView>(*campbell, "chartView");
    QVERIFY(view != nullptr);
    QVERIFY(view->height() >= 200);

    const QStringList expected{"fromEdit",
                               "toEdit",
                               "countBox",
                               "operatingFromEdit",
                               "operatingToEdit",
                               "marginEdit",
                               "criticalSpeedTable",
                               "exportChartButton",
                               "exportTableButton",
                               "closeButton",
                               "fromEdit"};
    QStringList visited;
    for (int k = 0; k < expected.size(); ++k) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != nullptr, qPrintable(QStringLiteral("no focus after %1").arg(k)));
        if (focus->parentWidget() && qobject_cast<QSpinBox*>(focus->parentWidget())) {
            focus = focus->parentWidget();
        }
        visited << focus->objectName();
        if (k + 1 < expected.size()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);

    // Alt+O jumps to the operating range; typed keys and Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), "operatingFromEdit");
    QTest::keyClicks(QApplication::focusWidget(), "2900");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "3100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(campbell->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QVERIFY(campbell->diagram().clear.has_value());
    QCOMPARE(m_dlg->form().m_speedOptions.operatingToText, std::string("3100"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!campbell->isVisible());
}

// With 2000 speeds a diagram takes about a second: a keystroke returns while it computes, with
// "Berechnung läuft…" shown, and two keystrokes in a row show only the second one's diagram (the
// first one's result is stale and dropped), in the window and on its page. The window's run
// takes the diagram over and computes none of its own.
void CampbellDialogTest::typingNeverWaitsAndStaleResultsAreDropped() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    auto* count = Child<QSpinBox>(*campbell, "countBox");
    auto* from = Child<QLineEdit>(*campbell, "operatingFromEdit");
    auto* to = Child<QLineEdit>(*campbell, "operatingToEdit");
    auto* margin = Child<QLineEdit>(*campbell, "marginEdit");
    auto* busy = Child<QLabel>(*campbell, "busyLabel");
    QVERIFY(count && from && to && margin && busy);
    count->setValue(maxSpeedCount);
    from->setText("2900");
    to->setText("3100");
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QVERIFY(!busy->isVisible());
    QCOMPARE(campbell->diagram().speedRpm.size(), std::size_t{maxSpeedCount});
    QVERIFY(test::PageShowsText(m_dlg->resultPage(), "Mindestabstand 15 %"));
    const int windowAnalyses = m_dlg->state().rotorAnalysisCount;

    QSignalSpy shown(campbell, &CCampbellDlg::diagramComputed);
    margin->setFocus();
    margin->selectAll();
    QElapsedTimer keystroke;
    keystroke.start();
    QTest::keyClick(margin, Qt::Key_2);
    const qint64 firstKeyMs = keystroke.elapsed();
    QVERIFY2(campbell->calculating(), "the keystroke waited for the computation");
    QVERIFY(busy->isVisible());
    QCOMPARE(busy->text(), QString::fromUtf8("Berechnung läuft…"));
    QTest::keyClick(margin, Qt::Key_0);
    QVERIFY(campbell->calculating());
    QVERIFY2(firstKeyMs < 250, qPrintable(QStringLiteral("%1 ms").arg(firstKeyMs)));
    QCOMPARE(m_dlg->form().m_speedOptions.marginText, std::string("20"));

    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(campbell->diagram().range.marginPercent, 20.0);
    QVERIFY(!busy->isVisible());
    QVERIFY(test::PageShowsText(m_dlg->resultPage(), "Mindestabstand 20 %"));
    QCOMPARE(m_dlg->state().rotorAnalysisCount, windowAnalyses);
    ExpectSameSpeeds(campbell->diagram(), CoreDiagram(m_dlg->form()));
}

// The overhung fan rotor: its first backward critical speed lies inside the operating range.
// Unbalance does not drive it, so its row is marked as a warning (light yellow, the tool tip says
// why) and not as a violation (light red), and the status names it after the verdict.
void CampbellDialogTest::backwardCriticalSpeedsOnlyWarn() {
    QFile file(QStringLiteral(TORVANEL_DESIGNS_DIR "/overhung-fan.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(file.readAll().toStdString(), state->form);
    CCampbellDlg dlg(state->form);
    QTRY_VERIFY(dlg.diagram().clear.has_value());
    auto* table = Child<QTableView>(dlg, "criticalSpeedTable");
    int warned = -1;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const CriticalSpeed& c = dlg.diagram().criticalSpeeds[static_cast<std::size_t>(row)];
        const QModelIndex cell = table->model()->index(row, 5);
        const QVariant face = table->model()->data(cell, Qt::BackgroundRole);
        if (c.whirl == Whirl::Backward && c.clear == false) {
            warned = row;
            QCOMPARE(face.value<QColor>(), QColor(255, 240, 180));
            QCOMPARE(table->model()->data(cell, Qt::ToolTipRole).toString(),
                     "Gegenlauf – durch Unwucht nicht angeregt");
        } else {
            QVERIFY2(c.clear != false || face.value<QColor>() == QColor(255, 200, 200),
                     qPrintable(QString::number(row)));
        }
    }
    QVERIFY(warned >= 0);
    QCOMPARE(Cell(*table, warned, 2), "2457.4");
    QCOMPARE(Cell(*table, warned, 5), "im Betriebsbereich");
    const QString status = Child<QLabel>(dlg, "statusLabel")->text();
    QVERIFY2(status.contains(QString::fromStdString(CampbellVerdictText(dlg.diagram()))),
             qPrintable(status));
    QVERIFY2(status.contains("Gegenlauf – durch Unwucht nicht angeregt: 1. Eigenform bei 2457.4 "
                             "1/min."),
             qPrintable(status));
}

// The speeds belong to the form's history like its fields: typing in one is one step, and undo
// shows the speeds before it in the Campbell window too.
void CampbellDialogTest::speedEditsAreUndone() {
    CCampbellDlg* campbell = OpenOnFanShaft();
    QVERIFY(campbell != nullptr);
    m_dlg->history().Reset();  // on the fan shaft
    const InputForm before = m_dlg->ControlsForm();
    auto* margin = Child<QLineEdit>(*campbell, "marginEdit");
    QVERIFY(margin != nullptr);
    margin->selectAll();
    QTest::keyClicks(margin, "25");
    QTRY_VERIFY_WITH_TIMEOUT(!campbell->calculating(), computationTimeoutMs);
    QCOMPARE(m_dlg->form().m_speedOptions.marginText, std::string("25"));

    QUndoStack& steps = m_dlg->history().stack();
    QVERIFY(steps.count() >= 1);
    QCOMPARE(steps.text(0), "Eingabe Drehzahlen");
    while (steps.canUndo()) steps.undo();
    QCOMPARE(m_dlg->ControlsForm(), before);
    QCOMPARE(margin->text().toStdString(), before.m_speedOptions.marginText);
    steps.redo();
    QCOMPARE(margin->text(), "25");
}

QTEST_MAIN(CampbellDialogTest)
#include "campbell_dialog_test.moc"
