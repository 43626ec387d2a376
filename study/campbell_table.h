#pragma once

#include <string>

#include "rotor/campbell.h"

namespace torvanel {

// The header row of the critical speeds' table, its column names joined by commas.
extern const char* const criticalSpeedCsvHeader;

// The critical speeds of `diagram` as one CSV table (comma, CRLF line ends, UTF-8), header row
// first, one row per entry in the diagram's order: mode, whirl ("forward"/"backward"), whether
// the line meets the running speed at all, speed in 1/min, frequency in Hz, margin in % and
// the verdict ("true"/"false"). Numbers in their shortest round-trip form with a decimal point;
// what an entry does not have (a speed never reached, a margin without operating range) is an
// empty cell.
std::string CriticalSpeedCsv(const CampbellDiagram& diagram);

// What the chart tells about the speed with index `i` of the diagram, in German, one line each:
// the speed, then each line's whirl frequency at it ("2. Gleichlauf: 163.25 Hz"), in the
// diagram's order of lines. A frequency the computation could not follow reads "–".
std::string CampbellSpeedSummary(const CampbellDiagram& diagram, int i);

// The German verdict of one critical speed as the window's table shows it: "im Betriebsbereich",
// "ausreichend", "zu gering", empty without an operating range; "oberhalb des Bereichs, …" for a
// forward line that meets the running speed above the speed range, "…, Linie dort nicht
// bestätigt" where its line could not be brought onto it; "erreicht die Drehzahl nie" for a line
// that never meets it.
std::string CriticalSpeedVerdict(const CriticalSpeed& speed);

// The window's verdict on the whole diagram, in German: "Mindestabstand 15 % zum Betriebsbereich
// 2900 bis 3100 1/min: eingehalten." (over the forward critical speeds), then the backward ones
// too near as a warning ("Gegenlauf – durch Unwucht nicht angeregt: 1. Eigenform bei 2457.4
// 1/min."); "Ohne Betriebsbereich keine Bewertung." without an operating range.
std::string CampbellVerdictText(const CampbellDiagram& diagram);

}  // namespace torvanel
