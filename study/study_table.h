#pragma once

#include <string>
#include <vector>

#include "study/parameter_study.h"

namespace torvanel {

// The header row of the study table, its column names joined by commas.
extern const char* const studyCsvHeader;

// The study's points as one CSV table (RFC 4180: comma, CRLF line ends, a text quoted where it
// holds a comma, a quote or a line break; UTF-8), header row first, one row per point in study
// order. Numbers in their shortest round-trip form with a decimal point; a frequency that is
// not finite as "nan", "inf" or "-inf".
std::string StudyCsv(const std::vector<StudyPoint>& points);

// What the chart tells about one point, in German, one line each: the value with its unit, then
// each mode's frequency and critical speed ("2. Eigenfrequenz: 163.25 Hz = 9795.0 1/min").
std::string StudyPointSummary(const StudyDefinition& study, const StudyPoint& point);

}  // namespace torvanel
