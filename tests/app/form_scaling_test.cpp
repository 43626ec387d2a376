// The main dialog in windows of many sizes: everything inside the client area at one factor,
// exactly today's picture where there is room, the page's frame at the current bottom edge
// after any resize, the controls working at every scale, and a restored window on the screen.
// Registered for a screen of device pixel ratio 1 and one of ratio 2.

#include "app/form_scaling.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>
#include <set>
#include <variant>

#include "app/dialog_template.h"
#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "form_test_support.h"
#include "model/number_text.h"
#include "render/qt_page_painter.h"

using namespace torvanel;
using namespace torvanel::test;

namespace {

// The window as it is on the screen, in device pixels.
QImage Picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Device pixel rows of `picture` between the client rows `top` and `bottom` (exclusive) that
// hold a dark pixel between the client columns `left` and `right`: black text, which scaled
// glyphs draw in shades of grey.
QList<int> BlackRows(const QImage& picture, double left, double right, double top, double bottom) {
    const double dpr = picture.devicePixelRatio();
    QList<int> rows;
    const int y0 = std::max(0, static_cast<int>(std::ceil(top * dpr)));
    const int y1 = std::min(picture.height(), static_cast<int>(bottom * dpr));
    const int x0 = std::max(0, static_cast<int>(left * dpr));
    const int x1 = std::min(picture.width(), static_cast<int>(right * dpr));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QRgb c = picture.pixel(x, y);
            if (qRed(c) < 96 && qGreen(c) < 96 && qBlue(c) < 96) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// The black pixels of a vertical page rule at page x, across one device row at page y.
int RuleWidthAt(const QImage& picture, const QTransform& page, int x, int y) {
    const double dpr = picture.devicePixelRatio();
    const QPointF at = page.map(QPointF(x, y)) * dpr;
    int width = 0;
    for (int dx = -4; dx <= 4; ++dx) {
        const QPoint p(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()));
        if (picture.rect().contains(p) && picture.pixel(p) == qRgb(0, 0, 0)) ++width;
    }
    return width;
}

}  // namespace

class FormScalingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void factorOfTheClientArea_data();
    void factorOfTheClientArea();
    void windowSizes_data();
    void windowSizes();
    void unchangedWhereThereIsRoom_data();
    void unchangedWhereThereIsRoom();
    void noFragmentsAfterResizing();
    void bottomBandShowsWhereTheFormLeavesRoom();
    void fillingTheWindowKeepsTheBottomBand();
    void modeSelectorFollowsTheRun();
    void everyModeCanBeBroughtIntoView_data();
    void everyModeCanBeBroughtIntoView();
    void controlsWorkWhenScaled();
    void fillEntryInTheContextMenu();
    void restoredWindowWithinTheScreen();

private:
    FormScaling& scaling() const { return *m_dlg->findChild<FormScaling*>("formScaling"); }
    QWidget* control(const QString& name) const { return m_dlg->findChild<QWidget*>(name); }
    void showAt(int width, int height, bool fill) {
        scaling().setFill(fill);
        m_dlg->resize(width, height);
        QCOMPARE(m_dlg->size(), QSize(width, height));
    }

    std::unique_ptr<CTorvanelDlg> m_dlg;
};

void FormScalingTest::initTestCase() {
    CTorvanelApp::Enable3dControlsStatic();
    CTorvanelApp::SetDialogBkColor();
    const double dpr = qEnvironmentVariableIntValue("TORVANEL_EXPECT_DPR");
    if (dpr > 0) QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), dpr);
}

void FormScalingTest::init() {
    m_dlg = StartDialog();
    QVERIFY(m_dlg != nullptr);
    m_dlg->showNormal();
    QTRY_VERIFY(!(m_dlg->windowState() & Qt::WindowMaximized));
}

void FormScalingTest::cleanup() { m_dlg.reset(); }

void FormScalingTest::factorOfTheClientArea_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<double>("factor");
    QTest::newRow("800 x 600: the width decides") << QSize(800, 600) << false << 800.0 / 1024;
    QTest::newRow("1366 x 700: the height decides") << QSize(1366, 700) << false << 700.0 / 743;
    QTest::newRow("1024 x 743: just enough room") << QSize(1024, 743) << false << 1.0;
    QTest::newRow("1024 x 742: one pixel short") << QSize(1024, 742) << false << 742.0 / 743;
    QTest::newRow("1023 x 768: one pixel short") << QSize(1023, 768) << false << 1023.0 / 1024;
    QTest::newRow("1920 x 1050: no more than 1") << QSize(1920, 1050) << false << 1.0;
    QTest::newRow("1920 x 1050 filled") << QSize(1920, 1050) << true << 1050.0 / 743;
    QTest::newRow("1366 x 700 filled: as small") << QSize(1366, 700) << true << 700.0 / 743;
    QTest::newRow("tiny: no smaller than half") << QSize(200, 150) << false << 0.5;
}

void FormScalingTest::factorOfTheClientArea() {
    QFETCH(QSize, client);
    QFETCH(bool, fill);
    QFETCH(double, factor);
    QCOMPARE(FitFactor(client, fill), factor);
}

void FormScalingTest::windowSizes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("centred");
    QTest::newRow("800 x 600") << 800 << 600 << false << 800.0 / 1024 << false;
    QTest::newRow("800 x 600 filled") << 800 << 600 << true << 800.0 / 1024 << false;
    QTest::newRow("1024 x 749") << 1024 << 749 << false << 1.0 << false;
    QTest::newRow("1024 x 768") << 1024 << 768 << false << 1.0 << false;
    QTest::newRow("1366 x 700") << 1366 << 700 << false << 700.0 / 743 << false;
    QTest::newRow("1366 x 700 filled") << 1366 << 700 << true << 700.0 / 743 << true;
    QTest::newRow("1920 x 1050") << 1920 << 1050 << false << 1.0 << false;
    QTest::newRow("1920 x 1050 filled") << 1920 << 1050 << true << 1050.0 / 743 << true;
}

// At every size every control lies inside the client area, each of its edges at the template's
// edge times the factor (to the nearest pixel), the fonts scaled alike, and the page painted at
// the same factor with one-pixel rules.
void FormScalingTest::windowSizes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fill);
    QFETCH(double, factor);
    QFETCH(bool, centred);
    showAt(width, height, fill);
    m_dlg->RunCalculation();
    QCOMPARE(scaling().factor(), factor);

    const QTransform page = scaling().pageTransform();
    const double offset = page.dx();
    if (centred) {
        QVERIFY(std::abs(offset + 512 * factor - width / 2.0) <= 1.0);
    } else {
        QCOMPARE(offset, 0.0);
    }

    for (const ControlTemplate& c : MainTemplate().controls) {
        QWidget* w = control(ControlObjectName(c));
        QVERIFY(w != nullptr);
        const QString name = w->objectName();
        QVERIFY2(m_dlg->rect().contains(w->geometry()), qPrintable(name));
        const QRect t = ControlRectPixels(c);
        const QRect g = w->geometry();
        const auto near = [&](int scaled, int templatePixels, double shift) {
            return std::abs(scaled - (templatePixels * factor + shift)) <= 0.5 + 1e-9;
        };
        QVERIFY2(near(g.left(), t.left(), offset), qPrintable(name));
        QVERIFY2(near(g.left() + g.width(), t.left() + t.width(), offset), qPrintable(name));
        QVERIFY2(near(g.top(), t.top(), 0), qPrintable(name));
        QVERIFY2(near(g.top() + g.height(), t.top() + t.height(), 0), qPrintable(name));
        // A radio button's circle is drawn to fit the scaled button.
        if (qobject_cast<QRadioButton*>(w)) {
            QStyle* style = w->style();
            QVERIFY2(
                style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) <= w->width(),
                qPrintable(name));
            QVERIFY2(
                style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, w) <= w->height(),
                qPrintable(name));
        }
    }
    QCOMPARE(m_dlg->font().pointSizeF(), 8 * factor);

    // The page's frame was laid out for the client area in page coordinates.
    const ResultPage& result = m_dlg->resultPage();
    // It reaches the edges: up to one page pixel more, never less.
    QVERIFY(result.height * factor >= height - 1e-9);
    QVERIFY(result.height * factor < height + factor);
    QVERIFY(result.width * factor + offset >= width - 1e-9);
    QVERIFY(result.width * factor + offset < width + factor);

    const QImage picture = Picture(*m_dlg);
    QCOMPARE(picture.devicePixelRatio(), m_dlg->devicePixelRatioF());
    // The rules between the input tables and between the frequency blocks: black, one device
    // pixel wide, where the factor puts them.
    QCOMPARE(RuleWidthAt(picture, page, 555, 100), 1);
    QCOMPARE(RuleWidthAt(picture, page, 355, 300), 1);
    QCOMPARE(RuleWidthAt(picture, page, 675, 300), 1);
    // The first mode's curve lies in the sketch band at the factor.
    const double dpr = picture.devicePixelRatio();
    int blue = 0;
    for (int y = static_cast<int>(380 * factor * dpr); y < 500 * factor * dpr; ++y) {
        for (int x = static_cast<int>((offset + 100 * factor) * dpr);
             x < (offset + 960 * factor) * dpr; ++x) {
            if (picture.pixel(x, y) == qRgb(0, 0, 255)) ++blue;
        }
    }
    QVERIFY(blue > 100 * factor * dpr);
    // The information lines start 36 page pixels above the bottom edge, below the form.
    const QList<int> infoRows = BlackRows(picture, offset + 200 * factor, offset + 950 * factor,
                                          height - 37 * factor, height);
    QVERIFY(!infoRows.isEmpty());
    QVERIFY(infoRows.front() >= (height - 36 * factor - 1) * dpr);
    const int lowestControl = control("edit1102")->geometry().bottom();
    QVERIFY(infoRows.front() > lowestControl * dpr);
}

void FormScalingTest::unchangedWhereThereIsRoom_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024 x 768") << 1024 << 768;
    QTest::newRow("1024 x 749, maximised under a window manager") << 1024 << 749;
    QTest::newRow("1024 x 743") << 1024 << 743;
    QTest::newRow("1920 x 1050") << 1920 << 1050;
}

// Every control where the template puts it, in the template's font and the application's
// style, and every page pixel where the unscaled painter puts it.
void FormScalingTest::unchangedWhereThereIsRoom() {
    QFETCH(int, width);
    QFETCH(int, height);
    showAt(width, height, false);
    m_dlg->RunCalculation();
    QCOMPARE(scaling().factor(), 1.0);
    QVERIFY(scaling().pageTransform().isIdentity());
    QCOMPARE(m_dlg->resultPage().width, width);
    QCOMPARE(m_dlg->resultPage().height, height);
    QCOMPARE(m_dlg->font(), TemplateFont(MainTemplate()));
    for (const ControlTemplate& c : MainTemplate().controls) {
        QWidget* w = control(ControlObjectName(c));
        QCOMPARE(w->geometry(), ControlRectPixels(c));
        QCOMPARE(w->style(), QApplication::style());
    }

    // The page as the plain painter draws it, at the window's pixel ratio.
    const QImage picture = Picture(*m_dlg);
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(picture.devicePixelRatio());
    expected.fill(QColor(192, 192, 192));
    {
        QPainter painter(&expected);
        PaintResultPage(painter, m_dlg->resultPage());
    }
    // Compared wherever no control lies: the tables and the sketch above the form.
    const double dpr = picture.devicePixelRatio();
    int compared = 0;
    for (int y = 0; y < static_cast<int>(500 * dpr); ++y) {
        for (int x = static_cast<int>(140 * dpr); x < picture.width(); ++x) {
            QCOMPARE(picture.pixel(x, y), expected.pixel(x, y));
            ++compared;
        }
    }
    QVERIFY(compared > 400000);
}

// Calculated small, then enlarged, shrunk, calculated and enlarged again: the information lines
// are only ever at the current bottom edge, never where an earlier one was.
void FormScalingTest::noFragmentsAfterResizing() {
    struct Step {
        int width, height;
        bool calculate;
    };
    for (const Step& s : {Step{800, 600, true}, Step{1920, 1050, false}, Step{1024, 768, false},
                          Step{800, 600, false}, Step{800, 600, true}, Step{1920, 1050, false},
                          Step{1366, 700, true}, Step{1920, 1050, false}}) {
        showAt(s.width, s.height, false);
        if (s.calculate) m_dlg->RunCalculation();
        const QString where = QStringLiteral("%1 x %2").arg(s.width).arg(s.height);
        const double factor = scaling().factor();
        const QImage picture = Picture(*m_dlg);
        // Below the form, black text only in the band of the information lines.
        const QList<int> rows = BlackRows(picture, 0, s.width, 712 * factor, s.height);
        QVERIFY2(!rows.isEmpty(), qPrintable(where));
        QVERIFY2(rows.front() >= (s.height - 36 * factor - 1) * picture.devicePixelRatio(),
                 qPrintable(where));
        // Where the sketch is, no information line crosses it.
        QVERIFY2(
            BlackRows(picture, 700 * factor, 1000 * factor, 480 * factor, 530 * factor).isEmpty(),
            qPrintable(where));
    }
}

// At a small factor the controls are smaller, and still clicked, typed into and keyed.
void FormScalingTest::controlsWorkWhenScaled() {
    showAt(800, 600, false);
    auto* fixedNode5 = m_dlg->findChild<QRadioButton*>("radio1051");
    QTest::mouseClick(fixedNode5, Qt::LeftButton);
    QVERIFY(fixedNode5->isChecked());
    auto* length = m_dlg->findChild<QLineEdit*>("edit1005");
    QTest::mouseClick(length, Qt::LeftButton);
    QVERIFY(length->hasFocus());
    length->selectAll();
    QTest::keyClicks(length, "250");
    QTest::mouseClick(m_dlg->findChild<QPushButton*>("button1003"), Qt::LeftButton);
    QCOMPARE(length->text(), "250.00");
    QCOMPARE(m_dlg->form().m_supportChoice[4], 3);
    QVERIFY(PageShowsText(m_dlg->resultPage(), "250.00"));

    length->setFocus();
    QTest::keyClick(length, Qt::Key_Tab);  // along the beam: the diameter below
    QCOMPARE(QApplication::focusWidget()->objectName(), "edit1018");
    QTest::keyClicks(QApplication::focusWidget(), "30");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(m_dlg->findChild<QLineEdit*>("edit1018")->text(), "30.00");
    // A click hits the control the user sees there: the scaled button of node 7, Typ2.
    auto* node7 = m_dlg->findChild<QRadioButton*>("radio1058");
    QCOMPARE(m_dlg->childAt(node7->geometry().center()), node7);
}

// The context menu offers the filling as a checkable entry (the about entry stays last), off
// at start.
void FormScalingTest::fillEntryInTheContextMenu() {
    showAt(1920, 1050, false);
    QString text, first;
    bool checkable = false;
    QList<bool> checkedWhenOpened;
    QTimer poll;
    poll.setInterval(20);
    QMenu* seen = nullptr;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || menu == seen) return;
        seen = menu;
        QAction* fit = menu->findChild<QAction*>(QStringLiteral("actionFitToWindow"));
        if (fit == nullptr) return;
        first = menu->actions().back()->objectName();
        text = fit->text();
        checkable = fit->isCheckable();
        checkedWhenOpened << fit->isChecked();
        QTest::keyClick(menu, Qt::Key_F);  // the entry's mnemonic
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    poll.start();

    const QPoint background(1300, 250);
    QVERIFY(m_dlg->childAt(background) == nullptr);
    for (double expected : {1050.0 / 743, 1.0}) {
        guard.start(5000);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background,
                                m_dlg->mapToGlobal(background));
        QApplication::sendEvent(m_dlg.get(), &event);
        QCOMPARE(scaling().factor(), expected);
        seen = nullptr;
    }
    QCOMPARE(first, "actionAbout");
    QCOMPARE(text, QString::fromUtf8("An &Fenstergröße anpassen"));
    QVERIFY(checkable);
    QCOMPARE(checkedWhenOpened, (QList<bool>{false, true}));
}

void FormScalingTest::restoredWindowWithinTheScreen() {
    const QRect available = m_dlg->screen()->availableGeometry();
    QTRY_VERIFY(available.contains(m_dlg->frameGeometry()));

    // A window larger than the screen, framed or not yet, comes back within it.
    QWidget huge;
    huge.setMinimumSize(100, 100);
    huge.resize(available.size() + QSize(500, 400));
    KeepWithinScreen(huge);
    // Not yet framed: room for a usual frame around it.
    QVERIFY(available.contains(huge.geometry().marginsAdded(QMargins(4, 32, 4, 4))));
    huge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&huge));
    huge.resize(available.size() + QSize(500, 400));
    huge.move(available.topLeft() - QPoint(50, 50));
    QTRY_COMPARE(huge.size(), available.size() + QSize(500, 400));
    KeepWithinScreen(huge);
    QTRY_VERIFY(available.contains(huge.frameGeometry()));
    QVERIFY(huge.width() > available.width() - 20);  // as large as still fits

    // Restored from maximised to a size larger than the screen, the dialog comes back within it
    // once the restored geometry has arrived.
    m_dlg->resize(available.size() + QSize(500, 400));
    m_dlg->showMaximized();
    QTRY_VERIFY(m_dlg->windowState() & Qt::WindowMaximized);
    m_dlg->showNormal();
    QTRY_VERIFY(!(m_dlg->windowState() & Qt::WindowMaximized));
    QTRY_VERIFY(available.contains(m_dlg->frameGeometry()));
    QVERIFY(m_dlg->width() > available.width() - 20);

    // The dialog made larger than the screen before it starts opens within it when restored.
    CTorvanelDlg large;
    large.resize(available.size() + QSize(500, 400));
    large.OnInitDialog();
    large.showNormal();
    QTRY_VERIFY(!(large.windowState() & Qt::WindowMaximized));
    QTRY_VERIFY(available.contains(large.frameGeometry()));
}

// The extended model's further modes and model lines lie above the information lines, where a
// window of just the form's room has its form: they show where the window is tall enough, and
// follow the bottom edge when it moves, without a new run.
void FormScalingTest::bottomBandShowsWhereTheFormLeavesRoom() {
    InputForm form = m_dlg->ControlsForm();
    form.m_modelOptions.modes = 6;
    m_dlg->ShowForm(form);
    showAt(1024, 1000, false);
    m_dlg->RunCalculation();
    QVERIFY(PageShowsText(m_dlg->shownPage(), "kritische Drehzahl"));
    QVERIFY(PageShowsText(m_dlg->shownPage(), "Wellenmodell: Euler-Bernoulli"));
    const ResultPage tall = m_dlg->resultPage();
    showAt(1024, 768, false);
    QVERIFY(!PageShowsText(m_dlg->shownPage(), "kritische Drehzahl"));
    QVERIFY(!PageShowsText(m_dlg->shownPage(), "Wellenmodell:"));
    QVERIFY(PageShowsText(m_dlg->resultPage(), "kritische Drehzahl"));
    showAt(1024, 1000, false);
    QVERIFY(m_dlg->resultPage().ops == tall.ops);
    QVERIFY(PageShowsText(m_dlg->shownPage(), "kritische Drehzahl"));
}

// "An Fenstergröße anpassen" on a 1920 × 1080 screen: the content grows, and the further modes
// and the model lines, which the unscaled page shows under the form, stay in view; a page without
// a bottom band fills the window as before.
void FormScalingTest::fillingTheWindowKeepsTheBottomBand() {
    showAt(1920, 1050, true);
    m_dlg->RunCalculation();
    QCOMPARE(scaling().factor(), 1050.0 / 743);
    InputForm form = m_dlg->ControlsForm();
    form.m_modelOptions.modes = 10;
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QVERIFY2(scaling().factor() > 1.2, qPrintable(QString::number(scaling().factor())));
    const ResultPage shown = m_dlg->shownPage();
    QVERIFY(PageShowsText(shown, "kritische Drehzahl [1/min]:"));
    QVERIFY(PageShowsText(shown, "Wellenmodell: Euler-Bernoulli"));
    const QTransform page = scaling().pageTransform();
    for (std::size_t i = shown.bottomBandBegin; i < shown.bottomBandEnd; ++i) {
        const auto& text = std::get<PageText>(shown.ops[i]);
        const QRectF box = page.mapRect(QRectF(text.x, text.y, 7.2 * text.text.size(), 12));
        QVERIFY2(QRectF(m_dlg->rect()).contains(box), text.text.c_str());
        for (QWidget* w : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(!w->isVisible() || !QRectF(w->geometry()).intersects(box),
                     qPrintable(w->objectName()));
        }
    }
    // Filling never makes the content smaller than the window shows it unfilled.
    showAt(1024, 749, true);
    QCOMPARE(scaling().factor(), 1.0);
}

// The selector from the keyboard, and after runs with other numbers of modes: a group the run
// still has stays chosen, one it has no longer goes back to modes 1-3, and three modes or fewer
// need no selector.
void FormScalingTest::modeSelectorFollowsTheRun() {
    const auto visibleGroups = [this] {
        int visible = 0;
        for (QToolButton* b : m_dlg->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->isVisible()) ++visible;
        }
        return visible;
    };
    QCOMPARE(visibleGroups(), 0);
    InputForm form = m_dlg->ControlsForm();
    form.m_modelOptions.modes = 10;
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(visibleGroups(), 4);
    QCOMPARE(m_dlg->firstShownMode(), 0);
    m_dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : m_dlg.get();
    QTest::keyClick(focused, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(focused, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(m_dlg->firstShownMode(), 6);
    QVERIFY(m_dlg->findChild<QToolButton*>("modeGroup3")->isChecked());
    QVERIFY(PageShowsText(m_dlg->shownPage(), "  7. Eigenfrequenz [Hz]:"));
    QVERIFY(!PageShowsText(m_dlg->shownPage(), "  1. Eigenfrequenz [Hz]:"));
    QVERIFY(PageShowsText(m_dlg->resultPage(), "  1. Eigenfrequenz [Hz]:"));  // for export

    form.m_modelOptions.modes = 8;
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(visibleGroups(), 3);
    QCOMPARE(m_dlg->firstShownMode(), 6);
    QCOMPARE(m_dlg->findChild<QToolButton*>("modeGroup3")->text(), QString::fromUtf8("7–8"));
    form.m_modelOptions.modes = 5;
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(m_dlg->firstShownMode(), 3);
    form.m_modelOptions.modes = 3;
    m_dlg->ShowForm(form);
    m_dlg->RunCalculation();
    QCOMPARE(visibleGroups(), 0);
    QCOMPARE(m_dlg->firstShownMode(), 0);
    QVERIFY(m_dlg->shownPage().ops == m_dlg->resultPage().ops);
}

void FormScalingTest::everyModeCanBeBroughtIntoView_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024 x 768") << 1024 << 768;
    QTest::newRow("1024 x 749, maximised on a 1024 x 768 screen") << 1024 << 749;
    QTest::newRow("800 x 600") << 800 << 600;
    QTest::newRow("800 x 575, maximised on an 800 x 600 screen") << 800 << 575;
}

// A design of ten modes: each mode's frequency can be brought into view with what the window
// offers (its visible, uncovered buttons), as a text of the page inside the client area that no
// control covers.
void FormScalingTest::everyModeCanBeBroughtIntoView() {
    QFETCH(int, width);
    QFETCH(int, height);
    InputForm form = m_dlg->ControlsForm();
    form.m_modelOptions.modes = 10;
    m_dlg->ShowForm(form);
    showAt(width, height, false);
    m_dlg->RunCalculation();
    const RunModes& modes = m_dlg->state().modes;
    QCOMPARE(modes.modeCount, 10);

    const auto visibleChildren = [this] {
        QList<QRect> rects;
        for (QWidget* w : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) rects << w->geometry();
        }
        return rects;
    };
    const auto inView = [&](const QRectF& box) {
        if (!QRectF(m_dlg->rect()).contains(box)) return false;
        for (const QRect& control : visibleChildren()) {
            if (QRectF(control).intersects(box)) return false;
        }
        return true;
    };
    std::set<int> seen;
    const auto look = [&] {
        const QTransform page = scaling().pageTransform();
        for (const PagePrimitive& op : m_dlg->shownPage().ops) {
            const auto* text = std::get_if<PageText>(&op);
            if (text == nullptr) continue;
            const double widthPx = 7.2 * QString::fromStdString(text->text).size();
            if (!inView(page.mapRect(QRectF(text->x, text->y, widthPx, 12)))) continue;
            for (int m = 0; m < modes.modeCount; ++m) {
                if (text->text.find(FormatFixed(modes.frequencyHz[m], 0, 2)) != std::string::npos)
                    seen.insert(m + 1);
            }
        }
    };
    look();
    for (QToolButton* button : m_dlg->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible()) continue;
        QVERIFY2(m_dlg->rect().contains(button->geometry()), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
        look();
    }
    QString missing;
    for (int m = 1; m <= 10; ++m) {
        if (!seen.count(m)) missing += QStringLiteral(" %1").arg(m);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("modes never in view:") + missing));
}

QTEST_MAIN(FormScalingTest)
#include "form_scaling_test.moc"
