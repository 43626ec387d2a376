/*
 * Fits a recorded result page into a rectangle of any painter and builds a one-page PDF from it.
 * The PDF function sizes the sheet after the page and passes the writer's whole surface to the
 * fitting function, which sets the transform and background and leaves the drawing to
 * PaintResultPage.
 */
#include "render/page_document.h"

#include <QBuffer>
#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "render/qt_page_painter.h"

namespace torvanel {

void PaintResultPageFitted(QPainter& painter, const ResultPage& page, const QRectF& area) {
    if (page.width <= 0 || page.height <= 0 || !(area.width() > 0) || !(area.height() > 0)) return;
    // The smaller ratio lets both sides fit: 1024 × 768 in an area of 2048 × 768 keeps scale 1,
    // with 512 pixels free on each side.
    const double scale = std::min(area.width() / page.width, area.height() / page.height);
    const QPointF origin(area.center().x() - scale * page.width / 2,
                         area.center().y() - scale * page.height / 2);
    painter.save();
    // Translation comes before scaling, so `origin` is not itself scaled.
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(0, 0, page.width, page.height),
                     QColor(pageBackground.r, pageBackground.g, pageBackground.b));
    PaintResultPage(painter, page);
    painter.restore();
}

QByteArray ResultPagePdf(const ResultPage& page) {
    QByteArray bytes;
    if (page.width <= 0 || page.height <= 0) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter, then the writer, before `bytes` is returned; until
        // then the document is incomplete.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Torvanel"));
        writer.setTitle(page.title.empty() ? QStringLiteral("Torvanel – Ergebnisseite")
                                           : QString::fromStdString(page.title));
        // Page sizes are stated upright; the layout turns the page to landscape. 72 points per
        // inch on the PDF page, 96 pixels per inch on the result page.
        const double longSide = std::max(page.width, page.height) * 72.0 / 96.0;
        // 1024 × 768 pixels become 768 × 576 points.
        const double shortSide = std::min(page.width, page.height) * 72.0 / 96.0;
        const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(
            size, page.width >= page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        PaintResultPageFitted(painter, page, QRectF(0, 0, writer.width(), writer.height()));
    }
    return bytes;
}

}  // namespace torvanel
