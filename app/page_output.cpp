/*
 * Turns a result page into PNG, SVG or PDF bytes, a printed sheet or clipboard data. One table
 * ties each format to its suffix and dialog filter, so the filters offered and the format chosen
 * from them agree. EncodePage leaves writing the bytes to its caller.
 */
#include "app/page_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <array>

#include "render/page_document.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

struct FormatEntry {
    PageFormat format;
    const char* suffix;
    const char* filter;
};
constexpr std::array<FormatEntry, 3> formats{{
    {PageFormat::Png, "png", "PNG-Bild (*.png)"},
    {PageFormat::Svg, "svg", "SVG-Grafik (*.svg)"},
    {PageFormat::Pdf, "pdf", "PDF-Dokument (*.pdf)"},
}};

}  // namespace

QStringList PageExportFilters() {
    QStringList filters;
    for (const FormatEntry& entry : formats) filters << QString::fromUtf8(entry.filter);
    return filters;
}

PageFormat ChoosePageFormat(const QString& fileName, const QString& filter) {
    // The suffix outweighs the filter: "plot.SVG" under the PDF filter becomes SVG, while "plot"
    // under it becomes PDF. With neither known, PNG is used.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const FormatEntry& entry : formats) {
        if (suffix.compare(QLatin1String(entry.suffix), Qt::CaseInsensitive) == 0) {
            return entry.format;
        }
    }
    for (const FormatEntry& entry : formats) {
        if (filter == QString::fromUtf8(entry.filter)) return entry.format;
    }
    return PageFormat::Png;
}

QByteArray EncodePage(const ResultPage& page, PageFormat format) {
    switch (format) {
        case PageFormat::Svg:
            return QByteArray::fromStdString(WriteSvg(page));
        case PageFormat::Pdf:
            return ResultPagePdf(page);
        case PageFormat::Png:
            break;
    }
    const QImage image = RenderResultPage(page);
    QByteArray bytes;
    // An empty array means failure, here and after a failed save, which discards partly written
    // bytes.
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) bytes.clear();
    return bytes;
}

bool PrintResultPage(QPrinter& printer, const ResultPage& page) {
    QPainter painter;
    // Fails when the printer cannot be started; nothing has been drawn then.
    if (!painter.begin(&printer)) return false;
    // The painter's origin is the printable area's top-left corner.
    const QRectF area(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    PaintResultPageFitted(painter, page, area);
    return painter.end();
}

char ClipboardDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    // A decimal mark other than the comma becomes a point.
    return point == QLatin1String(",") ? ',' : '.';
}

std::unique_ptr<QMimeData> ResultsMimeData(const ProgramState& state, const ResultPage& page) {
    // Text and picture travel together, so the program pasted into can take either. The caller
    // owns the result.
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(ResultsTabText(state, ClipboardDecimalSeparator())));
    data->setImageData(RenderResultPage(page));
    return data;
}

}  // namespace torvanel
