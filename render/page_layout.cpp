/*
 * Checks a drawn page's geometry by reducing each text to a pixel box and testing it against the
 * page's edges, the other texts and the lines. PageLayoutProblems first sorts the page's
 * primitives into texts and lines, leaving rectangles out, then reports line findings before text
 * findings, each in drawing order. The page itself is only read.
 */
#include "render/page_layout.h"

#include <algorithm>
#include <cmath>

namespace torvanel {
namespace {

int CodePoints(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ä" with its two bytes
    // counts once.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool Overlap(const PageTextBox& a, const PageTextBox& b) {
    // Strict comparisons, since the ends are excluded: texts set exactly 10 pixels apart touch but
    // do not overlap.
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

std::string Quoted(const PageText& t) { return "„" + t.text + "“"; }

}  // namespace

PageTextBox PageTextBoxOf(const PageText& text) {
    const std::size_t first = text.text.find_first_not_of(' ');
    if (first == std::string::npos) return {text.x, text.y, text.x, text.y + 10};
    const std::size_t last = text.text.find_last_not_of(' ');
    // Rounded outwards to whole pixels: two blanks and "ab" at x = 100 give 100 + floor(14.4) =
    // 114 to 100 + ceil(28.8) = 129.
    const int before = CodePoints(text.text.substr(0, first));
    const int through = CodePoints(text.text.substr(0, last + 1));
    return {text.x + static_cast<int>(std::floor(before * 7.2)), text.y,
            text.x + static_cast<int>(std::ceil(through * 7.2)), text.y + 10};
}

std::vector<std::string> PageLayoutProblems(const ResultPage& page) {
    std::vector<std::string> problems;
    std::vector<const PageText*> texts;
    std::vector<const PageLine*> lines;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op);
            t != nullptr && t->text.find_first_not_of(' ') != std::string::npos) {
            // Points into page.ops, which must stay unchanged while the lists are in use.
            texts.push_back(t);
        } else if (const auto* l = std::get_if<PageLine>(&op)) {
            lines.push_back(l);
        }
    }
    for (const PageLine* l : lines) {
        // A line's end point is not set, so a line may end on the page's far edge.
        if (std::min(l->x1, l->x2) < 0 || std::max(l->x1, l->x2) > page.width ||
            std::min(l->y1, l->y2) < 0 || std::max(l->y1, l->y2) > page.height) {
            problems.push_back("Linie von (" + std::to_string(l->x1) + ", " +
                               std::to_string(l->y1) + ") nach (" + std::to_string(l->x2) + ", " +
                               std::to_string(l->y2) + ") verlässt die Seite");
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const PageTextBox a = PageTextBoxOf(*texts[i]);
        if (a.x1 < 0 || a.x2 > page.width || a.y1 < 0 || a.y2 > page.height) {
            problems.push_back(Quoted(*texts[i]) + " ragt über den Rand der Seite hinaus");
        }
        // Starting behind i reports each pair once and never pairs a text with itself.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (Overlap(a, PageTextBoxOf(*texts[j]))) {
                problems.push_back(Quoted(*texts[i]) + " überdeckt " + Quoted(*texts[j]));
            }
        }
        for (const PageLine* l : lines) {
            if (l->x1 == l->x2 && l->y1 == l->y2) continue;  // sets no pixel
            // The + 1 makes the ends exclusive; without it a horizontal line on a text's top row
            // would be missed.
            const PageTextBox line{std::min(l->x1, l->x2), std::min(l->y1, l->y2),
                                   std::max(l->x1, l->x2) + 1, std::max(l->y1, l->y2) + 1};
            if (Overlap(a, line)) {
                problems.push_back(Quoted(*texts[i]) + " wird von einer Linie gekreuzt");
                // One crossing is enough: a text is reported once however many lines meet it.
                break;
            }
        }
    }
    return problems;
}

}  // namespace torvanel
