#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/report_options.h"
#include "study/parameter_study.h"

namespace torvanel {

// The picture formats of --plot, chosen by the file name's suffix.
enum class PlotFormat { Png, Svg, Pdf };

// What a call asks of a parameter study: --sweep MEMBER[:INDEX]=FROM:TO:COUNT[:log] and
// --plot FILE.
struct SweepRequest {
    std::optional<StudyDefinition> study;
    std::optional<std::string> plotPath;
    PlotFormat plotFormat = PlotFormat::Png;
};

// Takes --sweep and --plot with their values and the flag --critical ("--sweep STUDY" or
// "--sweep=STUDY") out of `args`, up to a "--" that ends the options, and leaves the rest for
// ParseArguments. Throws ReportError for a malformed or impossible study (unknown member, count
// out of range, a bound that is not a finite number), a plot name without a known suffix,
// --critical without --sweep, or a repeated option. Whether the index names an element or node
// of the design, only CheckSweepOnDesign can tell.
SweepRequest ExtractSweepOptions(std::vector<std::string>& args);

// Reads MEMBER[:INDEX]=FROM:TO:COUNT[:log]; the index may be left out for a member the form
// has once. Throws ReportError naming what is wrong for any design (StudyProblemOfAnyDesign).
StudyDefinition ParseSweepArgument(const std::string& argument);

// Throws ReportError where the study of `sweep` cannot be made on `design`: an index beyond its
// elements or nodes, a subdivision beyond what its count of sections allows. Nothing without a
// study.
void CheckSweepOnDesign(const SweepRequest& sweep, const InputForm& design);

// Throws ReportError for --plot without --sweep, and for --sweep together with an output of the
// result page, which a study does not draw.
void CheckSweepCombination(const SweepRequest& sweep, const ReportOptions& options);

// The --json form of a study: {"sweep": {"member", "index", "from", "to", "count", "spacing"
// ("linear" or "log"), "points": [{"value", "fieldText", "frequencyHz", "criticalSpeedRpm",
// "iterations"}, …]}}, one point per line, each array with one entry per mode the point has;
// "iterations" is null where the modes were solved directly. Numbers in their shortest round-trip
// form; a frequency that is not finite as the strings "nan", "inf", "-inf", as in the page's JSON.
std::string SweepJson(const StudyDefinition& study, const std::vector<StudyPoint>& points);

// The options' part of --help.
std::string SweepHelpText();

}  // namespace torvanel
