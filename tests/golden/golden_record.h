#pragma once

// A recorded run: the form a user typed, and everything the run produced from it, as text that
// a reviewer can read line by line and a test can compare exactly.

#include <string>
#include <string_view>

#include "run/calculation_run.h"

namespace torvanel::golden {

// The typed inputs of a record: its lines up to the separator, each
//   length|diameter N "text"   mass|inertia N "text"   support N code
// with N counted from 1; entries not given keep their start-up values. '#' starts a comment.
// Throws std::runtime_error naming the line that cannot be read.
InputForm ReadTypedForm(std::string_view record);

// The typed part of a record, unchanged, including the separator line.
std::string TypedPart(std::string_view record);

// Everything a whole run on a fresh program state (1024 × 768 headless) produces from `typed`:
// every written-back text and choice, the model in SI units, frequencies, iteration counts and
// mode shapes as exact doubles (hexadecimal, with 17 significant digits beside them), and every
// primitive of the page in drawing order.
std::string RecordRun(const InputForm& typed);

inline constexpr std::string_view separator = "--- results\n";

}  // namespace torvanel::golden
