// The spinning shaft: Campbell lines against a closed form, a dense solver of the linearised
// problem and the symmetry of a centre disc; lines that cross keep their modes; the critical
// speeds against the lines; the disc helper.

#include "rotor/campbell.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/read_model_options.h"
#include "rotor/disc.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using Edit = std::function<void(InputForm&)>;

const double pi = std::atan(1.0) * 4.0;

// A design run through the calculation, then its Campbell diagram over the design's speeds (or
// `range` where given).
struct Rotor {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    SpeedRange range;
    RotorAnalysis work;
    CampbellDiagram diagram;

    explicit Rotor(const Edit& edit) {
        InitialiseProgram(*state);
        edit(state->form);
        HeadlessHost host;
        RunCalculation(*state, host);
        const RunModes& modes = state->modes;
        ReadSpeedOptions(state->form.m_speedOptions, modes.frequencyHz[modes.modeCount - 1], range);
        Compute();
    }
    void Compute() { ComputeCampbell(state->model, state->extended, range, work, diagram); }

    const CampbellLine& Line(int mode, Whirl whirl) const {
        return diagram.lines[static_cast<std::size_t>(2 * (mode - 1) + (whirl == Whirl::Backward))];
    }
};

double Relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// A rigid disc (mass m, diametral inertia Id, polar inertia Ip) at the free end of a clamped
// shaft of length L and bending stiffness EI whose own mass is negligible. The tip's stiffness is
// EI/L³·[12, −6L; −6L, 4L²], so a whirl ω at spin Ω (forward s = +1, backward −1) satisfies
//   (k11 − ω²m)(k22 − ω²Id + sωΩIp) − k12² = 0,
// a quartic in ω with two positive roots per direction; found by bisection on its sign changes.
std::vector<double> DiscOnMasslessCantilever(double EI, double L, double m, double Id, double Ip,
                                             double spin, double s) {
    const long double k11 = 12 * EI / (L * L * L);
    const long double k12 = -6 * EI / (L * L);
    const long double k22 = 4 * EI / L;
    const auto f = [&](long double w) {
        return (k11 - w * w * m) * (k22 - w * w * Id + s * w * spin * Ip) - k12 * k12;
    };
    std::vector<double> roots;
    long double lo = 1e-3L;
    for (long double hi = lo * 1.01L; hi < 1e6L; lo = hi, hi *= 1.01L) {
        if ((f(lo) > 0) == (f(hi) > 0)) continue;
        long double a = lo, b = hi;
        for (int i = 0; i < 200; ++i) {
            const long double c = (a + b) / 2;
            ((f(a) > 0) == (f(c) > 0) ? a : b) = c;
        }
        roots.push_back(static_cast<double>((a + b) / 2));
    }
    return roots;
}

TEST(Campbell, DiscOnNearlyMasslessCantileverFollowsTheTwoDegreeOfFreedomSolution) {
    // Steel shaft of 1 m, Ø 20 mm, with a density of 1e-6 kg/m³: its mass (3e-10 kg) changes the
    // disc's frequencies by about that fraction, far below the tolerance.
    const double m = 5.0, Id = 0.0125, Ip = 0.025;
    const Rotor rotor([&](InputForm& form) {
        form.m_supportChoice = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        form.m_modelOptions.densityText = "0.000001";
        form.m_modelOptions.modes = 2;
        form.m_massText[10] = "5.00";
        form.m_inertiaText[10] = "0.0125";
        form.m_modelOptions.polarInertiaText[10] = "0.025";
        form.m_speedOptions.toText = "30000";
        form.m_speedOptions.count = 7;
    });
    const double EI = 210e9 * pi * std::pow(0.02, 4) / 64;
    ASSERT_EQ(rotor.diagram.lines.size(), 4u);
    for (std::size_t i = 0; i < rotor.diagram.speedRpm.size(); ++i) {
        const double spin = rotor.diagram.speedRpm[i] * 2 * pi / 60;
        for (const Whirl whirl : {Whirl::Forward, Whirl::Backward}) {
            const std::vector<double> exact = DiscOnMasslessCantilever(
                EI, 1.0, m, Id, Ip, spin, whirl == Whirl::Forward ? 1.0 : -1.0);
            ASSERT_EQ(exact.size(), 2u);
            for (int mode = 1; mode <= 2; ++mode) {
                const double hz = rotor.Line(mode, whirl).frequencyHz[i];
                EXPECT_LT(Relative(hz * 2 * pi, exact[static_cast<std::size_t>(mode - 1)]), 1e-6)
                    << "speed " << rotor.diagram.speedRpm[i] << " mode " << mode << " "
                    << WhirlName(whirl);
            }
        }
    }
    // Ip > Id: the forward tilting whirl outruns the disc's two degrees of freedom at every
    // speed, but in the shaft model it meets a mode of the (nearly massless, so very stiff)
    // shaft far above the range and crosses the running speed there.
    const auto tilting = std::find_if(
        rotor.diagram.criticalSpeeds.begin(), rotor.diagram.criticalSpeeds.end(),
        [](const CriticalSpeed& c) { return c.mode == 2 && c.whirl == Whirl::Forward; });
    ASSERT_NE(tilting, rotor.diagram.criticalSpeeds.end());
    EXPECT_TRUE(tilting->reachable);
    EXPECT_TRUE(tilting->aboveRange);
    EXPECT_GT(tilting->speedRpm, 1000 * rotor.range.toRpm);
}

// A shaft without polar inertia has no gyroscopic term with Euler–Bernoulli elements: every
// line is flat at the run's frequency at rest, and each meets 1× at 60 × that frequency.
TEST(Campbell, WithoutPolarInertiaTheLinesAreTheFrequenciesAtRest) {
    const Rotor rotor([](InputForm& form) {
        form.m_modelOptions.modes = 4;
        form.m_modelOptions.subdivision = 2;
        form.m_massText[4] = "2.5";
        form.m_inertiaText[4] = "0.01";
    });
    const RunModes& rest = rotor.state->modes;
    ASSERT_EQ(rotor.diagram.lines.size(), 8u);
    for (const CampbellLine& line : rotor.diagram.lines) {
        for (const double hz : line.frequencyHz)
            EXPECT_LT(Relative(hz, rest.frequencyHz[static_cast<std::size_t>(line.mode - 1)]),
                      1e-12);
    }
    // Inside the default range (to 1.2 × 60 × the fourth frequency) every line meets 1×.
    ASSERT_EQ(rotor.diagram.criticalSpeeds.size(), 8u);
    for (const CriticalSpeed& c : rotor.diagram.criticalSpeeds) {
        EXPECT_LT(Relative(c.speedRpm, 60 * rest.frequencyHz[static_cast<std::size_t>(c.mode - 1)]),
                  1e-9);
        EXPECT_FALSE(c.marginPercent.has_value());
    }
    EXPECT_FALSE(rotor.diagram.clear.has_value());
}

// A disc at mid-span of a symmetric shaft does not tilt in the first mode: that line stays flat,
// while the second (antisymmetric) mode splits.
TEST(Campbell, MidSpanDiscLeavesTheFirstModeFlat) {
    for (const BeamTheory theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
        const Rotor rotor([&](InputForm& form) {
            form.m_modelOptions.theory = theory;
            form.m_modelOptions.subdivision = 2;
            for (std::string& d : form.m_diameterText) d = "30";
            form.m_massText[5] = "10";
            form.m_inertiaText[5] = "0.05";
            form.m_modelOptions.polarInertiaText[5] = "0.1";
        });
        const double rest = rotor.Line(1, Whirl::Forward).frequencyHz.front();
        for (const Whirl whirl : {Whirl::Forward, Whirl::Backward}) {
            if (theory == BeamTheory::EulerBernoulli) {
                for (const double hz : rotor.Line(1, whirl).frequencyHz)
                    EXPECT_LT(Relative(hz, rest), 1e-9);
            }
        }
        // The shaft's own gyroscopic term (Timoshenko) moves the first line, but only a little;
        // the antisymmetric second mode splits by far more.
        const auto spread = [&](int mode) {
            return Relative(rotor.Line(mode, Whirl::Forward).frequencyHz.back(),
                            rotor.Line(mode, Whirl::Backward).frequencyHz.back());
        };
        EXPECT_LT(spread(1), 1e-2);
        EXPECT_GT(spread(2), 0.2);
    }
}

// A centre disc with a large polar inertia on soft bearings, four modes up to 20000 1/min: the
// falling backward line of mode 4 crosses the flat one of mode 3.
void CentreDiscOnSoftBearings(InputForm& form) {
    form.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::string& d : form.m_diameterText) d = "40";
    form.m_modelOptions.radialStiffnessText[0] = "1000";
    form.m_modelOptions.radialStiffnessText[10] = "1000";
    form.m_massText[5] = "20";
    form.m_inertiaText[5] = "1.00";
    form.m_modelOptions.polarInertiaText[5] = "2.00";
    form.m_modelOptions.modes = 4;
    form.m_speedOptions.toText = "20000";
}

// A centre disc with a large polar inertia on soft bearings: the falling backward line of the
// antisymmetric bending mode (4) crosses the flat one of the symmetric mode (3), in which the
// disc does not tilt. Followed by their shapes each keeps its mode across the crossing; and
// mode 4's line meets 1× below mode 3's, so its critical speed is the third by rank but carries
// mode 4.
TEST(Campbell, CrossingLinesOfOneWhirlKeepTheirModes) {
    const Rotor rotor(CentreDiscOnSoftBearings);
    const std::vector<double>& third = rotor.Line(3, Whirl::Backward).frequencyHz;
    const std::vector<double>& fourth = rotor.Line(4, Whirl::Backward).frequencyHz;
    for (const double hz : third) EXPECT_LT(Relative(hz, third.front()), 1e-9);
    EXPECT_GT(fourth.front(), third.front());
    EXPECT_LT(fourth.back(), third.back());

    std::vector<const CriticalSpeed*> backward;
    for (const CriticalSpeed& c : rotor.diagram.criticalSpeeds)
        if (c.whirl == Whirl::Backward) backward.push_back(&c);
    ASSERT_GE(backward.size(), 4u);
    EXPECT_EQ(backward[2]->mode, 4);
    EXPECT_EQ(backward[3]->mode, 3);
    EXPECT_LT(Relative(backward[3]->speedRpm, 60 * third.front()), 1e-9);
}

// The same crossing lines followed on few speeds and on many: each line has the same values at
// the speeds both grids share, and the critical speeds carry the same modes. A coarse step
// across the crossing must not hand a line to the other mode.
TEST(Campbell, CrossingLinesAreTheSameOnFewAndManySpeeds) {
    const auto crossing = [](int count) {
        return [count](InputForm& form) {
            CentreDiscOnSoftBearings(form);
            form.m_speedOptions.count = count;
        };
    };
    const Rotor many(crossing(401));
    for (const int count : {2, 3, 5}) {
        const Rotor few(crossing(count));
        ASSERT_EQ(few.diagram.lines.size(), many.diagram.lines.size());
        for (std::size_t i = 0; i < few.diagram.speedRpm.size(); ++i) {
            const std::size_t j = i * 400 / static_cast<std::size_t>(count - 1);
            ASSERT_DOUBLE_EQ(few.diagram.speedRpm[i], many.diagram.speedRpm[j]);
            for (std::size_t l = 0; l < few.diagram.lines.size(); ++l) {
                EXPECT_LT(Relative(few.diagram.lines[l].frequencyHz[i],
                                   many.diagram.lines[l].frequencyHz[j]),
                          1e-9)
                    << count << " speeds, mode " << few.diagram.lines[l].mode << " "
                    << WhirlName(few.diagram.lines[l].whirl) << " at " << few.diagram.speedRpm[i];
            }
        }
        ASSERT_EQ(few.diagram.criticalSpeeds.size(), many.diagram.criticalSpeeds.size());
        for (std::size_t k = 0; k < few.diagram.criticalSpeeds.size(); ++k) {
            EXPECT_EQ(few.diagram.criticalSpeeds[k].mode, many.diagram.criticalSpeeds[k].mode);
            EXPECT_EQ(few.diagram.criticalSpeeds[k].whirl, many.diagram.criticalSpeeds[k].whirl);
        }
    }
}

// A fan shaft on two bearings with an overhung disc and a middle one, Timoshenko elements.
void FanShaft(InputForm& form) {
    form.m_modelOptions.theory = BeamTheory::Timoshenko;
    form.m_modelOptions.subdivision = 4;
    form.m_modelOptions.modes = 4;
    for (std::string& d : form.m_diameterText) d = "40";
    form.m_supportChoice = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    form.m_massText[10] = "8.00";
    form.m_inertiaText[10] = "0.06";
    form.m_modelOptions.polarInertiaText[10] = "0.1";
    form.m_massText[5] = "5.00";
    form.m_inertiaText[5] = "0.02";
    form.m_modelOptions.polarInertiaText[5] = "0.04";
}

// Each critical speed solved directly is where its line meets 1×: the line computed at that
// speed (a range of two speeds starting there) has the frequency speed/60.
TEST(Campbell, DirectCriticalSpeedsAreWhereTheirLinesMeetTheRunningSpeed) {
    Rotor rotor(FanShaft);
    // A copy: each Compute() below rewrites the diagram.
    const std::vector<CriticalSpeed> criticalSpeeds = rotor.diagram.criticalSpeeds;
    ASSERT_GE(criticalSpeeds.size(), 4u);
    for (const CriticalSpeed& critical : criticalSpeeds) {
        ASSERT_TRUE(critical.reachable);
        rotor.range.fromRpm = critical.speedRpm;
        rotor.range.toRpm = critical.speedRpm * (1 + 1e-9);
        rotor.range.count = 2;
        rotor.Compute();
        const double hz = rotor.Line(critical.mode, critical.whirl).frequencyHz.front();
        EXPECT_LT(Relative(hz * 60, critical.speedRpm), 1e-6)
            << "mode " << critical.mode << " " << WhirlName(critical.whirl);
    }
}

// The margins and the verdict against an operating range, and the forward critical speeds of a
// map, which are the diagram's own.
TEST(Campbell, MarginsAndVerdictFollowTheOperatingRange) {
    Rotor rotor([](InputForm& form) {
        FanShaft(form);
        form.m_speedOptions.operatingFromText = "3000";
        form.m_speedOptions.operatingToText = "3600";
    });
    const SpeedRange& range = rotor.range;
    ASSERT_TRUE(range.hasOperatingRange);
    bool allClear = true;
    for (const CriticalSpeed& c : rotor.diagram.criticalSpeeds) {
        ASSERT_TRUE(c.marginPercent.has_value());
        const double expected = c.speedRpm < 3000   ? 100 * (3000 - c.speedRpm) / 3000
                                : c.speedRpm > 3600 ? 100 * (c.speedRpm - 3600) / 3600
                                                    : 0.0;
        EXPECT_DOUBLE_EQ(*c.marginPercent, expected);
        EXPECT_EQ(*c.clear, expected >= 15 && !c.insideOperatingRange);
        if (c.whirl == Whirl::Forward) allClear = allClear && *c.clear;
    }
    ASSERT_TRUE(rotor.diagram.clear.has_value());
    EXPECT_EQ(*rotor.diagram.clear, allClear);

    std::vector<double> forward;
    for (const CriticalSpeed& c : rotor.diagram.criticalSpeeds)
        if (c.whirl == Whirl::Forward && !c.aboveRange) forward.push_back(c.speedRpm);
    const std::vector<double> map =
        ForwardCriticalSpeeds(rotor.state->model, rotor.state->extended, 10, rotor.work);
    ASSERT_GE(map.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) EXPECT_LT(Relative(map[i], forward[i]), 1e-12);
}

TEST(Campbell, OperatingMarginTable) {
    SpeedRange range;
    range.hasOperatingRange = true;
    range.operatingFromRpm = 2000;
    range.operatingToRpm = 4000;
    EXPECT_DOUBLE_EQ(*OperatingMarginPercent(1500, range), 25.0);
    EXPECT_DOUBLE_EQ(*OperatingMarginPercent(2000, range), 0.0);
    EXPECT_DOUBLE_EQ(*OperatingMarginPercent(3000, range), 0.0);
    EXPECT_DOUBLE_EQ(*OperatingMarginPercent(5000, range), 25.0);
    range.hasOperatingRange = false;
    EXPECT_FALSE(OperatingMarginPercent(5000, range).has_value());
}

// The linearised first-order problem of the forward whirl, ω·[φ; ψ] = [s·ψ; M⁻¹(K·φ + Ω·G·s·ψ)/s]
// with ψ = ω·φ/s: its positive eigenvalues are the forward, its negative ones the negated
// backward whirl frequencies. The scale s balances the blocks; and the dense solver works in
// extended precision, since in double the highest frequencies of a fine mesh (10⁴ times the
// lowest) cost the lowest ones up to 1e-8 of their value.
using Dense = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
std::vector<long double> LinearisedWhirls(const RotorAnalysis& work, double spin) {
    const ExtendedAnalysis& a = work.extended;
    const int n = a.freeDofCount;
    Dense K(n, n), M(n, n), G(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            K(i, j) = static_cast<long double>(ExtendedBandEntry(a.stiffnessBand, i, j)) +
                      ExtendedBandEntry(a.stiffnessLow, i, j);
            M(i, j) = static_cast<long double>(ExtendedBandEntry(a.massBand, i, j)) +
                      ExtendedBandEntry(a.massLow, i, j);
            G(i, j) = ExtendedBandEntry(work.gyroscopicBand, i, j);
        }
    }
    const Eigen::LDLT<Dense> mass(M);
    const Dense mk = mass.solve(K);
    const Dense mg = mass.solve(G);
    const long double s = std::sqrt(mk.diagonal().cwiseAbs().maxCoeff());
    Dense A = Dense::Zero(2 * n, 2 * n);
    A.topRightCorner(n, n) = s * Dense::Identity(n, n);
    A.bottomLeftCorner(n, n) = mk / s;
    A.bottomRightCorner(n, n) = static_cast<long double>(spin) * mg;
    const Eigen::EigenSolver<Dense> solver(A, false);
    std::vector<long double> values;
    for (const auto& v : solver.eigenvalues()) values.push_back(v.real());
    return values;
}

// Generated rotors (theory, mesh, bearings, discs drawn at random): every line's frequency at
// several speeds is an eigenvalue of the linearised problem to 1e-9.
TEST(Campbell, AgreesWithADenseSolverOfTheLinearisedProblem) {
    std::mt19937 random(20261216);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    double worst = 0.0;
    for (int design = 0; design < 12; ++design) {
        Rotor rotor([&](InputForm& form) {
            ModelOptions& options = form.m_modelOptions;
            options.theory = design % 2 ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
            options.subdivision = 1 + design % 3;
            options.modes = 3 + design % 4;
            for (std::string& d : form.m_diameterText) d = std::to_string(uniform(20, 60));
            for (std::string& l : form.m_lengthText) l = std::to_string(uniform(40, 120));
            form.m_supportChoice = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            if (design % 3 == 0) {
                form.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                options.radialStiffnessText[1] = std::to_string(uniform(1e3, 1e5));
                options.radialStiffnessText[9] = std::to_string(uniform(1e3, 1e5));
            }
            for (int disc = 0; disc < 2; ++disc) {
                const std::size_t node = static_cast<std::size_t>(uniform(0, 10.99));
                const DiscInertia d = ThickDisc(uniform(0.1, 0.4), 0.04, uniform(0.01, 0.08), 7850);
                form.m_massText[node] = std::to_string(d.mass);
                form.m_inertiaText[node] = std::to_string(d.diametralInertia);
                options.polarInertiaText[node] = std::to_string(d.polarInertia);
            }
            form.m_speedOptions.count = 5;
        });
        ASSERT_FALSE(rotor.diagram.lines.empty()) << "design " << design;
        for (std::size_t i = 0; i < rotor.diagram.speedRpm.size(); ++i) {
            const double spin = rotor.diagram.speedRpm[i] * 2 * pi / 60;
            const std::vector<long double> whirls = LinearisedWhirls(rotor.work, spin);
            for (const CampbellLine& line : rotor.diagram.lines) {
                const double omega = line.frequencyHz[i] * 2 * pi;
                const double sign = line.whirl == Whirl::Forward ? 1.0 : -1.0;
                double nearest = HUGE_VAL;
                for (const long double w : whirls)
                    nearest = std::min(nearest, Relative(static_cast<double>(sign * w), omega));
                worst = std::max(worst, nearest);
                EXPECT_LT(nearest, 1e-9)
                    << "design " << design << " speed " << rotor.diagram.speedRpm[i] << " mode "
                    << line.mode << " " << WhirlName(line.whirl);
            }
        }
    }
    std::printf("largest relative difference: %.3g\n", worst);
}

// The shaft's own gyroscopic term, without any disc: with Timoshenko's theory each element adds
// its polar inertia 2ρI per length through the rotation field of its rotary inertia,
//   G = 2ρI/(30L(1+Φ)²)·[36, (3−15Φ)L, −36, (3−15Φ)L; ·, (4+5Φ+10Φ²)L², −(3−15Φ)L,
//       (−1−5Φ+5Φ²)L²; ·, ·, 36, −(3−15Φ)L; ·, ·, ·, (4+5Φ+10Φ²)L²], Φ = 12EI/(κGAL²)
// (Nelson 1980), with the solid circle's κ = 6(1+ν)/(7+6ν). Free ends on springs, so that every
// degree of freedom stays and the band is the elements' sum.
TEST(Campbell, ShaftGyroscopicMatrixIsTheClosedForm) {
    const char* diameters[] = {"30", "40", "50", "60", "70", "70", "60", "50", "40", "30"};
    const char* lengths[] = {"50", "80", "100", "120", "20", "150", "90", "60", "40", "10"};
    Rotor rotor([&](InputForm& form) {
        form.m_modelOptions.theory = BeamTheory::Timoshenko;
        form.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        form.m_modelOptions.radialStiffnessText[0] = "1e6";
        form.m_modelOptions.radialStiffnessText[10] = "1e6";
        for (std::size_t e = 0; e < 10; ++e) {
            form.m_diameterText[e] = diameters[e];
            form.m_lengthText[e] = lengths[e];
        }
    });
    const RotorAnalysis& work = rotor.work;
    ASSERT_EQ(work.extended.freeDofCount, 22);
    const double E = 210e9, rho = 7850, nu = 0.3;
    const double kappa = 6 * (1 + nu) / (7 + 6 * nu);
    Eigen::MatrixXd expected = Eigen::MatrixXd::Zero(22, 22);
    for (int e = 0; e < 10; ++e) {
        const double D = std::stod(diameters[e]) / 1000, L = std::stod(lengths[e]) / 1000;
        const double A = pi * D * D / 4, I = pi * std::pow(D, 4) / 64;
        const double phi = 12 * E * I / (kappa * E / (2 * (1 + nu)) * A * L * L);
        const double a = 36, b = (3 - 15 * phi) * L, c = (4 + 5 * phi + 10 * phi * phi) * L * L,
                     d = (-1 - 5 * phi + 5 * phi * phi) * L * L;
        const double g[4][4] = {{a, b, -a, b}, {b, c, -b, d}, {-a, -b, a, -b}, {b, d, -b, c}};
        const double scale = 2 * rho * I / (30 * L * (1 + phi) * (1 + phi));
        for (int r = 0; r < 4; ++r)
            for (int s = 0; s < 4; ++s) expected(2 * e + r, 2 * e + s) += scale * g[r][s];
    }
    for (int i = 0; i < 22; ++i) {
        for (int j = 0; j < 22; ++j) {
            const double got = ExtendedBandEntry(work.gyroscopicBand, i, j);
            EXPECT_NEAR(got, expected(i, j), 1e-12 * std::fabs(expected(i, i)) + 1e-300)
                << "entry " << i << ", " << j;
        }
    }
}

TEST(Disc, ThickDiscFormulas) {
    // D = 0.3 m, d = 0.05 m, b = 0.04 m of steel.
    const DiscInertia disc = ThickDisc(0.3, 0.05, 0.04, 7850);
    const double m = 7850 * pi * (0.09 - 0.0025) * 0.04 / 4;
    EXPECT_NEAR(disc.mass, m, 1e-12 * m);
    EXPECT_NEAR(disc.polarInertia, m * (0.09 + 0.0025) / 8, 1e-12);
    EXPECT_NEAR(disc.diametralInertia, disc.polarInertia / 2 + m * 0.0016 / 12, 1e-12);
    // A thin disc: Id → Ip / 2.
    const DiscInertia thin = ThickDisc(0.3, 0.0, 1e-6, 7850);
    EXPECT_NEAR(thin.diametralInertia / thin.polarInertia, 0.5, 1e-10);
    // Not a disc: nothing.
    for (const DiscInertia bad :
         {ThickDisc(0.1, 0.1, 0.01, 7850), ThickDisc(0.1, -0.01, 0.01, 7850),
          ThickDisc(0.1, 0.0, -0.01, 7850), ThickDisc(NAN, 0.0, 0.01, 7850)}) {
        EXPECT_EQ(bad.mass, 0.0);
        EXPECT_EQ(bad.polarInertia, 0.0);
    }
}

}  // namespace
}  // namespace torvanel
