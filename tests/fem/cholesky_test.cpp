#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

// Largest |actual − expected| over the bound |A|·|B| of its own product: the componentwise
// backward error of a substitution. Where the bound is 0 the entries must agree exactly.
double ComponentwiseError(const Eigen::MatrixXd& expected, const Eigen::MatrixXd& a,
                          const Eigen::MatrixXd& b) {
    const Eigen::MatrixXd actual = a * b;
    const Eigen::MatrixXd bound = a.cwiseAbs() * b.cwiseAbs();
    double worst = 0.0;
    for (int i = 0; i < expected.rows(); ++i) {
        for (int j = 0; j < expected.cols(); ++j) {
            const double difference = std::fabs(actual(i, j) - expected(i, j));
            if (bound(i, j) == 0.0) {
                if (difference != 0.0) return INFINITY;
            } else {
                worst = std::max(worst, difference / bound(i, j));
            }
        }
    }
    return worst;
}

Eigen::MatrixXd DenseUpper(const BandMatrix& band) {
    Eigen::MatrixXd upper = Eigen::MatrixXd::Zero(dofs, dofs);
    for (int r = 0; r < dofs; ++r) {
        for (int k = 0; k < 4 && r + k < dofs; ++k) upper(r, r + k) = band[r][k];
    }
    return upper;
}

Eigen::MatrixXd DenseFull(const FullMatrix& full) {
    Eigen::MatrixXd dense(dofs, dofs);
    for (int i = 0; i < dofs; ++i) {
        for (int j = 0; j < dofs; ++j) dense(i, j) = full[i][j];
    }
    return dense;
}

// A stepped beam from the form up to the reduced matrix.
class Reduction : public ::testing::TestWithParam<BeamCase> {
protected:
    void SetUp() override {
        ReduceCase(GetParam(), *state);
        K = DenseFromBand(fem.stiffnessBand, dofs, 4);
        M = DenseFromBand(fem.massBand, dofs, 4);
        U = DenseUpper(fem.choleskyBand);
    }

    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BeamModel& model = state->model;
    AnalysisState& fem = state->analysis;
    Eigen::MatrixXd K, M, U;
};

// Each entry of Uᵀ·U sums at most four products whose sizes are bounded by √(Kᵢᵢ·Kⱼⱼ), so its
// rounding stays within a few units of the last place of that scale: 1e-14 is about 45.
TEST_P(Reduction, FactorReproducesStiffness) {
    for (int i = 0; i < dofs; ++i) ASSERT_GT(U(i, i), 0.0) << "pivot " << i;
    EXPECT_LT(MaxScaledDifference(U.transpose() * U, K), 1e-14);
}

// A held degree of freedom has no stiffness couplings, so its row and column of U are exactly
// 0 and its pivot is exactly the root of its kept diagonal: every product subtracted is 0·0.
TEST_P(Reduction, HeldDegreesOfFreedomFactorAlone) {
    for (int node = 0; node < 11; ++node) {
        const int code = model.supportType[node];
        for (int j : {2 * node, 2 * node + 1}) {
            const bool held = (j % 2 == 0) ? (code == 1 || code == 3) : (code == 2 || code == 3);
            if (!held) continue;
            SCOPED_TRACE(::testing::Message() << "degree of freedom " << j);
            EXPECT_EQ(fem.choleskyBand[j][0], std::sqrt(fem.stiffnessBand[j][0]));
            for (int k = 1; k < 4; ++k) {
                EXPECT_EQ(fem.choleskyBand[j][k], 0.0) << "row cell " << k;
                if (j - k >= 0) {
                    EXPECT_EQ(fem.choleskyBand[j - k][k], 0.0) << "column cell " << k;
                }
            }
        }
    }
}

// halfReduced and reducedMatrix solve H·U = M and Uᵀ·A = H by substitution over three band
// neighbours: their componentwise backward error is a few units in the last place (measured
// below 3e-16); 1e-14 allows for 45 and still catches any wrong or missing term.
TEST_P(Reduction, SubstitutionsReproduceMassMatrix) {
    const Eigen::MatrixXd H = DenseFull(fem.halfReduced);
    const Eigen::MatrixXd A = DenseFull(fem.reducedMatrix);
    EXPECT_LT(ComponentwiseError(M, H, U), 1e-14);
    EXPECT_LT(ComponentwiseError(H, U.transpose(), A), 1e-14);
}

// Nothing imposes the symmetry of U⁻ᵀ·M·U⁻¹; it must come out of the arithmetic. Scale: for a
// positive definite matrix |Aᵢⱼ| ≤ √(Aᵢᵢ·Aⱼⱼ). The substitutions' rounding is amplified at most
// by U's condition number (below 500 on these beams): 1e-13 (measured below 1e-15).
TEST_P(Reduction, ReducedMatrixIsSymmetric) {
    const Eigen::MatrixXd A = DenseFull(fem.reducedMatrix);
    EXPECT_LT(MaxScaledDifference(A, A.transpose()), 1e-13);
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, Reduction, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace torvanel::femtest
