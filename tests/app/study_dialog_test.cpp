// The parameter study window as a user meets it: its presets, the chart following every setting,
// the hover text, taking a point over into the main form, and the exports.

#include "app/study_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest>
#include <functional>
#include <memory>

#include "../files/write_failures.h"
#include "app/form_history.h"
#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "form_test_support.h"
#include "model/number_text.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"
#include "run/calculation_run.h"
#include "study/study_table.h"

using namespace torvanel;
using torvanel::test::WhileModal;

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// The start-up form with a thicker element 3 and a 2.5 kg mass on node 6.
InputForm Design() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form.m_diameterText[2] = "30";
    state->form.m_massText[5] = "2.5";
    return state->form;
}

std::string FileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

bool PageShowsText(const ResultPage& page, const std::string& text) {
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op);
            t && t->text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

class StudyDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void presetsFollowTheField_data();
    void presetsFollowTheField();
    void chartFollowsEverySetting();
    void extendedOptionsAreFieldsToo();
    void hoverShowsTheNearestPoint();
    void takingAValueOverRunsTheForm();
    void exportsWriteWhatTheReportToolWrites();
    void exportButtonsAskForAFile();
    void smallWindowAndKeyboard();
    void fitsTheSmallScreen();
    void mapOfCriticalSpeeds();

private:
    template <typename T>
    static T* child(const QWidget& dlg, const char* name) {
        return dlg.findChild<T*>(QString::fromLatin1(name));
    }
};

void StudyDialogTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

void StudyDialogTest::presetsFollowTheField_data() {
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("unit");
    QTest::newRow("diameter of 30 mm") << int(StudyMember::Diameter) << 3 << "15"
                                       << "45"
                                       << "mm";
    QTest::newRow("length of 100 mm") << int(StudyMember::Length) << 10 << "50"
                                      << "150"
                                      << "mm";
    QTest::newRow("mass of 2.5 kg") << int(StudyMember::Mass) << 6 << "1.25"
                                    << "3.75"
                                    << "kg";
    QTest::newRow("no mass") << int(StudyMember::Mass) << 2 << "0"
                             << "10"
                             << "kg";
    QTest::newRow("no inertia") << int(StudyMember::Inertia) << 11 << "0"
                                << "0.1" << QString::fromUtf8("kg·m²");
}

void StudyDialogTest::presetsFollowTheField() {
    QFETCH(int, member);
    QFETCH(int, index);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, unit);
    CStudyDlg dlg(Design(), StudyMember(member), index);
    QCOMPARE(child<QComboBox>(dlg, "memberBox")->currentIndex(), member);
    QCOMPARE(child<QSpinBox>(dlg, "indexBox")->value(), index);
    QCOMPARE(child<QSpinBox>(dlg, "indexBox")->maximum(), member < 2 ? 10 : 11);
    QCOMPARE(child<QLineEdit>(dlg, "fromEdit")->text(), from);
    QCOMPARE(child<QLineEdit>(dlg, "toEdit")->text(), to);
    QCOMPARE(child<QSpinBox>(dlg, "countBox")->value(), 101);
    QCOMPARE(child<QLabel>(dlg, "unitLabel")->text(), unit);
    QCOMPARE(child<QLabel>(dlg, "indexLabel")->text(), member < 2 ? "Element:" : "Knoten:");
    // The first points are there as soon as the window is.
    QCOMPARE(dlg.points().size(), std::size_t{101});
    QCOMPARE(dlg.points().front().value, ReadNumber(from.toStdString()));
    QCOMPARE(dlg.points().back().value, ReadNumber(to.toStdString()));
    QCOMPARE(child<QTableView>(dlg, "pointTable")->model()->rowCount(), 101);
}

void StudyDialogTest::chartFollowsEverySetting() {
    const InputForm design = Design();
    CStudyDlg dlg(design, StudyMember::Diameter, 3);
    auto* view = child<StudyChartView>(dlg, "chartView");
    auto* status = child<QLabel>(dlg, "statusLabel");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(PageShowsText(view->chart().page, "Durchmesser Element 3 [mm]"));
    QVERIFY(PageShowsText(view->chart().page, "Entwurf: 30"));

    // Each change of a setting gives new points, chart and table at once.
    child<QLineEdit>(dlg, "toEdit")->setText("60");
    QTRY_COMPARE(dlg.points().back().value, 60.0);
    QCOMPARE(view->chart().frame.xMax, 60.0);
    child<QSpinBox>(dlg, "countBox")->setValue(11);
    QTRY_COMPARE(dlg.points().size(), std::size_t{11});
    QCOMPARE(child<QTableView>(dlg, "pointTable")->model()->rowCount(), 11);
    // Every point is what the core's study gives for these settings.
    const StudyDefinition expected{StudyMember::Diameter, 3, 15, 60, 11};
    const std::vector<StudyPoint> points = RunStudy(design, expected);
    QCOMPARE(dlg.points()[4].frequencyHz, points[4].frequencyHz);
    QCOMPARE(dlg.points()[4].fieldText, points[4].fieldText);

    // A bound that is no number empties chart and table and says why; a comma is read as a
    // decimal point.
    child<QLineEdit>(dlg, "fromEdit")->setText("abc");
    QTRY_VERIFY(dlg.points().empty());
    QCOMPARE(status->text(), "Der Startwert ist keine Zahl.");
    QVERIFY(view->chart().page.ops.empty());
    QVERIFY(!child<QPushButton>(dlg, "takeButton")->isEnabled());
    child<QLineEdit>(dlg, "fromEdit")->setText("12,5");
    QTRY_COMPARE(dlg.points().size(), std::size_t{11});
    QCOMPARE(dlg.points().front().value, 12.5);
    QVERIFY(child<QPushButton>(dlg, "takeButton")->isEnabled());

    // Another field: its presets, its label; the number of points stays.
    child<QComboBox>(dlg, "memberBox")->setCurrentIndex(int(StudyMember::Mass));
    child<QSpinBox>(dlg, "indexBox")->setValue(6);
    QTRY_COMPARE(dlg.study().member, StudyMember::Mass);
    QTRY_COMPARE(dlg.study().index, 6);
    QCOMPARE(child<QLineEdit>(dlg, "fromEdit")->text(), "1.25");
    QCOMPARE(dlg.points().size(), std::size_t{11});
    QVERIFY(PageShowsText(view->chart().page, "Zusatzmasse Knoten 6 [kg]"));
}

// The extended options are in the list: a spring without stiffness presets the logarithmic
// map, a field the form has once hides the number, and every point is the core's.
void StudyDialogTest::extendedOptionsAreFieldsToo() {
    const InputForm design = Design();
    CStudyDlg dlg(design, StudyMember::RadialStiffness, 1);
    QCOMPARE(child<QComboBox>(dlg, "memberBox")->count(), int(std::size(allStudyMembers)));
    QCOMPARE(child<QComboBox>(dlg, "memberBox")->currentText(), "Radialsteifigkeit");
    QVERIFY(child<QCheckBox>(dlg, "logBox")->isChecked());
    QCOMPARE(child<QLineEdit>(dlg, "fromEdit")->text(), "10");
    QCOMPARE(child<QLineEdit>(dlg, "toEdit")->text(), "10000000");
    QCOMPARE(child<QLabel>(dlg, "unitLabel")->text(), "N/mm");
    QVERIFY(dlg.study().logarithmic);
    StudyDefinition expected{StudyMember::RadialStiffness, 1, 10, 1e7, 101, true};
    const std::vector<StudyPoint> points = RunStudy(design, expected);
    QCOMPARE(dlg.points().size(), points.size());
    QCOMPARE(dlg.points()[50].value, points[50].value);
    QCOMPARE(dlg.points()[50].frequencyHz, points[50].frequencyHz);
    QVERIFY(dlg.points()[50].solvedDirectly);

    child<QComboBox>(dlg, "memberBox")->setCurrentIndex(int(StudyMember::Density));
    QTRY_COMPARE(dlg.study().member, StudyMember::Density);
    QVERIFY(child<QSpinBox>(dlg, "indexBox")->isHidden());
    QVERIFY(!child<QCheckBox>(dlg, "logBox")->isChecked());
    QCOMPARE(child<QLineEdit>(dlg, "fromEdit")->text(), "3925");
    QCOMPARE(child<QLineEdit>(dlg, "toEdit")->text(), "11775");
}

void StudyDialogTest::hoverShowsTheNearestPoint() {
    CStudyDlg dlg(Design(), StudyMember::Diameter, 3);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* view = child<StudyChartView>(dlg, "chartView");
    const ChartFrame frame = view->chart().frame;
    // The chart is built for the widget's own size.
    QCOMPARE(view->chart().page.width, view->width());
    QCOMPARE(view->chart().page.height, view->height());

    const StudyPoint& p = dlg.points()[40];
    const QPoint at(ChartX(frame, p.value) + 1, (frame.top + frame.bottom) / 2);
    QTest::mouseMove(view, at);
    QTRY_COMPARE(view->hoveredPoint(), 40);
    const QString expected = Utf8(StudyPointSummary(dlg.study(), p));
    QCOMPARE(view->hoverText(), expected);
    QVERIFY(expected.startsWith(QString::fromUtf8("Durchmesser Element 3: ") +
                                Utf8(ShortestText(p.value)) + " mm\n1. Eigenfrequenz: "));
    QTRY_COMPARE(QToolTip::text(), expected);

    // Outside the plot nothing is hovered.
    QTest::mouseMove(view, QPoint(frame.left - 20, frame.top - 20));
    QTRY_COMPARE(view->hoveredPoint(), -1);
    QVERIFY(view->hoverText().isEmpty());
}

void StudyDialogTest::takingAValueOverRunsTheForm() {
    CTorvanelDlg main;
    main.OnInitDialog();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QAction* action = main.studyAction();
    QCOMPARE(action->text(), "&Parameterstudie...");
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QCOMPARE(action->objectName(), "actionParameterStudy");

    // The context menu offers it.
    QStringList entries;
    QTimer readMenu;
    readMenu.setInterval(20);
    connect(&readMenu, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) entries << a->text();
            menu->close();
        }
    });
    readMenu.start();
    const QPoint background(700, 250);
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, main.mapToGlobal(background));
    QApplication::sendEvent(&main, &event);
    readMenu.stop();
    QVERIFY(entries.contains("&Parameterstudie..."));

    // The closed menu need not hand the activation back at once (under the sanitizers it often
    // did not within five seconds), and a field of an inactive window never has the focus.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // Ctrl+T in the diameter field of element 3 studies that field.
    auto* field = main.findChild<QLineEdit*>("edit1017");
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    const QString typedBefore = field->text();
    int member = -1, index = -1;
    std::string takenText, shownAfterRun, takenFieldText;
    bool markMoved = false, pageShowsPoint = false, buttonTookRow = false;
    const bool opened = WhileModal<CStudyDlg>(
        [&] { QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier); },
        [&](CStudyDlg& study) {
            member = study.findChild<QComboBox*>("memberBox")->currentIndex();
            index = study.findChild<QSpinBox*>("indexBox")->value();
            // A double click on point 80 of 10 … 30 mm, 26 mm.
            auto* view = study.findChild<StudyChartView*>("chartView");
            QVERIFY(QTest::qWaitForWindowExposed(&study));
            const StudyPoint p = study.points()[80];
            takenText = ShortestText(p.value);
            takenFieldText = p.fieldText;
            const ChartFrame frame = view->chart().frame;
            QTest::mouseDClick(view, Qt::LeftButton, {},
                               QPoint(ChartX(frame, p.value) + 1, (frame.top + frame.bottom) / 2));
            shownAfterRun = field->text().toStdString();
            markMoved = PageShowsText(view->chart().page, "Entwurf: " + takenText);
            pageShowsPoint = PageShowsText(main.resultPage(), FormatFixed(p.frequencyHz[0], 8, 2));

            // "Wert übernehmen" takes the row chosen in the table.
            auto* table = study.findChild<QTableView*>("pointTable");
            table->selectRow(10);
            QTest::mouseClick(study.findChild<QPushButton*>("takeButton"), Qt::LeftButton);
            buttonTookRow = field->text().toStdString() == study.points()[10].fieldText;
            study.reject();
        });
    QVERIFY(opened);
    QCOMPARE(member, int(StudyMember::Diameter));
    QCOMPARE(index, 3);
    QCOMPARE(takenText, std::string("26"));
    // The field shows what the run wrote back, as the point did, and the run's page shows the
    // point's first frequency.
    QCOMPARE(shownAfterRun, takenFieldText);
    QVERIFY(pageShowsPoint);
    QVERIFY(markMoved);
    QVERIFY(buttonTookRow);
    QVERIFY(main.isVisible());
    QCOMPARE(main.form().m_diameterText[2], field->text().toStdString());

    // Each value taken is one step of the form's history, undone as one.
    QUndoStack& steps = main.history().stack();
    QCOMPARE(steps.undoText(), "Parameterstudie");
    steps.undo();
    QCOMPARE(field->text().toStdString(), takenFieldText);
    steps.undo();
    QCOMPARE(field->text(), typedBefore);
    QVERIFY(!steps.canUndo());
}

void StudyDialogTest::exportsWriteWhatTheReportToolWrites() {
    const InputForm design = Design();
    CStudyDlg dlg(design, StudyMember::Mass, 6);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const StudyChart chart =
        BuildStudyChart(dlg.study(), dlg.points(), CurrentStudyValue(design, StudyMember::Mass, 6));
    QCOMPARE(chart.page.width, 1024);

    QCOMPARE(dlg.ExportChart(dir.filePath("c.svg")), QString());
    QCOMPARE(FileContent(dir.filePath("c.svg")), WriteSvg(chart.page));
    QCOMPARE(dlg.ExportChart(dir.filePath("c.PNG")), QString());
    QImage png;
    QVERIFY(png.load(dir.filePath("c.PNG"), "PNG"));
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32), RenderResultPage(chart.page));
    // The PDF: one page of the chart's size at 96 dpi, 1024 × 640 pixels as 768 × 480 points.
    QCOMPARE(dlg.ExportChart(dir.filePath("c.pdf")), QString());
    const std::string pdf = FileContent(dir.filePath("c.pdf"));
    QCOMPARE(pdf.substr(0, 5), std::string("%PDF-"));
    QVERIFY(pdf.find("/MediaBox [0 0 768.000000 480.000000]") != std::string::npos);
    QCOMPARE(dlg.ExportTable(dir.filePath("t.csv")), QString());
    QCOMPARE(FileContent(dir.filePath("t.csv")), StudyCsv(dlg.points()));

    // Failures name the reason and leave no file behind.
    QCOMPARE(dlg.ExportChart(dir.filePath("c.gif")),
             QString::fromUtf8("Der Dateiname muss auf .png, .svg oder .pdf enden."));
    const QString missing = dir.filePath("missing/t.csv");
    QVERIFY(dlg.ExportTable(missing).startsWith(QString::fromUtf8("„") +
                                                QDir::toNativeSeparators(missing) +
                                                QString::fromUtf8("“ kann nicht geschrieben")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 4);

    // A write that fails half-way (as on a full disk) leaves the old table whole.
    const std::string oldTable = FileContent(dir.filePath("t.csv"));
    {
        const test::FileSizeLimit limit(oldTable.size() / 2);
        QVERIFY(dlg.ExportTable(dir.filePath("t.csv")).contains("größer, als das System erlaubt"));
    }
    QCOMPARE(FileContent(dir.filePath("t.csv")), oldTable);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             4);
}

void StudyDialogTest::exportButtonsAskForAFile() {
    CStudyDlg dlg(Design(), StudyMember::Length, 2);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto answer = [&](const QString& name) {
        return [&dir, name](QFileDialog& files) {
            QCOMPARE(files.objectName(), "exportDialog");
            // Typed into the name field, where the focus is, as a user types a whole path.
            auto* nameField = files.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(nameField != nullptr);
            nameField->setText(dir.filePath(name));
            static_cast<QDialog&>(files).accept();  // as the "Speichern" button does
        };
    };
    QVERIFY(WhileModal<QFileDialog>(
        [&] { QTest::mouseClick(child<QPushButton>(dlg, "exportChartButton"), Qt::LeftButton); },
        answer("chart.svg")));
    QCOMPARE(FileContent(dir.filePath("chart.svg")),
             WriteSvg(BuildStudyChart(dlg.study(), dlg.points(),
                                      CurrentStudyValue(Design(), StudyMember::Length, 2))
                          .page));
    // Without a suffix the filter's is added.
    QVERIFY(WhileModal<QFileDialog>(
        [&] { QTest::mouseClick(child<QPushButton>(dlg, "exportTableButton"), Qt::LeftButton); },
        answer("table")));
    QCOMPARE(FileContent(dir.filePath("table.csv")), StudyCsv(dlg.points()));
}

// At 800 × 600 every column shows its header and values whole (the table scrolls instead);
// Tab leaves the table for the buttons; the button with the focus is marked as the one Enter
// presses, and only while it has the focus; the exports need points.
void StudyDialogTest::smallWindowAndKeyboard() {
    CStudyDlg dlg(Design(), StudyMember::Diameter, 3);
    dlg.resize(800, 600);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* table = child<QTableView>(dlg, "pointTable");
    QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
        QVERIFY2(
            header->sectionSize(c) >= static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c),
            qPrintable(QString::number(c)));
    }

    auto* take = child<QPushButton>(dlg, "takeButton");
    auto* chart = child<QPushButton>(dlg, "exportChartButton");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), take);
    QVERIFY(take->isDefault());
    const QImage focused = take->grab().toImage();
    QTest::keyClick(take, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chart);
    QVERIFY(chart->isDefault());
    QVERIFY(!take->isDefault());
    QVERIFY(take->grab().toImage() != focused);  // the mark is drawn, not only a property
    // Back in a field nothing is the default: Enter there presses no button.
    child<QLineEdit>(dlg, "fromEdit")->setFocus();
    for (auto* b : dlg.findChildren<QPushButton*>())
        QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));

    child<QLineEdit>(dlg, "fromEdit")->setText("abc");
    QTRY_VERIFY(dlg.points().empty());
    for (const char* name : {"takeButton", "exportChartButton", "exportTableButton"}) {
        QVERIFY2(!child<QPushButton>(dlg, name)->isEnabled(), name);
    }
    QVERIFY(child<QPushButton>(dlg, "closeButton")->isEnabled());
    child<QLineEdit>(dlg, "fromEdit")->setText("10");
    QTRY_VERIFY(!dlg.points().empty());
    for (const char* name : {"takeButton", "exportChartButton", "exportTableButton"}) {
        QVERIFY2(child<QPushButton>(dlg, name)->isEnabled(), name);
    }
}

// The window fits a screen of 800 × 600 (CTest runs this case on one too): with its frame it
// lies on the screen, and at 800 × 600 every control lies inside it at no less than its smallest
// size; the range's fields show a long preset and a value with decimals whole.
void StudyDialogTest::fitsTheSmallScreen() {
    CStudyDlg dlg(Design(), StudyMember::RadialStiffness, 2);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QRect available = dlg.screen()->availableGeometry();
    if (dlg.screen()->size() == QSize(800, 600)) {
        QVERIFY2(available.contains(dlg.frameGeometry()),
                 qPrintable(QStringLiteral("%1 × %2")
                                .arg(dlg.frameGeometry().width())
                                .arg(dlg.frameGeometry().height())));
    }
    dlg.resize(800, 600);
    QTRY_VERIFY(dlg.width() <= 800 && dlg.height() <= 600);
    QVERIFY2(dlg.width() <= 800 && dlg.height() <= 600,
             qPrintable(QStringLiteral("%1 × %2").arg(dlg.width()).arg(dlg.height())));
    for (const char* name :
         {"memberBox", "indexBox", "fromEdit", "toEdit", "unitLabel", "countBox", "logBox",
          "criticalBox", "reportBox", "statusLabel", "chartView", "pointTable", "takeButton",
          "exportChartButton", "exportTableButton", "closeButton"}) {
        auto* w = child<QWidget>(dlg, name);
        QVERIFY2(w != nullptr && w->isVisible(), name);
        const QRect at(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        QVERIFY2(dlg.rect().contains(at), name);
        if (qobject_cast<QAbstractButton*>(w) != nullptr) {
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), name);
        }
    }
    for (const char* name : {"fromEdit", "toEdit"}) {
        auto* edit = child<QLineEdit>(dlg, name);
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const int room = edit->width() - 2 * frame - 4;  // the line edit's 2-pixel text margins
        for (const char* text : {"10000000", "62.5", "1000000.25"}) {
            QVERIFY2(edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) <= room,
                     qPrintable(QStringLiteral("%1: %2 in %3 pixels")
                                    .arg(QString::fromLatin1(name), QString::fromLatin1(text))
                                    .arg(room)));
        }
    }
    QCOMPARE(child<QLineEdit>(dlg, "toEdit")->text(), "10000000");
}

// "kritische Drehzahlen" charts the forward critical speeds of the spinning shaft over a bearing
// stiffness instead of the frequencies at rest: points, chart, table, hover text and export are
// the core's study of critical speeds.
void StudyDialogTest::mapOfCriticalSpeeds() {
    InputForm design = Design();
    design.m_modelOptions.polarInertiaText[5] = "0.05";
    CStudyDlg dlg(design, StudyMember::RadialStiffness, 1);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    child<QSpinBox>(dlg, "countBox")->setValue(11);
    QTRY_COMPARE(dlg.points().size(), std::size_t{11});
    QVERIFY(!dlg.study().criticalSpeeds);
    child<QCheckBox>(dlg, "criticalBox")->setChecked(true);
    QTRY_VERIFY(dlg.study().criticalSpeeds);
    const std::vector<StudyPoint> points = RunStudy(design, dlg.study());
    QCOMPARE(dlg.points().size(), points.size());
    const StudyPoint& p = dlg.points()[5];
    QVERIFY(p.criticalSpeedCount > 0);
    QCOMPARE(p.criticalSpeedRpm, points[5].criticalSpeedRpm);
    auto* view = child<StudyChartView>(dlg, "chartView");
    QCOMPARE(view->chart().page.ops,
             BuildStudyChart(dlg.study(), dlg.points(),
                             CurrentStudyValue(design, StudyMember::RadialStiffness, 1),
                             view->width(), view->height())
                 .page.ops);
    auto* table = child<QTableView>(dlg, "pointTable");
    QCOMPARE(table->model()->data(table->model()->index(5, 5)).toString(),
             Utf8(FormatFixed(p.criticalSpeedRpm[0], 0, 1)));
    QCOMPARE(table->model()->headerData(5, Qt::Horizontal).toString(), "n1 Gleichlauf [1/min]");
    QTest::mouseMove(view, QPoint(ChartX(view->chart().frame, p.value) + 1,
                                  (view->chart().frame.top + view->chart().frame.bottom) / 2));
    QTRY_COMPARE(view->hoveredPoint(), 5);
    QVERIFY(view->hoverText().contains(QStringLiteral("1. kritische Drehzahl (Gleichlauf): ") +
                                       Utf8(FormatFixed(p.criticalSpeedRpm[0], 0, 1))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(dlg.ExportTable(dir.filePath("map.csv")), QString());
    QCOMPARE(FileContent(dir.filePath("map.csv")), StudyCsv(dlg.points(), true));
}

QTEST_MAIN(StudyDialogTest)
#include "study_dialog_test.moc"
