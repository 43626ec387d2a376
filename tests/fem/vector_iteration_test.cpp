#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

// A beam from the form up to the reduced matrix; the tests run the iteration themselves, so
// that the eigenvectors of the standard problem can be seen before they are transformed.
class Iteration : public ::testing::Test {
protected:
    void Reduce(const BeamCase& beam) {
        ReduceCase(beam, *state);
    }

    double Dot(const double* a, const double* b) const {
        double sum = 0.0;
        for (int i = 0; i < dofs; ++i) sum += a[i] * b[i];
        return sum;
    }

    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BeamModel& model = state->model;
    AnalysisState& fem = state->analysis;
};

class DeflatedModes : public Iteration, public ::testing::WithParamInterface<BeamCase> {};

// Unit length comes from the last division, good to a few units in the last place. The
// deflation makes each iterate orthogonal to the earlier modes before the product; the product
// then brings back the earlier stored vectors' own error, of order √1e-12 from the stop rule,
// amplified by μ_earlier/μ (measured at most 5e-7 on these beams). Without deflation a later
// mode would converge onto mode 1 and the overlap would be near 1.
TEST_P(DeflatedModes, AreUnitAndOrthogonalBeforeTransformation) {
    Reduce(GetParam());
    IterateModes(model, fem);
    for (int p = 0; p < 3; ++p) {
        ASSERT_LT(fem.iterationCount[p], 100) << "mode " << p + 1;
        EXPECT_NEAR(Dot(fem.modeShape[p], fem.modeShape[p]), 1.0, 1e-14) << "mode " << p + 1;
        for (int q = 0; q < p; ++q) {
            EXPECT_LT(std::fabs(Dot(fem.modeShape[p], fem.modeShape[q])), 1e-5)
                << "modes " << q + 1 << " and " << p + 1;
        }
    }
    // The lowest frequency first, then rising.
    EXPECT_LT(fem.frequencyHz[0], fem.frequencyHz[1]);
    EXPECT_LT(fem.frequencyHz[1], fem.frequencyHz[2]);
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, DeflatedModes, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

// The loop goes on only while the relative change is strictly greater than the tolerance.
// Only the last mode's norms are left after the step, so the boundary is tried on mode 3: a
// run cut off at step k, after modes 1 and 2 have converged on their own, leaves mode 3's
// change at step k. With exactly that change as the tolerance mode 3 must stop after step k,
// and with the next smaller double go on, provided modes 1 and 2 still take the same steps
// under the looser tolerance (so that mode 3 is deflated against the same vectors).
TEST_F(Iteration, ChangeEqualToToleranceStops) {
    for (const BeamCase& beam : steppedBeams) {
        Reduce(beam);
        fem.convergenceTolerance = 1e-12;
        IterateModes(model, fem);
        const std::array<int, 3> converged = fem.iterationCount;
        for (int k = std::max(converged[0], converged[1]); k < converged[2]; ++k) {
            model.maxIterations = k;
            fem.convergenceTolerance = 1e-12;
            IterateModes(model, fem);
            const double change = std::fabs(fem.currentNorm / fem.previousNorm - 1);

            model.maxIterations = 100;
            fem.convergenceTolerance = change;
            IterateModes(model, fem);
            if (fem.iterationCount[0] != converged[0] || fem.iterationCount[1] != converged[1]) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << beam.name << ", step " << k);
            EXPECT_EQ(fem.iterationCount[2], k);

            fem.convergenceTolerance = std::nextafter(change, 0.0);
            IterateModes(model, fem);
            ASSERT_EQ(fem.iterationCount[0], converged[0]);
            ASSERT_EQ(fem.iterationCount[1], converged[1]);
            EXPECT_EQ(fem.iterationCount[2], k + 1);
            return;
        }
    }
    FAIL() << "no beam lets mode 3 be cut off without changing modes 1 and 2";
}

// A mode that never meets the tolerance stops at the limit, keeps the estimate of its last
// step and does not hold up the later modes.
TEST_F(Iteration, UnconvergedModesStopAtTheLimit) {
    Reduce(steppedBeams[0]);
    IterateModes(model, fem);
    const std::array<double, 3> convergedHz = fem.frequencyHz;

    fem.convergenceTolerance = -1.0;  // no change is ever small enough
    IterateModes(model, fem);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(fem.iterationCount[p], 100) << "mode " << p + 1;
        // Steps past convergence only refine the estimate.
        EXPECT_NEAR(fem.frequencyHz[p] / convergedHz[p], 1.0, 1e-9) << "mode " << p + 1;
    }
}

}  // namespace
}  // namespace torvanel::femtest
