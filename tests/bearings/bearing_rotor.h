#pragma once

// A rotor on bearings as the damped and static analyses' tests start from it: a design of
// `sections` sections, edited, run through the calculation as the window runs it, and its
// bearings read by their input rules.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "model/bearings.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "run/calculation_run.h"

namespace torvanel::test {

struct BearingRotor {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BearingModel bearings;

    BearingRotor(int sections, const std::function<void(InputForm&)>& edit) {
        InitialiseProgram(*state);
        ResizeSections(state->form, sections);
        edit(state->form);
        HeadlessHost host;
        RunCalculation(*state, host);
        std::vector<BearingText> texts = state->form.m_modelOptions.bearings;
        ReadBearings(texts, state->model.nodeCount, bearings);
    }
};

// A bearing of constant coefficients, in the order kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy
// (N/mm, N·s/mm).
inline BearingText Bearing(int node, std::array<double, 8> coefficient) {
    BearingText bearing;
    bearing.node = node;
    for (std::size_t c = 0; c < 8; ++c)
        bearing.rows[0].coefficientText[c] = PlainNumberText(coefficient[c]);
    return bearing;
}

}  // namespace torvanel::test
