/*
 * Turns pasted text into shaft sections and writes sections into the input form. Reading splits
 * each line into trimmed cells, reads these as numbers and checks them as a section; one bad row
 * empties the row list, so the result holds either usable sections or the numbers of the rows to
 * correct. Replacing takes such a row list, resizes the form to it and moves the end node's
 * entries along, before the resize when the shaft shrinks and after it when it grows, because both
 * nodes have to exist while entries move.
 */
#include "model/section_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/number_text.h"
#include "model/read_inputs.h"

namespace torvanel {
namespace {

// Lines are split at "\n" alone, so a Windows line end leaves its "\r" on the last cell; it has to
// count as a blank or that cell would not read.
constexpr std::string_view blanks = " \t\r\v\f";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(blanks);
    // A blank or empty cell ends here; substr would throw on npos.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The cells of one line, trimmed, without the empty ones a spreadsheet leaves at its end.
std::vector<std::string_view> Cells(std::string_view line) {
    // The cells are views into the caller's text and must not outlive it.
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find_first_of("\t;", start);
        // Empty cells inside a line stay, so that columns do not shift: "100;;20" gives three
        // cells and fails on the middle one, while "100;50;;" ends as two cells and reads.
        cells.push_back(
            Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// A cell's number in full, or false. std::from_chars reads independently of the process
// locale; a leading "+" is what spreadsheets sometimes write, so it reads too.
bool ReadCell(std::string_view cell, bool decimalComma, double& value) {
    // A copy, since a decimal comma is overwritten by a point below.
    std::string text(cell);
    const bool point = text.find('.') != std::string::npos;
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) {
        // With a decimal comma "1,5" becomes "1.5", while "1.234,5" and "1,2,3" are refused;
        // without it a single comma is enough to refuse the cell.
        if (!decimalComma || point || text.find(',', comma + 1) != std::string::npos) return false;
        text[comma] = '.';
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole cell must be used up, so "12 mm" fails. std::from_chars also accepts "inf" and
    // "nan", which the last test refuses.
    return error == std::errc() && end == last && first != last && std::isfinite(value);
}

bool HasNumber(const std::vector<std::string_view>& cells, bool decimalComma) {
    double value = 0.0;
    return std::any_of(cells.begin(), cells.end(),
                       [&](std::string_view c) { return ReadCell(c, decimalComma, value); });
}

bool ReadRow(const std::vector<std::string_view>& cells, bool decimalComma, SectionRow& row) {
    // On failure the row may be partly filled; the caller then drops it.
    if (cells.size() < 2 || cells.size() > 3) return false;
    row.boreMm = 0.0;
    if (!ReadCell(cells[0], decimalComma, row.lengthMm) ||
        !ReadCell(cells[1], decimalComma, row.diameterMm) ||
        (cells.size() == 3 && !ReadCell(cells[2], decimalComma, row.boreMm))) {
        return false;
    }
    // The form's own rule for a length and a diameter; a bore must leave a wall.
    return AcceptElementValue(row.lengthMm) && AcceptElementValue(row.diameterMm) &&
           row.boreMm >= 0.0 && row.boreMm < row.diameterMm;
}

}  // namespace

SectionTable ReadSectionTable(std::string_view text, bool decimalComma) {
    SectionTable table;
    bool firstLine = true;
    int lineNumber = 0;
    std::size_t start = 0;
    // The "<=" gives text that ends in a line feed one more, empty line, which is skipped; start
    // then passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so that a reported number matches the line in
        // the pasted text.
        ++lineNumber;
        const std::vector<std::string_view> cells = Cells(line);
        if (cells.empty()) continue;
        // Blank lines before it leave firstLine set, so a heading may follow them. A later line
        // without numbers is a bad row.
        const bool heading = firstLine && !HasNumber(cells, decimalComma);
        firstLine = false;
        if (heading) continue;
        SectionRow row;
        if (ReadRow(cells, decimalComma, row)) {
            table.rows.push_back(row);
        } else {
            table.badRows.push_back(lineNumber);
        }
    }
    if (!table.badRows.empty()) table.rows.clear();
    return table;
}

void ReplaceSections(InputForm& form, const std::vector<SectionRow>& rows) {
    if (rows.empty()) return;
    // Rows beyond maxSections are dropped without notice.
    const int sections = std::min(static_cast<int>(rows.size()), maxSections);
    // A shaft of n sections has n + 1 nodes, so its last node has index n: the old one comes from
    // the per-node list, the new one is the section count.
    const std::size_t oldEnd = form.m_supportChoice.size() - 1;
    const auto newEnd = static_cast<std::size_t>(sections);
    ModelOptions& options = form.m_modelOptions;
    const auto moveNode = [&form, &options](std::size_t from, std::size_t to, bool swap) {
        const auto move = [from, to, swap](auto& entries) {
            if (swap) {
                std::swap(entries[from], entries[to]);
            } else {
                entries[to] = entries[from];
            }
        };
        move(form.m_supportChoice);
        move(form.m_massText);
        move(form.m_inertiaText);
        move(options.radialStiffnessText);
        move(options.tiltingStiffnessText);
        move(options.polarInertiaText);
        // Bearings and loads are a node's entries too (their node counted from 1).
        const int fromNode = static_cast<int>(from) + 1;
        const int toNode = static_cast<int>(to) + 1;
        ForEachNodeNamedList(options, [=](auto& list) {
            // When overwriting, the target's own bearings and loads go first; otherwise they would
            // mix with those moved in.
            if (!swap) std::erase_if(list, [toNode](const auto& e) { return e.node == toNode; });
            for (auto& entry : list) {
                if (entry.node == fromNode) {
                    entry.node = toNode;
                } else if (swap && entry.node == toNode) {
                    entry.node = fromNode;
                }
            }
        });
    };
    // From ten sections to four, index 10 is copied to index 4, and bearings at node 11 go to node
    // 5. With an equal count nothing moves.
    if (newEnd < oldEnd) {
        // The old end's entries overwrite the inner node that ends the shaft now.
        moveNode(oldEnd, newEnd, false);
        ResizeSections(form, sections);
    } else if (newEnd > oldEnd) {
        // The new end node starts free and bare; the old end, inner now, becomes that.
        ResizeSections(form, sections);
        moveNode(oldEnd, newEnd, true);
    }
    const std::string bore = ModelOptions{}.boreText.front();
    for (int i = 0; i < sections; ++i) {
        const SectionRow& row = rows[static_cast<std::size_t>(i)];
        form.m_lengthText[i] = ShortestText(row.lengthMm);
        form.m_diameterText[i] = ShortestText(row.diameterMm);
        // A bore of 0, typed or left out, takes the start-up text.
        options.boreText[i] = row.boreMm != 0.0 ? ShortestText(row.boreMm) : bore;
    }
}

}  // namespace torvanel
