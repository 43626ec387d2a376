#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace torvanel {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A line from (x1, y1) towards (x2, y2); the end point itself is not set.
struct PageLine {
    int x1, y1, x2, y2;
    Rgb color;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

// Outline in `pen`, interior in `brush`, covering x1 … x2 − 1 and y1 … y2 − 1.
struct PageRect {
    int x1, y1, x2, y2;
    Rgb pen;
    Rgb brush;
    friend bool operator==(const PageRect&, const PageRect&) = default;
};

// UTF-8 text in the page font with its top-left corner at (x, y); an opaque text's cell is
// filled white first.
struct PageText {
    int x, y;
    std::string text;
    Rgb color;
    bool opaque;
    friend bool operator==(const PageText&, const PageText&) = default;
};

using PagePrimitive = std::variant<PageLine, PageRect, PageText>;

// What one run drew, in drawing order, resolved to colours and pixels. A painter replays it
// onto a `width` × `height` surface whose background is the dialog grey.
struct ResultPage {
    int width = 0;
    int height = 0;
    std::string fontFamily;  // requested family of the only font
    int fontHeightPx = 0;    // character height without internal leading
    std::vector<PagePrimitive> ops;
    // The result page keeps its exact pixels; a chart, which no pixel rule binds, is smoothed.
    bool antialiased = false;
    // The title a document of the page carries (a PDF's), UTF-8; empty: the result page's.
    std::string title;
    // ops[bottomBandBegin, bottomBandEnd): texts placed from the bottom edge, above the
    // information lines (the extended model's further modes and the lines naming it). They move
    // with the frame when the page is fitted to another client; a window whose controls cover
    // them leaves them out.
    std::size_t bottomBandBegin = 0;
    std::size_t bottomBandEnd = 0;
    // ops[modeBlocksBegin, modeBlocksEnd) are the frequency blocks and ops[modeCurvesBegin,
    // modeCurvesEnd) the mode curves: the parts a window redraws for other modes of the run
    // (WithModeGroup). Empty ranges on a page that has neither.
    std::size_t modeBlocksBegin = 0;
    std::size_t modeBlocksEnd = 0;
    std::size_t modeCurvesBegin = 0;
    std::size_t modeCurvesEnd = 0;
};

inline constexpr Rgb pageBackground{192, 192, 192};

}  // namespace torvanel
