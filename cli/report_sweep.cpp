/*
 * Reads --sweep, --critical and --plot, checks them and writes a finished study as JSON.
 * ExtractSweepOptions takes the three options out of the arguments and hands the sweep's text to
 * ParseSweepArgument, which splits it and returns a StudyDefinition. What depends on the design is
 * left to CheckSweepOnDesign, and what depends on the other options to CheckSweepCombination.
 * SweepJson puts its text together by hand with the small append helpers, so a change to its
 * layout must keep commas, brackets and escapes right itself.
 */
#include "cli/report_sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>

#include "cli/report_error.h"
#include "model/number_text.h"

namespace torvanel {
namespace {

const char* const sweepForm = "FELD[:NR]=VON:BIS:ANZAHL[:log]";

// A bound: the whole text one decimal number (a leading "+" allowed), independent of the locale.
double ParseBound(const std::string& text, const char* what) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts no leading "+", so it is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be used up, so "20mm" is refused at the first "m". A number out of range
    // gets through here and is settled below.
    if (begin == end || stop != end ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        throw ReportError(std::string("--sweep: der ") + what + " \"" + text + "\" ist keine Zahl");
    }
    // Beyond the range of a double the text is still a number: the program's reader makes it
    // ±infinity, or 0 where it is too small.
    if (error == std::errc::result_out_of_range) value = ReadNumber(text);
    // Catches the words "inf" and "nan", which from_chars reads as numbers, and texts such as
    // "1e999"; "1e-999" has become 0 and passes.
    if (!std::isfinite(value)) {
        throw ReportError(std::string("--sweep: der ") + what + " \"" + text +
                          "\" ist keine endliche Zahl");
    }
    return value;
}

// A whole number of digits only; nothing when the text is not one or does not fit an int.
std::optional<int> ParseWhole(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a minus, so the sign is tested separately, which also refuses "-0"; a "+"
    // it refuses itself. "007" gives 7, while "3.5" and "99999999999" give nothing.
    if (text.empty() || stop != end || error != std::errc() || text[0] == '-') return std::nullopt;
    return value;
}

// Tells a count too large for an int from a text that is no number, once ParseWhole has refused
// both. The parameter is unsigned because isdigit is undefined for negative characters.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::optional<PlotFormat> FormatBySuffix(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder, so "out.d/plot" has no
    // suffix. Case does not count: "Plot.PNG" is a PNG.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string suffix = path.substr(dot + 1);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "png") return PlotFormat::Png;
    if (suffix == "svg") return PlotFormat::Svg;
    if (suffix == "pdf") return PlotFormat::Pdf;
    return std::nullopt;
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    // Unsigned, since a byte from 0x80 up would be negative as a signed char and would fall under
    // the control characters. Such bytes are copied as they are, so the text has to be UTF-8
    // already.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Finite numbers as JSON numbers; the others as the strings the page's JSON uses for them.
void AppendJsonNumber(std::string& out, double value) {
    if (std::isfinite(value)) {
        out += ShortestText(value);
    } else {
        // NaN is tested first: it fails value > 0 and would otherwise come out as "-inf".
        out += std::isnan(value) ? "\"nan\"" : value > 0 ? "\"inf\"" : "\"-inf\"";
    }
}

// The callable append writes one value to out. The separator goes before every value but the
// first, so three values give "[1, 2, 3]" and an empty range gives "[]".
template <typename Range, typename Append>
void AppendJsonArray(std::string& out, const Range& values, Append append) {
    out += '[';
    bool first = true;
    for (const auto& v : values) {
        if (!first) out += ", ";
        first = false;
        append(out, v);
    }
    out += ']';
}

}  // namespace

// With diameter:3=20:60:41 the part before "=" gives the member diameter and the number 3, the
// rest the start 20, the end 60 and 41 points. A definition that is returned has passed
// StudyProblemOfAnyDesign, but not yet the test against a design.
StudyDefinition ParseSweepArgument(const std::string& argument) {
    const auto malformed = [&argument] {
        return ReportError(std::string("--sweep erwartet ") + sweepForm +
                           ", zum Beispiel diameter:3=20:60:41, nicht \"" + argument + "\"");
    };
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) throw malformed();
    const std::string field = argument.substr(0, equals);
    const std::size_t colon = field.find(':');
    const std::string memberText = field.substr(0, colon);
    const std::string indexText = colon == std::string::npos ? "" : field.substr(colon + 1);
    std::string range = argument.substr(equals + 1);
    bool logarithmic = false;
    // The ending has to go before the colons are counted, because it brings one of its own; four
    // is the length of ":log".
    if (range.ends_with(":log")) {
        logarithmic = true;
        range.resize(range.size() - 4);
    }
    const std::size_t first = range.find(':');
    // With no first colon the second is npos as well, so one test covers none and one, and the
    // search after the second refuses a third. In 20:60:41 they stand at 2 and 5.
    const std::size_t second = first == std::string::npos ? first : range.find(':', first + 1);
    if (second == std::string::npos || range.find(':', second + 1) != std::string::npos) {
        throw malformed();
    }

    StudyDefinition study;
    const std::optional<StudyMember> member = StudyMemberFromName(memberText);
    if (!member) {
        throw ReportError("--sweep: unbekanntes Feld \"" + memberText +
                          "\" (length, diameter, mass, inertia, bore, radialStiffness, "
                          "tiltingStiffness, polarInertia, youngsModulus, density, poissonRatio, "
                          "subdivision oder modes)");
    }
    study.member = *member;
    study.logarithmic = logarithmic;
    // A field the form has once needs no number; the others always do.
    const std::optional<int> index =
        colon == std::string::npos && !StudyMemberIsNumbered(study.member) ? std::optional<int>(1)
                                                                           : ParseWhole(indexText);
    if (!index) {
        // A field that needs a number and has none is an error of form; a number that is there but
        // cannot be read is named in the message.
        if (colon == std::string::npos) throw malformed();
        throw ReportError(
            "--sweep: \"" + indexText + "\" ist keine " +
            (StudyMemberIsPerElement(study.member) ? "Elementnummer" : "Knotennummer"));
    }
    study.index = *index;
    study.from = ParseBound(range.substr(0, first), "Startwert");
    study.to = ParseBound(range.substr(first + 1, second - first - 1), "Endwert");
    const std::string countText = range.substr(second + 1);
    const std::optional<int> count = ParseWhole(countText);
    if (!count) {
        // Digits alone mean that the count was too large for an int, as with 99999999999, so the
        // message gives the allowed range. A small count such as 1 does fit and goes on to
        // StudyProblemOfAnyDesign.
        if (AllDigits(countText)) {
            throw ReportError("--sweep: die Anzahl der Punkte muss zwischen " +
                              std::to_string(minStudyPoints) + " und " +
                              std::to_string(maxStudyPoints) + " liegen, nicht " + countText);
        }
        throw ReportError("--sweep: die Anzahl der Punkte \"" + countText +
                          "\" ist keine ganze Zahl");
    }
    study.count = *count;
    if (const std::optional<std::string> problem = StudyProblemOfAnyDesign(study)) {
        throw ReportError("--sweep: " + *problem);
    }
    return study;
}

// Can run only once the design is known, since limits such as the highest element number depend on
// its count of sections. Without a study there is nothing to check.
void CheckSweepOnDesign(const SweepRequest& sweep, const InputForm& design) {
    if (!sweep.study) return;
    if (const std::optional<std::string> problem =
            StudyProblem(*sweep.study, SectionCount(design))) {
        throw ReportError("--sweep: " + *problem);
    }
}

// Collects the other arguments in a second list and replaces args only when all three options have
// been read without an error; until then the reference arg stays valid.
SweepRequest ExtractSweepOptions(std::vector<std::string>& args) {
    SweepRequest request;
    std::vector<std::string> rest;
    bool critical = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg == "--critical") {
            if (critical) throw ReportError("Option --critical ist doppelt angegeben");
            critical = true;
            continue;
        }
        std::string option;
        std::string value;
        if (arg == "--sweep" || arg == "--plot") {
            if (i + 1 == args.size()) {
                throw ReportError("Option " + arg + " erwartet " +
                                  (arg == "--sweep" ? std::string(sweepForm) : "einen Dateinamen"));
            }
            option = arg;
            // The next argument is taken as the value whatever it looks like, and the loop moves
            // past it, so it is not read as an option as well.
            value = args[++i];
        } else if (arg.starts_with("--sweep=") || arg.starts_with("--plot=")) {
            // Splits at the first "=", as a sweep has another one: --sweep=diameter:3=20:60:41
            // gives the value diameter:3=20:60:41.
            const std::size_t equals = arg.find('=');
            option = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        } else {
            rest.push_back(arg);
            continue;
        }
        if (option == "--sweep") {
            if (request.study) throw ReportError("Option --sweep ist doppelt angegeben");
            request.study = ParseSweepArgument(value);
        } else {
            if (request.plotPath) throw ReportError("Option --plot ist doppelt angegeben");
            if (value.empty()) throw ReportError("Option --plot erwartet einen Dateinamen");
            // The suffix alone decides the format, so "-" is refused here.
            const std::optional<PlotFormat> format = FormatBySuffix(value);
            if (!format) {
                throw ReportError("--plot: der Dateiname \"" + value +
                                  "\" muss auf .png, .svg oder .pdf enden");
            }
            request.plotPath = value;
            request.plotFormat = *format;
        }
    }
    // Applied after the loop, so --critical may stand before or after --sweep.
    if (critical) {
        if (!request.study) throw ReportError("--critical ist nur zusammen mit --sweep möglich");
        request.study->criticalSpeeds = true;
    }
    args = std::move(rest);
    return request;
}

void CheckSweepCombination(const SweepRequest& sweep, const ReportOptions& options) {
    if (options.help || options.version) return;
    if (sweep.plotPath && !sweep.study) {
        throw ReportError("--plot ist nur zusammen mit --sweep oder --campbell möglich");
    }
    if (options.reportStudy && !sweep.study) {
        throw ReportError("--report-study ist nur zusammen mit --sweep möglich");
    }
    if (sweep.study && (options.pngPath || options.svgPath || options.pdfPath || options.csvPath ||
                        options.page)) {
        throw ReportError(
            "--sweep berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv und --page sind "
            "damit nicht möglich (das Diagramm schreibt --plot)");
    }
}

std::string SweepJson(const StudyDefinition& study, const std::vector<StudyPoint>& points) {
    std::string out;
    out.reserve(256 * (points.size() + 1));
    out += "{\n  \"sweep\": {\n    \"member\": ";
    AppendJsonString(out, std::string(StudyMemberName(study.member)));
    out += ",\n    \"index\": " + std::to_string(study.index);
    out += ",\n    \"from\": ";
    AppendJsonNumber(out, study.from);
    out += ",\n    \"to\": ";
    AppendJsonNumber(out, study.to);
    out += ",\n    \"count\": " + std::to_string(study.count);
    out += ",\n    \"spacing\": ";
    out += study.logarithmic ? "\"log\"" : "\"linear\"";
    out += ",\n    \"points\": [";
    const auto number = [](std::string& o, double v) { AppendJsonNumber(o, v); };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const StudyPoint& p = points[i];
        out += i == 0 ? "\n      " : ",\n      ";
        out += "{\"value\": ";
        AppendJsonNumber(out, p.value);
        out += ", \"fieldText\": ";
        AppendJsonString(out, p.fieldText);
        // The clamp keeps the spans from going below zero or past maxModes, whatever count the
        // point carries.
        const auto modes = static_cast<std::size_t>(std::clamp(p.modeCount, 0, maxModes));
        out += ", \"frequencyHz\": ";
        AppendJsonArray(out, std::span(p.frequencyHz.data(), modes), number);
        out += ", \"criticalSpeedRpm\": ";
        // The critical speeds have their own count, so this array can differ in length from
        // frequencyHz. In the other branch each frequency gives one value, 25 Hz for example 1500
        // rpm.
        if (study.criticalSpeeds) {
            // The spinning shaft's forward critical speeds in place of 60 × the frequencies.
            AppendJsonArray(
                out,
                std::span(p.criticalSpeedRpm.data(),
                          static_cast<std::size_t>(std::clamp(p.criticalSpeedCount, 0, maxModes))),
                number);
        } else {
            std::array<double, maxModes> rpm{};
            for (std::size_t m = 0; m < modes; ++m) rpm[m] = CriticalSpeedRpm(p.frequencyHz[m]);
            AppendJsonArray(out, std::span(rpm.data(), modes), number);
        }
        // Modes solved directly have no iteration counts.
        out += ", \"iterations\": ";
        if (p.solvedDirectly) {
            out += "null";
        } else {
            AppendJsonArray(out, std::span(p.iterationCount.data(), modes),
                            [](std::string& o, int n) { o += std::to_string(n); });
        }
        out += '}';
    }
    out += "\n    ]\n  }\n}\n";
    return out;
}

// The limits are written out here, whereas ParseSweepArgument builds its message from
// minStudyPoints and maxStudyPoints; a change to those constants has to be repeated in this text.
std::string SweepHelpText() {
    return "\n"
           "Parameterstudie:\n"
           "  --sweep FELD[:NR]=VON:BIS:ANZAHL[:log]\n"
           "                ein Feld des Entwurfs nimmt ANZAHL (2 bis 100000) gleichmäßig\n"
           "                verteilte Werte von VON bis BIS an, mit :log in gleichem\n"
           "                Verhältnis (VON und BIS positiv), und jeder Wert durchläuft die\n"
           "                Berechnung. FELD ist length, diameter oder bore (mm, Element NR\n"
           "                von 1 bis zur Anzahl der Abschnitte des Entwurfs), mass (kg),\n"
           "                inertia (kg*m^2), radialStiffness (N/mm), tiltingStiffness\n"
           "                (N*m/rad) oder polarInertia (kg*m^2, nur mit --critical von\n"
           "                Belang) (Knoten NR von 1 bis zum letzten Knoten), oder ohne NR\n"
           "                youngsModulus (N/mm^2), density (kg/m^3), poissonRatio,\n"
           "                subdivision (1 bis 64, höchstens 2000 / Anzahl der Abschnitte)\n"
           "                oder modes (1 bis 10) als ganze Zahlen.\n"
           "                Ausgabe: eine CSV-Tabelle mit Spalten für jede Eigenform, mit\n"
           "                --json ein JSON-Dokument.\n"
           "                Beispiele: --sweep diameter:3=20:60:41\n"
           "                           --sweep radialStiffness:1=10:1e7:61:log\n"
           "  --critical    mit --sweep: statt 60 x Eigenfrequenz die kritischen\n"
           "                Drehzahlen im Gleichlauf der drehenden Welle (mit den\n"
           "                Kreiselmomenten der polaren Trägheiten)\n"
           "  --plot DATEI  mit --sweep: das Diagramm der Studie als PNG, SVG oder PDF\n"
           "                (nach der Endung von DATEI)\n";
}

}  // namespace torvanel
