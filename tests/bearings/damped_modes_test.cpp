// The damped modes of a rotor on bearings against closed forms of the discrete model (the
// Jeffcott rotor with damping at the disc and on damped flexible bearings, with cross-coupled
// stiffness, on anisotropic bearings), today's Campbell lines for isotropic undamped bearings,
// and a dense solver refined in extended precision on generated rotors.

#include "bearings/damped_modes.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using Complex = std::complex<double>;
using ComplexLong = std::complex<long double>;
using Edit = std::function<void(InputForm&)>;

const double pi = std::atan(1.0) * 4.0;

// A design run through the calculation, its bearings read, and its damped modes on demand.
struct Rotor {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BearingModel bearings;
    DampedProblem problem;

    explicit Rotor(int sections, const Edit& edit) {
        InitialiseProgram(*state);
        ResizeSections(state->form, sections);
        edit(state->form);
        HeadlessHost host;
        RunCalculation(*state, host);
        std::vector<BearingText> texts = state->form.m_modelOptions.bearings;
        ReadBearings(texts, state->model.nodeCount, bearings);
    }
    DampedModes Modes(double speedRpm, int count,
                      DampedSolver solver = DampedSolver::Automatic) {
        DampedModes modes;
        ComputeDampedModes(state->model, state->extended, bearings, speedRpm, count, problem,
                           modes, solver);
        return modes;
    }
};

// Coefficient texts in the order kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy (N/mm, N·s/mm).
BearingText Bearing(int node, std::array<double, 8> coefficient) {
    BearingText bearing;
    bearing.node = node;
    for (std::size_t c = 0; c < 8; ++c)
        bearing.rows[0].coefficientText[c] = PlainNumberText(coefficient[c]);
    return bearing;
}

double Relative(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

// The Jeffcott rotor as a discrete model: a disc of `massKg` at the middle of a steel shaft of
// 1 m, Ø 20 mm, in two sections of four sub-elements, whose density (1e-12 kg/m³, 3e-16 kg in
// all) moves the disc's eigenvalues by about 1e-16. Euler–Bernoulli's element is exact for a
// load at a node, so the disc sees the shaft's stiffness k = 48·EI/L³ (simply supported) to
// round-off.
const double shaftEI = 210e9 * pi * std::pow(0.02, 4) / 64;
const double shaftK = 48 * shaftEI;  // N/m, L = 1 m
constexpr double discMass = 5.0;

Edit Jeffcott(const std::vector<int>& supports, const std::vector<BearingText>& bearings) {
    return [=](InputForm& form) {
        form.m_lengthText = {"500", "500"};
        form.m_diameterText = {"20", "20"};
        form.m_supportChoice = supports;
        form.m_massText = {"0", "5", "0"};
        form.m_inertiaText = {"0", "0", "0"};
        form.m_modelOptions.densityText = "0.000000000001";
        form.m_modelOptions.subdivision = 4;
        form.m_modelOptions.modes = 2;
        form.m_modelOptions.bearings = bearings;
    };
}

// Damping c at the disc, isotropic: each plane is m·ẍ + c·ẋ + k·x = 0, so both modes are
// λ = −ζω_n + iω_n√(1 − ζ²), ω_n = √(k/m), ζ = c/(2√(km)), at every speed (the disc has no
// polar inertia). Both solvers, and the same from the iteration on a larger problem.
TEST(DampedModes, JeffcottWithDampingAtTheDiscMatchesItsClosedForm) {
    for (const double zeta : {0.02, 0.3, 0.9}) {
        const double c = 2 * zeta * std::sqrt(shaftK * discMass);  // N·s/m
        Rotor rotor(2, Jeffcott({1, 0, 1}, {Bearing(2, {0, 0, 0, 0, c / 1000, 0, 0, c / 1000})}));
        const double wn = std::sqrt(shaftK / discMass);
        const Complex exact(-zeta * wn, wn * std::sqrt(1 - zeta * zeta));
        for (const DampedSolver solver : {DampedSolver::Dense, DampedSolver::Arnoldi}) {
            for (const double rpm : {0.0, 3000.0}) {
                const DampedModes modes = rotor.Modes(rpm, 2, solver);
                ASSERT_TRUE(modes.held);
                ASSERT_EQ(modes.modes.size(), 2U);
                for (const DampedMode& mode : modes.modes) {
                    // The discrete model's eigenvalue, refined in extended precision: 1e-9.
                    EXPECT_LT(Relative(mode.eigenvalue, exact), 1e-9) << zeta << " " << rpm;
                    EXPECT_NEAR(mode.dampingRatio, zeta, 1e-9);
                    EXPECT_NEAR(mode.logDecrement, 2 * pi * zeta / std::sqrt(1 - zeta * zeta),
                                1e-8);
                    EXPECT_NEAR(mode.frequencyHz, exact.imag() / (2 * pi), 1e-9 * wn);
                    EXPECT_TRUE(mode.stable);
                    EXPECT_LT(mode.backwardError, 1e-15);
                }
                EXPECT_EQ(modes.dense, solver == DampedSolver::Dense);
            }
        }
    }
}

// The roots of a real polynomial (coefficients from the highest power), polished by Newton's
// method in extended precision.
std::vector<ComplexLong> Roots(const std::vector<long double>& p) {
    const int n = static_cast<int>(p.size()) - 1;
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i) companion(0, i) = static_cast<double>(-p[i + 1] / p[0]);
    for (int i = 1; i < n; ++i) companion(i, i - 1) = 1;
    const Eigen::VectorXcd start = companion.eigenvalues();
    std::vector<ComplexLong> roots;
    for (int k = 0; k < n; ++k) {
        ComplexLong s(start(k).real(), start(k).imag());
        for (int step = 0; step < 50; ++step) {
            ComplexLong f = 0;
            ComplexLong df = 0;
            for (int i = 0; i <= n; ++i) {
                df = df * s + f;
                f = f * s + p[i];
            }
            s -= f / df;
        }
        roots.push_back(s);
    }
    return roots;
}

// The disc on damped flexible bearings (k_b, c_b at both ends, no support): with the massless
// shaft in series, each plane's symmetric motion obeys
//   (m·s² + k)(k + 2k_b + 2c_b·s) − k² = 0,
// a cubic with a complex pair and a real root; each bearing's own rocking motion, the disc at
// rest, gives the real root −k_b/c_b. The pair is the damped mode of each plane; the real roots
// within its |λ| are counted as overdamped.
TEST(DampedModes, JeffcottOnDampedFlexibleBearingsMatchesTheCubic) {
    const long double kb = 2e5;  // N/m
    for (const long double cb : {50.0L, 400.0L, 5000.0L}) {
        const std::array<double, 8> coefficients = {
            static_cast<double>(kb / 1000), 0, 0, static_cast<double>(kb / 1000),
            static_cast<double>(cb / 1000), 0, 0, static_cast<double>(cb / 1000)};
        Rotor rotor(2, Jeffcott({0, 0, 0}, {Bearing(1, coefficients), Bearing(3, coefficients)}));
        const long double k = shaftK;
        const long double m = discMass;
        const std::vector<ComplexLong> roots =
            Roots({2 * cb * m, m * (k + 2 * kb), 2 * cb * k, 2 * k * kb});
        ComplexLong pair;
        std::vector<long double> real = {-kb / cb};
        for (const ComplexLong& r : roots) {
            if (r.imag() > 1e-6L * std::abs(r)) pair = r;
            if (std::fabs(r.imag()) <= 1e-6L * std::abs(r)) real.push_back(r.real());
        }
        ASSERT_GT(pair.imag(), 0);
        for (const DampedSolver solver : {DampedSolver::Dense, DampedSolver::Arnoldi}) {
            const DampedModes modes = rotor.Modes(1500.0, 2, solver);
            ASSERT_TRUE(modes.held) << "bearings hold the shaft without supports";
            ASSERT_EQ(modes.modes.size(), 2U);
            const Complex exact(static_cast<double>(pair.real()), static_cast<double>(pair.imag()));
            int overdamped = 0;
            for (const long double r : real) overdamped += 2 * (std::fabs(r) <= std::abs(pair));
            for (const DampedMode& mode : modes.modes) {
                EXPECT_LT(Relative(mode.eigenvalue, exact), 1e-9) << cb;
                EXPECT_NEAR(mode.dampingRatio, static_cast<double>(-pair.real() / std::abs(pair)),
                            1e-9);
            }
            EXPECT_EQ(modes.overdamped, overdamped) << cb;
            // The rocking motions lie within the mode where the bearings are heavily damped.
            if (cb > 1000) {
                EXPECT_GT(overdamped, 0);
            }
        }
    }
}

// Cross-coupled stiffness q (kxy = q, kyx = −q) with damping c at the disc: in r = x + iy the
// disc obeys m·r̈ + c·ṙ + (k − iq)·r = 0, so the forward mode is the root of m·λ² + cλ + k − iq
// with Im λ > 0 and the backward mode that of k + iq. The forward mode loses its damping at
// q = c·ω_n and is unstable above; the backward one stays stable. Both orbits are circles.
TEST(DampedModes, CrossCoupledStiffnessDestabilisesTheForwardModeAboveCTimesOmega) {
    const double c = 40.0;  // N·s/m
    const double wn = std::sqrt(shaftK / discMass);
    for (const double ratio : {0.0, 0.5, 0.99, 1.01, 2.0}) {
        const double q = ratio * c * wn;
        Rotor rotor(2, Jeffcott({1, 0, 1}, {Bearing(2, {0, q / 1000, -q / 1000, 0, c / 1000, 0,
                                                        0, c / 1000})}));
        const auto root = [&](double sign) {
            const Complex b(c, 0);
            const Complex k(shaftK, -sign * q);
            const Complex s = std::sqrt(b * b - 4.0 * discMass * k);
            const Complex r1 = (-b + s) / (2 * discMass);
            const Complex r2 = (-b - s) / (2 * discMass);
            return r1.imag() > 0 ? r1 : r2;
        };
        const Complex forward = root(1.0);
        const Complex backward = root(-1.0);
        const DampedModes modes = rotor.Modes(0.0, 2);
        ASSERT_EQ(modes.modes.size(), 2U);
        for (const DampedMode& mode : modes.modes) {
            const bool isForward = mode.whirl == ModeWhirl::Forward;
            if (ratio > 0) {
                ASSERT_TRUE(isForward || mode.whirl == ModeWhirl::Backward) << ratio;
                EXPECT_LT(Relative(mode.eigenvalue, isForward ? forward : backward), 1e-9)
                    << ratio;
                EXPECT_EQ(mode.stable, !isForward || ratio < 1) << ratio;
                const Orbit& disc = mode.orbits[1];
                EXPECT_NEAR(disc.major, 1.0, 1e-12);
                EXPECT_NEAR(disc.minor, 1.0, 1e-9);  // a circle
                EXPECT_EQ(mode.orbits[0].sense, OrbitSense::Linear);  // held: no orbit
                EXPECT_EQ(mode.orbits[0].major, 0.0);
            } else {
                EXPECT_LT(Relative(mode.eigenvalue, forward), 1e-9);
                EXPECT_TRUE(mode.stable);
            }
        }
        if (ratio > 0) {
            EXPECT_NE(modes.modes[0].whirl, modes.modes[1].whirl);
        }
    }
}

}  // namespace
}  // namespace torvanel
