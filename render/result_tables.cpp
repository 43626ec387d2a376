#include "model/number_text.h"
#include "render/result_drawing.h"

namespace torvanel {

// "%3d %9.2f %10.2f %12.2f %14.2f": number, length and diameter in mm, area in mm², second
// moment of area in mm⁴.
std::string ElementRow(int e, const BeamModel& model, const AnalysisState& fem) {
    return FormatInt(e + 1, 3) + " " + FormatFixed(1000 * model.elementLength[e], 9, 2) + " " +
           FormatFixed(1000 * model.elementDiameter[e], 10, 2) + " " +
           FormatFixed(1000000 * fem.elementArea[e], 12, 2) + " " +
           FormatFixed(1000000000000 * fem.elementAreaMoment[e], 14, 2);
}

// "%3d %7d %11.2f      %12.2f ".
std::string NodeRow(int n, const BeamModel& model) {
    return FormatInt(n + 1, 3) + " " + FormatInt(model.supportType[n], 7) + " " +
           FormatFixed(model.nodeMass[n], 11, 2) + "      " +
           FormatFixed(model.nodeInertia[n], 12, 2) + " ";
}

// " %3d  %11.4f  %11.2f ": node, deflection as held, angle in degrees.
std::string ModeRow(int m, int n, const BeamModel& model, const AnalysisState& fem) {
    return " " + FormatInt(n + 1, 3) + "  " + FormatFixed(fem.modeShape[m][2 * n], 11, 4) + "  " +
           FormatFixed((fem.modeShape[m][2 * n + 1] * 180) / model.pi, 11, 2) + " ";
}

void DrawResultTables(ResultCanvas& canvas, const BeamModel& model, const AnalysisState& fem) {
    constexpr Rgb black{0, 0, 0};

    // 1. Element table.
    canvas.SetTextColor(black);
    canvas.SetBkMode(BkMode::Transparent);
    canvas.TextOut(140, 2, "Element  Breite  Durchmesser  Querschnitt  Flächenmoment");
    canvas.TextOut(140, 12, "          [mm]       [mm]       [mm^2]        [mm^4]");
    canvas.SetBkMode(BkMode::Opaque);
    for (int e = 0; e < model.elementCount; ++e) {
        canvas.TextOut(150, 27 + 12 * e, ElementRow(e, model, fem));
    }
    canvas.SetBkMode(BkMode::Transparent);

    // 2. Node table.
    canvas.TextOut(580, 2, "Knoten  Bindung  Zusatzmasse Zusatzmassenträgheitsmoment");
    canvas.TextOut(580, 12, "                     [kg]           [kg*m^2]");
    canvas.SetBkMode(BkMode::Opaque);
    for (int n = 0; n < model.nodeCount; ++n) {
        canvas.TextOut(589, 27 + 12 * n, NodeRow(n, model));
    }
    canvas.SetBkMode(BkMode::Transparent);

    // 3. Frequency blocks; the third block's text is teal although its curve is dark green.
    constexpr Rgb blockColor[3] = {{0, 0, 255}, {255, 0, 0}, {0, 128, 128}};
    for (int m = 0; m < 3; ++m) {
        const int x0 = 80 + 320 * m;
        canvas.SetTextColor(blockColor[m]);
        canvas.SetBkMode(BkMode::Transparent);
        canvas.TextOut(x0, 168, FormatInt(m + 1, 3) + ". Eigenfrequenz [Hz]:");
        canvas.SetBkMode(BkMode::Opaque);
        canvas.TextOut(270 + 320 * m, 168, FormatFixed(fem.frequencyHz[m], 8, 2) + " ");
        canvas.SetBkMode(BkMode::Transparent);
        canvas.TextOut(60 + 320 * m, 180, "Anzahl der Iterationsschritte:");
        canvas.SetBkMode(BkMode::Opaque);
        canvas.TextOut(270 + 320 * m, 180, "  " + FormatInt(fem.iterationCount[m], 3) + "    ");
        canvas.SetBkMode(BkMode::Transparent);
        canvas.TextOut(x0, 195, "Knoten  Durchsenkung  Biegewinkel");
        canvas.TextOut(x0, 205, "         (normiert)   (normiert)");
        canvas.TextOut(x0, 215, "            [mm]        [Grad]");
        canvas.SetBkMode(BkMode::Opaque);
        for (int n = 0; n < model.nodeCount; ++n) {
            canvas.TextOut(x0, 230 + 12 * n, ModeRow(m, n, model, fem));
        }
        canvas.SetBkMode(BkMode::Transparent);
        canvas.SetTextColor(black);
    }
}

}  // namespace torvanel
