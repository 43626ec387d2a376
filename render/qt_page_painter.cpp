#include "render/qt_page_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>
#include <type_traits>

namespace torvanel {
namespace {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// The drawing interface leaves a line's end point unset; for horizontal and vertical lines
// that is one pixel less. A sloped line is drawn whole: in every polyline of the page its
// end point is the next segment's start anyway.
QLine WithoutEndPoint(const PageLine& l) {
    if (l.y1 == l.y2 && l.x1 != l.x2) return QLine(l.x1, l.y1, l.x2 + (l.x2 > l.x1 ? -1 : 1), l.y2);
    if (l.x1 == l.x2 && l.y1 != l.y2) return QLine(l.x1, l.y1, l.x2, l.y2 + (l.y2 > l.y1 ? -1 : 1));
    return QLine(l.x1, l.y1, l.x2, l.y2);
}

// The same where one page pixel covers several device pixels: the line stops half a device
// pixel before its end point, so that it leaves that point's pixel to the next segment but no
// device pixel between them, at any factor; shortened by a whole page pixel, a curve of short
// level segments would break into dashes. `pixelX` and `pixelY` are one device pixel in page
// units.
QLineF WithoutEndPoint(const PageLine& l, double pixelX, double pixelY) {
    if (l.y1 == l.y2 && l.x1 != l.x2)
        return QLineF(l.x1, l.y1, l.x2 + (l.x2 > l.x1 ? -pixelX : pixelX) / 2, l.y2);
    if (l.x1 == l.x2 && l.y1 != l.y2)
        return QLineF(l.x1, l.y1, l.x2, l.y2 + (l.y2 > l.y1 ? -pixelY : pixelY) / 2);
    return QLineF(l.x1, l.y1, l.x2, l.y2);
}

}  // namespace

void PaintResultPage(QPainter& painter, const ResultPage& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, page.antialiased);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Page pixels that are device pixels keep the integer path, which the picture tests pin.
    const QTransform device = painter.deviceTransform();
    const bool pixelForPixel = device.type() <= QTransform::TxTranslate;
    const double pixelX = device.m11() != 0 ? 1 / std::fabs(device.m11()) : 1.0;
    const double pixelY = device.m22() != 0 ? 1 / std::fabs(device.m22()) : 1.0;
    // A smoothed line on whole coordinates would straddle two rows of pixels at half strength;
    // through the pixels' centres it covers one.
    const QPointF lineOffset = page.antialiased ? QPointF(0.5, 0.5) : QPointF(0, 0);
    QFont font(QString::fromStdString(page.fontFamily));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(page.fontHeightPx > 0 ? page.fontHeightPx : 12);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    for (const PagePrimitive& op : page.ops) {
        std::visit(
            [&](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, PageLine>) {
                    if (p.x1 == p.x2 && p.y1 == p.y2) return;  // sets no pixel
                    painter.setPen(QPen(ToQColor(p.color), 0));
                    if (pixelForPixel && !page.antialiased) {
                        painter.drawLine(WithoutEndPoint(p));
                    } else {
                        painter.drawLine(WithoutEndPoint(p, pixelX, pixelY).translated(lineOffset));
                    }
                } else if constexpr (std::is_same_v<T, PageRect>) {
                    if (p.x2 <= p.x1 || p.y2 <= p.y1) return;
                    painter.fillRect(QRect(p.x1, p.y1, p.x2 - p.x1, p.y2 - p.y1),
                                     ToQColor(p.brush));
                    painter.setPen(QPen(ToQColor(p.pen), 0));
                    painter.setBrush(Qt::NoBrush);
                    if (page.antialiased) {
                        painter.drawRect(QRectF(p.x1, p.y1, p.x2 - p.x1 - 1, p.y2 - p.y1 - 1)
                                             .translated(lineOffset));
                    } else {
                        painter.drawRect(QRect(p.x1, p.y1, p.x2 - p.x1 - 1, p.y2 - p.y1 - 1));
                    }
                } else {
                    const QString text =
                        QString::fromUtf8(p.text.data(), static_cast<qsizetype>(p.text.size()));
                    if (p.opaque) {
                        painter.fillRect(
                            QRect(p.x, p.y, metrics.horizontalAdvance(text), metrics.height()),
                            Qt::white);
                    }
                    painter.setPen(ToQColor(p.color));
                    painter.drawText(QPoint(p.x, p.y + metrics.ascent()), text);
                }
            },
            op);
    }
    painter.restore();
}

QImage RenderResultPage(const ResultPage& page) {
    QImage image(page.width, page.height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.fill(ToQColor(pageBackground));
    QPainter painter(&image);
    PaintResultPage(painter, page);
    return image;
}

}  // namespace torvanel
