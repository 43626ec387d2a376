// The "Wellenmodell" dialog as a user meets it on an 800 × 600 screen: its controls carry every
// option, the material list and fields follow each other, "Standard" gives back the original
// model, OK and "Übernehmen" reach the form and calculate, Cancel and Escape change nothing, it
// works from the keyboard alone and fits the screen; the options count as part of the design;
// the window names the extended options in use under its buttons.

#include "app/model_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <string>

#include "app/dialog_template.h"
#include "app/disc_dialog.h"
#include "app/form_scaling.h"
#include "app/input_markers.h"
#include "app/torvanel_app.h"
#include "design/design_file.h"
#include "dialog_fixture.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "render/qt_page_painter.h"

Q_DECLARE_METATYPE(torvanel::ModelOptions)

using namespace torvanel;
using torvanel::test::WhileModal;

namespace {

ModelOptions Options(const std::function<void(ModelOptions&)>& change) {
    ModelOptions options;
    change(options);
    return options;
}

// An option of every kind away from the original model, with a material of its own name.
ModelOptions EveryOption() {
    return Options([](ModelOptions& o) {
        o.theory = BeamTheory::Timoshenko;
        o.materialName = "42CrMo4";
        o.youngsModulusText = "212000";
        o.densityText = "7800.5";
        o.poissonRatioText = "0.29";
        o.boreText[0] = "8";
        o.boreText[9] = "abc";
        o.radialStiffnessText[0] = "1e5";
        o.tiltingStiffnessText[10] = "250";
        o.polarInertiaText[5] = "0.0247";
        o.subdivision = 8;
        o.modes = 10;
    });
}

// Presses a key where the focus is now, as a keyboard does, and lets what it started happen (a
// table ends an edit with a queued call).
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents();
}

void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

template <typename T>
T* Child(const QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class ModelDialogTest : public DialogFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { m_dlg.reset(); }

    void noticeNamesWhatARunTakesDifferently_data();
    void noticeNamesWhatARunTakesDifferently();
    void controlsCarryEveryOption();
    void materialListAndFieldsFollowEachOther();
    void standardGivesBackTheOriginalModel();
    void keyboardAloneReachesTheForm();
    void tabOrderFollowsTheDialog();
    void cancelAndEscapeChangeNothing_data();
    void cancelAndEscapeChangeNothing();
    void applyCalculatesAndStaysOpen();
    void undoTakesTheDialogsChangeBack();
    void optionsArePartOfTheDesign();
    void optionsSurviveSaveAndReopen();
    void fitsTheSmallScreen();
    void noticeStandsUnderTheButtons();
    void replacedTextsAreMarked();
    void partlyReadTextsAreMarked();
    void standardGivesBackTheOriginalPage();
    void springsThatHoldTheShaftLeaveTheSupportsUnmarked();
    void discHelperFillsTheNode();
    void discHelperStartsAtTheChosenNodeRow();

private:
    // Ctrl+M on the main window; `act` works the dialog that opens. False if none opened.
    // Activation moves between the windows with events of its own (the style shares it between
    // a dialog and its parent, so neither window's isActiveWindow tells): keys go only to the
    // window that really is the active one.
    bool WithModelDialog(const std::function<void(ModelDialog&)>& act) {
        const auto active = [](const QWidget* window) {
            return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
        };
        m_dlg->activateWindow();
        if (!active(m_dlg.get())) return false;
        return WhileModal<ModelDialog>(
            [this] { QTest::keyClick(edit(1001), Qt::Key_M, Qt::ControlModifier); },
            [&act, &active](ModelDialog& dialog) {
                QVERIFY(active(&dialog));
                act(dialog);
            });
    }
    QLabel* notice() const { return Child<QLabel>(*m_dlg, "modelNotice"); }
};

void ModelDialogTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
    CTorvanelApp::LoadQtTranslations(*qApp);
}

void ModelDialogTest::noticeNamesWhatARunTakesDifferently_data() {
    QTest::addColumn<ModelOptions>("options");
    QTest::addColumn<QString>("notice");
    const QString prefix = QStringLiteral("Erweitertes Wellenmodell: ");
    QTest::newRow("original model") << ModelOptions{} << QString();
    QTest::newRow("steel in other spellings and names") << Options([](ModelOptions& o) {
        o.materialName = "S355";
        o.youngsModulusText = "210000";
        o.densityText = " 7850";
        o.poissonRatioText = "0.3";
    }) << QString();
    QTest::newRow("Timoshenko") << Options([](ModelOptions& o) {
        o.theory = BeamTheory::Timoshenko;
    }) << prefix + "Timoshenko";
    QTest::newRow("preset by its values") << Options([](ModelOptions& o) {
        o.youngsModulusText = "70000.00";
        o.densityText = "2700.00";
        o.poissonRatioText = "0.33";
    }) << prefix + "Aluminium";
    QTest::newRow("free material") << Options([](ModelOptions& o) {
        o.materialName = "Benutzerdefiniert";
        o.densityText = " 7000 ";
    }) << prefix + QString::fromUtf8("E 210000.00 N/mm², ρ 7000 kg/m³, ν 0.30");
    QTest::newRow("mesh") << Options([](ModelOptions& o) { o.subdivision = 8; })
                          << prefix + "8 Teilelemente";
    QTest::newRow("one mode") << Options([](ModelOptions& o) { o.modes = 1; })
                              << prefix + "1 Eigenform";
    QTest::newRow("ten modes") << Options([](ModelOptions& o) { o.modes = 10; })
                               << prefix + "10 Eigenformen";
    QTest::newRow("one bore") << Options([](ModelOptions& o) { o.boreText[2] = "5"; })
                              << prefix + "Bohrung in Element 3";
    QTest::newRow("three bores") << Options([](ModelOptions& o) {
        o.boreText[0] = o.boreText[1] = o.boreText[9] = "5";
    }) << prefix + "Bohrungen in Element 1, 2 und 10";
    QTest::newRow("every bore") << Options([](ModelOptions& o) { for (auto& text : o.boreText) text = std::string("12"); })
                                << prefix + "Bohrungen in allen Elementen";
    QTest::newRow("bores in a run of elements") << Options([](ModelOptions& o) {
        o = StartupForm(100).m_modelOptions;
        for (std::size_t i = 20; i < 80; ++i) o.boreText[i] = std::string("8");
    }) << prefix + "100 Wellenabschnitte, Bohrungen in Element 21-80";
    QTest::newRow("one section") << StartupForm(1).m_modelOptions
                                 << prefix + "1 Wellenabschnitt";
    QTest::newRow("one spring") << Options([](ModelOptions& o) {
        o.tiltingStiffnessText[5] = "100";
    }) << prefix + "Feder an Knoten 6";
    QTest::newRow("springs of either kind") << Options([](ModelOptions& o) {
        o.radialStiffnessText[0] = "1e5";
        o.tiltingStiffnessText[10] = "100";
        o.radialStiffnessText[10] = "1e5";
    }) << prefix + "Federn an Knoten 1 und 11";
    QTest::newRow("discs") << Options([](ModelOptions& o) {
        o.polarInertiaText[3] = o.polarInertiaText[7] = "0.0247";
    }) << prefix + QString::fromUtf8("polare Trägheitsmomente an Knoten 4 und 8");
    QTest::newRow("all together, in a fixed order")
        << Options([](ModelOptions& o) {
               o.modes = 8;
               o.radialStiffnessText[0] = "1e5";
               o.boreText[3] = "5";
               o.subdivision = 4;
               o.youngsModulusText = "110000";
               o.densityText = "4430";
               o.poissonRatioText = "0.34";
               o.theory = BeamTheory::Timoshenko;
           })
        << prefix +
               "Timoshenko, Titan, 4 Teilelemente, 8 Eigenformen, Bohrung in Element 4, "
               "Feder an Knoten 1";
}

void ModelDialogTest::noticeNamesWhatARunTakesDifferently() {
    QFETCH(ModelOptions, options);
    QFETCH(QString, notice);
    QCOMPARE(ExtendedModelNotice(options), notice);
}

// What the dialog is given it shows and gives back unchanged, texts exactly as they are (the run
// judges them) and a material name of the design's own.
void ModelDialogTest::controlsCarryEveryOption() {
    const ModelOptions options = EveryOption();
    ModelDialog dialog(options);
    QVERIFY(Child<QRadioButton>(dialog, "timoshenkoRadio")->isChecked());
    QCOMPARE(Child<QComboBox>(dialog, "materialBox")->currentText(), "Benutzerdefiniert");
    QCOMPARE(Child<QLineEdit>(dialog, "densityEdit")->text(), "7800.5");
    QCOMPARE(Child<QTableWidget>(dialog, "boreTable")->item(9, 0)->text(), "abc");
    QCOMPARE(Child<QTableWidget>(dialog, "stiffnessTable")->item(10, 1)->text(), "250");
    QCOMPARE(Child<QTableWidget>(dialog, "stiffnessTable")->item(5, 2)->text(), "0.0247");
    QCOMPARE(Child<QSpinBox>(dialog, "subdivisionBox")->value(), 8);
    QCOMPARE(Child<QSpinBox>(dialog, "modesBox")->value(), 10);
    QVERIFY(dialog.options() == options);

    dialog.SetOptions(ModelOptions{});
    QVERIFY(dialog.options() == ModelOptions{});
    QCOMPARE(Child<QComboBox>(dialog, "materialBox")->currentText(), "Stahl");
}

void ModelDialogTest::materialListAndFieldsFollowEachOther() {
    ModelDialog dialog(ModelOptions{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* list = Child<QComboBox>(dialog, "materialBox");
    auto* modulus = Child<QLineEdit>(dialog, "youngsModulusEdit");
    QCOMPARE(list->count(), 5);

    // A preset chosen by key fills the three fields as a run writes them.
    list->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    QCOMPARE(list->currentText(), "Aluminium");
    QCOMPARE(modulus->text(), "70000.00");
    QCOMPARE(Child<QLineEdit>(dialog, "densityEdit")->text(), "2700.00");
    QCOMPARE(Child<QLineEdit>(dialog, "poissonRatioEdit")->text(), "0.33");
    QCOMPARE(dialog.options().materialName, "Aluminium");

    // Another value makes the material free; typing a preset's values back names it again.
    modulus->setFocus();
    modulus->selectAll();
    Type("71000");
    QCOMPARE(list->currentText(), "Benutzerdefiniert");
    QCOMPARE(dialog.options().materialName, "Benutzerdefiniert");
    QCOMPARE(dialog.options().youngsModulusText, "71000");
    modulus->selectAll();
    Type("70000");
    QCOMPARE(list->currentText(), "Aluminium");

    // "Benutzerdefiniert" keeps the values for the user to change.
    list->setFocus();
    Press(Qt::Key_End);
    QCOMPARE(list->currentText(), "Benutzerdefiniert");
    QCOMPARE(modulus->text(), "70000");
}

void ModelDialogTest::standardGivesBackTheOriginalModel() {
    ModelDialog dialog(EveryOption());
    QSignalSpy applied(&dialog, &ModelDialog::applied);
    QTest::mouseClick(Child<QPushButton>(dialog, "standardButton"), Qt::LeftButton);
    QVERIFY(dialog.options() == ModelOptions{});
    QCOMPARE(Child<QComboBox>(dialog, "materialBox")->currentText(), "Stahl");
    QCOMPARE(applied.count(), 0);  // handed over only by OK or "Übernehmen"
}

// Hollow aluminium on springs with Timoshenko's theory, eight sub-elements and eight modes,
// typed without a mouse; Enter is OK.
void ModelDialogTest::keyboardAloneReachesTheForm() {
    startDialog();
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(dialog, "eulerBernoulliRadio"));
        Press(Qt::Key_Down);  // the other theory
        Press(Qt::Key_W, Qt::AltModifier);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_L, Qt::AltModifier);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("8");
        Press(Qt::Key_F, Qt::AltModifier);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type("8");
        // A typed key edits the current cell; Enter ends the edit, an arrow moves on.
        Press(Qt::Key_O, Qt::AltModifier);
        Type("12");
        Press(Qt::Key_Return);
        Press(Qt::Key_Down);
        Type("10");
        Press(Qt::Key_Return);
        Press(Qt::Key_G, Qt::AltModifier);
        Type("5000");
        Press(Qt::Key_Return);
        Press(Qt::Key_Right);
        Type("300");
        Press(Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        Press(Qt::Key_Return);  // OK
        QVERIFY(!dialog.isVisible());
    }));
    // The run may write the texts back in its normal form; they still read as typed.
    const ModelOptions& got = m_dlg->form().m_modelOptions;
    QCOMPARE(got.theory, BeamTheory::Timoshenko);
    QCOMPARE(got.materialName, "Aluminium");
    QCOMPARE(ReadNumber(got.youngsModulusText), 70000.0);
    QCOMPARE(ReadNumber(got.boreText[0]), 12.0);
    QCOMPARE(ReadNumber(got.boreText[1]), 10.0);
    QCOMPARE(ReadNumber(got.radialStiffnessText[0]), 5000.0);
    QCOMPARE(ReadNumber(got.tiltingStiffnessText[0]), 300.0);
    QCOMPARE(ReadNumber(got.boreText[2]), 0.0);
    QCOMPARE(got.subdivision, 8);
    QCOMPARE(got.modes, 8);
    QVERIFY(notice()->isVisible());
}

// Tab runs down the left column, through the material, the two tables (without stopping in
// every cell), the disc helper's button and the buttons, and round again.
void ModelDialogTest::tabOrderFollowsTheDialog() {
    ModelDialog dialog(ModelOptions{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QStringList expected{"eulerBernoulliRadio", "subdivisionBox",    "modesBox",
                               "materialBox",         "youngsModulusEdit", "densityEdit",
                               "poissonRatioEdit",    "boreTable",         "stiffnessTable",
                               "discButton",          "standardButton",    "okButton",
                               "cancelButton",        "applyButton",       "eulerBernoulliRadio"};
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int k = 1; k < expected.size(); ++k) {
        Press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A spin box's line edit has the focus on its behalf.
        if (focus->parentWidget() && qobject_cast<QSpinBox*>(focus->parentWidget())) {
            focus = focus->parentWidget();
        }
        visited << focus->objectName();
    }
    QCOMPARE(visited, expected);
}

void ModelDialogTest::cancelAndEscapeChangeNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Abbrechen") << false;
}

void ModelDialogTest::cancelAndEscapeChangeNothing() {
    QFETCH(bool, escape);
    startDialog();
    const InputForm before = m_dlg->form();
    typeInto(1001, "250");  // a run would write it back as "250.00"
    QVERIFY(WithModelDialog([escape](ModelDialog& dialog) {
        Child<QSpinBox>(dialog, "modesBox")->setValue(7);
        Child<QRadioButton>(dialog, "timoshenkoRadio")->setChecked(true);
        if (escape) {
            Press(Qt::Key_Escape);
        } else {
            QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
    }));
    QVERIFY(m_dlg->form() == before);
    QCOMPARE(edit(1001)->text(), "250");  // not calculated
    QVERIFY(!notice()->isVisible());
}

// "Übernehmen" hands the options over and calculates as "Berechnung ausführen" does, with the
// form's typed texts; the dialog stays open showing what the run wrote back. Cancel afterwards
// keeps what was applied.
void ModelDialogTest::applyCalculatesAndStaysOpen() {
    startDialog();
    typeInto(1001, "250");
    QVERIFY(WithModelDialog([this](ModelDialog& dialog) {
        Child<QSpinBox>(dialog, "modesBox")->setValue(5);
        QTest::mouseClick(Child<QPushButton>(dialog, "applyButton"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_dlg->form().m_modelOptions.modes, 5);
        QCOMPARE(edit(1001)->text(), "250.00");  // the run has been
        QVERIFY(dialog.options() == m_dlg->form().m_modelOptions);
        QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    }));
    QCOMPARE(m_dlg->form().m_modelOptions.modes, 5);
    QVERIFY(notice()->isVisible());
}

// The options, the discs' fields and the run's write-back are one step: undo brings back the
// original model and the text typed before the run replaced it.
void ModelDialogTest::undoTakesTheDialogsChangeBack() {
    startDialog();
    typeInto(1001, "abc");
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        Child<QSpinBox>(dialog, "modesBox")->setValue(5);
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    QCOMPARE(edit(1001)->text(), "100.00");
    const InputForm changed = m_dlg->ControlsForm();
    QCOMPARE(changed.m_modelOptions.modes, 5);
    QVERIFY(notice()->isVisible());

    // Shortcuts go to the active window, which offscreen no closing dialog hands back.
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    QTest::keyClick(edit(1001), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit(1001)->text(), "abc");
    QVERIFY(m_dlg->ControlsForm().m_modelOptions == ModelOptions{});
    QVERIFY(!notice()->isVisible());
    QVERIFY(m_dlg->isWindowModified());
    QTest::keyClick(edit(1001), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_dlg->ControlsForm(), changed);
    // The dialog shows the options the form holds now.
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        QCOMPARE(Child<QSpinBox>(dialog, "modesBox")->value(), 5);
        QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    }));
}

// Changed options mark the title and are asked about before the window ends; saving clears the
// marker, and going back to the saved options clears it too.
void ModelDialogTest::optionsArePartOfTheDesign() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    startDialog();
    QVERIFY(!m_dlg->isWindowModified());
    const auto setModes = [this](int modes) {
        QVERIFY(WithModelDialog([modes](ModelDialog& dialog) {
            Child<QSpinBox>(dialog, "modesBox")->setValue(modes);
            QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        }));
    };
    setModes(6);
    QVERIFY(m_dlg->isWindowModified());
    QVERIFY(m_dlg->document().IsModified());
    QVERIFY(m_dlg->ControlsForm().m_modelOptions.modes == 6);

    // The question before the window ends; "Abbrechen" keeps it open.
    m_dialogs->answer = SaveChangesAnswer::Cancel;
    endDialog(EndBy::Escape);
    QCOMPARE(m_dialogs->asked, QStringList{"question"});
    QVERIFY(m_dlg->isVisible());

    m_dialogs->saveChoice = {dir.filePath("welle.json"), DesignFileFilter()};
    QVERIFY(m_dlg->document().SaveAs());
    QVERIFY(!m_dlg->isWindowModified());
    setModes(3);
    QVERIFY(m_dlg->isWindowModified());
    setModes(6);
    QVERIFY(!m_dlg->isWindowModified());
}

// Written into the design file and read back with it, once the file carries the model.
void ModelDialogTest::optionsSurviveSaveAndReopen() {
    InputForm probe;
    probe.m_modelOptions.modes = 6;
    if (WriteDesign(probe).find("\"model\"") == std::string::npos) {
        QSKIP("The design file does not carry the model's options yet.");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("hohlwelle.json");
    startDialog();
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        dialog.SetOptions(EveryOption());
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    const ModelOptions calculated = m_dlg->form().m_modelOptions;
    m_dialogs->saveChoice = {file, DesignFileFilter()};
    QVERIFY(m_dlg->document().SaveAs());

    startDialog(file);
    QVERIFY(m_dlg->form().m_modelOptions == calculated);
    QVERIFY(!m_dlg->isWindowModified());
    QVERIFY(notice()->isVisible());
    QVERIFY(WithModelDialog([&calculated](ModelDialog& dialog) {
        QVERIFY(dialog.options() == calculated);
        Press(Qt::Key_Escape);
    }));
}

// On an 800 × 600 screen the dialog with its frame lies on the screen, and shows everything
// without scrolling.
void ModelDialogTest::fitsTheSmallScreen() {
    startDialog();
    QCOMPARE(m_dlg->screen()->size(), QSize(800, 600));
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        const QRect available = dialog.screen()->availableGeometry();
        QVERIFY2(available.contains(dialog.frameGeometry()),
                 qPrintable(QStringLiteral("%1 × %2")
                                .arg(dialog.frameGeometry().width())
                                .arg(dialog.frameGeometry().height())));
        auto* scroll = Child<QScrollArea>(dialog, "modelScrollArea");
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        // Every row of both tables is shown whole.
        for (const char* name : {"boreTable", "stiffnessTable"}) {
            auto* table = Child<QTableWidget>(dialog, name);
            const int last = table->rowCount() - 1;
            QVERIFY2(table->rowViewportPosition(last) + table->rowHeight(last) <=
                         table->viewport()->height(),
                     name);
        }
        Press(Qt::Key_Escape);
    }));
}

// Hidden with the original model; under the buttons at the form's factor, clear of every
// control, shortened to its band with the full text in its tool tip, with extended options.
void ModelDialogTest::noticeStandsUnderTheButtons() {
    startDialog();
    QVERIFY(!notice()->isVisible());
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        ModelOptions options = EveryOption();
        for (auto& text : options.boreText) text = std::string("5");
        dialog.SetOptions(options);
        Press(Qt::Key_Return);
    }));
    QLabel* label = notice();
    QVERIFY(label->isVisible());
    const QString full = ExtendedModelNotice(m_dlg->form().m_modelOptions);
    QVERIFY(label->toolTip().startsWith(full));
    QVERIFY(label->text().endsWith(QChar(0x2026)));  // too long for the band at this size
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());

    const auto* scaling = Child<FormScaling>(*m_dlg, "formScaling");
    QVERIFY(scaling->factor() < 1.0);
    QCOMPARE(label->geometry(), scaling->pageTransform().mapRect(QRect(11, 148, 541, 15)));
    const QRect calculate = button(1003)->geometry();
    QVERIFY(label->geometry().top() >= button(1000)->geometry().bottom());
    QCOMPARE(label->geometry().left(), calculate.left());
    for (const ControlTemplate& c : MainTemplate().controls) {
        const auto* control = m_dlg->findChild<QWidget*>(ControlObjectName(c));
        QVERIFY2(!control->geometry().intersects(label->geometry()),
                 qPrintable(control->objectName()));
    }

    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        QTest::mouseClick(Child<QPushButton>(dialog, "standardButton"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    QVERIFY(!label->isVisible());
}

namespace {

bool Marked(const QWidget* widget) {
    return widget->property(InputMarkers::replacedProperty).toBool();
}
bool CellMarked(const QTableWidget* table, int row, int column) {
    return table->item(row, column)->data(ModelDialog::replacedRole).toBool();
}

}  // namespace

// A text the input rules replace is marked in the dialog as on the main form, with what was
// typed and what was used; an edit takes the mark away, and the next run judges again.
// Texts the rules keep but read only in part ("7850,5" as 7850) keep the value and say what was
// not read, in the fields and the cells; a text read whole is not marked.
void ModelDialogTest::partlyReadTextsAreMarked() {
    startDialog();
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        auto* density = Child<QLineEdit>(dialog, "densityEdit");
        auto* poisson = Child<QLineEdit>(dialog, "poissonRatioEdit");
        auto* bores = Child<QTableWidget>(dialog, "boreTable");
        auto* springs = Child<QTableWidget>(dialog, "stiffnessTable");
        density->setText("7850,5");
        poisson->setText("0.29");
        bores->item(1, 0)->setText("5 mm");
        springs->item(4, 2)->setText("0,02");
        QTest::mouseClick(Child<QPushButton>(dialog, "applyButton"), Qt::LeftButton);

        QCOMPARE(density->text(), "7850.00");
        QVERIFY(density->property(InputMarkers::partlyReadProperty).toBool());
        QCOMPARE(density->palette().color(QPalette::Base), InputMarkers::partlyReadColor);
        QVERIFY2(density->toolTip().startsWith(QString::fromUtf8(
                     "„,5“ wurde nicht gelesen: das Dezimalzeichen ist der Punkt")),
                 qPrintable(density->toolTip()));
        QVERIFY(!poisson->property(InputMarkers::partlyReadProperty).toBool());
        QVERIFY(poisson->toolTip().isEmpty());
        QCOMPARE(bores->item(1, 0)->text(), "5.00");
        QCOMPARE(bores->item(1, 0)->background().color(), InputMarkers::partlyReadColor);
        QVERIFY(
            bores->item(1, 0)->toolTip().contains(QString::fromUtf8("„mm“ wurde nicht gelesen")));
        QCOMPARE(springs->item(4, 2)->background().color(), InputMarkers::partlyReadColor);
        QVERIFY(springs->item(4, 2)->toolTip().contains(
            QString::fromUtf8("„,02“ wurde nicht gelesen: das Dezimalzeichen ist der Punkt")));
        QVERIFY(springs->item(4, 1)->toolTip().isEmpty());

        // Written back whole, the next run leaves them unmarked.
        QTest::mouseClick(Child<QPushButton>(dialog, "applyButton"), Qt::LeftButton);
        QVERIFY(!density->property(InputMarkers::partlyReadProperty).toBool());
        QVERIFY(bores->item(1, 0)->toolTip().isEmpty());
        dialog.reject();
    }));
}

void ModelDialogTest::replacedTextsAreMarked() {
    startDialog();
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        auto* youngs = Child<QLineEdit>(dialog, "youngsModulusEdit");
        auto* density = Child<QLineEdit>(dialog, "densityEdit");
        auto* poisson = Child<QLineEdit>(dialog, "poissonRatioEdit");
        auto* bores = Child<QTableWidget>(dialog, "boreTable");
        auto* springs = Child<QTableWidget>(dialog, "stiffnessTable");
        auto* apply = Child<QPushButton>(dialog, "applyButton");
        youngs->setText("abc");
        density->setText("2700");
        poisson->setText("0.5");
        bores->item(2, 0)->setText("20");  // not below the start-up diameter of 20 mm
        bores->item(3, 0)->setText("8");
        springs->item(0, 0)->setText("-5");
        springs->item(10, 1)->setText("250");
        QTest::mouseClick(apply, Qt::LeftButton);

        QVERIFY(Marked(youngs));
        QCOMPARE(youngs->text(), "210000.00");
        QCOMPARE(youngs->palette().color(QPalette::Base), InputMarkers::replacedColor);
        QCOMPARE(youngs->toolTip(),
                 QString::fromUtf8("Ersetzt durch den Vorgabewert 210000.00 N/mm²: „abc“ wird "
                                   "als 0 gelesen, ein E-Modul muss aber größer als 0 sein."));
        QVERIFY(!Marked(density));
        QVERIFY(Marked(poisson));
        QCOMPARE(poisson->text(), "0.30");
        QVERIFY(CellMarked(bores, 2, 0));
        QCOMPARE(bores->item(2, 0)->text(), "0.00");
        QCOMPARE(bores->item(2, 0)->background().color(), InputMarkers::replacedColor);
        QVERIFY(bores->item(2, 0)->toolTip().contains("kleiner als der Durchmesser"));
        QVERIFY(!CellMarked(bores, 3, 0));
        QVERIFY(CellMarked(springs, 0, 0));
        QVERIFY(springs->item(0, 0)->toolTip().contains(QString::fromUtf8("„-5“ wird als -5")));
        QVERIFY(!CellMarked(springs, 0, 1));
        QVERIFY(!CellMarked(springs, 10, 1));

        // Editing takes the mark; a run that keeps the new text leaves it off, one that
        // replaces it again marks it again.
        youngs->setText("70000");
        QVERIFY(!Marked(youngs));
        QCOMPARE(youngs->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
        bores->item(2, 0)->setText("10");
        QVERIFY(!CellMarked(bores, 2, 0));
        springs->item(0, 0)->setText("1e400");
        QVERIFY(!CellMarked(springs, 0, 0));
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!Marked(youngs));
        QVERIFY(!CellMarked(bores, 2, 0));
        QVERIFY(CellMarked(springs, 0, 0));
        QVERIFY(springs->item(0, 0)->toolTip().contains("außerhalb des Zahlenbereichs"));
        QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    }));
}

// "Standard" and OK after an extended run: the original page again, pixel for pixel.
void ModelDialogTest::standardGivesBackTheOriginalPage() {
    startDialog();
    const ResultPage original = m_dlg->resultPage();
    const QImage originalImage = RenderResultPage(original);
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        dialog.SetOptions(EveryOption());
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    QVERIFY(m_dlg->state().extended.inUse);
    QVERIFY(RenderResultPage(m_dlg->resultPage()) != originalImage);
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        QTest::mouseClick(Child<QPushButton>(dialog, "standardButton"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    QVERIFY(!m_dlg->state().extended.inUse);
    QVERIFY(m_dlg->resultPage().ops == original.ops);
    QCOMPARE(RenderResultPage(m_dlg->resultPage()), originalImage);
}

// Springs can hold a shaft whose supports alone would not: the form then marks no support group
// and does not call its page stale. Without the springs the original rule replaces the supports,
// and the marks say so.
void ModelDialogTest::springsThatHoldTheShaftLeaveTheSupportsUnmarked() {
    startDialog();
    const auto markedSupports = [this] {
        int marked = 0;
        for (const QRadioButton* radio : m_dlg->findChildren<QRadioButton*>()) {
            marked += Marked(radio) ? 1 : 0;
        }
        return marked;
    };
    const auto* markers = m_dlg->findChild<InputMarkers*>(QStringLiteral("inputMarkers"));
    QVERIFY(markers != nullptr);
    InputForm form = m_dlg->ControlsForm();
    std::ranges::fill(form.m_supportChoice, 0);
    form.m_modelOptions.radialStiffnessText[0] = "1e5";
    form.m_modelOptions.radialStiffnessText[10] = "1e5";
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(m_dlg->form().m_supportChoice, form.m_supportChoice);
    QCOMPARE(markedSupports(), 0);
    QVERIFY(!markers->stale());

    form.m_modelOptions = ModelOptions{};
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(markedSupports(), 44);  // four buttons in each of eleven groups
    QVERIFY(m_dlg->findChild<QRadioButton*>()->toolTip().contains("mindestens zwei Knoten"));
}

// The disc helper from the keyboard, on the node of the table's current row, in the material typed
// into the dialog: the polar inertia goes into the table at once, mass and diametral inertia into
// the form's fields of the node with OK, each the thick disc's value to six digits. Cancel in the
// helper places nothing; "Standard" forgets a placed disc.
void ModelDialogTest::discHelperFillsTheNode() {
    constexpr double pi = 3.14159265358979323846;
    const double rho = 2700, D = 0.2, d = 0.04, b = 0.03;  // kg/m³, m
    const double mass = rho * pi * (D * D - d * d) * b / 4;
    const double polar = mass * (D * D + d * d) / 8;
    const double diametral = polar / 2 + mass * b * b / 12;
    const auto near = [](const QString& text, double expected) {
        return std::abs(ReadNumber(text.toStdString()) - expected) <= 5e-6 * expected;
    };
    const auto active = [](const QWidget* window) {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    };
    startDialog();
    QVERIFY(WithModelDialog([&](ModelDialog& dialog) {
        auto* density = Child<QLineEdit>(dialog, "densityEdit");
        density->setText("2700");
        auto* table = Child<QTableWidget>(dialog, "stiffnessTable");
        auto* discButton = Child<QPushButton>(dialog, "discButton");
        table->setCurrentCell(4, 0);
        QVERIFY(WhileModal<DiscDialog>(
            [&] { QTest::mouseClick(discButton, Qt::LeftButton); },
            [&active](DiscDialog& disc) {
                QVERIFY(active(&disc));
                QTRY_VERIFY(Child<QLineEdit>(disc, "outerDiameterEdit")->hasFocus());
                Type("200");
                Press(Qt::Key_Escape);
                QVERIFY(!disc.isVisible());
            }));
        QCOMPARE(table->item(4, 2)->text(), "0.00");
        // A closed modal dialog need not hand the activation back at once.
        dialog.activateWindow();
        QVERIFY(active(&dialog));
        discButton->setFocus();
        QTRY_VERIFY(discButton->hasFocus());
        QVERIFY(WhileModal<DiscDialog>(
            [] { Press(Qt::Key_Space); },
            [&](DiscDialog& disc) {
                QVERIFY(active(&disc));
                QTRY_VERIFY(Child<QLineEdit>(disc, "outerDiameterEdit")->hasFocus());
                QCOMPARE(Child<QSpinBox>(disc, "nodeBox")->value(), 5);
                QVERIFY(Child<QLabel>(disc, "densityLabel")->text().contains("2700"));
                QVERIFY(!Child<QPushButton>(disc, "okButton")->isEnabled());
                Type("200");
                Press(Qt::Key_Tab);
                Child<QLineEdit>(disc, "boreDiameterEdit")->selectAll();
                Type("40");
                Press(Qt::Key_Tab);
                Type("30");
                QVERIFY(
                    Child<QLabel>(disc, "discResultLabel")->text().contains(DiscValueText(mass)));
                Press(Qt::Key_Return);
            }));
        QVERIFY(near(table->item(4, 2)->text(), polar));
        QVERIFY(near(dialog.placedDiscs()[4]->massText, mass));
        QVERIFY(!dialog.placedDiscs()[3]);
        QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }));
    QVERIFY2(near(edit(1086)->text(), mass), qPrintable(edit(1086)->text()));  // node 5's mass
    QVERIFY(near(edit(1090)->text(), diametral));
    QVERIFY(near(QString::fromStdString(m_dlg->form().m_modelOptions.polarInertiaText[4]), polar));
    QVERIFY(m_dlg->state().extended.inUse);

    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        dialog.PlaceDisc(2, DiscInertia{1, 2, 3});
        QVERIFY(dialog.placedDiscs()[2]);
        QTest::mouseClick(Child<QPushButton>(dialog, "standardButton"), Qt::LeftButton);
        QVERIFY(!dialog.placedDiscs()[2]);
        QCOMPARE(Child<QTableWidget>(dialog, "stiffnessTable")->item(2, 2)->text(), "0.00");
        Press(Qt::Key_Escape);
    }));
}

// A node row chosen by its header ("Knoten 11", the way a row is picked with the mouse) or by a
// cell is the node the disc helper starts at.
void ModelDialogTest::discHelperStartsAtTheChosenNodeRow() {
    startDialog();
    QVERIFY(WithModelDialog([](ModelDialog& dialog) {
        auto* table = Child<QTableWidget>(dialog, "stiffnessTable");
        auto* header = table->verticalHeader();
        for (const int row : {10, 2}) {
            const QPoint centre(header->width() / 2, header->sectionViewportPosition(row) +
                                                         header->sectionSize(row) / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QVERIFY(WhileModal<DiscDialog>(
                [&] {
                    QTest::mouseClick(Child<QPushButton>(dialog, "discButton"), Qt::LeftButton);
                },
                [row](DiscDialog& disc) {
                    QCOMPARE(Child<QSpinBox>(disc, "nodeBox")->value(), row + 1);
                    disc.reject();
                }));
        }
        dialog.reject();
    }));
}

QTEST_MAIN(ModelDialogTest)
#include "model_dialog_test.moc"
