// Designs of other counts of sections than ten, run as a design is run (the form, the input
// rules, the whole calculation run): a shaft cut into more sections at its sub-element nodes is
// the same finite-element model, and a single element meets the closed forms of a uniform beam.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/read_inputs.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

constexpr double pi = std::numbers::pi;

double Relative(double actual, double expected) { return std::fabs(actual / expected - 1); }

std::unique_ptr<ProgramState> RunDesign(const InputForm& form) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = form;
    HeadlessHost host;
    RunCalculation(*state, host);
    return state;
}

// ---------------------------------------------------------------------------------------------
// Forty sections of 25 mm against ten of 100 mm with four sub-elements each: the same mesh, the
// same element matrices, every spring, disc and bearing on a node both designs share. What the
// two runs may differ by is the rounding of the lengths (25 mm against 100 mm / 4) and of sums
// taken in another order (measured: the same frequencies to the bit, shapes within 2e-16); a
// section's property read from the wrong entry, a node entry put on the wrong mesh node or the
// section nodes' shapes picked at the wrong stride differ by whole per cent.

struct TenSectionShaft {
    const char* name;
    std::array<const char*, 10> diameterMm;
    std::array<const char*, 10> boreMm;
};

const TenSectionShaft tenSectionShafts[] = {
    {"Uniform",
     {"20", "20", "20", "20", "20", "20", "20", "20", "20", "20"},
     {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"SteppedHollow",
     {"24", "30", "36", "40", "40", "38", "38", "32", "28", "22"},
     {"0", "0", "12", "12", "20", "20", "0", "0", "10", "0"}},
};

// The node entries of the ten-section design, each on node j (counted from 0); the forty-section
// design carries them on node 4j. Bearings on nodes 1 and 8 (an overhang each side), a soft
// radial spring at the left end and a tilting one at the right, discs with inertia on the spans
// and overhangs.
struct NodeEntries {
    std::array<int, 11> support{0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    std::array<const char*, 11> massKg{"0", "0", "0", "2.5", "0", "6", "0", "0", "0", "0", "1.5"};
    std::array<const char*, 11> inertiaKgM2{"0", "0", "0", "0.004", "0",    "0.02",
                                            "0", "0", "0", "0",     "0.002"};
    std::array<const char*, 11> radialNPerMm{"40", "0", "0", "0", "0", "0",
                                             "0",  "0", "0", "0", "0"};
    std::array<const char*, 11> tiltingNmPerRad{"0", "0", "0", "0", "0",  "0",
                                                "0", "0", "0", "0", "800"};
};

InputForm SplitShaftForm(const TenSectionShaft& shaft, int split, BeamTheory theory) {
    const NodeEntries nodes;
    InputForm form = StartupForm(10 * split);
    ModelOptions& options = form.m_modelOptions;
    for (int e = 0; e < 10 * split; ++e) {
        form.m_lengthText[e] = split == 4 ? "25" : "100";
        form.m_diameterText[e] = shaft.diameterMm[e / split];
        options.boreText[e] = shaft.boreMm[e / split];
    }
    for (int j = 0; j <= 10 * split; ++j) form.m_supportChoice[j] = 0;
    for (int j = 0; j <= 10; ++j) {
        form.m_supportChoice[j * split] = nodes.support[j];
        form.m_massText[j * split] = nodes.massKg[j];
        form.m_inertiaText[j * split] = nodes.inertiaKgM2[j];
        options.radialStiffnessText[j * split] = nodes.radialNPerMm[j];
        options.tiltingStiffnessText[j * split] = nodes.tiltingNmPerRad[j];
    }
    options.theory = theory;
    options.subdivision = split == 4 ? 1 : 4;
    options.modes = maxModes;
    return form;
}

class SplitSections : public ::testing::TestWithParam<TenSectionShaft> {};

TEST_P(SplitSections, FortySectionsEqualTenWithFourSubElementsEach) {
    for (const BeamTheory theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
        SCOPED_TRACE(theory == BeamTheory::Timoshenko ? "Timoshenko" : "Euler-Bernoulli");
        const auto ten = RunDesign(SplitShaftForm(GetParam(), 1, theory));
        const auto forty = RunDesign(SplitShaftForm(GetParam(), 4, theory));
        ASSERT_EQ(ten->model.elementCount, 10);
        ASSERT_EQ(forty->model.elementCount, 40);
        // The inputs as typed: none was replaced by the input rules.
        ASSERT_EQ(forty->model.supportType[4], 1);
        ASSERT_EQ(forty->extended.radialStiffness[0], 40e3);
        ASSERT_TRUE(ten->extended.inUse);
        ASSERT_EQ(ten->extendedAnalysis.freeDofCount, forty->extendedAnalysis.freeDofCount);
        const RunModes& a = ten->modes;
        const RunModes& b = forty->modes;
        ASSERT_EQ(a.modeCount, maxModes);
        ASSERT_EQ(b.modeCount, maxModes);
        for (int p = 0; p < maxModes; ++p) {
            SCOPED_TRACE(::testing::Message() << "mode " << p + 1);
            EXPECT_LT(Relative(b.frequencyHz[p], a.frequencyHz[p]), 1e-12)
                << b.frequencyHz[p] << " Hz against " << a.frequencyHz[p];
            // The two shapes are normalised over different sets of nodes, so they are compared
            // in the scale of the ten-section shape's largest entry, after the forty-section one
            // is brought to that scale on the same entry.
            int largest = 0;
            for (int c = 0; c < 22; ++c) {
                if (std::fabs(a.sectionShape[p][c]) > std::fabs(a.sectionShape[p][largest]))
                    largest = c;
            }
            const auto fortyEntry = [&](int c) { return b.sectionShape[p][8 * (c / 2) + c % 2]; };
            const double scale = a.sectionShape[p][largest] / fortyEntry(largest);
            // The sign rule picks the same sign where the largest deflection is a shared node's.
            for (int c = 0; c < 22; ++c) {
                EXPECT_LT(std::fabs(scale * fortyEntry(c) - a.sectionShape[p][c]),
                          1e-12 * std::fabs(a.sectionShape[p][largest]))
                    << "entry " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shafts, SplitSections, ::testing::ValuesIn(tenSectionShafts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// One uniform section of 1 m × Ø 20 mm, steel, on MaxSubdivision(1) = 64 sub-elements, against
// the closed forms of the uniform beam: ω = (βL)²·√(EI/(ρA·L⁴)) with βL the roots of
// cos βL·cosh βL = −1 (clamped–free) or nπ (pinned–pinned) under Euler–Bernoulli's theory; and
// between pinned ends Timoshenko's frequency equation (w = W sin kx, θ = Θ cos kx, k = nπ/L)
//   ρA·ρI·ω⁴ − (ρA(EIk² + κGA) + ρI·κGA·k²)·ω² + κGA·EI·k⁴ = 0,
// its lower root, with Cowper's κ = 6(1 + ν)/(7 + 6ν) of a solid circle.
//
// The Euler–Bernoulli element converges with the fourth power of the sub-element length h: the
// third mode (βh = 0.12 to 0.15) is within 3.3e-7 of the closed form at 64 sub-elements, and 32
// give sixteen times that (measured), so 1e-6 holds and a wrong length, area moment or mass is
// far outside. The Timoshenko element's error has an h² and an h⁴ part of like size on this
// slender beam (measured at 16, 32 and 64 sub-elements: 1.7e-4, 2.8e-5 and 6.1e-6 in mode 3),
// so one Richardson step leaves 1.3e-6; the check is on two steps over 16, 32 and 64, whose
// error is O(h⁶), and on the raw value to 1e-5. A wrong shear coefficient or rotary inertia
// moves these frequencies by 1e-3 or more.

enum class Ends { ClampedFree, PinnedPinned };

struct SingleElementCase {
    const char* name;
    BeamTheory theory;
    Ends ends;
};

constexpr double lengthM = 1.0;
constexpr double diameterM = 0.02;
constexpr double youngs = 2.1e11;
constexpr double density = 7850;
constexpr double poisson = 0.3;

std::array<double, 3> ClosedFormHz(const SingleElementCase& c) {
    const double area = pi * diameterM * diameterM / 4;
    const double areaMoment = pi * std::pow(diameterM, 4) / 64;
    const double EI = youngs * areaMoment;
    const double rhoA = density * area;
    std::array<double, 3> hz{};
    if (c.theory == BeamTheory::EulerBernoulli) {
        const std::array<double, 3> clampedFree{1.8751040687119611, 4.6940911329741745,
                                                7.8547574382376126};
        for (int n = 0; n < 3; ++n) {
            const double betaL = c.ends == Ends::ClampedFree ? clampedFree[n] : (n + 1) * pi;
            hz[n] = betaL * betaL * std::sqrt(EI / (rhoA * std::pow(lengthM, 4))) / (2 * pi);
        }
        return hz;
    }
    const double kappa = 6 * (1 + poisson) / (7 + 6 * poisson);
    const double kGA = kappa * youngs / (2 * (1 + poisson)) * area;
    const double rhoI = density * areaMoment;
    for (int n = 0; n < 3; ++n) {
        const double k = (n + 1) * pi / lengthM;
        const double a = rhoA * rhoI;
        const double b = rhoA * (EI * k * k + kGA) + rhoI * kGA * k * k;
        const double cc = kGA * EI * k * k * k * k;
        const double upper = (b + std::sqrt(b * b - 4 * a * cc)) / (2 * a);
        hz[n] = std::sqrt(cc / (a * upper)) / (2 * pi);  // the lower root without cancellation
    }
    return hz;
}

std::unique_ptr<ProgramState> RunSingleElement(const SingleElementCase& c, int subdivision) {
    InputForm form = StartupForm(1);
    form.m_lengthText[0] = "1000";
    form.m_diameterText[0] = "20";
    form.m_supportChoice =
        c.ends == Ends::ClampedFree ? std::vector<int>{3, 0} : std::vector<int>{1, 1};
    form.m_modelOptions.theory = c.theory;
    form.m_modelOptions.subdivision = subdivision;
    form.m_modelOptions.modes = 3;
    return RunDesign(form);
}

class SingleElement : public ::testing::TestWithParam<SingleElementCase> {};

TEST_P(SingleElement, FineMeshMeetsTheClosedForm) {
    const SingleElementCase& c = GetParam();
    const auto fine = RunSingleElement(c, 64);
    ASSERT_EQ(fine->model.elementCount, 1);
    ASSERT_EQ(fine->extendedAnalysis.subdivision, 64);
    ASSERT_EQ(fine->model.supportType[0], c.ends == Ends::ClampedFree ? 3 : 1);
    ASSERT_EQ(fine->modes.modeCount, 3);
    const std::array<double, 3> expected = ClosedFormHz(c);
    const auto coarse = RunSingleElement(c, 32);
    const auto coarser = RunSingleElement(c, 16);
    ASSERT_EQ(coarser->modes.modeCount, 3);
    ASSERT_EQ(coarse->modes.modeCount, 3);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(::testing::Message() << "mode " << n + 1 << ": " << fine->modes.frequencyHz[n]
                                          << " Hz against " << expected[n]);
        const double f = fine->modes.frequencyHz[n];
        // Consistent mass: a Ritz model never lies below the exact frequency.
        EXPECT_GT(f, expected[n] * (1 - 1e-12));
        if (c.theory == BeamTheory::EulerBernoulli) {
            EXPECT_LT(Relative(f, expected[n]), 1e-6);
            // Fourth order: halving the mesh cuts the error by about sixteen.
            const double ratio = (coarse->modes.frequencyHz[n] - expected[n]) / (f - expected[n]);
            EXPECT_NEAR(ratio, 16, 1);
        } else {
            const double f32 = coarse->modes.frequencyHz[n];
            const double f16 = coarser->modes.frequencyHz[n];
            const double once = (4 * f - f32) / 3;
            const double twice = (16 * once - (4 * f32 - f16) / 3) / 15;
            EXPECT_LT(Relative(twice, expected[n]), 1e-6);
            EXPECT_LT(Relative(f, expected[n]), 1e-5);
        }
    }
    // Between pinned ends both section nodes stay put: each shape is its two end slopes, of
    // equal size, opposite for the odd modes and alike for the even ones.
    if (c.ends == Ends::PinnedPinned) {
        for (int n = 0; n < 3; ++n) {
            const double* shape = fine->modes.sectionShape[n];
            EXPECT_EQ(shape[0], 0.0);
            EXPECT_EQ(shape[2], 0.0);
            EXPECT_NEAR(std::fabs(shape[1]), std::sqrt(0.5), 1e-9) << "mode " << n + 1;
            EXPECT_NEAR(shape[3], n % 2 == 0 ? -shape[1] : shape[1], 1e-9) << "mode " << n + 1;
            // The sign rule's fallback: the largest slope is positive.
            EXPECT_GT(std::max(shape[1], shape[3]), 0.0) << "mode " << n + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    UniformBeam, SingleElement,
    ::testing::Values(SingleElementCase{"EulerBernoulliClampedFree", BeamTheory::EulerBernoulli,
                                        Ends::ClampedFree},
                      SingleElementCase{"EulerBernoulliPinnedPinned", BeamTheory::EulerBernoulli,
                                        Ends::PinnedPinned},
                      SingleElementCase{"TimoshenkoPinnedPinned", BeamTheory::Timoshenko,
                                        Ends::PinnedPinned}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvanel
