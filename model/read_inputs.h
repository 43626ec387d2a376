#pragma once

#include "model/beam_model.h"
#include "model/input_form.h"

namespace torvanel {

// The dialog's start-up values: the model's counts and default arrays, and the form's texts
// in "%7.2f" (100.00, 20.00, 0.00 right-aligned in seven characters) with the default supports.
void SetStartupValues(BeamModel& model, InputForm& form);

// Weight of a support choice towards holding the beam: a deflection support counts once, a
// fixed node twice, anything else not at all.
constexpr int supportWeight(int choice) {
    if (choice == static_cast<int>(SupportType::ZeroDeflection)) return 1;
    if (choice == static_cast<int>(SupportType::Fixed)) return 2;
    return 0;
}

// Step 3 of a run: fetches the controls, turns every text and choice into the model's working
// arrays (implausible values take their entry's default, too weak supports the default
// arrangement), writes the normalised texts back and shows them. Never fails, never reports.
void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model);

}  // namespace torvanel
