#pragma once

#include <string>
#include <vector>

#include "cli/report_campbell.h"
#include "cli/report_damped.h"
#include "cli/report_options.h"
#include "cli/report_sweep.h"
#include "run/calculation_run.h"
#include "statics/static_analysis.h"

namespace torvanel {

// What a call asks of the static analysis: --static.
struct StaticRequest {
    bool statics = false;
};

// Takes --static out of `args`, up to a "--" that ends the options. Throws ReportError for a
// repeated option.
StaticRequest ExtractStaticOptions(std::vector<std::string>& args);

// Throws ReportError for --static together with --modes, --campbell or --sweep, or with an
// output of the result page (--png, --svg, --pdf, --page, --report). --csv names the file of the
// static table.
void CheckStaticCombination(const StaticRequest& statics, const DampedRequest& damped,
                            const CampbellRequest& campbell, const SweepRequest& sweep,
                            const ReportOptions& options);

// A static load's text that the run replaced by 0: its node (from 1), the component and the text.
struct ReplacedLoad {
    int node = 0;
    std::string component;
    std::string text;
};

// The static analysis of a finished run's design, with its bearings and static loads as the input
// rules read them, and the load texts those rules replaced.
struct StaticReport {
    StaticResult result;
    std::vector<ReplacedLoad> replaced;
    BearingModel bearings;
};
StaticReport SolveStaticReport(const ProgramState& state);

// The report as text (German, UTF-8): the nodes' deflections, slopes, moments and shears, the
// reactions, the extremes, the slopes at the bearings, and the replaced texts.
std::string StaticText(const StaticReport& report);

// {"static": {"nodes": [{"node", "xDeflectionMm", "yDeflectionMm", "xSlopeMrad", "ySlopeMrad",
// "bendingMomentNm", "shearForceN"}], "reactions": [{"node", "kind", "fxN", "fyN"}],
// "extremes": {"maxDeflectionMm", "node", "maxBendingMomentNm", "atMm"}}}, nodes from 1;
// a shaft that is not held has no nodes nor reactions and "extremes" null.
std::string StaticJson(const StaticReport& report);

// One row per section node (RFC 4180: CRLF, the JSON node members as header), numbers as
// shortest round-trip texts.
std::string StaticCsv(const StaticReport& report);

// The line on standard error that names the replaced load texts, or "" where none was.
std::string ReplacedLoadText(const std::vector<ReplacedLoad>& replaced);

// The options' part of --help.
std::string StaticHelpText();

}  // namespace torvanel
