#include "cli/report_damped.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/report_error.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

double ParseModesSpeed(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || stop != end || error != std::errc() || !std::isfinite(value)) {
        throw ReportError("--modes: die Drehzahl \"" + text + "\" ist keine endliche Zahl");
    }
    if (value < 0) throw ReportError("--modes: die Drehzahl darf nicht negativ sein");
    return value;
}

}  // namespace

DampedRequest ExtractDampedOptions(std::vector<std::string>& args) {
    DampedRequest request;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const bool bare = arg == "--modes";
        if (!bare && !arg.starts_with("--modes=")) {
            rest.push_back(arg);
            continue;
        }
        if (request.speedRpm) throw ReportError("Option --modes ist doppelt angegeben");
        if (bare && i + 1 >= args.size()) {
            throw ReportError("--modes erwartet eine Drehzahl in 1/min, zum Beispiel --modes 3000");
        }
        request.speedRpm = ParseModesSpeed(bare ? args[++i] : arg.substr(arg.find('=') + 1));
    }
    args = std::move(rest);
    return request;
}

void CheckDampedCombination(const DampedRequest& damped, const CampbellRequest& campbell,
                            const SweepRequest& sweep, const ReportOptions& options) {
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

DampedModes SolveDampedModes(const ProgramState& state, double speedRpm) {
    std::vector<BearingText> texts = state.form.m_modelOptions.bearings;
    BearingModel bearings;
    ReadBearings(texts, state.model.nodeCount, bearings);
    DampedProblem problem;
    DampedModes modes;
    ComputeDampedModes(state.model, state.extended, bearings, speedRpm,
                       2 * std::clamp(state.extended.modes, minModes, maxModes), problem, modes);
    return modes;
}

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
        text += (i > 0 ? "," : "");
        text += " Knoten " + std::to_string(outside[i].node + 1) + " bei " +
                ExportNumberText(outside[i].speedRpm) + " 1/min";
    }
    return text + "\n";
}

std::string DampedHelpText() {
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
           "  Entwurf, Format 3: \"model\" {\"bearings\": [{\"node\", \"kxx\", \"kxy\", \"kyx\",\n"
           "                \"kyy\" (N/mm), \"cxx\", \"cxy\", \"cyx\", \"cyy\" (N*s/mm)} oder\n"
           "                {\"node\", \"table\": [{\"speed\" (1/min), \"kxx\", ...}]}]}.\n";
}

}  // namespace torvanel
