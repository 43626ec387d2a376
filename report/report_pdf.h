#pragma once

#include <QByteArray>
#include <vector>

#include "render/result_page.h"

class QPagedPaintDevice;

namespace torvanel {

// The report's pages on a paged device (a PDF writer or a printer), one page each, every page
// fitted to the device's page with its aspect ratio kept: lines, curves and texts stay vectors
// and text. False if the device cannot be painted on.
bool PaintReportPages(QPagedPaintDevice& device, const std::vector<ResultPage>& pages);

// The report as an A4 portrait PDF without margins, titled as its first page; its texts are
// searchable and copyable. Needs a QGuiApplication for the fonts. Empty without pages.
QByteArray CalculationReportPdf(const std::vector<ResultPage>& pages);

}  // namespace torvanel
