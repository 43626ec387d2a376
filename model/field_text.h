#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "model/number_text.h"

namespace torvanel {

// The one rule by which every field of the form is read and written back. The text is read as
// a number in the field's unit; a number `accept` rejects takes `fallback` (already in the
// stored unit). The field is the user's only record of the input, so the text written back must
// read as exactly the value this run stored, or a second run would calculate another shaft: two
// decimals stay the normal form (every default has it), and a typed value they would change
// ("0.125", "0.0025", "33.333333") is written back as the shortest text that reads as the number
// typed. Compared bit for bit, so "-0" keeps its sign. `toStored` turns the field's unit into the
// stored one, `toShown` back; `exactText` writes that exact number: plain decimals ("0.0006")
// where they fit, and the original model's fields pass ShortestText, their own form ("6e-04").
// Returns whether the typed number was kept.
template <typename Accept, typename ToStored, typename ToShown,
          typename ExactText = std::string (*)(double)>
bool ReadFieldText(std::string& text, double& value, double fallback, Accept accept,
                   ToStored toStored, ToShown toShown, ExactText exactText = PlainNumberText) {
    const double v = ReadNumber(text);
    const bool accepted = accept(v);
    value = accepted ? toStored(v) : fallback;
    text = FormatFixed(toShown(value), 4, 2);
    const double again = ReadNumber(text);
    if (accepted && !(accept(again) && std::bit_cast<std::uint64_t>(toStored(again)) ==
                                           std::bit_cast<std::uint64_t>(value))) {
        text = exactText(v);
    }
    return accepted;
}

}  // namespace torvanel
