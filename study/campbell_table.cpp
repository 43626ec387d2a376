/*
 * Turns a computed Campbell diagram into text without changing it: a CSV table of the critical
 * speeds, a readout of the lines at one speed, and German verdicts on one critical speed or on the
 * whole diagram. The functions do not call each other and keep no state. Margins and verdicts are
 * optional values, so each is tested for presence before it is read.
 */
#include "study/campbell_table.h"

#include <cmath>

#include "model/number_text.h"
#include "render/critical_speed_words.h"
#include "results/result_export.h"

namespace torvanel {

const char* const criticalSpeedCsvHeader =
    "mode,whirl,reachable,speedRpm,frequencyHz,marginPercent,clear";

// Each row keeps the header's seven columns: a missing value leaves its field empty but its comma
// stays. A critical speed that is not reachable and has neither margin nor verdict ends in
// ",false,,,,".
std::string CriticalSpeedCsv(const CampbellDiagram& diagram) {
    std::string out = criticalSpeedCsvHeader;
    out += "\r\n";
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        out += std::to_string(c.mode);
        out += ',';
        out += WhirlName(c.whirl);
        out += c.reachable ? ",true," : ",false,";
        if (c.reachable) out += ExportNumberText(c.speedRpm);
        out += ',';
        if (c.reachable) out += ExportNumberText(c.frequencyHz);
        out += ',';
        if (c.marginPercent) out += ExportNumberText(*c.marginPercent);
        out += ',';
        if (c.clear) out += *c.clear ? "true" : "false";
        out += "\r\n";
    }
    return out;
}

std::string CampbellSpeedSummary(const CampbellDiagram& diagram, int i) {
    // An index of -1, as NearestSpeedIndex gives without speeds, yields an empty text.
    if (i < 0 || i >= static_cast<int>(diagram.speedRpm.size())) return {};
    const auto k = static_cast<std::size_t>(i);
    const double rpm = diagram.speedRpm[k];
    std::string text =
        "Drehzahl: " + FormatFixed(rpm, 0, 1) + " 1/min (" + FormatFixed(rpm / 60, 0, 2) + " Hz)";
    // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on a chain of string additions.
    for (const CampbellLine& line : diagram.lines) {
        // A line with fewer frequencies than there are speeds reads as NaN here, so it shows the
        // same dash as a value that is not finite.
        const double f = k < line.frequencyHz.size() ? line.frequencyHz[k] : NAN;
        text += '\n';
        text += std::to_string(line.mode);
        text += ". ";
        text += WhirlTitle(line.whirl);
        text += ": ";
        text += std::isfinite(f) ? FormatFixed(f, 0, 2) + " Hz" : std::string("–");
    }
    return text;
}

std::string CriticalSpeedVerdict(const CriticalSpeed& speed) {
    if (!speed.reachable) return "erreicht die Drehzahl nie";
    std::string verdict;
    // Lying inside the operating range outranks the margin's verdict; without a verdict the text
    // stays empty, and the parts below add a comma only beside existing words.
    if (speed.clear) {
        verdict = speed.insideOperatingRange ? "im Betriebsbereich"
                  : *speed.clear             ? "ausreichend"
                                             : "zu gering";
    }
    if (speed.aboveRange) {
        verdict = std::string(aboveRangeWords) + (verdict.empty() ? "" : ", ") + verdict;
    }
    if (!speed.lineAgrees) {
        verdict += (verdict.empty() ? "" : ", ") + std::string(lineNotConfirmedWords);
    }
    return verdict;
}

std::string CampbellVerdictText(const CampbellDiagram& diagram) {
    const SpeedRange& r = diagram.range;
    if (!diagram.clear) return "Ohne Betriebsbereich keine Bewertung.";
    std::string text = "Mindestabstand " + ShortestText(r.marginPercent) +
                       " % zum Betriebsbereich " + ShortestText(r.operatingFromRpm) + " bis " +
                       ShortestText(r.operatingToRpm) +
                       " 1/min: " + (*diagram.clear ? "eingehalten." : "nicht eingehalten.");
    std::string warnings;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!IsBackwardWarning(c)) continue;
        // The first warning brings the introductory words and a colon, later ones only "; ", so
        // all share one sentence.
        warnings += warnings.empty() ? " " + std::string(notExcitedWords) + ": " : "; ";
        warnings +=
            std::to_string(c.mode) + ". Eigenform bei " + FormatFixed(c.speedRpm, 0, 1) + " 1/min";
    }
    if (!warnings.empty()) text += warnings + ".";
    if (const std::string error = UnsolvedValuesText(diagram); !error.empty()) text += " " + error;
    return text;
}

}  // namespace torvanel
