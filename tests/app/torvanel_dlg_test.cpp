// The main dialog as a user meets it: start-up, typing and running, the keys that run and the
// ones that end, the tab order, the about box and the result page on the window.

#include "app/torvanel_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <array>
#include <clocale>
#include <memory>

#include "app/design_document.h"
#include "app/info_dlg.h"
#include "app/torvanel_app.h"
#include "dialog_fixture.h"

using namespace torvanel;
using namespace torvanel::test;

namespace {

// Pixels of the first mode's blue curve in the sketch area of a picture of the window.
int BlueSketchPixels(const QImage& image) {
    int count = 0;
    for (int y = 371; y < std::min(image.height(), 515); ++y) {
        for (int x = 80; x < std::min(image.width(), 1000); ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 255)) ++count;
        }
    }
    return count;
}

}  // namespace

class TorvanelDlgTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupState();
    void typedLengthRunsWithButton();
    void invalidTextReplaced_data();
    void invalidTextReplaced();
    void weakSupportsReplaced_data();
    void weakSupportsReplaced();
    void enterCalculates_data();
    void enterCalculates();
    void altAClicksCalculate();
    void dialogEnds_data();
    void dialogEnds();
    void exchangeMapsEveryControl();
    void aboutBoxFromContextMenu();
    void commandMenuFromTheKeyboard_data();
    void commandMenuFromTheKeyboard();
    void aboutBoxCannotBeMinimisedAway();
    void pageSurvivesRepaint();
    void secondPressChangesNothing();

private:
    std::array<int, 11> checkedRows() const {
        std::array<int, 11> rows{};
        for (int j = 0; j < 11; ++j) {
            rows[j] = -1;
            for (int k = 0; k < 4; ++k) {
                if (radio(radioIds[j][k])->isChecked()) {
                    if (rows[j] != -1) return {};  // two checked in one group: never equal
                    rows[j] = k;
                }
            }
        }
        return rows;
    }
};

void TorvanelDlgTest::initTestCase() {
    if (qEnvironmentVariableIsSet("TORVANEL_EXPECT_DECIMAL_COMMA")) {
        // Otherwise the German run proves nothing.
        QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral(","));
    }
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

void TorvanelDlgTest::init() { startDialog(); }

void TorvanelDlgTest::cleanup() { m_dlg.reset(); }

void TorvanelDlgTest::startupState() {
    QVERIFY(m_dlg->windowState() & Qt::WindowMaximized);
    QVERIFY(m_dlg->isVisible());
    // The first run drew on the maximised client area.
    QCOMPARE(m_dlg->frameGeometry().size(), m_dlg->screen()->availableGeometry().size());
    QCOMPARE(m_dlg->resultPage().width, m_dlg->width());
    QCOMPARE(m_dlg->resultPage().height, m_dlg->height());
    QVERIFY(PageShowsText(m_dlg->resultPage(), "40.62"));  // first natural frequency, Hz

    for (int id : lengthIds) QCOMPARE(edit(id)->text(), "100.00");
    for (int id : diameterIds) QCOMPARE(edit(id)->text(), "20.00");
    for (int id : massIds) QCOMPARE(edit(id)->text(), "0.00");
    for (int id : inertiaIds) QCOMPARE(edit(id)->text(), "0.00");
    const std::array<int, 11> typ1AtTheEnds{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    QCOMPARE(checkedRows(), typ1AtTheEnds);
}

void TorvanelDlgTest::typedLengthRunsWithButton() {
    const ResultPage before = m_dlg->resultPage();
    typeInto(1004, "250");                // element 3 (index 2)
    QCOMPARE(edit(1004)->text(), "250");  // nothing is checked before the run
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QCOMPARE(edit(1004)->text(), "250.00");
    QCOMPARE(m_dlg->form().m_lengthText[2], "250.00");
    QVERIFY(m_dlg->resultPage().ops != before.ops);
    QVERIFY(PageShowsText(m_dlg->resultPage(), "250.00"));
    QVERIFY(m_dlg->isVisible());
}

void TorvanelDlgTest::invalidTextReplaced_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters as a length") << 1001 << "abc"
                                         << "100.00";
    QTest::newRow("empty length") << 1011 << ""
                                  << "100.00";
    QTest::newRow("zero diameter") << 1013 << "0"
                                   << "20.00";
    QTest::newRow("negative mass") << 1032 << "-1"
                                   << "0.00";
    QTest::newRow("decimal comma in an inertia") << 1082 << "2,5"
                                                 << "2.00";
    QTest::newRow("exponent letter d") << 1024 << "1d1"
                                       << "10.00";
}

void TorvanelDlgTest::invalidTextReplaced() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    typeInto(id, typed);
    QCOMPARE(edit(id)->text(), typed);
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QCOMPARE(edit(id)->text(), shown);
}

void TorvanelDlgTest::weakSupportsReplaced_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("rows");
    const QList<int> defaults{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("free beam") << QList<int>{1016, 1077} << defaults;
    QTest::newRow("one deflection support") << QList<int>{1077} << defaults;
    QTest::newRow("zero slope at both ends") << QList<int>{1026, 1079} << defaults;
    QTest::newRow("node 4 fixed alone stands")
        << QList<int>{1016, 1077, 1051} << QList<int>{0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    QTest::newRow("nodes 2 and 8 stand")
        << QList<int>{1016, 1077, 1037, 1070} << QList<int>{0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0};
}

void TorvanelDlgTest::weakSupportsReplaced() {
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, rows);
    for (int id : clicks) {
        QTest::mouseClick(radio(id), Qt::LeftButton);
        QVERIFY(radio(id)->isChecked());
    }
    QTest::mouseClick(button(1003), Qt::LeftButton);
    std::array<int, 11> expected{};
    std::copy(rows.begin(), rows.end(), expected.begin());
    QCOMPARE(checkedRows(), expected);
    for (int j = 0; j < 11; ++j) QCOMPARE(m_dlg->form().m_supportChoice[j], expected[j]);
}

void TorvanelDlgTest::enterCalculates_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return in the field")
        << "edit1005" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter in the field")
        << "edit1005" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Return in another field")
        << "edit1102" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Return on the calculate button")
        << "button1003" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Space on the calculate button")
        << "button1003" << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TorvanelDlgTest::enterCalculates() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    typeInto(1005, "250");
    auto* target = m_dlg->findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit(1005)->text(), "250.00");
    QVERIFY(PageShowsText(m_dlg->resultPage(), "250.00"));
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), 0);
}

void TorvanelDlgTest::altAClicksCalculate() {
    typeInto(1005, "250");
    QTest::keyClick(edit(1005), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(edit(1005)->text(), "250.00");  // the mnemonic animates the click first
    QVERIFY(m_dlg->isVisible());
}

void TorvanelDlgTest::dialogEnds_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("member");  // m_lengthText[0] after a "7" was typed
    // Cancelling leaves the members as the last run wrote them; the exit button takes the
    // controls over first.
    QTest::newRow("Escape") << int(EndBy::Escape) << int(QDialog::Rejected) << "100.00";
    QTest::newRow("close box") << int(EndBy::CloseBox) << int(QDialog::Rejected) << "100.00";
    QTest::newRow("exit button") << int(EndBy::ExitButton) << int(QDialog::Accepted) << "7";
    QTest::newRow("Alt+B") << int(EndBy::AltB) << int(QDialog::Accepted) << "7";
    QTest::newRow("Return on the exit button")
        << int(EndBy::ReturnOnExitButton) << int(QDialog::Accepted) << "7";
}

void TorvanelDlgTest::dialogEnds() {
    QFETCH(int, how);
    QFETCH(int, result);
    QFETCH(QString, member);
    typeInto(1001, "7");
    endDialog(EndBy(how));
    QTRY_VERIFY(!m_dlg->isVisible());
    // The typed "7" is an unsaved change: asked once, answered "Verwerfen".
    QCOMPARE(m_dialogs->asked, QStringList{"question"});
    QCOMPARE(m_dlg->result(), result);
    QCOMPARE(QString::fromStdString(m_dlg->form().m_lengthText[0]), member);
}

void TorvanelDlgTest::exchangeMapsEveryControl() {
    CTorvanelDlg dlg;  // members as constructed: empty texts, no choice
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) e->setText(e->objectName());
    for (const auto& ids : radioIds) {
        dlg.findChild<QRadioButton*>(QStringLiteral("radio%1").arg(ids[3]))->setChecked(true);
    }
    auto named = [](int id) { return QStringLiteral("edit%1").arg(id).toStdString(); };

    dlg.UpdateData(true);
    const InputForm& form = dlg.form();
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(form.m_lengthText[i], named(lengthIds[i]));
        QCOMPARE(form.m_diameterText[i], named(diameterIds[i]));
    }
    for (int j = 0; j < 11; ++j) {
        QCOMPARE(form.m_massText[j], named(massIds[j]));
        QCOMPARE(form.m_inertiaText[j], named(inertiaIds[j]));
        QCOMPARE(form.m_supportChoice[j], 3);
    }

    // Back towards the controls: a form without choices clears every group, which an exclusive
    // group by itself refuses to do.
    CTorvanelDlg fresh;
    auto* someRadio = fresh.findChild<QRadioButton*>("radio1025");
    someRadio->setChecked(true);
    fresh.findChild<QLineEdit*>("edit1001")->setText("x");
    fresh.UpdateData(false);
    QVERIFY(!someRadio->isChecked());
    QVERIFY(someRadio->group()->checkedButton() == nullptr);
    QCOMPARE(fresh.findChild<QLineEdit*>("edit1001")->text(), "");

    // No length limit: a long text travels whole.
    const QString longText(40000, QLatin1Char('7'));
    fresh.findChild<QLineEdit*>("edit1001")->setText(longText);
    fresh.UpdateData(true);
    QCOMPARE(fresh.form().m_lengthText[0].size(), std::size_t{40000});
    QCOMPARE(fresh.form().m_supportChoice[0], -1);
}

void TorvanelDlgTest::commandMenuFromTheKeyboard_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("menuKey");  // false: Shift+F10
    QTest::newRow("Shift+F10 in a field") << "edit1001" << false;
    QTest::newRow("Shift+F10 in a support group") << "radio1016" << false;
    QTest::newRow("Shift+F10 on a button") << "button1003" << false;
    QTest::newRow("menu key in a field") << "edit1102" << true;
    QTest::newRow("menu key on a button") << "button1000" << true;
}

void TorvanelDlgTest::commandMenuFromTheKeyboard() {
    QFETCH(QString, focus);
    QFETCH(bool, menuKey);
    auto* target = m_dlg->findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    target->setFocus();

    // The entries' names are taken while the menu is open; its own entries go with it.
    QStringList entries;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* a : menu->actions()) {
                if (!a->isSeparator()) entries << a->objectName();
            }
            menu->close();
        }
    });
    poll.start();
    if (menuKey) {
        // What the platform makes of the menu key: a keyboard context menu for the focus.
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    } else {
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 2000);
    poll.stop();
    QCOMPARE(entries.front(), "actionUndo");
    QCOMPARE(entries.back(), "actionAbout");
    QCOMPARE(entries.size(), m_dlg->commands().size() + 2);
}

void TorvanelDlgTest::aboutBoxFromContextMenu() {
    QString entry, caption, versionLine;
    bool okIsDefault = false;
    bool iconShown = false;
    bool aboutSeen = false;
    QColor boxColour;
    QMenu* seenMenu = nullptr;

    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu && menu != seenMenu) {
            seenMenu = menu;
            if (!menu->actions().isEmpty()) entry = menu->actions().back()->text();
            QTest::keyClick(menu, Qt::Key_O);  // the entry's mnemonic
            return;
        }
        if (auto* info = qobject_cast<CInfoDlg*>(QApplication::activeModalWidget());
            info && !aboutSeen) {
            aboutSeen = true;
            caption = info->windowTitle();
            versionLine = info->findChild<QLabel*>("staticVersion")->text();
            auto* ok = info->findChild<QPushButton*>("button1");
            okIsDefault = ok->isDefault();
            iconShown = !info->findChild<QLabel*>("iconInfo")->pixmap().isNull();
            boxColour = info->grab().toImage().pixelColor(4, info->height() - 4);
            QTest::keyClick(info, Qt::Key_Return);  // the default button
        }
    });
    // Whatever goes wrong, no box is left open to hang the test.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (auto* info = qobject_cast<CInfoDlg*>(QApplication::activeModalWidget())) info->reject();
    });
    guard.start(5000);
    poll.start();

    const QPoint background(700, 250);  // between the tables and the sketch
    QVERIFY(m_dlg->childAt(background) == nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, m_dlg->mapToGlobal(background));
    QApplication::sendEvent(m_dlg.get(), &event);
    poll.stop();

    QCOMPARE(entry, QString::fromUtf8("Inf&o über Torvanel..."));
    QVERIFY(aboutSeen);
    QCOMPARE(caption, QString::fromUtf8("Info über Torvanel"));
    QCOMPARE(versionLine, "Torvanel Version 1.0");
    QVERIFY(okIsDefault);
    QVERIFY(iconShown);
    QCOMPARE(boxColour, QColor(192, 192, 192));  // every dialog of the program is grey
    // Back at the form, with its results.
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), 0);
    QVERIFY(BlueSketchPixels(m_dlg->grab().toImage()) > 0);
}

// No minimise or maximise button is asked for, and the size is fixed. Where a window manager
// offers minimising anyway, the modal box comes back rather than leave the form blocked.
void TorvanelDlgTest::aboutBoxCannotBeMinimisedAway() {
    CInfoDlg info(m_dlg.get());
    QVERIFY(!(info.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(info.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(info.minimumSize(), info.maximumSize());
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    info.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!(info.windowState() & Qt::WindowMinimized));
    QVERIFY(info.isVisible());
}

void TorvanelDlgTest::pageSurvivesRepaint() {
    const QImage first = m_dlg->grab().toImage();
    QCOMPARE(first.pixelColor(555, 100), QColor(Qt::black));  // rule between the input tables
    const int blue = BlueSketchPixels(first);
    QVERIFY(blue > 100);

    // Hidden and shown again: the platform has the whole window painted anew.
    m_dlg->hide();
    m_dlg->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    m_dlg->repaint();
    const QImage again = m_dlg->grab().toImage();
    QCOMPARE(again.pixelColor(555, 100), QColor(Qt::black));
    QCOMPARE(BlueSketchPixels(again), blue);

    // A new run replaces the picture: a longer element 3 moves the curve.
    typeInto(1005, "250");
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QVERIFY(m_dlg->grab().toImage() != again);
}

// The fields are the user's record: pressing the button again without an edit must calculate
// the same shaft (a 100 mm disc's 0.0025 kg·m² was once written back as "0.00" and lost).
void TorvanelDlgTest::secondPressChangesNothing() {
    typeInto(inertiaIds[5], "0.0025");
    typeInto(lengthIds[2], "33.333333");
    typeInto(massIds[0], "10");  // on the deflection support: rests there
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QCOMPARE(edit(inertiaIds[5])->text(), "0.0025");
    QCOMPARE(edit(lengthIds[2])->text(), "33.333333");
    QCOMPARE(edit(massIds[0])->text(), "10.00");
    const ResultPage first = m_dlg->resultPage();
    QTest::mouseClick(button(1003), Qt::LeftButton);
    QVERIFY(m_dlg->resultPage().ops == first.ops);
    QCOMPARE(edit(inertiaIds[5])->text(), "0.0025");
}

QTEST_MAIN(TorvanelDlgTest)
#include "torvanel_dlg_test.moc"
