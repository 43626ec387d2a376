/*
 * Finds one natural frequency of a beam by bisection, using only the number of negative pivots of
 * K − σ·M at each trial shift. The two entry points differ in where the matrices come from: one
 * widens the bands the analysis holds, the other assembles them afresh from the model. Both fill a
 * Bands, which the bisection then reads without changing it, factorising anew for each shift.
 * Shifts are values of ω², and the result turns into hertz only at the end.
 */
#include "sturm_judge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "fem/support_codes.h"

namespace torvanel::femtest {
namespace {

using Quad = __float128;

Quad Magnitude(Quad x) { return x < 0 ? -x : x; }

constexpr int kd = extendedSuperDiagonals;

// Both matrices as upper bands, kd super-diagonals, entry (i, j) at j·(kd + 1) + kd + i − j.
struct Bands {
    int n = 0;
    std::vector<Quad> k;
    std::vector<Quad> m;
    // Valid only for j − kd ≤ i ≤ j: the diagonal takes the last of column j's kd + 1 slots, and i
    // = j + 1 would already land in the next column.
    std::size_t At(int i, int j) const {
        return static_cast<std::size_t>(j) * (kd + 1) + static_cast<std::size_t>(kd + i - j);
    }
};

struct Count {
    int below = 0;
    double doubt = 0.0;
};

Count EigenvaluesBelow(const Bands& bands, Quad shift) {
    const int n = bands.n;
    std::vector<Quad> v(static_cast<std::size_t>(n) * (kd + 1));  // V, with D on the diagonal
    auto entry = [&](int i, int j) -> Quad& { return v[bands.At(i, j)]; };
    Quad column[kd + 1];  // D·V of the current column
    Count count;
    Quad worst = 0;
    for (int j = 0; j < n; ++j) {
        const int top = std::max(0, j - kd);
        for (int i = top; i <= j; ++i) {
            const Quad k = bands.k[bands.At(i, j)];
            const Quad m = shift * bands.m[bands.At(i, j)];
            Quad sum = k - m;
            Quad size = Magnitude(k) + Magnitude(m);
            // Rows must run downwards: row i needs the V entries of column i and the column values
            // of the rows above it, all finished by then.
            for (int p = top; p < i; ++p) {
                const Quad term = entry(p, i) * column[p - top];
                sum -= term;
                if (i == j) size += Magnitude(term);
            }
            if (i < j) {
                // Kept before the division, so the products VᵀDV below need one multiplication
                // each and no separate D.
                column[i - top] = sum;
                entry(i, j) = sum / entry(i, i);
            } else {
                entry(j, j) = sum;
                if (sum < 0) ++count.below;
                // An exactly zero pivot is not counted as negative. Its growth of 1e300 stands for
                // an unbounded ratio and still leaves a finite double, about 4e266, as the doubt.
                const Quad growth = sum == 0 ? Quad(1e300) : size / Magnitude(sum);
                worst = std::max(worst, growth);
            }
        }
    }
    count.doubt = static_cast<double>(4 * worst * Quad(0x1.0p-113));
    return count;
}

// Relies on k lying between 1 and bands.n, as the upper bound is doubled until k eigenvalues lie
// below it.
JudgedFrequency Judge(const Bands& bands, int k, double guessHz) {
    const double guess = 2 * std::numbers::pi * guessHz;
    Quad low = Quad(guess * guess) * Quad(1 - 1e-7);
    Quad high = Quad(guess * guess) * Quad(1 + 1e-7);
    // A guess of 0 Hz gives a zero upper bound, which doubling could never move.
    if (!(high > 0)) high = 1;
    while (EigenvaluesBelow(bands, low).below >= k) low = low / 2;
    while (EigenvaluesBelow(bands, high).below < k) high = high * 2;
    JudgedFrequency judged;
    // Fewer than k eigenvalues are counted below low and at least k below high, throughout. If the
    // guess holds, the relative width starts near 2e-7 and needs about 28 halvings; the doubt is
    // taken from roughly the last 20.
    while (high - low > Quad(1e-15) * high) {
        const Quad middle = (low + high) / 2;
        const Count count = EigenvaluesBelow(bands, middle);
        // Only the counts near the end decide the digits that matter.
        if ((high - low) < Quad(1e-9) * high) judged.doubt = std::max(judged.doubt, count.doubt);
        (count.below >= k ? high : low) = middle;
    }
    // The square root halves the relative error, so a width of 1e-15 in ω² is about 5e-16 in the
    // frequency.
    const long double omegaSquared = static_cast<long double>((low + high) / 2);
    judged.hz = static_cast<double>(std::sqrt(omegaSquared) / (2 * std::numbers::pi_v<long double>));
    return judged;
}

using Matrix4 = Quad[4][4];

// The element matrices in quadruple precision: Euler–Bernoulli's cubic Hermite element, or the
// Timoshenko element of the exact static shape functions (stiffness with Φ = 12EI/(κGAh²),
// consistent translational and rotary mass).
void Element(const ExtendedModel& extended, Quad D, Quad d, Quad h, Matrix4& K, Matrix4& M) {
    // π to 36 digits: the sum of two doubles, the second the first's remainder.
    const Quad pi = Quad(0x1.921fb54442d18p+1) + Quad(0x1.1a62633145c07p-53);
    const Quad A = pi * (D * D - d * d) / 4;
    const Quad I = pi * (D * D * D * D - d * d * d * d) / 64;
    const Quad E = extended.youngsModulus;
    const Quad rho = extended.density;
    const Quad nu = extended.poissonRatio;
    const bool shear = extended.theory == BeamTheory::Timoshenko;
    // With phi at 0 the formulas below fall back to the Euler–Bernoulli element, for example s4 =
    // 4h² and s2 = 2h².
    Quad phi = 0;
    if (shear) {
        const Quad G = E / (2 * (1 + nu));
        const Quad m2 = D > 0 ? (d / D) * (d / D) : Quad(0);
        const Quad q = (1 + m2) * (1 + m2);
        // Cowper's shear coefficient for a hollow circular section. A solid one (m2 = 0) with nu =
        // 0.3 gives 7.8 / 8.8 ≈ 0.886.
        const Quad kappa = 6 * (1 + nu) * q / ((7 + 6 * nu) * q + (20 + 12 * nu) * m2);
        phi = 12 * E * I / (kappa * G * A * h * h);
    }
    const Quad c = E * I / ((1 + phi) * h * h * h);
    const Quad s4 = (4 + phi) * h * h;
    const Quad s2 = (2 - phi) * h * h;
    const Quad stiffness[4][4] = {{12, 6 * h, -12, 6 * h},
                                  {6 * h, s4, -6 * h, s2},
                                  {-12, -6 * h, 12, -6 * h},
                                  {6 * h, s2, -6 * h, s4}};
    const Quad p2 = phi * phi;
    const Quad f = 1 / ((1 + phi) * (1 + phi));
    // The factor f cancels for a rigid translation: 2·(ta + tc) = (1 + phi)², so the element's
    // mass is rho·A·h whatever phi is.
    const Quad mt = rho * A * h * f;
    // Each fraction starts from a Quad: 13 / 35 in integers would be 0, and in doubles would carry
    // their rounding into the reference.
    const Quad ta = Quad(13) / 35 + 7 * phi / 10 + p2 / 3;
    const Quad tb = (Quad(11) / 210 + 11 * phi / 120 + p2 / 24) * h;
    const Quad tc = Quad(9) / 70 + 3 * phi / 10 + p2 / 6;
    const Quad td = (Quad(13) / 420 + 3 * phi / 40 + p2 / 24) * h;
    const Quad te = (Quad(1) / 105 + phi / 60 + p2 / 120) * h * h;
    const Quad tf = (Quad(1) / 140 + phi / 60 + p2 / 120) * h * h;
    const Quad translational[4][4] = {
        {ta, tb, tc, -td}, {tb, te, td, -tf}, {tc, td, ta, -tb}, {-td, -tf, -tb, te}};
    const Quad mr = shear ? rho * I * f / h : Quad(0);
    const Quad rg = Quad(6) / 5;
    const Quad rh = (Quad(1) / 10 - phi / 2) * h;
    const Quad ri = (Quad(2) / 15 + phi / 6 + p2 / 3) * h * h;
    const Quad rj = (Quad(1) / 30 + phi / 6 - p2 / 6) * h * h;
    const Quad rotary[4][4] = {
        {rg, rh, -rg, rh}, {rh, ri, -rh, -rj}, {-rg, -rh, rg, -rh}, {rh, -rj, -rh, ri}};
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            K[a][b] = c * stiffness[a][b];
            M[a][b] = mt * translational[a][b] + mr * rotary[a][b];
        }
    }
}

Bands AssembleExactly(const BeamModel& model, const ExtendedModel& extended) {
    const int n = std::clamp(extended.subdivision, minSubdivision, maxSubdivision);
    const int nodes = model.elementCount * n + 1;
    // Maps each degree of freedom (2·node deflection, 2·node + 1 slope) to its row, or −1 if held.
    // Held ones leave the matrices altogether, so they add no pivots to the counts.
    std::vector<int> free(static_cast<std::size_t>(2 * nodes), -1);
    int next = 0;
    for (int node = 0; node < nodes; ++node) {
        // Only every n-th node belongs to the model and has a support code: with n = 4, node 8 is
        // model node 2.
        const int code = node % n == 0 ? model.supportType[static_cast<std::size_t>(node / n)] : -1;
        if (!SupportHoldsDeflection(code)) free[static_cast<std::size_t>(2 * node)] = next++;
        if (!SupportHoldsSlope(code)) free[static_cast<std::size_t>(2 * node + 1)] = next++;
    }
    Bands bands;
    bands.n = next;
    bands.k.assign(static_cast<std::size_t>(next) * (kd + 1), Quad(0));
    bands.m.assign(bands.k.size(), Quad(0));
    auto add = [&](int dofI, int dofJ, Quad k, Quad m) {
        const int i = free[static_cast<std::size_t>(dofI)];
        const int j = free[static_cast<std::size_t>(dofJ)];
        // As i is not negative here, j < i drops a held j (−1) as well as the lower triangle,
        // whose entries would otherwise be added outside the band's layout.
        if (i < 0 || j < i) return;
        bands.k[bands.At(i, j)] += k;
        bands.m[bands.At(i, j)] += m;
    };
    for (int e = 0; e < model.elementCount; ++e) {
        const std::size_t es = static_cast<std::size_t>(e);
        Matrix4 K;
        Matrix4 M;
        // One pair of matrices serves all n equal pieces of the element. The length is divided as
        // a Quad, so the piece length is not rounded to a double.
        Element(extended, model.elementDiameter[es], extended.boreDiameter[es],
                Quad(model.elementLength[es]) / n, K, M);
        for (int s = 0; s < n; ++s) {
            // Neighbouring pieces share a node, so their blocks overlap by two: with n = 4, e = 1,
            // s = 2 covers 12 to 15 and the next piece starts at 14.
            const int first = 2 * (e * n + s);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) add(first + a, first + b, K[a][b], M[a][b]);
        }
    }
    // Springs and added masses sit at model nodes, j·n in the refined mesh, and touch only the
    // diagonal; those on held degrees of freedom are dropped by add.
    for (int j = 0; j < model.nodeCount; ++j) {
        const std::size_t js = static_cast<std::size_t>(j);
        add(2 * j * n, 2 * j * n, extended.radialStiffness[js], model.nodeMass[js]);
        add(2 * j * n + 1, 2 * j * n + 1, extended.tiltingStiffness[js], model.nodeInertia[js]);
    }
    return bands;
}

}  // namespace

JudgedFrequency JudgeFrequency(const ExtendedAnalysis& work, int k, double guessHz) {
    Bands bands;
    bands.n = work.freeDofCount;
    bands.k.assign(static_cast<std::size_t>(bands.n) * (kd + 1), Quad(0));
    bands.m.assign(bands.k.size(), Quad(0));
    for (int j = 0; j < bands.n; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            // Both parts are widened before they are added: in double, 1 + 1e-20 would round back
            // to 1 and lose the low part.
            bands.k[bands.At(i, j)] = Quad(ExtendedBandEntry(work.stiffnessBand, i, j)) +
                                      Quad(ExtendedBandEntry(work.stiffnessLow, i, j));
            bands.m[bands.At(i, j)] = Quad(ExtendedBandEntry(work.massBand, i, j)) +
                                      Quad(ExtendedBandEntry(work.massLow, i, j));
        }
    }
    return Judge(bands, k, guessHz);
}

JudgedFrequency JudgeExactFrequency(const BeamModel& model, const ExtendedModel& extended, int k,
                                    double guessHz) {
    return Judge(AssembleExactly(model, extended), k, guessHz);
}

}  // namespace torvanel::femtest
