#pragma once

#include <string>

#include "run/calculation_run.h"

namespace torvanel {

// The bending critical speed of a mode in 1/min: 60 × its frequency in Hz. The shaft is taken as
// not rotating, so gyroscopic effects are left out.
double CriticalSpeedRpm(double frequencyHz);

// A number as every table the program writes gives it: the shortest text that reads back as the
// same double, with a decimal point in every locale; "nan", "inf" or "-inf" where it is not
// finite (whatever the sign of a not-a-number).
std::string ExportNumberText(double value);

// The modes of a finished run as one CSV table (RFC 4180: comma, CRLF line ends, UTF-8, a header
// row), one row per mode and node:
//   mode,frequencyHz,criticalSpeedRpm,iterations,node,positionMm,deflection,angleDeg
// Every mode the run found (three on the original model, up to ten on the extended one); iterations
// is empty for a mode solved directly. Modes and nodes count from 1. positionMm is the node's
// distance from the left end, the sum of the element lengths the element table shows; deflection
// and angleDeg are the values the page's mode tables show, before their rounding. Numbers are
// shortest round-trip texts with a decimal point in every locale; results that are not finite are
// "nan", "inf" or "-inf", as the tables print them.
std::string ModesCsv(const ProgramState& state);

// The tables of a finished run as tab-separated text for the clipboard: the element table, the
// node table, and for each mode its frequency, its critical speed, its number of iteration
// steps ("direkt gelöst" on the extended model) and its table; German headers with units, a blank
// line between the blocks, line feeds. Numbers as in ExportNumberText, with `decimalSeparator` in
// place of the point: a spreadsheet pastes in the user's locale, and a German one takes "40.62"
// for text or a date.
std::string ResultsTabText(const ProgramState& state, char decimalSeparator = '.');

}  // namespace torvanel
