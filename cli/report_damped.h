#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bearings/damped_modes.h"
#include "cli/report_campbell.h"
#include "cli/report_options.h"
#include "cli/report_sweep.h"
#include "run/calculation_run.h"

namespace torvanel {

// What a call asks of the damped modes: --modes SPEED (1/min).
struct DampedRequest {
    std::optional<double> speedRpm;
};

// Takes --modes ("--modes SPEED", "--modes=SPEED") out of `args`, up to a "--" that ends the
// options. Throws ReportError for a missing speed, one that is not a finite number or is
// negative, or a repeated option.
DampedRequest ExtractDampedOptions(std::vector<std::string>& args);

// Throws ReportError for --modes together with --campbell or --sweep, or with an output of the
// result page (--png, --svg, --pdf, --csv, --page, --report).
void CheckDampedCombination(const DampedRequest& damped, const CampbellRequest& campbell,
                            const SweepRequest& sweep, const ReportOptions& options);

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
