// The window's one undo history: a run's write-back taken back brings the typed text again,
// typing merges per field, the keys work in a focused field instead of the field's own undo,
// and opening a design or "Neuer Entwurf" starts anew.

#include "app/form_history.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>
#include <memory>

#include "app/torvanel_app.h"
#include "design/design_file.h"
#include "dialog_fixture.h"
#include "model/read_inputs.h"

using namespace torvanel;

Q_DECLARE_METATYPE(torvanel::SaveChangesAnswer)

namespace {

QAction* Command(const CTorvanelDlg& dlg, const char* name) {
    for (QAction* command : dlg.commands()) {
        if (command->objectName() == QLatin1String(name)) return command;
    }
    return nullptr;
}

// The form as the program starts: the start-up values as the first run wrote them back.
InputForm FirstRunForm() {
    const std::unique_ptr<CTorvanelDlg> dlg = test::StartDialog();
    return dlg != nullptr ? dlg->ControlsForm() : InputForm{};
}

}  // namespace

class FormHistoryTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void undoAfterARunBringsBackTheTypedText();
    void typingMergesPerFieldAndKeysWorkInAField();
    void fieldKeepsNoUndoOfItsOwn();
    void fieldMenuUndoesTheForm();
    void openingStartsANewHistory();
    void newDesign_data();
    void newDesign();

private:
    QAction* undo() const { return Command(*m_dlg, "actionUndo"); }
    QAction* redo() const { return Command(*m_dlg, "actionRedo"); }
    void calculate() { QTest::mouseClick(button(1003), Qt::LeftButton); }
};

void FormHistoryTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
    CTorvanelApp::LoadQtTranslations(*qApp);
}

void FormHistoryTest::init() { startDialog(); }

void FormHistoryTest::cleanup() { m_dlg.reset(); }

// The run replaces "abc" by the start-up length; Ctrl+Z in the field brings "abc" back and the
// page stays the run's, the design counts as changed again, and both redo keys make the steps
// again.
void FormHistoryTest::undoAfterARunBringsBackTheTypedText() {
    QVERIFY(!undo()->isEnabled());
    QVERIFY(!redo()->isEnabled());
    typeInto(1004, "abc");  // length of element 3
    calculate();
    QCOMPARE(edit(1004)->text(), "100.00");
    QVERIFY(!m_dlg->isWindowModified());  // as the start-up shaft
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig: Berechnung"));
    const ResultPage calculated = m_dlg->resultPage();

    edit(1004)->setFocus();
    QTest::keyClick(edit(1004), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit(1004)->text(), "abc");
    QVERIFY(m_dlg->isWindowModified());
    QVERIFY(m_dlg->resultPage().ops == calculated.ops);  // undo calculates nothing
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig: Eingabe Länge Element 3"));
    QCOMPARE(redo()->text(), QString::fromUtf8("Wieder&holen: Berechnung"));

    // Four keys typed ("abc" over a selected text) are one step.
    QTest::keyClick(edit(1004), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit(1004)->text(), "100.00");
    QVERIFY(!m_dlg->isWindowModified());
    QVERIFY(!undo()->isEnabled());
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig"));

    QTest::keyClick(edit(1004), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(edit(1004)->text(), "abc");
    QTest::keyClick(edit(1004), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(edit(1004)->text(), "100.00");
    QVERIFY(!redo()->isEnabled());
    QCOMPARE(m_dlg->ControlsForm(), FirstRunForm());
}

// Each field's typing is one step, each support click another; the form's undo walks back
// across fields from whichever field has the focus, which no field's own undo can.
void FormHistoryTest::typingMergesPerFieldAndKeysWorkInAField() {
    const InputForm start = m_dlg->ControlsForm();
    typeInto(1001, "250");
    const InputForm lengthTyped = m_dlg->ControlsForm();
    typeInto(1015, "30");  // diameter of element 2
    const InputForm diameterTyped = m_dlg->ControlsForm();
    QTest::mouseClick(radio(1047), Qt::LeftButton);  // node 4 fixed ("Typ3:")
    QCOMPARE(m_dlg->ControlsForm().m_supportChoice[3], 3);
    // Typed and taken back again leaves no step.
    const QString inertia = edit(1089)->text();
    typeInto(1089, inertia);
    QCOMPARE(m_dlg->history().stack().count(), 3);
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig: Bindung Knoten 4"));

    QWidget* focused = edit(1089);
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), diameterTyped);
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig: Eingabe Durchmesser Element 2"));
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), lengthTyped);
    QCOMPARE(undo()->text(), QString::fromUtf8("Rückgän&gig: Eingabe Länge Element 1"));
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), start);

    // Typing after an undo drops the steps undone.
    QTest::keyClick(focused, Qt::Key_Y, Qt::ControlModifier);
    typeInto(1001, "300");  // the same field as the step on top: merged into it
    QVERIFY(!redo()->isEnabled());
    QCOMPARE(m_dlg->history().stack().count(), 1);
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), start);
}

// A text typed and deleted again leaves the form's history empty but the field's own undo
// full: Ctrl+Z must not bring the deleted text back behind the form's history.
void FormHistoryTest::fieldKeepsNoUndoOfItsOwn() {
    QLineEdit* field = edit(1001);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(field->isUndoAvailable());
    QVERIFY(!undo()->isEnabled());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), "100.00");
    QCOMPARE(m_dlg->history().stack().count(), 0);
}

// A right click in a field keeps the field's edit menu, its undo and redo being the form's.
void FormHistoryTest::fieldMenuUndoesTheForm() {
    typeInto(1001, "250");
    QList<QAction*> entries;
    QStringList texts;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            entries = menu->actions();
            for (const QAction* entry : entries) texts << entry->text();
            menu->close();
        }
    });
    poll.start();
    const QPoint at = edit(1001)->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit(1001)->mapToGlobal(at));
    QApplication::sendEvent(edit(1001), &event);
    poll.stop();
    QVERIFY(entries.contains(undo()));
    QVERIFY(entries.contains(redo()));
    // Once each, and the field's own entries kept.
    QCOMPARE(texts.filter(QString::fromUtf8("Rückgän")).size(), 1);
    QCOMPARE(texts.filter(QString::fromUtf8("Wieder")).size(), 1);
    const QString paste = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QCOMPARE(texts.filter(paste).size(), 1);
}

void FormHistoryTest::openingStartsANewHistory() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    InputForm design = StartupForm();
    design.m_lengthText[1] = "180.00";
    QFile file(dir.filePath("welle.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(WriteDesign(design)));
    file.close();

    typeInto(1001, "250");
    m_dialogs->openName = file.fileName();
    QTest::keyClick(edit(1001), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(edit(1002)->text(), "180.00");
    QVERIFY(!undo()->isEnabled());
    const InputForm opened = m_dlg->ControlsForm();
    QTest::keyClick(edit(1001), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), opened);
}

void FormHistoryTest::newDesign_data() {
    QTest::addColumn<SaveChangesAnswer>("answer");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("changes discarded") << SaveChangesAnswer::Discard << true;
    QTest::newRow("question cancelled") << SaveChangesAnswer::Cancel << false;
}

// Ctrl+N asks about unsaved changes as opening does; then the start-up shaft stands as at
// start: calculated, without a file, with an empty history.
void FormHistoryTest::newDesign() {
    QFETCH(SaveChangesAnswer, answer);
    QFETCH(bool, renewed);
    const ResultPage startPage = m_dlg->resultPage();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    typeInto(1001, "250");
    QTest::mouseClick(radio(1080), Qt::LeftButton);  // node 11 fixed
    m_dialogs->saveChoice = {dir.filePath("welle.json"), DesignFileFilter()};
    QTest::keyClick(edit(1001), Qt::Key_S, Qt::ControlModifier);
    typeInto(1002, "300");
    calculate();
    const InputForm changed = m_dlg->ControlsForm();
    QVERIFY(m_dlg->isWindowModified());
    m_dialogs->asked.clear();

    m_dialogs->answer = answer;
    QTest::keyClick(edit(1002), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_dialogs->asked, QStringList{"question"});
    if (!renewed) {
        QCOMPARE(m_dlg->ControlsForm(), changed);
        QCOMPARE(m_dlg->document().currentFile(), dir.filePath("welle.json"));
        QVERIFY(undo()->isEnabled());
        return;
    }
    QCOMPARE(m_dlg->ControlsForm(), FirstRunForm());
    QVERIFY(m_dlg->resultPage().ops == startPage.ops);
    QVERIFY(m_dlg->document().currentFile().isEmpty());
    QCOMPARE(m_dlg->windowTitle(), "Torvanel[*]");
    QVERIFY(!m_dlg->isWindowModified());
    QVERIFY(!undo()->isEnabled());
    QVERIFY(!redo()->isEnabled());

    // Unchanged, the start-up shaft is not asked about.
    m_dialogs->asked.clear();
    QTest::keyClick(edit(1002), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(m_dialogs->asked.isEmpty());
}

QTEST_MAIN(FormHistoryTest)
#include "form_history_test.moc"
