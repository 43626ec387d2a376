#include "results/result_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "render/result_drawing.h"

namespace torvanel {
namespace {

// Keeps empty parts, so n separators always give n + 1 parts: "a\r\nb\r\n" yields "a", "b" and an
// empty string. The tests use that last part to see that the text ends with a separator. The
// separator must not be empty, or the loop would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + separator.size()) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The whole cell as a double, in any locale; fails the test for anything else.
double Cell(const std::string& cell) {
    // Gives a NaN with the fixed bits of std::nan, which a comparison by bits can work with.
    if (cell == "nan") return std::nan("");
    double value = 0.0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The end pointer must reach the end of the cell: for "1,5" the reading stops at the comma and
    // the test fails. EXPECT is used because GoogleTest's ASSERT macros cannot stand in a function
    // that returns a value.
    EXPECT_TRUE(error == std::errc() && end == cell.data() + cell.size()) << '"' << cell << '"';
    return value;
}

// Same bits, so "full precision" means the very double the analysis computed.
void ExpectSameDouble(const std::string& cell, double value, const std::string& where) {
    // Comparing bits tells 0 from -0 and lets a NaN equal itself, neither of which == does for
    // doubles.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Cell(cell)), std::bit_cast<std::uint64_t>(value))
        << where << ": \"" << cell << "\" for " << ShortestText(value);
}

// A stepped shaft with a fixed end, masses, an inertia and an overhang: every column carries a
// value that differs from node to node.
void SteppedShaft(InputForm& form) {
    // The lengths add up to 940.5 mm, and 120.5 is the one that isn't whole; later checks use
    // both, as well as the mass at node 6 and the inertia at node 11.
    form.m_lengthText = {"50", "150", "100", "120.5", "100", "80", "80", "100", "100", "60"};
    form.m_diameterText = {"40", "40", "30", "25", "25", "20", "20", "15", "15", "12"};
    form.m_supportChoice = {3, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    form.m_massText[5] = "2.5";
    form.m_inertiaText[10] = "0.001";
}

// A template so that a function such as SteppedShaft and a lambda both fit. The edit has to come
// between the two calls: after the start-up values are set, before the calculation reads the form.
template <typename Edit>
void RunForm(ProgramState& state, Edit edit) {
    InitialiseProgram(state);
    edit(state.form);
    HeadlessHost host;
    RunCalculation(state, host);
}

TEST(ModesCsv, OneRowPerModeAndNodeWithTheValuesThePageShows) {
    ProgramState state;
    RunForm(state, SteppedShaft);
    const AnalysisState& fem = state.analysis;
    const std::string csv = ModesCsv(state);

    // RFC 4180: every record, the last one too, ends with CRLF; no bare line feed anywhere.
    const std::vector<std::string> records = Split(csv, "\r\n");
    // One header, 3 modes of 11 nodes, and the empty part after the last CRLF: 35 in all.
    ASSERT_EQ(records.size(), 1u + 3 * 11 + 1);
    EXPECT_EQ(records.back(), "");
    // The first line feed belongs to the first CRLF. With 35 parts there are 34 CRLFs, so the 34
    // line feeds counted next leave none standing alone.
    EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 34);
    EXPECT_EQ(records[0],
              "mode,frequencyHz,criticalSpeedRpm,iterations,node,positionMm,deflection,"
              "angleDeg");

    for (int m = 0; m < 3; ++m) {
        for (int n = 0; n < 11; ++n) {
            const std::string where =
                "mode " + std::to_string(m + 1) + " node " + std::to_string(n + 1);
            // Rows run through all nodes of a mode before the next mode starts: mode 3, node 11 is
            // record 1 + 22 + 10 = 33, the last one before the empty part.
            const std::vector<std::string> cells = Split(records[1 + 11 * m + n], ",");
            ASSERT_EQ(cells.size(), 8u) << where;
            EXPECT_EQ(cells[0], std::to_string(m + 1));
            ExpectSameDouble(cells[1], fem.frequencyHz[m], where);
            // Revolutions per minute from cycles per second, so 10 Hz gives 600. The bits must
            // agree, so the export may not round the frequency first.
            ExpectSameDouble(cells[2], 60 * fem.frequencyHz[m], where);
            EXPECT_EQ(cells[3], std::to_string(fem.iterationCount[m]));
            EXPECT_EQ(cells[4], std::to_string(n + 1));
            // The deflection as the normalised shape holds it, the angle in degrees: rounded
            // as the mode table rounds them, they are the table's row.
            ExpectSameDouble(cells[6], fem.modeShape[m][2 * n], where);
            // Rebuilds the table row with the same widths and decimals as ModeRow. The position is
            // not part of that row and is checked separately below.
            std::string row = " " + FormatInt(n + 1, 3) + "  " +
                              FormatFixed(Cell(cells[6]), 11, 4) + "  " +
                              FormatFixed(Cell(cells[7]), 11, 2) + " ";
            EXPECT_EQ(row, ModeRow(m, n, state.model, state.modes)) << where;
        }
    }
    // Positions from the left end in mm, the lengths as the element table shows them added up.
    const double expectedMm[11] = {0,     50,    200,   300,   420.5, 520.5,
                                   600.5, 680.5, 780.5, 880.5, 940.5};
    // The position belongs to the node, not the mode, so the same eleven values are expected in
    // the rows of each mode. A small tolerance allows for rounding in the sum of the lengths.
    for (int n = 0; n < 11; ++n) {
        for (int m = 0; m < 3; ++m) {
            const double positionMm = Cell(Split(records[1 + 11 * m + n], ",")[5]);
            EXPECT_NEAR(positionMm, expectedMm[n], 1e-9) << "node " << n + 1;
        }
    }
}

// The start-up shaft's nodes lie at whole hundreds of millimetres; the file says so plainly.
TEST(ModesCsv, StartupShaftPositionsAreWholeMillimetres) {
    ProgramState state;
    RunForm(state, [](InputForm&) {});
    const std::vector<std::string> records = Split(ModesCsv(state), "\r\n");
    for (int n = 0; n < 11; ++n) {
        // Compares text, not numbers: node 4 must read "300", and a sum that is off in its last
        // bit and printed in full would fail.
        EXPECT_EQ(Split(records[1 + n], ",")[5], std::to_string(100 * n)) << records[1 + n];
    }
}

// A diameter of 1e100 mm overflows the second moment of area and the analysis yields
// not-a-number; the cells say "nan" as the tables do, and every row keeps its eight cells.
TEST(ModesCsv, NonFiniteResultsAreWrittenAsTheTablesPrintThem) {
    ProgramState state;
    // The second moment of area grows with the fourth power of the diameter, and 1e400 is far
    // above the largest double of about 1.8e308.
    RunForm(state, [](InputForm& form) { form.m_diameterText[0] = "1e100"; });
    const std::vector<std::string> records = Split(ModesCsv(state), "\r\n");
    int nonFinite = 0;
    // Starts after the header and stops before the empty part that follows the last CRLF.
    for (std::size_t r = 1; r + 1 < records.size(); ++r) {
        const std::vector<std::string> cells = Split(records[r], ",");
        ASSERT_EQ(cells.size(), 8u) << records[r];
        for (const std::string& cell : cells) {
            // Counts the special cells so that the test cannot pass on a run whose results all
            // stayed finite.
            if (cell == "nan" || cell == "inf" || cell == "-inf") ++nonFinite;
        }
    }
    EXPECT_GT(nonFinite, 0) << "the analysis stayed finite; this case proves nothing";
}

// Both tables of a shaft of 1, 17 or 100 sections: one CSV record per mode and node, each node
// at its whole-millimetre position, and one clipboard row per element and node in every block.
TEST(ResultsTabText, AndModesCsvHaveARowPerElementAndNodeOfAnyCount) {
    for (const int sections : {1, 17, 100}) {
        SCOPED_TRACE(sections);
        auto state = std::make_unique<ProgramState>();
        RunForm(*state, [sections](InputForm& form) { form = StartupForm(sections); });
        const int modes = state->modes.modeCount;
        ASSERT_GE(modes, 2);

        const std::vector<std::string> records = Split(ModesCsv(*state), "\r\n");
        ASSERT_EQ(records.size(), static_cast<std::size_t>(2 + modes * (sections + 1)));
        for (int m = 0; m < modes; ++m) {
            for (int n = 0; n <= sections; ++n) {
                const std::vector<std::string> cells =
                    Split(records[static_cast<std::size_t>(1 + m * (sections + 1) + n)], ",");
                ASSERT_EQ(cells.size(), 8u);
                EXPECT_EQ(cells[4], std::to_string(n + 1));
                EXPECT_EQ(cells[5], std::to_string(100 * n));
            }
        }

        const std::string text = ResultsTabText(*state);
        const std::vector<std::string> blocks = Split(text.substr(0, text.size() - 1), "\n\n");
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(2 + modes));
        EXPECT_EQ(Split(blocks[0], "\n").size(), static_cast<std::size_t>(1 + sections));
        EXPECT_EQ(Split(blocks[1], "\n").size(), static_cast<std::size_t>(2 + sections));
        for (int m = 0; m < modes; ++m) {
            // Frequency, critical speed, iterations, the header, then a row per node.
            const std::vector<std::string> rows =
                Split(blocks[static_cast<std::size_t>(2 + m)], "\n");
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(5 + sections));
            EXPECT_EQ(rows.back().substr(0, rows.back().find('\t')), std::to_string(sections + 1));
        }
    }
}

TEST(ResultsTabText, TablesAndModesAsTheyStandOnThePage) {
    ProgramState state;
    RunForm(state, SteppedShaft);
    const BeamModel& model = state.model;
    const AnalysisState& fem = state.analysis;
    const std::string text = ResultsTabText(state);
    // A fatal check, because back() and size() - 1 below need at least one character.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // Five blocks: elements, nodes, three modes.
    const std::vector<std::string> blocks = Split(text.substr(0, text.size() - 1), "\n\n");
    ASSERT_EQ(blocks.size(), 5u) << text;

    const std::vector<std::string> elements = Split(blocks[0], "\n");
    ASSERT_EQ(elements.size(), 11u);
    EXPECT_EQ(elements[0],
              "Element\tBreite [mm]\tDurchmesser [mm]\tQuerschnitt [mm^2]\tFlächenmoment [mm^4]");
    for (int e = 0; e < 10; ++e) {
        const std::vector<std::string> cells = Split(elements[1 + e], "\t");
        ASSERT_EQ(cells.size(), 5u) << elements[1 + e];
        // The unrounded values behind the page's element table, already in the units that the
        // column headings name.
        const ElementTableValues values = ElementTableRow(e, model, fem);
        const std::string where = "element " + std::to_string(e + 1);
        EXPECT_EQ(cells[0], std::to_string(e + 1));
        ExpectSameDouble(cells[1], values.lengthMm, where);
        ExpectSameDouble(cells[2], values.diameterMm, where);
        ExpectSameDouble(cells[3], values.areaMm2, where);
        ExpectSameDouble(cells[4], values.areaMomentMm4, where);
        // Rounded as the page rounds, the cells are the page's row: the right value in the
        // right column and unit.
        const std::string row = FormatInt(e + 1, 3) + " " + FormatFixed(Cell(cells[1]), 9, 2) +
                                " " + FormatFixed(Cell(cells[2]), 10, 2) + " " +
                                FormatFixed(Cell(cells[3]), 12, 2) + " " +
                                FormatFixed(Cell(cells[4]), 14, 2);
        EXPECT_EQ(row, ElementRow(e, model, fem));
    }
    // Index 4 is element 4, as the heading has index 0. The length comes out as it was entered,
    // without padding zeros or stray digits.
    EXPECT_EQ(Split(elements[4], "\t")[1], "120.5");

    const std::vector<std::string> nodes = Split(blocks[1], "\n");
    ASSERT_EQ(nodes.size(), 12u);
    EXPECT_EQ(nodes[0], "Knoten\tBindung\tZusatzmasse [kg]\tZusatzmassenträgheitsmoment [kg*m^2]");
    for (int n = 0; n < 11; ++n) {
        const std::vector<std::string> cells = Split(nodes[1 + n], "\t");
        ASSERT_EQ(cells.size(), 4u) << nodes[1 + n];
        const std::string where = "node " + std::to_string(n + 1);
        EXPECT_EQ(cells[0], std::to_string(n + 1));
        // The support is written as its number, not as the name that the report prints.
        EXPECT_EQ(cells[1], std::to_string(model.supportType[n]));
        ExpectSameDouble(cells[2], model.nodeMass[n], where);
        ExpectSameDouble(cells[3], model.nodeInertia[n], where);
    }
    // Whole lines as a check on the format: a zero is a plain "0", and the mass and the inertia
    // each stand in their own column.
    EXPECT_EQ(nodes[1], "1\t3\t0\t0");
    EXPECT_EQ(nodes[6], "6\t0\t2.5\t0");
    EXPECT_EQ(nodes[11], "11\t0\t0\t0.001");

    for (int m = 0; m < 3; ++m) {
        const std::vector<std::string> lines = Split(blocks[2 + m], "\n");
        // Four lines of heading, with frequency, critical speed, iteration count and column names,
        // then eleven nodes. The modes start at block 2, after elements and nodes.
        ASSERT_EQ(lines.size(), 15u) << blocks[2 + m];
        const std::string where = "mode " + std::to_string(m + 1);
        const std::vector<std::string> frequency = Split(lines[0], "\t");
        ASSERT_EQ(frequency.size(), 2u);
        EXPECT_EQ(frequency[0], std::to_string(m + 1) + ". Eigenfrequenz [Hz]");
        ExpectSameDouble(frequency[1], fem.frequencyHz[m], where);
        const std::vector<std::string> speed = Split(lines[1], "\t");
        ASSERT_EQ(speed.size(), 2u);
        EXPECT_EQ(speed[0], "Kritische Drehzahl [1/min]");
        ExpectSameDouble(speed[1], 60 * fem.frequencyHz[m], where);
        EXPECT_EQ(lines[2],
                  "Anzahl der Iterationsschritte\t" + std::to_string(fem.iterationCount[m]));
        EXPECT_EQ(lines[3], "Knoten\tDurchsenkung (normiert) [mm]\tBiegewinkel (normiert) [Grad]");
        for (int n = 0; n < 11; ++n) {
            const std::vector<std::string> cells = Split(lines[4 + n], "\t");
            ASSERT_EQ(cells.size(), 3u) << lines[4 + n];
            EXPECT_EQ(cells[0], std::to_string(n + 1));
            // Supplies deflection and angle as the page's mode table uses them, taken from
            // state.modes; the frequencies above are compared with state.analysis.
            const ModeTableValues values = ModeTableRow(m, n, model, state.modes);
            ExpectSameDouble(cells[1], values.deflection, where);
            ExpectSameDouble(cells[2], values.angleDeg, where);
            const std::string row = " " + FormatInt(n + 1, 3) + "  " +
                                    FormatFixed(Cell(cells[1]), 11, 4) + "  " +
                                    FormatFixed(Cell(cells[2]), 11, 2) + " ";
            EXPECT_EQ(row, ModeRow(m, n, model, state.modes)) << where;
        }
    }
}

// Pasted into a German spreadsheet, "40.62" is text or a date: the clipboard's text takes the
// locale's separator in every number cell and leaves the labels ("1. Eigenfrequenz") alone.
TEST(ResultsTabText, TakesTheDecimalCommaInNumbersOnly) {
    ProgramState state;
    RunForm(state, SteppedShaft);
    const std::vector<std::string> pointLines = Split(ResultsTabText(state), "\n");
    const std::vector<std::string> commaLines = Split(ResultsTabText(state, ','), "\n");
    // Both texts have to agree in lines, and further down in cells, because the loops pair them by
    // index.
    ASSERT_EQ(commaLines.size(), pointLines.size());
    int changed = 0;
    for (std::size_t i = 0; i < pointLines.size(); ++i) {
        const std::vector<std::string> pointCells = Split(pointLines[i], "\t");
        const std::vector<std::string> commaCells = Split(commaLines[i], "\t");
        ASSERT_EQ(commaCells.size(), pointCells.size()) << commaLines[i];
        for (std::size_t c = 0; c < pointCells.size(); ++c) {
            std::string expected = pointCells[c];
            double ignored = 0.0;
            const auto [end, error] =
                std::from_chars(expected.data(), expected.data() + expected.size(), ignored);
            // A cell counts as a number only if it is read to its end. "1. Eigenfrequenz [Hz]"
            // starts like one, but reading stops at the blank, so its point stays.
            if (error == std::errc() && end == expected.data() + expected.size()) {
                std::replace(expected.begin(), expected.end(), '.', ',');
            }
            // Adds one for each cell with a decimal point; whole numbers such as node numbers look
            // the same in both texts.
            changed += expected != pointCells[c];
            EXPECT_EQ(commaCells[c], expected) << pointLines[i];
        }
    }
    // Guards against a comparison in which hardly any cell held a decimal point, and the comma was
    // never really tested.
    EXPECT_GT(changed, 50);
    EXPECT_EQ(Split(commaLines[4], "\t")[1], "120,5");
    // The first 22 characters are the whole label with its tab, and the point after the "1" must
    // survive.
    EXPECT_EQ(Split(ResultsTabText(state, ','), "\n\n")[2].substr(0, 22),
              "1. Eigenfrequenz [Hz]\t");
}

}  // namespace
}  // namespace torvanel
