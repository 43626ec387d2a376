#include "fem/extended_analysis.h"

#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "fem/beam_elements.h"
#include "fem/fem_cases.h"
#include "sturm_judge.h"

namespace torvanel {
namespace {

constexpr double pi = std::numbers::pi;

// The original model's material and sections: what a design without extended options uses.
ExtendedModel Steel() {
    ExtendedModel x;
    x.youngsModulus = 2.1e11;
    x.density = 7850;
    x.poissonRatio = 0.3;
    return x;
}

// Ten equal elements, every node free, straight in SI (the analysis reads normalised models).
BeamModel UniformShaft(double elementLength, double diameter) {
    BeamModel model;
    model.elementCount = 10;
    model.nodeCount = 11;
    model.elementLength.fill(0.0);
    model.elementDiameter.fill(0.0);
    for (int e = 0; e < 10; ++e) {
        model.elementLength[e] = elementLength;
        model.elementDiameter[e] = diameter;
    }
    model.supportType.fill(0);
    return model;
}

void SetSupports(BeamModel& model, const std::array<int, 11>& codes) {
    for (int j = 0; j < 11; ++j) model.supportType[j] = codes[j];
}

struct Solved {
    std::unique_ptr<ExtendedAnalysis> work = std::make_unique<ExtendedAnalysis>();
    RunModes modes;
};

Solved Analyse(const BeamModel& model, const ExtendedModel& extended) {
    Solved run;
    RunExtendedAnalysis(model, extended, *run.work, run.modes);
    return run;
}

double Relative(double actual, double expected) { return std::fabs(actual / expected - 1); }

// ---------------------------------------------------------------------------------------------
// Closed forms of a uniform beam whose ends are pinned (w = 0, moment free) or guided (θ = 0,
// shear free): w = W sin kx, θ = Θ cos kx solve Timoshenko's equations
//   ρA ẅ = κGA (w'' − θ'),   ρI θ̈ = EI θ'' + κGA (w' − θ)
// with k = nπ/L (pinned–pinned) or k = (2n − 1)π/(2L) (pinned–guided) when
//   ρA·ρI·ω⁴ − (ρA(EIk² + κGA) + ρI·κGA·k²)·ω² + κGA·EI·k⁴ = 0.
// Its lower root is the n-th bending frequency, its upper root the n-th of the second (shear)
// spectrum, which a stocky shaft reaches within its first ten modes; between pinned ends the
// shear spectrum also has the mode k = 0 (θ uniform, w = 0) at ω² = κGA/ρI. Euler–Bernoulli:
// ω² = EIk⁴/ρA.

enum class Ends { PinnedPinned, PinnedGuided };

// The lowest `count` natural frequencies in Hz, ascending.
std::vector<double> ClosedFormHz(BeamTheory theory, const BeamSection& s, Ends ends, double length,
                                 int count) {
    const double EI = s.youngsModulus * s.areaMoment;
    const double rhoA = s.density * s.area;
    const double kGA = s.shearCoefficient * s.shearModulus * s.area;
    const double rhoI = s.density * s.areaMoment;
    std::vector<double> omegaSquared;
    if (theory == BeamTheory::Timoshenko && ends == Ends::PinnedPinned)
        omegaSquared.push_back(kGA / rhoI);
    for (int n = 1; n <= count; ++n) {
        const double k =
            ends == Ends::PinnedPinned ? n * pi / length : (2 * n - 1) * pi / (2 * length);
        const double k4 = k * k * k * k;
        if (theory == BeamTheory::EulerBernoulli) {
            omegaSquared.push_back(EI * k4 / rhoA);
            continue;
        }
        const double a = rhoA * rhoI;
        const double b = rhoA * (EI * k * k + kGA) + rhoI * kGA * k * k;
        const double c = kGA * EI * k4;
        const double upper = (b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
        omegaSquared.push_back(c / (a * upper));  // the lower root without cancellation
        omegaSquared.push_back(upper);
    }
    std::sort(omegaSquared.begin(), omegaSquared.end());
    std::vector<double> hz;
    for (int p = 0; p < count; ++p) hz.push_back(std::sqrt(omegaSquared[p]) / (2 * pi));
    return hz;
}

struct ClosedFormCase {
    const char* name;
    BeamTheory theory;
    Ends ends;
    double elementLength;  // m, ten of them
    double diameter;       // m
    double bore;           // m
};

class ClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

// Ten modes on 320 and 640 sub-elements. The Euler–Bernoulli element converges with the fourth
// power of the sub-element length h: at 320 it is within 7e-8 of the closed form, and 1e-6
// holds. The Timoshenko element converges with h² only (its shear strain is constant along an
// element, and the lowest ten modes of a stocky shaft carry much shear): at 640 it is up to 5e-5
// high, so the check is on the extrapolation (4·f(h/2) − f(h))/3 with error O(h⁴), within 2e-8
// of the closed form, and on the raw values to 1e-4. As a Ritz method with consistent mass, the
// model never lies below the closed form. A wrong shear coefficient, rotary inertia or bore
// moves these frequencies by 1e-3 or more.
TEST_P(ClosedForm, FineMeshMeetsTheFrequencyEquation) {
    const ClosedFormCase& c = GetParam();
    BeamModel model = UniformShaft(c.elementLength, c.diameter);
    model.supportType[0] = static_cast<int>(SupportType::ZeroDeflection);
    model.supportType[10] = static_cast<int>(
        c.ends == Ends::PinnedPinned ? SupportType::ZeroDeflection : SupportType::ZeroSlope);
    ExtendedModel extended = Steel();
    extended.theory = c.theory;
    extended.boreDiameter.fill(c.bore);
    extended.modes = 10;
    extended.subdivision = 32;
    const Solved coarse = Analyse(model, extended);
    ASSERT_EQ(coarse.modes.modeCount, 10);
    EXPECT_TRUE(coarse.modes.solvedDirectly);

    const BeamSection s = AnnulusSection(c.diameter, c.bore, 2.1e11, 7850, 0.3, pi);
    const std::vector<double> expected =
        ClosedFormHz(c.theory, s, c.ends, 10 * c.elementLength, 10);
    if (c.theory == BeamTheory::EulerBernoulli) {
        for (int p = 0; p < 10; ++p) {
            EXPECT_LT(Relative(coarse.modes.frequencyHz[p], expected[p]), 1e-6)
                << "mode " << p + 1 << ": " << coarse.modes.frequencyHz[p] << " Hz against "
                << expected[p];
        }
        return;
    }
    extended.subdivision = 64;
    const Solved fine = Analyse(model, extended);
    ASSERT_EQ(fine.modes.modeCount, 10);
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE(::testing::Message() << "mode " << p + 1 << ": " << fine.modes.frequencyHz[p]
                                          << " Hz against " << expected[p]);
        const double f = fine.modes.frequencyHz[p];
        const double extrapolated = (4 * f - coarse.modes.frequencyHz[p]) / 3;
        EXPECT_LT(Relative(extrapolated, expected[p]), 1e-6);
        EXPECT_LT(Relative(f, expected[p]), 1e-4);
        EXPECT_GT(f, expected[p] * (1 - 1e-9));
    }
}

// The stocky shaft is the issue's: ten 30 mm elements of Ø 60 mm, where shear and rotary
// inertia lower the frequencies by 5 to 35 %.
INSTANTIATE_TEST_SUITE_P(
    UniformShafts, ClosedForm,
    ::testing::Values(ClosedFormCase{"TimoshenkoStocky", BeamTheory::Timoshenko, Ends::PinnedPinned,
                                     0.03, 0.06, 0},
                      ClosedFormCase{"TimoshenkoStockyHollow", BeamTheory::Timoshenko,
                                     Ends::PinnedPinned, 0.03, 0.06, 0.045},
                      ClosedFormCase{"TimoshenkoPinnedGuided", BeamTheory::Timoshenko,
                                     Ends::PinnedGuided, 0.03, 0.06, 0.02},
                      ClosedFormCase{"TimoshenkoSlender", BeamTheory::Timoshenko,
                                     Ends::PinnedPinned, 0.1, 0.02, 0},
                      ClosedFormCase{"EulerBernoulliSlender", BeamTheory::EulerBernoulli,
                                     Ends::PinnedPinned, 0.1, 0.02, 0},
                      ClosedFormCase{"EulerBernoulliHollowPinnedGuided", BeamTheory::EulerBernoulli,
                                     Ends::PinnedGuided, 0.1, 0.02, 0.015}),
    [](const auto& info) { return std::string(info.param.name); });

// Euler–Bernoulli is the slender limit of Timoshenko's theory: for small k·r (r² = I/A) the
// frequency equation gives ω ≈ ω_EB·(1 − ½(k·r)²·(1 + E/(κG))), rotary inertia and shear
// together. The Timoshenko model's drop below the Euler–Bernoulli closed form follows that to
// within a tenth on a shaft 500 diameters long (drop about 5e-6) and one 50 diameters long
// (up to 4e-3), where the next order of k·r is a few per cent of it.
TEST(ClosedForm, EulerBernoulliIsTheSlenderLimit) {
    ExtendedModel extended = Steel();
    extended.theory = BeamTheory::Timoshenko;
    extended.subdivision = 16;
    extended.modes = 3;
    for (const double diameter : {0.002, 0.02}) {
        BeamModel model = UniformShaft(0.1, diameter);
        model.supportType[0] = model.supportType[10] = 1;
        const Solved run = Analyse(model, extended);
        ASSERT_EQ(run.modes.modeCount, 3);
        const BeamSection s = AnnulusSection(diameter, 0, 2.1e11, 7850, 0.3, pi);
        const std::vector<double> eb =
            ClosedFormHz(BeamTheory::EulerBernoulli, s, Ends::PinnedPinned, 1.0, 3);
        for (int n = 1; n <= 3; ++n) {
            const double kr = n * pi * std::sqrt(s.areaMoment / s.area);
            const double estimate =
                0.5 * kr * kr * (1 + s.youngsModulus / (s.shearCoefficient * s.shearModulus));
            const double drop = 1 - run.modes.frequencyHz[n - 1] / eb[n - 1];
            EXPECT_NEAR(drop / estimate, 1.0, 0.1) << "Ø " << diameter << " m, mode " << n;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Springs.

struct SpringCase {
    const char* name;
    std::array<int, 11> heldSupports;  // the rigid arrangement
    std::array<double, 11> radial;     // N/m in its place
    std::array<double, 11> tilting;    // N·m/rad in its place
};

class StiffSprings : public ::testing::TestWithParam<SpringCase> {};

// 10⁹ N/mm on the deflection (and 10¹² N·m/rad on a slope) instead of the support that holds
// it. The springs yield by about 1e-8 of the shaft's own stiffness here (10⁹ N·m/rad would
// already leave 2e-6 on the slope of this Ø 20 mm shaft); 1e-6 still sees a spring put on the
// wrong node or degree of freedom.
TEST_P(StiffSprings, ReproduceRigidSupports) {
    const SpringCase& c = GetParam();
    ExtendedModel extended = Steel();
    extended.subdivision = 4;
    for (BeamTheory theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
        extended.theory = theory;
        BeamModel model = UniformShaft(0.1, 0.02);
        model.elementDiameter[3] = 0.03;
        SetSupports(model, c.heldSupports);
        const Solved rigid = Analyse(model, extended);
        model.supportType.fill(0);
        std::ranges::copy(c.radial, extended.radialStiffness.begin());
        std::ranges::copy(c.tilting, extended.tiltingStiffness.begin());
        const Solved sprung = Analyse(model, extended);
        extended.radialStiffness.fill(0);
        extended.tiltingStiffness.fill(0);
        ASSERT_EQ(rigid.modes.modeCount, 3);
        ASSERT_EQ(sprung.modes.modeCount, 3);
        for (int p = 0; p < 3; ++p) {
            EXPECT_LT(Relative(sprung.modes.frequencyHz[p], rigid.modes.frequencyHz[p]), 1e-6)
                << "mode " << p + 1 << ", theory " << static_cast<int>(theory);
        }
    }
}

constexpr double stiff = 1e12;
INSTANTIATE_TEST_SUITE_P(Arrangements, StiffSprings,
                         ::testing::Values(SpringCase{"EndBearings",
                                                      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                                      {stiff, 0, 0, 0, 0, 0, 0, 0, 0, 0, stiff},
                                                      {}},
                                           SpringCase{"Cantilever",
                                                      {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                      {stiff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                      {stiff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                           SpringCase{"InteriorBearingAndGuide",
                                                      {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2},
                                                      {0, 0, 0, stiff, 0, 0, 0, 0, 0, 0, 0},
                                                      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, stiff}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SoftCase {
    const char* name;
    BeamTheory theory;
    double springStiffness;  // N/m at each end
};

class SoftSprings : public ::testing::TestWithParam<SoftCase> {};

// A shaft on two equal soft springs at its ends moves nearly as a rigid body: bounce ω² = 2k/m
// and rocking ω² = 2k(L/2)²/J, J = mL²/12 plus the sections' rotary inertia ρIL under
// Timoshenko's theory. Ø 50 mm, 1 m long, k = 1 N/m (kL³/EI = 1.6e-5): the shaft's own
// compliance shifts these by about 2e-7, and the spring is stored in K beside diagonal entries
// of 8e8 N/m, so with double precision the matrices themselves hold it to about 1e-7. Against
// that, frequencies of 0.06 Hz beside bending modes of tens of kilohertz: a solver that resolved
// them only relative to the largest eigenvalue (K·x = λ·M·x reduced with M) would be off by whole
// per cent.
TEST_P(SoftSprings, RigidBodyModesComeOutRight) {
    const SoftCase& c = GetParam();
    const BeamModel model = UniformShaft(0.1, 0.05);
    ExtendedModel extended = Steel();
    extended.theory = c.theory;
    extended.subdivision = 1;
    extended.modes = 4;
    extended.radialStiffness[0] = extended.radialStiffness[10] = c.springStiffness;
    const Solved run = Analyse(model, extended);
    ASSERT_EQ(run.modes.modeCount, 4);

    const double L = 1.0;
    const BeamSection s = AnnulusSection(0.05, 0, 2.1e11, 7850, 0.3, pi);
    const double m = s.density * s.area * L;
    double J = m * L * L / 12;
    if (c.theory == BeamTheory::Timoshenko) J += s.density * s.areaMoment * L;
    const double bounce = std::sqrt(2 * c.springStiffness / m) / (2 * pi);
    const double rocking = std::sqrt(2 * c.springStiffness * (L / 2) * (L / 2) / J) / (2 * pi);
    EXPECT_LT(Relative(run.modes.frequencyHz[0], bounce), 1e-6) << run.modes.frequencyHz[0];
    EXPECT_LT(Relative(run.modes.frequencyHz[1], rocking), 1e-6) << run.modes.frequencyHz[1];
    // The bending modes, far above.
    EXPECT_GT(run.modes.frequencyHz[2], 100.0);
}

INSTANTIATE_TEST_SUITE_P(
    Springs, SoftSprings,
    ::testing::Values(SoftCase{"EulerBernoulli", BeamTheory::EulerBernoulli, 1.0},
                      SoftCase{"Timoshenko", BeamTheory::Timoshenko, 1.0},
                      SoftCase{"TimoshenkoHalfAsStiff", BeamTheory::Timoshenko, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A spring, mass or inertia on a degree of freedom that a support holds leaves the problem with
// it: the results are the same bits as without them.
TEST(HeldDegreesOfFreedom, IgnoreSpringsAndMassesOnThem) {
    BeamModel model = UniformShaft(0.1, 0.03);
    SetSupports(model, {3, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1});
    model.nodeMass[4] = 2.0;  // free: stays
    ExtendedModel extended = Steel();
    extended.theory = BeamTheory::Timoshenko;
    extended.subdivision = 3;
    extended.modes = 6;
    extended.radialStiffness[5] = 1e6;  // free: stays
    const Solved plain = Analyse(model, extended);

    model.nodeMass[0] = model.nodeMass[3] = model.nodeMass[10] = 7.0;
    model.nodeInertia[0] = model.nodeInertia[6] = 0.5;
    extended.radialStiffness[0] = extended.radialStiffness[3] = 1e5;
    extended.tiltingStiffness[0] = extended.tiltingStiffness[6] = 1e4;
    const Solved loaded = Analyse(model, extended);
    ASSERT_EQ(plain.modes.modeCount, 6);
    ASSERT_EQ(loaded.modes.modeCount, 6);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(loaded.modes.frequencyHz[p], plain.modes.frequencyHz[p]) << "mode " << p + 1;
        for (int c = 0; c < 22; ++c)
            EXPECT_EQ(loaded.modes.sectionShape[p][c], plain.modes.sectionShape[p][c]);
    }
    // Held components are exactly zero, the free ones are not all.
    EXPECT_EQ(plain.modes.sectionShape[0][0], 0.0);
    EXPECT_EQ(plain.modes.sectionShape[0][1], 0.0);
    EXPECT_EQ(plain.modes.sectionShape[0][6], 0.0);
    EXPECT_EQ(plain.modes.sectionShape[0][13], 0.0);
    EXPECT_EQ(plain.modes.sectionShape[0][20], 0.0);
    EXPECT_NE(plain.modes.sectionShape[0][8], 0.0);
}

// ---------------------------------------------------------------------------------------------
// The original model as a special case.

class OriginalModel : public ::testing::TestWithParam<femtest::BeamCase> {};

// Default options, one element per step, every node free: the band matrices are the original
// model's after its masses, to the rounding of the original's sums in double (the extended
// model's bands are the exact sums of its elements rounded once). Every entry of these positive
// semi-definite sums is bounded by √(K_ii·K_jj), so 4u of that bounds the difference; a wrong
// entry, a lost element or a mass on the wrong degree of freedom differs by far more.
TEST_P(OriginalModel, DefaultOptionsAssembleTheSameMatrices) {
    auto state = std::make_unique<ProgramState>();
    femtest::PrepareCase(GetParam(), *state);
    BeamModel& model = state->model;
    model.supportType.fill(0);
    ComputeSectionProperties(model, state->analysis);
    AssembleBandMatrices(model, state->analysis);
    AddNodeMasses(model, state->analysis);
    RunModes modes;
    RunExtendedAnalysis(model, Steel(), state->extendedAnalysis, modes);
    const ExtendedAnalysis& work = state->extendedAnalysis;
    ASSERT_EQ(work.freeDofCount, 22);
    for (int i = 0; i < 22; ++i) {
        for (int j = i; j < 22; ++j) {
            const auto& original = state->analysis;
            const double u = 0x1.0p-53;
            const double k = BandEntry(original.stiffnessBand, 4, i, j);
            const double m = BandEntry(original.massBand, 4, i, j);
            const double kScale = std::sqrt(BandEntry(original.stiffnessBand, 4, i, i) *
                                            BandEntry(original.stiffnessBand, 4, j, j));
            const double mScale = std::sqrt(BandEntry(original.massBand, 4, i, i) *
                                            BandEntry(original.massBand, 4, j, j));
            ASSERT_LE(std::fabs(ExtendedBandEntry(work.stiffnessBand, i, j) - k), 4 * u * kScale)
                << i << ", " << j;
            ASSERT_LE(std::fabs(ExtendedBandEntry(work.massBand, i, j) - m), 4 * u * mScale)
                << i << ", " << j;
        }
    }
}

// The whole original run against the extended analysis with default options: the same matrices,
// held degrees of freedom removed exactly on both paths, so what is left is the vector
// iteration's own error. It stops once an iteration changes the vector's norm by 1e-12 or less,
// which leaves the frequency off by that change times q/(1 − q), q the ratio of neighbouring
// eigenvalues that sets its convergence: measured up to 6.7e-11 on these beams (most below
// 1e-12). A wrong element, a lost support or a mass on the wrong degree of freedom moves them by
// 1e-3 and more. (The dense solver test checks the shapes.)
TEST_P(OriginalModel, DefaultOptionsGiveTheOriginalFrequencies) {
    auto state = std::make_unique<ProgramState>();
    femtest::RunCase(GetParam(), *state);
    RunModes modes;
    RunExtendedAnalysis(state->model, Steel(), state->extendedAnalysis, modes);
    ASSERT_EQ(modes.modeCount, 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_LT(Relative(modes.frequencyHz[p], state->analysis.frequencyHz[p]), 1e-9)
            << "mode " << p + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Beams, OriginalModel, ::testing::ValuesIn(femtest::steppedBeams),
                         [](const auto& info) { return femtest::CaseName(info.param); });

// ---------------------------------------------------------------------------------------------
// A dense solver on the same matrices.

using femtest::Designs;

// Random stepped shafts with bores, materials, masses, springs and supports that hold them
// (deflection at two nodes by a support or a spring). Every frequency is judged by Sturm-count
// bisection in quadruple precision on the matrices the analysis assembled (sturm_judge.h), to
// 1e-10; every shape
// against K·φ = ω²·M·φ.
//
// (Measured over these 60 designs: the analysis within 1e-11 of the judge, 9.5e-12 at worst in
// design 48, where long double's rounding of φᵀKφ is multiplied by a cancellation of about 10⁸.)
//
// Eigen's dense generalized solver (in long double) is kept as a second, independent method up
// to four sub-elements per element, where it agrees to 1e-10 (measured 2.5e-11). Its reduction
// with K's Cholesky factor loses about eps·cond(K) of the eigenvalues (eps = 5e-20), and at eight
// sub-elements (down to 2.5 mm beside springs of 10¹⁰ N/m) K's condition reaches 10¹⁴: in design
// 48 Eigen's first frequency lies 1.2e-7 from the judge while the analysis lies 9.5e-12 from it.
// There Eigen is the side that is wrong, and it is not asked.
TEST(DenseSolver, AgreesOnGeneratedDesigns) {
    using LongMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
    Designs random(18);
    const int subdivisions[] = {1, 2, 3, 4, 8};
    for (int design = 0; design < 60; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        BeamModel model = UniformShaft(0.1, 0.02);
        ExtendedModel extended = Steel();
        extended.theory = random.Below(2) ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
        extended.youngsModulus = random.Uniform(7e10, 2.1e11);
        extended.density = random.Uniform(2700, 7900);
        extended.poissonRatio = random.Uniform(0.25, 0.35);
        extended.subdivision = subdivisions[random.Below(5)];
        extended.modes = 1 + random.Below(10);
        for (int e = 0; e < 10; ++e) {
            model.elementLength[e] = random.Uniform(0.02, 0.2);
            model.elementDiameter[e] = random.Uniform(0.01, 0.08);
            if (random.Below(3) == 0)
                extended.boreDiameter[e] = random.Uniform(0.1, 0.9) * model.elementDiameter[e];
        }
        for (int j = 0; j < 11; ++j) {
            if (random.Below(4) == 0) model.nodeMass[j] = random.Uniform(0, 10);
            if (random.Below(4) == 0) model.nodeInertia[j] = random.Uniform(0, 0.05);
            if (random.Below(4) == 0)
                extended.radialStiffness[j] = std::pow(10, random.Uniform(4, 10));
            if (random.Below(5) == 0)
                extended.tiltingStiffness[j] = std::pow(10, random.Uniform(2, 6));
            if (random.Below(6) == 0) model.supportType[j] = random.Below(4);
        }
        // Hold it for sure: a bearing or a spring at two distinct nodes.
        const int first = random.Below(5);
        const int second = 6 + random.Below(5);
        if (random.Below(2)) {
            model.supportType[first] = 1;
            model.supportType[second] = 1;
        } else {
            extended.radialStiffness[first] = 1e7;
            extended.radialStiffness[second] = 1e8;
        }

        RunModes modes;
        auto work = std::make_unique<ExtendedAnalysis>();
        RunExtendedAnalysis(model, extended, *work, modes);
        const int n = work->freeDofCount;
        ASSERT_EQ(modes.modeCount, std::min(extended.modes, n));
        ASSERT_TRUE(work->stiffnessFactored);
        LongMatrix K(n, n), M(n, n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                // The matrices as the analysis holds them: each band and its low part.
                K(i, j) = static_cast<long double>(ExtendedBandEntry(work->stiffnessBand, i, j)) +
                          ExtendedBandEntry(work->stiffnessLow, i, j);
                M(i, j) = static_cast<long double>(ExtendedBandEntry(work->massBand, i, j)) +
                          ExtendedBandEntry(work->massLow, i, j);
            }
        }
        const bool denseResolves = extended.subdivision <= 4;
        Eigen::GeneralizedSelfAdjointEigenSolver<LongMatrix> dense;
        if (denseResolves) {
            dense.compute(K, M);
            ASSERT_EQ(dense.info(), Eigen::Success);
        }
        for (int p = 0; p < modes.modeCount; ++p) {
            const double omega = 2 * pi * modes.frequencyHz[p];
            const double expected = femtest::JudgeFrequency(*work, p + 1, modes.frequencyHz[p]).hz;
            EXPECT_LT(Relative(modes.frequencyHz[p], expected), 1e-10)
                << "mode " << p + 1 << ": " << modes.frequencyHz[p] << " Hz against " << expected;
            if (denseResolves) {
                const double fromDense = static_cast<double>(std::sqrt(dense.eigenvalues()(p)) /
                                                             (2 * std::numbers::pi_v<long double>));
                EXPECT_LT(Relative(modes.frequencyHz[p], fromDense), 1e-10)
                    << "mode " << p + 1 << ": " << modes.frequencyHz[p] << " Hz against Eigen's "
                    << fromDense;
            }

            Eigen::VectorXd phi(n);
            for (int g = 0; g < work->meshDofCount; ++g) {
                const int i = work->freeIndex[g];
                if (i >= 0) phi(i) = work->meshShape[p * work->meshDofCount + g];
            }
            const Eigen::MatrixXd Kd = K.cast<double>();
            const Eigen::MatrixXd Md = M.cast<double>();
            const Eigen::VectorXd Kphi = Kd * phi;
            // The refinement stops once a step moves the eigenvalue by 1e-10 or less, which leaves
            // the vector good to about that (measured residuals up to 3e-12 of ‖K‖·‖φ‖); a wrong
            // pair or a vector of another mode leaves residuals of order 1.
            EXPECT_LT((Kphi - omega * omega * (Md * phi)).norm() / (Kd.norm() * phi.norm()), 1e-10)
                << "mode " << p + 1;
        }
    }
}

// A shaft clamped in the middle is two identical halves: every eigenvalue is double. A Krylov
// method started from one vector sees one eigenvector per eigenvalue in exact arithmetic (the
// second grows from rounding only, and slowly), and a cut between the two of a pair leaves no gap
// to count at; either way every mode must still come out, each pair twice.
TEST(DenseSolver, DoubleEigenvaluesComeOutTwice) {
    BeamModel model = UniformShaft(0.1, 0.03);
    SetSupports(model, {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1});
    ExtendedModel extended = Steel();
    extended.theory = BeamTheory::Timoshenko;
    extended.subdivision = 4;
    for (const int count : {3, 4, 10}) {
        extended.modes = count;
        const Solved run = Analyse(model, extended);
        ASSERT_EQ(run.modes.modeCount, count);
        for (int p = 0; p < count; ++p) {
            const double expected =
                femtest::JudgeFrequency(*run.work, p + 1, run.modes.frequencyHz[p]).hz;
            EXPECT_LT(Relative(run.modes.frequencyHz[p], expected), 1e-10)
                << count << " modes, mode " << p + 1;
        }
        for (int p = 0; p + 1 < count; p += 2)
            EXPECT_LT(Relative(run.modes.frequencyHz[p + 1], run.modes.frequencyHz[p]), 1e-10);
    }
}

// ---------------------------------------------------------------------------------------------
// Extremes and reuse.

struct ExtremeCase {
    const char* name;
    void (*edit)(BeamModel&, ExtendedModel&);
    int expectedModes;          // −1: any number up to the modes asked for
    bool sectionsHeld = false;  // every section node clamped: shapes there are zero
};

class Extremes : public ::testing::TestWithParam<ExtremeCase> {};

// Finite, non-negative, ascending frequencies and finite unit shapes, or fewer modes; never a
// crash or a hang.
TEST_P(Extremes, GiveFiniteResultsOrFewerModes) {
    const ExtremeCase& c = GetParam();
    BeamModel model = UniformShaft(0.1, 0.03);
    model.supportType[0] = model.supportType[10] = 1;
    ExtendedModel extended = Steel();
    extended.theory = BeamTheory::Timoshenko;
    extended.modes = 10;
    extended.subdivision = 2;
    c.edit(model, extended);
    const Solved run = Analyse(model, extended);
    const RunModes& modes = run.modes;
    if (c.expectedModes >= 0) {
        EXPECT_EQ(modes.modeCount, c.expectedModes);
    }
    EXPECT_GE(modes.modeCount, 0);
    EXPECT_LE(modes.modeCount, extended.modes);
    for (int p = 0; p < modes.modeCount; ++p) {
        SCOPED_TRACE(::testing::Message() << "mode " << p + 1);
        EXPECT_TRUE(std::isfinite(modes.frequencyHz[p]));
        EXPECT_GE(modes.frequencyHz[p], p > 0 ? modes.frequencyHz[p - 1] : 0.0);
        double squares = 0.0;
        for (double v : modes.sectionShape[p]) {
            EXPECT_TRUE(std::isfinite(v));
            squares += v * v;
        }
        EXPECT_NEAR(squares, c.sectionsHeld ? 0.0 : 1.0, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Extremes,
    ::testing::Values(
        ExtremeCase{"NoSprings", [](BeamModel&, ExtendedModel&) {}, 10},
        ExtremeCase{"SpringsOf1e12NPerMm",
                    [](BeamModel& m, ExtendedModel& x) {
                        m.supportType.fill(0);
                        x.radialStiffness.fill(1e15);
                        x.tiltingStiffness.fill(1e15);
                    },
                    10},
        ExtremeCase{"BoreAHairBelowTheDiameter",
                    [](BeamModel&, ExtendedModel& x) { x.boreDiameter.fill(0.03 * (1 - 1e-9)); },
                    10},
        ExtremeCase{"SixtyFourSubElementsTenModes",
                    [](BeamModel&, ExtendedModel& x) { x.subdivision = 64; }, 10},
        ExtremeCase{"DensityOf1eMinus6", [](BeamModel&, ExtendedModel& x) { x.density = 1e-6; },
                    10},
        ExtremeCase{"DensityOf1eMinus6WithHeavyMass",
                    [](BeamModel& m, ExtendedModel& x) {
                        x.density = 1e-6;
                        m.nodeMass[5] = 1e6;
                    },
                    10},
        // The input rules do not let these through; the analysis still copes.
        ExtremeCase{"FreeFreeShaft", [](BeamModel& m, ExtendedModel&) { m.supportType.fill(0); },
                    10},
        ExtremeCase{"EveryNodeClampedOneElementEach",
                    [](BeamModel& m, ExtendedModel& x) {
                        m.supportType.fill(3);
                        x.subdivision = 1;
                    },
                    0},
        ExtremeCase{"EveryNodeClampedTwoSubElements",
                    [](BeamModel& m, ExtendedModel&) { m.supportType.fill(3); }, 10, true},
        ExtremeCase{"FewerDofsThanModes",
                    [](BeamModel& m, ExtendedModel& x) {
                        SetSupports(m, {3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 3});
                        x.subdivision = 1;
                    },
                    2},
        ExtremeCase{"InfiniteLengths",
                    [](BeamModel& m, ExtendedModel&) { m.elementLength.fill(1e300); }, -1},
        ExtremeCase{"NanStiffness",
                    [](BeamModel&, ExtendedModel& x) { x.radialStiffness[4] = std::nan(""); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The work arrays carry nothing from one run to the next: a run after others on other meshes
// and supports gives the bits of the same run on fresh arrays.
TEST(Reuse, LaterRunsDependOnlyOnTheirInputs) {
    BeamModel a = UniformShaft(0.1, 0.03);
    a.supportType[0] = a.supportType[10] = 1;
    BeamModel b = a;
    SetSupports(b, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExtendedModel xa = Steel();
    xa.subdivision = 4;
    xa.modes = 10;
    xa.radialStiffness[5] = 1e6;
    ExtendedModel xb = xa;
    xb.theory = BeamTheory::Timoshenko;
    xb.radialStiffness[5] = 0;

    const Solved fresh = Analyse(a, xa);
    ExtendedAnalysis work;
    RunModes modes;
    RunExtendedAnalysis(b, xb, work, modes);
    xb.subdivision = 9;
    RunExtendedAnalysis(b, xb, work, modes);
    RunExtendedAnalysis(a, xa, work, modes);
    ASSERT_EQ(modes.modeCount, fresh.modes.modeCount);
    for (int p = 0; p < modes.modeCount; ++p) {
        EXPECT_EQ(modes.frequencyHz[p], fresh.modes.frequencyHz[p]);
        for (int c = 0; c < 22; ++c)
            EXPECT_EQ(modes.sectionShape[p][c], fresh.modes.sectionShape[p][c]);
    }
}

}  // namespace
}  // namespace torvanel
