// The main form from the keyboard alone: the tab order along the beam, the support groups
// entered at their checked button, the arrow keys within a group, and a whole calculation.

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <array>
#include <memory>

#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "form_test_support.h"

using namespace torvanel;
using namespace torvanel::test;

namespace {

QString Edit(int id) { return QStringLiteral("edit%1").arg(id); }
QString Radio(int id) { return QStringLiteral("radio%1").arg(id); }

}  // namespace

class FormKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabFollowsTheBeam();
    void tabEntersGroupAtItsCheck_data();
    void tabEntersGroupAtItsCheck();
    void arrowKeysMoveTheCheckWithinTheGroup_data();
    void arrowKeysMoveTheCheckWithinTheGroup();
    void tabLeavesGroupAfterArrowKeys();
    void designCalculatedWithKeyboardAlone();

private:
    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    QRadioButton* radio(int id) const { return m_dlg->findChild<QRadioButton*>(Radio(id)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
    }
    // Tab presses from the calculate button until the focus is on `name`; false if it never is.
    bool tabTo(const QString& name) {
        m_dlg->findChild<QPushButton*>("button1003")->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 60 && focusedName() != name; ++i) press(Qt::Key_Tab);
        return focusedName() == name;
    }
    int checkedRow(int node) const { return radio(radioIds[node][0])->group()->checkedId(); }

    std::unique_ptr<CTorvanelDlg> m_dlg;
};

void FormKeyboardTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

void FormKeyboardTest::init() {
    m_dlg = StartDialog();
    QVERIFY(m_dlg != nullptr);
}

void FormKeyboardTest::cleanup() { m_dlg.reset(); }

// Node by node along the beam, each element after the node on its left; a support group is a
// single stop at its checked button (Typ1 at both ends, Typ0 elsewhere at start-up). Never a
// label, and round again at the end; Shift+Tab walks the same way back.
void FormKeyboardTest::tabFollowsTheBeam() {
    QStringList expected{"button1000"};
    for (int j = 0; j < 11; ++j) {
        expected << Radio(radioIds[j][j == 0 || j == 10 ? 1 : 0]) << Edit(massIds[j])
                 << Edit(inertiaIds[j]);
        if (j < 10) expected << Edit(lengthIds[j]) << Edit(diameterIds[j]);
    }
    expected << "button1003";
    QCOMPARE(expected.size(), 2 + 11 * 3 + 10 * 2);

    m_dlg->findChild<QPushButton*>("button1003")->setFocus(Qt::TabFocusReason);
    QStringList forward;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        forward << focusedName();
    }
    QCOMPARE(forward, expected);

    QStringList backward;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        backward.prepend(focusedName());
        press(Qt::Key_Tab, Qt::ShiftModifier);
    }
    QCOMPARE(focusedName(), "button1003");
    QCOMPARE(backward, expected);
}

void FormKeyboardTest::tabEntersGroupAtItsCheck_data() {
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("row");  // checked before the Tab; -1: none checked
    QTest::addColumn<int>("entry");
    QTest::newRow("Typ3 of node 4") << 3 << 3 << 3;
    QTest::newRow("Typ2 of node 11") << 10 << 2 << 2;
    QTest::newRow("nothing checked: the first") << 5 << -1 << 0;
}

void FormKeyboardTest::tabEntersGroupAtItsCheck() {
    QFETCH(int, node);
    QFETCH(int, row);
    QFETCH(int, entry);
    QButtonGroup* group = radio(radioIds[node][0])->group();
    group->setExclusive(false);
    for (int k = 0; k < 4; ++k) radio(radioIds[node][k])->setChecked(k == row);
    group->setExclusive(true);

    // Forwards from the diameter on the left (or the calculate button for node 1) ...
    const QString before = node == 0 ? QStringLiteral("button1000") : Edit(diameterIds[node - 1]);
    QVERIFY(tabTo(before));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), Radio(radioIds[node][entry]));
    // ... and backwards from the mass field below.
    m_dlg->findChild<QLineEdit*>(Edit(massIds[node]))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), Radio(radioIds[node][entry]));
    QCOMPARE(checkedRow(node), row);  // entering a group changes nothing
}

void FormKeyboardTest::arrowKeysMoveTheCheckWithinTheGroup_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("left") << 1 << int(Qt::Key_Left) << 0;
    QTest::newRow("down from the last, round to the first") << 3 << int(Qt::Key_Down) << 0;
    QTest::newRow("up from the first, round to the last") << 0 << int(Qt::Key_Up) << 3;
}

void FormKeyboardTest::arrowKeysMoveTheCheckWithinTheGroup() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, row);
    const int node = 4;
    radio(radioIds[node][start])->setChecked(true);
    QVERIFY(tabTo(Radio(radioIds[node][start])));

    press(Qt::Key(key));
    QCOMPARE(checkedRow(node), row);
    QCOMPARE(focusedName(), Radio(radioIds[node][row]));
    for (int k = 0; k < 4; ++k) QCOMPARE(radio(radioIds[node][k])->isChecked(), k == row);
    // The neighbours keep their choice.
    QCOMPARE(checkedRow(node - 1), 0);
    QCOMPARE(checkedRow(node + 1), 0);
}

void FormKeyboardTest::tabLeavesGroupAfterArrowKeys() {
    QVERIFY(tabTo(Radio(radioIds[0][1])));  // node 1 starts at Typ1
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focusedName(), Radio(radioIds[0][3]));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), Edit(massIds[0]));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), Radio(radioIds[0][3]));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), "button1000");

    // A radio button clicked with the mouse is the group's stop, too.
    QTest::mouseClick(radio(radioIds[2][2]), Qt::LeftButton);
    QCOMPARE(focusedName(), Radio(radioIds[2][2]));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), Edit(massIds[2]));
}

// A cantilever with a tip mass, typed and chosen without the mouse, and calculated with Enter.
void FormKeyboardTest::designCalculatedWithKeyboardAlone() {
    QVERIFY(tabTo(Radio(radioIds[0][1])));
    press(Qt::Key_Down);
    press(Qt::Key_Down);  // node 1 fixed (Typ3)
    QVERIFY(tabTo(Radio(radioIds[10][1])));
    press(Qt::Key_Up);      // node 11 free (Typ0)
    press(Qt::Key_Return);  // calculates from a support group, too
    QCOMPARE(m_dlg->form().m_supportChoice, (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), Edit(massIds[10]));
    QTest::keyClicks(focused(), "2.5");  // Tab selected the old text; typing replaces it
    press(Qt::Key_Return);

    QCOMPARE(m_dlg->form().m_massText[10], "2.50");
    QVERIFY(m_dlg->isVisible());
}

QTEST_MAIN(FormKeyboardTest)
#include "form_keyboard_test.moc"
