// What the form says about the page: the calculate button emphasised while the results no
// longer belong to the inputs, and the inputs a run replaced marked until edited or accepted.

#include "app/input_markers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <array>
#include <memory>
#include <vector>

#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "form_test_support.h"

using namespace torvanel;
using namespace torvanel::test;

namespace {

// Every edit field of the form, and every group box around a support group.
std::vector<int> FieldIds() {
    std::vector<int> ids;
    ids.insert(ids.end(), lengthIds.begin(), lengthIds.end());
    ids.insert(ids.end(), diameterIds.begin(), diameterIds.end());
    ids.insert(ids.end(), massIds.begin(), massIds.end());
    ids.insert(ids.end(), inertiaIds.begin(), inertiaIds.end());
    return ids;
}
const std::vector<int> fieldIds = FieldIds();
const std::array<int, 11> groupBoxIds{1028, 1029, 1030, 1040, 1041, 1042,
                                      1043, 1060, 1061, 1062, 1063};

bool Marked(const QWidget* w) { return w->property(InputMarkers::replacedProperty).toBool(); }

}  // namespace

class InputMarkersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsCleanAndCurrent();
    void staleWhileInputsDiffer_data();
    void staleWhileInputsDiffer();
    void replacedFieldsMarkedUntilEditedOrAccepted();
    void partlyReadFieldsMarkedWithWhatWasIgnored_data();
    void partlyReadFieldsMarkedWithWhatWasIgnored();
    void replacedSupportsMarkedAsAWhole();
    void replacedSupportsThatHoldTheShaftAreNotCalledLoose();

private:
    QLineEdit* edit(int id) const {
        return m_dlg->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    }
    QRadioButton* radio(int id) const {
        return m_dlg->findChild<QRadioButton*>(QStringLiteral("radio%1").arg(id));
    }
    QGroupBox* box(int id) const {
        return m_dlg->findChild<QGroupBox*>(QStringLiteral("group%1").arg(id));
    }
    QPushButton* calculate() const { return m_dlg->findChild<QPushButton*>("button1003"); }
    // 1 while the calculate button is emphasised (default button, light yellow face) and says
    // why, 0 while it is neither, -1 for one without the other.
    int stale() const {
        const bool emphasised =
            calculate()->isDefault() &&
            calculate()->palette().color(QPalette::Button) == InputMarkers::staleColor;
        const bool explained =
            calculate()->toolTip() ==
            QString::fromUtf8("Die Ergebnisse gehören nicht mehr zu den Eingaben");
        if (emphasised != explained) return -1;
        return emphasised ? 1 : 0;
    }
    void typeInto(int id, const QString& text) { TypeInto(*m_dlg, id, text); }
    void run() { QTest::mouseClick(calculate(), Qt::LeftButton); }
    // The colour the window shows a few pixels inside a control's left edge, away from its
    // text and frame.
    QColor shownInside(const QWidget* w) const {
        const QImage picture = m_dlg->grab().toImage();
        const QPoint at = w->geometry().topLeft() + QPoint(4, w->height() / 2);
        return picture.pixelColor(at * picture.devicePixelRatio());
    }

    std::unique_ptr<CTorvanelDlg> m_dlg;
};

void InputMarkersTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
}

void InputMarkersTest::init() {
    m_dlg = StartDialog();
    QVERIFY(m_dlg != nullptr);
}

void InputMarkersTest::cleanup() { m_dlg.reset(); }

void InputMarkersTest::startsCleanAndCurrent() {
    QCOMPARE(stale(), 0);
    for (int id : fieldIds) QVERIFY2(!Marked(edit(id)), qPrintable(QString::number(id)));
    for (int id : groupBoxIds) QVERIFY(!Marked(box(id)));
    QVERIFY(calculate()->toolTip().isEmpty());
}

enum class Change { Type, Click };

void InputMarkersTest::staleWhileInputsDiffer_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stale");
    QTest::newRow("new length") << int(Change::Type) << 1004 << "250" << true;
    QTest::newRow("new inertia") << int(Change::Type) << 1102 << "0.5" << true;
    // A run would compute with exactly the same values: the page still belongs to them.
    QTest::newRow("same length, other text") << int(Change::Type) << 1004 << "100" << false;
    QTest::newRow("support that stands") << int(Change::Click) << 1049 << "" << true;
    // The run would fall back to what the page was calculated with, but the form shows
    // something else: the run would change the form.
    QTest::newRow("text a run replaces by the value used")
        << int(Change::Type) << 1013 << "abc" << true;
    QTest::newRow("supports the rule would reset to the ones used")
        << int(Change::Click) << 1016 << "" << true;
}

void InputMarkersTest::staleWhileInputsDiffer() {
    QFETCH(int, how);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, stale);
    QString before;
    if (Change(how) == Change::Type) {
        before = edit(id)->text();
        typeInto(id, text);
    } else {
        QTest::mouseClick(radio(id), Qt::LeftButton);
        QVERIFY(radio(id)->isChecked());
    }
    QCOMPARE(this->stale(), stale ? 1 : 0);

    if (stale && Change(how) == Change::Type) {
        // Typed back to what was calculated: current again without a run.
        typeInto(id, before);
        QCOMPARE(this->stale(), 0);
        typeInto(id, text);
        QCOMPARE(this->stale(), 1);
    }
    run();
    QCOMPARE(this->stale(), 0);
    QVERIFY(calculate()->toolTip().isEmpty());
}

void InputMarkersTest::partlyReadFieldsMarkedWithWhatWasIgnored_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // the value the rules give, written back
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("decimal comma in a length")
        << 1001 << "12,5"
        << "12.00"
        << QString::fromUtf8(
               "„,5“ wurde nicht gelesen: das Dezimalzeichen ist der Punkt. "
               "Eingegeben: „12,5“, gelesen: 12.");
    QTest::newRow("unit after a diameter")
        << 1013 << "25mm"
        << "25.00"
        << QString::fromUtf8(
               "„mm“ wurde nicht gelesen: gelesen wird nur die Zahl am Anfang des "
               "Textes. Eingegeben: „25mm“, gelesen: 25.");
    QTest::newRow("decimal comma in a mass")
        << 1032 << "0,25"
        << "0.00"
        << QString::fromUtf8(
               "„,25“ wurde nicht gelesen: das Dezimalzeichen ist der Punkt. "
               "Eingegeben: „0,25“, gelesen: 0.");
    QTest::newRow("no number in an inertia")
        << 1102 << "viel"
        << "0.00"
        << QString::fromUtf8(
               "„viel“ wurde nicht gelesen: der Text beginnt mit keiner Zahl und "
               "wird als 0 gelesen.");
}

// A text kept by the rules but read only in part keeps the value the rules give, and its field
// says what was ignored, until it is edited or a run reads all of it; a text read whole, blanks
// around it included, is not marked.
void InputMarkersTest::partlyReadFieldsMarkedWithWhatWasIgnored() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);
    const QColor plain = shownInside(edit(id));
    typeInto(id, typed);
    typeInto(1004, " 250 ");
    run();
    QCOMPARE(edit(id)->text(), shown);
    QVERIFY(edit(id)->property(InputMarkers::partlyReadProperty).toBool());
    QVERIFY(!Marked(edit(id)));
    QCOMPARE(edit(id)->toolTip(), toolTip);
    QCOMPARE(shownInside(edit(id)), InputMarkers::partlyReadColor);
    QVERIFY(!edit(1004)->property(InputMarkers::partlyReadProperty).toBool());
    QVERIFY(edit(1004)->toolTip().isEmpty());

    // The next run reads what it wrote back whole: the mark goes.
    run();
    QVERIFY(!edit(id)->property(InputMarkers::partlyReadProperty).toBool());
    QVERIFY(edit(id)->toolTip().isEmpty());
    QCOMPARE(shownInside(edit(id)), plain);

    // So does an edit.
    typeInto(id, typed);
    run();
    QVERIFY(edit(id)->property(InputMarkers::partlyReadProperty).toBool());
    typeInto(id, shown);
    QVERIFY(!edit(id)->property(InputMarkers::partlyReadProperty).toBool());
    QCOMPARE(shownInside(edit(id)), plain);
}

void InputMarkersTest::replacedFieldsMarkedUntilEditedOrAccepted() {
    const QColor plain = shownInside(edit(1001));
    typeInto(1001, "abc");  // length of element 1
    typeInto(1013, "0");    // diameter of element 1
    typeInto(1032, "-1");   // mass of node 1
    typeInto(1102, "");     // inertia of node 11: empty is 0 and stands
    typeInto(1004, "250");  // a good length
    run();

    QCOMPARE(edit(1001)->text(), "100.00");
    for (int id : fieldIds) {
        const bool replaced = id == 1001 || id == 1013 || id == 1032;
        QCOMPARE(Marked(edit(id)), replaced);
        QCOMPARE(edit(id)->toolTip().isEmpty(), !replaced);
    }
    QCOMPARE(edit(1001)->toolTip(),
             QString::fromUtf8("Ersetzt durch den Vorgabewert 100.00 mm: „abc“ wird als 0 gelesen, "
                               "eine Länge muss aber größer als 0.01 mm sein."));
    QCOMPARE(
        edit(1013)->toolTip(),
        QString::fromUtf8("Ersetzt durch den Vorgabewert 20.00 mm: „0“ wird als 0 gelesen, ein "
                          "Durchmesser muss aber größer als 0.01 mm sein."));
    QCOMPARE(edit(1032)->toolTip(),
             QString::fromUtf8("Ersetzt durch den Vorgabewert 0.00 kg: „-1“ wird als -1 gelesen, "
                               "eine Zusatzmasse darf aber nicht negativ sein."));
    QCOMPARE(shownInside(edit(1001)), InputMarkers::replacedColor);
    QCOMPARE(shownInside(edit(1004)), plain);

    // Editing a field takes its mark away; the others keep theirs.
    typeInto(1001, "120");
    QVERIFY(!Marked(edit(1001)));
    QVERIFY(edit(1001)->toolTip().isEmpty());
    QCOMPARE(shownInside(edit(1001)), plain);
    QVERIFY(Marked(edit(1013)));
    QVERIFY(Marked(edit(1032)));

    // The next run accepts the defaults it wrote: no mark is left.
    run();
    for (int id : fieldIds) QVERIFY2(!Marked(edit(id)), qPrintable(QString::number(id)));
    QCOMPARE(shownInside(edit(1013)), plain);
}

void InputMarkersTest::replacedSupportsMarkedAsAWhole() {
    const QColor grey = shownInside(box(1041));
    QTest::mouseClick(radio(1016), Qt::LeftButton);  // node 1 free
    QTest::mouseClick(radio(1078), Qt::LeftButton);  // node 11 keeps Typ1: score 1
    run();

    QCOMPARE(m_dlg->form().m_supportChoice, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    for (int id : groupBoxIds) {
        QVERIFY(Marked(box(id)));
        QCOMPARE(box(id)->toolTip(),
                 QString::fromUtf8("Ersetzt durch die Vorgabe (Knoten 1 und 11 Typ1, alle anderen "
                                   "Typ0): die Eingaberegel verlangt, dass an mindestens zwei "
                                   "Knoten die Durchsenkung festgehalten ist (Typ1 oder Typ3; ein "
                                   "Knoten mit Typ3 zählt doppelt)."));
    }
    QCOMPARE(radio(1049)->toolTip(), box(1041)->toolTip());  // hovering a button says it too
    QCOMPARE(shownInside(box(1041)), InputMarkers::replacedColor);
    for (int id : fieldIds) QVERIFY(!Marked(edit(id)));

    // A new choice in one group takes that group's mark away.
    QTest::mouseClick(radio(1051), Qt::LeftButton);  // node 5 fixed
    QVERIFY(!Marked(box(1041)));
    QVERIFY(radio(1049)->toolTip().isEmpty());
    QCOMPARE(shownInside(box(1041)), grey);
    QVERIFY(Marked(box(1028)));

    run();  // node 5 fixed and both ends Typ1 stand
    for (int id : groupBoxIds) QVERIFY(!Marked(box(id)));
    QCOMPARE(m_dlg->form().m_supportChoice, (std::vector<int>{1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1}));
}

// Deflection held at one end and slope at the other holds the shaft, yet the rule replaces it:
// the tooltip names the rule and does not call the supports loose.
void InputMarkersTest::replacedSupportsThatHoldTheShaftAreNotCalledLoose() {
    QTest::mouseClick(radio(1079), Qt::LeftButton);  // node 11 Typ2, node 1 keeps Typ1
    run();
    QCOMPARE(m_dlg->form().m_supportChoice, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    const QString tip = box(groupBoxIds.front())->toolTip();
    QVERIFY(tip.contains(QString::fromUtf8("die Eingaberegel verlangt")));
    QVERIFY2(!tip.contains(QString::fromUtf8("halten den Balken nicht")), qPrintable(tip));
}

QTEST_MAIN(InputMarkersTest)
#include "input_markers_test.moc"
