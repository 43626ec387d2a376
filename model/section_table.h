#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/input_form.h"

namespace torvanel {

// One row of a pasted section table, in millimetres as typed. A row without a bore has the
// form's start-up bore.
struct SectionRow {
    double lengthMm = 0.0;
    double diameterMm = 0.0;
    double boreMm = 0.0;
};

// A section table as read: its sections in row order, or, where any row does not read, the
// numbers (from 1, counting every line of the text) of the rows that do not.
struct SectionTable {
    std::vector<SectionRow> rows;
    std::vector<int> badRows;
};

// Reads a table copied from a spreadsheet or a drawing: one section a line, cells separated by
// tabs or semicolons, the length, the outer diameter and optionally a bore in mm. A decimal
// point always reads; a decimal comma where `decimalComma` (a German locale), never beside a
// point, since that would be a thousands separator. Blank lines and empty trailing cells are
// passed over, and so is a first line without any number (a heading). A row does not read where
// it has other than two or three cells, a cell is no number in full, or the numbers cannot make
// a section (length or diameter not above 0.01 mm, a bore negative or not below the diameter).
SectionTable ReadSectionTable(std::string_view text, bool decimalComma);

// The form with `rows` as its sections (at least one, at most maxSections): lengths, diameters
// and bores from the rows. Nodes keep their entries (bearings included) where they remain, and
// the shaft's last node keeps the entries of the one that ended it, so that both ends keep their
// supports.
void ReplaceSections(InputForm& form, const std::vector<SectionRow>& rows);

}  // namespace torvanel
