#pragma once

#include <string>
#include <vector>

#include "study/parameter_study.h"

namespace torvanel {

// The header row of the study table of the original model's three modes, its column names joined
// by commas.
extern const char* const studyCsvHeader;

// The header row for `modes` modes: value, fieldText, then frequency<k>Hz, criticalSpeed<k>Rpm
// and iterations<k> for k = 1 … modes, each group in mode order.
std::string StudyCsvHeader(int modes);

// The study's points as one CSV table (RFC 4180: comma, CRLF line ends, a text quoted where it
// holds a comma, a quote or a line break; UTF-8), header row first, one row per point in study
// order, with the columns of as many modes as the point with the most has (three at least). A
// point with fewer modes leaves the others' cells empty, as it leaves the iteration counts of
// modes solved directly. The value in plain decimals where they fit (PlainNumberText), the
// results in their shortest round-trip form; every number with a decimal point; a
// frequency that is not finite as "nan", "inf" or "-inf". With `forwardCriticalSpeeds` the
// criticalSpeed<k>Rpm columns hold the points' forward critical speeds of the spinning shaft
// (StudyPoint::criticalSpeedRpm) instead of 60 × the frequencies.
std::string StudyCsv(const std::vector<StudyPoint>& points, bool forwardCriticalSpeeds = false);

// How many modes the table of `points` has columns for: the most any point has, three at least.
int StudyModeColumns(const std::vector<StudyPoint>& points);

// What the chart tells about one point, in German, one line each: the value with its unit, then
// each of its modes' frequency and critical speed ("2. Eigenfrequenz: 163.25 Hz = 9795.0 1/min").
std::string StudyPointSummary(const StudyDefinition& study, const StudyPoint& point);

}  // namespace torvanel
