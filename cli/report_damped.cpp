/*
 * Carries the damped calculation of the command line tool from its options to its output texts.
 * Options are first taken out of the argument list and checked against the other requests; a
 * solver then reads the bearings from the finished run's state and returns either the modes at one
 * speed or a diagram over a speed range. The writers turn that result into CSV, JSON or German
 * text and only read it, so one result can go to several of them. JSON keys appear in the order
 * they are inserted, and node indices count from 0 in the results but from 1 in the output.
 */
#include "cli/report_damped.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/report_campbell.h"
#include "cli/report_error.h"
#include "cli/report_output.h"
#include "model/number_text.h"
#include "render/critical_speed_words.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// Accepts a text only if all of it is one number: from_chars stops at the first character it
// cannot use, and a stop before the end is an error. "3000" and "+3e3" both give 3000, while
// "3000rpm" and an empty text are refused. from_chars ignores the locale, so the decimal sign is a
// point everywhere.
double ParseModesSpeed(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not take a leading plus sign, so one is stepped over here. A minus behind it
    // still parses, so "+-5" becomes -5 and ends at the check for negative speeds.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The begin == end test catches "" and a lone "+". The finite test is needed because
    // from_chars reads "inf" and "nan" as valid numbers; a number too large for a double, such as
    // "1e999", is caught through error instead.
    if (begin == end || stop != end || error != std::errc() || !std::isfinite(value)) {
        throw ReportError("--modes: die Drehzahl \"" + text + "\" ist keine endliche Zahl");
    }
    // Zero passes, and so does "-0", which does not compare less than 0.
    if (value < 0) throw ReportError("--modes: die Drehzahl darf nicht negativ sein");
    return value;
}

// Not-a-number is caught before the number is formatted, so it has one spelling whatever its sign
// bit.
std::string NumberOrNan(double value) { return std::isnan(value) ? "nan" : ExportNumberText(value); }

// The German names of a damped mode's whirl in the text outputs.
std::string WhirlWords(ModeWhirl whirl) {
    // The default takes every value without a case of its own, so a value added to ModeWhirl would
    // be printed as "geradlinig" until it gets a case here.
    switch (whirl) {
        case ModeWhirl::Forward:
            return "Gleichlauf";
        case ModeWhirl::Backward:
            return "Gegenlauf";
        case ModeWhirl::Mixed:
            return "gemischter Umlauf";
        default:
            return "geradlinig";
    }
}

// Callers add the result only when the list is not empty, so the key's presence in the document
// already tells that a table was read outside its speeds.
Json OutsideTableJson(const std::vector<OutsideTable>& outside) {
    Json list = Json::array();
    for (const OutsideTable& entry : outside) {
        Json item;
        // Index 0 is written as node 1, the same count that OutsideTableText and the orbits use.
        item["node"] = entry.node + 1;
        item["speedRpm"] = entry.speedRpm;
        list.push_back(std::move(item));
    }
    return list;
}

// Shared by DampedCampbellJson and StabilityJson, so both documents carry the same member. Every
// key is present in every case; a value that does not apply is null, so a reader need not test for
// missing keys.
Json StabilityMember(const DampedCampbell& diagram) {
    const StabilityOnset& s = diagram.stability;
    Json stability;
    stability["onsetSpeedRpm"] = s.onsetSpeedRpm ? JsonNumber(*s.onsetSpeedRpm) : Json(nullptr);
    // A shaft the bearings and supports do not hold has no modes to judge.
    stability["stable"] = diagram.held ? Json(s.stable) : Json(nullptr);
    // Frequency, whirl and mode describe the mode that becomes unstable, so they follow the onset
    // speed: without an onset all three are null and the fields of s are not used.
    stability["frequencyHz"] = s.onsetSpeedRpm ? JsonNumber(s.frequencyHz) : Json(nullptr);
    stability["whirl"] = s.onsetSpeedRpm ? Json(ModeWhirlName(s.whirl)) : Json(nullptr);
    stability["mode"] = s.onsetSpeedRpm ? Json(s.mode) : Json(nullptr);
    stability["speedRangeRpm"] =
        Json::array({JsonNumber(diagram.range.fromRpm), JsonNumber(diagram.range.toRpm)});
    // An empty optional means there is no verdict, which must stay distinct from false, the
    // verdict that the operating range passes.
    stability["failsOperatingRange"] = s.fails ? Json(*s.fails) : Json(nullptr);
    return stability;
}

// Two spaces of indent, non-ASCII characters written as they are. The replace handler puts a
// replacement character where a string is not valid UTF-8; the library's default would throw there
// and lose the whole document.
std::string Dump(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

// Sorts the arguments into those handled here and those kept in rest, in their old order. It has
// to run before ParseArguments, which refuses --modes and --stability as unknown options. args is
// replaced only at the end, so a throw leaves the caller's list as it was.
DampedRequest ExtractDampedOptions(std::vector<std::string>& args) {
    DampedRequest request;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The "--" itself is kept with all that follows, because ParseArguments needs to see
            // it to treat the next argument as a file name. A "--modes" behind it is therefore not
            // an option.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg == "--stability") {
            if (request.stability) throw ReportError("Option --stability ist doppelt angegeben");
            request.stability = true;
            continue;
        }
        // Only the exact word or the word with "=" counts. Something like "--modesX" goes on to
        // rest and is refused later as an unknown option.
        const bool bare = arg == "--modes";
        if (!bare && !arg.starts_with("--modes=")) {
            rest.push_back(arg);
            continue;
        }
        if (request.speedRpm) throw ReportError("Option --modes ist doppelt angegeben");
        if (bare && i + 1 >= args.size()) {
            throw ReportError("--modes erwartet eine Drehzahl in 1/min, zum Beispiel --modes 3000");
        }
        // The bare form uses up the next argument whatever it looks like, so "--modes -5" is
        // reported as a negative speed and "--modes --json" as no number. The other form takes
        // what follows the first "=", so "--modes=" gives an empty text, which ParseModesSpeed
        // refuses.
        request.speedRpm = ParseModesSpeed(bare ? args[++i] : arg.substr(arg.find('=') + 1));
    }
    args = std::move(rest);
    return request;
}

// Needs the other requests already parsed. With --help or --version nothing is computed from the
// request, so no combination is refused. --json is not tested because both requests can be written
// as JSON. The first conflict found is the one reported.
void CheckDampedCombination(const DampedRequest& damped, const CampbellRequest& campbell,
                            const SweepRequest& sweep, const ReportOptions& options) {
    if (damped.stability && !options.help && !options.version) {
        if (damped.speedRpm) throw ReportError("--modes und --stability sind nicht zusammen möglich");
        if (campbell.campbell)
            throw ReportError("--stability und --campbell sind nicht zusammen möglich");
        if (sweep.study) throw ReportError("--stability und --sweep sind nicht zusammen möglich");
        if (sweep.plotPath) throw ReportError("--plot ist mit --stability nicht möglich");
        if (options.pngPath || options.svgPath || options.pdfPath || options.csvPath ||
            options.page || options.reportPath) {
            throw ReportError(
                "--stability berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv, --page "
                "und --report sind damit nicht möglich");
        }
    }
    // Past this point --stability is not set, since together with a speed it has already thrown
    // above. The tests below therefore concern --modes alone.
    if (!damped.speedRpm || options.help || options.version) return;
    if (campbell.campbell) throw ReportError("--modes und --campbell sind nicht zusammen möglich");
    if (sweep.study) throw ReportError("--modes und --sweep sind nicht zusammen möglich");
    if (sweep.plotPath) throw ReportError("--plot ist mit --modes nicht möglich");
    if (options.pngPath || options.svgPath || options.pdfPath || options.csvPath || options.page ||
        options.reportPath) {
        throw ReportError(
            "--modes berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv, --page und "
            "--report sind damit nicht möglich");
    }
}

// Bearings are read anew from the form's texts, on a copy, so the const state of the run is left
// as it is. The working data in problem lives only for this call.
DampedModes SolveDampedModes(const ProgramState& state, double speedRpm) {
    std::vector<BearingText> texts = state.form.m_modelOptions.bearings;
    BearingModel bearings;
    ReadBearings(texts, state.model.nodeCount, bearings);
    DampedProblem problem;
    DampedModes modes;
    // The count is limited first and doubled afterwards, so the solver may be asked for up to
    // twice maxModes. A design with 4 modes, if within the limits, asks for 8.
    ComputeDampedModes(state.model, state.extended, bearings, speedRpm,
                       2 * std::clamp(state.extended.modes, minModes, maxModes), problem, modes);
    return modes;
}

bool HasBearings(const ProgramState& state) { return !state.form.m_modelOptions.bearings.empty(); }

// Reads the bearings as SolveDampedModes does, so both work from the same form texts.
DampedCampbell SolveDampedCampbell(const ProgramState& state, const SpeedRange& range) {
    std::vector<BearingText> texts = state.form.m_modelOptions.bearings;
    BearingModel bearings;
    ReadBearings(texts, state.model.nodeCount, bearings);
    ExtendedModel extended = state.extended;
    // Here the limited count is handed over undoubled, inside a copy of the extended model; the
    // run's own model keeps the count it had.
    extended.modes = std::clamp(extended.modes, minModes, maxModes);
    DampedCampbellWork work;
    DampedCampbell diagram;
    ComputeDampedCampbell(state.model, extended, bearings, range, work, diagram);
    return diagram;
}

// Long format: the outer loop runs over speeds and the inner over lines, so 3 speeds and 4 lines
// give 12 rows below the header. A diagram without speeds gives the header alone.
std::string DampedCampbellCsv(const DampedCampbell& diagram) {
    std::string out = "speedRpm,mode,whirl,frequencyHz,dampingRatio,logDecrement\r\n";
    for (std::size_t i = 0; i < diagram.speedRpm.size(); ++i) {
        const std::string speed = NumberOrNan(diagram.speedRpm[i]);
        for (const DampedCampbellLine& line : diagram.lines) {
            // Every line is read at the index of the speed, without a bounds check, so its whirl,
            // frequency, damping and decrement lists must each be as long as diagram.speedRpm.
            out += speed;
            out += ',';
            out += std::to_string(line.mode);
            out += ',';
            out += ModeWhirlName(line.whirl[i]);
            out += ',';
            out += NumberOrNan(line.frequencyHz[i]);
            out += ',';
            out += NumberOrNan(line.dampingRatio[i]);
            out += ',';
            out += NumberOrNan(line.logDecrement[i]);
            out += "\r\n";
        }
    }
    return out;
}

// Unlike the CSV this groups by line: each entry holds whole lists, and position i in any of them
// belongs to position i of "speedsRpm". The parts are built first and then moved into the document
// in the order the keys shall have.
std::string DampedCampbellJson(const DampedCampbell& diagram) {
    Json lines = Json::array();
    for (const DampedCampbellLine& line : diagram.lines) {
        Json entry;
        entry["mode"] = line.mode;
        entry["frequencyHz"] = JsonNumbers(line.frequencyHz);
        entry["dampingRatio"] = JsonNumbers(line.dampingRatio);
        entry["logDecrement"] = JsonNumbers(line.logDecrement);
        Json whirl = Json::array();
        for (const ModeWhirl w : line.whirl) whirl.push_back(ModeWhirlName(w));
        entry["whirl"] = std::move(whirl);
        lines.push_back(std::move(entry));
    }
    // Starting from Json::array() matters for empty results: with nothing added it prints as [],
    // while a default Json would print as null.
    Json critical = Json::array();
    Json warnings = Json::array();
    for (const DampedCriticalSpeed& d : diagram.criticalSpeeds) {
        // The entry wraps an undamped CriticalSpeed. The helpers take that part, while the damping
        // values and the damped whirl are passed beside it.
        const CriticalSpeed& c = d.critical;
        Json damping;
        damping["dampingRatio"] = JsonNumber(d.dampingRatio);
        damping["logDecrement"] = JsonNumber(d.logDecrement);
        critical.push_back(CriticalSpeedJson(c, ModeWhirlName(d.whirl), damping));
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
    campbell["backwardWarnings"] = std::move(warnings);
    campbell["unsolvedValues"] = diagram.unsolvedValues;
    Json document;
    document["campbell"] = std::move(campbell);
    document["stability"] = StabilityMember(diagram);
    if (!diagram.outsideTable.empty()) document["outsideTable"] = OutsideTableJson(diagram.outsideTable);
    return Dump(document);
}

// Builds one line on the onset and, where there is an operating range to judge, a second with the
// verdict. DampedCriticalSpeedText appends the same text to its own.
std::string StabilityText(const DampedCampbell& diagram) {
    const SpeedRange& range = diagram.range;
    const StabilityOnset& s = diagram.stability;
    std::string out = "Stabilität von " + FormatFixed(range.fromRpm, 0, 0) + " bis " +
                      FormatFixed(range.toRpm, 0, 0) + " 1/min: ";
    // Must come before the test of the onset: a shaft that is not held may have no onset either,
    // and would then be reported as stable.
    if (!diagram.held) return out + "die Lager und Stützen halten die Welle nicht\n";
    if (!s.onsetSpeedRpm) {
        out += "stabil im ganzen Drehzahlbereich\n";
    } else {
        out += "instabil ab " + FormatFixed(*s.onsetSpeedRpm, 0, 1) + " 1/min (" +
               std::to_string(s.mode) + ". Linie, " + FormatFixed(s.frequencyHz, 0, 2) + " Hz, " +
               WhirlWords(s.whirl) + ")\n";
    }
    // The outer test asks whether there is a verdict at all, the inner one reads it. Without it no
    // line is written.
    if (s.fails) {
        out += *s.fails ? "Urteil: instabil im Betriebsbereich oder darunter – nicht zulässig\n"
                        : "Urteil: stabil im Betriebsbereich und darunter\n";
    }
    return out;
}

std::string StabilityJson(const DampedCampbell& diagram) {
    Json document;
    document["stability"] = StabilityMember(diagram);
    if (!diagram.outsideTable.empty()) document["outsideTable"] = OutsideTableJson(diagram.outsideTable);
    return Dump(document);
}

// The order is heading, one line per critical speed, the overall verdict, the stability, unsolved
// values, and the tables read outside their speeds. The parts that do not apply add nothing.
std::string DampedCriticalSpeedText(const DampedCampbell& diagram) {
    const SpeedRange& range = diagram.range;
    std::string out = "Kritische Drehzahlen mit Lagern von " + FormatFixed(range.fromRpm, 0, 0) +
                      " bis " + FormatFixed(range.toRpm, 0, 0) + " 1/min";
    if (range.hasOperatingRange) {
        out += ", Betriebsbereich " + FormatFixed(range.operatingFromRpm, 0, 0) + " bis " +
               FormatFixed(range.operatingToRpm, 0, 0) + " 1/min, geforderter Abstand " +
               FormatFixed(range.marginPercent, 0, 1) + " %";
    }
    out += ":\n";
    for (const DampedCriticalSpeed& d : diagram.criticalSpeeds) {
        const CriticalSpeed& c = d.critical;
        out += "  " + std::to_string(c.mode) + ". Linie, " + WhirlWords(d.whirl) + ": " +
               FormatFixed(c.speedRpm, 0, 1) + " 1/min (" + FormatFixed(c.frequencyHz, 0, 2) +
               " Hz), Dämpfungsgrad " + FormatFixed(d.dampingRatio, 0, 4) +
               ", log. Dekrement " + FormatFixed(d.logDecrement, 0, 4);
        // A margin implies a verdict: *c.clear is read without a test of its own, so whoever sets
        // marginPercent must set clear too. Inside the operating range a distance has no meaning,
        // so words replace the percentage.
        if (c.marginPercent) {
            out += c.insideOperatingRange
                       ? ", im Betriebsbereich"
                       : ", Abstand " + FormatFixed(*c.marginPercent, 0, 1) + " %";
            out += *c.clear ? ", ausreichend" : ", zu gering";
        }
        out += '\n';
    }
    if (diagram.criticalSpeeds.empty()) out += "  keine im Drehzahlbereich\n";
    if (diagram.clear) {
        out += *diagram.clear ? "Urteil: alle kritischen Drehzahlen außer denen im Gegenlauf "
                                "halten den geforderten Abstand, stabil im Betriebsbereich\n"
                              : "Urteil: nicht zulässig – eine kritische Drehzahl zu nah oder "
                                "instabil im Betriebsbereich oder darunter\n";
    }
    out += StabilityText(diagram);
    if (diagram.unsolvedValues > 0) {
        out += "Fehler: " + std::to_string(diagram.unsolvedValues) +
               " Werte der Campbell-Linien konnten nicht berechnet werden und fehlen im "
               "Diagramm.\n";
    }
    // Appended without a test, since the text is empty when no table was read outside its speeds.
    out += OutsideTableText(diagram.outsideTable);
    return out;
}

// Copies the frequencies into the undamped diagram's types so that its chart can draw them;
// damping ratios and decrements have no place there and are dropped.
CampbellDiagram ChartLines(const DampedCampbell& diagram) {
    CampbellDiagram chart;
    chart.range = diagram.range;
    chart.speedRpm = diagram.speedRpm;
    for (const DampedCampbellLine& line : diagram.lines) {
        CampbellLine entry;
        entry.mode = line.mode;
        // The chart knows one whirl per line while the damped line has one per speed, so the last
        // speed decides. Forward, Forward, Backward gives Backward; mixed and straight motion
        // count as Forward, and so does a line without points, which must be tested first because
        // back() needs an element.
        entry.whirl = !line.whirl.empty() && line.whirl.back() == ModeWhirl::Backward
                          ? Whirl::Backward
                          : Whirl::Forward;
        entry.frequencyHz = line.frequencyHz;
        chart.lines.push_back(std::move(entry));
    }
    for (const DampedCriticalSpeed& d : diagram.criticalSpeeds)
        chart.criticalSpeeds.push_back(d.critical);
    chart.clear = diagram.clear;
    chart.unsolvedValues = diagram.unsolvedValues;
    return chart;
}

// The mode number is the position in the list plus 1, as in DampedModesJson, so rows and JSON
// entries can be matched by it. Without modes only the header is returned.
std::string DampedModesCsv(const DampedModes& modes) {
    std::string out = "mode,frequencyHz,dampingRatio,logDecrement,whirl,stable\r\n";
    for (std::size_t m = 0; m < modes.modes.size(); ++m) {
        const DampedMode& mode = modes.modes[m];
        out += std::to_string(m + 1);
        out += ',';
        out += ExportNumberText(mode.frequencyHz);
        out += ',';
        out += ExportNumberText(mode.dampingRatio);
        out += ',';
        out += ExportNumberText(mode.logDecrement);
        out += ',';
        out += ModeWhirlName(mode.whirl);
        out += ',';
        out += mode.stable ? "true" : "false";
        out += "\r\n";
    }
    return out;
}

// Nests the orbits in their mode and the modes in "dampedModes". A shaft that is not held gives an
// empty "modes" list rather than null, because the list starts as an array.
std::string DampedModesJson(const DampedModes& modes) {
    Json list = Json::array();
    for (std::size_t m = 0; m < modes.modes.size(); ++m) {
        const DampedMode& mode = modes.modes[m];
        Json orbits = Json::array();
        for (const Orbit& orbit : mode.orbits) {
            Json entry;
            entry["node"] = orbit.node + 1;
            entry["major"] = orbit.major;
            entry["minor"] = orbit.minor;
            entry["sense"] = OrbitSenseName(orbit.sense);
            orbits.push_back(std::move(entry));
        }
        Json entry;
        entry["mode"] = m + 1;
        entry["frequencyHz"] = mode.frequencyHz;
        entry["dampingRatio"] = mode.dampingRatio;
        entry["logDecrement"] = mode.logDecrement;
        entry["whirl"] = ModeWhirlName(mode.whirl);
        entry["stable"] = mode.stable;
        entry["orbits"] = std::move(orbits);
        list.push_back(std::move(entry));
    }
    Json damped;
    damped["speedRpm"] = modes.speedRpm;
    damped["overdamped"] = modes.overdamped;
    damped["modes"] = std::move(list);
    Json document;
    document["dampedModes"] = std::move(damped);
    // "outsideTable" stands beside "dampedModes", not in it, and is left out when no table was
    // read outside its speeds.
    if (!modes.outsideTable.empty()) {
        Json outside = Json::array();
        for (const OutsideTable& entry : modes.outsideTable) {
            Json item;
            item["node"] = entry.node + 1;
            item["speedRpm"] = entry.speedRpm;
            outside.push_back(std::move(item));
        }
        document["outsideTable"] = std::move(outside);
    }
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string OutsideTableText(const std::vector<OutsideTable>& outside) {
    if (outside.empty()) return "";
    std::string text = "Lagertabelle außerhalb ihrer Drehzahlen gelesen (Endwerte verwendet):";
    for (std::size_t i = 0; i < outside.size(); ++i) {
        // The comma goes before every entry but the first, so no trailing one has to be removed:
        // indices 0 and 4 give "Knoten 1 …, Knoten 5 …".
        text += (i > 0 ? "," : "");
        text += " Knoten " + std::to_string(outside[i].node + 1) + " bei " +
                ExportNumberText(outside[i].speedRpm) + " 1/min";
    }
    return text + "\n";
}

std::string DampedHelpText() {
    // Starts with a line break so that it can follow another help text with an empty line between.
    // The column lists repeat the headers written by DampedModesCsv and DampedCampbellCsv and have
    // to change with them.
    return "\n"
           "Lager und gedämpfte Eigenformen:\n"
           "  --modes DREHZAHL\n"
           "                die gedämpften Eigenformen bei DREHZAHL (1/min) mit den Lagern des\n"
           "                Entwurfs, doppelt so viele wie Eigenformen verlangt, als CSV-Tabelle\n"
           "                (mode,frequencyHz,dampingRatio,logDecrement,whirl,stable), mit\n"
           "                --json ein JSON-Dokument (\"dampedModes\") mit den Orbits der\n"
           "                Abschnittsknoten. Wo eine Lagertabelle außerhalb ihrer Drehzahlen\n"
           "                gelesen wird, nennt JSON \"outsideTable\", sonst eine Zeile auf der\n"
           "                Fehlerausgabe.\n"
           "  --stability   die Drehzahl, ab der eine gedämpfte Eigenform instabil wird (ihr\n"
           "                logarithmisches Dekrement 0 erreicht), im Drehzahlbereich des\n"
           "                Entwurfs, oder dass der Rotor dort stabil bleibt, mit Eigenform,\n"
           "                Frequenz und Umlaufsinn und dem Urteil zum Betriebsbereich; mit\n"
           "                --json \"stability\".\n"
           "  --campbell    mit Lagern die gedämpften Linien: CSV speedRpm,mode,whirl,\n"
           "                frequencyHz,dampingRatio,logDecrement (Umlaufsinn je Punkt), JSON\n"
           "                mit Dämpfungsgrad und log. Dekrement je Punkt und kritischer\n"
           "                Drehzahl und \"stability\".\n"
           "  Entwurf, Format 3: \"model\" {\"bearings\": [{\"node\", \"kxx\", \"kxy\", \"kyx\",\n"
           "                \"kyy\" (N/mm), \"cxx\", \"cxy\", \"cyx\", \"cyy\" (N*s/mm)} oder\n"
           "                {\"node\", \"table\": [{\"speed\" (1/min), \"kxx\", ...}]}]}.\n";
}

}  // namespace torvanel
