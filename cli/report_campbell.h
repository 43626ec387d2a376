#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_options.h"
#include "cli/report_sweep.h"
#include "model/model_options.h"
#include "rotor/campbell.h"

namespace torvanel {

// What a call asks of the spinning shaft: --campbell, with its own speed range
// (--campbell FROM:TO:COUNT) or the design's.
struct CampbellRequest {
    bool campbell = false;
    std::optional<double> fromRpm;
    std::optional<double> toRpm;
    std::optional<int> count;
};

// Takes --campbell ("--campbell", "--campbell FROM:TO:COUNT", "--campbell=FROM:TO:COUNT") out of
// `args`, up to a "--" that ends the options; an argument after --campbell is its range only
// when it has the form of one (two colons), otherwise it stays for ParseArguments. Throws
// ReportError for a range that is malformed, a bound that is not a finite number, FROM < 0,
// TO ≤ FROM, COUNT outside minSpeedCount … maxSpeedCount, or a repeated option.
CampbellRequest ExtractCampbellOptions(std::vector<std::string>& args);

// Throws ReportError for --campbell together with --sweep or with an output of the result page
// (--png, --svg, --pdf, --csv, --page), and for --plot without --sweep or --campbell.
void CheckCampbellCombination(const CampbellRequest& campbell, const SweepRequest& sweep,
                              const ReportOptions& options);

// The design's speeds with the call's range in their place.
SpeedRange RequestedRange(const CampbellRequest& campbell, SpeedRange designRange);

// The diagram as CSV (RFC 4180: CRLF, header speedRpm,mode,whirl,frequencyHz): one row per
// speed and line, by speed, then mode, forward before backward; numbers as shortest round-trip
// texts, not-a-number as "nan".
std::string CampbellCsv(const CampbellDiagram& diagram);

// {"campbell": {"speedsRpm", "lines": [{"mode", "whirl", "frequencyHz"}], "criticalSpeeds" (those
// inside the speed range): [{"mode", "whirl", "speedRpm", "frequencyHz", "marginPercent",
// "clear", "lineAgrees"}], "operatingRangeRpm" ([from, to] or null), "requiredMarginPercent",
// "clear" (the verdict over the forward critical speeds, or null), "forwardModesNeverCritical"
// (the modes whose forward line never meets the running speed), "forwardCriticalSpeedsAbove"
// ([{"mode", "speedRpm", "marginPercent", "clear", "lineAgrees"}]: forward lines that meet it
// only above the speed range), "backwardWarnings" ([{"mode", "speedRpm"}]: backward critical
// speeds too near, which the verdict leaves out)}}, numbers that read back as the same doubles.
std::string CampbellJson(const CampbellDiagram& diagram);

// The members of one critical speed inside the range as CampbellJson gives them, in that order:
// "mode", "whirl", "speedRpm", "frequencyHz", then the members of `afterFrequency` (a damped
// line's damping ratio and log decrement), "marginPercent", "clear", "lineAgrees".
nlohmann::ordered_json CriticalSpeedJson(const CriticalSpeed& c, std::string_view whirl,
                                         const nlohmann::ordered_json& afterFrequency);

// The verdict's pieces both diagrams share: `warnings` gains {"mode", "speedRpm"} where the
// critical speed is a backward one too near (IsBackwardWarning); the operating range as
// [from, to], or null without one.
void AddBackwardWarning(const CriticalSpeed& c, nlohmann::ordered_json& warnings);
nlohmann::ordered_json OperatingRangeJson(const SpeedRange& range);

// The critical speeds as lines of text for the plain report: a heading with the ranges, one line
// per critical speed inside the range with its margin and verdict, then one per forward mode that
// meets the running speed above the range ("oberhalb des Bereichs") or never; the verdict over
// the forward ones, and a warning line per backward one too near. A critical speed whose line
// could not be brought onto it says so. UTF-8, each line ended by a line feed.
std::string CriticalSpeedText(const CampbellDiagram& diagram);

// The options' part of --help.
std::string CampbellHelpText();

}  // namespace torvanel
