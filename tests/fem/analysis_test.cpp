#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "model/number_text.h"
#include "run/calculation_run.h"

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
        for (auto& text : form.m_diameterText) text = std::string("50");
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
    EXPECT_EQ(phi[0], 0.0);  // the clamp does not move at all
    EXPECT_EQ(phi[1], 0.0);
    for (int n = 1; n < 11; ++n) EXPECT_GT(phi[2 * n], phi[2 * (n - 1)]) << "node " << n;
    EXPECT_NEAR(phi[20], 0.253, 0.0005);
}

// Uniform shafts with a closed-form solution, f = (βL)²/(2π·L²)·√(EI/(ρA)), √(EI/(ρA)) = d/4·√(E/ρ)
// for a round section: βL = nπ on end bearings, the roots of cos βL·cosh βL = −1 clamped at
// one end. The model's space of cubic deflection lines satisfies the supports exactly, so by
// the Rayleigh–Ritz principle every frequency lies at or above the beam's; a support that still
// gives way can fall below it (the second shaft once gave 51.87 / 130.92 / 160.08 Hz against
// 52.46 / 209.8 / 472.1, the fourth 24.05 / 126.67 / 168.91 against 24.05 / 150.7 / 422.1).
// Mode 1 is resolved well by ten elements: within 0.5 % of the beam on every shaft here.
struct ClosedFormShaft {
    const char* name;
    std::array<const char*, 10> lengthMm;
    const char* diameterMm;
    std::array<int, 11> supports;
    std::array<double, 3> betaL;
};

class ClosedFormShafts : public testing::TestWithParam<ClosedFormShaft> {};

TEST_P(ClosedFormShafts, LieAtOrAboveTheBeamsFrequencies) {
    const ClosedFormShaft& c = GetParam();
    const ProgramState s = Calculate([&](InputForm& form) {
        for (int e = 0; e < 10; ++e) form.m_lengthText[e] = c.lengthMm[e];
        for (auto& text : form.m_diameterText) text = c.diameterMm;
        form.m_supportChoice.assign(c.supports.begin(), c.supports.end());
    });
    double lengthM = 0.0;
    for (int e = 0; e < s.model.elementCount; ++e) lengthM += s.model.elementLength[e];
    const double d = s.model.elementDiameter[0];
    const double waveSpeed = d / 4 * std::sqrt(210000e6 / 7850);  // √(EI/(ρA)) in m²/s
    for (int p = 0; p < 3; ++p) {
        const double beamHz =
            c.betaL[p] * c.betaL[p] / (2 * std::numbers::pi * lengthM * lengthM) * waveSpeed;
        // 1e-9: the iteration's own convergence and the rounding of both formulas.
        EXPECT_GE(s.analysis.frequencyHz[p], beamHz * (1 - 1e-9))
            << "mode " << p + 1 << ": beam " << beamHz << " Hz";
        if (p == 0) {
            EXPECT_LT(s.analysis.frequencyHz[0] / beamHz - 1, 0.005);
        }
    }
}

constexpr double pi = std::numbers::pi;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ClosedFormShafts, testing::Values(
    ClosedFormShaft{"StartupShaft",
        {"100", "100", "100", "100", "100", "100", "100", "100", "100", "100"}, "20",
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {pi, 2 * pi, 3 * pi}},
    ClosedFormShaft{"EndBearingsShortMiddleElements",
        {"400", "10", "10", "10", "10", "10", "10", "10", "10", "400"}, "20",
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {pi, 2 * pi, 3 * pi}},
    ClosedFormShaft{"Cantilever",
        {"100", "100", "100", "100", "100", "100", "100", "100", "100", "100"}, "50",
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1.8751040687, 4.6940911330, 7.8547574382}},
    ClosedFormShaft{"CantileverLongRootElement",
        {"500", "50", "50", "50", "50", "50", "50", "50", "50", "50"}, "30",
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1.8751040687, 4.6940911330, 7.8547574382}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A mass or inertia on a held degree of freedom rests on its support: the results are exactly
// those of the same shaft without it, frequencies and counts bit for bit. The same load on a
// degree of freedom that moves must change them.
struct HeldLoadCase {
    const char* name;
    std::array<int, 11> supports;
    int node;
    const char* mass;
    const char* inertia;
    bool rests;
};

class HeldLoads : public testing::TestWithParam<HeldLoadCase> {};

TEST_P(HeldLoads, RestOnTheSupportOrMoveWithTheShaft) {
    const HeldLoadCase& c = GetParam();
    const ProgramState bare =
        Calculate([&](InputForm& form) { form.m_supportChoice.assign(c.supports.begin(), c.supports.end()); });
    const ProgramState loaded = Calculate([&](InputForm& form) {
        form.m_supportChoice.assign(c.supports.begin(), c.supports.end());
        form.m_massText[c.node] = c.mass;
        form.m_inertiaText[c.node] = c.inertia;
    });
    const AnalysisState& a = bare.analysis;
    const AnalysisState& b = loaded.analysis;
    const bool same =
        std::memcmp(a.frequencyHz.data(), b.frequencyHz.data(), sizeof a.frequencyHz) == 0 &&
        std::memcmp(a.iterationCount.data(), b.iterationCount.data(), sizeof a.iterationCount) ==
            0 &&
        std::memcmp(a.modeShape, b.modeShape, sizeof a.modeShape) == 0;
    EXPECT_EQ(same, c.rests) << "f = " << b.frequencyHz[0] << ", " << b.frequencyHz[1] << ", "
                             << b.frequencyHz[2] << " Hz";
    // The node table echoes the load as entered, whether it moves or not.
    EXPECT_EQ(loaded.form.m_massText[c.node], FormatFixed(ReadNumber(c.mass), 4, 2));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HeldLoads, testing::Values(
    // Both ends on deflection supports, 10 kg on the first: once a false third frequency.
    HeldLoadCase{"MassOnDeflectionSupport",   {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  0, "10", "0", true},
    HeldLoadCase{"MassOnFreeNode",            {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  1, "10", "0", false},
    // An inertia on a deflection support still turns with the shaft.
    HeldLoadCase{"InertiaOnDeflectionSupport",{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 10, "0",  "1", false},
    // Both ends fixed, 1 kg·m² on the first: once a false first frequency.
    HeldLoadCase{"InertiaOnFixedEnd",         {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},  0, "0",  "1", true},
    HeldLoadCase{"MassAndInertiaOnFixedEnd",  {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 10, "25", "1", true},
    // A slope support holds the inertia but not the mass.
    HeldLoadCase{"InertiaOnSlopeSupport",     {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},  5, "0",  "1", true},
    HeldLoadCase{"MassOnSlopeSupport",        {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},  5, "2",  "0", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The two shafts the fault showed on, with the frequencies of the same shafts without the
// load (a false 222.89 Hz and 40.88 Hz before the rule). The supports hold exactly, so the
// bare shafts' own figures are those of supports that do not move.
struct KnownShaft {
    const char* name;
    std::array<int, 11> supports;
    const char* inertiaAtFirstNode;
    const char* massAtFirstNode;
    int mode;
    double frequencyHz;
};

class HeldLoadShafts : public testing::TestWithParam<KnownShaft> {};

TEST_P(HeldLoadShafts, KeepTheFrequenciesOfTheBareShaft) {
    const KnownShaft& c = GetParam();
    const ProgramState s = Calculate([&](InputForm& form) {
        form.m_supportChoice.assign(c.supports.begin(), c.supports.end());
        form.m_massText[0] = c.massAtFirstNode;
        form.m_inertiaText[0] = c.inertiaAtFirstNode;
    });
    EXPECT_NEAR(s.analysis.frequencyHz[c.mode], c.frequencyHz, 0.005);  // two decimals
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, HeldLoadShafts, testing::Values(
    KnownShaft{"PinnedEndsTenKilograms", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "0", "10", 2, 365.80},
    KnownShaft{"FixedEndsOneKgM2",       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, "1", "0",  0, 92.09}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace torvanel
