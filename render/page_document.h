#pragma once

#include <QByteArray>
#include <QRectF>

#include "render/result_page.h"

class QPainter;

namespace torvanel {

// The page scaled to fit `area` (in the painter's coordinates) with its aspect ratio kept and
// centred in it, on the dialog grey, drawn through PaintResultPage: lines, rectangles and text
// stay vectors and text on a printer or PDF, never one bitmap. Its pens are cosmetic, so lines
// keep their width of one device pixel whatever the scale. Draws nothing for an empty area or
// a page without size. Leaves the painter's state as it found it.
void PaintResultPageFitted(QPainter& painter, const ResultPage& page, const QRectF& area);

// The page as a one-page vector PDF whose page has the result page's size at 96 dpi (1024 × 768
// pixels give 270.9 mm × 203.2 mm, landscape) without margins, so that it sits in a report like
// the PNG and the SVG; its texts are text, searchable and copyable. Its title is the page's
// ("Torvanel – Ergebnisseite" where the page has none). Needs a QGuiApplication for
// the fonts. Empty for a page without size.
QByteArray ResultPagePdf(const ResultPage& page);

}  // namespace torvanel
