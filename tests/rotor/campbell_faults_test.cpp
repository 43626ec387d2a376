// The Campbell diagram on designs whose stiffnesses differ widely, whose grids are coarse or
// whose lines veer: every line value and critical speed against the exact discrete model,
// judged by counting the eigenvalues below a frequency in quadruple precision.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "design/test_designs.h"
#include "model/read_model_options.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

const double pi = std::atan(1.0) * 4.0;
using Quad = __float128;

struct Design {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    SpeedRange range;
    RotorAnalysis work;
    CampbellDiagram diagram;

    explicit Design(const std::string& name, int subdivision = 0) {
        InitialiseProgram(*state);
        ReadDesign(test::TestDesignText(name), state->form);
        if (subdivision > 0) state->form.m_modelOptions.subdivision = subdivision;
        HeadlessHost host;
        RunCalculation(*state, host);
        const RunModes& modes = state->modes;
        ReadSpeedOptions(state->form.m_speedOptions,
                         modes.modeCount > 0 ? modes.frequencyHz[modes.modeCount - 1] : 0.0, range);
    }
    void Compute() { ComputeCampbell(state->model, state->extended, range, work, diagram); }
};

// The number of eigenvalues below ω of one whirl at spin Ω: the negative eigenvalues of
// K + ω·s·Ω·G − ω²·M (s = ±1), whose quadratic form has one positive root in ω for every shape,
// so that its inertia counts the eigenvalues below ω (the minimax principle). LDLᵀ in the band
// without exchanges, in quadruple precision.
int CountBelow(const RotorAnalysis& work, Quad gyroscopic, Quad mass) {
    const ExtendedAnalysis& a = work.extended;
    const int n = a.freeDofCount;
    const int kd = extendedSuperDiagonals;
    std::vector<Quad> t(static_cast<std::size_t>(n * (kd + 1)));
    const auto at = [&](int i, int j) -> Quad& {
        return t[static_cast<std::size_t>((kd + i - j) + j * (kd + 1))];
    };
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            // K and M as the analysis assembled them exactly: its doubles and what they leave.
            const Quad k = Quad(ExtendedBandEntry(a.stiffnessBand, i, j)) +
                           Quad(ExtendedBandEntry(a.stiffnessLow, i, j));
            const Quad m = Quad(ExtendedBandEntry(a.massBand, i, j)) +
                           Quad(ExtendedBandEntry(a.massLow, i, j));
            at(i, j) =
                k + gyroscopic * Quad(ExtendedBandEntry(work.gyroscopicBand, i, j)) - mass * m;
        }
    }
    int negative = 0;
    for (int k = 0; k < n; ++k) {
        const Quad d = at(k, k);
        if (d < 0) ++negative;
        for (int i = k + 1; i <= std::min(n - 1, k + kd); ++i) {
            const Quad l = at(k, i) / d;
            for (int j = i; j <= std::min(n - 1, k + kd); ++j) at(i, j) -= l * at(k, j);
        }
    }
    return negative;
}

int WhirlsBelow(const RotorAnalysis& work, double spin, double sign, Quad omega) {
    return CountBelow(work, omega * Quad(sign * spin), omega * omega);
}
// Critical speeds below Ω: the negative eigenvalues of K − Ω²·(M − s·G), congruent to the
// pencil's (M − s·G) − K/Ω² with K definite.
int CriticalBelow(const RotorAnalysis& work, double sign, Quad spin) {
    return CountBelow(work, spin * spin * Quad(sign), spin * spin);
}

// Whether an eigenvalue that the count sees lies within `tolerance` of `value` (relative).
template <typename Count>
bool NearEigenvalue(double value, double tolerance, const Count& count) {
    return std::isfinite(value) &&
           count(Quad(value) * (1 - Quad(tolerance))) != count(Quad(value) * (1 + Quad(tolerance)));
}

const CriticalSpeed* Find(const CampbellDiagram& diagram, int mode, Whirl whirl) {
    for (const CriticalSpeed& c : diagram.criticalSpeeds)
        if (c.mode == mode && c.whirl == whirl) return &c;
    return nullptr;
}

// Every line value at a few speeds and every critical speed is an eigenvalue of the discrete
// model to 1e-8, never not-a-number: on springs only with a short element, with a short stiff
// element beside long ones, with soft springs and many short elements, and on the ordinary
// rotors of the other tests.
TEST(CampbellExact, LinesAndCriticalSpeedsAreEigenvaluesOfTheDiscreteModel) {
    for (const char* name :
         {"nan-whirl-lines.json", "false-clear-flat-lines.json", "slow-soft-springs.json",
          "coarse-grid.json", "veering-coarse-grid.json", "overhung-fan.json",
          "clamped-stub.json"}) {
        SCOPED_TRACE(name);
        Design d(name);
        d.range.count = std::min(d.range.count, 60);
        d.Compute();
        ASSERT_FALSE(d.diagram.lines.empty());
        EXPECT_EQ(d.diagram.unsolvedValues, 0);
        const std::size_t speeds = d.diagram.speedRpm.size();
        for (std::size_t i = 0; i < speeds; i += std::max<std::size_t>(1, speeds / 5)) {
            const double spin = d.diagram.speedRpm[i] * 2 * pi / 60;
            for (const CampbellLine& line : d.diagram.lines) {
                const double sign = line.whirl == Whirl::Forward ? 1.0 : -1.0;
                EXPECT_TRUE(NearEigenvalue(
                    line.frequencyHz[i] * 2 * pi, 1e-8,
                    [&](Quad omega) { return WhirlsBelow(d.work, spin, sign, omega); }))
                    << "speed " << d.diagram.speedRpm[i] << " mode " << line.mode << " "
                    << WhirlName(line.whirl) << ": " << line.frequencyHz[i];
            }
        }
        for (const CriticalSpeed& c : d.diagram.criticalSpeeds) {
            if (!c.reachable) continue;
            const double sign = c.whirl == Whirl::Forward ? 1.0 : -1.0;
            EXPECT_TRUE(
                NearEigenvalue(c.speedRpm * 2 * pi / 60, 1e-8,
                               [&](Quad spin) { return CriticalBelow(d.work, sign, spin); }))
                << "mode " << c.mode << " " << WhirlName(c.whirl) << ": " << c.speedRpm;
            EXPECT_TRUE(c.lineAgrees) << "mode " << c.mode << " " << WhirlName(c.whirl);
        }
    }
}

// On the finest mesh of the designs whose stiffnesses differ most, every line at rest is the
// natural frequency of the modal analysis: both solve the exactly assembled model (with the
// doubles of the assembly alone the lines lay up to 10 % off).
TEST(CampbellExact, LinesAtRestAreTheNaturalFrequenciesOnTheFinestMesh) {
    for (const char* name : {"slow-soft-springs.json", "nan-whirl-lines.json"}) {
        SCOPED_TRACE(name);
        Design d(name, maxSubdivision);
        d.range.fromRpm = 0;
        d.range.count = 2;
        d.Compute();
        const RunModes& modes = d.state->modes;
        ASSERT_GT(modes.modeCount, 0);
        for (const CampbellLine& line : d.diagram.lines) {
            ASSERT_LE(line.mode, modes.modeCount);
            const double atRest = modes.frequencyHz[static_cast<std::size_t>(line.mode - 1)];
            EXPECT_NEAR(line.frequencyHz.front(), atRest, 1e-8 * atRest)
                << "mode " << line.mode << " " << WhirlName(line.whirl);
        }
    }
}

// Springs only and one short element: both lines of mode 1 at 10 000 1/min are numbers, and the
// critical speeds near 405 1/min are found. The two values are the exactly assembled model's,
// computed apart from Torvanel in 60-digit decimal arithmetic (element matrices, assembly and
// bisection on the inertia of K + ω·Ω·G − ω²·M); the model assembled in double lies 5e-6 above
// them.
TEST(CampbellExact, SoftlyHeldShaftWithAShortElementHasItsLinesAndCriticalSpeeds) {
    Design d("nan-whirl-lines.json");
    d.Compute();
    ASSERT_EQ(d.diagram.lines.size(), 2u);
    EXPECT_NEAR(d.diagram.lines[0].frequencyHz.back(), 6.743684934708646, 1e-9 * 6.74);
    EXPECT_NEAR(d.diagram.lines[1].frequencyHz.back(), 6.743590641180585, 1e-9 * 6.74);
    for (const Whirl whirl : {Whirl::Forward, Whirl::Backward}) {
        const CriticalSpeed* c = Find(d.diagram, 1, whirl);
        ASSERT_NE(c, nullptr) << WhirlName(whirl);
        EXPECT_NEAR(c->speedRpm, 404.62, 0.01);
    }
}

// Flat lines (no gyroscopic term) meet 1× at 60 × their frequency inside the operating range:
// the critical speeds stand and the verdict fails.
TEST(CampbellExact, FlatLineInsideTheOperatingRangeFailsTheVerdict) {
    Design d("false-clear-flat-lines.json");
    d.Compute();
    for (const Whirl whirl : {Whirl::Forward, Whirl::Backward}) {
        const CriticalSpeed* c = Find(d.diagram, 1, whirl);
        ASSERT_NE(c, nullptr) << WhirlName(whirl);
        EXPECT_NEAR(c->speedRpm, 7354.47, 0.01);
        EXPECT_TRUE(c->insideOperatingRange);
        EXPECT_FALSE(c->aboveRange);
        EXPECT_EQ(c->clear, std::optional<bool>(false));
    }
    EXPECT_EQ(d.diagram.clear, std::optional<bool>(false));
}

// Soft springs and short elements: every value of the 400 speeds solved (the iteration used to
// fail inside the step halving, 35 s; BM_CampbellSoftSprings times it).
TEST(CampbellExact, SoftSpringsSolveEverySpeed) {
    Design d("slow-soft-springs.json");
    ASSERT_EQ(d.range.count, 400);
    d.Compute();
    EXPECT_EQ(d.diagram.unsolvedValues, 0);
    for (const CampbellLine& line : d.diagram.lines) {
        ASSERT_EQ(line.frequencyHz.size(), 400u);
        for (const double hz : line.frequencyHz) EXPECT_TRUE(std::isfinite(hz) && hz > 0);
    }
}

std::string Describe(const CampbellDiagram& diagram) {
    std::string text;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        char line[120];
        std::snprintf(line, sizeof line, "%d %s%s %.4f; ", c.mode,
                      std::string(WhirlName(c.whirl)).c_str(), c.aboveRange ? " above" : "",
                      c.speedRpm);
        text += line;
    }
    return text;
}

// The critical speeds, their modes and the verdict do not depend on the number of speeds: on a
// coarse grid no crossing is seen between two grid speeds, and at a veering a coarse step lands
// on the other branch.
TEST(CampbellExact, CriticalSpeedsDoNotDependOnTheGrid) {
    for (const char* name : {"coarse-grid.json", "veering-coarse-grid.json", "overhung-fan.json"}) {
        SCOPED_TRACE(name);
        Design reference(name);
        reference.range.count = 400;
        reference.Compute();
        for (const int count : {2, 3, 50}) {
            Design d(name);
            d.range.count = count;
            d.Compute();
            const std::vector<CriticalSpeed>& a = reference.diagram.criticalSpeeds;
            const std::vector<CriticalSpeed>& b = d.diagram.criticalSpeeds;
            ASSERT_EQ(a.size(), b.size()) << count << " speeds: " << Describe(d.diagram)
                                          << "\n400 speeds: " << Describe(reference.diagram);
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a[k].mode, b[k].mode) << count << " speeds, entry " << k;
                EXPECT_EQ(a[k].whirl, b[k].whirl) << count << " speeds, entry " << k;
                EXPECT_EQ(a[k].aboveRange, b[k].aboveRange) << count << " speeds, entry " << k;
                EXPECT_EQ(a[k].reachable, b[k].reachable) << count << " speeds, entry " << k;
                if (a[k].reachable) {
                    EXPECT_NEAR(a[k].speedRpm, b[k].speedRpm, 1e-9 * a[k].speedRpm);
                }
            }
            EXPECT_EQ(reference.diagram.clear, d.diagram.clear) << count << " speeds";
        }
    }
    Design coarse("coarse-grid.json");
    coarse.Compute();
    const CriticalSpeed* inside = Find(coarse.diagram, 4, Whirl::Forward);
    ASSERT_NE(inside, nullptr);
    EXPECT_NEAR(inside->speedRpm, 380362.0, 1.0);
    const CriticalSpeed* second = Find(coarse.diagram, 2, Whirl::Forward);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->speedRpm, 81767.4, 0.1);
    EXPECT_EQ(coarse.diagram.clear, std::optional<bool>(false));
    Design veering("veering-coarse-grid.json");
    veering.Compute();
    const CriticalSpeed* first = Find(veering.diagram, 1, Whirl::Forward);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->reachable);
    EXPECT_NEAR(first->speedRpm, 4890.48, 0.01);
}

// Forward lines that meet the running speed only above the range get the speed where they do,
// from the synchronous problem, and the study's map lists the same speeds.
TEST(CampbellExact, ForwardModesAboveTheRangeHaveTheirCriticalSpeeds) {
    struct Case {
        const char* name;
        int mode;
        double speedRpm;
    };
    for (const Case& c :
         {Case{"overhung-fan.json", 4, 103730}, Case{"overhung-fan.json", 8, 309179},
          Case{"clamped-stub.json", 2, 363440}}) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        Design d(c.name);
        d.Compute();
        const CriticalSpeed* above = Find(d.diagram, c.mode, Whirl::Forward);
        ASSERT_NE(above, nullptr);
        EXPECT_TRUE(above->reachable);
        EXPECT_TRUE(above->aboveRange);
        EXPECT_NEAR(above->speedRpm, c.speedRpm, 1.0);
        ASSERT_TRUE(above->marginPercent.has_value());
        EXPECT_EQ(above->clear, std::optional<bool>(true));
        // Every forward mode shown has a critical speed inside or above the range.
        for (int mode = 1; mode <= static_cast<int>(d.diagram.lines.size()) / 2; ++mode) {
            const CriticalSpeed* forward = Find(d.diagram, mode, Whirl::Forward);
            ASSERT_NE(forward, nullptr) << "mode " << mode;
            EXPECT_TRUE(forward->reachable) << "mode " << mode;
            EXPECT_EQ(forward->aboveRange, forward->speedRpm > d.range.toRpm) << "mode " << mode;
        }
        const std::vector<double> map =
            ForwardCriticalSpeeds(d.state->model, d.state->extended, 20, d.work);
        for (const CriticalSpeed& forward : d.diagram.criticalSpeeds) {
            if (forward.whirl != Whirl::Forward) continue;
            double nearest = HUGE_VAL;
            for (const double speed : map)
                nearest = std::min(nearest, std::fabs(speed - forward.speedRpm) / speed);
            EXPECT_LT(nearest, 1e-12) << "mode " << forward.mode;
        }
    }
    Design fan("overhung-fan.json");
    fan.Compute();
    for (int mode = 3; mode <= 7; ++mode)
        EXPECT_TRUE(Find(fan.diagram, mode, Whirl::Forward)->aboveRange) << "mode " << mode;
}

// Unbalance on isotropic supports excites forward whirl only: the fan rotor's first backward
// critical speed lies inside the margin and keeps its verdict, but the overall verdict holds.
// A margin exactly equal to the required one is kept.
TEST(CampbellExact, VerdictCountsForwardCriticalSpeedsAndAnEqualMarginHolds) {
    Design d("overhung-fan.json");
    d.Compute();
    const CriticalSpeed* backward = Find(d.diagram, 1, Whirl::Backward);
    ASSERT_NE(backward, nullptr);
    EXPECT_NEAR(backward->speedRpm, 2457.4, 0.1);
    EXPECT_EQ(backward->clear, std::optional<bool>(false));
    EXPECT_EQ(d.diagram.clear, std::optional<bool>(true));

    const CriticalSpeed* forward = Find(d.diagram, 1, Whirl::Forward);
    ASSERT_NE(forward, nullptr);
    d.range.marginPercent = *OperatingMarginPercent(forward->speedRpm, d.range);
    d.Compute();
    forward = Find(d.diagram, 1, Whirl::Forward);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(*forward->marginPercent, d.range.marginPercent);
    EXPECT_EQ(forward->clear, std::optional<bool>(true));
    EXPECT_EQ(d.diagram.clear, std::optional<bool>(true));
    // A hair more and it is not.
    d.range.marginPercent = std::nextafter(d.range.marginPercent, HUGE_VAL);
    d.Compute();
    EXPECT_EQ(Find(d.diagram, 1, Whirl::Forward)->clear, std::optional<bool>(false));
    EXPECT_EQ(d.diagram.clear, std::optional<bool>(false));
}

// On the finest mesh with the most modes, where the extended precision solves the pairs of each
// speed in parts on threads beside: every line value at three speeds and every critical speed is
// an eigenvalue of the exact discrete model to 1e-8, and a second diagram on work arrays of its
// own is the same to the last bit.
TEST(CampbellExact, FinestMeshIsExactAndRepeatsBitForBit) {
    Design d("wrong-frequencies-groove.json", maxSubdivision);
    d.state->extended.modes = maxModes;
    d.range.count = 12;
    d.range.toRpm = 30000;
    d.Compute();
    ASSERT_TRUE(d.work.extendedPrecision);
    ASSERT_EQ(d.diagram.lines.size(), static_cast<std::size_t>(2 * maxModes));
    EXPECT_EQ(d.diagram.unsolvedValues, 0);
    for (const std::size_t i : {std::size_t{1}, std::size_t{6}, std::size_t{11}}) {
        const double spin = d.diagram.speedRpm[i] * 2 * pi / 60;
        for (const CampbellLine& line : d.diagram.lines) {
            const double sign = line.whirl == Whirl::Forward ? 1.0 : -1.0;
            EXPECT_TRUE(
                NearEigenvalue(line.frequencyHz[i] * 2 * pi, 1e-8,
                               [&](Quad omega) { return WhirlsBelow(d.work, spin, sign, omega); }))
                << "speed " << d.diagram.speedRpm[i] << " mode " << line.mode << " "
                << WhirlName(line.whirl) << ": " << line.frequencyHz[i];
        }
    }
    for (const CriticalSpeed& c : d.diagram.criticalSpeeds) {
        if (!c.reachable) continue;
        const double sign = c.whirl == Whirl::Forward ? 1.0 : -1.0;
        EXPECT_TRUE(NearEigenvalue(c.speedRpm * 2 * pi / 60, 1e-8,
                                   [&](Quad spin) { return CriticalBelow(d.work, sign, spin); }))
            << "mode " << c.mode << " " << WhirlName(c.whirl) << ": " << c.speedRpm;
    }

    RotorAnalysis work;
    CampbellDiagram again;
    ComputeCampbell(d.state->model, d.state->extended, d.range, work, again);
    ASSERT_EQ(again.lines.size(), d.diagram.lines.size());
    for (std::size_t l = 0; l < again.lines.size(); ++l)
        EXPECT_EQ(again.lines[l].frequencyHz, d.diagram.lines[l].frequencyHz) << "line " << l;
    EXPECT_EQ(Describe(again), Describe(d.diagram));
}

}  // namespace
}  // namespace torvanel
