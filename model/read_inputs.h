#pragma once

#include <array>
#include <span>
#include <vector>

#include "model/beam_model.h"
#include "model/input_form.h"
#include "model/model_options.h"

namespace torvanel {

// The dialog's start-up values: the model's counts and default arrays, and the form's texts
// in "%7.2f" (100.00, 20.00, 0.00 right-aligned in seven characters) with the default supports;
// the extended options and speeds are left as they are.
void SetStartupValues(BeamModel& model, InputForm& form);

// A form of `sections` sections (held within minSections … maxSections) with the start-up texts
// and supports of every entry and the extended options' and speeds' defaults.
InputForm StartupForm(int sections = startupSections);

// The node entries that name their node (counted from 1) instead of standing in a per-node
// array: the bearings and the static loads. `change(list)` for each list, so that every edit of
// the sections moves them all alike.
template <typename Change>
void ForEachNodeNamedList(ModelOptions& options, Change&& change) {
    change(options.bearings);
    change(options.staticLoads);
}

// Gives the form `sections` sections: entries kept where they are, new ones with their start-up
// texts and a free node.
void ResizeSections(InputForm& form, int sections);

// A copy of section `index` inserted beside it (before it where `before`), so that a step can be
// split in two; the node between them starts free and bare. False, changing nothing, where the
// form is full or `index` names no section.
bool InsertSection(InputForm& form, int index, bool before);

// Removes section `index`; the node it shared with its neighbour goes with it (at the shaft's
// end the inner one, so that the end keeps its support). False, changing nothing, for the last
// section left or an index that names none.
bool DeleteSection(InputForm& form, int index);

// Weight of a support choice towards holding the beam: a deflection support counts once, a
// fixed node twice, anything else not at all.
constexpr int supportWeight(int choice) {
    if (choice == static_cast<int>(SupportType::ZeroDeflection)) return 1;
    if (choice == static_cast<int>(SupportType::Fixed)) return 2;
    return 0;
}

// The input rules' verdicts, shared by ReadInputs and by the window that shows what a run
// replaced: a length or diameter in millimetres is kept above 0.01 mm, an added mass or inertia
// from zero up; anything else (infinity included) takes its entry's default.
bool AcceptElementValue(double v);
bool AcceptNodeValue(double v);
// Whether the support choices hold the beam: a score of at least 2 (two deflection supports or
// one fixed node). Choices that do not are replaced by the default arrangement as a whole.
bool SupportsHoldBeam(std::span<const int> choice);

// Which entries of a form a run keeps as entered (true) and which it replaces by their default
// (false), one entry per field; `supports` covers all choices together, as the rule replaces them
// together.
struct InputAcceptance {
    std::vector<bool> length;
    std::vector<bool> diameter;
    bool supports = false;
    std::vector<bool> mass;
    std::vector<bool> inertia;
};

// The verdicts of ReadInputs on `form`, without changing anything. The supports are judged by
// the rule of the path the form takes (SupportsHold).
InputAcceptance CheckInputs(const InputForm& form);

// The outer diameters (m) a run of `form` uses: each text's number where the rule accepts it,
// otherwise the start-up diameter.
std::array<double, maxSections> DiametersInUse(const InputForm& form);

// Whether the choices hold the shaft on the path `extended` describes: the original model's
// rule (SupportsHoldBeam), or on the extended path the physical one (SupportsHoldShaft), with
// the bearings that hold their node's deflection (SupportsHoldShaftWithBearings).
bool SupportsHold(std::span<const int> choice, const ExtendedModel& extended,
                  const std::vector<BearingText>& bearings = {});

// Step 3 of a run: fetches the controls, turns every text and choice into the model's working
// arrays and the extended options into `extended` (implausible values take their entry's
// default, supports that do not hold the shaft the default arrangement), writes the normalised
// texts back and shows them. A form of another count of sections than the model's first gives
// the model that count's start-up defaults. Never fails, never reports.
void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model, ExtendedModel& extended);

// The same where the caller has no use for the extended options' SI values.
void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model);

}  // namespace torvanel
