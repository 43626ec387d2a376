#pragma once

#include <string>
#include <string_view>

#include "rotor/campbell.h"

namespace torvanel {

// The words every output uses of the spinning shaft's critical speeds, so that the report tool,
// the result page, the Campbell window and the calculation report say the same of the same
// diagram.

// A forward line that meets the running speed only above the speed range.
inline constexpr std::string_view aboveRangeWords = "oberhalb des Bereichs";
// A backward critical speed inside the margin. Unbalance on isotropic supports drives a forward
// whirl only, so such a speed is a warning and not part of the verdict.
inline constexpr std::string_view notExcitedWords = "Gegenlauf – durch Unwucht nicht angeregt";
// A critical speed the synchronous problem gives but its Campbell line could not be brought onto.
inline constexpr std::string_view lineNotConfirmedWords = "Linie dort nicht bestätigt";

// The error every output states where values of the lines could not be solved (they stand as
// not-a-number in the diagram's data); empty where every value was.
inline std::string UnsolvedValuesText(const CampbellDiagram& diagram) {
    const int n = diagram.unsolvedValues;
    if (n <= 0) return {};
    return "Fehler: " + std::to_string(n) +
           (n == 1 ? " Wert der Campbell-Linien konnte nicht berechnet werden und fehlt"
                   : " Werte der Campbell-Linien konnten nicht berechnet werden und fehlen") +
           " im Diagramm.";
}

// A critical speed the line meets inside the speed range: not one above it, not an entry of a
// line that never meets the running speed.
inline bool InsideSpeedRange(const CriticalSpeed& c) { return c.reachable && !c.aboveRange; }

// A backward critical speed too near the operating range: stated as a warning.
inline bool IsBackwardWarning(const CriticalSpeed& c) {
    return c.reachable && c.whirl == Whirl::Backward && c.clear == false;
}

// A forward critical speed too near the operating range, inside the speed range or above it: what
// fails the verdict.
inline bool IsForwardViolation(const CriticalSpeed& c) {
    return c.reachable && c.whirl == Whirl::Forward && c.clear == false;
}

}  // namespace torvanel
