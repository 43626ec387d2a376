#include <gtest/gtest.h>

#include <cmath>

#include "app/calculation_run.h"

namespace torvanel {
namespace {

// Runs a whole calculation on a fresh program state after `edit` has changed the start-up form.
template <typename Edit>
ProgramState Calculate(Edit edit) {
    ProgramState state;
    InitialiseProgram(state);
    edit(state.form);
    HeadlessHost host;
    RunCalculation(state, host);
    return state;
}

// The iteration counts are exact: they change if any order of summation or operation differs.
TEST(KnownModels, StartupBeamIsSimplySupported) {
    const ProgramState s = Calculate([](InputForm&) {});
    const AnalysisState& fem = s.analysis;
    EXPECT_EQ(fem.iterationCount[0], 7);
    EXPECT_EQ(fem.iterationCount[1], 10);
    EXPECT_EQ(fem.iterationCount[2], 14);
    // Tolerances: half a unit of the last digit given.
    EXPECT_NEAR(fem.frequencyHz[0], 40.6, 0.05);
    EXPECT_NEAR(fem.frequencyHz[1], 163, 0.5);
    EXPECT_NEAR(fem.frequencyHz[2], 366, 0.5);

    // Mode 1: symmetric, largest deflection at node index 5, end angles ±0.392.
    const double* phi = fem.modeShape[0];
    int largest = 0;
    for (int n = 0; n < 11; ++n) {
        if (std::fabs(phi[2 * n]) > std::fabs(phi[2 * largest])) largest = n;
        EXPECT_NEAR(phi[2 * n], phi[2 * (10 - n)], 1e-9) << "node " << n;
    }
    EXPECT_EQ(largest, 5);
    EXPECT_NEAR(phi[10], -0.125, 0.0005);
    EXPECT_NEAR(phi[1], -0.392, 0.0005);
    EXPECT_NEAR(phi[21], 0.392, 0.0005);
}

TEST(KnownModels, CantileverOfFiftyMillimetres) {
    const ProgramState s = Calculate([](InputForm& form) {
        form.m_diameterText.fill("50");
        form.m_supportChoice = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    });
    const AnalysisState& fem = s.analysis;
    EXPECT_EQ(fem.iterationCount[0], 6);
    EXPECT_EQ(fem.iterationCount[1], 9);
    EXPECT_EQ(fem.iterationCount[2], 11);
    EXPECT_NEAR(fem.frequencyHz[0], 36.2, 0.05);
    EXPECT_NEAR(fem.frequencyHz[1], 227, 0.5);
    EXPECT_NEAR(fem.frequencyHz[2], 635, 0.5);

    const double* phi = fem.modeShape[0];
    EXPECT_NEAR(phi[0], 0.0, 0.00005);  // zero to four decimals
    EXPECT_NEAR(phi[1], 0.0, 0.00005);
    for (int n = 1; n < 11; ++n) EXPECT_GT(phi[2 * n], phi[2 * (n - 1)]) << "node " << n;
    EXPECT_NEAR(phi[20], 0.253, 0.0005);
}

}  // namespace
}  // namespace torvanel
