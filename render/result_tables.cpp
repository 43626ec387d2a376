/*
 * Turns a run's model, analysis and modes into the text tables of the result page. ElementTableRow
 * and ModeTableRow convert the held values to display units, the row functions format them at
 * fixed widths, and DrawResultTables and DrawFrequencyBlocks place the rows on the canvas at fixed
 * pixel positions. TableBandRows decides how many rows fit, and LeftOutRowsNote uses the same
 * count, so the note starts where the table stops. The drawing functions switch the canvas's text
 * colour and background mode as they go; both end in transparent mode.
 */
#include <algorithm>

#include "model/number_text.h"
#include "render/result_drawing.h"

namespace torvanel {

// Rows are built by appending: GCC 12 reports a bogus -Wrestrict for `"literal" + string`.

int TableBandRows(int rows, int band) { return rows <= band ? rows : band - 1; }

// A table that overflows gives its last line to the note, so at least two rows are left out: 11
// rows in a band of 10 show 9 and give "… 2 Elemente (10 und 11) im Bericht", while 17 rows give
// "… 8 Elemente (10 bis 17) im Bericht".
std::string LeftOutRowsNote(int rows, int band, const char* one, const char* many) {
    const int shown = TableBandRows(rows, band);
    const int leftOut = rows - shown;
    // A table that fits gets an empty string, not a note about zero rows.
    if (leftOut <= 0) return std::string();
    std::string note = "… ";
    note += std::to_string(leftOut);
    note += ' ';
    note += leftOut == 1 ? one : many;
    note += " (";
    note += std::to_string(shown + 1);
    if (leftOut > 1) {
        note += leftOut == 2 ? " und " : " bis ";
        note += std::to_string(rows);
    }
    note += ") im Bericht";
    return note;
}

// The model holds metres, so lengths take a factor of 10^3, areas 10^6 and second moments of area
// 10^12 to reach millimetres.
ElementTableValues ElementTableRow(int e, const BeamModel& model, const AnalysisState& fem) {
    return {1000 * model.elementLength[e], 1000 * model.elementDiameter[e],
            1000000 * fem.elementArea[e], 1000000000000 * fem.elementAreaMoment[e]};
}

// A shape interleaves two values per node, deflection at 2n and angle at 2n + 1, so the third node
// (n = 2) reads entries 4 and 5. The angle is held in radians.
ModeTableValues ModeTableRow(int m, int n, const BeamModel& model, const RunModes& modes) {
    return {modes.sectionShape[m][2 * n], (modes.sectionShape[m][2 * n + 1] * 180) / model.pi};
}

int PageModeCount(const RunModes& modes) { return std::clamp(modes.modeCount, 0, modeCapacity); }

// The lower bound of 0 matters when firstMode lies at or beyond the last mode: the difference
// would be negative, and the caller's loop then simply draws no block.
int PageModeCount(const RunModes& modes, int firstMode) {
    return std::clamp(std::min(modes.modeCount, maxModes) - firstMode, 0, modeCapacity);
}

// "%3d %9.2f %10.2f %12.2f %14.2f": number, length and diameter in mm, area in mm², second
// moment of area in mm⁴.
std::string ElementRow(int e, const BeamModel& model, const AnalysisState& fem) {
    const ElementTableValues values = ElementTableRow(e, model, fem);
    std::string row = FormatInt(e + 1, 3);
    row += ' ';
    row += FormatFixed(values.lengthMm, 9, 2);
    row += ' ';
    row += FormatFixed(values.diameterMm, 10, 2);
    row += ' ';
    row += FormatFixed(values.areaMm2, 12, 2);
    row += ' ';
    row += FormatFixed(values.areaMomentMm4, 14, 2);
    return row;
}

// "%3d %7d %11.2f      %12.2f ".
std::string NodeRow(int n, const BeamModel& model) {
    std::string row = FormatInt(n + 1, 3);
    row += ' ';
    row += FormatInt(model.supportType[n], 7);
    row += ' ';
    row += FormatFixed(model.nodeMass[n], 11, 2);
    row += "      ";
    row += FormatFixed(model.nodeInertia[n], 12, 2);
    row += ' ';
    return row;
}

// " %3d  %11.4f  %11.2f ": node, deflection as held, angle in degrees.
std::string ModeRow(int m, int n, const BeamModel& model, const RunModes& modes) {
    const ModeTableValues values = ModeTableRow(m, n, model, modes);
    std::string row = " ";
    row += FormatInt(n + 1, 3);
    row += "  ";
    row += FormatFixed(values.deflection, 11, 4);
    row += "  ";
    row += FormatFixed(values.angleDeg, 11, 2);
    row += ' ';
    return row;
}

void DrawResultTables(ResultCanvas& canvas, const BeamModel& model, const AnalysisState& fem,
                      const RunModes& modes) {
    constexpr Rgb black{0, 0, 0};

    // 1. Element table.
    canvas.SetTextColor(black);
    canvas.SetBkMode(BkMode::Transparent);
    canvas.TextOut(140, 2, "Element  Breite  Durchmesser  Querschnitt  Flächenmoment");
    canvas.TextOut(140, 12, "          [mm]       [mm]       [mm^2]        [mm^4]");
    // Rows are opaque so that their cells are filled white, while titles and notes stay
    // transparent on the grey page.
    canvas.SetBkMode(BkMode::Opaque);
    const int elementRows = TableBandRows(model.elementCount, elementBandRows);
    for (int e = 0; e < elementRows; ++e) {
        canvas.TextOut(150, 27 + 12 * e, ElementRow(e, model, fem));
    }
    canvas.SetBkMode(BkMode::Transparent);
    // The note takes the first free line: 12 elements show 9 rows, the last at y = 123, and the
    // note stands at y = 135.
    if (elementRows < model.elementCount) {
        canvas.TextOut(150, 27 + 12 * elementRows,
                       LeftOutRowsNote(model.elementCount, elementBandRows, "Element", "Elemente"));
    }

    // 2. Node table.
    canvas.TextOut(580, 2, "Knoten  Bindung  Zusatzmasse Zusatzmassenträgheitsmoment");
    canvas.TextOut(580, 12, "                     [kg]           [kg*m^2]");
    canvas.SetBkMode(BkMode::Opaque);
    const int nodeRows = TableBandRows(model.nodeCount, nodeBandRows);
    for (int n = 0; n < nodeRows; ++n) {
        canvas.TextOut(589, 27 + 12 * n, NodeRow(n, model));
    }
    canvas.SetBkMode(BkMode::Transparent);
    if (nodeRows < model.nodeCount) {
        canvas.TextOut(589, 27 + 12 * nodeRows,
                       LeftOutRowsNote(model.nodeCount, nodeBandRows, "Knoten", "Knoten"));
    }

    // 3. Frequency blocks.
    DrawFrequencyBlocks(canvas, model, modes);
}

// The third block's text is teal although its curve is dark green.
void DrawFrequencyBlocks(ResultCanvas& canvas, const BeamModel& model, const RunModes& modes,
                         int firstMode) {
    constexpr Rgb black{0, 0, 0};
    // Indexed by the place on the page, not by the mode: with firstMode 3, mode 4 is drawn in the
    // first place and in blue. The three entries must cover modeCapacity, the upper bound of slot.
    constexpr Rgb blockColor[3] = {{0, 0, 255}, {255, 0, 0}, {0, 128, 128}};
    // Marks where the blocks begin among the page's operations. WithModeGroup relies on this
    // range, so nothing that belongs to a block may be drawn outside the two marks.
    canvas.page.modeBlocksBegin = canvas.page.ops.size();
    for (int slot = 0; slot < PageModeCount(modes, firstMode); ++slot) {
        const int m = firstMode + slot;
        // The blocks stand 320 pixels apart, with their left edges at x = 80, 400 and 720.
        const int x0 = 80 + 320 * slot;
        canvas.SetTextColor(blockColor[slot]);
        canvas.SetBkMode(BkMode::Transparent);
        canvas.TextOut(x0, 168, FormatInt(m + 1, 3).append(". Eigenfrequenz [Hz]:"));
        canvas.SetBkMode(BkMode::Opaque);
        canvas.TextOut(270 + 320 * slot, 168, FormatFixed(modes.frequencyHz[m], 8, 2).append(" "));
        canvas.SetBkMode(BkMode::Transparent);
        if (modes.solvedDirectly) {
            // No iteration count to show: the extended model's solver is direct.
            canvas.TextOut(60 + 320 * slot, 180, "direkt gelöst, ohne Iteration");
        } else {
            canvas.TextOut(60 + 320 * slot, 180, "Anzahl der Iterationsschritte:");
            canvas.SetBkMode(BkMode::Opaque);
            std::string count = "  ";
            count += FormatInt(modes.iterationCount[m], 3);
            count += "    ";
            canvas.TextOut(270 + 320 * slot, 180, count);
            canvas.SetBkMode(BkMode::Transparent);
        }
        canvas.TextOut(x0, 195, "Knoten  Durchsenkung  Biegewinkel");
        canvas.TextOut(x0, 205, "         (normiert)   (normiert)");
        canvas.TextOut(x0, 215, "            [mm]        [Grad]");
        canvas.SetBkMode(BkMode::Opaque);
        const int nodeRows = TableBandRows(model.nodeCount, nodeBandRows);
        for (int n = 0; n < nodeRows; ++n) {
            canvas.TextOut(x0, 230 + 12 * n, ModeRow(m, n, model, modes));
        }
        canvas.SetBkMode(BkMode::Transparent);
        if (nodeRows < model.nodeCount) {
            canvas.TextOut(x0, 230 + 12 * nodeRows,
                           LeftOutRowsNote(model.nodeCount, nodeBandRows, "Knoten", "Knoten"));
        }
        // Puts the colour back to black so that later texts do not take on the block's colour.
        canvas.SetTextColor(black);
    }
    // Set even when no block was drawn, which leaves an empty range.
    canvas.page.modeBlocksEnd = canvas.page.ops.size();
}

}  // namespace torvanel
