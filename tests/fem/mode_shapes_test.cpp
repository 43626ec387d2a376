#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

class BackTransformation : public ::testing::TestWithParam<BeamCase> {};

// φ = U⁻¹·y scaled to unit length, against Eigen's triangular solve on the same U. The two
// substitutions differ only in rounding, which U's condition number (below 500 on these beams)
// amplifies at most: 1e-12 covers it (measured below 3e-16).
TEST_P(BackTransformation, TurnsEigenvectorsIntoUnitModeShapes) {
    auto state = std::make_unique<ProgramState>();
    ReduceCase(GetParam(), *state);
    BeamModel& model = state->model;
    AnalysisState& fem = state->analysis;
    IterateModes(model, fem);
    const auto frequencies = fem.frequencyHz;
    const auto counts = fem.iterationCount;
    Eigen::MatrixXd y(dofs, 3);
    for (int p = 0; p < 3; ++p) {
        y.col(p) = Eigen::Map<const Eigen::VectorXd>(fem.modeShape[p], dofs);
    }

    TransformModeShapes(model, fem);

    Eigen::MatrixXd U = Eigen::MatrixXd::Zero(dofs, dofs);
    for (int r = 0; r < dofs; ++r) {
        for (int k = 0; k < 4 && r + k < dofs; ++k) U(r, r + k) = fem.choleskyBand[r][k];
    }
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(::testing::Message() << "mode " << p + 1);
        const Eigen::Map<const Eigen::VectorXd> phi(fem.modeShape[p], dofs);
        EXPECT_NEAR(phi.squaredNorm(), 1.0, 1e-14);
        const Eigen::VectorXd expected =
            U.triangularView<Eigen::Upper>().solve(y.col(p)).normalized();
        EXPECT_LT((phi - expected).norm(), 1e-12);
    }
    EXPECT_EQ(fem.frequencyHz, frequencies);
    EXPECT_EQ(fem.iterationCount, counts);
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, BackTransformation, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

class DoubledDiameters : public ::testing::TestWithParam<BeamCase> {};

// Without added masses, doubling every diameter multiplies K by 16 and M by 4: ω doubles and
// the shapes stay. Every rounding on the way scales by a power of two with them (L·d and 2·d
// round alike, √(16·s) = 4·√s), so the results are not just close but exact: equal counts,
// frequencies exactly doubled, identical shapes.
TEST_P(DoubledDiameters, DoubleEveryFrequencyAndKeepTheShapes) {
    BeamCase beam = GetParam();
    beam.massKg.fill(0.0);
    beam.inertiaKgM2.fill(0.0);
    BeamCase doubled = beam;
    for (double& d : doubled.diameterMm) d *= 2;

    auto thin = std::make_unique<ProgramState>();
    auto thick = std::make_unique<ProgramState>();
    RunCase(beam, *thin);
    RunCase(doubled, *thick);

    EXPECT_EQ(thick->analysis.iterationCount, thin->analysis.iterationCount);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(thick->analysis.frequencyHz[p], 2 * thin->analysis.frequencyHz[p])
            << "mode " << p + 1;
    }
    EXPECT_EQ(std::memcmp(thick->analysis.modeShape, thin->analysis.modeShape,
                          sizeof thin->analysis.modeShape),
              0);
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, DoubledDiameters, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace torvanel::femtest
