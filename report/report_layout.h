#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/result_page.h"

namespace torvanel {

// An A4 portrait page in tenths of a millimetre, so that the integer coordinates of the drawing
// operations place lines and texts to 0.1 mm.
inline constexpr int reportPageWidth = 2100;
inline constexpr int reportPageHeight = 2970;
inline constexpr int reportMarginLeft = 200;
inline constexpr int reportMarginRight = 150;
inline constexpr int reportMarginTop = 120;
inline constexpr int reportMarginBottom = 150;
inline constexpr int reportContentLeft = reportMarginLeft;
inline constexpr int reportContentRight = reportPageWidth - reportMarginRight;
inline constexpr int reportContentWidth = reportContentRight - reportContentLeft;

// The one font: the page's Courier-metric face at 3 mm (8.5 pt). Every glyph advances 0.6 of
// that, and ascent plus descent of the metric-compatible faces stay below 1.15 of it, so a
// text's box is known without asking a font.
inline constexpr int reportFontHeight = 30;
inline constexpr int reportGlyphAdvance = 18;
inline constexpr int reportTextHeight = 35;
inline constexpr int reportLinePitch = 40;

// Characters of `text` (UTF-8 code points) and the width they take in the report's font.
int ReportCharacters(std::string_view text);
int ReportTextWidth(std::string_view text);

// The box a text covers on its page: x1 … x2, y1 … y2, ends excluded.
struct TextBox {
    int x1, y1, x2, y2;
};
TextBox ReportTextBox(const PageText& text);

// What is wrong with the texts of a page, one German line each: a text that leaves the area
// inside the margins, or whose box overlaps another's. Empty for a sound page.
std::vector<std::string> TextLayoutProblems(const ResultPage& page);

// A piece of a report drawn at its own origin (its top edge at y = 0, the content's left edge at
// x = reportContentLeft), `height` tall. The flow puts it on the page where it fits whole.
struct ReportBlock {
    int height = 0;
    std::vector<PagePrimitive> ops;
    // Goes onto a new page with the block after it (a heading with its first lines).
    bool keepWithNext = false;
    // Index of an earlier block drawn again above this one where this one starts a page (the
    // column headings of a table that continues); -1 for none.
    int repeatOnNewPage = -1;
};

// Draws the frame every page carries (title block, page number) onto a page `number` of
// `count`, and returns the height it takes from the top margin.
using PageFrame = std::function<int(ResultPage& page, int number, int count)>;

// Flows the blocks onto A4 pages in their order: each block whole on one page, a gap of
// `gap` between blocks, a new page where the next block (with the ones it keeps with) does not
// fit. Every page is white, carries the frame and has the given PDF title. A block taller than
// a page starts a page of its own and is cut at the bottom margin, never drawn beyond it.
std::vector<ResultPage> FlowReport(const std::vector<ReportBlock>& blocks, const PageFrame& frame,
                                   const std::string& title, int gap);

// Moves a primitive by (dx, dy).
PagePrimitive Shifted(const PagePrimitive& op, int dx, int dy);

// Appends the texts and lines of a block; their coordinates are the block's own.
class BlockWriter {
public:
    explicit BlockWriter(ReportBlock& block) : m_block(block) {}
    void Text(int x, int y, std::string_view text, Rgb color = {0, 0, 0});
    // Right-aligned: the text ends at `right`.
    void TextRight(int right, int y, std::string_view text, Rgb color = {0, 0, 0});
    void Line(int x1, int y1, int x2, int y2, Rgb color = {0, 0, 0});
    void Rect(int x1, int y1, int x2, int y2, Rgb pen, Rgb brush);
    void Add(const PagePrimitive& op) { m_block.ops.push_back(op); }

private:
    ReportBlock& m_block;
};

// `text` in at most `columns` characters: whole where it fits, else its start and its end with
// "…" between them, so a file name keeps its extension.
std::string ShortenedText(std::string_view text, int columns);

// `text` cut into lines of at most `columns` characters at blanks; a word longer than a line
// stands alone on its line, cut where it must be.
std::vector<std::string> WrapText(std::string_view text, int columns);

}  // namespace torvanel
