#include "fem/band_eigen_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "fem/extended_analysis.h"
#include "fem/fem_cases.h"
#include "fem/sturm_count.h"
#include "run/calculation_run.h"
#include "sturm_judge.h"

namespace torvanel {
namespace {

// Every frequency against the exact eigenvalues of the assembled matrices. The tolerance is the
// issue's: 1e-8 of the frequency; the solver proves 1e-9 by its counts (its brackets lie
// 2e-9 of the eigenvalue on either side), so a frequency outside 1e-8 is a fault, not rounding.
constexpr double tolerance = 1e-8;

double Relative(double actual, double expected) { return std::fabs(actual / expected - 1); }

// Checks every mode of a run against the judge; returns the worst relative error.
double ExpectExact(const ExtendedAnalysis& work, const RunModes& modes, int modesAsked) {
    EXPECT_EQ(modes.modeCount, std::min(modesAsked, work.freeDofCount));
    EXPECT_LE(work.solver.relativeAccuracy(), tolerance)
        << "the counts could not prove the frequencies";
    double worst = 0.0;
    for (int p = 0; p < modes.modeCount; ++p) {
        const femtest::JudgedFrequency judged =
            femtest::JudgeFrequency(work, p + 1, modes.frequencyHz[p]);
        EXPECT_LT(judged.doubt, 1e-10) << "mode " << p + 1 << ": the judge's counts are in doubt";
        const double error = Relative(modes.frequencyHz[p], judged.hz);
        worst = std::max(worst, error);
        EXPECT_LT(error, tolerance)
            << "mode " << p + 1 << ": " << modes.frequencyHz[p] << " Hz against " << judged.hz;
    }
    return worst;
}

// ---------------------------------------------------------------------------------------------
// The designs found in use: a 1.33 mm element of Ø 102 mm among 20–460 mm elements, and soft
// springs beside stiff ones, where a factorisation of K in double lost the lowest modes (42.51
// instead of 37.195 Hz, 15 850 846 instead of 162.82 Hz, 7.2329941 instead of 7.2311 Hz).

struct FaultCase {
    const char* name;
    const char* file;  // in tests/designs
    int subdivision;   // 0: the design's own
    int modes;         // 0: the design's own
};

class FaultDesigns : public ::testing::TestWithParam<FaultCase> {};

// The run of a case's design with its sub-elements and modes; empty where the file does not read.
std::unique_ptr<ProgramState> RunCase(const FaultCase& c) {
    std::ifstream in(std::string(TORVANEL_DESIGNS_DIR) + "/" + c.file);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(text.str(), state->form);
    if (c.subdivision > 0) state->form.m_modelOptions.subdivision = c.subdivision;
    if (c.modes > 0) state->form.m_modelOptions.modes = c.modes;
    HeadlessHost host;
    RunCalculation(*state, host);
    return state;
}

TEST_P(FaultDesigns, FrequenciesAreTheMatricesOwn) {
    const FaultCase& c = GetParam();
    const std::unique_ptr<ProgramState> state = RunCase(c);
    ASSERT_TRUE(state != nullptr) << c.file;
    ASSERT_TRUE(state->extended.inUse);
    ExpectExact(state->extendedAnalysis, state->modes, state->form.m_modelOptions.modes);
}

// Against the exact discrete model (assembled in quadruple precision by the judge): every
// frequency lies within the accuracy the analysis states for it, and both within the issue's
// 1e-8, however ill-conditioned the matrices. Assembled in double, the rounding of a 1.04 mm
// element's stiffness (10¹⁹ N/m) beside soft springs moved the soft-spring design's mode 1 by
// 1.4e-6 (7.2311592 Hz against 7.2311492) while the analysis stated 1e-9, and the groove's by
// 1.1e-3 at 64 sub-elements (37.236 Hz against 37.195).
double ExpectWithinStatedAccuracy(const BeamModel& model, const ExtendedModel& extended,
                                  const RunModes& modes) {
    double worst = 0.0;
    for (int p = 0; p < modes.modeCount; ++p) {
        const femtest::JudgedFrequency exact =
            femtest::JudgeExactFrequency(model, extended, p + 1, modes.frequencyHz[p]);
        EXPECT_LT(exact.doubt, 1e-10) << "mode " << p + 1 << ": the judge's counts are in doubt";
        const double error = Relative(modes.frequencyHz[p], exact.hz);
        worst = std::max(worst, error);
        EXPECT_LE(error, modes.modeRelativeAccuracy[p])
            << "mode " << p + 1 << ": " << modes.frequencyHz[p] << " Hz against the exact "
            << exact.hz << ", stated accuracy " << modes.modeRelativeAccuracy[p];
        EXPECT_LE(modes.modeRelativeAccuracy[p], modes.relativeAccuracy) << "mode " << p + 1;
        EXPECT_LT(error, tolerance) << "mode " << p + 1 << ": " << modes.frequencyHz[p]
                                    << " Hz against the exact " << exact.hz;
        EXPECT_LE(modes.modeRelativeAccuracy[p], tolerance) << "mode " << p + 1;
    }
    return worst;
}

TEST_P(FaultDesigns, FrequenciesAreTheExactDiscreteModels) {
    const FaultCase& c = GetParam();
    const std::unique_ptr<ProgramState> state = RunCase(c);
    ASSERT_TRUE(state != nullptr) << c.file;
    ASSERT_TRUE(state->extended.inUse);
    ExpectWithinStatedAccuracy(state->model, state->extended, state->modes);
}

INSTANTIATE_TEST_SUITE_P(
    Found, FaultDesigns,
    ::testing::Values(FaultCase{"Groove", "wrong-frequencies-groove.json", 0, 0},
                      FaultCase{"GrooveEightSubElements", "wrong-frequencies-groove.json", 8, 0},
                      FaultCase{"GrooveFourModes", "wrong-frequencies-groove.json", 8, 4},
                      FaultCase{"GrooveSixteenSubElements", "wrong-frequencies-groove.json", 16, 2},
                      FaultCase{"GrooveTenModes", "wrong-frequencies-groove.json", 16, 10},
                      FaultCase{"GrooveFinestMesh", "wrong-frequencies-groove.json", 64, 3},
                      FaultCase{"ShortEndElement", "wrong-frequencies-2.json", 0, 0},
                      FaultCase{"ShortEndElementTenModes", "wrong-frequencies-2.json", 8, 10},
                      FaultCase{"SoftSpring", "precision-soft-spring.json", 0, 0},
                      FaultCase{"SoftSpringTenModes", "precision-soft-spring.json", 4, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// The soft-spring design's mode 1 as the exact discrete model has it (the 40-digit
// reference, 7.2311492 Hz), to the 1e-8.
TEST(PrecisionSoftSpring, FirstModeIsTheExactModels) {
    std::ifstream in(std::string(TORVANEL_DESIGNS_DIR) + "/precision-soft-spring.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(text.str(), state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    ASSERT_GE(state->modes.modeCount, 1);
    // The reference's eight digits leave ±0.5e-7 Hz, 7e-9 of it.
    EXPECT_NEAR(state->modes.frequencyHz[0], 7.2311492, 0.6e-7);
    EXPECT_LE(state->modes.relativeAccuracy, tolerance);
}

// The counts that confirm a set, one by one, on the groove's matrices (eight sub-elements, ten
// modes): just above and just below each eigenvalue of M·x = μ·K·x as the judge places it, the
// count must say how many lie above, in whatever precision it takes (in double, as in the
// factorisation that lost these modes, the counts are wrong here).
TEST(SturmCounter, CountsRightBesideEachEigenvalueOfTheGroove) {
    std::ifstream in(std::string(TORVANEL_DESIGNS_DIR) + "/wrong-frequencies-groove.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(text.str(), state->form);
    state->form.m_modelOptions.subdivision = 8;
    state->form.m_modelOptions.modes = 10;
    HeadlessHost host;
    RunCalculation(*state, host);
    const ExtendedAnalysis& work = state->extendedAnalysis;
    const BandEigenSolver& solver = work.solver;
    const int n = work.freeDofCount;
    ASSERT_EQ(solver.eigenvalueCount(), 10);
    SturmCounter counter;
    const double tau = BandEigenSolver::confirmTolerance;
    for (int k = 1; k <= 10; ++k) {
        const double hz = femtest::JudgeFrequency(work, k, state->modes.frequencyHz[k - 1]).hz;
        const double omega = 2 * std::numbers::pi * hz;
        const double mu = 1 / (omega * omega);
        const int pair = 10 - k;  // ascending in μ
        const double condition = EigenvalueCondition(
            work.massBand.data(), work.stiffnessBand.data(), n, extendedSuperDiagonals,
            solver.eigenvalue(pair), solver.eigenvector(pair));
        for (const double side : {-1.0, 1.0}) {
            double shift = mu * (1 + side * tau);
            const SturmCount count = counter.count(
                work.massBand.data(), work.massLow.data(), work.stiffnessBand.data(),
                work.stiffnessLow.data(), n, extendedSuperDiagonals, shift, tau / 16, condition);
            EXPECT_EQ(count.above, side > 0 ? k - 1 : k) << "mode " << k << ", side " << side;
            EXPECT_LE(count.error, tau / 16) << "mode " << k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Generated designs of the same kinds.

using femtest::Designs;

// Ten elements of 20–460 mm and Ø 30–90 mm, one or two of them 1–3 mm long and up to Ø 110 mm
// (a groove, a collar), sometimes a bore; held by bearings or by springs, with soft radial
// (1–10⁴ N/m) and tilting (10²–10⁵ N·m/rad) springs beside them; 1–16 sub-elements, either
// theory, 1–10 modes. Measured: with the counts skipped, three of these designs have a
// frequency off by more than 1e-8 (by 4.7e-7, 2.5e-6 and a factor of 10⁴); the counts send
// 15 of them to the bisection.
struct Design {
    BeamModel model;
    ExtendedModel extended;
};

// ordinary: the same kinds of shaft with every element 20–460 mm long, held by bearings, without
// springs. sections: the count of elements (1 … maxSections); ten give the designs this generator
// always gave, other counts the same kinds over their elements and nodes.
Design Generate(Designs& random, bool ordinary = false, int sections = 10) {
    Design d;
    BeamModel& model = d.model;
    ExtendedModel& extended = d.extended;
    const int subdivisions[] = {1, 2, 3, 5, 8, 16};
    model.elementCount = sections;
    model.nodeCount = sections + 1;
    extended.youngsModulus = 2.1e11;
    extended.density = 7850;
    extended.poissonRatio = 0.3;
    extended.theory = random.Below(2) ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
    // Within the limit of finite elements (sixteen each up to 125 sections).
    extended.subdivision = std::min(subdivisions[random.Below(6)], maxFiniteElements / sections);
    extended.modes = 1 + random.Below(10);
    for (int e = 0; e < sections; ++e) {
        model.elementLength[e] = random.Uniform(0.02, 0.46);
        model.elementDiameter[e] = random.Uniform(0.03, 0.09);
        if (random.Below(5) == 0)
            extended.boreDiameter[e] = random.Uniform(0.1, 0.8) * model.elementDiameter[e];
    }
    for (int s = 0; !ordinary && s < 1 + random.Below(2); ++s) {
        const int e = random.Below(sections);
        model.elementLength[e] = random.Uniform(0.001, 0.003);
        model.elementDiameter[e] = random.Uniform(0.08, 0.11);
        extended.boreDiameter[e] = 0;
    }
    for (int j = 0; j <= sections && !ordinary; ++j) {
        if (random.Below(4) == 0) extended.radialStiffness[j] = std::pow(10, random.Uniform(0, 4));
        if (random.Below(4) == 0) extended.tiltingStiffness[j] = std::pow(10, random.Uniform(2, 5));
        if (random.Below(5) == 0) model.nodeMass[j] = random.Uniform(0, 20);
    }
    // One of the first and one of the last nodes, up to four each, never the same.
    const int span = std::min(4, (sections + 1) / 2);
    const int first = random.Below(span);
    const int second = sections + 1 - span + random.Below(span);
    switch (random.Below(ordinary ? 2 : 3)) {
        case 0:
            model.supportType[first] = model.supportType[second] = 1;
            break;
        case 1:
            model.supportType[first] = 3;
            break;
        default:
            extended.radialStiffness[first] = std::pow(10, random.Uniform(5, 9));
            extended.radialStiffness[second] = std::pow(10, random.Uniform(5, 9));
            break;
    }
    return d;
}

TEST(GeneratedDesigns, FrequenciesAreTheMatricesOwn) {
    Designs random(25);
    double worst = 0.0;
    for (int design = 0; design < 36; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        const Design d = Generate(random);
        const BeamModel& model = d.model;
        const ExtendedModel& extended = d.extended;
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(model, extended, *work, modes);
        ASSERT_TRUE(work->stiffnessFactored);
        worst = std::max(worst, ExpectExact(*work, modes, extended.modes));
    }
    RecordProperty("worstRelativeError", std::to_string(worst));
}

TEST(GeneratedDesigns, FrequenciesAreTheExactDiscreteModels) {
    Designs random(31);
    double worst = 0.0;
    for (int design = 0; design < 24; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        const Design d = Generate(random);
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(d.model, d.extended, *work, modes);
        worst = std::max(worst, ExpectWithinStatedAccuracy(d.model, d.extended, modes));
    }
    RecordProperty("worstRelativeError", std::to_string(worst));
}

// The same kinds of design over every count of sections a design can have: a single element, a
// few, the 17 of a motor shaft, and up to 100, with counts drawn between. Every frequency lies
// within the accuracy the analysis states for it of the exact discrete model, and that within
// 1e-8 unless the analysis says otherwise (which the outputs then show). Measured over these 33
// designs (1 to 16 sub-elements, up to 3200 degrees of freedom): 5e-12 at worst, every stated
// accuracy 1.1e-9 or better.
TEST(GeneratedDesigns, AnyCountOfSectionsGivesTheExactDiscreteModels) {
    Designs random(26);
    std::vector<int> counts{1, 2, 3, 17, 40, 99, 100};
    for (int draw = 0; draw < 4; ++draw) counts.push_back(4 + random.Below(95));
    for (const int sections : counts) {
        for (int design = 0; design < 3; ++design) {
            SCOPED_TRACE(::testing::Message() << sections << " sections, design " << design);
            const Design d = Generate(random, false, sections);
            auto work = std::make_unique<ExtendedAnalysis>();
            RunModes modes;
            RunExtendedAnalysis(d.model, d.extended, *work, modes);
            ASSERT_EQ(modes.modeCount, std::min(d.extended.modes, work->freeDofCount));
            for (int p = 0; p < modes.modeCount; ++p) {
                const femtest::JudgedFrequency exact =
                    femtest::JudgeExactFrequency(d.model, d.extended, p + 1, modes.frequencyHz[p]);
                const double error = Relative(modes.frequencyHz[p], exact.hz);
                EXPECT_LT(exact.doubt, 1e-10) << "mode " << p + 1;
                EXPECT_LE(error, modes.modeRelativeAccuracy[p])
                    << "mode " << p + 1 << ": " << modes.frequencyHz[p] << " Hz against the exact "
                    << exact.hz;
                EXPECT_LE(modes.modeRelativeAccuracy[p], tolerance) << "mode " << p + 1;
            }
        }
    }
}

// The bound is no alarm on shafts of ordinary proportions: the outputs say nothing below 1e-8,
// and there the rounding of the matrices moves a frequency by 1e-13 or less.
TEST(GeneratedDesigns, OrdinaryShaftsStateFullAccuracy) {
    Designs random(32);
    for (int design = 0; design < 24; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        const Design d = Generate(random, true);
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(d.model, d.extended, *work, modes);
        ASSERT_GT(modes.modeCount, 0);
        EXPECT_LT(modes.relativeAccuracy, 1e-8);
        for (int p = 0; p < modes.modeCount; ++p)
            EXPECT_LT(modes.modeRelativeAccuracy[p] - 0.5 * work->solver.relativeAccuracy(), 1e-12)
                << "mode " << p + 1;
    }
}

// The same matrices posed the other way round, K·x = ω²·M·x for the smallest ω² (as the
// analysis poses them when K has no factor): the driver's reduction with M's factor resolves
// the lowest eigenvalues of an ill-conditioned K only against the largest, so here the counts
// must reject what the fast paths give and be exact enough to do so.
TEST(GeneratedDesigns, StiffnessOverMassGivesTheSameFrequencies) {
    Designs random(25);
    BandEigenSolver solver;
    for (int design = 0; design < 36; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        const Design d = Generate(random);
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(d.model, d.extended, *work, modes);
        const int count = modes.modeCount;
        solver.compute(work->stiffnessBand.data(), work->stiffnessLow.data(), work->massBand.data(),
                       work->massLow.data(), work->freeDofCount, extendedSuperDiagonals, count,
                       BandEigenSolver::Which::Smallest);
        ASSERT_EQ(solver.info(), BandEigenSolver::Status::Success);
        ASSERT_EQ(solver.eigenvalueCount(), count);
        for (int p = 0; p < count; ++p) {
            const double hz = std::sqrt(solver.eigenvalue(p)) / (2 * std::numbers::pi);
            const double judged = femtest::JudgeFrequency(*work, p + 1, hz).hz;
            EXPECT_LT(Relative(hz, judged), tolerance)
                << "mode " << p + 1 << ": " << hz << " Hz against " << judged;
        }
    }
}

// The last resort on its own, on the groove and a dozen generated designs: bisection on the
// counts and inverse iteration give the judge's frequencies and vectors that solve the problem.
TEST(Bisection, GivesTheMatricesOwnPairs) {
    Designs random(7);
    BandEigenSolver solver;
    for (int design = 0; design < 12; ++design) {
        SCOPED_TRACE(::testing::Message() << "design " << design);
        const Design d = Generate(random);
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(d.model, d.extended, *work, modes);
        const int n = work->freeDofCount;
        const int count = modes.modeCount;
        solver.computeByBisection(work->massBand.data(), work->massLow.data(),
                                  work->stiffnessBand.data(), work->stiffnessLow.data(), n,
                                  extendedSuperDiagonals, count, BandEigenSolver::Which::Largest);
        ASSERT_EQ(solver.info(), BandEigenSolver::Status::Success);
        ASSERT_EQ(solver.eigenvalueCount(), count);
        EXPECT_LE(solver.relativeAccuracy(), 1e-11);
        for (int p = 0; p < count; ++p) {
            const int r = count - 1 - p;
            const double mu = solver.eigenvalue(r);
            const double hz = 1 / (2 * std::numbers::pi * std::sqrt(mu));
            const double judged = femtest::JudgeFrequency(*work, p + 1, hz).hz;
            EXPECT_LT(Relative(hz, judged), 1e-10) << "mode " << p + 1;
            // M·x − μ·K·x against the sizes of its terms; K-normalised (xᵀKx in quadruple
            // precision: in double its cancellation would leave 1e-4 on the groove).
            const double* x = solver.eigenvector(r);
            double residual = 0.0;
            double size = 0.0;
            __float128 energy = 0;
            for (int i = 0; i < n; ++i) {
                double mx = 0.0;
                double kx = 0.0;
                __float128 exactKx = 0;
                double scale = 0.0;
                for (int j = std::max(0, i - 3); j <= std::min(n - 1, i + 3); ++j) {
                    const double m = ExtendedBandEntry(work->massBand, i, j);
                    const double k = ExtendedBandEntry(work->stiffnessBand, i, j);
                    mx += m * x[j];
                    kx += k * x[j];
                    exactKx += (__float128(k) + ExtendedBandEntry(work->stiffnessLow, i, j)) *
                               __float128(x[j]);
                    scale += (std::fabs(m) + mu * std::fabs(k)) * std::fabs(x[j]);
                }
                residual = std::max(residual, std::fabs(mx - mu * kx));
                size = std::max(size, scale);
                energy += __float128(x[i]) * exactKx;
            }
            EXPECT_LT(residual, 1e-9 * size) << "mode " << p + 1;
            EXPECT_NEAR(static_cast<double>(energy), 1.0, 1e-12) << "mode " << p + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The counts themselves, where a solver started from one vector sees too little.

// A symmetric band problem A·x = λ·x (B = I) of two identical, uncoupled halves: every
// eigenvalue is double. Lanczos from one start vector sees one vector of each double eigenvalue
// (the halves' Krylov sequences are the same polynomial in the same matrix), so it settles on
// pairs that are each right but skip the second copies; only the counts see that. Every count
// asked for, 1 to 10, the largest and the smallest: each eigenvalue exactly as often as it is.
TEST(SturmCounts, DoubleEigenvaluesOfTwoIdenticalHalves) {
    constexpr int half = 40;
    constexpr int n = 2 * half;
    constexpr int kd = 1;
    std::vector<double> a(static_cast<std::size_t>(kd + 1) * n, 0.0);
    std::vector<double> b(a.size(), 0.0);
    // Each half a chain of springs: 2 on the diagonal, −1 beside it, so that its eigenvalues
    // are 2 − 2·cos(kπ/(half + 1)), k = 1 … half, all distinct within a half.
    for (int j = 0; j < n; ++j) {
        a[static_cast<std::size_t>(kd + j * (kd + 1))] = 2.0;
        b[static_cast<std::size_t>(kd + j * (kd + 1))] = 1.0;
        if (j % half != 0) a[static_cast<std::size_t>(j * (kd + 1))] = -1.0;
    }
    std::vector<double> spectrum;
    for (int k = 1; k <= half; ++k) {
        const double value = 2 - 2 * std::cos(k * std::numbers::pi / (half + 1));
        spectrum.push_back(value);
        spectrum.push_back(value);
    }
    std::sort(spectrum.begin(), spectrum.end());
    BandEigenSolver solver;
    for (const bool bisection : {false, true})
        for (const auto which :
             {BandEigenSolver::Which::Largest, BandEigenSolver::Which::Smallest}) {
            for (int count = 1; count <= 10; ++count) {
                SCOPED_TRACE(
                    ::testing::Message()
                    << count
                    << (which == BandEigenSolver::Which::Largest ? " largest" : " smallest")
                    << (bisection ? ", bisection" : ""));
                if (bisection) {
                    solver.computeByBisection(a.data(), b.data(), n, kd, count, which);
                } else {
                    solver.compute(a.data(), b.data(), n, kd, count, which);
                }
                ASSERT_EQ(solver.info(), BandEigenSolver::Status::Success);
                ASSERT_EQ(solver.eigenvalueCount(), count);
                const int first = which == BandEigenSolver::Which::Largest ? n - count : 0;
                for (int r = 0; r < count; ++r) {
                    // The eigenvalues of these small integers' matrix are known to the last bits;
                    // the counts prove 2e-9.
                    EXPECT_NEAR(solver.eigenvalue(r), spectrum[static_cast<std::size_t>(first + r)],
                                2e-9 * spectrum[static_cast<std::size_t>(first + r)])
                        << "pair " << r;
                }
                // The vectors of a double eigenvalue span its space: B-orthonormal.
                for (int r = 0; r < count; ++r) {
                    for (int q = 0; q <= r; ++q) {
                        double dot = 0.0;
                        for (int i = 0; i < n; ++i)
                            dot += solver.eigenvector(r)[i] * solver.eigenvector(q)[i];
                        EXPECT_NEAR(dot, q == r ? 1.0 : 0.0, 1e-8) << "pairs " << q << ", " << r;
                    }
                }
            }
        }
}

// A symmetric stepped shaft clamped in the middle is two identical halves (mirror images): its
// eigenvalues are double. Every number of modes 1 to 10, both theories, against the judge, and
// every mode's partner equal to it.
TEST(SturmCounts, ShaftClampedInTheMiddleGivesEachModeTwice) {
    BeamModel model;
    model.elementCount = 10;
    model.nodeCount = 11;
    const double lengths[] = {0.08, 0.12, 0.1, 0.05, 0.15};
    const double diameters[] = {0.03, 0.05, 0.04, 0.06, 0.035};
    for (int e = 0; e < 5; ++e) {
        model.elementLength[e] = model.elementLength[9 - e] = lengths[e];
        model.elementDiameter[e] = model.elementDiameter[9 - e] = diameters[e];
    }
    model.supportType[0] = model.supportType[10] = 1;
    model.supportType[5] = 3;
    ExtendedModel extended;
    extended.youngsModulus = 2.1e11;
    extended.density = 7850;
    extended.poissonRatio = 0.3;
    extended.subdivision = 3;
    for (const auto theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
        extended.theory = theory;
        for (int count = 1; count <= 10; ++count) {
            SCOPED_TRACE(::testing::Message()
                         << count << " modes, theory " << static_cast<int>(theory));
            extended.modes = count;
            auto work = std::make_unique<ExtendedAnalysis>();
            RunModes modes;
            RunExtendedAnalysis(model, extended, *work, modes);
            ExpectExact(*work, modes, count);
            for (int p = 0; p + 1 < modes.modeCount; p += 2)
                EXPECT_LT(Relative(modes.frequencyHz[p + 1], modes.frequencyHz[p]), 1e-8)
                    << "mode " << p + 1;
        }
    }
}

// The same halves joined by a node free to move: a symmetric shaft on three bearings. Its modes
// are those of a half, antisymmetric (the middle bearing's node turns), and symmetric ones, each
// once; where they come close the counts must keep them apart and in order.
TEST(SturmCounts, SymmetricShaftOnThreeBearings) {
    BeamModel model;
    model.elementCount = 10;
    model.nodeCount = 11;
    for (int e = 0; e < 10; ++e) {
        model.elementLength[e] = 0.1;
        model.elementDiameter[e] = e == 4 || e == 5 ? 0.06 : 0.04;
    }
    model.supportType[0] = model.supportType[5] = model.supportType[10] = 1;
    ExtendedModel extended;
    extended.youngsModulus = 2.1e11;
    extended.density = 7850;
    extended.poissonRatio = 0.3;
    extended.theory = BeamTheory::Timoshenko;
    extended.subdivision = 4;
    for (int count = 1; count <= 10; ++count) {
        SCOPED_TRACE(::testing::Message() << count << " modes");
        extended.modes = count;
        auto work = std::make_unique<ExtendedAnalysis>();
        RunModes modes;
        RunExtendedAnalysis(model, extended, *work, modes);
        ExpectExact(*work, modes, count);
    }
}

}  // namespace
}  // namespace torvanel
