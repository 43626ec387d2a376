/*
 * Runs the static analysis on a finished run's design and writes it as German text, JSON or CSV.
 * ExtractStaticOptions takes --static out of the arguments, CheckStaticCombination refuses the
 * options that do not go with it, and SolveStaticReport fills the one StaticReport that the three
 * writers read. Lengths and slopes stay in metres and radians up to there and are scaled only on
 * output, where the results' nodes, counted from 0, are also numbered from 1.
 */
#include "cli/report_static.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/report_error.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// mm, mrad: the outputs' units.
constexpr double toMm = 1000.0;
constexpr double toMrad = 1000.0;

// The format must take exactly one double; a text longer than 63 characters would be cut, not
// overrun the buffer. With "%.6g" 0.125 stays "0.125", while 1234567 becomes "1.23457e+06".
std::string Fixed(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Serves the text only; the JSON takes its names from ReactionKindName. A kind other than bearing
// and spring falls under "Stütze", a newly added one included.
const char* KindTitle(ReactionKind kind) {
    switch (kind) {
        case ReactionKind::Bearing:
            return "Lager";
        case ReactionKind::Spring:
            return "Feder";
        default:
            return "Stütze";
    }
}

}  // namespace

// Collects everything but --static in a second list and replaces args only at the end, so args is
// unchanged when a repeated option throws.
StaticRequest ExtractStaticOptions(std::vector<std::string>& args) {
    StaticRequest request;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // The "--" is kept with what follows it, so a later reader still sees where the
            // options end: --static --json -- --static leaves --json -- --static.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] != "--static") {
            rest.push_back(args[i]);
            continue;
        }
        if (request.statics) throw ReportError("Option --static ist doppelt angegeben");
        request.statics = true;
    }
    args = std::move(rest);
    return request;
}

void CheckStaticCombination(const StaticRequest& statics, const DampedRequest& damped,
                            const CampbellRequest& campbell, const SweepRequest& sweep,
                            const ReportOptions& options) {
    if (!statics.statics || options.help || options.version) return;
    if (damped.speedRpm) throw ReportError("--static und --modes sind nicht zusammen möglich");
    if (damped.stability) throw ReportError("--static und --stability sind nicht zusammen möglich");
    if (campbell.campbell) throw ReportError("--static und --campbell sind nicht zusammen möglich");
    if (sweep.study) throw ReportError("--static und --sweep sind nicht zusammen möglich");
    // A sweep or --campbell has already thrown by now, so this catches a --plot given without
    // either.
    if (sweep.plotPath) throw ReportError("--plot ist mit --static nicht möglich");
    if (options.pngPath || options.svgPath || options.pdfPath || options.page ||
        options.reportPath) {
        throw ReportError(
            "--static berechnet keine Ergebnisseite: --png, --svg, --pdf, --page und --report "
            "sind damit nicht möglich");
    }
}

StaticReport SolveStaticReport(const ProgramState& state) {
    StaticReport report;
    std::vector<BearingText> bearingTexts = state.form.m_modelOptions.bearings;
    ReadBearings(bearingTexts, state.model.nodeCount, report.bearings);
    std::vector<StaticLoadText> texts = state.form.m_modelOptions.staticLoads;
    const auto accepted = CheckStaticLoads(texts);
    // Makes one entry for each refused component, so a load with two refused texts appears twice
    // with the same node.
    for (std::size_t l = 0; l < texts.size(); ++l) {
        for (std::size_t c = 0; c < staticLoadComponents; ++c) {
            if (!accepted[l][c])
                report.replaced.push_back(
                    {texts[l].node, staticLoadNames[c], texts[l].componentText[c]});
        }
    }
    const std::vector<StaticLoad> loads = ReadStaticLoads(texts, state.model.nodeCount);
    StaticWork work;
    ComputeStatics(state.model, state.extended, report.bearings, loads, work, report.result);
    return report;
}

std::string ReplacedLoadText(const std::vector<ReplacedLoad>& replaced) {
    // Callers append the result without asking, so an empty list has to give no text at all, not
    // even a line feed.
    if (replaced.empty()) return "";
    std::string text = "Statische Lasten ersetzt (0 verwendet):";
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        text += (i > 0 ? "," : "");
        // These node numbers count from 1 already, unlike those in the results, so nothing is
        // added. An entry of node 2, fx and "abc" reads: Knoten 2 fx "abc".
        text += " Knoten " + std::to_string(replaced[i].node) + " " + replaced[i].component +
                " \"" + replaced[i].text + "\"";
    }
    return text + "\n";
}

std::string StaticText(const StaticReport& report) {
    const StaticResult& r = report.result;
    std::string out =
        "Statische Durchbiegung (Eigengewicht, g = 9.80665 m/s² in −y, und statische Lasten)\n";
    // Leaves before the extremes and the bearing loop, which need a solution: an unheld shaft has
    // no nodes to index.
    if (!r.held) {
        return out + "Stützen, Federn und Lager halten die Welle nicht: keine statische Lösung\n" +
               ReplacedLoadText(report.replaced);
    }
    out +=
        "Knoten   x/mm          y/mm          Neigung x/mrad  Neigung y/mrad  "
        "Biegemoment/N·m  Querkraft/N\n";
    for (const StaticNode& n : r.nodes) {
        // The widths pad each value to its column under the heading, with six significant digits;
        // y = -0.000125 m is written as -0.125.
        out += Fixed(n.node + 1, "%6.0f") + "   " + Fixed(n.x * toMm, "%-13.6g") + " " +
               Fixed(n.y * toMm, "%-13.6g") + " " + Fixed(n.slopeX * toMrad, "%-15.6g") + " " +
               Fixed(n.slopeY * toMrad, "%-15.6g") + " " + Fixed(n.bendingMoment, "%-16.6g") + " " +
               Fixed(n.shearForce, "%.6g") + "\n";
    }
    out += "Auflagerkräfte (auf die Welle):\n";
    for (const StaticReaction& reaction : r.reactions) {
        out += "  Knoten " + std::to_string(reaction.node + 1) + " (" + KindTitle(reaction.kind) +
               "): Fx = " + Fixed(reaction.fx, "%.6g") + " N, Fy = " + Fixed(reaction.fy, "%.6g") +
               " N\n";
    }
    out += "Gewicht: " + Fixed(r.weight, "%.6g") + " N\n";
    out += "Größte Durchbiegung: " + Fixed(r.maxDeflection * toMm, "%.6g") + " mm an Knoten " +
           std::to_string(r.maxDeflectionNode + 1) + "\n";
    out += "Größtes Biegemoment: " + Fixed(r.maxBendingMoment, "%.6g") +
           " N·m bei z = " + Fixed(r.maxBendingMomentAt * toMm, "%.6g") + " mm\n";
    for (const Bearing& bearing : report.bearings.bearings) {
        // The bearing's node number serves as the index, so r.nodes must hold the nodes in order
        // from 0 without gaps.
        const StaticNode& n = r.nodes[static_cast<std::size_t>(bearing.node)];
        // The slopes in the two planes are perpendicular and combine to one angle: 0.3 and 0.4
        // mrad make 0.5 mrad.
        out += "Neigung am Lager an Knoten " + std::to_string(bearing.node + 1) + ": " +
               Fixed(std::hypot(n.slopeX, n.slopeY) * toMrad, "%.6g") + " mrad\n";
    }
    return out + ReplacedLoadText(report.replaced);
}

std::string StaticJson(const StaticReport& report) {
    const StaticResult& r = report.result;
    Json nodes = Json::array();
    for (const StaticNode& n : r.nodes) {
        Json entry;
        entry["node"] = n.node + 1;
        entry["xDeflectionMm"] = n.x * toMm;
        entry["yDeflectionMm"] = n.y * toMm;
        entry["xSlopeMrad"] = n.slopeX * toMrad;
        entry["ySlopeMrad"] = n.slopeY * toMrad;
        entry["bendingMomentNm"] = n.bendingMoment;
        entry["shearForceN"] = n.shearForce;
        nodes.push_back(std::move(entry));
    }
    Json reactions = Json::array();
    for (const StaticReaction& reaction : r.reactions) {
        Json entry;
        entry["node"] = reaction.node + 1;
        entry["kind"] = ReactionKindName(reaction.kind);
        entry["fxN"] = reaction.fx;
        entry["fyN"] = reaction.fy;
        reactions.push_back(std::move(entry));
    }
    // Stays null for an unheld shaft, so the key is present in every document and a reader can
    // test it.
    Json extremes = nullptr;
    if (r.held) {
        extremes = Json::object();
        extremes["maxDeflectionMm"] = r.maxDeflection * toMm;
        extremes["node"] = r.maxDeflectionNode + 1;
        extremes["maxBendingMomentNm"] = r.maxBendingMoment;
        extremes["atMm"] = r.maxBendingMomentAt * toMm;
    }
    Json statics;
    statics["nodes"] = std::move(nodes);
    statics["reactions"] = std::move(reactions);
    statics["extremes"] = std::move(extremes);
    Json document;
    document["static"] = std::move(statics);
    // Indents by two spaces and leaves non-ASCII characters as UTF-8; bytes that are not valid
    // UTF-8 are replaced, where the library's default would throw.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string StaticCsv(const StaticReport& report) {
    std::string out =
        "node,xDeflectionMm,yDeflectionMm,xSlopeMrad,ySlopeMrad,bendingMomentNm,"
        "shearForceN\r\n";
    for (const StaticNode& n : report.result.nodes) {
        out += std::to_string(n.node + 1);
        // The order of the values has to match the header line above. An unheld shaft gives the
        // header alone.
        for (const double value : {n.x * toMm, n.y * toMm, n.slopeX * toMrad, n.slopeY * toMrad,
                                   n.bendingMoment, n.shearForce}) {
            out += ',';
            out += ExportNumberText(value);
        }
        out += "\r\n";
    }
    return out;
}

// Opens with a blank line to set it off from the help before it. The text is fixed, so a new
// option, unit or output member has to be entered here by hand.
std::string StaticHelpText() {
    return "\n"
           "Statische Durchbiegung und Lagerkräfte:\n"
           "  --static      die Durchbiegung der Welle unter Eigengewicht (g = 9.80665 m/s² in\n"
           "                −y) und den statischen Lasten des Entwurfs, Lager mit ihrer\n"
           "                Steifigkeit bei Drehzahl 0: Durchbiegungen (mm), Neigungen (mrad),\n"
           "                Biegemoment (N·m) und Querkraft (N) je Knoten, die Kräfte der\n"
           "                Stützen, Lager und Federn auf die Welle, die größte Durchbiegung und\n"
           "                das größte Biegemoment; als Text, mit --json ein JSON-Dokument\n"
           "                (\"static\"), mit --csv DATEI eine Zeile je Knoten.\n"
           "  Entwurf, Format 3: \"model\" {\"staticLoads\": [{\"node\", \"fx\", \"fy\" (N),\n"
           "                \"mx\", \"my\" (N*m)}]}.\n";
}

}  // namespace torvanel
