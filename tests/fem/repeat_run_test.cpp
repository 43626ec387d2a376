#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

template <typename Rows>
bool SameLeadingRows(const Rows& a, const Rows& b, int rows) {
    return std::memcmp(a, b, rows * sizeof a[0]) == 0;
}

// Bitwise comparison of everything a run computes, over the rows the run uses.
void ExpectSameBits(const AnalysisState& a, const AnalysisState& b) {
    EXPECT_TRUE(SameLeadingRows(a.stiffnessBand, b.stiffnessBand, dofs));
    EXPECT_TRUE(SameLeadingRows(a.massBand, b.massBand, dofs));
    EXPECT_TRUE(SameLeadingRows(a.choleskyBand, b.choleskyBand, dofs));
    for (int i = 0; i < dofs; ++i) {
        EXPECT_EQ(std::memcmp(a.halfReduced[i], b.halfReduced[i], dofs * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(a.reducedMatrix[i], b.reducedMatrix[i], dofs * sizeof(double)), 0);
    }
    EXPECT_EQ(std::memcmp(&a.iterationCount, &b.iterationCount, sizeof a.iterationCount), 0);
    EXPECT_EQ(std::memcmp(&a.frequencyHz, &b.frequencyHz, sizeof a.frequencyHz), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(std::memcmp(a.modeShape[p], b.modeShape[p], dofs * sizeof(double)), 0);
    }
}

// Every value the analysis keeps between runs, set to something no run may read.
void Poison(AnalysisState& fem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto fill = [nan](auto& array) {
        double* first = reinterpret_cast<double*>(&array);
        std::fill(first, first + sizeof array / sizeof(double), nan);
    };
    fill(fem.elementArea);
    fill(fem.elementAreaMoment);
    fill(fem.elementStiffness);
    fill(fem.elementMass);
    fill(fem.stiffnessBand);
    fill(fem.massBand);
    fill(fem.choleskyBand);
    fill(fem.halfReduced);
    fill(fem.reducedMatrix);
    fill(fem.iterationVector);
    fill(fem.previousVector);
    fill(fem.frequencyHz);
    fill(fem.modeShape);
    fill(fem.physicalVector);
    fem.currentNorm = nan;
    fem.previousNorm = nan;
    fem.iterationCount.fill(-7);
}

class RepeatedRuns : public ::testing::TestWithParam<BeamCase> {};

// A run depends only on the form: the same beam after another beam's run, or on arrays full
// of NaN, gives the bits of a run on a fresh program state.
TEST_P(RepeatedRuns, GiveIdenticalBits) {
    const BeamCase& beam = GetParam();
    auto fresh = std::make_unique<ProgramState>();
    RunCase(beam, *fresh);

    auto again = std::make_unique<ProgramState>();
    RunCase(beam, *again);
    RunCase(beam, *again);
    {
        SCOPED_TRACE("second run, same form");
        ExpectSameBits(again->analysis, fresh->analysis);
    }

    auto other = std::make_unique<ProgramState>();
    RunCase(beam, *other);
    RunCase(steppedBeams[std::strcmp(beam.name, steppedBeams[3].name) == 0 ? 4 : 3], *other);
    RunCase(beam, *other);
    {
        SCOPED_TRACE("after another beam's run");
        ExpectSameBits(other->analysis, fresh->analysis);
    }

    auto poisoned = std::make_unique<ProgramState>();
    Poison(poisoned->analysis);
    RunCase(beam, *poisoned);
    {
        SCOPED_TRACE("on arrays full of NaN");
        ExpectSameBits(poisoned->analysis, fresh->analysis);
    }

    // The cells of the last rows that lie beyond the last column are cleared and stay 0.
    const AnalysisState& fem = poisoned->analysis;
    for (int r = dofs - 3; r < dofs; ++r) {
        for (int k = dofs - r; k < 4; ++k) {
            EXPECT_EQ(fem.stiffnessBand[r][k], 0.0) << "stiffness [" << r << "][" << k << "]";
            EXPECT_EQ(fem.massBand[r][k], 0.0) << "mass [" << r << "][" << k << "]";
            EXPECT_EQ(fem.choleskyBand[r][k], 0.0) << "Cholesky [" << r << "][" << k << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, RepeatedRuns, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace torvanel::femtest
