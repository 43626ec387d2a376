// The window as a document tool: its commands by menu and shortcut, open, save and save as,
// the title and its marker, the unsaved-changes question, drop, a design on the command line,
// failures that change nothing, export, printing and the clipboard, and what no output may do:
// fail half-way, replace the design file or overwrite another program's change.

#include "app/design_document.h"

#include <algorithm>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <optional>
#include <string_view>

#include "../files/write_failures.h"
#include "app/command_line.h"
#include "app/page_output.h"
#include "app/study_dialog.h"
#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "design/design_file.h"
#include "dialog_fixture.h"
#include "model/read_inputs.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"
#include "results/result_export.h"

using namespace torvanel;

namespace {

// An unreadable or absent file gives an empty array, the same as an empty file. Tests that compare
// two readings therefore check first that the first one is not empty, or compare against known
// content.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. The check macros return from this helper only, so after a failed write
// the calling test goes on, although it is already marked as failed.
void WriteText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The form gets the start-up values before ReadDesign fills it in, so every text is defined. The
// result of ReadDesign is not looked at here: a caller learns whether the file was read only from
// the values it compares.
InputForm ReadDesignFileForm(const QString& path) {
    BeamModel model;
    InputForm form;
    SetStartupValues(model, form);
    const QByteArray bytes = FileBytes(path);
    ReadDesign(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), form);
    return form;
}

// The text of a PDF through poppler, as a reader's search would see it.
QString PdfText(const QString& path) {
    // The final "-" makes pdftotext write to its standard output, and -layout keeps table columns
    // side by side. When the program cannot be started or takes longer than 30 seconds the text is
    // empty, so a caller's search for an expected text fails.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs the report tool on a design and returns the picture it writes.
QImage ReportToolPng(const QString& designPath, const QString& pngPath) {
    // A null image stands for a timeout or an exit code other than 0, with the tool's own message
    // put into the test log. Callers compare the picture's size with 1024 × 768 first, so a failed
    // run shows up there and not as a puzzling difference of pixels.
    QProcess process;
    process.start(QStringLiteral(TORVANEL_REPORT_TOOL),
                  {designPath, QStringLiteral("--png"), pngPath});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    return QImage(pngPath);
}

struct Command {
    const char* name;
    const char* text;
    QKeyCombination keys;
};
const Command commands[] = {
    {"actionUndo", "Rückgän&gig", Qt::CTRL | Qt::Key_Z},
    {"actionRedo", "Wieder&holen", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {"actionNew", "&Neuer Entwurf", Qt::CTRL | Qt::Key_N},
    {"actionOpen", "Entwurf &öffnen...", Qt::CTRL | Qt::Key_O},
    {"actionSave", "Entwurf &speichern", Qt::CTRL | Qt::Key_S},
    {"actionSaveAs", "Entwurf speichern &unter...", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"actionModel", "&Wellenmodell...", Qt::CTRL | Qt::Key_M},
    {"actionExport", "Seite &exportieren...", Qt::CTRL | Qt::Key_E},
    {"actionPrint", "Seite &drucken...", Qt::CTRL | Qt::Key_P},
    {"actionCopy", "Ergebnisse &kopieren", Qt::CTRL | Qt::SHIFT | Qt::Key_C},
    {"actionReport", "&Bericht erstellen...", Qt::CTRL | Qt::Key_R},
    {"actionPrintReport", "Bericht d&rucken...", Qt::CTRL | Qt::SHIFT | Qt::Key_P},
    {"actionParameterStudy", "&Parameterstudie...", Qt::CTRL | Qt::Key_T},
    {"actionCampbell", "&Campbell-Diagramm...", Qt::CTRL | Qt::Key_D},
    {"actionInsertSectionBefore", "Abschnitt da&vor einfügen", Qt::CTRL | Qt::SHIFT | Qt::Key_Insert},
    {"actionInsertSectionAfter", "Abschnitt danac&h einfügen", Qt::CTRL | Qt::Key_Insert},
    {"actionDeleteSection", "Abschnitt &löschen", Qt::CTRL | Qt::SHIFT | Qt::Key_Delete},
    {"actionPasteSections", "Abschnitte aus &Tabelle einfügen…", Qt::CTRL | Qt::SHIFT | Qt::Key_V},
};

}  // namespace

class DesignDocumentTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and every data row, so each starts with an empty folder, a
    // new window and the start-up shaft.
    void init();
    void cleanup();

    void contextMenuListsCommands();
    void shortcutsWorkWhereverTheFocusIs_data();
    void shortcutsWorkWhereverTheFocusIs();
    void openHandWrittenDesign();
    void saveWritesWhatTheFieldsShow();
    void saveAsMakesTheFileCurrent();
    void titleAndModifiedMarker();
    void escapeRightAfterStartEnds();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void questionSpeaksGerman();
    void dropOpensDesign();
    void commandLineDesign();
    void commandLineParsing_data();
    void commandLineParsing();
    void helpWithoutDisplay();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void exportEachFormat_data();
    void exportEachFormat();
    void exportedExtendedPageIsTheReportToolsPage();
    void exportedPageOfAnyCountIsTheReportToolsPage();
    void printIntoPdf();
    void copyResults();
    void failedSaveKeepsTheDesign_data();
    void failedSaveKeepsTheDesign();
    void noOutputReplacesTheDesignFile_data();
    void noOutputReplacesTheDesignFile();
    void changedOnDiskAsksFirst_data();
    void changedOnDiskAsksFirst();
    void reportEqualsTheReportTools();
    void reportCarriesTheStudyWhenAsked();

private:
    // A run also writes the normalised texts back into the fields, for instance "100" as "100.00",
    // which several tests rely on.
    void calculate() { QTest::mouseClick(button(1003), Qt::LeftButton); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The title the window manager shows.
    QString shownTitle() const { return m_dlg->windowHandle()->title(); }

    // Created anew by init and deleted with everything in it by cleanup, so file names can repeat
    // from test to test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void DesignDocumentTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
    // The German button texts that questionSpeaksGerman expects come from these translations, so a
    // system without them is reported here, before the first test.
    QVERIFY2(CTorvanelApp::LoadQtTranslations(*qApp), "qt6-translations-l10n is not installed");
}

void DesignDocumentTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    startDialog();
}

void DesignDocumentTest::cleanup() {
    // The window is destroyed before the folder, as its current file may lie in there; the
    // folder's destructor then removes what the test wrote.
    m_dlg.reset();
    m_dir.reset();
}

void DesignDocumentTest::contextMenuListsCommands() {
    // The menu's own entries (filling, separator, about) are deleted with the menu when the
    // event returns: their names and texts are read while it is open, and only the commands,
    // which the window owns, are kept as pointers.
    QList<QAction*> entries;
    QStringList names;
    QStringList shown;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* entry : menu->actions()) {
                if (m_dlg->commands().contains(entry)) entries << entry;
                names << entry->objectName();
                shown << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            }
            menu->close();
        }
    });
    poll.start();
    const QPoint background(700, 250);
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, m_dlg->mapToGlobal(background));
    QApplication::sendEvent(m_dlg.get(), &event);
    poll.stop();

    // The history's two commands and a separator, the design's commands, the filling of a
    // large window, a separator, the about entry last.
    QCOMPARE(shown.size() > 2 ? shown[2] : QString(), "-");
    names.removeAt(2);
    shown.removeAt(2);
    const int count = int(std::size(commands));
    QCOMPARE(shown.size(), count + 3);
    QCOMPARE(entries.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(names[i], QString::fromLatin1(commands[i].name));
        QCOMPARE(entries[i]->text(), QString::fromUtf8(commands[i].text));
        QCOMPARE(entries[i]->shortcut(), QKeySequence(commands[i].keys));
        QCOMPARE(entries[i]->shortcutContext(), Qt::WindowShortcut);
        QVERIFY(m_dlg->actions().contains(entries[i]));  // the shortcut works without the menu
    }
    QCOMPARE(names[count], "actionFitToWindow");
    QCOMPARE(shown[count + 1], "-");
    QCOMPARE(names[count + 2], "actionAbout");
    QCOMPARE(shown[count + 2], QString::fromUtf8("Inf&o über Torvanel..."));
    QCOMPARE(m_dlg->commands(), entries);
}

void DesignDocumentTest::shortcutsWorkWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    // Two edit fields, a radio button and a push button, given by object name: each kind of
    // control handles key presses in its own way and could keep one from reaching the window.
    for (const char* focus : {"edit1001", "edit1102", "radio1016", "button1003"}) {
        QTest::newRow(focus) << QString::fromLatin1(focus);
    }
}

void DesignDocumentTest::shortcutsWorkWhereverTheFocusIs() {
    QFETCH(QString, focus);
    auto* target = m_dlg->findChild<QWidget*>(focus);
    QGuiApplication::clipboard()->clear();
    // Every dialog is cancelled, so each shortcut leaves one trace.
    const QStringList expected{"open",
                               "save: Entwurf speichern unter",
                               "save: Entwurf speichern unter",
                               "save: Seite exportieren",
                               "printer",
                               "save: Bericht erstellen",
                               "printer"};
    for (const Command& command : commands) {
        // The study, the model and the Campbell diagram open windows of their own; their tests
        // press Ctrl+T, Ctrl+M and Ctrl+D in a field. The section commands change the form;
        // the window's test presses them.
        if (std::string_view(command.name) == "actionParameterStudy" ||
            std::string_view(command.name) == "actionModel" ||
            std::string_view(command.name) == "actionCampbell" ||
            std::string_view(command.name).find("Section") != std::string_view::npos)
            continue;
        target->setFocus();
        QTest::keyClick(target, command.keys.key(), command.keys.keyboardModifiers());
    }
    QCOMPARE(m_dialogs->asked, expected);
    QVERIFY(!QGuiApplication::clipboard()->text().isEmpty());  // Ctrl+Shift+C
    QVERIFY(m_dialogs->failures.isEmpty());
}

void DesignDocumentTest::openHandWrittenDesign() {
    // As a user would write it: only some members, a number instead of a text, a blank line.
    WriteText(path("hand.json"), R"({
  "length": ["250", "100", 120.5],

  "support": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3],
  "mass": ["0", "0", "0", "0", "2.5"]
}
)");
    const ResultPage before = m_dlg->resultPage();
    // The file name the open dialog will hand back when Ctrl+O asks for it.
    m_dialogs->openName = path("hand.json");
    QTest::keyClick(edit(1005), Qt::Key_O, Qt::ControlModifier);

    QVERIFY(m_dialogs->failures.isEmpty());
    // The file says "250": the two decimals show that opening also ran the calculation, which
    // wrote its normalised text back.
    QCOMPARE(edit(1001)->text(), "250.00");
    // The control numbers have gaps, 1003 being the button that calculates, so the third length is
    // 1004 and the fourth 1005. The JSON number 120.5 arrives like a text and gets its second
    // decimal from the run.
    QCOMPARE(edit(1004)->text(), "120.50");
    QCOMPARE(edit(1005)->text(), "100.00");  // not given: the start-up value
    QCOMPARE(edit(1086)->text(), "2.50");    // mass of node 5
    QVERIFY(radio(1080)->isChecked());       // node 11 fixed ("Typ3:")
    // Together with the next check this shows that the page was calculated anew from the opened
    // design and is not the one from the start.
    QVERIFY(m_dlg->resultPage().ops != before.ops);
    QVERIFY(PageShowsText(m_dlg->resultPage(), "250.00"));
    QCOMPARE(m_dlg->document().currentFile(), path("hand.json"));
    QCOMPARE(m_dlg->windowTitle(), QString::fromUtf8("hand.json[*] — Torvanel"));
    // The texts the run wrote back count as the saved state, although they differ from the file's
    // own spelling ("250" there, "250.00" here).
    QVERIFY(!m_dlg->isWindowModified());
    QCOMPARE(m_dlg->document().calculatedForm(), m_dlg->form());
}

void DesignDocumentTest::saveWritesWhatTheFieldsShow() {
    const ResultPage before = m_dlg->resultPage();
    // The form of the last run; it must come through the save untouched, since saving reads the
    // controls and does not store them here.
    const InputForm membersBefore = m_dlg->form();
    typeInto(1001, "abc");                           // not calculated, and not even a number
    QTest::mouseClick(radio(1027), Qt::LeftButton);  // node 1 fixed
    m_dialogs->saveChoice = {path("welle.json"), DesignFileFilter()};
    QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(m_dialogs->asked, QStringList{"save: Entwurf speichern unter"});  // no file yet
    QCOMPARE(m_dialogs->lastFilters, QStringList{"Torvanel-Entwurf (*.json)"});
    // Read back through the design reader, so the comparison covers writing and reading together;
    // the byte comparison below then pins down the file's exact text.
    const InputForm saved = ReadDesignFileForm(path("welle.json"));
    QCOMPARE(saved, m_dlg->ControlsForm());
    QCOMPARE(saved.m_lengthText[0], "abc");
    QCOMPARE(saved.m_supportChoice[0], 3);
    QCOMPARE(QString::fromStdString(WriteDesign(saved)).toUtf8(), FileBytes(path("welle.json")));
    // Saving calculates nothing and changes neither the fields nor the page.
    QCOMPARE(edit(1001)->text(), "abc");
    QCOMPARE(m_dlg->form(), membersBefore);
    QVERIFY(m_dlg->resultPage().ops == before.ops);
    QVERIFY(!m_dlg->isWindowModified());
    QCOMPARE(m_dlg->windowTitle(), QString::fromUtf8("welle.json[*] — Torvanel"));

    // Ctrl+S again writes the current file without asking.
    typeInto(1002, "300");
    QVERIFY(m_dlg->isWindowModified());
    QTest::keyClick(edit(1002), Qt::Key_S, Qt::ControlModifier);
    // Still the single entry of the first save, so the second one opened no name dialog.
    QCOMPARE(m_dialogs->asked.size(), 1);
    QCOMPARE(ReadDesignFileForm(path("welle.json")).m_lengthText[1], "300");
    QVERIFY(!m_dlg->isWindowModified());
}

void DesignDocumentTest::saveAsMakesTheFileCurrent() {
    m_dialogs->saveChoice = {path("a.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().SaveAs());
    // Kept to show later that saving under another name does not touch the file used before.
    const QByteArray first = FileBytes(path("a.json"));
    QVERIFY(!first.isEmpty());

    typeInto(1001, "150");
    m_dialogs->saveChoice = {path("b.json"), DesignFileFilter()};
    QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_dlg->document().currentFile(), path("b.json"));
    QCOMPARE(ReadDesignFileForm(path("b.json")).m_lengthText[0], "150");
    QCOMPARE(FileBytes(path("a.json")), first);  // the old file is left alone

    // Save now goes to b.json; a cancelled "save as" changes nothing.
    typeInto(1001, "175");
    QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadDesignFileForm(path("b.json")).m_lengthText[0], "175");
    // An empty choice is what a cancelled dialog returns. SaveAs then reports false, and the
    // current file and the marker stay as they were.
    m_dialogs->saveChoice = {};
    typeInto(1001, "180");
    QVERIFY(!m_dlg->document().SaveAs());
    QCOMPARE(m_dlg->document().currentFile(), path("b.json"));
    QVERIFY(m_dlg->isWindowModified());
    QVERIFY(m_dialogs->failures.isEmpty());
}

void DesignDocumentTest::titleAndModifiedMarker() {
    // At start: no file, the run's written-back texts count as saved.
    QCOMPARE(shownTitle(), "Torvanel");
    QVERIFY(!m_dlg->isWindowModified());
    // The window's flag and the document's own answer must agree, as the marker in the title
    // follows the first and the quit question has to fit it.
    QVERIFY(!m_dlg->document().IsModified());

    typeInto(1001, "7");
    QVERIFY(m_dlg->isWindowModified());
    // windowTitle() keeps the placeholder [*], which Qt turns into an asterisk or into nothing for
    // the title on the screen. That is why this test reads the native window's title, while others
    // compare the raw text with [*].
    QCOMPARE(shownTitle(), "Torvanel*");
    typeInto(1001, "100.00");  // the same text again: no change
    QVERIFY(!m_dlg->isWindowModified());

    // The radio buttons count like the texts, and going back to the saved choice clears the
    // marker: the state is compared with the saved one, not remembered as "something was touched".
    QTest::mouseClick(radio(1037), Qt::LeftButton);  // node 3 gets a deflection support
    QVERIFY(m_dlg->isWindowModified());
    QTest::mouseClick(radio(1036), Qt::LeftButton);  // and loses it again
    QVERIFY(!m_dlg->isWindowModified());

    // "100" differs from "100.00" until a run writes the normalised text back.
    typeInto(1001, "100");
    QVERIFY(m_dlg->isWindowModified());
    calculate();
    QVERIFY(!m_dlg->isWindowModified());

    m_dialogs->saveChoice = {path("rotor.json"), DesignFileFilter()};
    typeInto(1001, "90");
    // Save without a current file takes its name from the same dialog as SaveAs, here saveChoice.
    QVERIFY(m_dlg->document().Save());
    QCOMPARE(shownTitle(), QString::fromUtf8("rotor.json — Torvanel"));
    typeInto(1001, "91");
    QCOMPARE(shownTitle(), QString::fromUtf8("rotor.json* — Torvanel"));
}

// The start-up texts ("%7.2f", with leading blanks) differ from what the first run writes back;
// the form after that run is the one that counts as saved.
void DesignDocumentTest::escapeRightAfterStartEnds() {
    QTest::keyClick(edit(1001), Qt::Key_Escape);
    QVERIFY(!m_dlg->isVisible());
    // Neither the save question nor a file dialog came up on the way out.
    QVERIFY(m_dialogs->asked.isEmpty());
}

// Each row is one way out of a window with a changed first length. withFile saves the design
// before the change, saveAsGivesName decides whether the name dialog is accepted or cancelled, and
// ends tells whether the window may close. An empty fileLength means that no design file may exist
// afterwards.
void DesignDocumentTest::unsavedChangesQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("saveAsGivesName");
    QTest::addColumn<int>("endBy");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("fileLength");  // length 1 in the design file afterwards
    // Enum values travel through the table as int, so they need no registration as a meta type;
    // the test casts them back.
    const int save = int(SaveChangesAnswer::Save);
    const int discard = int(SaveChangesAnswer::Discard);
    const int cancel = int(SaveChangesAnswer::Cancel);
    QTest::newRow("save to the current file")
        << save << true << false << int(EndBy::Escape) << true << "7";
    QTest::newRow("save under a new name")
        << save << false << true << int(EndBy::CloseBox) << true << "7";
    // Choosing to save and then cancelling the name dialog must count as cancelling the whole
    // exit, otherwise the change would be lost.
    QTest::newRow("save, name dialog cancelled")
        << save << false << false << int(EndBy::ExitButton) << false << "";
    // The file was written before the change, so it still holds the start-up text "100.00" and not
    // "7".
    QTest::newRow("discard") << discard << true << false << int(EndBy::ExitButton) << true
                             << "100.00";
    QTest::newRow("cancel by Escape")
        << cancel << true << false << int(EndBy::Escape) << false << "100.00";
    QTest::newRow("cancel at the close box")
        << cancel << true << false << int(EndBy::CloseBox) << false << "100.00";
}

void DesignDocumentTest::unsavedChangesQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, withFile);
    QFETCH(bool, saveAsGivesName);
    QFETCH(int, endBy);
    QFETCH(bool, ends);
    QFETCH(QString, fileLength);
    const QString file = path("entwurf.json");
    if (withFile) {
        m_dialogs->saveChoice = {file, DesignFileFilter()};
        QVERIFY(m_dlg->document().SaveAs());
    }
    // The SaveAs above has left its own entry, and the test wants the question to be the first
    // one.
    m_dialogs->asked.clear();
    // In the row that saves to the current file this is empty on purpose: if Save asked for a name
    // there, the dialog would count as cancelled and the file would keep "100.00" instead of "7".
    m_dialogs->saveChoice = saveAsGivesName ? ChosenFile{file, DesignFileFilter()} : ChosenFile{};
    m_dialogs->answer = SaveChangesAnswer(answer);

    typeInto(1001, "7");
    // Escape, the exit button and the close box must all pass through the same question, hence the
    // three ways in the table.
    endDialog(EndBy(endBy));
    QCOMPARE(m_dialogs->asked.front(), "question");
    QCOMPARE(m_dlg->isVisible(), !ends);
    if (fileLength.isEmpty()) {
        QVERIFY(!QFile::exists(file));
    } else {
        QCOMPARE(QString::fromStdString(ReadDesignFileForm(file).m_lengthText[0]), fileLength);
    }
    if (!ends) QCOMPARE(edit(1001)->text(), "7");  // the form is still there to work on
}

// The real question box, in German with Qt's translations, and the form survives "Abbrechen".
void DesignDocumentTest::questionSpeaksGerman() {
    // Replaces the recording dialogs by the ones users see, so from here on the test watches the
    // screen and not m_dialogs.
    m_dlg->document().SetDialogs(std::make_unique<StandardDocumentDialogs>());
    QString text;
    QStringList buttons;
    QTimer poll;
    poll.setInterval(20);
    // The box is modal and keeps the key press below waiting, so this timer, served by the box's
    // event loop, has to read it and answer it. The check for an empty list makes it act on the
    // first box only.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && buttons.isEmpty()) {
            text = box->text();
            // The & only marks the mnemonic letter and is taken out before comparing.
            for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
            box->button(QMessageBox::Cancel)->click();
        }
    });
    poll.start();
    typeInto(1001, "7");
    QTest::keyClick(edit(1001), Qt::Key_Escape);
    poll.stop();

    QCOMPARE(text, QString::fromUtf8("Änderungen am Entwurf speichern?"));
    // The order of the buttons in a message box depends on the platform's style, so only their set
    // is compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Abbrechen", "Speichern", "Verwerfen"}));
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(edit(1001)->text(), "7");
}

void DesignDocumentTest::dropOpensDesign() {
    WriteText(path("drop.json"), R"({"length": ["333"]})");
    WriteText(path("notes.txt"), "length 333");
    // Builds the data a file manager would send. The path as text matters: a line edit accepts
    // text by itself and would insert the path if the window did not take the drop first.
    auto dataFor = [](const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        data->setText(urls.value(0).toLocalFile());  // file managers add the path as text
        return data;
    };
    const auto design = dataFor({QUrl::fromLocalFile(path("drop.json"))});
    const auto text = dataFor({QUrl::fromLocalFile(path("notes.txt"))});
    // Two files are refused even though each of them alone, here the same one twice, would be
    // opened.
    const auto two =
        dataFor({QUrl::fromLocalFile(path("drop.json")), QUrl::fromLocalFile(path("drop.json"))});

    // On the background and on a field alike; anything else is refused by the window.
    for (QWidget* target :
         {static_cast<QWidget*>(m_dlg.get()), static_cast<QWidget*>(edit(1011))}) {
        // Positions are relative to the receiving widget: a free spot of the window, or a point
        // inside the small field.
        const QPoint at = target == m_dlg.get() ? QPoint(700, 250) : QPoint(5, 5);
        for (const QMimeData* refused : {text.get(), two.get()}) {
            QDragEnterEvent enter(at, Qt::CopyAction, refused, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            // Only the window itself is held to refusing. A field may still accept such data,
            // since it contains text that a line edit can take.
            QVERIFY(!enter.isAccepted() || target != m_dlg.get());
        }
        QDragEnterEvent enter(at, Qt::CopyAction, design.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
    }
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, design.get(), Qt::LeftButton, Qt::NoModifier);
    // Dropped on a field on purpose, the harder case, as the field could handle the data on its
    // own.
    QApplication::sendEvent(edit(1011), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(edit(1001)->text(), "333.00");
    QCOMPARE(edit(1011)->text(), "100.00");  // the field did not take the path as text
    QCOMPARE(m_dlg->document().currentFile(), path("drop.json"));
    QVERIFY(PageShowsText(m_dlg->resultPage(), "333.00"));
}

void DesignDocumentTest::commandLineDesign() {
    WriteText(path("start.json"), R"({"diameter": ["35", "35"]})");
    // Replaces the window made by init with one started on a design, the way a file name on the
    // command line does.
    startDialog(path("start.json"));
    QCOMPARE(edit(1013)->text(), "35.00");
    QVERIFY(PageShowsText(m_dlg->resultPage(), "35.00"));
    QCOMPARE(m_dlg->document().currentFile(), path("start.json"));
    QCOMPARE(shownTitle(), QString::fromUtf8("start.json — Torvanel"));
    QVERIFY(!m_dlg->isWindowModified());
    QVERIFY(m_dialogs->failures.isEmpty());

    // A bad file: its message over the finished window with the start-up shaft calculated.
    WriteText(path("bad.json"), R"({"diameter": ["35",}")");
    bool behindMessage = false;
    // Called while the failure message is up. It records whether the window already stands behind
    // it with the start-up diameter and the calculated page, which can no longer be told once
    // startDialog has returned.
    m_whileShowingFailure = [this, &behindMessage] {
        behindMessage = m_dlg->isVisible() && edit(1013)->text() == "20.00" &&
                        PageShowsText(m_dlg->resultPage(), "40.62");
    };
    startDialog(path("bad.json"));
    // Both hooks are emptied because the lambda refers to behindMessage, a local variable that
    // ends with this function.
    m_whileShowingFailure = nullptr;
    m_dialogs->whileShowingFailure = nullptr;
    QVERIFY(behindMessage);
    QCOMPARE(m_dialogs->failures.size(), 1);
    QVERIFY(m_dialogs->failures.front().contains(path("bad.json")));
    QCOMPARE(edit(1013)->text(), "20.00");
    QVERIFY(PageShowsText(m_dlg->resultPage(), "40.62"));
    // The bad file does not become the current one, so a later save cannot write over it without
    // asking for a name.
    QVERIFY(m_dlg->document().currentFile().isEmpty());
    QCOMPARE(shownTitle(), "Torvanel");
    QVERIFY(!m_dlg->isWindowModified());
    QTest::keyClick(edit(1013), Qt::Key_Escape);  // nothing to save: ends at once
    QVERIFY(!m_dlg->isVisible());
    QVERIFY(!m_dialogs->asked.contains("question"));
}

void DesignDocumentTest::commandLineParsing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    // A part of the text the program would print. Rows with an empty one check nothing here, as
    // every string contains the empty string.
    QTest::addColumn<QString>("textPart");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::Run) << ""
                             << "";
    QTest::newRow("a design") << QStringList{"welle.json"} << int(A::Run) << "welle.json"
                              << "";
    // A file address is turned into a plain path with its escapes decoded: %20 becomes the blank
    // in "/tmp/a b.json".
    QTest::newRow("a file address")
        << QStringList{"file:///tmp/a%20b.json"} << int(A::Run) << "/tmp/a b.json"
        << "";
    QTest::newRow("help") << QStringList{"--help"} << int(A::Help) << ""
                          << "DATEI";
    QTest::newRow("short help") << QStringList{"-h"} << int(A::Help) << ""
                                << "Optionen";
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << ""
                             << "torvanel 1.0.0.1\n";
    // The report tool has this option, the window program does not.
    QTest::newRow("unknown option") << QStringList{"--png", "x"} << int(A::Error) << ""
                                    << "png";
    QTest::newRow("two designs") << QStringList{"a.json", "b.json"} << int(A::Error) << ""
                                 << "nur eine DATEI";
}

void DesignDocumentTest::commandLineParsing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, textPart);
    // The first argument is the program's name, as in a real command line, and is not taken for a
    // design.
    const CommandLine command = ParseCommandLine(QStringList{"torvanel"} + arguments);
    QCOMPARE(int(command.action), action);
    QCOMPARE(command.designFile, file);
    QVERIFY2(command.text.contains(textPart), qPrintable(command.text));
}

// Like the report tool's, help, version and errors need no display.
void DesignDocumentTest::helpWithoutDisplay() {
    // The environment of the test without its display variables. QT_QPA_PLATFORM has to go too: a
    // platform chosen for the test run would otherwise let the program start without a display and
    // conceal that it needs one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // The expected exit code and a part of each output stream; an empty part is found in any
    // output and so checks nothing.
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    // Help and version go to the standard output with code 0, a wrong option goes to the error
    // stream with code 2, as scripts expect.
    for (const Case& c :
         {Case{{"--help"}, 0, "Aufruf:", ""}, Case{{"--version"}, 0, "torvanel 1.0.0.1", ""},
          Case{{"--gibtsnicht"}, 2, "", "torvanel: Unbekannte Option"}}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TORVANEL_PROGRAM), c.arguments);
        QVERIFY(process.waitForFinished(30000));
        // Checked before the exit code, which has no meaning for a process that crashed.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), c.status);
        QVERIFY(
            QString::fromUtf8(process.readAllStandardOutput()).contains(QString::fromUtf8(c.out)));
        QVERIFY(
            QString::fromUtf8(process.readAllStandardError()).contains(QString::fromUtf8(c.err)));
    }
}

enum class Failing { Open, Save, Export };

// The targets rely on what the test sets up in its folder: ordner.json is a directory, datei.txt a
// plain file and pipe.json a FIFO, while nothing named "fehlt" exists. An empty reasonPart leaves
// the wording open and checks only that one message names the file.
void DesignDocumentTest::failuresChangeNothing_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("target");      // relative to the test folder
    QTest::addColumn<QByteArray>("content");  // written to the target first, unless empty
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("open: no such file")
        << int(Failing::Open) << "fehlt.json" << QByteArray() << "existiert nicht";
    QTest::newRow("open: a folder")
        << int(Failing::Open) << "ordner.json" << QByteArray() << "Ordner";
    // The second comma stands in the second line of the content, and the message has to name that
    // line.
    QTest::newRow("open: malformed JSON")
        << int(Failing::Open) << "kaputt.json" << QByteArray("{\n  \"length\": [\"1\",, ]\n}\n")
        << "Zeile 2";
    QTest::newRow("open: another format") << int(Failing::Open) << "fremd.json"
                                          << QByteArray(R"({"format": "torvanel-design/9"})") << "";
    QTest::newRow("open: wrong type")
        << int(Failing::Open) << "typ.json" << QByteArray(R"({"support": ["1"]})") << "";
    QTest::newRow("save: no such folder")
        << int(Failing::Save) << "fehlt/entwurf.json" << QByteArray() << "existiert nicht";
    QTest::newRow("save: a folder of that name")
        << int(Failing::Save) << "ordner.json" << QByteArray() << "Ordner";
    QTest::newRow("save: folder is a file")
        << int(Failing::Save) << "datei.txt/entwurf.json" << QByteArray() << "kein Ordner";
    QTest::newRow("export: no such folder")
        << int(Failing::Export) << "fehlt/seite.png" << QByteArray() << "existiert nicht";
    // Reading one would block the window until some program writes into it.
    QTest::newRow("open: a FIFO") << int(Failing::Open) << "pipe.json" << QByteArray()
                                  << "keine gewöhnliche Datei";
    // Written into, never replaced by a file; nobody reads from it, so nothing can go there.
    QTest::newRow("export: a FIFO nobody reads")
        << int(Failing::Export) << "pipe.json" << QByteArray() << "liest aus dieser Pipe";
}

void DesignDocumentTest::failuresChangeNothing() {
    QFETCH(int, command);
    QFETCH(QString, target);
    QFETCH(QByteArray, content);
    QFETCH(QString, reasonPart);
    QVERIFY(QDir(m_dir->path()).mkdir("ordner.json"));
    WriteText(path("datei.txt"), "kein Ordner");
    // Made in every row, so the end of the test can check each time that the FIFO has neither been
    // replaced nor removed.
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.json")).constData(), 0600), 0);
    if (!content.isEmpty()) WriteText(path(target), content);
    // A current file, a change since, and the page of the run before the change.
    m_dialogs->saveChoice = {path("aktuell.json"), DesignFileFilter()};
    // Saved before the change, so that there is a current file, then a field that differs from it
    // and from the last run. Only then can the checks below tell apart fields, members, page and
    // file.
    QVERIFY(m_dlg->document().Save());
    const QByteArray currentBytes = FileBytes(path("aktuell.json"));
    typeInto(1001, "7");
    const InputForm fields = m_dlg->ControlsForm();
    const InputForm members = m_dlg->form();
    const ResultPage page = m_dlg->resultPage();
    const QString title = m_dlg->windowTitle();

    const QString file = path(target);
    m_dialogs->openName = file;
    m_dialogs->saveChoice = {file, PageExportFilters().front()};
    // Opening with unsaved changes asks first; discarding lets the command go on to the failure
    // this test is about.
    m_dialogs->answer = SaveChangesAnswer::Discard;
    switch (Failing(command)) {
        case Failing::Open:
            m_dlg->findChild<QAction*>("actionOpen")->trigger();
            break;
        case Failing::Save:
            m_dlg->findChild<QAction*>("actionSaveAs")->trigger();
            break;
        case Failing::Export:
            m_dlg->findChild<QAction*>("actionExport")->trigger();
            break;
    }
    // Exactly one message: none would leave the user in the dark, a second would report the same
    // failure twice.
    QCOMPARE(m_dialogs->failures.size(), 1);
    const QString message = m_dialogs->failures.front();
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(message.contains(reasonPart), qPrintable(message));
    // From here on everything is compared with the state taken before the command: what is typed,
    // what was calculated, the page, the current file, the title with its marker, and the bytes on
    // the disk.
    QCOMPARE(m_dlg->ControlsForm(), fields);
    QCOMPARE(m_dlg->form(), members);
    QVERIFY(m_dlg->resultPage().ops == page.ops);
    QCOMPARE(m_dlg->document().currentFile(), path("aktuell.json"));
    QCOMPARE(m_dlg->windowTitle(), title);
    QVERIFY(m_dlg->isWindowModified());
    QCOMPARE(FileBytes(path("aktuell.json")), currentBytes);
    if (!content.isEmpty()) QCOMPARE(FileBytes(path(target)), content);
    const QFileInfo pipe(path("pipe.json"));
    QVERIFY(pipe.exists() && !pipe.isFile());  // still the FIFO
}

void DesignDocumentTest::exportEachFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");  // index into the dialog's filters
    // The first bytes by which the written format is recognised, whatever the file is called.
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("PNG by its filter") << "seite.png" << 0 << QByteArray("\x89PNG");
    QTest::newRow("SVG by its filter") << "seite.svg" << 1 << QByteArray("<?xml");
    QTest::newRow("PDF by its filter") << "seite.pdf" << 2 << QByteArray("%PDF");
    // The suffix is recognised in capitals as well, and it decides even though the PNG filter is
    // selected.
    QTest::newRow("suffix wins over the filter") << "SEITE.PDF" << 0 << QByteArray("%PDF");
    // The file keeps the name as typed, without an added suffix; only its content follows the
    // filter.
    QTest::newRow("no suffix: the filter") << "seite" << 1 << QByteArray("<?xml");
}

// The page of the form as last calculated, at 1024 × 768 as the report tool draws it, whatever
// the window's size and whatever has been typed since.
void DesignDocumentTest::exportEachFormat() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QByteArray, magic);
    typeInto(1004, "250");
    calculate();
    m_dialogs->saveChoice = {path("entwurf.json"), DesignFileFilter()};
    // Saved between the run and the next typing, so the file describes the same design as the
    // calculated page and the report tool can serve as the reference.
    QVERIFY(m_dlg->document().Save());
    typeInto(1005, "260");  // typed after the run: not on the exported page
    const InputForm fields = m_dlg->ControlsForm();
    const ResultPage windowPage = m_dlg->resultPage();

    m_dialogs->saveChoice = {path(name), PageExportFilters().at(filter)};
    QTest::keyClick(edit(1005), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());
    const QByteArray bytes = FileBytes(path(name));
    QVERIFY(bytes.startsWith(magic));
    // The export draws a page of its own size and must leave the window's page and fields alone.
    QVERIFY(m_dlg->resultPage().ops == windowPage.ops);
    QCOMPARE(m_dlg->ControlsForm(), fields);

    // The report tool on the saved design: the same page.
    const QImage report = ReportToolPng(path("entwurf.json"), path("report.png"));
    QCOMPARE(report.size(), QSize(1024, 768));
    if (magic == "\x89PNG") {
        const QImage exported = QImage::fromData(bytes, "PNG");
        QCOMPARE(exported.size(), QSize(1024, 768));
        // Both pictures are brought to one pixel format, so that only the colours of the pixels
        // are compared.
        QCOMPARE(exported.convertToFormat(report.format()), report);
    } else if (magic == "<?xml") {
        QProcess tool;
        tool.start(QStringLiteral(TORVANEL_REPORT_TOOL),
                   {path("entwurf.json"), QStringLiteral("--svg"), path("report.svg")});
        QVERIFY(tool.waitForFinished(60000));
        // SVG is text, so here the files must agree byte for byte.
        QCOMPARE(bytes, FileBytes(path("report.svg")));
    } else {
        // The PDF is checked by its text: the length of the run is on the page, the one typed
        // afterwards is not.
        const QString text = PdfText(path(name));
        QVERIFY2(text.contains("250.00"), qPrintable(text));
        QVERIFY(!text.contains("260.00"));
    }
}

// A hollow aluminium shaft on springs with Timoshenko's theory and eight modes: the exported
// page is the report tool's page of the saved design, pixel for pixel, with the further modes,
// the lines naming the model and the material in use; the window leaves the band under the
// sketch to its form but states the material too.
void DesignDocumentTest::exportedExtendedPageIsTheReportToolsPage() {
    InputForm form = m_dlg->ControlsForm();
    std::ranges::fill(form.m_supportChoice, 0);
    ModelOptions& o = form.m_modelOptions;
    o.theory = BeamTheory::Timoshenko;
    o.materialName = "Aluminium";
    o.youngsModulusText = "70000";
    o.densityText = "2700";
    o.poissonRatioText = "0.33";
    for (auto& text : o.boreText) text = std::string("12");
    o.radialStiffnessText[0] = o.radialStiffnessText[10] = "1e5";
    o.tiltingStiffnessText[5] = "500";
    o.subdivision = 4;
    o.modes = 8;
    m_dlg->ShowForm(form);
    calculate();
    m_dialogs->saveChoice = {path("hohlwelle.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    m_dialogs->saveChoice = {path("seite.png"), PageExportFilters().at(0)};
    QTest::keyClick(edit(1005), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());

    const QImage report = ReportToolPng(path("hohlwelle.json"), path("report.png"));
    QCOMPARE(report.size(), QSize(1024, 768));
    QImage exported(path("seite.png"));
    QCOMPARE(exported.convertToFormat(report.format()), report);

    ProgramState state;
    InitialiseProgram(state);
    state.form = m_dlg->form();
    HeadlessHost host;
    const ResultPage page = RunCalculation(state, host);
    QCOMPARE(RenderResultPage(page).convertToFormat(report.format()), report);
    for (const char* part :
         {"(Aluminium)", "Wellenmodell: Timoshenko", "Bohrungen in allen Elementen",
          "radiale Federn an Knoten 1 und 11, Kippfeder an Knoten 6", "kritische Drehzahl"}) {
        QVERIFY2(PageShowsText(page, part), part);
    }
    // On this screen the form covers the band: the window paints its page without it.
    const ResultPage shown = m_dlg->shownPage();
    QVERIFY(PageShowsText(shown, "(Aluminium)"));
    QVERIFY(!PageShowsText(shown, "Wellenmodell:"));
    QVERIFY(!PageShowsText(shown, "kritische Drehzahl"));
    QVERIFY(PageShowsText(m_dlg->resultPage(), "kritische Drehzahl"));
}

// A shaft of 17 sections with sub-elements, springs and a disc: the exported page, the window's
// page and the report tool's page of the saved design are one, whose curves run through the mesh.
void DesignDocumentTest::exportedPageOfAnyCountIsTheReportToolsPage() {
    InputForm form = StartupForm(17);
    form.m_diameterText[8] = "35";
    form.m_massText[9] = "6.5";
    ModelOptions& o = form.m_modelOptions;
    o.theory = BeamTheory::Timoshenko;
    o.radialStiffnessText[1] = o.radialStiffnessText[16] = "2e4";
    o.subdivision = 3;
    o.modes = 6;
    m_dlg->ShowForm(form);
    calculate();
    m_dialogs->saveChoice = {path("siebzehn.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    m_dialogs->saveChoice = {path("siebzehn.png"), PageExportFilters().at(0)};
    QTest::keyClick(m_dlg.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());

    const QImage report = ReportToolPng(path("siebzehn.json"), path("report.png"));
    QCOMPARE(report.size(), QSize(1024, 768));
    QCOMPARE(QImage(path("siebzehn.png")).convertToFormat(report.format()), report);
    QVERIFY(PageShowsText(m_dlg->resultPage(), "17 Wellenabschnitte"));
}

void DesignDocumentTest::printIntoPdf() {
    const QString pdf = path("druck.pdf");
    const ResultPage windowPage = m_dlg->resultPage();
    bool landscapeOffered = false;
    // Takes the place of the printer dialog. It first notes the orientation the window proposes,
    // then sends the output to a file; returning true means the dialog was accepted, false that it
    // was cancelled.
    m_dialogs->setUpPrinter = [&](QPrinter& printer) {
        landscapeOffered = printer.pageLayout().orientation() == QPageLayout::Landscape;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::keyClick(edit(1001), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(landscapeOffered);
    QCOMPARE(m_dialogs->printerTitles.last(), QStringLiteral("Seite drucken"));
    QVERIFY(m_dialogs->failures.isEmpty());
    QVERIFY(FileBytes(pdf).startsWith("%PDF"));
    // Drawn as text: the tables are there to search, with the frequency of the first mode.
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains("40.62"), qPrintable(text));
    QVERIFY(text.contains("100.00"));
    QVERIFY(m_dlg->resultPage().ops == windowPage.ops);

    // Landscape page: wider than high.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const QRegularExpressionMatch match =
        size.match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY(match.hasMatch());
    // Of pdfinfo's two numbers the first is the width.
    QVERIFY(match.captured(1).toDouble() > match.captured(2).toDouble());

    // Cancelled: nothing printed.
    QFile::remove(pdf);
    m_dialogs->setUpPrinter = [](QPrinter&) { return false; };
    QTest::keyClick(edit(1001), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!QFile::exists(pdf));
}

void DesignDocumentTest::copyResults() {
    typeInto(1004, "250");
    calculate();
    m_dialogs->saveChoice = {path("entwurf.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    typeInto(1005, "260");  // typed after the run: not copied
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(edit(1005), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    // The tables of the saved design's run, as a separate run of it gives them.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = ReadDesignFileForm(path("entwurf.json"));
    HeadlessHost host;
    // Calculated without a window from the saved file, so the expected tables do not depend on the
    // state of the window being tested.
    RunCalculation(*state, host);
    // In the locale's spelling: under a German one a spreadsheet takes "40.62" for text.
    const bool comma = qEnvironmentVariableIsSet("TORVANEL_EXPECT_DECIMAL_COMMA");
    // The variable is set by whoever starts this test under a locale with a decimal comma; without
    // it a point is expected.
    QCOMPARE(data->text(), QString::fromStdString(ResultsTabText(*state, comma ? ',' : '.')));
    QVERIFY(data->text().contains('\t'));
    const QString frequency =
        QString::fromStdString(ExportNumberText(state->analysis.frequencyHz[0]));
    // QString::replace changes the string it is called on, hence the copy.
    QVERIFY(data->text().contains(comma ? QString(frequency).replace('.', ',') : frequency));
    // The page as the report tool draws it.
    const QImage report = ReportToolPng(path("entwurf.json"), path("report.png"));
    QCOMPARE(report.size(), QSize(1024, 768));
    // The clipboard holds the picture beside the text, so a program that pastes can take whichever
    // it understands.
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(copied.convertToFormat(report.format()), report);
}

// Two ways to make a write fail: a disk without room, and a limit on how large a file may become.
enum class FullBy { SmallDisk, FileSizeLimit };

void DesignDocumentTest::failedSaveKeepsTheDesign_data() {
    QTest::addColumn<int>("fullBy");
    QTest::addColumn<bool>("onQuit");  // "Speichern" in the quit question, not Ctrl+S
    QTest::addColumn<QString>("reason");
    const QString noSpace = QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    const QString tooLarge = QStringLiteral("größer, als das System erlaubt");
    QTest::newRow("Ctrl+S, disk full") << int(FullBy::SmallDisk) << false << noSpace;
    QTest::newRow("quit question, disk full") << int(FullBy::SmallDisk) << true << noSpace;
    QTest::newRow("Ctrl+S, write fails") << int(FullBy::FileSizeLimit) << false << tooLarge;
    QTest::newRow("quit question, write fails") << int(FullBy::FileSizeLimit) << true << tooLarge;
}

// The design on the disk stays whole, the window says why, keeps its "*" and stays open.
void DesignDocumentTest::failedSaveKeepsTheDesign() {
    QFETCH(int, fullBy);
    QFETCH(bool, onQuit);
    QFETCH(QString, reason);
    // A folder of its own, so that listing it later shows only the design and whatever a save
    // might have left beside it.
    QVERIFY(QDir(m_dir->path()).mkdir("klein"));
    // One page of memory: the design fills it, its replacement finds no room.
    std::optional<test::SmallDisk> disk;
    if (FullBy(fullBy) == FullBy::SmallDisk) {
        // Mounted over the folder before the first save, so the design itself lies on the small
        // disk. The object lives to the end of the function, since the checks below still read
        // from there.
        disk.emplace(path("klein").toStdString(), "4k");
        // Mounting may not be permitted where the test runs; the rows with the file size limit
        // need no mount and still run.
        if (!disk->mounted()) QSKIP("cannot mount a tmpfs here");
    }
    const QString file = path("klein/welle.json");
    m_dialogs->saveChoice = {file, DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    const QByteArray saved = FileBytes(file);
    QVERIFY(!saved.isEmpty());

    typeInto(1001, "123456789012345678901234567890");
    m_dialogs->answer = SaveChangesAnswer::Save;
    {
        // The limit exists only within this block. The first save came before it, and the checks
        // that follow it run without it, so it hits just the one save under test.
        std::optional<test::FileSizeLimit> limit;
        if (FullBy(fullBy) == FullBy::FileSizeLimit) limit.emplace(100);
        if (onQuit) {
            endDialog(EndBy::Escape);
        } else {
            QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier);
        }
    }
    QCOMPARE(m_dialogs->failures.size(), 1);
    QVERIFY2(m_dialogs->failures.front().contains(reason), qPrintable(m_dialogs->failures.front()));
    QCOMPARE(FileBytes(file), saved);
    // Hidden files are listed too: a half-written replacement left behind after the failure would
    // show up here.
    QCOMPARE(QDir(path("klein")).entryList(QDir::Files | QDir::Hidden), QStringList{"welle.json"});
    QVERIFY(m_dlg->isWindowModified());
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(edit(1001)->text(), "123456789012345678901234567890");
}

enum class Output { PageExport, PrintIntoFile, StudyTable, StudyChart };

// The design file is addressed in three ways: by its plain name, with "./" in front, and through a
// symbolic link with a picture's suffix. Comparing names as text would catch only the first.
void DesignDocumentTest::noOutputReplacesTheDesignFile_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("name");  // the name the output is given for the design file
    QTest::newRow("page export") << int(Output::PageExport) << "welle.json";
    QTest::newRow("page export by a link") << int(Output::PageExport) << "verweis.png";
    QTest::newRow("print into the file") << int(Output::PrintIntoFile) << "./welle.json";
    QTest::newRow("study table") << int(Output::StudyTable) << "welle.json";
    QTest::newRow("study chart by a link") << int(Output::StudyChart) << "verweis.png";
}

void DesignDocumentTest::noOutputReplacesTheDesignFile() {
    QFETCH(int, output);
    QFETCH(QString, name);
    m_dialogs->saveChoice = {path("welle.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    // The suffix .png makes the link an ordinary target for a chart or page export; only following
    // it leads to the design.
    QVERIFY(QFile::link(path("welle.json"), path("verweis.png")));
    const QByteArray design = FileBytes(path("welle.json"));
    const QString title = m_dlg->windowTitle();
    const QString target = m_dir->path() + QLatin1Char('/') + name;

    QStringList failures;
    switch (Output(output)) {
        case Output::PageExport:
            m_dialogs->saveChoice = {target, PageExportFilters().front()};
            m_dlg->findChild<QAction*>("actionExport")->trigger();
            failures = m_dialogs->failures;
            break;
        case Output::PrintIntoFile:
            m_dialogs->setUpPrinter = [&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(target);
                return true;
            };
            m_dlg->findChild<QAction*>("actionPrint")->trigger();
            failures = m_dialogs->failures;
            break;
        case Output::StudyTable:
        case Output::StudyChart:
            // The study window the command opens, as the user sees it.
            QTimer::singleShot(0, this, [&] {
                auto* study = qobject_cast<CStudyDlg*>(QApplication::activeModalWidget());
                // Without the study window the list stays empty, and the count checked below
                // fails.
                if (study == nullptr) return;
                study->Recalculate();
                failures << (Output(output) == Output::StudyTable ? study->ExportTable(target)
                                                                  : study->ExportChart(target));
                study->reject();
            });
            m_dlg->findChild<QAction*>("actionParameterStudy")->trigger();
            break;
    }
    // The output must be refused with a message that names the reason, not quietly skipped.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.front().contains("geöffnete Entwurf"), qPrintable(failures.front()));
    QCOMPARE(FileBytes(path("welle.json")), design);
    // Replacing the link by a new file would leave the design whole, but is ruled out as well.
    QVERIFY(QFileInfo(path("verweis.png")).isSymLink());
    QCOMPARE(m_dlg->windowTitle(), title);
    QVERIFY(!m_dlg->isWindowModified());
}

void DesignDocumentTest::changedOnDiskAsksFirst_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("answer");  // to "Trotzdem speichern?"
    QTest::addColumn<bool>("onQuit");
    QTest::newRow("unchanged: no question") << false << false << false;
    QTest::newRow("changed, keep the other change") << true << false << false;
    QTest::newRow("changed, save anyway") << true << true << false;
    QTest::newRow("changed, quit question keeps the window") << true << false << true;
}

// Another program (an editor, a second window) wrote the design after this window saved it.
void DesignDocumentTest::changedOnDiskAsksFirst() {
    QFETCH(bool, changed);
    QFETCH(bool, answer);
    QFETCH(bool, onQuit);
    const QString file = path("welle.json");
    m_dialogs->saveChoice = {file, DesignFileFilter()};
    QVERIFY(m_dlg->document().Save());
    QByteArray onDisk = FileBytes(file);
    if (changed) {
        // The file system's clock advances in ticks of a few milliseconds.
        QTest::qWait(30);
        // The new text is as long as the old one, so the file keeps its size, and a comparison of
        // sizes alone would miss this change.
        onDisk.replace("100.00", "222.00");
        WriteText(file, onDisk);
    }
    // The first save left its entry here; only what the second one asks is of interest.
    m_dialogs->asked.clear();
    m_dialogs->saveOverChangedFile = answer;
    m_dialogs->answer = SaveChangesAnswer::Save;
    typeInto(1001, "150");
    if (onQuit) {
        endDialog(EndBy::Escape);
    } else {
        QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier);
    }
    QCOMPARE(m_dialogs->asked.contains("changed on disk"), changed);
    // The save goes through if nothing changed or the user insists. Changed and declined gives
    // false: the file keeps the other program's "222.00" and the window its marker.
    const bool saved = !changed || answer;
    QCOMPARE(ReadDesignFileForm(file).m_lengthText[0], saved ? "150" : "222.00");
    QCOMPARE(m_dlg->isWindowModified(), !saved);
    // The window closes only when quitting was asked for and the save succeeded; in the last row
    // the declined second question keeps it open.
    QCOMPARE(m_dlg->isVisible(), !(onQuit && saved));
    QVERIFY(m_dialogs->failures.isEmpty());
}

// The report of the latest calculation, as created and printed in the window, is the report
// tool's report of the same design, date and all once the clock agrees; typing after the run
// changes nothing in it.
void DesignDocumentTest::reportEqualsTheReportTools() {
    WriteText(path("welle.json"), R"({
  "format": "torvanel-design/2",
  "length": ["abc", "150", "150", "150", "150", "150", "150", "150", "150", "150"],
  "mass": ["0", "0", "0", "0", "0", "3.5"],
  "model": {"modes": 5, "radialStiffness": ["20000", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                            "20000"]}
}
)");
    // A fixed time instead of the current one, since the report prints its date and the tool's
    // report has to show the same.
    m_dlg->document().SetClock([] { return QDateTime(QDate(2025, 12, 16), QTime(16, 0)); });
    m_dialogs->openName = path("welle.json");
    QTest::keyClick(edit(1001), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());
    // Typed after opening has calculated, so it must not reach the report.
    typeInto(1005, "777");

    const QString pdf = path("bericht.pdf");
    m_dialogs->saveChoice = {pdf, QStringLiteral("PDF-Dokument (*.pdf)")};
    QTest::keyClick(edit(1001), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(m_dialogs->failures.isEmpty());
    // The proposed name is that of the design with the suffix .pdf, in the same folder.
    QCOMPARE(m_dialogs->lastProposal, path("welle.pdf"));
    QCOMPARE(m_dialogs->asked.last(), QStringLiteral("open report: ") + pdf);
    const QString windowText = PdfText(pdf);
    // The first length is not a number and was replaced by the run; the report has to say so and
    // not silently show 100.00.
    QVERIFY(windowText.contains(QStringLiteral("Element 1, Länge: „abc“ ersetzt durch 100.00 mm")));
    QVERIFY(!windowText.contains(QStringLiteral("777")));

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool takes its clock from this variable, in seconds since 1970: the value is 16:00 UTC
    // on the day given to SetClock.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1765900800"));
    tool.setProcessEnvironment(environment);
    const QString toolPdf = path("tool.pdf");
    tool.start(QStringLiteral(TORVANEL_REPORT_TOOL),
               {path("welle.json"), QStringLiteral("--report"), toolPdf});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    // Text is compared, not bytes, so details of the two PDF files that no reader sees do not
    // matter.
    QCOMPARE(windowText, PdfText(toolPdf));

    // Printed into a file: the same pages, upright A4, fitted into the printer's margins (so
    // pdftotext spaces the columns a little differently).
    const QString printed = path("druck.pdf");
    bool portraitOffered = false;
    m_dialogs->setUpPrinter = [&](QPrinter& printer) {
        portraitOffered = printer.pageLayout().orientation() == QPageLayout::Portrait;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    QTest::keyClick(edit(1001), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(portraitOffered);
    QCOMPARE(m_dialogs->printerTitles.last(), QStringLiteral("Bericht drucken"));
    QVERIFY(m_dialogs->failures.isEmpty());
    // simplified() reduces every run of white space to one blank, which takes out the different
    // column spacing and leaves words and their order.
    QCOMPARE(PdfText(printed).simplified(), windowText.simplified());

    // Never over the design itself.
    m_dialogs->saveChoice = {path("welle.json"), QStringLiteral("PDF-Dokument (*.pdf)")};
    const QByteArray design = FileBytes(path("welle.json"));
    QTest::keyClick(edit(1001), Qt::Key_R, Qt::ControlModifier);
    // This is the test's first failure, so the count covers just this attempt.
    QCOMPARE(m_dialogs->failures.size(), 1);
    QCOMPARE(FileBytes(path("welle.json")), design);
}

// "Im Bericht zeigen" in the study window puts that study into the report, until unchecked.
void DesignDocumentTest::reportCarriesTheStudyWhenAsked() {
    // Collects every text drawn on the report's pages, built afresh on each call, so it reflects
    // the state after the latest study. Other drawing operations are passed over.
    const auto texts = [&] {
        QStringList out;
        for (const ResultPage& page : m_dlg->document().ReportPages()) {
            for (const PagePrimitive& op : page.ops) {
                if (const auto* t = std::get_if<PageText>(&op)) {
                    out << QString::fromStdString(t->text);
                }
            }
        }
        return out;
    };
    const QString heading = QStringLiteral("4 Parameterstudie: Durchmesser Element 2");
    QVERIFY(!texts().contains(heading));
    // Opens the study on that field, sets the box; returns how the box stood, none if it
    // could not be found.
    const auto study = [&](bool check) -> std::optional<bool> {
        // Set only when the box is found, so a missing box differs from an unchecked one and fails
        // the comparison in either case.
        std::optional<bool> wasChecked;
        test::WhileModal<CStudyDlg>(
            [&] {
                // The field with the focus decides what the study varies: this one is the diameter
                // of element 2, as the expected heading says.
                edit(1015)->setFocus();
                QTest::keyClick(edit(1015), Qt::Key_T, Qt::ControlModifier);
            },
            [&](CStudyDlg& dialog) {
                auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("reportBox"));
                if (box != nullptr) {
                    wasChecked = box->isChecked();
                    box->setChecked(check);
                }
                // Calculated at once, so the report has the study's points. Leaving by reject()
                // does not undo the choice made in the box.
                dialog.Recalculate();
                dialog.reject();
            });
        return wasChecked;
    };
    // The box starts unchecked, so a study enters the report only on request.
    QCOMPARE(study(true), std::optional<bool>(false));
    QVERIFY2(texts().contains(heading), qPrintable(texts().filter("Parameter").join("|")));
    // Keys reach the field only in an active window, and after the study window has closed the
    // activation may take a moment to return.
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    QCOMPARE(study(false), std::optional<bool>(true));  // remembered
    QVERIFY(!texts().contains(heading));
}

QTEST_MAIN(DesignDocumentTest)
#include "design_document_test.moc"
