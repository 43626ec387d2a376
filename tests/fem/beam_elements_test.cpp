#include "fem/beam_elements.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace torvanel {
namespace {

// Steel, Ø 60 mm with a 40 mm bore: a stocky section, where shear matters.
BeamSection HollowSteel() { return AnnulusSection(0.06, 0.04, 2.1e11, 7850, 0.3, M_PI); }

// |a − b| over √(|Aᵢᵢ|·|Aⱼⱼ|) of the expected matrix: the scale of entry (i, j) whatever the
// units of its row and column (N/m, N, N·m).
double ScaledDifference(const ElementMatrix& actual, const ElementMatrix& expected) {
    double worst = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            worst = std::max(worst, std::fabs(actual[i][j] - expected[i][j]) /
                                        std::sqrt(std::fabs(expected[i][i] * expected[j][j])));
    return worst;
}

struct CowperCase {
    const char* name;
    double poissonRatio;
    double diameterRatio;
    double expected;
};

class CowperShear : public ::testing::TestWithParam<CowperCase> {};

// The solid circle's 6(1+ν)/(7+6ν) and the thin tube's limit 2(1+ν)/(4+3ν), both in Cowper's
// table, and the closed form between them (below).
TEST_P(CowperShear, MeetsTheClosedForm) {
    const CowperCase& c = GetParam();
    EXPECT_NEAR(CowperShearCoefficient(c.poissonRatio, c.diameterRatio), c.expected, 1e-15);
}

// Between the limits, Cowper's closed form for the hollow circle, m = d/D:
//   κ = 6(1 + ν)(1 + m²)² / ((7 + 6ν)(1 + m²)² + (20 + 12ν)m²),
// worked by hand for ν = 0.3: m = 0.5 gives 7.8·1.5625 / (8.8·1.5625 + 23.6·0.25) = 12.1875 /
// 19.65; m = 0.8 gives 7.8·2.6896 / (8.8·2.6896 + 23.6·0.64) = 20.97888 / 38.77248. The limits
// hold for m as well as for m², so only these tell the square of the ratio from the ratio
// (m in its place would give 0.5554 and 0.5333 instead of 0.6202 and 0.5411).
INSTANTIATE_TEST_SUITE_P(Sections, CowperShear,
                         ::testing::Values(CowperCase{"SolidSteel", 0.3, 0.0, 7.8 / 8.8},
                                           CowperCase{"SolidNoContraction", 0.0, 0.0, 6.0 / 7.0},
                                           CowperCase{"ThinTubeSteel", 0.3, 1.0, 2.6 / 4.9},
                                           CowperCase{"ThinTubeAluminium", 0.33, 1.0, 2.66 / 4.99},
                                           CowperCase{"HalfBore", 0.3, 0.5, 12.1875 / 19.65},
                                           CowperCase{"ThickTube", 0.3, 0.8, 20.97888 / 38.77248}),
                         [](const auto& info) { return std::string(info.param.name); });

// The annulus: π(D² − d²)/4 and π(D⁴ − d⁴)/64 by hand for Ø 60 / 40 mm, G = E/(2(1+ν)).
TEST(AnnulusSection, HasTheAnnulusProperties) {
    const BeamSection s = HollowSteel();
    EXPECT_NEAR(s.area, 1.570796e-3, 1e-6 * 1.570796e-3);
    EXPECT_NEAR(s.areaMoment, 5.105088e-7, 1e-6 * 5.105088e-7);
    EXPECT_DOUBLE_EQ(s.shearModulus, 2.1e11 / 2.6);
    EXPECT_DOUBLE_EQ(s.shearCoefficient, CowperShearCoefficient(0.3, 2.0 / 3.0));
}

// A polynomial in ξ = x/L of degree 3, with its derivative.
struct Cubic {
    std::array<double, 4> c;
    double operator()(double xi) const { return c[0] + xi * (c[1] + xi * (c[2] + xi * c[3])); }
    double Slope(double xi) const { return c[1] + xi * (2 * c[2] + xi * 3 * c[3]); }
};

// The Timoshenko element by its definition: the shape functions that solve the static equations
// EIθ'' + κGA(w' − θ) = 0, (w' − θ)' = 0 for unit nodal values (derived by hand), and
// K = ∫ EI θ'ᵢθ'ⱼ + κGA γᵢγⱼ dx, M = ∫ ρA wᵢwⱼ + ρI θᵢθⱼ dx with γ = w' − θ, integrated by
// five-point Gauss–Legendre quadrature, exact for these polynomials of degree 6.
void IntegratedTimoshenko(const BeamSection& s, double L, ElementMatrix& K, ElementMatrix& M) {
    const double EI = s.youngsModulus * s.areaMoment;
    const double kGA = s.shearCoefficient * s.shearModulus * s.area;
    const double p = 12 * EI / (kGA * L * L);
    const double q = 1 + p;
    const std::array<Cubic, 4> w = {{
        {{1, -p / q, -3 / q, 2 / q}},
        {{0, L * (2 + p) / (2 * q), -L * (4 + p) / (2 * q), L / q}},
        {{0, p / q, 3 / q, -2 / q}},
        {{0, -L * p / (2 * q), L * (p - 2) / (2 * q), L / q}},
    }};
    const std::array<Cubic, 4> theta = {{
        {{0, -6 / (L * q), 6 / (L * q), 0}},
        {{1, -(4 + p) / q, 3 / q, 0}},
        {{0, 6 / (L * q), -6 / (L * q), 0}},
        {{0, -(2 - p) / q, 3 / q, 0}},
    }};
    const double root = std::sqrt(5 - 2 * std::sqrt(10.0 / 7)) / 3;
    const double far = std::sqrt(5 + 2 * std::sqrt(10.0 / 7)) / 3;
    const double nodes[5] = {-far, -root, 0, root, far};
    const double weights[5] = {
        (322 - 13 * std::sqrt(70.0)) / 900, (322 + 13 * std::sqrt(70.0)) / 900, 128.0 / 225,
        (322 + 13 * std::sqrt(70.0)) / 900, (322 - 13 * std::sqrt(70.0)) / 900};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double k = 0.0;
            double m = 0.0;
            for (int g = 0; g < 5; ++g) {
                const double xi = (nodes[g] + 1) / 2;
                const double dx = weights[g] * L / 2;
                const double gi = w[i].Slope(xi) / L - theta[i](xi);
                const double gj = w[j].Slope(xi) / L - theta[j](xi);
                k += dx * (EI * theta[i].Slope(xi) * theta[j].Slope(xi) / (L * L) + kGA * gi * gj);
                m += dx * (s.density * (s.area * w[i](xi) * w[j](xi) +
                                        s.areaMoment * theta[i](xi) * theta[j](xi)));
            }
            K[i][j] = k;
            M[i][j] = m;
        }
    }
}

struct LengthCase {
    const char* name;
    double length;  // m; Φ = 12EI/(κGAL²) from about 170 down to about 0.02
};

class TimoshenkoMatrices : public ::testing::TestWithParam<LengthCase> {};

// The written-out matrices against their definition. 1e-13: a few roundings of sums of up to
// fifteen terms, far below any wrong coefficient (the smallest, Φ²/120 at Φ = 1e-3, changes an
// entry by 1e-8 of its scale).
TEST_P(TimoshenkoMatrices, AreTheIntegralsOfTheExactShapeFunctions) {
    const BeamSection s = HollowSteel();
    const double L = GetParam().length;
    ElementMatrix K, M, expectedK, expectedM;
    TimoshenkoElement(s, L, K, M);
    IntegratedTimoshenko(s, L, expectedK, expectedM);
    EXPECT_LT(ScaledDifference(K, expectedK), 1e-13);
    EXPECT_LT(ScaledDifference(M, expectedM), 1e-13);
}

INSTANTIATE_TEST_SUITE_P(Lengths, TimoshenkoMatrices,
                         ::testing::Values(LengthCase{"ShearDominated", 0.01},
                                           LengthCase{"Stocky", 0.03}, LengthCase{"Slender", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cantilever of one element under a tip force P: the element's shape functions solve the
// static equations, so one element gives the exact tip deflection PL³/(3EI) + PL/(κGA) and
// rotation PL²/(2EI) at any slenderness.
TEST(TimoshenkoElement, IsStaticallyExact) {
    const BeamSection s = HollowSteel();
    const double L = 0.05;
    const double P = 1000.0;
    ElementMatrix K, M;
    TimoshenkoElement(s, L, K, M);
    // Node 0 clamped: K's lower right 2 × 2 block times (w, θ) = (P, 0).
    const double det = K[2][2] * K[3][3] - K[2][3] * K[3][2];
    const double w = K[3][3] * P / det;
    const double theta = -K[3][2] * P / det;
    const double EI = s.youngsModulus * s.areaMoment;
    const double kGA = s.shearCoefficient * s.shearModulus * s.area;
    const double expectedW = P * L * L * L / (3 * EI) + P * L / kGA;
    EXPECT_NEAR(w, expectedW, 1e-13 * expectedW);
    EXPECT_NEAR(theta, P * L * L / (2 * EI), 1e-13 * P * L * L / (2 * EI));
    // The shear part is no rounding matter here: it is a fifth of the deflection.
    EXPECT_GT(P * L / kGA, 0.2 * expectedW);
}

// Φ → 0 (no shear deformation) leaves the Euler–Bernoulli stiffness and, beside its mass, the
// classical rotary inertia matrix ρI/(30L)·[36 3L −36 3L; 3L 4L² −3L −L²; …] of the cubic
// Hermite slopes (Przemieniecki, chapter 11).
TEST(TimoshenkoElement, BecomesEulerBernoulliWithoutShear) {
    BeamSection s = HollowSteel();
    s.shearModulus *= 1e12;  // Φ about 1e-13
    const double L = 0.1;
    ElementMatrix K, M, ebK, ebM;
    TimoshenkoElement(s, L, K, M);
    EulerBernoulliElement(s, L, ebK, ebM);
    EXPECT_LT(ScaledDifference(K, ebK), 1e-11);
    const double r = s.density * s.areaMoment / (30 * L);
    const double rotary[4][4] = {{36, 3 * L, -36, 3 * L},
                                 {3 * L, 4 * L * L, -3 * L, -L * L},
                                 {-36, -3 * L, 36, -3 * L},
                                 {3 * L, -L * L, -3 * L, 4 * L * L}};
    ElementMatrix expectedM;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) expectedM[i][j] = ebM[i][j] + r * rotary[i][j];
    EXPECT_LT(ScaledDifference(M, expectedM), 1e-11);
}

}  // namespace
}  // namespace torvanel
