#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

using LongMatrix = Dense<long double>;

// The rows and columns `kept` of a square matrix.
LongMatrix Restrict(const LongMatrix& full, const std::vector<int>& kept) {
    const int n = static_cast<int>(kept.size());
    LongMatrix part(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) part(i, j) = full(kept[i], kept[j]);
    }
    return part;
}

class EigenOracle : public ::testing::TestWithParam<BeamCase> {};

// The whole run, from the form's texts to the transformed mode shapes, against a dense
// generalised eigen solver on the truly constrained problem: the independent reference K and M
// with the held degrees of freedom struck out, so that they cannot move at all.
TEST_P(EigenOracle, AgreesWithDenseSolutionOfTheConstrainedProblem) {
    const BeamCase& beam = GetParam();
    auto state = std::make_unique<ProgramState>();
    RunCase(beam, *state);
    const AnalysisState& fem = state->analysis;
    for (int j = 0; j < 11; ++j) {
        ASSERT_EQ(state->model.supportType[j], beam.supports[j])
            << "the form fell back, node " << j;
    }

    const ReferenceModel<long double> ref = BuildReferenceLong(beam);
    const std::vector<int> free = FreeDegreesOfFreedom(beam);
    // Extended precision: in double the solver's error on the lowest ω² grows with the spread
    // ω²max/ω²min (up to 3e6 here; errors up to 2e-11 measured on these beams). In long double
    // the oracle's own error stays far below the 1e-9 checked (the analysis agrees to 3e-13).
    const Eigen::GeneralizedSelfAdjointEigenSolver<LongMatrix> solver(Restrict(ref.K, free),
                                                                      Restrict(ref.M, free));
    ASSERT_EQ(solver.info(), Eigen::Success);

    const Eigen::MatrixXd K = ref.K.cast<double>();
    const Eigen::MatrixXd M = ref.M.cast<double>();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(::testing::Message() << "mode " << p + 1);
        // Past the limit the frequency is whatever the 100th step gave.
        ASSERT_LT(fem.iterationCount[p], 100);

        const long double omegaSquared = solver.eigenvalues()(p);
        const double expectedHz =
            static_cast<double>(std::sqrt(omegaSquared) / (2 * std::numbers::pi_v<long double>));
        EXPECT_NEAR(fem.frequencyHz[p] / expectedHz, 1.0, 1e-9)
            << fem.frequencyHz[p] << " Hz against " << expectedHz << " Hz";

        // A held degree of freedom has no mass coupling left, so nothing of the iteration or
        // the back-transformation reaches it: exactly 0, not merely small.
        const Eigen::Map<const Eigen::VectorXd> phi(fem.modeShape[p], dofs);
        for (int i = 0; i < dofs; ++i) {
            if (std::find(free.begin(), free.end(), i) == free.end()) {
                EXPECT_EQ(phi(i), 0.0) << "held degree of freedom " << i;
            }
        }

        // The iteration stops once the eigenvalue estimate changes by at most 1e-12; its
        // error is quadratic in the vector's, so the vector is good to about √1e-12 = 1e-6
        // (about 1.3e-6 at most on these beams). 1e-5 leaves a factor of over 7 and still
        // catches a wrong back-transformation or a shape filed under the wrong mode, which
        // are off by order 1.
        const double shapeTolerance = 1e-5;
        const double omega = 2 * std::numbers::pi * fem.frequencyHz[p];
        const Eigen::VectorXd Kphi = K * phi;
        EXPECT_LT((Kphi - (omega * omega) * (M * phi)).norm() / Kphi.norm(), shapeTolerance);

        // No sign convention: the same shape up to its sign.
        Eigen::VectorXd reference = Eigen::VectorXd::Zero(dofs);
        for (std::size_t i = 0; i < free.size(); ++i) {
            reference(free[i]) = static_cast<double>(solver.eigenvectors()(long(i), p));
        }
        reference.normalize();
        EXPECT_LT(std::min((phi - reference).norm(), (phi + reference).norm()), shapeTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, EigenOracle, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace torvanel::femtest
