/*
 * Paints report pages through a single QPainter onto a paged device, and uses the same path to
 * collect a PDF in memory.
 */
#include "report/report_pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "render/page_document.h"

namespace torvanel {

bool PaintReportPages(QPagedPaintDevice& device, const std::vector<ResultPage>& pages) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The device already starts on its first page, so newPage is called only between pages.
        if (i > 0 && !device.newPage()) return false;
        // The painter's origin is the printable area's top-left corner.
        PaintResultPageFitted(painter, pages[i], QRectF(0, 0, device.width(), device.height()));
    }
    return painter.end();
}

QByteArray CalculationReportPdf(const std::vector<ResultPage>& pages) {
    QByteArray bytes;
    if (pages.empty()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Torvanel"));
        writer.setTitle(QString::fromStdString(pages.front().title));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        painted = PaintReportPages(writer, pages);
    }
    // A failure can come after some pages were written; clearing the bytes gives the caller an
    // empty array instead of a partial PDF.
    if (!painted) bytes.clear();
    return bytes;
}

}  // namespace torvanel
