#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/model_options.h"

namespace torvanel {

// A speed text of the design that its input rules replaced, as the report tool names it.
struct ReplacedSpeed {
    std::string member;  // the design file's member: "from", "to", "operatingFrom", …
    std::string title;   // German, as the Campbell window labels the field
    std::string entered;
    std::optional<double> used;  // 1/min or %; none for an operating range left out
    std::string usedText;        // German: "15 %", "die Vorgabe 7200 1/min", "kein Betriebsbereich"
};

// The speed texts of `typed` that the rules do not keep, with what the run uses instead
// (`used`, the speeds as ReadSpeedOptions made them of `typed`). `withRange` false leaves out
// the range and its count, where the call gives its own.
std::vector<ReplacedSpeed> ReplacedSpeeds(const SpeedOptions& typed, const SpeedRange& used,
                                          bool withRange = true);

// One line each, "Mindestabstand: „abc“ ersetzt durch 15 %", each ended by a line feed.
std::string ReplacedSpeedText(const std::vector<ReplacedSpeed>& replaced);

// [{"member", "entered", "used" (a number, or null for no operating range)}].
nlohmann::ordered_json ReplacedSpeedsJson(const std::vector<ReplacedSpeed>& replaced);

}  // namespace torvanel
