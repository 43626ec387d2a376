#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bearings/damped_campbell.h"
#include "bearings/damped_modes.h"
#include "cli/report_campbell.h"
#include "cli/report_options.h"
#include "cli/report_sweep.h"
#include "run/calculation_run.h"

namespace torvanel {

// What a call asks of the damped modes: --modes SPEED (1/min), --stability.
struct DampedRequest {
    std::optional<double> speedRpm;
    bool stability = false;
};

// Takes --modes ("--modes SPEED", "--modes=SPEED") and --stability out of `args`, up to a "--"
// that ends the options. Throws ReportError for a missing speed, one that is not a finite number
// or is negative, or a repeated option.
DampedRequest ExtractDampedOptions(std::vector<std::string>& args);

// Throws ReportError for --modes or --stability together with each other, with --campbell or
// --sweep, or with an output of the result page (--png, --svg, --pdf, --csv, --page, --report).
void CheckDampedCombination(const DampedRequest& damped, const CampbellRequest& campbell,
                            const SweepRequest& sweep, const ReportOptions& options);

// Whether a finished run's design has bearings: its Campbell diagram is then the damped one.
bool HasBearings(const ProgramState& state);

// The damped Campbell diagram of a finished run's design over `range`, with its bearings as the
// input rules read them: twice the modes the design asks for as lines.
DampedCampbell SolveDampedCampbell(const ProgramState& state, const SpeedRange& range);

// The damped diagram as CSV (RFC 4180: CRLF, header
// speedRpm,mode,whirl,frequencyHz,dampingRatio,logDecrement): one row per speed and line, by
// speed, then line; the whirl is the point's own; not-a-number as "nan".
std::string DampedCampbellCsv(const DampedCampbell& diagram);

// {"campbell": {"speedsRpm", "lines": [{"mode", "frequencyHz", "dampingRatio", "logDecrement",
// "whirl"} (one entry per speed each)], "criticalSpeeds" (inside the speed range): [{"mode",
// "whirl", "speedRpm", "frequencyHz", "dampingRatio", "logDecrement", "marginPercent", "clear",
// "lineAgrees"}], "operatingRangeRpm", "requiredMarginPercent", "clear", "backwardWarnings",
// "unsolvedValues"}, "stability": {…} as StabilityJson, and "outsideTable" where a bearing's
// table was read outside its speeds}.
std::string DampedCampbellJson(const DampedCampbell& diagram);

// The damped critical speeds as lines of text, as CriticalSpeedText gives the undamped ones,
// each with its whirl, damping ratio and log decrement, then the stability (StabilityText) and
// where a table was read outside its speeds (OutsideTableText). UTF-8, lines ended by a line feed.
std::string DampedCriticalSpeedText(const DampedCampbell& diagram);

// --stability: {"stability": {"onsetSpeedRpm" (null where stable over the range), "stable" (null
// where the shaft is not held),
// "frequencyHz", "whirl" (null where stable), "mode", "speedRangeRpm", "failsOperatingRange"
// (null without an operating range)}, "outsideTable" where a table was read outside its speeds}.
std::string StabilityJson(const DampedCampbell& diagram);

// The stability as lines of text: the onset of instability with its mode, or that the rotor
// stays stable over the range, and the verdict against the operating range.
std::string StabilityText(const DampedCampbell& diagram);

// The lines of the damped diagram as the undamped diagram's chart draws them: each line's whirl
// the one at the range's end (backward or not), the critical speeds with theirs.
CampbellDiagram ChartLines(const DampedCampbell& diagram);

// The damped modes of a finished run's design at `speedRpm`: twice the modes the design asks
// for (each mode of the plane whirls both ways), with its bearings as the input rules read them.
DampedModes SolveDampedModes(const ProgramState& state, double speedRpm);

// The modes as CSV (RFC 4180: CRLF, header mode,frequencyHz,dampingRatio,logDecrement,whirl,
// stable): one row per mode from 1, numbers as shortest round-trip texts, stable as true/false.
std::string DampedModesCsv(const DampedModes& modes);

// {"dampedModes": {"speedRpm", "overdamped", "modes": [{"mode", "frequencyHz", "dampingRatio",
// "logDecrement", "whirl", "stable", "orbits": [{"node", "major", "minor", "sense"}]}]}}, nodes
// counted from 1, and beside it "outsideTable": [{"node", "speedRpm"}] where a bearing's table
// was read outside its speeds. A design whose supports and bearings do not hold the shaft has
// no modes.
std::string DampedModesJson(const DampedModes& modes);

// The line of text that says which bearings' tables were read outside their speeds, or "" where
// none was; UTF-8, ended by a line feed.
std::string OutsideTableText(const std::vector<OutsideTable>& outside);

// The options' part of --help.
std::string DampedHelpText();

}  // namespace torvanel
