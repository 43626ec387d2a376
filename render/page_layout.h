#pragma once

#include <string>
#include <vector>

#include "render/result_page.h"

namespace torvanel {

// The box the glyphs of a result page's text cover: from its first to its last character that is
// not a blank (the tables pad their cells with blanks, and a padded cell may start where its label
// ends), at the page font's 7.2 pixels a character, and 10 pixels high, the closest pitch at which
// the page sets lines of text (the tables' column titles, the information lines).
struct PageTextBox {
    int x1, y1, x2, y2;  // ends excluded
};
PageTextBox PageTextBoxOf(const PageText& text);

// What is wrong with the layout of a result page, one German line each: a text or a line that
// leaves the page's width × height, two texts whose boxes overlap, a text whose box a line's
// extent enters (for the page's rules, ticks and short curve segments, the line itself). Empty
// for a sound page.
std::vector<std::string> PageLayoutProblems(const ResultPage& page);

}  // namespace torvanel
