/*
 * Records drawing calls as a list of page operations. Each line, rectangle or text stores a copy
 * of the colours selected at that moment, so a later SelectPen or SetTextColor leaves recorded
 * operations alone. BeginResultPage has to run first: it replaces the page, computes the geometry
 * and writes five frame operations in a fixed order. FitPageToClient draws that frame again for
 * another client size and matches it to the old one by index, so a change to the frame's order or
 * count affects both.
 */
#include "render/result_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace torvanel {

int ToPixel(double value) {
    constexpr double twoTo63 = 9223372036854775808.0;
    if (std::isnan(value) || value >= twoTo63 || value < -twoTo63) return 0;
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

void ResultCanvas::TextOut(int x, int y, std::string_view text) {
    page.ops.emplace_back(
        PageText{x, y, std::string(text), m_textColor, m_bkMode == BkMode::Opaque});
}

void ResultCanvas::MoveTo(int x, int y) {
    m_currentX = x;
    m_currentY = y;
}

// The end point becomes the new current position, so chained calls join: the pixel one line leaves
// unset is the first of the next.
void ResultCanvas::LineTo(int x, int y) {
    page.ops.emplace_back(PageLine{m_currentX, m_currentY, x, y, m_pen.color});
    m_currentX = x;
    m_currentY = y;
}

void ResultCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    page.ops.emplace_back(PageRect{x1, y1, x2, y2, m_pen.color, m_brush.color});
}

void BeginResultPage(ResultCanvas& canvas, ClientRect client) {
    // 1.-6. Font, text state, pens and brushes. The font is a character height of
    // 96 dpi × 95 ÷ 720 = 12 pixels; the page is laid out at 96 dpi.
    canvas.page = ResultPage{};
    canvas.page.fontFamily = "Courier New";
    // Integer division: 9120 / 720 is 12.67, cut to 12.
    canvas.page.fontHeightPx = 96 * 95 / 720;
    canvas.SetBkMode(BkMode::Transparent);
    canvas.SetTextColor({0, 0, 0});
    canvas.SelectPen(canvas.blackPen);
    canvas.SetTextColor({0, 0, 0});

    // 7. Client size, normalised, and the page geometry.
    if (client.right < client.left) std::swap(client.left, client.right);
    if (client.bottom < client.top) std::swap(client.top, client.bottom);
    canvas.clientWidth = client.right - client.left;
    canvas.clientHeight = client.bottom - client.top;
    canvas.page.width = canvas.clientWidth;
    canvas.page.height = canvas.clientHeight;
    // With the assumed 1024 × 768 page this gives left 102, unit 85, axis 437, half height 38,
    // length 850 and height 76.
    canvas.sketchLeft = ToPixel(canvas.pageWidth * 0.1);
    canvas.sketchUnit = ToPixel(canvas.pageWidth / 12.0);
    canvas.sketchAxisY = ToPixel(canvas.pageHeight * 0.57);
    canvas.sketchHalfHeight = canvas.pageHeight / 20;
    canvas.sketchLength = 10 * canvas.sketchUnit;
    canvas.sketchHeight = 2 * canvas.sketchHalfHeight;

    // 8. Information lines along the real bottom edge.
    canvas.TextOut(300, canvas.clientHeight - 16,
                   "Das Programm ist ausgelegt für eine Bildschirmauflösung von 1024 x 768");
    // Taken before the text is added, so it is the index of the next operation, here 1.
    canvas.materialLineOp = canvas.page.ops.size();
    canvas.TextOut(330, canvas.clientHeight - 26,
                   "Der E-Modul beträgt 210000 N/mm^2, die Dichte 7850 kg/m^3");
    canvas.TextOut(220, canvas.clientHeight - 36,
                   "Bindungen: Typ0: frei  Typ1: Durchbiegung = Null  Typ2: Biegewinkel = Null  "
                   "Typ3: fest");

    // 9. Wipe rectangles in the dialog grey over the sketch and plot area.
    canvas.SelectBrush(canvas.greyBrush);
    // Pen and brush share the grey, so the wiped areas show no outline.
    canvas.SelectPen(canvas.greyPen);
    canvas.Rectangle(0, 370, canvas.clientWidth, 515);
    canvas.Rectangle(80, 515, canvas.clientWidth, 532);

    // 10.
    canvas.SelectBrush(canvas.whiteBrush);
    canvas.SelectPen(canvas.blackPen);
}

void DrawTableRules(ResultCanvas& canvas) {
    canvas.MoveTo(30, 164);
    canvas.LineTo(994, 164);
    canvas.MoveTo(555, 164);
    canvas.LineTo(555, 10);
    canvas.MoveTo(355, 164);
    canvas.LineTo(355, 365);
    canvas.MoveTo(675, 164);
    canvas.LineTo(675, 365);
}

ResultPage EndResultPage(ResultCanvas& canvas) { return std::move(canvas.page); }

ResultPage FitPageToClient(ResultPage page, ClientRect client) {
    ResultCanvas canvas;
    BeginResultPage(canvas, client);
    ResultPage frame = EndResultPage(canvas);
    // Guards the indexing below; a page without operations returns here.
    if (page.ops.size() < frame.ops.size()) return page;
    // Every page starts with its frame, whose first line is fixed; a page that starts otherwise
    // is left alone.
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        if (page.ops[i].index() != frame.ops[i].index()) return page;
    }
    if (std::get<PageText>(page.ops[0]).text != std::get<PageText>(frame.ops[0]).text) return page;
    for (std::size_t i = 0; i < frame.ops.size(); ++i) {
        // Texts take over just the new y and keep their wording; rectangles hold nothing of the
        // run and are replaced whole.
        if (auto* text = std::get_if<PageText>(&page.ops[i])) {
            text->y = std::get<PageText>(frame.ops[i]).y;
        } else {
            page.ops[i] = std::move(frame.ops[i]);
        }
    }
    // The bottom band keeps its distance from the bottom edge.
    for (std::size_t i = page.bottomBandBegin; i < page.bottomBandEnd && i < page.ops.size(); ++i) {
        // Must run before page.height is overwritten: from 768 to 900 the band moves down by 132.
        if (auto* text = std::get_if<PageText>(&page.ops[i])) text->y += frame.height - page.height;
    }
    page.width = frame.width;
    page.height = frame.height;
    return page;
}

int BottomBandTop(const ResultPage& page) {
    int top = std::numeric_limits<int>::max();
    for (std::size_t i = page.bottomBandBegin; i < page.bottomBandEnd && i < page.ops.size(); ++i) {
        if (const auto* text = std::get_if<PageText>(&page.ops[i])) top = std::min(top, text->y);
    }
    return top;
}

ResultPage WithoutBottomBand(ResultPage page) {
    const std::size_t end = std::min(page.bottomBandEnd, page.ops.size());
    if (page.bottomBandBegin < end) {
        page.ops.erase(page.ops.begin() + static_cast<std::ptrdiff_t>(page.bottomBandBegin),
                       page.ops.begin() + static_cast<std::ptrdiff_t>(end));
    }
    // An empty range keeps a later FitPageToClient from shifting operations that moved into the
    // gap.
    page.bottomBandBegin = page.bottomBandEnd = 0;
    return page;
}

}  // namespace torvanel
