/*
 * Handles the --campbell option from the command line to the finished output.
 * ExtractCampbellOptions takes the option out of the arguments first, CheckCampbellCombination
 * then compares it with the other options, and RequestedRange lays the call's range over the
 * design's. The computed CampbellDiagram is afterwards rendered as CSV, JSON or German text.
 * CampbellJson and CriticalSpeedText sort the critical speeds by the same distinction: inside the
 * range, above it, or never reached. Input errors leave as ReportError, while the renderers only
 * read the diagram.
 */
#include "cli/report_campbell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/report_error.h"
#include "cli/report_output.h"
#include "model/number_text.h"
#include "render/critical_speed_words.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

const char* const campbellForm = "VON:BIS:ANZAHL";

// Two colons anywhere are enough; the parts are not examined. So "a:b:c" counts as a range and
// then fails in ParseRange with a message, while a file name with one colon or none stays an
// ordinary argument.
bool LooksLikeRange(const std::string& text) {
    const std::size_t first = text.find(':');
    return first != std::string::npos && text.find(':', first + 1) != std::string::npos;
}

// Accepts a number only if it fills the whole text. std::from_chars ignores the locale, so "12,5"
// stops at the comma and is rejected, as is "1200rpm".
double ParseSpeed(const std::string& text, const char* what) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not take a leading plus sign, so it is skipped here to let "+500"
    // through.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The finite test is needed because std::from_chars also reads "inf" and "nan" as valid
    // numbers.
    if (begin == end || stop != end || error != std::errc() || !std::isfinite(value)) {
        throw ReportError(std::string("--campbell: die ") + what + " \"" + text +
                          "\" ist keine endliche Zahl");
    }
    return value;
}

// Splits at exactly two colons. For "0:12000:201" they stand at 1 and 7, so the middle part starts
// at 2 with length 7 - 1 - 1 = 5, "12000". The request is written only after every check has
// passed, and all three fields together, which RequestedRange relies on.
void ParseRange(const std::string& text, CampbellRequest& request) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
        throw ReportError(std::string("--campbell erwartet ") + campbellForm +
                          " in 1/min, zum Beispiel 0:12000:201, nicht \"" + text + "\"");
    }
    const double from = ParseSpeed(text.substr(0, first), "Startdrehzahl");
    const double to = ParseSpeed(text.substr(first + 1, second - first - 1), "Enddrehzahl");
    const std::string countText = text.substr(second + 1);
    int count = 0;
    // Parsed as an int, so "2.0" stops at the point and fails the whole-text test below.
    const auto [stop, error] =
        std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (countText.empty() || stop != countText.data() + countText.size() || error != std::errc() ||
        count < minSpeedCount || count > maxSpeedCount) {
        throw ReportError("--campbell: die Anzahl der Drehzahlen muss eine ganze Zahl von " +
                          std::to_string(minSpeedCount) + " bis " + std::to_string(maxSpeedCount) +
                          " sein, nicht \"" + countText + "\"");
    }
    if (from < 0) throw ReportError("--campbell: die Startdrehzahl darf nicht negativ sein");
    // Equal bounds are refused too: "500:500:10" ends here.
    if (!(to > from)) {
        throw ReportError("--campbell: die Enddrehzahl muss größer als die Startdrehzahl sein");
    }
    request.fromRpm = from;
    request.toRpm = to;
    request.count = count;
}

// Not-a-number is caught before ExportNumberText, so a frequency without a value still fills its
// CSV column with a fixed word.
std::string NumberText(double value) { return std::isnan(value) ? "nan" : ExportNumberText(value); }

std::string Percent(double value) { return FormatFixed(value, 0, 1) + " %"; }

}  // namespace

// Copies what is not its own into `rest` and replaces `args` only at the end, so a thrown
// ReportError leaves the caller's arguments unchanged.
CampbellRequest ExtractCampbellOptions(std::vector<std::string>& args) {
    CampbellRequest request;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The "--" is copied along with all that follows it, so the next parser still sees
            // where the options end; a later "--campbell" is then plain text.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const bool bare = arg == "--campbell";
        // The equals sign is part of the prefix, so a longer name such as "--campbellx" is not
        // taken and stays in the list.
        if (!bare && !arg.starts_with("--campbell=")) {
            rest.push_back(arg);
            continue;
        }
        // Tested before the range is parsed, so a second --campbell is an error even when it
        // repeats the same range.
        if (request.campbell) throw ReportError("Option --campbell ist doppelt angegeben");
        request.campbell = true;
        if (!bare) {
            // With an equals sign the rest must be a range: "--campbell=" hands over an empty
            // text, which ParseRange refuses. The bare form may go without one.
            ParseRange(arg.substr(arg.find('=') + 1), request);
        } else if (i + 1 < args.size() && LooksLikeRange(args[i + 1])) {
            // Advancing `i` consumes the range, so the loop does not also copy it into `rest`.
            ParseRange(args[++i], request);
        }
    }
    args = std::move(rest);
    return request;
}

void CheckCampbellCombination(const CampbellRequest& campbell, const SweepRequest& sweep,
                              const ReportOptions& options) {
    // A call for help or the version passes with any combination, and this has to come before the
    // other tests.
    if (options.help || options.version) return;
    if (!campbell.campbell) {
        // Without --campbell the sweep's own rules decide; with it they are not consulted, and the
        // checks below apply instead.
        CheckSweepCombination(sweep, options);
        return;
    }
    if (sweep.study) throw ReportError("--campbell und --sweep sind nicht zusammen möglich");
    if (options.pngPath || options.svgPath || options.pdfPath || options.csvPath || options.page) {
        throw ReportError(
            "--campbell berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv und --page "
            "sind damit nicht möglich (das Diagramm schreibt --plot)");
    }
}

// Works on its own copy of the design's speeds. Only the two bounds and the count change, so the
// operating range and margin of the design still apply to a range given in the call. Testing
// `fromRpm` alone suffices because ParseRange sets all three.
SpeedRange RequestedRange(const CampbellRequest& campbell, SpeedRange designRange) {
    if (campbell.fromRpm) {
        designRange.fromRpm = *campbell.fromRpm;
        designRange.toRpm = *campbell.toRpm;
        designRange.count = *campbell.count;
    }
    return designRange;
}

// Every line needs a frequency for each speed, since one index serves both. With 201 speeds and 6
// lines the table has 1206 rows below its header.
std::string CampbellCsv(const CampbellDiagram& diagram) {
    std::string out = "speedRpm,mode,whirl,frequencyHz\r\n";
    for (std::size_t i = 0; i < diagram.speedRpm.size(); ++i) {
        const std::string speed = NumberText(diagram.speedRpm[i]);
        // The lines stand as mode 1 forward, mode 1 backward, mode 2 forward, …
        for (const CampbellLine& line : diagram.lines) {
            out += speed;
            out += ',';
            out += std::to_string(line.mode);
            out += ',';
            out += WhirlName(line.whirl);
            out += ',';
            out += NumberText(line.frequencyHz[i]);
            out += "\r\n";
        }
    }
    return out;
}

// The ordered JSON type keeps members as they are inserted, so the statement order here is the
// output order. A caller with nothing to add passes an empty object, as CampbellJson does; a name
// in `afterFrequency` that is already present would overwrite that member.
Json CriticalSpeedJson(const CriticalSpeed& c, std::string_view whirl, const Json& afterFrequency) {
    Json entry;
    entry["mode"] = c.mode;
    entry["whirl"] = whirl;
    entry["speedRpm"] = JsonNumber(c.speedRpm);
    entry["frequencyHz"] = JsonNumber(c.frequencyHz);
    for (const auto& [name, value] : afterFrequency.items()) entry[name] = value;
    entry["marginPercent"] = c.marginPercent ? JsonNumber(*c.marginPercent) : Json(nullptr);
    entry["clear"] = JsonOptional(c.clear);
    entry["lineAgrees"] = c.lineAgrees;
    return entry;
}

void AddBackwardWarning(const CriticalSpeed& c, Json& warnings) {
    if (!IsBackwardWarning(c)) return;
    Json warning;
    warning["mode"] = c.mode;
    warning["speedRpm"] = JsonNumber(c.speedRpm);
    warnings.push_back(std::move(warning));
}

Json OperatingRangeJson(const SpeedRange& range) {
    return range.hasOperatingRange
               ? Json::array({JsonNumber(range.operatingFromRpm), JsonNumber(range.operatingToRpm)})
               : Json(nullptr);
}

// Each critical speed lands in exactly one of three arrays: never reached, above the range, or
// inside it. A warning is an additional entry for one inside the range, not a fourth group.
std::string CampbellJson(const CampbellDiagram& diagram) {
    Json lines = Json::array();
    for (const CampbellLine& line : diagram.lines) {
        Json entry;
        entry["mode"] = line.mode;
        entry["whirl"] = WhirlName(line.whirl);
        entry["frequencyHz"] = JsonNumbers(line.frequencyHz);
        lines.push_back(std::move(entry));
    }
    const auto margin = [](const CriticalSpeed& c) {
        return c.marginPercent ? JsonNumber(*c.marginPercent) : Json(nullptr);
    };
    Json critical = Json::array();
    Json above = Json::array();
    Json warnings = Json::array();
    Json never = Json::array();
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        // Must be tested first: a line that never meets the running speed has no speed to report,
        // so only its mode number is kept.
        if (!c.reachable) {
            never.push_back(c.mode);
            continue;
        }
        if (c.aboveRange) {
            // Mode and speed, and like every critical speed its margin and verdict: the verdict
            // counts it, so a reader can see where a failing one lies.
            Json entry;
            entry["mode"] = c.mode;
            entry["speedRpm"] = JsonNumber(c.speedRpm);
            entry["marginPercent"] = margin(c);
            entry["clear"] = JsonOptional(c.clear);
            entry["lineAgrees"] = c.lineAgrees;
            above.push_back(std::move(entry));
            continue;
        }
        critical.push_back(CriticalSpeedJson(c, WhirlName(c.whirl), Json::object()));
        AddBackwardWarning(c, warnings);
    }
    const SpeedRange& range = diagram.range;
    Json campbell;
    campbell["speedsRpm"] = JsonNumbers(diagram.speedRpm);
    campbell["lines"] = std::move(lines);
    campbell["criticalSpeeds"] = std::move(critical);
    campbell["operatingRangeRpm"] = OperatingRangeJson(range);
    campbell["requiredMarginPercent"] = JsonNumber(range.marginPercent);
    campbell["clear"] = JsonOptional(diagram.clear);
    campbell["forwardModesNeverCritical"] = std::move(never);
    campbell["forwardCriticalSpeedsAbove"] = std::move(above);
    campbell["backwardWarnings"] = std::move(warnings);
    campbell["unsolvedValues"] = diagram.unsolvedValues;
    Json document;
    document["campbell"] = std::move(campbell);
    // Indented by two spaces. The replace handler puts a substitute character in place of invalid
    // UTF-8, where the default would throw.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Goes over the critical speeds three times: those inside the range, the remaining ones, then the
// backward warnings after the verdict. The order within each pass is the diagram's.
std::string CriticalSpeedText(const CampbellDiagram& diagram) {
    const SpeedRange& range = diagram.range;
    std::string out = "Kritische Drehzahlen von " + FormatFixed(range.fromRpm, 0, 0) + " bis " +
                      FormatFixed(range.toRpm, 0, 0) + " 1/min";
    if (range.hasOperatingRange) {
        out += ", Betriebsbereich " + FormatFixed(range.operatingFromRpm, 0, 0) + " bis " +
               FormatFixed(range.operatingToRpm, 0, 0) + " 1/min, geforderter Abstand " +
               Percent(range.marginPercent);
    }
    out += ":\n";
    // Those inside the range first, in the diagram's order, then the forward lines that meet the
    // running speed above it and those that never do.
    const auto entry = [](const CriticalSpeed& c) {
        std::string line = "  " + std::to_string(c.mode) + ". Eigenform, " +
                           std::string(WhirlTitle(c.whirl)) + ": ";
        // Returns before any speed, frequency or margin is formatted, as none applies to this
        // mode.
        if (!c.reachable) return line + "kann die Drehzahl nicht erreichen\n";
        if (c.aboveRange) line += std::string(aboveRangeWords) + ", ";
        line +=
            FormatFixed(c.speedRpm, 0, 1) + " 1/min (" + FormatFixed(c.frequencyHz, 0, 2) + " Hz)";
        // `clear` is read without its own test, so it has to be set wherever a margin is. Inside
        // the operating range the words replace the distance, and the verdict still follows.
        if (c.marginPercent) {
            line += c.insideOperatingRange ? ", im Betriebsbereich"
                                           : ", Abstand " + Percent(*c.marginPercent);
            line += *c.clear ? ", ausreichend" : ", zu gering";
        }
        if (!c.lineAgrees) line += ", " + std::string(lineNotConfirmedWords);
        return line + '\n';
    };
    bool any = false;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!InsideSpeedRange(c)) continue;
        any = true;
        out += entry(c);
    }
    // Refers only to the range itself; lines for modes above it or never critical can still
    // follow.
    if (!any) out += "  keine im Drehzahlbereich\n";
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!InsideSpeedRange(c)) out += entry(c);
    }
    const auto anyIs = [&diagram](bool (*which)(const CriticalSpeed&)) {
        return std::any_of(diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(), which);
    };
    // Without a verdict the sentence is left out entirely, so a missing one is not mistaken for a
    // failed one.
    if (diagram.clear) {
        // The verdict is over the forward critical speeds. Where a backward one is too near, a
        // verdict that holds names the whirl it judges rather than claim every critical speed.
        const std::string which = *diagram.clear && anyIs(IsBackwardWarning)
                                      ? "kritischen Drehzahlen im Gleichlauf"
                                      : "kritischen Drehzahlen";
        out += std::string(*diagram.clear ? "Urteil: alle " : "Urteil: nicht alle ") + which +
               " halten den geforderten Abstand\n";
    }
    // A warning does not alter the verdict above: the text can say that all forward speeds keep
    // their distance and still warn here. Outside the operating range the margin is read untested,
    // so IsBackwardWarning may hold only for speeds that have one.
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!IsBackwardWarning(c)) continue;
        out += "Warnung: " + std::to_string(c.mode) + ". Eigenform, " +
               std::string(notExcitedWords) + ": " + FormatFixed(c.speedRpm, 0, 1) + " 1/min" +
               (c.insideOperatingRange ? std::string(" im Betriebsbereich")
                                       : ", Abstand " + Percent(*c.marginPercent)) +
               '\n';
    }
    if (const std::string error = UnsolvedValuesText(diagram); !error.empty()) out += error + '\n';
    return out;
}

// The limits "2 bis 2000" are fixed text, not built from minSpeedCount and maxSpeedCount like the
// message in ParseRange, so a change to those constants needs an edit here as well.
std::string CampbellHelpText() {
    return "\n"
           "Drehende Welle:\n"
           "  --campbell [VON:BIS:ANZAHL]\n"
           "                das Campbell-Diagramm: Gleich- und Gegenlauf jeder Eigenform\n"
           "                über der Drehzahl als CSV-Tabelle (speedRpm,mode,whirl,\n"
           "                frequencyHz), mit --json ein JSON-Dokument mit den Linien und\n"
           "                den kritischen Drehzahlen samt Abstand zum Betriebsbereich.\n"
           "                Ohne VON:BIS:ANZAHL (1/min, ANZAHL 2 bis 2000) gilt der\n"
           "                Drehzahlbereich des Entwurfs (\"speeds\"). Mit --plot DATEI\n"
           "                dazu das Diagramm als PNG, SVG oder PDF.\n"
           "  Entwurf, ab Format 2: \"model\" {\"polarInertia\": je Knoten ein\n"
           "                Feldtext in kg*m^2};\n"
           "                \"speeds\" {\"from\", \"to\" (1/min; leer: 1,2 x 60 x höchste\n"
           "                Eigenfrequenz), \"count\", \"operatingFrom\", \"operatingTo\"\n"
           "                (1/min), \"margin\" (%)}. Wo der Entwurf sie angibt, nennt die\n"
           "                Textausgabe die kritischen Drehzahlen mit ihrem Abstand.\n";
}

}  // namespace torvanel
