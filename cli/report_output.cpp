/*
 * Turns a finished run and its drawn page into the report tool's text or JSON, and puts output
 * files in place. The text comes either from the page's own primitives or, for a count of sections
 * other than startupSections, from tables rebuilt row by row out of the run's state. The JSON is
 * built from the state and takes the page only as an extra part. StagedFile works in two steps,
 * staging in its constructor and putting in place in Commit; CheckOutputFiles compares file names
 * by identity, as the file system stands at the call.
 */
#include "cli/report_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "cli/report_error.h"
#include "design/design_file.h"
#include "files/file_identity.h"
#include "model/number_text.h"
#include "render/critical_speed_line.h"
#include "render/extended_page.h"
#include "render/result_drawing.h"
#include "results/result_export.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// The count comes from the caller and not from the container, which may hold more entries than the
// model uses but must not hold fewer. A count of 0 gives an empty array, not null.
template <typename Range>
Json NumberArray(const Range& values, int count) {
    Json array = Json::array();
    for (int i = 0; i < count; ++i) array.push_back(JsonNumber(values[i]));
    return array;
}

template <typename Range>
Json IntArray(const Range& values, int count) {
    Json array = Json::array();
    for (int i = 0; i < count; ++i) array.push_back(values[i]);
    return array;
}

Json TextArray(const std::vector<std::string>& texts) {
    Json array = Json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

// Each primitive becomes one object, in drawing order, and its first key, "line", "rect" or
// "text", tells a reader which kind it is.
Json PageJson(const ResultPage& page) {
    Json ops = Json::array();
    for (const PagePrimitive& op : page.ops) {
        std::visit(
            [&](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                Json item;
                // The branches use members that the other kinds lack, so the choice has to fall at
                // compile time. The last branch takes whatever is neither line nor rectangle; a
                // new kind in PagePrimitive needs its own branch.
                if constexpr (std::is_same_v<T, PageLine>) {
                    item["line"] = {p.x1, p.y1, p.x2, p.y2};
                    item["color"] = HexColor(p.color);
                } else if constexpr (std::is_same_v<T, PageRect>) {
                    item["rect"] = {p.x1, p.y1, p.x2, p.y2};
                    item["pen"] = HexColor(p.pen);
                    item["brush"] = HexColor(p.brush);
                } else {
                    item["text"] = p.text;
                    item["at"] = {p.x, p.y};
                    item["color"] = HexColor(p.color);
                    item["opaque"] = p.opaque;
                }
                ops.push_back(std::move(item));
            },
            op);
    }
    Json json;
    json["width"] = page.width;
    json["height"] = page.height;
    json["ops"] = std::move(ops);
    return json;
}

}  // namespace

// The flag rises at the first line primitive and stays up, so later rules change nothing: text A,
// line, text B, line, text C gives B and C. A page without a line gives an empty list.
std::vector<std::string> TableTexts(const ResultPage& page) {
    std::vector<std::string> texts;
    bool frameDone = false;
    for (const PagePrimitive& op : page.ops) {
        if (std::holds_alternative<PageLine>(op)) frameDone = true;
        if (const auto* text = std::get_if<PageText>(&op); text != nullptr && frameDone) {
            texts.push_back(text->text);
        }
    }
    return texts;
}

std::string PlainReport(const ResultPage& page) {
    std::string out;
    for (const std::string& text : TableTexts(page)) {
        out += text;
        out += '\n';
    }
    return out;
}

namespace {

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

// The tables as the page writes them (DrawResultTables), every row of them.
void AppendTables(std::string& out, const ProgramState& state) {
    const BeamModel& model = state.model;
    const RunModes& modes = state.modes;
    AppendLine(out, "Element  Breite  Durchmesser  Querschnitt  Flächenmoment");
    AppendLine(out, "          [mm]       [mm]       [mm^2]        [mm^4]");
    for (int e = 0; e < model.elementCount; ++e)
        AppendLine(out, ElementRow(e, model, state.analysis));
    AppendLine(out, "Knoten  Bindung  Zusatzmasse Zusatzmassenträgheitsmoment");
    AppendLine(out, "                     [kg]           [kg*m^2]");
    for (int n = 0; n < model.nodeCount; ++n) AppendLine(out, NodeRow(n, model));
    // PageModeCount limits the blocks here, whereas JsonReport goes through all of modeCount.
    // Within a block there is a row for each node.
    for (int m = 0; m < PageModeCount(modes); ++m) {
        AppendLine(out, FormatInt(m + 1, 3).append(". Eigenfrequenz [Hz]:"));
        AppendLine(out, FormatFixed(modes.frequencyHz[m], 8, 2).append(" "));
        if (modes.solvedDirectly) {
            AppendLine(out, "direkt gelöst, ohne Iteration");
        } else {
            AppendLine(out, "Anzahl der Iterationsschritte:");
            std::string count = "  ";
            count += FormatInt(modes.iterationCount[m], 3);
            count += "    ";
            AppendLine(out, count);
        }
        AppendLine(out, "Knoten  Durchsenkung  Biegewinkel");
        AppendLine(out, "         (normiert)   (normiert)");
        AppendLine(out, "            [mm]        [Grad]");
        for (int n = 0; n < model.nodeCount; ++n) AppendLine(out, ModeRow(m, n, model, modes));
    }
}

}  // namespace

std::string PlainReport(const ProgramState& state, const ResultPage& page) {
    // Only this count takes its tables from the page; for the others the page may have left rows
    // out, so they are rebuilt from the state.
    if (state.model.elementCount == startupSections) return PlainReport(page);
    std::string out;
    AppendTables(out, state);
    // The end is cut to the number of primitives, so the loop cannot run past the vector: a band
    // from 40 to 60 on a page of 50 primitives reads 40 to 49. Lines and rectangles are passed
    // over.
    for (std::size_t k = page.bottomBandBegin; k < std::min(page.bottomBandEnd, page.ops.size());
         ++k) {
        if (const auto* text = std::get_if<PageText>(&page.ops[k])) AppendLine(out, text->text);
    }
    if (state.campbell.computed) {
        if (const std::string line = CriticalSpeedLine(state.campbell.diagram); !line.empty())
            AppendLine(out, line);
    }
    return out;
}

Json JsonNumber(double value) {
    // The library writes any non-finite number as null, which would hide which of the three it
    // was; the strings keep them apart.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

Json JsonNumbers(const std::vector<double>& values) {
    Json array = Json::array();
    for (const double v : values) array.push_back(JsonNumber(v));
    return array;
}

// Eight characters hold "#", six digits and the closing zero, given channels of at most 255.
// Padding to two digits keeps the length fixed: 255, 128, 0 gives "#ff8000".
std::string HexColor(Rgb color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.r, color.g, color.b);
    return buffer;
}

Json JsonReport(const ProgramState& state, const ResultPage* page) {
    const BeamModel& model = state.model;
    const InputForm& form = state.form;

    Json inputs;
    inputs["sections"] = SectionCount(form);
    inputs["length"] = TextArray(form.m_lengthText);
    inputs["diameter"] = TextArray(form.m_diameterText);
    inputs["support"] =
        IntArray(form.m_supportChoice, static_cast<int>(form.m_supportChoice.size()));
    inputs["mass"] = TextArray(form.m_massText);
    inputs["inertia"] = TextArray(form.m_inertiaText);
    inputs["model"] = ModelOptionsJson(form.m_modelOptions);

    Json beam;
    beam["elementLength"] = NumberArray(model.elementLength, model.elementCount);
    beam["elementDiameter"] = NumberArray(model.elementDiameter, model.elementCount);
    beam["supportType"] = IntArray(model.supportType, model.nodeCount);
    beam["nodeMass"] = NumberArray(model.nodeMass, model.nodeCount);
    beam["nodeInertia"] = NumberArray(model.nodeInertia, model.nodeCount);

    // The extended options as a run used them, SI: N/m², kg/m³, m, N/m, N·m/rad.
    const ExtendedModel& extended = state.extended;
    Json options;
    options["inUse"] = extended.inUse;
    options["theory"] =
        extended.theory == BeamTheory::Timoshenko ? "timoshenko" : "euler-bernoulli";
    options["youngsModulus"] = JsonNumber(extended.youngsModulus);
    options["density"] = JsonNumber(extended.density);
    options["poissonRatio"] = JsonNumber(extended.poissonRatio);
    options["boreDiameter"] = NumberArray(extended.boreDiameter, model.elementCount);
    options["radialStiffness"] = NumberArray(extended.radialStiffness, model.nodeCount);
    options["tiltingStiffness"] = NumberArray(extended.tiltingStiffness, model.nodeCount);
    options["subdivision"] = extended.subdivision;
    options["modes"] = extended.modes;
    beam["extended"] = std::move(options);

    const RunModes& found = state.modes;
    Json modes = Json::array();
    // The accuracy test in this loop is written as a negated <=, so a NaN accuracy counts as not
    // good enough and is written too; with > it would be dropped.
    for (int m = 0; m < found.modeCount; ++m) {
        Json mode;
        mode["frequencyHz"] = JsonNumber(found.frequencyHz[m]);
        mode["criticalSpeedRpm"] = JsonNumber(CriticalSpeedRpm(found.frequencyHz[m]));
        // A mode solved directly has no iteration count.
        mode["iterations"] = found.solvedDirectly ? Json(nullptr) : Json(found.iterationCount[m]);
        // Only where the frequency holds to less than the page's digits promise (1e-8): how far
        // it can lie from the exact discrete model, relative ("inf" where not proven at all).
        if (found.solvedDirectly && !(found.modeRelativeAccuracy[m] <= accuracyStatedAbove))
            mode["relativeAccuracy"] = JsonNumber(found.modeRelativeAccuracy[m]);
        // Deflection and slope of every section node.
        mode["shape"] = NumberArray(found.sectionShape[m], 2 * model.nodeCount);
        modes.push_back(std::move(mode));
    }

    Json report;
    report["inputs"] = std::move(inputs);
    report["model"] = std::move(beam);
    report["modes"] = std::move(modes);
    // Without a page the key is left out altogether, not set to null.
    if (page != nullptr) report["page"] = PageJson(*page);
    return report;
}

// If staging fails, the constructor throws and there is no StagedFile to commit; m_file is already
// built by then and is destroyed on the way out.
StagedFile::StagedFile(std::string path, std::string_view content) : m_file(std::move(path)) {
    if (!m_file.Stage(content)) Throw();
}

void StagedFile::Commit() {
    if (!m_file.Commit()) Throw();
}

// Serves both steps. It reads the error from m_file, so it has to be called right after the call
// that failed, before another one can change it.
void StagedFile::Throw() const {
    throw ReportError("\"" + m_file.path() + "\" kann nicht geschrieben werden (" +
                      WriteFailureReason(m_file.path(), m_file.error()) + ")");
}

void CheckOutputFiles(const std::optional<std::string>& inputPath,
                      const std::vector<std::pair<std::string, std::string>>& outputs) {
    std::vector<std::pair<const std::pair<std::string, std::string>*, FileIdentity>> files;
    for (const auto& output : outputs) {
        if (output.second != "-") files.emplace_back(&output, FileIdentity::Of(output.second));
    }
    if (inputPath) {
        // The device name stands for whatever file has been redirected to standard input, so an
        // output onto that same file is found as well.
        const std::string inputName = *inputPath == "-" ? "/dev/stdin" : *inputPath;
        const FileIdentity input = FileIdentity::Of(inputName);
        for (const auto& [output, identity] : files) {
            // An input that does not exist has no content to lose, so it cannot clash.
            if (input.exists && identity.SameAs(input)) {
                throw ReportError(output->first + " nennt die Eingabedatei \"" + output->second +
                                  "\", die dabei verloren ginge");
            }
        }
    }
    // Compares each pair once, the later output against those before it, so three files take three
    // comparisons. The message names the earlier option first.
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            if (files[k].second.SameAs(files[i].second)) {
                throw ReportError(files[k].first->first + " und " + files[i].first->first +
                                  " nennen dieselbe Datei \"" + files[i].first->second + "\"");
            }
        }
    }
}

}  // namespace torvanel
