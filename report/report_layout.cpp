/*
 * Lays a report out on pages by arithmetic alone, since each code point of the one font has the
 * same fixed advance. FlowReport first assigns every block a page and a height, and only then
 * draws, because the frame of each page states the total page count. Blocks keep their own
 * coordinates until Shifted moves copies of their primitives down the page. The text box functions
 * let TextLayoutProblems check finished pages without a font, and ShortenedText and WrapText count
 * characters the same way.
 */
#include "report/report_layout.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace torvanel {

int ReportCharacters(std::string_view text) {
    int count = 0;
    for (unsigned char ch : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "für" counts 3
        // although it takes 4 bytes.
        if ((ch & 0xC0) != 0x80) ++count;
    }
    return count;
}

int ReportTextWidth(std::string_view text) { return ReportCharacters(text) * reportGlyphAdvance; }

TextBox ReportTextBox(const PageText& text) {
    return {text.x, text.y, text.x + ReportTextWidth(text.text), text.y + reportTextHeight};
}

std::vector<std::string> TextLayoutProblems(const ResultPage& page) {
    std::vector<std::string> problems;
    std::vector<std::pair<TextBox, const PageText*>> boxes;
    for (const PagePrimitive& op : page.ops) {
        const auto* text = std::get_if<PageText>(&op);
        // An empty text has a box of no width, which would still count as overlapping a text whose
        // box surrounds it.
        if (text == nullptr || ReportCharacters(text->text) == 0) continue;
        boxes.emplace_back(ReportTextBox(*text), text);
    }
    const auto quoted = [](const PageText* t) { return "„" + t->text + "“"; };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& a = boxes[i].first;
        // A box may touch the margins: on an A4 report page x may run from 200 to 1950 and y from
        // 120 to 2820.
        if (a.x1 < reportMarginLeft || a.x2 > page.width - reportMarginRight ||
            a.y1 < reportMarginTop || a.y2 > page.height - reportMarginBottom) {
            problems.push_back(quoted(boxes[i].second) + " ragt über den Rand der Seite hinaus");
        }
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox& b = boxes[j].first;
            // The comparisons are strict because the ends are excluded: two lines whose boxes
            // merely touch, such as y 0 to 35 and 35 to 70, do not overlap.
            if (a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2) {
                problems.push_back(quoted(boxes[i].second) + " überdeckt " +
                                   quoted(boxes[j].second));
            }
        }
    }
    return problems;
}

PagePrimitive Shifted(const PagePrimitive& op, int dx, int dy) {
    return std::visit(
        [&](auto p) -> PagePrimitive {
            using T = std::decay_t<decltype(p)>;
            // Texts have a single anchor point; the other primitives are moved by both corners, so
            // their size stays the same.
            if constexpr (std::is_same_v<T, PageText>) {
                p.x += dx;
                p.y += dy;
            } else {
                p.x1 += dx;
                p.x2 += dx;
                p.y1 += dy;
                p.y2 += dy;
            }
            return p;
        },
        op);
}

namespace {

int LowestEdge(const PagePrimitive& op) {
    return std::visit(
        [](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, PageText>) {
                return p.y + reportTextHeight;
            } else {
                // A line may run upwards, so its second point is not necessarily the lower one.
                return std::max(p.y1, p.y2);
            }
        },
        op);
}

// One block's place on a page, with y as the page coordinate of its top edge. A repeated heading
// block has an entry on each page that shows it.
struct Placed {
    int block;
    int y;
};

}  // namespace

std::vector<ResultPage> FlowReport(const std::vector<ReportBlock>& blocks, const PageFrame& frame,
                                   const std::string& title, int gap) {
    const auto blankPage = [&] {
        ResultPage page;
        page.width = reportPageWidth;
        page.height = reportPageHeight;
        page.fontFamily = "Courier New";
        page.fontHeightPx = reportFontHeight;
        page.antialiased = true;
        page.title = title;
        constexpr Rgb white{255, 255, 255};
        page.ops.emplace_back(PageRect{0, 0, reportPageWidth, reportPageHeight, white, white});
        return page;
    };
    ResultPage probe = blankPage();
    // The frame is drawn once on a discarded page just to learn its height. That height then holds
    // for all pages, so it must not depend on the page number or count.
    const int top = reportMarginTop + frame(probe, 1, 1);
    const int bottom = reportPageHeight - reportMarginBottom;

    // 1. Where each block goes.
    std::vector<std::vector<Placed>> pages(1);
    int y = top;
    const int count = static_cast<int>(blocks.size());
    for (int i = 0; i < count; ++i) {
        int group = blocks[i].height;
        // Adds up the whole chain of blocks that stay together: a heading of 40 kept with a block
        // of 100 at a gap of 20 needs 160.
        for (int k = i; k + 1 < count && blocks[k].keepWithNext; ++k) {
            group += gap + blocks[k + 1].height;
        }
        // The check for an empty page lets a block too tall for any page start here instead of
        // leaving blank pages before it.
        if (y + group > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
            const int header = blocks[i].repeatOnNewPage;
            // Rules out -1 and accepts earlier blocks only.
            if (header >= 0 && header < i) {
                pages.back().push_back({header, y});
                y += blocks[header].height + gap;
            }
        }
        pages.back().push_back({i, y});
        y += blocks[i].height + gap;
    }

    // 2. The pages, each with its frame and its blocks.
    std::vector<ResultPage> out;
    const int pageCount = static_cast<int>(pages.size());
    for (int n = 0; n < pageCount; ++n) {
        ResultPage page = blankPage();
        frame(page, n + 1, pageCount);
        for (const Placed& placed : pages[n]) {
            for (const PagePrimitive& op : blocks[placed.block].ops) {
                PagePrimitive moved = Shifted(op, 0, placed.y);
                // A primitive that reaches below the bottom margin is left out whole, not clipped;
                // one that ends exactly on it stays.
                if (LowestEdge(moved) > bottom) continue;
                page.ops.push_back(std::move(moved));
            }
        }
        out.push_back(std::move(page));
    }
    return out;
}

void BlockWriter::Text(int x, int y, std::string_view text, Rgb color) {
    m_block.ops.emplace_back(PageText{x, y, std::string(text), color, false});
}

void BlockWriter::TextRight(int right, int y, std::string_view text, Rgb color) {
    Text(right - ReportTextWidth(text), y, text, color);
}

void BlockWriter::Line(int x1, int y1, int x2, int y2, Rgb color) {
    m_block.ops.emplace_back(PageLine{x1, y1, x2, y2, color});
}

void BlockWriter::Rect(int x1, int y1, int x2, int y2, Rgb pen, Rgb brush) {
    m_block.ops.emplace_back(PageRect{x1, y1, x2, y2, pen, brush});
}

std::string ShortenedText(std::string_view text, int columns) {
    const int characters = ReportCharacters(text);
    if (characters <= columns) return std::string(text);
    if (columns <= 0) return std::string();
    // Byte offset of code point `n`.
    const auto offset = [&text](int n) {
        std::size_t i = 0;
        for (int c = 0; i < text.size(); ++i) {
            // The counter advances on the first byte of a code point only, so a cut never splits a
            // character. With n equal to the character count the loop runs out and the offset is
            // the text's size.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && c++ == n) break;
        }
        return i;
    };
    // One column goes to the ellipsis and an odd remainder favours the end: "abcdefghij.pdf" in 8
    // columns has a head of 3 and a tail of 4, giving "abc….pdf".
    const int head = (columns - 1) / 2;
    const int tail = columns - 1 - head;
    return std::string(text.substr(0, offset(head))) + "…" +
           std::string(text.substr(offset(characters - tail)));
}

std::vector<std::string> WrapText(std::string_view text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        // Only trailing blanks were left, so there is no further word.
        if (end == i) break;
        std::string word(text.substr(i, end - i));
        i = end;
        const int needed = ReportCharacters(line) + (line.empty() ? 0 : 1) + ReportCharacters(word);
        // The current line is finished before an overlong word is cut, which keeps the pieces in
        // text order. With 4 columns "aaa bb cccccc" becomes "aaa", "bb", "cccc", "cc".
        if (!line.empty() && needed > columns) {
            lines.push_back(std::move(line));
            line.clear();
        }
        // A word wider than a line is cut at a character boundary.
        while (ReportCharacters(word) > columns) {
            std::size_t cut = 0;
            for (int c = 0; c < columns; ++c) {
                ++cut;
                while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    ++cut;
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        if (!line.empty()) line += ' ';
        // What remains of a cut word starts the next line, and following words may still join it.
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace torvanel
