// The damped Campbell diagram, its critical speeds and the onset of instability: today's lines
// for isotropic undamped bearings, the Jeffcott rotor's closed forms on anisotropic and on
// cross-coupled bearings, and critical speeds that do not depend on the speed grid.

#include "bearings/damped_campbell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bearings/bearing_rotor.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "perf/counted_allocations.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using test::Bearing;

using Edit = std::function<void(InputForm&)>;

const double pi = std::atan(1.0) * 4.0;

struct Rotor : test::BearingRotor {
    using BearingRotor::BearingRotor;

    DampedCampbell Campbell(const SpeedRange& range) const {
        DampedCampbellWork work;
        DampedCampbell diagram;
        ComputeDampedCampbell(state->model, state->extended, bearings, range, work, diagram);
        return diagram;
    }
};

SpeedRange Range(double from, double to, int count) {
    SpeedRange range;
    range.fromRpm = from;
    range.toRpm = to;
    range.count = count;
    return range;
}

// A Timoshenko shaft with an off-centre disc on two bearings, so that the spin splits the whirls.
Edit Overhung(const std::vector<BearingText>& bearings, const std::string& left = "0",
              const std::string& right = "0") {
    return [=](InputForm& form) {
        form.m_lengthText = {"150", "250", "300", "200"};
        form.m_diameterText = {"40", "50", "50", "40"};
        form.m_supportChoice = {0, 0, 0, 0, 0};
        form.m_massText = {"0", "12", "0", "0", "0"};
        form.m_inertiaText = {"0", "0.05", "0", "0", "0"};
        form.m_modelOptions.theory = BeamTheory::Timoshenko;
        form.m_modelOptions.subdivision = 6;
        form.m_modelOptions.modes = 3;
        form.m_modelOptions.polarInertiaText = {"0", "0.09", "0", "0", "0"};
        form.m_modelOptions.radialStiffnessText = {left, "0", "0", "0", right};
        form.m_modelOptions.bearings = bearings;
    };
}

// The Jeffcott rotor: a disc of 5 kg at the middle of a shaft of 1 m, Ø 20 mm, of density
// 1e-12 kg/m³, whose stiffness at the disc is 48·EI/L³; the bearings at the disc.
const double shaftK = 48 * 210e9 * pi * std::pow(0.02, 4) / 64;
constexpr double discMass = 5.0;

Edit Jeffcott(const std::vector<BearingText>& bearings) {
    return [=](InputForm& form) {
        form.m_lengthText = {"500", "500"};
        form.m_diameterText = {"20", "20"};
        form.m_supportChoice = {1, 0, 1};
        form.m_massText = {"0", "5", "0"};
        form.m_inertiaText = {"0", "0", "0"};
        form.m_modelOptions.densityText = "0.000000000001";
        form.m_modelOptions.subdivision = 4;
        form.m_modelOptions.modes = 1;
        form.m_modelOptions.bearings = bearings;
    };
}

bool Inside(const CriticalSpeed& c) { return c.reachable && !c.aboveRange; }

// Isotropic bearings without damping or cross-coupling are today's isotropic springs: every
// line and every critical speed of the damped diagram is one of today's, with its whirl at every
// point, also at rest where each mode's two whirls are one double eigenvalue.
TEST(DampedCampbell, IsotropicUndampedBearingsGiveTodaysDiagram) {
    const SpeedRange range = Range(0.0, 30000.0, 31);
    Rotor springs(4, Overhung({}, "30000", "80000"));
    RotorAnalysis analysis;
    CampbellDiagram today;
    ComputeCampbell(springs.state->model, springs.state->extended, range, analysis, today);
    Rotor rotor(4, Overhung({Bearing(1, {3e4, 0, 0, 3e4, 0, 0, 0, 0}),
                             Bearing(5, {8e4, 0, 0, 8e4, 0, 0, 0, 0})}));
    const DampedCampbell damped = rotor.Campbell(range);
    ASSERT_TRUE(damped.held);
    ASSERT_EQ(damped.lines.size(), today.lines.size());
    std::vector<bool> used(damped.lines.size(), false);
    for (const CampbellLine& line : today.lines) {
        // The damped line through today's at the second speed (the first has both whirls).
        const double hz = line.frequencyHz[1];
        std::size_t match = 0;
        for (std::size_t k = 1; k < damped.lines.size(); ++k) {
            if (std::fabs(damped.lines[k].frequencyHz[1] - hz) <
                std::fabs(damped.lines[match].frequencyHz[1] - hz))
                match = k;
        }
        ASSERT_FALSE(used[match]) << line.mode;
        used[match] = true;
        const DampedCampbellLine& d = damped.lines[match];
        const ModeWhirl whirl =
            line.whirl == Whirl::Forward ? ModeWhirl::Forward : ModeWhirl::Backward;
        for (std::size_t i = 0; i < damped.speedRpm.size(); ++i) {
            EXPECT_LT(std::fabs(d.frequencyHz[i] - line.frequencyHz[i]),
                      1e-10 * line.frequencyHz[i])
                << line.mode << " " << WhirlName(line.whirl) << " at " << damped.speedRpm[i];
            EXPECT_EQ(d.whirl[i], whirl) << line.mode << " at " << damped.speedRpm[i];
            EXPECT_LT(std::fabs(d.logDecrement[i]), 1e-10);
        }
    }
    std::vector<const CriticalSpeed*> inside;
    for (const CriticalSpeed& c : today.criticalSpeeds)
        if (Inside(c)) inside.push_back(&c);
    ASSERT_GE(inside.size(), 2U);
    ASSERT_EQ(damped.criticalSpeeds.size(), inside.size());
    for (std::size_t k = 0; k < inside.size(); ++k) {
        const DampedCriticalSpeed& c = damped.criticalSpeeds[k];
        EXPECT_LT(std::fabs(c.critical.speedRpm - inside[k]->speedRpm),
                  1e-10 * inside[k]->speedRpm);
        EXPECT_EQ(c.critical.whirl, inside[k]->whirl);
        EXPECT_EQ(c.whirl, inside[k]->whirl == Whirl::Forward ? ModeWhirl::Forward
                                                               : ModeWhirl::Backward);
        EXPECT_NEAR(c.critical.frequencyHz, c.critical.speedRpm / 60, 1e-9 * c.critical.frequencyHz);
    }
    EXPECT_TRUE(damped.stability.stable);
    EXPECT_FALSE(damped.stability.onsetSpeedRpm);
}

// After the full solve at the range's start, following the lines allocates nothing per speed:
// 3 and 60 speeds (no critical speed, no halving) allocate the same.
TEST(DampedCampbell, FollowingTheLinesAllocatesNothingPerSpeed) {
    Rotor rotor(4, Overhung({Bearing(1, {3e4, 2e3, -1e3, 5e4, 8, 1, 1, 12}),
                             Bearing(5, {8e4, 0, 0, 6e4, 5, 0, 0, 5})}));
    DampedCampbellWork work;
    DampedCampbell diagram;
    std::vector<long> counts;
    for (const int count : {3, 60, 3}) {
        const long before = allocationCount.load();
        ComputeDampedCampbell(rotor.state->model, rotor.state->extended, rotor.bearings,
                              Range(0.0, 600.0, count), work, diagram);
        counts.push_back(allocationCount.load() - before);
        ASSERT_EQ(diagram.lines.size(), 6U);
        EXPECT_TRUE(diagram.criticalSpeeds.empty());
    }
    EXPECT_EQ(counts[1], counts[2]);
    EXPECT_GT(counts[2], 0);  // the full solve at the start allocates
}

// The critical speeds are roots on the lines, not on the grid: two, three and fifty speeds give
// the same set, with damped, cross-coupled anisotropic bearings.
TEST(DampedCampbell, CriticalSpeedsDoNotDependOnTheSpeedGrid) {
    Rotor rotor(4, Overhung({Bearing(1, {3e4, 2e3, -1e3, 5e4, 8, 1, 1, 12}),
                             Bearing(5, {8e4, 0, 0, 6e4, 5, 0, 0, 5})}));
    const DampedCampbell fine = rotor.Campbell(Range(1000.0, 30000.0, 50));
    ASSERT_GE(fine.criticalSpeeds.size(), 3U);
    for (const int count : {2, 3}) {
        const DampedCampbell coarse = rotor.Campbell(Range(1000.0, 30000.0, count));
        ASSERT_EQ(coarse.criticalSpeeds.size(), fine.criticalSpeeds.size()) << count;
        for (std::size_t k = 0; k < fine.criticalSpeeds.size(); ++k) {
            const DampedCriticalSpeed& a = coarse.criticalSpeeds[k];
            const DampedCriticalSpeed& b = fine.criticalSpeeds[k];
            EXPECT_LT(std::fabs(a.critical.speedRpm - b.critical.speedRpm),
                      1e-9 * b.critical.speedRpm)
                << count << " " << k;
            EXPECT_EQ(a.critical.mode, b.critical.mode) << count << " " << k;
            EXPECT_EQ(a.whirl, b.whirl) << count << " " << k;
            EXPECT_NEAR(a.dampingRatio, b.dampingRatio, 1e-9) << count << " " << k;
        }
    }
    for (const DampedCriticalSpeed& c : fine.criticalSpeeds) {
        EXPECT_GT(c.dampingRatio, 0.0);
        EXPECT_NEAR(c.logDecrement, 2 * pi * c.dampingRatio / std::sqrt(1 - c.dampingRatio * c.dampingRatio),
                    1e-9);
    }
}

// Anisotropic bearings at the Jeffcott rotor's disc: the planes keep their own frequencies at
// every speed (the disc does not tilt), so the two critical speeds are 60·√((k + kxx)/m)/2π and
// 60·√((k + kyy)/m)/2π, the orbits straight lines.
TEST(DampedCampbell, AnisotropicBearingsGiveTwoCriticalSpeedsAtThePlanesFrequencies) {
    const double kxx = 2e4;
    const double kyy = 6e4;  // N/m
    Rotor rotor(2, Jeffcott({Bearing(2, {kxx / 1000, 0, 0, kyy / 1000, 0, 0, 0, 0})}));
    const DampedCampbell diagram = rotor.Campbell(Range(0.0, 3000.0, 7));
    ASSERT_EQ(diagram.lines.size(), 2U);
    ASSERT_EQ(diagram.criticalSpeeds.size(), 2U);
    const double low = 60 * std::sqrt((shaftK + kxx) / discMass) / (2 * pi);
    const double high = 60 * std::sqrt((shaftK + kyy) / discMass) / (2 * pi);
    EXPECT_LT(std::fabs(diagram.criticalSpeeds[0].critical.speedRpm - low), 1e-9 * low);
    EXPECT_LT(std::fabs(diagram.criticalSpeeds[1].critical.speedRpm - high), 1e-9 * high);
    EXPECT_EQ(diagram.criticalSpeeds[0].critical.mode, 1);
    EXPECT_EQ(diagram.criticalSpeeds[1].critical.mode, 2);
    for (const DampedCriticalSpeed& c : diagram.criticalSpeeds) EXPECT_EQ(c.whirl, ModeWhirl::Linear);
}

// With the spin's gyroscopic moments, anisotropic bearings make the lower line of a split pair
// whirl backward and the upper one forward once the shaft turns, from straight orbits at rest:
// each point is named by its own orbit, and the backward critical speed of the lower line lies
// below the forward one of the upper.
TEST(DampedCampbell, ALineOnAnisotropicBearingsChangesItsWhirlAlongTheRange) {
    Rotor rotor(3, [](InputForm& form) {
        form.m_lengthText = {"200", "200", "150"};
        form.m_diameterText = {"30", "30", "30"};
        form.m_supportChoice = {0, 0, 0, 0};
        form.m_massText = {"0", "0", "0", "10"};
        form.m_inertiaText = {"0", "0", "0", "0.05"};
        form.m_modelOptions.polarInertiaText = {"0", "0", "0", "0.1"};
        form.m_modelOptions.subdivision = 4;
        form.m_modelOptions.modes = 2;
        form.m_modelOptions.bearings = {Bearing(1, {1e4, 0, 0, 4e4, 0, 0, 0, 0}),
                                        Bearing(3, {1e4, 0, 0, 4e4, 0, 0, 0, 0})};
    });
    const DampedCampbell diagram = rotor.Campbell(Range(0.0, 10000.0, 21));
    ASSERT_EQ(diagram.lines.size(), 4U);
    const DampedCampbellLine& lower = diagram.lines[0];
    const DampedCampbellLine& upper = diagram.lines[1];
    EXPECT_EQ(lower.whirl.front(), ModeWhirl::Linear);
    EXPECT_EQ(upper.whirl.front(), ModeWhirl::Linear);
    EXPECT_EQ(lower.whirl.back(), ModeWhirl::Backward);
    EXPECT_EQ(upper.whirl.back(), ModeWhirl::Forward);
    EXPECT_LT(lower.frequencyHz.back(), lower.frequencyHz.front());
    EXPECT_GT(upper.frequencyHz.back(), upper.frequencyHz.front());
    std::vector<const DampedCriticalSpeed*> pair;
    for (const DampedCriticalSpeed& c : diagram.criticalSpeeds)
        if (c.critical.mode <= 2) pair.push_back(&c);
    ASSERT_EQ(pair.size(), 2U);
    EXPECT_EQ(pair[0]->critical.mode, 1);
    EXPECT_EQ(pair[0]->whirl, ModeWhirl::Backward);
    EXPECT_EQ(pair[0]->critical.whirl, Whirl::Backward);
    EXPECT_EQ(pair[1]->critical.mode, 2);
    EXPECT_EQ(pair[1]->whirl, ModeWhirl::Forward);
}

// Cross-coupled stiffness q = a·n rising with the speed n (a table, kxy = q, kyx = −q) and
// damping c at the Jeffcott rotor's disc: the forward mode is the root of m·λ² + cλ + k − iq,
// which reaches the imaginary axis at q = c·ω_n, so the rotor is stable below n* = c·ω_n/a and
// unstable above. The verdict fails where n* lies inside or below the operating range.
TEST(DampedCampbell, CrossCouplingRisingWithTheSpeedGoesUnstableAtCTimesOmega) {
    const double c = 40.0;  // N·s/m
    const double wn = std::sqrt(shaftK / discMass);
    const double onset = 6000.0;  // 1/min
    const double a = c * wn / onset;  // N/m per 1/min
    BearingText bearing;
    bearing.node = 2;
    bearing.table = true;
    bearing.rows.assign(2, BearingRowText{});
    for (std::size_t r = 0; r < 2; ++r) {
        const double n = r == 0 ? 0.0 : 10000.0;
        bearing.rows[r].speedText = PlainNumberText(n);
        bearing.rows[r].coefficientText = {"0", PlainNumberText(a * n / 1000),
                                           PlainNumberText(-a * n / 1000), "0",
                                           PlainNumberText(c / 1000), "0", "0",
                                           PlainNumberText(c / 1000)};
    }
    Rotor rotor(2, Jeffcott({bearing}));
    struct Case {
        double from, to, operatingFrom, operatingTo;
        int count;
        bool fails;
    };
    for (const Case& k : {Case{0, 10000, 1000, 4000, 11, false}, Case{0, 9000, 3000, 7000, 2, true},
                          Case{2000, 8000, 8000, 8000, 5, true}}) {
        SpeedRange range = Range(k.from, k.to, k.count);
        range.hasOperatingRange = true;
        range.operatingFromRpm = k.operatingFrom;
        range.operatingToRpm = k.operatingTo;
        const DampedCampbell diagram = rotor.Campbell(range);
        const StabilityOnset& s = diagram.stability;
        ASSERT_TRUE(s.onsetSpeedRpm) << k.to;
        EXPECT_FALSE(s.stable);
        EXPECT_LT(std::fabs(*s.onsetSpeedRpm - onset), 1e-6 * onset) << k.to << " " << k.count;
        EXPECT_EQ(s.whirl, ModeWhirl::Forward);
        EXPECT_NEAR(s.frequencyHz, wn / (2 * pi), 1e-6 * wn);
        ASSERT_TRUE(s.fails);
        EXPECT_EQ(*s.fails, k.fails);
        ASSERT_TRUE(diagram.clear);
        if (k.fails) {
            EXPECT_FALSE(*diagram.clear);
        }
        // Stable below the onset, unstable above, on the forward line.
        for (std::size_t i = 0; i < diagram.speedRpm.size(); ++i) {
            const bool below = diagram.speedRpm[i] < onset;
            bool anyUnstable = false;
            for (const DampedCampbellLine& line : diagram.lines)
                anyUnstable = anyUnstable || line.logDecrement[i] < 0;
            if (diagram.speedRpm[i] == onset) continue;
            EXPECT_EQ(anyUnstable, !below) << diagram.speedRpm[i];
        }
        EXPECT_TRUE(diagram.outsideTable.empty());
    }
    // Below the onset all over the range: stable, no verdict against it; beyond the table the
    // end row holds, and the diagram says so.
    SpeedRange low = Range(0, 5000, 6);
    const DampedCampbell stable = rotor.Campbell(low);
    EXPECT_TRUE(stable.stability.stable);
    EXPECT_FALSE(stable.stability.onsetSpeedRpm);
    const DampedCampbell beyond = rotor.Campbell(Range(0, 12000, 5));
    ASSERT_EQ(beyond.outsideTable.size(), 1U);
    EXPECT_EQ(beyond.outsideTable[0].node, 1);
    EXPECT_EQ(beyond.outsideTable[0].speedRpm, 12000.0);
}

}  // namespace
}  // namespace torvanel
