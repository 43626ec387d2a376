#include "render/qt_page_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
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

}  // namespace

void PaintResultPage(QPainter& painter, const ResultPage& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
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
                    painter.drawLine(WithoutEndPoint(p));
                } else if constexpr (std::is_same_v<T, PageRect>) {
                    if (p.x2 <= p.x1 || p.y2 <= p.y1) return;
                    painter.fillRect(QRect(p.x1, p.y1, p.x2 - p.x1, p.y2 - p.y1),
                                     ToQColor(p.brush));
                    painter.setPen(QPen(ToQColor(p.pen), 0));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(QRect(p.x1, p.y1, p.x2 - p.x1 - 1, p.y2 - p.y1 - 1));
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
