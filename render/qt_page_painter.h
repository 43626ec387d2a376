#pragma once

#include <QImage>

#include "render/result_page.h"

class QPainter;

namespace torvanel {

// Replays a result page onto a painter: antialiased only where the page asks for it, the page
// font requested by family with its pixel height (fontconfig substitutes a metric-compatible
// face), each text's top-left corner at its point, an opaque text's cell filled white first.
// Scaled up, lines stay connected where the page's pixels join. Does not paint the background.
void PaintResultPage(QPainter& painter, const ResultPage& page);

// The page on a page.width × page.height image with the dialog grey behind it. Returns a null
// image if the image cannot be allocated; the caller decides what that means.
QImage RenderResultPage(const ResultPage& page);

}  // namespace torvanel
