#include "app/form_scaling.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/dialog_template.h"
#include "app/form_columns.h"

namespace torvanel {

// The style draws a radio button's circle in a fixed number of pixels; the scaled button would
// cut it off. This one draws it scaled by the form's factor and otherwise is the application's.
class RadioIndicatorStyle : public QProxyStyle {
public:
    RadioIndicatorStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void setFactor(double factor) { m_factor = factor; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight) {
            return std::max(1, static_cast<int>(std::lround(value * m_factor)));
        }
        return value;
    }

private:
    double m_factor = 1.0;
};

namespace {

// Below this the form is no longer usable, and fonts would shrink to nothing.
constexpr double smallestFactor = 0.5;

// Title bar and borders of a usual window manager, for a window not yet framed.
constexpr QMargins assumedFrame(4, 32, 4, 4);

// When a restored window's placement has surely arrived from the window manager.
constexpr std::array<int, 2> restoreSettleMs{300, 1000};

// The band's scroll bar ends just above its highest label ("Bindungen:" at 318 dialog units),
// in the gap between the shaft's sketch and the form.
constexpr int scrollBarBottom = 516;
// The band in page pixels: from just under the shaft's sketch to the inertia row's bottom edge
// (435 dialog units), where the information lines begin.
constexpr int bandTop = 500;
constexpr int bandBottom = 707;
// The scrolled-to control keeps this much of its neighbours in view, in pixels at factor 1.
constexpr int scrollMargin = 24;

// A page coordinate extent in client pixels back to page coordinates, up to the next whole
// pixel, so that the frame reaches the edge; exact where the factor divides evenly.
int PageExtent(double pixels, double factor) {
    const double extent = pixels / factor;
    const double nearest = std::round(extent);
    if (std::abs(extent - nearest) < 1e-6) return static_cast<int>(nearest);
    return static_cast<int>(std::ceil(extent));
}

}  // namespace

double FitFactor(QSize client, bool fill) {
    if (client.isEmpty()) return 1.0;
    const double factor = std::min(static_cast<double>(client.width()) / formRoomWidth,
                                   static_cast<double>(client.height()) / formRoomHeight);
    return std::max(smallestFactor, fill ? factor : std::min(factor, 1.0));
}

double FitFactor(QSize client, bool fill, int fillRoomHeight) {
    const double unfilled = FitFactor(client, false);
    if (!fill || client.isEmpty()) return unfilled;
    const double room = std::max(fillRoomHeight, formRoomHeight);
    const double factor = std::min(static_cast<double>(client.width()) / formRoomWidth,
                                   static_cast<double>(client.height()) / room);
    return std::max(unfilled, factor);
}

void KeepWithinScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) return;
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect available = screen->availableGeometry();
    const QRect client = window.geometry();
    QRect frame = window.frameGeometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                     frame.right() - client.right(), frame.bottom() - client.bottom());
    const bool shown = window.isVisible();
    if (!shown) {
        margins = assumedFrame;
        frame = client.marginsAdded(margins);
    }
    // A shown window that fits stays where it is. One not yet shown is always placed: a window
    // manager restoring it from maximised goes back to that place and size, and without them
    // to a size of its own (openbox: the whole screen again).
    if (shown && available.contains(frame)) return;

    const QSize size = client.size()
                           .boundedTo(available.marginsRemoved(margins).size())
                           .expandedTo(window.minimumSize());
    frame.setSize(size.grownBy(margins));
    // Where the frame sticks out, it moves in; an unplaced window goes to the middle.
    QPoint topLeft =
        shown ? frame.topLeft() : available.center() - frame.center() + frame.topLeft();
    topLeft.setX(std::clamp(topLeft.x(), available.left(),
                            std::max(available.left(), available.right() + 1 - frame.width())));
    topLeft.setY(std::clamp(topLeft.y(), available.top(),
                            std::max(available.top(), available.bottom() + 1 - frame.height())));
    // The client rectangle inside the frame: exact for a framed window on every platform,
    // where a frame position is not always taken as meant.
    window.setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), size));
}

FormScaling::FormScaling(QWidget& dialog, const DialogTemplate& tmpl, int bandWidth)
    : QObject(&dialog), m_dialog(dialog), m_tmpl(&tmpl), m_templateFont(TemplateFont(tmpl)) {
    setObjectName(QStringLiteral("formScaling"));
    m_bandWidthPx = DialogUnitsToPixelsX(bandWidth);
    m_radioStyle = new RadioIndicatorStyle;
    m_radioStyle->setParent(this);
    m_scrollBar = new QScrollBar(Qt::Horizontal, &dialog);
    m_scrollBar->setObjectName(QStringLiteral("formScrollBar"));
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { PlaceBand(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ScrollIntoView(now); });
    Collect();
    dialog.setMinimumSize(static_cast<int>(std::ceil(formRoomWidth * smallestFactor)),
                          static_cast<int>(std::ceil(formRoomHeight * smallestFactor)));
    dialog.installEventFilter(this);
    Apply();
}

void FormScaling::Collect() {
    for (const QPointer<QRadioButton>& radio : m_radios) {
        if (radio) radio->setStyle(nullptr);
    }
    m_controls.clear();
    m_radios.clear();
    const QHash<QString, QWidget*> children = ChildrenByName(m_dialog);
    for (const ControlTemplate& c : m_tmpl->controls) {
        QWidget* widget = children.value(ControlObjectName(c));
        if (widget == nullptr) continue;
        m_controls.push_back({widget, ControlRectPixels(c), c.y >= formBandTopDialogUnits});
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) m_radios.emplace_back(radio);
    }
}

void FormScaling::SetTemplate(const DialogTemplate& tmpl, int bandWidth) {
    m_tmpl = &tmpl;
    m_bandWidthPx = DialogUnitsToPixelsX(bandWidth);
    Collect();
    m_scrollBar->setValue(0);
    m_placed = false;  // every control anew, at the factor as it stands
    Apply();
}

QRect FormScaling::bandClientRect() const {
    const auto at = [this](int pixels) { return static_cast<int>(std::lround(pixels * m_factor)); };
    return {0, at(bandTop), m_dialog.width(), at(bandBottom) - at(bandTop)};
}

void FormScaling::ScrollIntoView(const QWidget* widget) {
    if (widget == nullptr || !m_scrollBar->isVisibleTo(&m_dialog)) return;
    for (const PlacedControl& c : m_controls) {
        if (c.widget != widget || !c.inBand) continue;
        const QRect r = Scaled(c.templateRect);
        const int margin = static_cast<int>(std::lround(scrollMargin * m_factor));
        const int width = m_dialog.width();
        int value = m_scrollBar->value();
        if (r.right() + 1 + margin > value + width) value = r.right() + 1 + margin - width;
        if (r.left() - margin < value) value = r.left() - margin;
        m_scrollBar->setValue(value);  // held within its range
        return;
    }
}

FormScaling::~FormScaling() {
    // The radios may outlive their scaled style while the dialog is taken apart.
    for (const QPointer<QRadioButton>& radio : m_radios) {
        if (radio) radio->setStyle(nullptr);
    }
}

void FormScaling::setFill(bool fill) {
    if (fill == m_fill) return;
    m_fill = fill;
    Apply();
}

void FormScaling::setFillRoomHeight(int height) {
    if (height == m_fillRoomHeight) return;
    m_fillRoomHeight = height;
    Apply();
}

QTransform FormScaling::pageTransform() const {
    return QTransform::fromTranslate(m_offsetX, 0).scale(m_factor, m_factor);
}

ClientRect FormScaling::pageClientRect() const {
    return {0, 0, PageExtent(m_dialog.width() - m_offsetX, m_factor),
            PageExtent(m_dialog.height(), m_factor)};
}

QRect FormScaling::Scaled(const QRect& r, int scroll) const {
    if (m_factor == 1.0 && m_offsetX == 0 && scroll == 0) return r;
    // Edges scaled one by one, so that neighbouring controls stay as far apart as in the
    // template.
    const auto at = [this](int pixels) { return static_cast<int>(std::lround(pixels * m_factor)); };
    const int left = m_offsetX - scroll + at(r.left());
    const int top = at(r.top());
    const int right = m_offsetX - scroll + at(r.left() + r.width());
    const int bottom = at(r.top() + r.height());
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

void FormScaling::Apply() {
    const QSize client = m_dialog.size();
    const double factor = FitFactor(client, m_fill, m_fillRoomHeight);
    const double slack = client.width() - formRoomWidth * factor;
    const int offsetX = m_fill && slack > 0 ? static_cast<int>(slack / 2) : 0;

    if (!m_placed || factor != m_factor || offsetX != m_offsetX) {
        m_factor = factor;
        m_offsetX = offsetX;
        m_placed = true;
        QFont font = m_templateFont;
        if (factor != 1.0) font.setPointSizeF(m_tmpl->fontPointSize * factor);
        m_dialog.setFont(font);
        m_radioStyle->setFactor(factor);
        for (const QPointer<QRadioButton>& radio : m_radios) {
            if (!radio) continue;
            // At factor 1 the radios keep the application's style itself.
            QStyle* wanted = factor != 1.0 ? m_radioStyle : nullptr;
            if (radio->style() != (wanted ? wanted : QApplication::style())) {
                radio->setStyle(wanted);
            }
            radio->update();
        }
        for (const PlacedControl& c : m_controls) {
            if (c.widget && !c.inBand) c.widget->setGeometry(Scaled(c.templateRect));
        }
    }
    // The band's scroll range follows the client width at every resize.
    const int bandRight = m_offsetX + static_cast<int>(std::lround(m_bandWidthPx * factor));
    const int overhang = bandRight - client.width();
    const QSignalBlocker quiet(m_scrollBar);  // placed once, below
    if (overhang > 0) {
        const int extent = m_scrollBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int bottom = static_cast<int>(std::lround(scrollBarBottom * factor));
        m_scrollBar->setGeometry(0, bottom - extent, client.width(), extent);
        m_scrollBar->setRange(0, overhang);
        m_scrollBar->setPageStep(client.width());
        m_scrollBar->setSingleStep(
            std::max(1, static_cast<int>(std::lround(DialogUnitsToPixelsX(62) * factor))));
        m_scrollBar->show();
        m_scrollBar->raise();
    } else {
        m_scrollBar->setValue(0);
        m_scrollBar->hide();
    }
    PlaceBand();
    emit changed();
}

void FormScaling::PlaceBand() {
    const int scroll = m_scrollBar->isVisibleTo(&m_dialog) ? m_scrollBar->value() : 0;
    for (const PlacedControl& c : m_controls) {
        if (c.widget && c.inBand) c.widget->setGeometry(Scaled(c.templateRect, scroll));
    }
}

bool FormScaling::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_dialog && event->type() == QEvent::Resize) Apply();
    // The wheel over the band scrolls it; the fields themselves have no use for it.
    if (watched == &m_dialog && event->type() == QEvent::Wheel && m_scrollBar->isVisible() &&
        static_cast<QWheelEvent*>(event)->position().y() >= m_scrollBar->geometry().top()) {
        QCoreApplication::sendEvent(m_scrollBar, event);
        return true;
    }
    if (watched == &m_dialog && event->type() == QEvent::WindowStateChange &&
        !(m_dialog.windowState() &
          (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        // Right at the state change the window still has its maximised geometry, which is no
        // guide to the restored one; the window manager's placement arrives a little later.
        for (int delayMs : restoreSettleMs) {
            QTimer::singleShot(delayMs, this, [this] { KeepWithinScreen(m_dialog); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace torvanel
