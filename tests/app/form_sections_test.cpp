// The form for any number of sections: its columns, their scrolling, and the commands that
// insert, delete and paste sections, through the window as a user meets it.

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <clocale>
#include <string>
#include <vector>

#include "app/dialog_template.h"
#include "app/form_columns.h"
#include "app/input_markers.h"
#include "app/model_dialog.h"
#include "app/section_table_dialog.h"
#include "app/torvanel_app.h"
#include "dialog_fixture.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "render/page_layout.h"

using namespace torvanel;
using namespace torvanel::test;

class FormSectionsTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { startDialog(); }
    void cleanup() { m_dlg.reset(); }

    void tenSectionsKeepTheTemplate();
    void insertCopiesTheFocusedSection_data();
    void insertCopiesTheFocusedSection();
    void deleteTakesTheFocusedSection();
    void commandsStopAtTheLimits();
    void pastedTableReplacesTheSections_data();
    void pastedTableReplacesTheSections();
    void badRowsAreNamedAndNothingChanges();
    void pasteDialogStartsFromTheClipboard();
    void longShaftScrollsTheFocusedFieldIntoView();
    void modelDialogHasARowPerSectionAndNode();
    void replacedSupportsAreMarkedOnTheNewColumns();
    void pageStaysOutOfTheScrollingBand();
    void pastedShaftSavedGivesTheReportToolsFrequencies();
    void sectionCommandsAreUndoSteps();
    void pageOfFortySectionsKeepsItsTextsApart();
    void newDesignReturnsToTenSections();

private:
    QLineEdit* lengthEdit(int section) const { return edit(m_dlg->columns().lengthId(section)); }
    QLineEdit* diameterEdit(int section) const {
        return edit(m_dlg->columns().diameterId(section));
    }
    QLineEdit* massEdit(int node) const { return edit(m_dlg->columns().massId(node)); }
    // Gives the form `sections` sections with the start-up entries, as opening a design does.
    void showSections(int sections) {
        m_dlg->ShowForm(StartupForm(sections));
        m_dlg->RunCalculation();
    }
    // Every template control where the template puts it, named by its id.
    void verifyTemplateGeometry() {
        for (const ControlTemplate& c : MainTemplate().controls) {
            auto* w = m_dlg->findChild<QWidget*>(ControlObjectName(c));
            QVERIFY2(w != nullptr, qPrintable(ControlObjectName(c)));
            QCOMPARE(w->geometry(), ControlRectPixels(c));
            QVERIFY2(w->isVisible(), qPrintable(ControlObjectName(c)));
        }
    }
    static std::vector<std::string> Trimmed(std::vector<std::string> texts) {
        for (std::string& t : texts) t = QString::fromStdString(t).trimmed().toStdString();
        return texts;
    }
};

void FormSectionsTest::initTestCase() {
    if (qEnvironmentVariableIsSet("TORVANEL_EXPECT_DECIMAL_COMMA")) {
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

// Ten sections are the template's form, also after the count went elsewhere and came back.
void FormSectionsTest::tenSectionsKeepTheTemplate() {
    verifyTemplateGeometry();
    QVERIFY(!m_dlg->findChild<QScrollBar*>(QStringLiteral("formScrollBar"))->isVisible());

    lengthEdit(4)->setFocus();
    QVERIFY(m_dlg->InsertSectionAtFocus(false));
    QCOMPARE(m_dlg->columns().sections(), 11);
    QVERIFY(edit(1001) == nullptr);  // the template's ids belong to ten sections only
    lengthEdit(4)->setFocus();
    QVERIFY(m_dlg->DeleteFocusedSection());
    QCOMPARE(m_dlg->columns().sections(), 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    verifyTemplateGeometry();
    // Nothing of the eleven-section form is left behind.
    QCOMPARE(m_dlg->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).size(), 42);
    QCOMPARE(m_dlg->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly).size(), 44);
    QVERIFY(m_dlg->state().model.elementCount == 10);
}

void FormSectionsTest::insertCopiesTheFocusedSection_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("before") << true << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert);
    QTest::newRow("after") << false << QKeySequence(Qt::CTRL | Qt::Key_Insert);
}

// Element 3 is a shoulder (150 × Ø 35); node 4 carries a mass and node 3 a support. The copy
// splits the shoulder in two, the new node between the halves is free and bare, and every node
// entry stays with its node.
void FormSectionsTest::insertCopiesTheFocusedSection() {
    QFETCH(bool, before);
    QFETCH(QKeySequence, keys);
    typeInto(1004, QStringLiteral("150"));
    typeInto(1017, QStringLiteral("35"));
    typeInto(1084, QStringLiteral("2.5"));  // mass of node 4
    radio(1037)->click();                   // node 3 "Typ1:"
    m_dlg->RunCalculation();
    diameterEdit(2)->setFocus();
    QTest::keyClick(diameterEdit(2), keys[0].key(), keys[0].keyboardModifiers());

    QCOMPARE(m_dlg->columns().sections(), 11);
    const InputForm& form = m_dlg->form();
    QCOMPARE(Trimmed(form.m_lengthText)[2], "150.00");
    QCOMPARE(Trimmed(form.m_lengthText)[3], "150.00");
    QCOMPARE(Trimmed(form.m_diameterText)[3], "35.00");
    QCOMPARE(Trimmed(form.m_lengthText)[4], "100.00");
    QCOMPARE(form.m_supportChoice, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    const std::vector<std::string> masses = Trimmed(form.m_massText);
    QCOMPARE(masses[3], "0.00");  // the new node
    QCOMPARE(masses[4], "2.50");  // node 4 is node 5 now
    // Calculated at once: the page belongs to the eleven sections.
    QCOMPARE(m_dlg->state().model.elementCount, 11);
    QVERIFY(!m_dlg->findChild<QPushButton*>(QStringLiteral("button1003"))->isDefault());
    // The focus is on the copy's field of the same kind.
    QCOMPARE(m_dlg->focusWidget(), diameterEdit(before ? 2 : 3));
    QVERIFY(m_dlg->isWindowModified());
}

void FormSectionsTest::deleteTakesTheFocusedSection() {
    typeInto(1005, QStringLiteral("77"));   // length of element 4
    typeInto(1086, QStringLiteral("1.5"));  // mass of node 5
    typeInto(1084, QStringLiteral("9"));    // mass of node 4, which goes with element 3
    lengthEdit(2)->setFocus();
    QTest::keyClick(lengthEdit(2), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);

    QCOMPARE(m_dlg->columns().sections(), 9);
    const InputForm& form = m_dlg->form();
    QCOMPARE(Trimmed(form.m_lengthText)[2], "77.00");
    const std::vector<std::string> masses = Trimmed(form.m_massText);
    QCOMPARE(masses.size(), std::size_t(10));
    QCOMPARE(masses[3], "1.50");
    QVERIFY(std::find(masses.begin(), masses.end(), "9.00") == masses.end());
    // Both ends keep their supports.
    QCOMPARE(form.m_supportChoice.front(), 1);
    QCOMPARE(form.m_supportChoice.back(), 1);
    QCOMPARE(m_dlg->state().model.elementCount, 9);
    QCOMPARE(m_dlg->focusWidget(), lengthEdit(2));
}

void FormSectionsTest::commandsStopAtTheLimits() {
    const auto action = [this](const char* name) {
        return m_dlg->findChild<QAction*>(QString::fromLatin1(name));
    };
    showSections(1);
    QVERIFY(!action("actionDeleteSection")->isEnabled());
    QVERIFY(!m_dlg->DeleteFocusedSection());
    QCOMPARE(m_dlg->columns().sections(), 1);
    QVERIFY(action("actionInsertSectionAfter")->isEnabled());

    showSections(maxSections);
    QVERIFY(!action("actionInsertSectionBefore")->isEnabled());
    QVERIFY(!action("actionInsertSectionAfter")->isEnabled());
    lengthEdit(50)->setFocus();
    QVERIFY(!m_dlg->InsertSectionAtFocus(true));
    QCOMPARE(m_dlg->columns().sections(), maxSections);
    QVERIFY(action("actionDeleteSection")->isEnabled());
    QVERIFY(m_dlg->DeleteFocusedSection());
    QVERIFY(action("actionInsertSectionBefore")->isEnabled());
}

void FormSectionsTest::pastedTableReplacesTheSections_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<std::vector<double>>("lengthsMm");
    QTest::addColumn<std::vector<double>>("boresMm");
    // As a spreadsheet copies: tabs, a line break after the last row.
    QTest::newRow("spreadsheet") << QStringLiteral("120\t30\n80\t25\t10\n35.5\t30\n")
                                 << std::vector<double>{120, 80, 35.5}
                                 << std::vector<double>{0, 10, 0};
    QTest::newRow("drawingWithHeading")
        << QString::fromUtf8("Länge;Ø außen;Bohrung\r\n40;20;0\r\n60;24;8\r\n")
        << std::vector<double>{40, 60} << std::vector<double>{0, 8};
}

void FormSectionsTest::pastedTableReplacesTheSections() {
    QFETCH(QString, table);
    QFETCH(std::vector<double>, lengthsMm);
    QFETCH(std::vector<double>, boresMm);
    QVERIFY(m_dlg->PasteSectionTable(table));
    const int sections = static_cast<int>(lengthsMm.size());
    QCOMPARE(m_dlg->columns().sections(), sections);
    const BeamModel& model = m_dlg->state().model;
    QCOMPARE(model.elementCount, sections);
    for (int i = 0; i < sections; ++i) {
        // The run reads the texts the table gave: the same decimal value.
        QCOMPARE(model.elementLength[i], 0.001 * lengthsMm[static_cast<std::size_t>(i)]);
        QCOMPARE(ReadNumber(m_dlg->form().m_modelOptions.boreText[static_cast<std::size_t>(i)]),
                 boresMm[static_cast<std::size_t>(i)]);
    }
    QCOMPARE(model.supportType[0], 1);
    QCOMPARE(model.supportType[sections], 1);
    QCOMPARE(lengthEdit(0)->text().trimmed(),
             QString::fromStdString(m_dlg->form().m_lengthText[0]).trimmed());
}

// One message names every row that does not read; the form, its count and the page stay. A
// decimal comma is such a row, except under a German locale.
void FormSectionsTest::badRowsAreNamedAndNothingChanges() {
    typeInto(1001, QStringLiteral("250"));
    const InputForm before = m_dlg->ControlsForm();
    const ResultPage page = m_dlg->resultPage();
    const bool germanLocale = QLocale().decimalPoint() == QStringLiteral(",");

    QVERIFY(!m_dlg->PasteSectionTable(QStringLiteral("100;20\nabc;20\n12,5;20\n50;20;60\n40")));
    QCOMPARE(m_dlg->ControlsForm(), before);
    QCOMPARE(m_dlg->resultPage().ops, page.ops);
    QCOMPARE(m_dialogs->failures.size(), 1);
    const QString rows = germanLocale ? QStringLiteral("Die Zeilen 2, 4 und 5 ")
                                      : QString::fromUtf8("Die Zeilen 2–5 ");
    QVERIFY2(m_dialogs->failures[0].startsWith(rows), qPrintable(m_dialogs->failures[0]));

    // A table of no rows, or of more than a design holds, changes nothing either.
    QString tooLong;
    for (int row = 0; row <= maxSections; ++row) tooLong += QStringLiteral("10\t20\n");
    for (const QString& table : {QStringLiteral(" \n\n"), tooLong}) {
        QVERIFY(!m_dlg->PasteSectionTable(table));
        QCOMPARE(m_dlg->ControlsForm(), before);
    }
    QCOMPARE(m_dialogs->failures.size(), 3);
    QVERIFY(m_dialogs->failures[2].contains(QString::fromUtf8("höchstens 100")));

    // The same comma where every row reads.
    const bool taken = m_dlg->PasteSectionTable(QStringLiteral("12,5;20\n30;20,5"));
    QCOMPARE(taken, germanLocale);
    if (germanLocale) {
        QCOMPARE(m_dlg->state().model.elementLength[0], 0.0125);
        QCOMPARE(m_dlg->state().model.elementDiameter[1], 0.0205);
    } else {
        QCOMPARE(m_dlg->ControlsForm(), before);
        QVERIFY(m_dialogs->failures.back().startsWith(QStringLiteral("Die Zeilen 1 und 2 ")));
    }
}

void FormSectionsTest::pasteDialogStartsFromTheClipboard() {
    const QString table = QStringLiteral("100\t20\n100\t30\n100\t20\n");
    QGuiApplication::clipboard()->setText(table);
    QString shown;
    QVERIFY(WhileModal<SectionTableDialog>(
        [this] {
            lengthEdit(0)->setFocus();
            QTest::keyClick(lengthEdit(0), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        },
        [&shown](SectionTableDialog& dialog) {
            shown = dialog.findChild<QPlainTextEdit*>(QStringLiteral("sectionTableEdit"))
                        ->toPlainText();
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")),
                              Qt::LeftButton);
        }));
    QCOMPARE(shown, table);
    QCOMPARE(m_dlg->columns().sections(), 3);
    QCOMPARE(m_dlg->state().model.elementDiameter[1], 0.03);
}

// Forty sections do not fit 1024 pixels: the band scrolls so that wherever Tab goes along the
// shaft, the focused field is inside the window, at the ten-section form's size.
void FormSectionsTest::longShaftScrollsTheFocusedFieldIntoView() {
    showSections(40);
    auto* bar = m_dlg->findChild<QScrollBar*>(QStringLiteral("formScrollBar"));
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    const QRect window = m_dlg->rect();
    // As legible as at ten sections: each field as large as the template's.
    const auto templateSize = [](int id) {
        for (const ControlTemplate& c : MainTemplate().controls) {
            if (c.id == id) return ControlRectPixels(c).size();
        }
        return QSize();
    };
    QCOMPARE(lengthEdit(39)->size(), templateSize(1001));
    QCOMPARE(massEdit(40)->size(), templateSize(1032));

    lengthEdit(0)->setFocus();
    QCOMPARE(bar->value(), 0);
    QVERIFY(window.contains(lengthEdit(0)->geometry()));
    QVERIFY(!window.contains(lengthEdit(39)->geometry()));
    // Node fields, support groups, lengths and diameters, all the way along and back.
    for (const bool forward : {true, false}) {
        for (int step = 0; step < 5 * 41; ++step) {
            QTest::keyClick(m_dlg->focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget* focused = m_dlg->focusWidget();
            if (focused->objectName().startsWith(QLatin1String("button"))) continue;
            QVERIFY2(window.contains(focused->geometry()), qPrintable(focused->objectName()));
        }
    }
    massEdit(40)->setFocus();
    QVERIFY(window.contains(massEdit(40)->geometry()));
    QCOMPARE(bar->value(), bar->maximum());
    // The wheel over the form scrolls it back; over the page above it scrolls nothing.
    const int atEnd = bar->value();
    const auto wheel = [this](QPoint at) {
        QWheelEvent event(at, m_dlg->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_dlg.get(), &event);
    };
    wheel(QPoint(500, 100));
    QCOMPARE(bar->value(), atEnd);
    wheel(massEdit(40)->geometry().center());
    QVERIFY(bar->value() < atEnd);
    // Along the shaft: from an element's diameter to the support group of its right node.
    diameterEdit(17)->setFocus();
    QTest::keyClick(diameterEdit(17), Qt::Key_Tab);
    QVERIFY(m_dlg->focusWidget()->objectName().startsWith(QLatin1String("radio")));
    QCOMPARE(m_dlg->columns().SectionOfControl(m_dlg->focusWidget()->objectName().mid(5).toInt()),
             18);
}

void FormSectionsTest::modelDialogHasARowPerSectionAndNode() {
    showSections(maxSections);
    QVERIFY(WhileModal<ModelDialog>(
        [this] {
            lengthEdit(0)->setFocus();
            QTest::keyClick(lengthEdit(0), Qt::Key_M, Qt::ControlModifier);
        },
        [](ModelDialog& dialog) {
            QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("boreTable"))->rowCount(), 100);
            QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("stiffnessTable"))->rowCount(),
                     101);
            auto* subdivision = dialog.findChild<QSpinBox*>(QStringLiteral("subdivisionBox"));
            QCOMPARE(subdivision->maximum(), MaxSubdivision(100));
            subdivision->setValue(64);
            QCOMPARE(dialog.options().subdivision, 20);
            QCOMPARE(dialog.options().boreText.size(), std::size_t(100));
            dialog.reject();
        }));
}

// The marks land on the frames of the columns shown, not on those of the form they replaced.
void FormSectionsTest::replacedSupportsAreMarkedOnTheNewColumns() {
    InputForm form = StartupForm(12);
    std::fill(form.m_supportChoice.begin(), form.m_supportChoice.end(), 0);
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    for (int j = 0; j <= 12; ++j) {
        auto* radio = m_dlg->findChild<QRadioButton*>(
            QStringLiteral("radio%1").arg(m_dlg->columns().supportGroupId(j)));
        QVERIFY(radio->property(InputMarkers::replacedProperty).toBool());
        // The visible frame around the group carries the mark.
        bool framed = false;
        for (QGroupBox* box : m_dlg->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
            if (!box->isHidden() && box->geometry().contains(radio->geometry().center())) {
                framed = box->property(InputMarkers::replacedProperty).toBool();
            }
        }
        QVERIFY2(framed, qPrintable(QStringLiteral("node %1").arg(j + 1)));
    }
}

// Between the fields of columns that scroll, the window shows its background, not the page's
// lines and texts that would run to other columns.
void FormSectionsTest::pageStaysOutOfTheScrollingBand() {
    showSections(40);
    const QImage image = m_dlg->grab().toImage();
    QList<QRect> controls;
    for (QWidget* w : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible()) controls << w->geometry();
    }
    const QRgb background = qRgb(pageBackground.r, pageBackground.g, pageBackground.b);
    int stray = 0;
    // From under the sketch to the inertia row's bottom edge.
    for (int y = 502; y < 706; y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const bool onControl = std::any_of(controls.begin(), controls.end(),
                                               [x, y](const QRect& r) { return r.contains(x, y); });
            if (!onControl && image.pixel(x, y) != background) ++stray;
        }
    }
    QCOMPARE(stray, 0);
}

// A stepped shaft of 23 sections pasted, saved and run by the report tool: the same
// frequencies, bit for bit, as the window calculated.
void FormSectionsTest::pastedShaftSavedGivesTheReportToolsFrequencies() {
    QString table;
    for (int row = 0; row < 23; ++row) {
        table += QStringLiteral("%1\t%2\t%3\n")
                     .arg(20 + row % 4 * 5)
                     .arg(30 + (row < 12 ? row : 23 - row))
                     .arg(row % 5 == 0 ? 8 : 0);
    }
    QVERIFY(m_dlg->PasteSectionTable(table));
    QCOMPARE(m_dlg->columns().sections(), 23);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString design = dir.filePath(QStringLiteral("welle.json"));
    m_dialogs->saveChoice = {design, {}};
    QTest::keyClick(lengthEdit(0), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());
    QVERIFY(!m_dlg->isWindowModified());

    QProcess tool;
    tool.start(QStringLiteral(TORVANEL_REPORT_TOOL), {design, QStringLiteral("--json")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QJsonArray modes = QJsonDocument::fromJson(tool.readAllStandardOutput())
                                 .object()[QStringLiteral("modes")]
                                 .toArray();
    const RunModes& window = m_dlg->state().modes;
    QCOMPARE(modes.size(), window.modeCount);
    for (int m = 0; m < window.modeCount; ++m) {
        QCOMPARE(modes[m].toObject()[QStringLiteral("frequencyHz")].toDouble(),
                 window.frequencyHz[m]);
    }
}

// Insert, delete and paste are each one step of the form's history: undo brings back the count and
// the texts as typed before the command, whose run replaced them; redo the command's form.
void FormSectionsTest::sectionCommandsAreUndoSteps() {
    const auto undo = [this] {
        QTest::keyClick(m_dlg->focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    };
    const auto redo = [this] {
        QTest::keyClick(m_dlg->focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    };
    typeInto(1005, QStringLiteral("abc"));  // length of element 4, replaced by the command's run
    lengthEdit(1)->setFocus();
    QTest::keyClick(lengthEdit(1), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(m_dlg->columns().sections(), 11);
    const InputForm inserted = m_dlg->form();
    QCOMPARE(Trimmed(inserted.m_lengthText)[4], "100.00");

    undo();
    QCOMPARE(m_dlg->columns().sections(), 10);
    QCOMPARE(lengthEdit(3)->text(), QStringLiteral("abc"));
    redo();
    QCOMPARE(m_dlg->columns().sections(), 11);
    QCOMPARE(m_dlg->form().m_lengthText, inserted.m_lengthText);

    lengthEdit(5)->setFocus();
    QTest::keyClick(lengthEdit(5), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_dlg->columns().sections(), 10);
    undo();
    QCOMPARE(m_dlg->columns().sections(), 11);
    QCOMPARE(m_dlg->form().m_lengthText, inserted.m_lengthText);

    QVERIFY(m_dlg->PasteSectionTable(QStringLiteral("50\t30\n60\t40\n")));
    QCOMPARE(m_dlg->columns().sections(), 2);
    undo();
    QCOMPARE(m_dlg->columns().sections(), 11);
    QCOMPARE(m_dlg->form().m_supportChoice, inserted.m_supportChoice);
}

// The window's page of a 40-section design at 1024 × 768: every text on the page, none on
// another, none crossed by a line; and the rows the tables leave out are said.
void FormSectionsTest::pageOfFortySectionsKeepsItsTextsApart() {
    InputForm form = StartupForm(40);
    form.m_modelOptions.modes = 10;
    form.m_modelOptions.subdivision = 2;
    form.m_massText[20] = std::string("4");
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    for (const ResultPage& page : {m_dlg->resultPage(), m_dlg->shownPage()}) {
        const std::vector<std::string> problems = PageLayoutProblems(page);
        QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
    }
    bool rowsLeftOutSaid = false;
    for (const PagePrimitive& op : m_dlg->resultPage().ops) {
        if (const auto* t = std::get_if<PageText>(&op))
            rowsLeftOutSaid |= t->text.find("(11 bis 41) im Bericht") != std::string::npos;
    }
    QVERIFY(rowsLeftOutSaid);
}

// "Neuer Entwurf" from a long shaft: the start-up shaft of ten sections on the template's
// columns, calculated as at start, with an empty history.
void FormSectionsTest::newDesignReturnsToTenSections() {
    const ResultPage startPage = m_dlg->resultPage();
    showSections(40);
    m_dialogs->answer = SaveChangesAnswer::Discard;
    QTest::keyClick(lengthEdit(0), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_dlg->columns().sections(), 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    verifyTemplateGeometry();
    QVERIFY(m_dlg->resultPage().ops == startPage.ops);
    QVERIFY(!m_dlg->findChild<QAction*>(QStringLiteral("actionUndo"))->isEnabled());
}

QTEST_MAIN(FormSectionsTest)
#include "form_sections_test.moc"
