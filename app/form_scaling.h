#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTransform>
#include <vector>

#include "render/result_canvas.h"

class QRadioButton;
class QScrollBar;
class QWidget;

namespace torvanel {

struct DialogTemplate;
class RadioIndicatorStyle;

// The room the form and its page need in pixels: the page's width, and the height at which the
// lowest information line (36 pixels above the bottom edge) starts just below the inertia row.
inline constexpr int formRoomWidth = 1024;
inline constexpr int formRoomHeight = 743;

// The factor at which a client area of `client` pixels shows the form: 1 where the room is
// there, min(width / 1024, height / 743) where it is not, and that factor also above 1 when the
// user asked the content to `fill` the window.
double FitFactor(QSize client, bool fill);
// The same where filling must leave `fillRoomHeight` page pixels of height (more than the form's
// room, for a page whose bottom band shows under the form); never below the factor without
// filling.
double FitFactor(QSize client, bool fill, int fillRoomHeight);

// Sizes and places a window that is not maximised so that it lies, frame included, within the
// available area of its screen (without panels and docks), keeping its size where it fits. A
// shown window that fits is left alone; one not yet shown is centred, with a typical frame
// standing in for the one the window manager will give it.
void KeepWithinScreen(QWidget& window);

// Shows a dialog's template controls and its result page at one factor that follows every
// resize: it places and sizes the controls, scales the dialog font and the radio buttons'
// indicators, and tells the painter and the run where the page lies. At factor 1 every control
// and font is exactly what the template makes. It also keeps a window that is restored from
// maximised within the screen. A child of the dialog, living as long as it.
// The controls of the form band (from formBandTopDialogUnits down) scroll sideways, behind a
// scroll bar over the band, where the band is wider than the window; the focused control is
// always scrolled into view.
class FormScaling : public QObject {
    Q_OBJECT

public:
    // `bandWidth` is the form band's width in dialog units; no wider than the template, it never
    // scrolls. The template must outlive the scaling or the next SetTemplate.
    FormScaling(QWidget& dialog, const DialogTemplate& tmpl, int bandWidth = 0);
    ~FormScaling() override;

    // The dialog's controls are now those of `tmpl` (after the form was built anew): they are
    // collected, placed and scaled again.
    void SetTemplate(const DialogTemplate& tmpl, int bandWidth);
    // Scrolls the band so that `widget`, one of its controls, is in view with a margin; anything
    // else is left alone.
    void ScrollIntoView(const QWidget* widget);
    // The band's scroll bar, shown only while the band does not fit.
    QScrollBar* scrollBar() const { return m_scrollBar; }
    // The form band in client pixels, the window's whole width from the scroll bar's top to the
    // inertia row's bottom: where the columns scroll, the page behind them is not shown.
    QRect bandClientRect() const;

    // Whether the content grows beyond factor 1 to fill the window. Off at start.
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    // The height in page pixels that filling leaves room for: the form's room, or more for a page
    // whose bottom band should show under the form. formRoomHeight at start.
    void setFillRoomHeight(int height);

    double factor() const { return m_factor; }
    // Page coordinates to the dialog's client pixels: the factor, and in the filling mode an
    // offset that centres the content horizontally.
    QTransform pageTransform() const;
    // The client area in page coordinates, what a run lays the page's frame out on: the real
    // client area at factor 1.
    ClientRect pageClientRect() const;

signals:
    // The factor or the client size changed: the page's frame has to follow.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void Collect();
    void PlaceBand();
    QRect Scaled(const QRect& templateRect, int scroll = 0) const;

    struct PlacedControl {
        QPointer<QWidget> widget;
        QRect templateRect;  // pixels at factor 1
        bool inBand;         // scrolls with the form band
    };

    QWidget& m_dialog;
    const DialogTemplate* m_tmpl;
    int m_bandWidthPx = 0;  // at factor 1
    QScrollBar* m_scrollBar = nullptr;  // child of the dialog
    QFont m_templateFont;
    std::vector<PlacedControl> m_controls;
    std::vector<QPointer<QRadioButton>> m_radios;
    RadioIndicatorStyle* m_radioStyle = nullptr;  // owned; set on the radios while factor ≠ 1
    bool m_fill = false;
    int m_fillRoomHeight = formRoomHeight;
    double m_factor = 1.0;
    int m_offsetX = 0;
    bool m_placed = false;
};

}  // namespace torvanel
