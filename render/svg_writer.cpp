#include "render/svg_writer.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "model/number_text.h"

namespace torvanel {
namespace {

// Advance of a Courier-metric glyph: 0.6 of the character height.
constexpr double glyphAdvance = 0.6;

std::string Hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::size_t Utf8Length(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The text's content with every run of words in a tspan at its own x: the column it starts in
// times the glyph advance. A run ends where two or more blanks follow, or a blank ends the
// text; those blanks stay between the tspans. The tables' columns then stand where the page
// puts them even in a renderer that collapses runs of blanks and drops leading ones, whatever
// it does with xml:space or white-space: a single blank inside a run survives collapsing. The
// character content is the text unchanged, so it reads and searches as before.
std::string PlacedRuns(const std::string& text, int x, double advance) {
    const auto blankAt = [&](std::size_t i) { return i < text.size() && text[i] == ' '; };
    const auto runEnd = [&](std::size_t i) {
        while (i < text.size()) {
            while (i < text.size() && text[i] != ' ') ++i;
            if (!blankAt(i) || blankAt(i + 1) || i + 1 == text.size()) break;
            ++i;  // a single blank between two words
        }
        return i;
    };
    // Nothing to place: one run from the text's first column.
    if (!blankAt(0) && runEnd(0) == text.size()) return Escaped(text);

    std::string out;
    std::size_t column = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            out += ' ';
            ++column;
            ++i;
            continue;
        }
        const std::size_t end = runEnd(i);
        const std::string run = text.substr(i, end - i);
        // The shared formatter: printf's %f would write a German decimal comma.
        out += "<tspan x=\"";
        out += FormatFixed(x + advance * static_cast<double>(column), 0, 1);
        out += "\">";
        out += Escaped(run);
        out += "</tspan>";
        column += Utf8Length(run);
        i = end;
    }
    return out;
}

}  // namespace

std::string WriteSvg(const ResultPage& page) {
    const std::string w = std::to_string(page.width);
    const std::string h = std::to_string(page.height);
    const std::string fontPx = std::to_string(page.fontHeightPx);
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\"" +
           (page.antialiased ? "" : " shape-rendering=\"crispEdges\"") + ">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
           Hex(pageBackground) + "\"/>\n";
    out += "<g font-family=\"'" + page.fontFamily +
           "', 'Liberation Mono', monospace\" font-size=\"" + fontPx +
           "px\" xml:space=\"preserve\" style=\"white-space:pre\">\n";
    for (const PagePrimitive& op : page.ops) {
        std::visit(
            [&](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                // Pixel centres sit at half coordinates, so one-pixel lines stay sharp.
                if constexpr (std::is_same_v<T, PageLine>) {
                    char buf[160];
                    std::snprintf(
                        buf, sizeof buf,
                        "<line x1=\"%d.5\" y1=\"%d.5\" x2=\"%d.5\" y2=\"%d.5\" stroke=\"%s\"/>\n",
                        p.x1, p.y1, p.x2, p.y2, Hex(p.color).c_str());
                    out += buf;
                } else if constexpr (std::is_same_v<T, PageRect>) {
                    char buf[200];
                    std::snprintf(
                        buf, sizeof buf,
                        "<rect x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\" fill=\"%s\" "
                        "stroke=\"%s\"/>\n",
                        p.x1, p.y1, std::max(p.x2 - p.x1 - 1, 0), std::max(p.y2 - p.y1 - 1, 0),
                        Hex(p.brush).c_str(), Hex(p.pen).c_str());
                    out += buf;
                } else {
                    const double cellWidth =
                        glyphAdvance * page.fontHeightPx * static_cast<double>(Utf8Length(p.text));
                    char buf[200];
                    if (p.opaque) {
                        // The shared formatter: printf's %f would write a German decimal comma.
                        std::snprintf(buf, sizeof buf,
                                      "<rect x=\"%d\" y=\"%d\" width=\"%s\" height=\"%d\" "
                                      "fill=\"#ffffff\"/>\n",
                                      p.x, p.y, FormatFixed(cellWidth, 0, 1).c_str(),
                                      page.fontHeightPx + 2);
                        out += buf;
                    }
                    std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\">", p.x,
                                  p.y + page.fontHeightPx * 5 / 6, Hex(p.color).c_str());
                    out += buf;
                    out += PlacedRuns(p.text, p.x, glyphAdvance * page.fontHeightPx);
                    out += "</text>\n";
                }
            },
            op);
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace torvanel
