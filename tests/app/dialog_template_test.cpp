// The two dialog templates as the windows build them: positions in pixels, texts, styles,
// radio groups and the columns that the result page's leader lines point at.

#include "app/dialog_template.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>

#include "app/info_dlg.h"
#include "app/torvanel_dlg.h"

using namespace torvanel;

// Builds fresh, never shown dialogs for its checks and looks their controls up by object name, so
// the names are part of what is tested. Geometry, texts and radio groups are table driven: Qt Test
// runs each of those slots once per row of the matching _data slot, and a row's column names and
// types must agree with the QFETCH lines that read it. The remaining slots walk whole sets of
// controls in one pass. No state is kept between slots, so their order doesn't matter.
class DialogTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void controlGeometry_data();
    void controlGeometry();
    void columnsUnderLeaderLines();
    void texts_data();
    void texts();
    void radioGroups_data();
    void radioGroups();
    void controlStyles();
    void dialogs();
};

void DialogTemplateTest::controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    // Dialog units times 1.5 horizontally and 13/8 vertically, halves rounded up.
    QTest::newRow("length 0") << "edit1001" << QRect(66, 553, 65, 21);  // 44, 340, 43 × 13
    // "Lower" is the height, not the position: 12 units × 13/8 = 19.5, rounded up to 20, where the
    // other fields' 13 units give 21.125, so 21.
    QTest::newRow("length 7, one unit lower") << "edit1009" << QRect(716, 553, 65, 20);
    QTest::newRow("diameter 9") << "edit1024" << QRect(903, 598, 65, 21);  // 602, 368
    QTest::newRow("inertia 5 off the grid") << "edit1091" << QRect(486, 686, 65, 21);
    QTest::newRow("mass 10") << "edit1096" << QRect(950, 647, 65, 21);            // 633, 398
    QTest::newRow("calculate button") << "button1003" << QRect(11, 28, 119, 57);  // 7, 17, 79 × 35
    QTest::newRow("exit button") << "button1000" << QRect(11, 86, 119, 57);       // 7, 53
    QTest::newRow("last radio") << "radio1080" << QRect(975, 611, 12, 13);  // 650, 376, 8 × 8
    // Three of the four values are rounded up, two of them from an exact half: 324 × 13/8 = 526.5
    // gives 527, 13 × 1.5 = 19.5 gives 20 and 65 × 13/8 = 105.625 gives 106.
    QTest::newRow("last group box")
        << "group1063" << QRect(972, 527, 20, 106);  // 648, 324, 13 × 65
    QTest::newRow("inertia label") << "staticAddedInertia" << QRect(14, 671, 156, 15);
    QTest::newRow("Typ3 label") << "static1105" << QRect(12, 609, 29, 16);  // 8, 375, 19 × 10
}

void DialogTemplateTest::controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    CTorvanelDlg dlg;
    auto* control = dlg.findChild<QWidget*>(name);
    // QVERIFY2 returns from the slot on failure, so a missing control is reported by name and the
    // next line never dereferences null.
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(control->geometry(), pixels);
}

// The sketch's leader lines end at 52 + 93j (node j) and 98 + 93i (element i) pixels: every
// node's group box and both fields of every element must sit centred under them.
void DialogTemplateTest::columnsUnderLeaderLines() {
    CTorvanelDlg dlg;
    // Ordered from left to right along the beam. The ids have gaps, so they can't be computed from
    // the column number.
    const int groupIds[11] = {1028, 1029, 1030, 1040, 1041, 1042, 1043, 1060, 1061, 1062, 1063};
    const int lengthIds[10] = {1001, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011};
    const int diameterIds[10] = {1013, 1015, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
    auto centre = [&](const QString& name) {
        const QRect r = dlg.findChild<QWidget*>(name)->geometry();
        // Half the width is taken as a double, because QRect::center() works in whole pixels. The
        // field at x = 66, 65 wide, has its centre at 98.5.
        return r.x() + r.width() / 2.0;
    };
    for (int j = 0; j < 11; ++j) {
        const double c = centre(QStringLiteral("group%1").arg(groupIds[j]));
        // One pixel of tolerance covers the rounding from dialog units. The last group box meets
        // its line exactly, 972 + 20 / 2 = 982 = 52 + 93 × 10, while the first length field is
        // half a pixel off, 98.5 against 98.
        QVERIFY2(std::abs(c - (52 + 93 * j)) <= 1.0, qPrintable(QString::number(j)));
    }
    for (int i = 0; i < 10; ++i) {
        for (int id : {lengthIds[i], diameterIds[i]}) {
            const double c = centre(QStringLiteral("edit%1").arg(id));
            QVERIFY2(std::abs(c - (98 + 93 * i)) <= 1.0, qPrintable(QString::number(id)));
        }
    }
}

void DialogTemplateTest::texts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The ampersand marks the Alt shortcut's letter and is part of what text() returns, so it
    // belongs in the expected string.
    QTest::newRow("calculate") << "button1003" << QString::fromUtf8("Berechnung &ausführen");
    QTest::newRow("exit") << "button1000"
                          << "Programm &beenden";
    QTest::newRow("supports") << "static1064"
                              << "Bindungen:";
    QTest::newRow("length") << "static1012"
                            << "Breite:";
    QTest::newRow("diameter") << "static1014"
                              << "Durchmesser:";
    QTest::newRow("mass") << "staticAddedMass"
                          << "Zusatzmasse:";
    QTest::newRow("inertia") << "staticAddedInertia"
                             << QString::fromUtf8("Zusatzmassenträgheitsmoment:");
    QTest::newRow("type 0") << "static1101"
                            << "Typ0:";
    QTest::newRow("type 3") << "static1105"
                            << "Typ3:";
}

void DialogTemplateTest::texts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    CTorvanelDlg dlg;
    auto* control = dlg.findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    } else {
        // Whatever isn't a label is taken for a push button, so rows may name only these two kinds
        // of control.
        QCOMPARE(qobject_cast<QPushButton*>(control)->text(), text);
    }
}

void DialogTemplateTest::radioGroups_data() {
    QTest::addColumn<int>("node");
    QTest::addColumn<QList<int>>("ids");
    // Codes 0 … 3 from the top; the groups of nodes 2, 6 and 10 end at controls of other kinds.
    const QList<QList<int>> groups = {
        {1016, 1025, 1026, 1027}, {1031, 1033, 1034, 1035}, {1036, 1037, 1038, 1039},
        {1044, 1045, 1046, 1047}, {1048, 1049, 1050, 1051}, {1052, 1053, 1054, 1055},
        {1056, 1057, 1058, 1059}, {1065, 1066, 1067, 1068}, {1069, 1070, 1071, 1072},
        {1073, 1074, 1075, 1076}, {1077, 1078, 1079, 1080}};
    for (int j = 0; j < groups.size(); ++j) {
        QTest::addRow("node %d", j) << j << groups[j];
    }
}

void DialogTemplateTest::radioGroups() {
    QFETCH(int, node);
    QFETCH(QList<int>, ids);
    Q_UNUSED(node);
    // The template's own grouping is checked first, starting from the group's first id; the
    // window's button group is then compared with the same list.
    const std::vector<int> fromTemplate = RadioGroupIds(MainTemplate(), ids.front());
    QCOMPARE(QList<int>(fromTemplate.begin(), fromTemplate.end()), ids);

    CTorvanelDlg dlg;
    QButtonGroup* group =
        dlg.findChild<QRadioButton*>(QStringLiteral("radio%1").arg(ids[0]))->group();
    QVERIFY(group != nullptr);
    QVERIFY(group->exclusive());
    QCOMPARE(group->buttons().size(), ids.size());
    for (int code = 0; code < ids.size(); ++code) {
        // button() looks up by group id, not by position. Qt's automatic ids are negative, so this
        // holds only if the buttons were given the codes 0 to 3 from the top.
        QCOMPARE(group->button(code)->objectName(), QStringLiteral("radio%1").arg(ids[code]));
    }
}

void DialogTemplateTest::controlStyles() {
    CTorvanelDlg dlg;
    const QList<QLineEdit*> edits = dlg.findChildren<QLineEdit*>();
    // 10 lengths, 10 diameters, 11 masses and 11 moments of inertia.
    QCOMPARE(edits.size(), 42);
    for (QLineEdit* edit : edits) {
        QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(edit->hasFrame());
        // QLineEdit stops at 32767 characters unless told otherwise, so the limit has to be lifted
        // explicitly.
        QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
        QCOMPARE(edit->validator(), nullptr);
    }
    const QList<QPushButton*> buttons = dlg.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 2);
    for (QPushButton* button : buttons) {
        QVERIFY(!button->isDefault());
        // Qt switches autoDefault on for push buttons inside a QDialog. Left on, Return pressed in
        // a field could click a button.
        QVERIFY(!button->autoDefault());
    }
    // Four support types at each of 11 nodes.
    QCOMPARE(dlg.findChildren<QRadioButton*>().size(), 44);
}

void DialogTemplateTest::dialogs() {
    CTorvanelDlg main;
    QCOMPARE(main.windowTitle(), "Torvanel");
    // family() returns the requested name, not the font actually matched, so this passes where the
    // font isn't installed.
    QCOMPARE(main.font().family(), "MS Sans Serif");
    QCOMPARE(main.font().pointSize(), 8);
    QCOMPARE(main.size(), QSize(1065, 777));  // 710 × 478, before it is maximised

    CInfoDlg info;
    QCOMPARE(info.windowTitle(), QString::fromUtf8("Info über Torvanel"));
    QCOMPARE(info.size(), QSize(353, 89));  // 235 × 55
    auto* ok = info.findChild<QPushButton*>("button1");
    QVERIFY(ok != nullptr);
    QCOMPARE(ok->text(), "OK");
    // Unlike the main dialog's two buttons, this one is the default, so Return closes in on it
    // from anywhere in the dialog.
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->geometry(), QRect(267, 11, 75, 23));  // 178, 7, 50 × 14
    auto* icon = info.findChild<QLabel*>("iconInfo");
    QVERIFY(icon != nullptr);
    // Only the position is converted from dialog units; the icon keeps its 32 × 32 pixels, which
    // scaling would distort because the two factors differ.
    QCOMPARE(icon->geometry(), QRect(17, 28, 32, 32));  // 11, 17, sized to the icon
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
    QCOMPARE(info.findChild<QLabel*>("staticVersion")->text(), "Torvanel Version 1.0");
    QVERIFY(!info.findChild<QLabel*>("staticDescription")->text().isEmpty());
}

// Creates the QApplication that must exist before a widget is built, then runs the slots.
QTEST_MAIN(DialogTemplateTest)
#include "dialog_template_test.moc"
