#include "results/result_export.h"

#include <cmath>
#include <initializer_list>

#include "model/number_text.h"
#include "render/result_drawing.h"

namespace torvanel {
namespace {

// A number in the user's spelling for the clipboard.
std::string LocalNumber(double value, char decimalSeparator) {
    std::string text = ExportNumberText(value);
    if (decimalSeparator != '.') {
        for (char& ch : text) {
            if (ch == '.') ch = decimalSeparator;
        }
    }
    return text;
}

// Rows are built by appending: GCC 12 reports a bogus -Wrestrict for `"literal" + string`.
void AppendCells(std::string& out, std::initializer_list<std::string> cells, char separator,
                 const char* lineEnd) {
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) out += separator;
        out += cell;
        first = false;
    }
    out += lineEnd;
}

// An extended run's modes are solved directly and have no count: an empty cell, not a number.
std::string IterationText(const RunModes& modes, int m) {
    return modes.solvedDirectly ? std::string() : std::to_string(modes.iterationCount[m]);
}

}  // namespace

double CriticalSpeedRpm(double frequencyHz) { return 60 * frequencyHz; }

// Full precision: whoever takes the numbers further (a spreadsheet, a script) gets the values
// the page was drawn from and rounds them as they need, rather than the page's two or four
// decimals. A decimal point in every locale in files, as on the page: a file read on another
// machine must not depend on the locale it was written in. The sign of a not-a-number is an
// accident of the arithmetic that made it and tells nothing.
std::string ExportNumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return ShortestText(value);
}

std::string ModesCsv(const ProgramState& state) {
    const BeamModel& model = state.model;
    const AnalysisState& fem = state.analysis;
    const RunModes& modes = state.modes;
    std::string out =
        "mode,frequencyHz,criticalSpeedRpm,iterations,node,positionMm,deflection,angleDeg\r\n";
    for (int m = 0; m < modes.modeCount; ++m) {
        double positionMm = 0.0;
        for (int n = 0; n < model.nodeCount; ++n) {
            // Summed from the left end in element order.
            if (n > 0) positionMm += ElementTableRow(n - 1, model, fem).lengthMm;
            const ModeTableValues values = ModeTableRow(m, n, model, modes);
            AppendCells(out,
                        {std::to_string(m + 1), ExportNumberText(modes.frequencyHz[m]),
                         ExportNumberText(CriticalSpeedRpm(modes.frequencyHz[m])), IterationText(modes, m),
                         std::to_string(n + 1), ExportNumberText(positionMm), ExportNumberText(values.deflection),
                         ExportNumberText(values.angleDeg)},
                        ',', "\r\n");
        }
    }
    return out;
}

std::string ResultsTabText(const ProgramState& state, char decimalSeparator) {
    const BeamModel& model = state.model;
    const AnalysisState& fem = state.analysis;
    const auto number = [decimalSeparator](double value) {
        return LocalNumber(value, decimalSeparator);
    };
    std::string out;

    AppendCells(out,
                {"Element", "Breite [mm]", "Durchmesser [mm]", "Querschnitt [mm^2]",
                 "Flächenmoment [mm^4]"},
                '\t', "\n");
    for (int e = 0; e < model.elementCount; ++e) {
        const ElementTableValues values = ElementTableRow(e, model, fem);
        AppendCells(out,
                    {std::to_string(e + 1), number(values.lengthMm), number(values.diameterMm),
                     number(values.areaMm2), number(values.areaMomentMm4)},
                    '\t', "\n");
    }

    out += '\n';
    AppendCells(out,
                {"Knoten", "Bindung", "Zusatzmasse [kg]", "Zusatzmassenträgheitsmoment [kg*m^2]"},
                '\t', "\n");
    for (int n = 0; n < model.nodeCount; ++n) {
        AppendCells(out,
                    {std::to_string(n + 1), std::to_string(model.supportType[n]),
                     number(model.nodeMass[n]), number(model.nodeInertia[n])},
                    '\t', "\n");
    }

    const RunModes& modes = state.modes;
    for (int m = 0; m < modes.modeCount; ++m) {
        out += '\n';
        std::string label = std::to_string(m + 1);
        label += ". Eigenfrequenz [Hz]";
        AppendCells(out, {label, number(modes.frequencyHz[m])}, '\t', "\n");
        AppendCells(out,
                    {"Kritische Drehzahl [1/min]", number(CriticalSpeedRpm(modes.frequencyHz[m]))},
                    '\t', "\n");
        if (modes.solvedDirectly) {
            AppendCells(out, {"Anzahl der Iterationsschritte", "direkt gelöst"}, '\t', "\n");
        } else {
            AppendCells(out,
                        {"Anzahl der Iterationsschritte", std::to_string(modes.iterationCount[m])},
                        '\t', "\n");
        }
        AppendCells(out,
                    {"Knoten", "Durchsenkung (normiert) [mm]", "Biegewinkel (normiert) [Grad]"},
                    '\t', "\n");
        for (int n = 0; n < model.nodeCount; ++n) {
            const ModeTableValues values = ModeTableRow(m, n, model, modes);
            AppendCells(out,
                        {std::to_string(n + 1), number(values.deflection), number(values.angleDeg)},
                        '\t', "\n");
        }
    }
    return out;
}

}  // namespace torvanel
