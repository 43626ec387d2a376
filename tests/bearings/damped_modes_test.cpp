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

#include "bearings/bearing_rotor.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using test::Bearing;

using Complex = std::complex<double>;
using ComplexLong = std::complex<long double>;
using Edit = std::function<void(InputForm&)>;

const double pi = std::atan(1.0) * 4.0;

// A design run through the calculation, its bearings read, and its damped modes on demand.
struct Rotor : test::BearingRotor {
    using BearingRotor::BearingRotor;
    DampedProblem problem;

    DampedModes Modes(double speedRpm, int count,
                      DampedSolver solver = DampedSolver::Automatic) {
        DampedModes modes;
        ComputeDampedModes(state->model, state->extended, bearings, speedRpm, count, problem,
                           modes, solver);
        return modes;
    }
};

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

// Where a support holds the deflection, a bearing there has no effect, however stiff, damped
// or cross-coupled; the disc's bearing still acts.
TEST(DampedModes, ABearingOnAHeldNodeHasNoEffect) {
    const BearingText disc = Bearing(2, {0, 0, 0, 0, 0.05, 0, 0, 0.05});
    Rotor plain(2, Jeffcott({1, 0, 1}, {disc}));
    Rotor held(2, Jeffcott({1, 0, 1}, {Bearing(1, {1e6, 3e5, -3e5, 2e6, 900, 50, -50, 700}), disc}));
    const DampedModes a = plain.Modes(2000.0, 4);
    const DampedModes b = held.Modes(2000.0, 4);
    ASSERT_EQ(a.modes.size(), 4U);
    ASSERT_EQ(b.modes.size(), a.modes.size());
    for (std::size_t m = 0; m < a.modes.size(); ++m)
        EXPECT_LT(Relative(b.modes[m].eigenvalue, a.modes[m].eigenvalue), 1e-13) << m;
    EXPECT_GT(a.modes[0].dampingRatio, 0.001);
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

// Isotropic bearings without damping or cross-coupling are the isotropic springs of today's
// model: the damped modes at a speed are today's Campbell lines there, undamped, with the
// lines' whirls. A Timoshenko shaft with an off-centre disc, so that the spin splits the whirls.
TEST(DampedModes, IsotropicUndampedBearingsGiveTodaysCampbellLines) {
    const auto design = [](bool bearings) {
        return [bearings](InputForm& form) {
            form.m_lengthText = {"150", "250", "300", "200"};
            form.m_diameterText = {"40", "50", "50", "40"};
            form.m_supportChoice = {0, 0, 0, 0, 0};
            form.m_massText = {"0", "12", "0", "0", "0"};
            form.m_inertiaText = {"0", "0.05", "0", "0", "0"};
            form.m_modelOptions.theory = BeamTheory::Timoshenko;
            form.m_modelOptions.subdivision = 6;
            form.m_modelOptions.modes = 3;
            form.m_modelOptions.polarInertiaText = {"0", "0.09", "0", "0", "0"};
            if (bearings) {
                form.m_modelOptions.bearings = {Bearing(1, {3e4, 0, 0, 3e4, 0, 0, 0, 0}),
                                                Bearing(5, {8e4, 0, 0, 8e4, 0, 0, 0, 0})};
            } else {
                form.m_modelOptions.radialStiffnessText = {"30000", "0", "0", "0", "80000"};
            }
        };
    };
    const double speedRpm = 12000.0;
    Rotor springs(4, design(false));
    SpeedRange range;
    range.fromRpm = 0.0;
    range.toRpm = speedRpm;
    range.count = 2;
    RotorAnalysis work;
    CampbellDiagram diagram;
    ComputeCampbell(springs.state->model, springs.state->extended, range, work, diagram);
    ASSERT_EQ(diagram.lines.size(), 6U);

    Rotor bearings(4, design(true));
    for (const DampedSolver solver : {DampedSolver::Dense, DampedSolver::Arnoldi}) {
        const DampedModes modes = bearings.Modes(speedRpm, 8, solver);
        ASSERT_EQ(modes.modes.size(), 8U);
        EXPECT_EQ(modes.overdamped, 0);
        for (const CampbellLine& line : diagram.lines) {
            const double hz = line.frequencyHz[1];
            const auto nearest = std::min_element(
                modes.modes.begin(), modes.modes.end(), [hz](const DampedMode& a, const DampedMode& b) {
                    return std::fabs(a.frequencyHz - hz) < std::fabs(b.frequencyHz - hz);
                });
            // Both exact eigenvalues of the same discrete model: 1e-10.
            EXPECT_LT(std::fabs(nearest->frequencyHz - hz), 1e-10 * hz)
                << "mode " << line.mode << " " << WhirlName(line.whirl);
            EXPECT_EQ(nearest->whirl,
                      line.whirl == Whirl::Forward ? ModeWhirl::Forward : ModeWhirl::Backward)
                << "mode " << line.mode;
            EXPECT_LT(std::fabs(nearest->dampingRatio), 1e-12);
            EXPECT_TRUE(nearest->stable);
        }
    }
}

// Anisotropic bearings (kxx ≠ kyy) at the disc of the Jeffcott rotor, undamped: at rest each
// plane has its own frequency, √((k + kxx)/m) and √((k + kyy)/m), and each orbit is a straight
// line along its plane.
TEST(DampedModes, AnisotropicBearingsSplitThePlanesIntoStraightOrbits) {
    const double kxx = 2e4;
    const double kyy = 6e4;  // N/m
    Rotor rotor(2, Jeffcott({1, 0, 1}, {Bearing(2, {kxx / 1000, 0, 0, kyy / 1000, 0, 0, 0, 0})}));
    const DampedModes modes = rotor.Modes(0.0, 2);
    ASSERT_EQ(modes.modes.size(), 2U);
    const double low = std::sqrt((shaftK + kxx) / discMass);
    const double high = std::sqrt((shaftK + kyy) / discMass);
    EXPECT_LT(std::fabs(modes.modes[0].eigenvalue.imag() - low), 1e-9 * low);
    EXPECT_LT(std::fabs(modes.modes[1].eigenvalue.imag() - high), 1e-9 * high);
    for (const DampedMode& mode : modes.modes) {
        EXPECT_EQ(mode.whirl, ModeWhirl::Linear);
        for (const Orbit& orbit : mode.orbits) {
            EXPECT_EQ(orbit.sense, OrbitSense::Linear) << "node " << orbit.node;
            EXPECT_LT(orbit.minor, 1e-12);
        }
        EXPECT_NEAR(mode.orbits[1].major, 1.0, 1e-15);
    }
    // The lower mode moves in x alone, the higher in y alone.
    const int x = rotor.problem.sectionDeflection[1];
    EXPECT_LT(std::abs(modes.modes[0].shape[static_cast<std::size_t>(x + 1)]), 1e-12);
    EXPECT_LT(std::abs(modes.modes[1].shape[static_cast<std::size_t>(x)]), 1e-12);
}

// The dense reference: Eigen's eigen-solver on the linearised problem in double, each
// eigenvalue with Im λ > 0 then refined by Newton's method on the bordered system of
// Q(λ)·q = 0, vᴴq = 1, dense and in extended precision throughout.
std::vector<Complex> DenseReference(const DampedProblem& p) {
    const int n = p.order;
    const auto entry = [&](const std::vector<double>& band, int i, int j) {
        return DampedBandEntry(band, n, i, j);
    };
    Eigen::MatrixXd mass(n, n), stiffness(n, n), damping(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mass(i, j) = entry(p.mass, i, j);
            stiffness(i, j) = entry(p.stiffness, i, j);
            damping(i, j) = entry(p.damping, i, j) + p.spin * entry(p.gyroscopic, i, j);
        }
    }
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(2 * n, 2 * n);
    a.topRightCorner(n, n).setIdentity();
    const Eigen::PartialPivLU<Eigen::MatrixXd> lu(mass);
    a.bottomLeftCorner(n, n) = -lu.solve(stiffness);
    a.bottomRightCorner(n, n) = -lu.solve(damping);
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(a);
    std::vector<Complex> result;
    using Matrix = std::vector<std::vector<ComplexLong>>;
    for (int k = 0; k < 2 * n; ++k) {
        const Complex start = solver.eigenvalues()(k);
        if (!(start.imag() > 1e-6 * std::abs(start))) continue;
        ComplexLong lambda(start.real(), start.imag());
        std::vector<ComplexLong> q(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Complex x = solver.eigenvectors()(i, k);
            q[static_cast<std::size_t>(i)] = ComplexLong(x.real(), x.imag());
        }
        // vᴴq = 1 from the start, so that Newton's first step does not rescale q.
        ComplexLong norm = 0;
        for (const ComplexLong& x : q) norm += std::norm(x);
        for (ComplexLong& x : q) x /= norm;
        std::vector<ComplexLong> v = q;
        for (ComplexLong& x : v) x *= norm;
        for (int step = 0; step < 8; ++step) {
            // [Q  Q′q; vᴴ 0]·[dq; dλ] = −[Q q; vᴴq − 1]
            Matrix j(static_cast<std::size_t>(n + 1),
                     std::vector<ComplexLong>(static_cast<std::size_t>(n + 2)));
            for (int r = 0; r < n; ++r) {
                ComplexLong qq = 0;
                ComplexLong dq = 0;
                for (int c = 0; c < n; ++c) {
                    const long double m = mass(r, c);
                    const long double d = damping(r, c);
                    const long double s = stiffness(r, c);
                    const ComplexLong qe = lambda * lambda * m + lambda * d + s;
                    j[r][c] = qe;
                    qq += qe * q[c];
                    dq += (2.0L * lambda * m + d) * q[c];
                }
                j[r][n] = dq;
                j[r][n + 1] = -qq;
            }
            ComplexLong vq = 0;
            for (int c = 0; c < n; ++c) {
                j[n][c] = std::conj(v[c]);
                vq += std::conj(v[c]) * q[c];
            }
            j[n][n + 1] = -(vq - 1.0L);
            for (int c = 0; c <= n; ++c) {
                int pivot = c;
                for (int r = c + 1; r <= n; ++r)
                    if (std::abs(j[r][c]) > std::abs(j[pivot][c])) pivot = r;
                std::swap(j[c], j[pivot]);
                for (int r = c + 1; r <= n; ++r) {
                    const ComplexLong f = j[r][c] / j[c][c];
                    for (int e = c; e <= n + 1; ++e) j[r][e] -= f * j[c][e];
                }
            }
            std::vector<ComplexLong> x(static_cast<std::size_t>(n + 1));
            for (int r = n; r >= 0; --r) {
                ComplexLong sum = j[r][n + 1];
                for (int e = r + 1; e <= n; ++e) sum -= j[r][e] * x[e];
                x[r] = sum / j[r][r];
            }
            for (int i = 0; i < n; ++i) q[i] += x[i];
            lambda += x[n];
        }
        result.emplace_back(static_cast<double>(lambda.real()),
                            static_cast<double>(lambda.imag()));
    }
    std::sort(result.begin(), result.end(),
              [](Complex a, Complex b) { return a.imag() < b.imag(); });
    return result;
}

// Generated rotors: random shafts of either theory with discs, two bearings with all eight
// coefficients (one of them a speed table read between its rows), at a speed. Every eigenvalue
// of both solvers agrees with the dense reference to 1e-9 and has a small residual.
TEST(DampedModes, GeneratedRotorsAgreeWithARefinedDenseSolve) {
    std::mt19937 random(27);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int rotorIndex = 0; rotorIndex < 6; ++rotorIndex) {
        const int sections = 3 + rotorIndex % 3;
        const int subdivision = 2 + rotorIndex % 2;
        const auto coefficients = [&]() {
            return std::array<double, 8>{uniform(2e4, 9e4),  uniform(-2e4, 2e4),
                                         uniform(-2e4, 2e4), uniform(2e4, 9e4),
                                         uniform(0.5, 20),   uniform(-2, 2),
                                         uniform(-2, 2),     uniform(0.5, 20)};
        };
        BearingText first = Bearing(1, coefficients());
        BearingText table;
        table.node = sections + 1;
        table.table = true;
        table.rows.clear();
        for (const double speed : {0.0, 4000.0, 9000.0}) {
            BearingRowText row = Bearing(1, coefficients()).rows[0];
            row.speedText = PlainNumberText(speed);
            table.rows.push_back(row);
        }
        Rotor rotor(sections, [&](InputForm& form) {
            for (int i = 0; i < sections; ++i) {
                form.m_lengthText[i] = PlainNumberText(std::round(uniform(80, 300)));
                form.m_diameterText[i] = PlainNumberText(std::round(uniform(25, 60)));
            }
            for (int j = 0; j <= sections; ++j) form.m_supportChoice[j] = 0;
            const int disc = 1 + rotorIndex % (sections - 1);
            form.m_massText[disc] = PlainNumberText(std::round(uniform(2, 20)));
            form.m_inertiaText[disc] = "0.04";
            form.m_modelOptions.polarInertiaText[disc] = "0.07";
            form.m_modelOptions.theory =
                rotorIndex % 2 ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
            form.m_modelOptions.subdivision = subdivision;
            form.m_modelOptions.modes = 4;
            form.m_modelOptions.bearings = {first, table};
        });
        const double speedRpm = uniform(1000, 8000);
        const std::vector<DampedMode> dense = rotor.Modes(speedRpm, 6, DampedSolver::Dense).modes;
        const std::vector<Complex> reference = DenseReference(rotor.problem);
        const std::vector<DampedMode> arnoldi =
            rotor.Modes(speedRpm, 6, DampedSolver::Arnoldi).modes;
        ASSERT_EQ(dense.size(), 6U);
        ASSERT_EQ(arnoldi.size(), 6U);
        ASSERT_GE(reference.size(), 6U);
        for (std::size_t m = 0; m < 6; ++m) {
            EXPECT_LT(Relative(dense[m].eigenvalue, reference[m]), 1e-9) 
                << "rotor " << rotorIndex << " mode " << m;
            EXPECT_LT(Relative(arnoldi[m].eigenvalue, reference[m]), 1e-9)
                << "rotor " << rotorIndex << " mode " << m;
            EXPECT_LT(dense[m].backwardError, 1e-15);
            EXPECT_LT(arnoldi[m].backwardError, 1e-15);
        }
    }
}

// An overhung disc on two anisotropic bearings (kyy = 4·kxx), spinning: the gyroscopic moments
// couple the planes, so the orbits are ellipses. The lower mode of the split pair whirls backward
// at every node and the upper one forward (the planes' two frequencies at rest lie between
// them); the next modes whirl forward at some nodes and backward at others. Each orbit is
// checked node by node against the ellipse traced by (Re X·e^{iωt}, Re Y·e^{iωt}) as an
// independent formula gives it: the semi-axes are the singular values of [Re X, −Im X; Re Y,
// −Im Y], and the sense is that of the mean angular momentum x·ẏ − y·ẋ = ω·Im(X·Ȳ).
TEST(DampedModes, AnisotropicBearingsNameTheWhirlNodeByNode) {
    Rotor rotor(3, [](InputForm& form) {
        form.m_lengthText = {"200", "200", "150"};
        form.m_diameterText = {"30", "30", "30"};
        form.m_supportChoice = {0, 0, 0, 0};
        form.m_massText = {"0", "0", "0", "10"};
        form.m_inertiaText = {"0", "0", "0", "0.05"};
        form.m_modelOptions.polarInertiaText = {"0", "0", "0", "0.1"};
        form.m_modelOptions.subdivision = 4;
        form.m_modelOptions.bearings = {Bearing(1, {1e4, 0, 0, 4e4, 0, 0, 0, 0}),
                                        Bearing(3, {1e4, 0, 0, 4e4, 0, 0, 0, 0})};
    });
    const DampedModes rest = rotor.Modes(0.0, 2);
    const DampedModes modes = rotor.Modes(10000.0, 4);
    ASSERT_EQ(rest.modes.size(), 2U);
    ASSERT_EQ(modes.modes.size(), 4U);
    EXPECT_EQ(modes.modes[0].whirl, ModeWhirl::Backward);
    EXPECT_EQ(modes.modes[1].whirl, ModeWhirl::Forward);
    EXPECT_LT(modes.modes[0].frequencyHz, rest.modes[0].frequencyHz);
    EXPECT_GT(modes.modes[1].frequencyHz, rest.modes[1].frequencyHz);
    EXPECT_EQ(modes.modes[2].whirl, ModeWhirl::Mixed);
    EXPECT_EQ(modes.modes[3].whirl, ModeWhirl::Mixed);
    for (std::size_t m = 0; m < modes.modes.size(); ++m) {
        const DampedMode& mode = modes.modes[m];
        std::vector<double> major;
        std::vector<double> minor;
        std::vector<double> momentum;
        for (const int dof : rotor.problem.sectionDeflection) {
            const Complex x = mode.shape[static_cast<std::size_t>(dof)];
            const Complex y = mode.shape[static_cast<std::size_t>(dof + 1)];
            Eigen::Matrix2d map;
            map << x.real(), -x.imag(), y.real(), -y.imag();
            const Eigen::Vector2d axes = Eigen::JacobiSVD<Eigen::Matrix2d>(map).singularValues();
            major.push_back(axes(0));
            minor.push_back(axes(1));
            momentum.push_back((x * std::conj(y)).imag());
        }
        const double largest = *std::max_element(major.begin(), major.end());
        bool forward = false;
        bool backward = false;
        for (std::size_t node = 0; node < major.size(); ++node) {
            const Orbit& orbit = mode.orbits[node];
            EXPECT_NEAR(orbit.major, major[node] / largest, 1e-12) << m << " " << node;
            EXPECT_NEAR(orbit.minor, minor[node] / largest, 1e-12) << m << " " << node;
            EXPECT_EQ(orbit.sense, momentum[node] > 0 ? OrbitSense::Forward : OrbitSense::Backward)
                << m << " " << node;
            forward = forward || momentum[node] > 0;
            backward = backward || momentum[node] < 0;
        }
        EXPECT_EQ(mode.whirl, forward && backward ? ModeWhirl::Mixed
                              : forward           ? ModeWhirl::Forward
                                                  : ModeWhirl::Backward);
    }
}

}  // namespace
}  // namespace torvanel
