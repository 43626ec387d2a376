#include "rotor/campbell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>
#include <thread>

#include "fem/band_lu.h"
#include "fem/beam_elements.h"
#include "fem/extended_assembly.h"

namespace torvanel {

namespace {

constexpr int kd = extendedSuperDiagonals;
constexpr int bandRows = kd + 1;
// LU of a band matrix with row exchanges: kd below, 2·kd above after the exchanges.
constexpr int luRows = BandLu<double>::Rows(kd);

// Pairs followed beside the N lines: a line of a higher mode that comes near one of the N is then
// followed too, so the two cannot be taken for each other.
constexpr int extraPairs = 2;
// A step is accepted when every followed shape still resembles its predecessor this much
// (modal assurance criterion); otherwise it is halved, down to this depth.
constexpr double stepSimilarity = 0.9;
constexpr int maxStepHalvings = 24;
constexpr int maxIterations = 30;
// The fewest unknowns at which the pairs of a speed are solved in parts on threads.
constexpr int minUnknownsForParts = 400;
// A line meets a critical speed where its frequency there is the speed to this part.
constexpr double agreement = 1e-7;

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

double Pi() { return std::atan(1.0) * 4.0; }
double RpmToRadPerS(double rpm) { return rpm * (2 * Pi()) / 60; }
double RadPerSToRpm(double omega) { return omega * 60 / (2 * Pi()); }
double RadPerSToHz(double omega) { return omega / (2 * Pi()); }

double& BandCell(std::vector<double>& band, int i, int j) {
    return band[Size(kd + i - j) + Size(j) * Size(bandRows)];
}

// Two doubles side by side (a GCC and clang vector type, in the baseline processor's vector
// registers): each lane computes exactly what one double would.
typedef double DoublePair __attribute__((vector_size(16)));

// Interior rows r and r + 1 of S·x, one in each lane, each summed as BandMultiply sums a row.
__attribute__((always_inline)) inline DoublePair InteriorRows(const double* band, int r,
                                                              const double* x) {
    const std::size_t c = Size(r) * Size(bandRows);
    const auto pair = [](double a, double b) { return DoublePair{a, b}; };
    const auto column = [&](std::size_t k) { return pair(band[k], band[k + bandRows]); };
    DoublePair sum = {0.0, 0.0};
    sum += column(c) * pair(x[r - 3], x[r - 2]);
    sum += column(c + 1) * pair(x[r - 2], x[r - 1]);
    sum += column(c + 2) * pair(x[r - 1], x[r]);
    sum += column(c + 3) * pair(x[r], x[r + 1]);
    sum += column(c + bandRows + 2) * pair(x[r + 1], x[r + 2]);
    sum += column(c + 2 * bandRows + 1) * pair(x[r + 2], x[r + 3]);
    sum += column(c + 3 * bandRows) * pair(x[r + 3], x[r + 4]);
    return sum;
}

// y = S·x for the symmetric matrix S given by its upper band. Row by row, each row's sum held in
// a register: S_{r−kd,r}·x_{r−kd} … S_{r,r}·x_r, then S_{r,r+1}·x_{r+1} … S_{r,r+kd}·x_{r+kd},
// added in that order to 0 (the order in which a pass over the band's columns adds them).
void BandMultiply(const double* band, int n, const double* x, double* y) {
    const auto cell = [band](int i, int j) {
        return band[Size(kd + i - j) + Size(j) * Size(bandRows)];
    };
    const auto edgeRow = [&](int r) {
        double sum = 0.0;
        for (int i = std::max(0, r - kd); i <= r; ++i) sum += cell(i, r) * x[i];
        for (int j = r + 1; j <= std::min(n - 1, r + kd); ++j) sum += cell(r, j) * x[j];
        y[r] = sum;
    };
    const int interiorEnd = n - kd;
    int r = 0;
    for (; r < std::min(kd, n); ++r) edgeRow(r);
    static_assert(kd == 3, "the interior rows are written out for three super-diagonals");
    // Two rows at a time, then the last one alone.
    for (; r + 1 < interiorEnd; r += 2) {
        const DoublePair rows = InteriorRows(band, r, x);
        y[r] = rows[0];
        y[r + 1] = rows[1];
    }
    for (; r < interiorEnd; ++r) {
        const double* column = band + Size(r) * Size(bandRows);
        double sum = 0.0;
        sum += column[0] * x[r - 3];
        sum += column[1] * x[r - 2];
        sum += column[2] * x[r - 1];
        sum += column[3] * x[r];
        sum += column[bandRows + 2] * x[r + 1];
        sum += column[2 * bandRows + 1] * x[r + 2];
        sum += column[3 * bandRows + 0] * x[r + 3];
        y[r] = sum;
    }
    for (; r < n; ++r) edgeRow(r);
}

// ya = A·x and yb = B·x in one pass, each row summed as BandMultiply sums it: the residual step
// takes both of every shape, and a pass over the shape for each costs it as much as the sums.
void BandMultiplyTwo(const double* a, const double* b, int n, const double* x, double* ya,
                     double* yb) {
    const auto cell = [](const double* band, int i, int j) {
        return band[Size(kd + i - j) + Size(j) * Size(bandRows)];
    };
    const auto edgeRow = [&](int r) {
        double sumA = 0.0;
        double sumB = 0.0;
        for (int i = std::max(0, r - kd); i <= r; ++i) {
            sumA += cell(a, i, r) * x[i];
            sumB += cell(b, i, r) * x[i];
        }
        for (int j = r + 1; j <= std::min(n - 1, r + kd); ++j) {
            sumA += cell(a, r, j) * x[j];
            sumB += cell(b, r, j) * x[j];
        }
        ya[r] = sumA;
        yb[r] = sumB;
    };
    const int interiorEnd = n - kd;
    int r = 0;
    for (; r < std::min(kd, n); ++r) edgeRow(r);
    for (; r + 1 < interiorEnd; r += 2) {
        const DoublePair rowsA = InteriorRows(a, r, x);
        const DoublePair rowsB = InteriorRows(b, r, x);
        ya[r] = rowsA[0];
        ya[r + 1] = rowsA[1];
        yb[r] = rowsB[0];
        yb[r + 1] = rowsB[1];
    }
    for (; r < interiorEnd; ++r) {
        const std::size_t c = Size(r) * Size(bandRows);
        const double x0 = x[r - 3];
        const double x1 = x[r - 2];
        const double x2 = x[r - 1];
        const double x3 = x[r];
        const double x4 = x[r + 1];
        const double x5 = x[r + 2];
        const double x6 = x[r + 3];
        double sumA = 0.0;
        sumA += a[c] * x0;
        sumA += a[c + 1] * x1;
        sumA += a[c + 2] * x2;
        sumA += a[c + 3] * x3;
        sumA += a[c + bandRows + 2] * x4;
        sumA += a[c + 2 * bandRows + 1] * x5;
        sumA += a[c + 3 * bandRows] * x6;
        double sumB = 0.0;
        sumB += b[c] * x0;
        sumB += b[c + 1] * x1;
        sumB += b[c + 2] * x2;
        sumB += b[c + 3] * x3;
        sumB += b[c + bandRows + 2] * x4;
        sumB += b[c + 2 * bandRows + 1] * x5;
        sumB += b[c + 3 * bandRows] * x6;
        ya[r] = sumA;
        yb[r] = sumB;
    }
    for (; r < n; ++r) edgeRow(r);
}

// Sums and products of doubles without rounding, as pairs hi + lo (Knuth's TwoSum, Dekker's
// TwoProduct with Veltkamp's split): exact in IEEE double with rounding to nearest, and without
// fused multiply-add, which the core is built without.
struct Exact {
    double hi;
    double lo;
};

Exact TwoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// Veltkamp's halves of a double (Halves), TwoProduct's split, taken once for a factor that
// enters many products.
Halves Halve(double a) {
    constexpr double split = 134217729.0;  // 2^27 + 1
    const double c = split * a;
    const double h = c - (c - a);
    return {h, a - h};
}

// TwoProduct(a, b) from the halves of a and b: the same pair, without splitting them again.
Exact TwoProduct(double a, Halves ah, double b, Halves bh) {
    const double p = a * b;
    return {p, ((ah.hi * bh.hi - p) + ah.hi * bh.lo + ah.lo * bh.hi) + ah.lo * bh.lo};
}

void HalveAll(const double* v, std::size_t count, Halves* halves) {
    for (std::size_t i = 0; i < count; ++i) halves[i] = Halve(v[i]);
}

// xᵀ·S·x in double-double precision (about 32 digits), for the stiffness of a shaft whose
// eigenvalues spread so widely that the sum in extended precision still cancels the lowest
// frequencies' digits away: a short stiff element's entries exceed the smooth shape's xᵀKx by
// that spread. Each term S_ij·x_i·x_j is formed to twice double's precision and summed so.
// `bandHalves` and `xHalves` are the halves of S's band and of x (Halve).
long double QuadraticExact(const double* band, const Halves* bandHalves, int n, const double* x,
                           const Halves* xHalves) {
    double hi = 0.0;
    double lo = 0.0;
    const auto add = [&](double a, Halves ah, int i, int j) {
        // a·x_i·x_j: the product a·x_i exactly, times x_j to twice double's precision.
        const Exact ab = TwoProduct(a, ah, x[i], xHalves[i]);
        const Exact p = TwoProduct(ab.hi, Halve(ab.hi), x[j], xHalves[j]);
        const Exact sum = TwoSum(hi, p.hi);
        hi = sum.hi;
        lo += sum.lo + p.lo + ab.lo * x[j];
    };
    // Twice an entry off the diagonal: its halves doubled, as Halve would give them.
    const auto twice = [&](std::size_t cell) {
        return Halves{2 * bandHalves[cell].hi, 2 * bandHalves[cell].lo};
    };
    const auto column = [&](int j, int first) {
        const std::size_t base = Size(j) * Size(bandRows);
        for (int i = first; i < j; ++i) {
            const std::size_t cell = Size(kd + i - j) + base;
            add(2 * band[cell], twice(cell), i, j);
        }
        add(band[Size(kd) + base], bandHalves[Size(kd) + base], j, j);
    };
    int j = 0;
    for (; j < std::min(kd, n); ++j) column(j, 0);
    // Two columns at a time: the products of both, one column in each lane of a pair of doubles
    // with exactly the operations of `add`, then their sums in `add`'s order.
    const auto pair = [](double a, double b) { return DoublePair{a, b}; };
    for (; j + 1 < n; j += 2) {
        const std::size_t base = Size(j) * Size(bandRows);
        DoublePair products[bandRows];
        DoublePair lows[bandRows];
        DoublePair rests[bandRows];
        const DoublePair xj = pair(x[j], x[j + 1]);
        const DoublePair xjHi = pair(xHalves[j].hi, xHalves[j + 1].hi);
        const DoublePair xjLo = pair(xHalves[j].lo, xHalves[j + 1].lo);
        for (int d = 0; d <= kd; ++d) {
            const std::size_t c0 = Size(d) + base;
            const std::size_t c1 = c0 + bandRows;
            // Off the diagonal twice the entry, its halves doubled.
            const double f = d < kd ? 2.0 : 1.0;
            const DoublePair a = pair(f * band[c0], f * band[c1]);
            const DoublePair aHi = pair(f * bandHalves[c0].hi, f * bandHalves[c1].hi);
            const DoublePair aLo = pair(f * bandHalves[c0].lo, f * bandHalves[c1].lo);
            const int i = j - kd + d;
            const DoublePair xi = pair(x[i], x[i + 1]);
            const DoublePair xiHi = pair(xHalves[i].hi, xHalves[i + 1].hi);
            const DoublePair xiLo = pair(xHalves[i].lo, xHalves[i + 1].lo);
            // TwoProduct(a, x_i), Halve of its value, TwoProduct of that with x_j.
            const DoublePair ab = a * xi;
            const DoublePair abLo = ((aHi * xiHi - ab) + aHi * xiLo + aLo * xiHi) + aLo * xiLo;
            const DoublePair c = 134217729.0 * ab;
            const DoublePair abHi = c - (c - ab);
            const DoublePair abHiLo = ab - abHi;
            const DoublePair p = ab * xj;
            products[d] = p;
            lows[d] = ((abHi * xjHi - p) + abHi * xjLo + abHiLo * xjHi) + abHiLo * xjLo;
            rests[d] = abLo * xj;
        }
        for (int lane = 0; lane < 2; ++lane) {
            for (int d = 0; d <= kd; ++d) {
                const Exact sum = TwoSum(hi, products[d][lane]);
                hi = sum.hi;
                lo += sum.lo + lows[d][lane] + rests[d][lane];
            }
        }
    }
    for (; j < n; ++j) {
        const std::size_t base = Size(j) * Size(bandRows);
        for (int d = 0; d < kd; ++d)
            add(2 * band[Size(d) + base], twice(Size(d) + base), j - kd + d, j);
        add(band[Size(kd) + base], bandHalves[Size(kd) + base], j, j);
    }
    return static_cast<long double>(hi) + static_cast<long double>(lo);
}

// Quadratic forms xᵀS·x of symmetric matrices given by their upper bands, in one pass over x,
// column by column. The stiffness's (`extended`, where given) in extended precision: on a fine
// mesh its entries exceed a smooth shape's xᵀKx by ten orders of magnitude and more, and a sum
// in double would leave the lowest frequencies only that many digits. The others' (`bands`) in
// double: the gyroscopic matrix has no such spread, any more than the mass (whose doubles hold
// xᵀMx to their own precision), and K's remainder band (what its doubles leave of the exact sums
// of its cells, a few units in the last place of each entry) has terms so small that their
// rounding in double lies far below that of xᵀKx in extended precision. The extended sums are
// what the iteration's steps wait for, so only the one that needs them takes them.
template <std::size_t count>
std::array<double, count> Quadratics(const double* extended, long double& extendedSum,
                                     const std::array<const double*, count>& bands, int n,
                                     const double* x) {
    std::array<double, count> sums{};
    long double sum = 0.0L;
    for (int j = 0; j < n; ++j) {
        std::array<double, count> columns{};
        long double column = 0.0L;
        const std::size_t base = Size(j) * Size(bandRows);
        for (int i = std::max(0, j - kd); i < j; ++i) {
            const std::size_t cell = Size(kd + i - j) + base;
            if (extended != nullptr) column += static_cast<long double>(extended[cell]) * x[i];
            for (std::size_t b = 0; b < count; ++b) columns[b] += bands[b][cell] * x[i];
        }
        if (extended != nullptr) {
            const long double diagonal = extended[Size(kd) + base];
            sum += x[j] * (2 * column + diagonal * x[j]);
        }
        for (std::size_t b = 0; b < count; ++b)
            sums[b] += x[j] * (2 * columns[b] + bands[b][Size(kd) + base] * x[j]);
    }
    extendedSum = sum;
    return sums;
}

double Dot(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// An extended-precision entry of the factors kept as two doubles, hi the value rounded to double
// and lo the rest (at most 11 bits, so exact): the pair holds every long double exactly, and is
// read and written with double's loads and stores, where the 80-bit ones of extended precision
// cost the elimination most of its time.
using SplitExtended = std::array<double, 2>;

inline double Load(const double& cell) { return cell; }
inline void Store(double& cell, double v) { cell = v; }
inline long double Load(const SplitExtended& cell) {
    return static_cast<long double>(cell[0]) + cell[1];
}
inline void Store(SplitExtended& cell, long double v) {
    cell[0] = static_cast<double>(v);
    cell[1] = static_cast<double>(v - cell[0]);
}

// BandLu's elimination with the band's width fixed at compile time, in BandLu's layout: the
// iteration factors a matrix of the whole mesh for every step, and the loops over a width known
// only at run time cost it half its time. `Real` is the arithmetic, `Cell` an entry as stored.
template <typename Real, typename Cell = Real>
class FixedBandLu {
public:
    static constexpr int rows = 3 * kd + 1;
    // `reach`: per row, its last column that can be nonzero, which the row exchanges move out
    // from kd to at most 2·kd beyond the diagonal; most rows keep kd, and so half the work.
    FixedBandLu(Cell* lu, int* pivot, int* reach, int order)
        : m_lu(lu), m_pivot(pivot), m_reach(reach), m_n(order) {}

    Cell& operator()(int i, int j) const {
        return m_lu[static_cast<std::size_t>(2 * kd + i - j) +
                    static_cast<std::size_t>(j) * static_cast<std::size_t>(rows)];
    }

    // Factors the matrix written into the band; the diagonal keeps the pivots' reciprocals.
    void Factor(Real scale) const {
        const FixedBandLu& lu = *this;
        for (int i = 0; i < m_n; ++i) m_reach[i] = std::min(m_n - 1, i + kd);
        for (int k = 0; k < m_n; ++k) {
            const int last = std::min(m_n - 1, k + kd);
            int p = k;
            Real largest = std::fabs(Load(lu(k, k)));
            for (int i = k + 1; i <= last; ++i) {
                const Real candidate = std::fabs(Load(lu(i, k)));
                if (candidate > largest) {
                    largest = candidate;
                    p = i;
                }
            }
            m_pivot[k] = p;
            if (p != k) {
                const int right = std::max(m_reach[k], m_reach[p]);
                for (int j = k; j <= right; ++j) std::swap(lu(k, j), lu(p, j));
                std::swap(m_reach[k], m_reach[p]);
            }
            Real pivot = Load(lu(k, k));
            if (pivot == Real(0)) pivot = scale * std::numeric_limits<Real>::epsilon();
            const Real inverse = Real(1) / pivot;
            const int right = m_reach[k];
            for (int i = k + 1; i <= last; ++i) {
                const Real l = Load(lu(i, k)) * inverse;
                Store(lu(i, k), l);
                if (l == Real(0)) continue;
                for (int j = k + 1; j <= right; ++j)
                    Store(lu(i, j), Load(lu(i, j)) - l * Load(lu(k, j)));
                m_reach[i] = std::max(m_reach[i], right);
            }
            // Row k is final, and no later column reads its pivot: it keeps its reciprocal.
            Store(lu(k, k), inverse);
        }
    }

    void Solve(Real* z) const {
        const FixedBandLu& lu = *this;
        for (int k = 0; k < m_n; ++k) {
            std::swap(z[k], z[m_pivot[k]]);
            const int last = std::min(m_n - 1, k + kd);
            for (int i = k + 1; i <= last; ++i) z[i] -= Load(lu(i, k)) * z[k];
        }
        for (int i = m_n - 1; i >= 0; --i) {
            Real sum = z[i];
            for (int j = i + 1; j <= m_reach[i]; ++j) sum -= Load(lu(i, j)) * z[j];
            z[i] = sum * Load(lu(i, i));
        }
    }

    // Solve with the same operations in the same order, the rows in reach of the next step
    // held in variables: every pass through memory is a store and a load, which the next step
    // waits for (in extended precision 80-bit ones; in double it still costs the solve a third
    // of its time).
    void SolveHeld(Real* z) const {
        const FixedBandLu& lu = *this;
        static_assert(kd == 3, "the held rows are written out for three sub-diagonals");
        int k = 0;
        if (m_n > kd) {
            Real w0 = z[0];
            Real w1 = z[1];
            Real w2 = z[2];
            Real w3 = z[3];
            for (; k + kd < m_n; ++k) {
                switch (m_pivot[k] - k) {
                    case 1:
                        std::swap(w0, w1);
                        break;
                    case 2:
                        std::swap(w0, w2);
                        break;
                    case 3:
                        std::swap(w0, w3);
                        break;
                    default:
                        break;
                }
                z[k] = w0;
                w1 -= Load(lu(k + 1, k)) * w0;
                w2 -= Load(lu(k + 2, k)) * w0;
                w3 -= Load(lu(k + 3, k)) * w0;
                w0 = w1;
                w1 = w2;
                w2 = w3;
                if (k + kd + 1 < m_n) w3 = z[k + kd + 1];
            }
            z[k] = w0;
            z[k + 1] = w1;
            z[k + 2] = w2;
        }
        for (; k < m_n; ++k) {
            std::swap(z[k], z[m_pivot[k]]);
            const int last = std::min(m_n - 1, k + kd);
            for (int i = k + 1; i <= last; ++i) z[i] -= Load(lu(i, k)) * z[k];
        }
        Real next = 0;
        for (int i = m_n - 1; i >= 0; --i) {
            Real sum = z[i];
            const int reach = m_reach[i];
            if (reach > i) sum -= Load(lu(i, i + 1)) * next;
            for (int j = i + 2; j <= reach; ++j) sum -= Load(lu(i, j)) * z[j];
            next = sum * Load(lu(i, i));
            z[i] = next;
        }
    }

private:
    Cell* m_lu;
    int* m_pivot;
    int* m_reach;
    int m_n;
};

// The two problems solved on K, M and G. The whirl problem of one direction at one spin speed,
// T(ω) = K + ω·c·G − ω²·M with c = +Ω for a forward and −Ω for a backward whirl; and the
// synchronous one of a direction s = ±1, T(Ω) = K − Ω²·(M − s·G), whose roots are the critical
// speeds (the whirl problem at ω = Ω = spin). For the whirl problem T(ω) is symmetric for real ω,
// and for every shape x the quadratic xᵀT(ω)x has exactly one positive root p(x) (its value at 0
// is xᵀKx > 0 and it falls without bound), at which it decreases: so the positive eigenvalues
// obey a minimax principle in p, and the iteration x ← T(p)⁻¹·T′(p)·x converges cubically to the
// eigenpair near its start (Rothe, Voss). The synchronous problem is a linear pencil with K
// definite, its functional the Rayleigh quotient, its iteration Rayleigh-quotient iteration.
struct Problem {
    bool synchronous = false;
    double factor = 0.0;  // c of the whirl problem, s of the synchronous one
};

// xᵀKx and xᵀGx of a shape scaled to xᵀMx = 1, from which the functional of either problem
// follows at any speed; `exact`: xᵀKx in double-double precision. A followed shape carries them
// from speed to speed, where they give the first shift without another pass over the matrices.
struct ShapeQuadratics {
    long double stiffness = 0.0L;
    long double gyroscopic = 0.0L;
    bool exact = false;
    bool known = false;
};

// A pair's own LU factors of T (in double, or in extended precision where the solver factors
// so), kept from speed to speed (WhirlSolver's
// IterateCarried): from one speed to the next a line moves a small part of its gap to the next,
// so factors of an earlier speed still draw the shape in by residual steps almost as fast as new
// ones would, and most speeds then need no factorisation at all. `valid` once they hold the
// factors of some speed at `shift`.
struct CarriedFactors {
    std::vector<double> lu;
    std::vector<SplitExtended> luExtended;
    std::vector<int> pivot;
    std::vector<int> reach;
    double shift = 0.0;
    bool valid = false;
    // Whether their steps contracted too slowly to keep them for the next speed.
    bool stale = false;
};

// Solves both problems by Rayleigh-functional iteration with LU factors of T in the band, in
// double or, where RotorAnalysis::extendedPrecision says so, in extended precision.
class WhirlSolver {
public:
    // K is k + kLow: the stiffness's band of doubles and what they leave of its exact sums. A
    // short stiff element's entries exceed the soft ones' by so much that the doubles alone lose
    // the lowest frequencies' digits, so the functional and the extended factors read both. The
    // mass has no such spread: its doubles alone hold it to their own precision.
    WhirlSolver(const double* k, const double* kLow, const double* m, const double* g, int n,
                bool extended, WhirlWork& work)
        : m_k(k), m_kLow(kLow), m_m(m), m_g(g), m_n(n), m_extended(extended), m_work(work) {
        work.lu.resize(Size(luRows) * Size(n));
        work.pivot.resize(Size(n));
        work.reach.resize(Size(n));
        work.work.resize(6 * Size(n));
        if (extended) {
            work.luExtended.resize(Size(luRows) * Size(n));
            work.workExtended.resize(Size(n));
            work.halves.resize(Size(n));
            // K stays for every speed: its halves are taken once.
            work.stiffnessHalves.resize(Size(bandRows) * Size(n));
            HalveAll(k, work.stiffnessHalves.size(), work.stiffnessHalves.data());
        }
    }

    // p(x) of the problem for a shape scaled to xᵀMx = 1 (Normalise), not-a-number where it has
    // none (a synchronous shape that never meets the running speed); with the extended precision
    // xᵀKx in double-double precision (Measure). `measured`, where given, receives the
    // quadratics it was taken from.
    double Functional(const double* x, const Problem& problem,
                      ShapeQuadratics* measured = nullptr) const {
        const ShapeQuadratics q = Measure(x);
        if (measured != nullptr) *measured = q;
        return FunctionalOf(q, problem);
    }

    // xᵀKx and xᵀGx of a shape, as Functional takes them. With the extended precision xᵀKx is
    // always summed in double-double precision: with K's halves at hand that costs less than
    // the sum in extended precision, which only told whether it was needed.
    ShapeQuadratics Measure(const double* x) const {
        ShapeQuadratics q;
        if (m_extended) {
            Halves* xHalves = m_work.halves.data();
            HalveAll(x, Size(m_n), xHalves);
            // K's remainder and G in one pass.
            long double unused = 0.0L;
            const std::array<double, 2> sums =
                Quadratics<2>(nullptr, unused, {m_kLow, m_g}, m_n, x);
            q.stiffness = QuadraticExact(m_k, StiffnessHalves(), m_n, x, xHalves) + sums[0];
            q.gyroscopic = sums[1];
            q.exact = true;
            q.known = true;
            return q;
        }
        long double stiffness = 0.0L;
        const std::array<double, 2> sums = Quadratics<2>(m_k, stiffness, {m_kLow, m_g}, m_n, x);
        q.stiffness = stiffness + sums[0];
        q.gyroscopic = sums[1];
        q.known = true;
        return q;
    }

    static double FunctionalOf(const ShapeQuadratics& q, const Problem& problem) {
        const long double mass = 1;
        const long double stiffness = q.stiffness;
        if (problem.synchronous) {
            const long double inertia = mass - problem.factor * q.gyroscopic;
            if (!(inertia > 0)) return std::numeric_limits<double>::quiet_NaN();
            return static_cast<double>(std::sqrt(stiffness / inertia));
        }
        const long double b = problem.factor * q.gyroscopic;
        const long double root = std::sqrt(b * b + 4 * mass * stiffness);
        // The positive root without cancellation for either sign of b.
        return static_cast<double>(b >= 0 ? (b + root) / (2 * mass) : (2 * stiffness) / (root - b));
    }

    // Scales x to xᵀMx = 1; false for a shape without mass.
    bool Normalise(double* x) const {
        double* t = Scratch(0);
        BandMultiply(m_m, m_n, x, t);
        const double norm = Dot(x, t, m_n);
        if (!(norm > 0) || !std::isfinite(norm)) return false;
        const double scale = 1 / std::sqrt(norm);
        for (int i = 0; i < m_n; ++i) x[i] *= scale;
        return true;
    }

    // The same for two shapes scaled to xᵀMx = 1.
    double SimilarityScaled(const double* a, const double* b) const {
        double* t = Scratch(0);
        BandMultiply(m_m, m_n, b, t);
        const double ab = Dot(a, t, m_n);
        return ab * ab;
    }

    // M-weighted modal assurance criterion of two shapes, 0 … 1.
    double Similarity(const double* a, const double* b) const {
        double* t = Scratch(0);
        BandMultiply(m_m, m_n, b, t);
        const double ab = Dot(a, t, m_n);
        const double bb = Dot(b, t, m_n);
        BandMultiply(m_m, m_n, a, t);
        const double aa = Dot(a, t, m_n);
        return (ab * ab) / (aa * bb);
    }

    // The eigenpair of the problem nearest to the shape x: x becomes its shape (xᵀMx = 1, the
    // sign of the start), omega its frequency (rad/s). Where the iteration from x does not
    // settle, inverse iteration with the fixed shift `hint` (the line's frequency at the previous
    // speed, where finite) brings x into the neighbourhood of the eigenpair there, and the
    // iteration starts again. False when neither settles; x is then the start.
    // `carried`, where given, holds x's quadratics (ShapeQuadratics::known) and receives those
    // of the eigenpair's shape.
    // `factors`, where given, are the pair's own: the iteration starts from
    // them where they are valid and leaves the latest factors it took in them.
    bool Solve(const Problem& problem, double* x, double& omega, double hint,
               ShapeQuadratics* carried = nullptr, CarriedFactors* factors = nullptr) const {
        m_carried = factors;
        const bool solved = SolveWith(problem, x, omega, hint, carried);
        m_carried = nullptr;
        return solved;
    }

private:
    bool SolveWith(const Problem& problem, double* x, double& omega, double hint,
                   ShapeQuadratics* carried) const {
        ShapeQuadratics own;
        ShapeQuadratics& q = carried != nullptr ? *carried : own;
        const ShapeQuadratics given = q;
        if (!Scale(x)) return false;
        double* start = Scratch(5);
        std::copy(x, x + m_n, start);
        if (m_carried != nullptr && IterateCarried(problem, x, omega, hint, q)) return true;
        if (Iterate(problem, x, omega, true, q)) return true;
        q.known = false;
        std::copy(start, start + m_n, x);
        const double shift = std::isfinite(hint) && hint > 0 ? hint : Functional(x, problem);
        if (!std::isfinite(shift)) return false;
        Factor(shift, problem);
        bool known = false;
        for (int step = 0; step < 8; ++step) {
            known = InverseStep(shift, problem, x, known);
            if (!known) break;
        }
        if (known && Iterate(problem, x, omega, true, q)) return true;
        std::copy(start, start + m_n, x);
        q = given;
        return false;
    }

    double* Scratch(int k) const { return m_work.work.data() + Size(k) * Size(m_n); }

    // The rounding of the iteration itself sets a floor below which the change of the
    // functional no longer shrinks; the iterate of smallest change is its converged value, and
    // it stands where that change is at most this part of the value.
    static constexpr double settledChange = 1e-12;
    static constexpr double acceptedChange = 1e-9;
    // On the functional in extended precision: the change at which the shift is close enough
    // for the shape (within 1e-7 of the eigenvalue, the next step leaves the shape's error that
    // fraction of the gap), and the largest change its rounding may leave.
    static constexpr double roundedSettled = 1e-7;
    static constexpr double roundedChange = 1e-6;
    // The factors of a shift serve residual steps while the functional lies this close to the
    // shift and each step shrinks its change at least this much; otherwise the next step takes
    // a new shift.
    static constexpr double reuseShift = 1e-4;
    static constexpr double reuseContraction = 0.05;

    // The iteration's shifts need not be exact: a shift off by δ still draws the shape to the
    // eigenvector, by δ over the gap to the next eigenvalue per step, and with the extended
    // precision the residual step of Polish draws the converged shape onto the exact model's
    // eigenvector whatever the shift's last digits.
    // `massKnown`: Scratch(1) holds M·x.
    // `q`: x's quadratics where known, which the first shift then takes as they are (the shape
    // was only scaled by its rounding since); on success those of the converged shape.
    bool Iterate(const Problem& problem, double* x, double& omega, bool massKnown,
                 ShapeQuadratics& q) const {
        const bool exact = m_extended;
        const double accepted = exact ? roundedChange : acceptedChange;
        double* best = Scratch(4);
        double sigma = q.known ? FunctionalOf(q, problem) : Functional(x, problem);
        double bestChange = HUGE_VAL;
        double bestValue = 0.0;
        ShapeQuadratics bestQuadratics;
        double lastChange = HUGE_VAL;
        // The shift of the factors in hand, and whether the latest step with them drew the
        // functional in fast enough to be worth another.
        double shift = 0.0;
        bool reusable = false;
        for (int step = 0; step < maxIterations; ++step) {
            if (!std::isfinite(sigma) || !(sigma > 0)) break;
            if (reusable && std::fabs(sigma - shift) <= reuseShift * sigma) {
                if (!ResidualStep(sigma, problem, x)) break;
            } else {
                shift = sigma;
                Factor(sigma, problem);
                if (!InverseStep(sigma, problem, x, massKnown || step > 0)) break;
            }
            ShapeQuadratics measured;
            const double next = Functional(x, problem, &measured);
            if (!std::isfinite(next)) break;
            const double change = std::fabs(next - sigma);
            if (change < bestChange) {
                bestChange = change;
                bestValue = next;
                bestQuadratics = measured;
                std::copy(x, x + m_n, best);
            }
            // The functional's error is of the order of the shape's squared: a change this small
            // leaves nothing for another step to gain; nor does one that no longer shrinks while
            // already small, which is the rounding of the matrices themselves.
            const bool settled = change <= (exact ? roundedSettled : settledChange) * next ||
                                 (change >= lastChange && change <= accepted * next);
            reusable = !m_extended && change <= reuseContraction * lastChange;
            lastChange = change;
            sigma = next;
            if (settled) break;
        }
        if (!(bestChange <= accepted * bestValue) || !(bestValue > 0)) return false;
        std::copy(best, best + m_n, x);
        if (exact && !Polish(problem, x, bestValue, bestQuadratics) && !bestQuadratics.exact)
            bestValue = Functional(x, problem, &bestQuadratics);
        omega = bestValue;
        q = bestQuadratics;
        return std::isfinite(omega) && omega > 0;
    }

    // Residual steps (ResidualStep, with the extended precision ExactResidualStep) with the
    // pair's carried factors, taken at another speed or shift: from one speed to the next a line
    // moves a small part of its gap, and they then draw the shape onto the eigenvector almost as
    // fast as factors of this speed's own shift would, without a factorisation. Factors whose shift
    // is the eigenvalue of their own speed to the last digits do not serve: their near-singular
    // direction is that speed's shape, and each step draws the shape back onto it (the functional's
    // change then stalls at the line's move). So where none are at hand, or the steps with them do
    // not contract, the pair's factors are taken anew at the shift the line is heading for, its
    // value here moved on by its latest change (one speed step ahead), and the steps run again;
    // false where those do not settle either, x then as it came, for the iteration on the solver's
    // own factors. Scratch(1) holds M·x.
    bool IterateCarried(const Problem& problem, double* x, double& omega, double hint,
                        ShapeQuadratics& q) const {
        const double* start = Scratch(5);
        const double first = q.known ? FunctionalOf(q, problem) : Functional(x, problem);
        if (!std::isfinite(first) || !(first > 0)) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 0 && (!m_carried->valid || m_carried->stale)) continue;
            if (attempt == 1) {
                if (!(std::isfinite(hint) && hint > 0)) break;
                const double move = std::max(std::fabs(first - hint), carriedOffset * first);
                FactorCarried(first + std::copysign(move, first - hint), problem);
                std::copy(start, start + m_n, x);
                if (!Scale(x)) break;
            }
            m_solveCarried = true;
            const bool settled = CarriedSteps(problem, x, first, omega, q);
            m_solveCarried = false;
            if (settled) return true;
        }
        // Scratch(1) again M·x of the start, as the iteration takes it.
        std::copy(start, start + m_n, x);
        Scale(x);
        return false;
    }

    // The residual steps of IterateCarried from x, whose functional is `sigma`: true, with x,
    // omega and q those of the eigenpair, once the functional settles; false where a step does
    // not contract its change at least by reuseContraction or the steps run out. A small change
    // alone does not settle it: steps that hardly contract also change the functional little.
    // Only a change that is small after one that it shrank from by reuseContraction does, and
    // leaves the shape's error at most that part of itself.
    bool CarriedSteps(const Problem& problem, double* x, double sigma, double& omega,
                      ShapeQuadratics& q) const {
        double lastChange = HUGE_VAL;
        for (int step = 0; step < maxCarriedSteps; ++step) {
            if (!(m_extended ? ExactResidualStep(sigma, problem, x)
                             : ResidualStep(sigma, problem, x)))
                return false;
            ShapeQuadratics measured;
            const double next = Functional(x, problem, &measured);
            if (!std::isfinite(next) || !(next > 0)) return false;
            const double change = std::fabs(next - sigma);
            if (change > reuseContraction * lastChange) return false;
            if (step > 0) m_carried->stale = change > refreshContraction * lastChange;
            if (step > 0 && change <= settledChange * next) {
                omega = next;
                q = measured;
                return true;
            }
            lastChange = change;
            sigma = next;
        }
        return false;
    }

    void FactorCarried(double shift, const Problem& problem) const {
        CarriedFactors& f = *m_carried;
        if (!m_extended) f.lu.resize(Size(luRows) * Size(m_n));
        f.pivot.resize(Size(m_n));
        f.reach.resize(Size(m_n));
        if (m_extended) {
            f.luExtended.resize(Size(luRows) * Size(m_n));
            FactorAs<long double>(f.luExtended.data(), f.pivot.data(), f.reach.data(), shift,
                                  problem);
        } else {
            FactorAs<double>(f.lu.data(), f.pivot.data(), f.reach.data(), shift, problem);
        }
        f.shift = shift;
        f.valid = true;
        f.stale = false;
    }

    // The least move of a carried shift from the value it was taken at, as a part of it.
    static constexpr double carriedOffset = 1e-6;
    static constexpr int maxCarriedSteps = 3;
    // Factors whose steps contract the change by less than this are taken anew at the next
    // speed.
    static constexpr double refreshContraction = 1e-4;

    // The extended factors round T's entries to long double, which on a stiffness spread as
    // widely as a mesh of 16 µm sub-elements beside soft springs perturbs the model beyond what
    // the functional can absorb (the lines then stood 1e-7 off the exact model). A step of
    // residual inverse iteration with the factors in hand and the residual T(σ)·x summed without
    // rounding has the exactly assembled model's eigenvector as its fixed point, whatever the
    // factors' own error, and draws the shape onto it by the shift's distance over the gap to the
    // next eigenvalue: from the converged shift, one step. σ need not be exact: its error moves
    // the step along x itself, which the scaling takes out. Then the functional in double-double
    // precision. False (x and value as they were) where the step gives no shape.
    bool Polish(const Problem& problem, double* x, double& value, ShapeQuadratics& q) const {
        double* r = Scratch(0);
        double* trial = Scratch(3);
        ExactResidual(value, problem, x, r);
        SolveFactored(r);
        for (int i = 0; i < m_n; ++i) trial[i] = x[i] - r[i];
        if (!Scale(trial)) return false;
        ShapeQuadratics measured;
        const double next = Functional(trial, problem, &measured);
        if (!std::isfinite(next) || !(next > 0) || !(std::fabs(next - value) <= 1e-6 * next))
            return false;
        std::copy(trial, trial + m_n, x);
        value = next;
        q = measured;
        return true;
    }

    // r = T(σ)·x with K·x summed exactly (each product and sum as a pair of doubles, then the
    // remainder band): K·x of a smooth shape cancels a short stiff element's entries down to the
    // soft ones' size, and the residual has to keep what is left.
    void ExactResidual(double sigma, const Problem& problem, const double* x, double* r) const {
        double* gx = Scratch(2);
        double* mx = Scratch(1);
        BandMultiplyTwo(m_g, m_m, m_n, x, gx, mx);
        Halves* xHalves = m_work.halves.data();
        HalveAll(x, Size(m_n), xHalves);
        const Halves* kHalves = StiffnessHalves();
        const long double gCoefficient =
            problem.synchronous ? static_cast<long double>(problem.factor) * sigma * sigma
                                : static_cast<long double>(sigma) * problem.factor;
        const long double mCoefficient = static_cast<long double>(sigma) * sigma;
        const auto row = [&](int i, int first, int last) {
            double hi = 0.0;
            double lo = 0.0;
            for (int j = first; j <= last; ++j) {
                const int a = std::min(i, j);
                const int b = std::max(i, j);
                const std::size_t cell = Size(kd + a - b) + Size(b) * Size(bandRows);
                const Exact p = TwoProduct(m_k[cell], kHalves[cell], x[j], xHalves[j]);
                const Exact sum = TwoSum(hi, p.hi);
                hi = sum.hi;
                lo += sum.lo + p.lo + m_kLow[cell] * x[j];
            }
            r[i] = static_cast<double>(static_cast<long double>(hi) + lo + gCoefficient * gx[i] -
                                       mCoefficient * mx[i]);
        };
        int i = 0;
        for (; i < std::min(kd, m_n); ++i) row(i, 0, std::min(m_n - 1, i + kd));
        // The interior rows two at a time, one in each lane of a pair of doubles, each lane with
        // exactly the operations of `row`: the same bits, in half the instructions.
        static_assert(kd == 3, "the interior rows are written out for three super-diagonals");
        for (; i + 1 < m_n - kd; i += 2) {
            const std::size_t base = Size(i) * Size(bandRows);
            // Row i's cells of columns i − 3 … i + 3, row i + 1's one column further.
            constexpr std::size_t offsets[2 * kd + 1] = {0, 1, 2, 3, 6, 9, 12};
            const auto pair = [](double a, double b) { return DoublePair{a, b}; };
            DoublePair hi = {0.0, 0.0};
            DoublePair lo = {0.0, 0.0};
            for (int t = 0; t <= 2 * kd; ++t) {
                const std::size_t c0 = base + offsets[t];
                const std::size_t c1 = c0 + bandRows;
                const int j = i - kd + t;
                const DoublePair a = pair(m_k[c0], m_k[c1]);
                const DoublePair ahi = pair(kHalves[c0].hi, kHalves[c1].hi);
                const DoublePair alo = pair(kHalves[c0].lo, kHalves[c1].lo);
                const DoublePair b = pair(x[j], x[j + 1]);
                const DoublePair bhi = pair(xHalves[j].hi, xHalves[j + 1].hi);
                const DoublePair blo = pair(xHalves[j].lo, xHalves[j + 1].lo);
                const DoublePair low = pair(m_kLow[c0], m_kLow[c1]);
                // TwoProduct, then TwoSum, as `row` takes them.
                const DoublePair p = a * b;
                const DoublePair pLo = ((ahi * bhi - p) + ahi * blo + alo * bhi) + alo * blo;
                const DoublePair sum = hi + p;
                const DoublePair v = sum - hi;
                const DoublePair sumLo = (hi - (sum - v)) + (p - v);
                hi = sum;
                lo += sumLo + pLo + low * b;
            }
            for (int lane = 0; lane < 2; ++lane) {
                const int k = i + lane;
                r[k] = static_cast<double>(static_cast<long double>(hi[lane]) + lo[lane] +
                                           gCoefficient * gx[k] - mCoefficient * mx[k]);
            }
        }
        for (; i < m_n - kd; ++i) row(i, i - kd, i + kd);
        for (; i < m_n; ++i) row(i, std::max(0, i - kd), m_n - 1);
    }

    // Residual inverse iteration (Neumaier): x ← x − T(τ)⁻¹·T(σ)·x with the factors in hand of
    // an earlier shift τ and σ = p(x), normalised. Its fixed point is the eigenvector of the
    // nonlinear problem itself, whatever τ, and it draws the shape in by |τ − λ| over the gap to
    // the next eigenvalue per step: near the eigenvalue as cheap as the factors' solve, where a
    // new shift costs a factorisation. Only with the factors in double: its residual, summed in
    // double, would cost a widely spread stiffness the digits that the extended path keeps.
    // Scratch(1) holds M·x.
    bool ResidualStep(double sigma, const Problem& problem, double* x) const {
        const double* mx = Scratch(1);
        double* gx = Scratch(2);
        double* r = Scratch(3);
        BandMultiplyTwo(m_k, m_g, m_n, x, r, gx);
        const double gCoefficient =
            problem.synchronous ? problem.factor * sigma * sigma : sigma * problem.factor;
        const double mCoefficient = sigma * sigma;
        for (int i = 0; i < m_n; ++i) r[i] += gCoefficient * gx[i] - mCoefficient * mx[i];
        SolveFactored(r);
        for (int i = 0; i < m_n; ++i) x[i] -= r[i];
        return Scale(x);
    }

    // The residual step with the residual summed without rounding (ExactResidual), as Polish
    // takes it: with the extended factors, whose residual in double would cost a widely spread
    // stiffness the digits they keep.
    bool ExactResidualStep(double sigma, const Problem& problem, double* x) const {
        double* r = Scratch(3);
        ExactResidual(sigma, problem, x, r);
        SolveFactored(r);
        for (int i = 0; i < m_n; ++i) x[i] -= r[i];
        return Scale(x);
    }

    // x ← T(σ)⁻¹·T′(σ)·x with the factors of T(σ), normalised, the sign of the start kept.
    // `massKnown`: the previous step left M·x in its place (Scratch(1)).
    bool InverseStep(double sigma, const Problem& problem, double* x, bool massKnown) const {
        double* mx = Scratch(1);
        double* gx = Scratch(2);
        double* y = Scratch(3);
        if (!massKnown) BandMultiply(m_m, m_n, x, mx);
        BandMultiply(m_g, m_n, x, gx);
        if (problem.synchronous) {
            for (int i = 0; i < m_n; ++i) y[i] = mx[i] - problem.factor * gx[i];
        } else {
            for (int i = 0; i < m_n; ++i) y[i] = -2 * sigma * mx[i] + problem.factor * gx[i];
        }
        SolveFactored(y);
        const double sign = Dot(y, mx, m_n) < 0 ? -1.0 : 1.0;
        for (int i = 0; i < m_n; ++i) x[i] = sign * y[i];
        return Scale(x);
    }

    // Normalise, keeping M·x in Scratch(1) for the next step.
    bool Scale(double* x) const {
        double* mx = Scratch(1);
        BandMultiply(m_m, m_n, x, mx);
        const double norm = Dot(x, mx, m_n);
        if (!(norm > 0) || !std::isfinite(norm)) return false;
        const double scale = 1 / std::sqrt(norm);
        for (int i = 0; i < m_n; ++i) {
            x[i] *= scale;
            mx[i] *= scale;
        }
        return true;
    }

    // LU of T(σ) with row exchanges in the band; T(σ) is nearly singular by design. Its entries
    // are formed in the precision of the factors, since forming them in double alone would
    // already cost the digits that the extended factors keep.
    template <typename Real, typename Cell>
    void FactorAs(Cell* storage, int* pivot, int* reach, double sigma,
                  const Problem& problem) const {
        const int n = m_n;
        const FixedBandLu<Real, Cell> lu(storage, pivot, reach, n);
        std::fill(storage, storage + static_cast<std::ptrdiff_t>(luRows * n), Cell{});
        const Real s = sigma;
        const Real gCoefficient =
            problem.synchronous ? Real(problem.factor) * s * s : s * Real(problem.factor);
        const Real mCoefficient = s * s;
        Real scale = 0;
        // Each stored entry of the upper band gives (i, j) and its mirror (j, i).
        for (int j = 0; j < n; ++j) {
            for (int i = std::max(0, j - kd); i <= j; ++i) {
                const std::size_t cell = Size(kd + i - j) + Size(j) * Size(bandRows);
                const Real v = (Real(m_k[cell]) + Real(m_kLow[cell])) +
                               gCoefficient * Real(m_g[cell]) - mCoefficient * Real(m_m[cell]);
                Store(lu(i, j), v);
                Store(lu(j, i), v);
                scale = std::max(scale, std::fabs(v));
            }
        }
        lu.Factor(scale);
    }

    void Factor(double sigma, const Problem& problem) const {
        if (m_extended) {
            FactorAs<long double>(LuExtended(), m_work.pivot.data(), m_work.reach.data(), sigma,
                                  problem);
        } else {
            FactorAs<double>(m_work.lu.data(), m_work.pivot.data(), m_work.reach.data(), sigma,
                             problem);
        }
    }

    void SolveFactored(double* z) const {
        if (m_extended) {
            long double* t = m_work.workExtended.data();
            for (int i = 0; i < m_n; ++i) t[i] = z[i];
            if (m_solveCarried)
                FixedBandLu<long double, SplitExtended>(m_carried->luExtended.data(),
                                                        m_carried->pivot.data(),
                                                        m_carried->reach.data(), m_n)
                    .SolveHeld(t);
            else
                FixedBandLu<long double, SplitExtended>(LuExtended(), m_work.pivot.data(),
                                                        m_work.reach.data(), m_n)
                    .SolveHeld(t);
            for (int i = 0; i < m_n; ++i) z[i] = static_cast<double>(t[i]);
        } else if (m_solveCarried) {
            FixedBandLu<double>(m_carried->lu.data(), m_carried->pivot.data(),
                                m_carried->reach.data(), m_n)
                .SolveHeld(z);
        } else {
            FixedBandLu<double>(m_work.lu.data(), m_work.pivot.data(), m_work.reach.data(), m_n)
                .SolveHeld(z);
        }
    }

    SplitExtended* LuExtended() const { return m_work.luExtended.data(); }
    const Halves* StiffnessHalves() const { return m_work.stiffnessHalves.data(); }

    const double* m_k;
    const double* m_kLow;
    const double* m_m;
    const double* m_g;
    int m_n;
    bool m_extended;
    WhirlWork& m_work;
    // The pair's factors for the call of Solve in progress, or none, and whether the solves
    // take them rather than the solver's own.
    mutable CarriedFactors* m_carried = nullptr;
    mutable bool m_solveCarried = false;
};

// Runs `first` here and `second` on a thread beside it, both to their end; both here, one after
// the other, where no thread can be started.
template <typename First, typename Second>
void RunBeside(const First& first, const Second& second) {
    std::thread helper;
    try {
        helper = std::thread(second);
    } catch (const std::system_error&) {
        first();
        second();
        return;
    }
    first();
    helper.join();
}

// Runs part(0) … part(count − 1), part(0) here and the others on threads beside it, all to
// their end; those whose thread cannot be started here after part(0).
template <typename Part>
void RunParts(int count, const Part& part) {
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        for (; started < count; ++started) helpers.emplace_back(part, started);
    } catch (const std::system_error&) {
    }
    part(0);
    for (int i = started; i < count; ++i) part(i);
    for (std::thread& helper : helpers) helper.join();
}

// The followed pairs of one whirl at one speed: frequencies (rad/s) and shapes over the free
// degrees of freedom, pair p's at shape[p·n].
struct WhirlState {
    double spin = 0.0;  // rad/s
    std::vector<double> omega;
    std::vector<double> shape;
    std::vector<ShapeQuadratics> quadratics;
};

// Follows the pairs of one whirl from speed to speed (rad/s). A step is halved where a shape
// would not resemble its predecessor, where two pairs would meet in one, and where two pairs
// would change their order: across a coarse step a pair may land on the other branch of a
// near-crossing (veering) whose shape still resembles its start, and only a step fine enough to
// resolve the veering tells it from a true crossing, where the two lines stay apart in shape
// and cross however fine the step.
class WhirlTracker {
public:
    // `helpers`, where given, solve all but the first of `groups` parts of the pairs of each
    // speed on threads beside (each on its own work arrays): each pair's solve depends on its
    // own start alone, so the lines are the same to the last bit as when `solver` solves them
    // all.
    WhirlTracker(const WhirlSolver& solver, const WhirlSolver* helpers, int groups, int n,
                 int pairs, double sign, bool spinning, int budget)
        : m_solver(solver),
          m_helpers(helpers),
          m_groups(helpers != nullptr ? std::clamp(groups, 1, pairs) : 1),
          m_n(n),
          m_pairs(pairs),
          m_sign(sign),
          m_spinning(spinning),
          m_budget(budget),
          m_factors(Size(pairs)) {}

    // Takes `state` to `spin`. A step that fails its checks is halved, each half again, until
    // the halvings or the budget of steps (for this call and for the tracker) run out; then it
    // is taken as it came out.
    void Advance(WhirlState& state, double spin) const {
        m_callBudget = std::min(m_budget, 400);
        Step(state, spin, 0);
    }

    bool Spent() const { return m_budget <= 0; }

private:
    const double* Shape(const WhirlState& s, int p) const {
        return s.shape.data() + Size(p) * Size(m_n);
    }
    double* Shape(WhirlState& s, int p) const { return s.shape.data() + Size(p) * Size(m_n); }

    void Step(WhirlState& state, double spin, int depth) const {
        if (spin == state.spin) return;
        WhirlState trial = state;
        trial.spin = spin;
        --m_budget;
        --m_callBudget;
        if (!Try(state, trial) && depth < maxStepHalvings && m_callBudget > 0 && m_budget > 0) {
            Step(state, 0.5 * (state.spin + spin), depth + 1);
            Step(state, spin, depth + 1);
            return;
        }
        state = std::move(trial);
    }

    // Solves every pair at the trial's speed from its shape at `from`. A pair that does not
    // settle keeps that shape with a frequency of not-a-number.
    bool Try(const WhirlState& from, WhirlState& trial) const {
        // Without any gyroscopic term the whirl frequencies do not depend on the speed.
        if (!m_spinning) return true;
        const Problem problem{false, m_sign * trial.spin};
        // Pairs begin … end − 1 by `solver`; false where one fails or changes its shape too much.
        const auto solvePairs = [&](const WhirlSolver& solver, int begin, int end) {
            bool good = true;
            for (int p = begin; p < end; ++p) {
                double omega = 0.0;
                if (!solver.Solve(problem, Shape(trial, p), omega, from.omega[Size(p)],
                                  &trial.quadratics[Size(p)], &m_factors[Size(p)])) {
                    good = false;
                    std::copy(Shape(from, p), Shape(from, p) + m_n, Shape(trial, p));
                    trial.quadratics[Size(p)] = from.quadratics[Size(p)];
                    trial.omega[Size(p)] = std::numeric_limits<double>::quiet_NaN();
                    continue;
                }
                trial.omega[Size(p)] = omega;
                if (solver.SimilarityScaled(Shape(trial, p), Shape(from, p)) < stepSimilarity)
                    good = false;
            }
            return good;
        };
        bool good = true;
        if (m_groups > 1) {
            std::array<bool, maxPairParts> parts{};
            RunParts(m_groups, [&](int g) {
                parts[Size(g)] = solvePairs(g == 0 ? m_solver : m_helpers[g - 1],
                                            g * m_pairs / m_groups, (g + 1) * m_pairs / m_groups);
            });
            good = std::all_of(parts.begin(), parts.begin() + m_groups, [](bool b) { return b; });
        } else {
            good = solvePairs(m_solver, 0, m_pairs);
        }
        if (!good) return false;
        for (int p = 0; p < m_pairs; ++p) {
            for (int q = p + 1; q < m_pairs; ++q) {
                const double a = trial.omega[Size(p)];
                const double b = trial.omega[Size(q)];
                if (std::fabs(a - b) <= 1e-8 * std::max(a, b) &&
                    m_solver.SimilarityScaled(Shape(trial, p), Shape(trial, q)) > 0.5)
                    return false;
                // A change of order is resolved once both ends lie this close: a veering
                // narrower than that cannot be told from a crossing at the lines' precision.
                const double before = from.omega[Size(p)] - from.omega[Size(q)];
                const double after = a - b;
                if ((before < 0) != (after < 0) && std::isfinite(before) &&
                    std::fabs(before) + std::fabs(after) > resolvedCrossing * std::max(a, b))
                    return false;
            }
        }
        return true;
    }

    static constexpr double resolvedCrossing = 1e-7;

    const WhirlSolver& m_solver;
    const WhirlSolver* m_helpers;
    int m_groups;
    int m_n;
    int m_pairs;
    double m_sign;
    bool m_spinning;
    mutable int m_budget;
    mutable int m_callBudget = 0;
    // Each pair's factors, carried from speed to speed (and through a step that was halved: they
    // are then another speed's, which the iteration's contraction judges like any others).
    mutable std::vector<CarriedFactors> m_factors;
};

// A solution of a synchronous problem: the spin (rad/s) where a line of its whirl meets the
// running speed, and the shape there; `refined` once brought to what the matrices determine.
struct Root {
    double spin = 0.0;
    std::vector<double> shape;
    bool refined = false;
};

// Brings a root to what the matrices determine by the synchronous problem's own iteration; one
// that the iteration would move far keeps the solver's value.
void Refine(const WhirlSolver& solver, double sign, Root& root, std::vector<double>& spare) {
    if (root.refined) return;
    root.refined = true;
    spare = root.shape;
    double refined = 0.0;
    if (solver.Solve(Problem{true, sign}, root.shape.data(), refined, root.spin) &&
        std::fabs(refined - root.spin) <= 1e-3 * root.spin)
        root.spin = refined;
    else
        root.shape = spare;
}

// The band of M − s·G, s = +1 for the forward and −1 for the backward synchronous problem.
void SynchronousBand(const RotorAnalysis& work, double sign, std::vector<double>& band) {
    const std::vector<double>& m = work.extended.massBand;
    const std::vector<double>& g = work.gyroscopicBand;
    band.resize(m.size());
    for (std::size_t c = 0; c < m.size(); ++c) band[c] = m[c] - sign * g[c];
}

// The synchronous solutions of one whirl, K·φ = Ω²·(M ∓ G)·φ, posed as (M ∓ G)·φ = μ·K·φ with
// K positive definite: μ = 1/Ω² > 0 gives a critical speed, μ ≤ 0 a shape that never meets the
// running speed. The `count` largest μ, so the lowest critical speeds, increasing in speed; those
// up to `limit` (rad/s) refined (Refine), the others when they are needed. `all` tells whether
// every solution of the problem was solved (count reached the order). False when the solver
// fails.
// `eigen` and `band` are the eigen-solver and the band of M ∓ G it works on: the forward
// whirl's are RotorAnalysis's own, the backward one's its second ones, so that both whirls can be
// solved at the same time.
bool SynchronousRoots(RotorAnalysis& work, const WhirlSolver& solver, double sign, int count,
                      double limit, std::vector<Root>& roots, bool& all) {
    const bool backward = sign < 0;
    BandEigenSolver& eigen = backward ? work.backwardSolver : work.solver;
    std::vector<double>& band = backward ? work.backwardSynchronousBand : work.synchronousBand;
    roots.clear();
    SynchronousBand(work, sign, band);
    const int n = work.extended.freeDofCount;
    count = std::min(count, n);
    eigen.compute(band.data(), work.extended.massLow.data(), work.extended.stiffnessBand.data(),
                  work.extended.stiffnessLow.data(), n, kd, count, BandEigenSolver::Which::Largest);
    if (eigen.info() != BandEigenSolver::Status::Success) return false;
    const int got = eigen.eigenvalueCount();
    all = got >= n;
    for (int k = got - 1; k >= 0; --k) {
        const double mu = eigen.eigenvalue(k);
        if (!(mu > 0)) break;
        Root root;
        root.spin = 1 / std::sqrt(mu);
        const double* x = eigen.eigenvector(k);
        root.shape.assign(x, x + n);
        roots.push_back(std::move(root));
    }
    std::vector<double> spare;
    for (Root& root : roots)
        if (root.spin <= limit * (1 + 1e-3)) Refine(solver, sign, root, spare);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Root& a, const Root& b) { return a.spin < b.spin; });
    return true;
}

// The spread of the shaft's eigenvalues, λ_max/λ_min of K·x = λ·M·x, from below: the largest
// diagonal quotient K_ii/M_ii (a Rayleigh quotient, so at most λ_max) over the lowest frequency
// at rest squared. Inverse iteration in a precision u leaves a shape error of about u times it,
// and the frequency that error squared; where u·spread for double exceeds this, the whirl
// iteration factors in extended precision.
constexpr double extendedSpread = 1e-6;

double EigenvalueSpread(const RotorAnalysis& work) {
    const ExtendedAnalysis& a = work.extended;
    double largest = 0.0;
    for (int j = 0; j < a.freeDofCount; ++j) {
        const std::size_t cell = Size(kd) + Size(j) * Size(bandRows);
        const double mass = a.massBand[cell];
        if (mass > 0) largest = std::max(largest, a.stiffnessBand[cell] / mass);
    }
    const double lowest = 2 * Pi() * work.modesAtRest.frequencyHz[0];
    return lowest > 0 ? largest / (lowest * lowest) : HUGE_VAL;
}

// Builds K, M and G; false where the shaft is not held (K has no Cholesky factor) or nothing is
// free.
bool Prepare(const BeamModel& model, const ExtendedModel& extended, RotorAnalysis& work) {
    RunExtendedAnalysis(model, extended, work.extended, work.modesAtRest);
    if (!work.extended.stiffnessFactored || work.extended.freeDofCount < 1 ||
        work.modesAtRest.modeCount < 1)
        return false;
    AssembleGyroscopicMatrix(model, extended, work);
    work.extendedPrecision =
        std::numeric_limits<double>::epsilon() * EigenvalueSpread(work) > extendedSpread;
    return true;
}

bool Spinning(const RotorAnalysis& work) {
    return std::any_of(work.gyroscopicBand.begin(), work.gyroscopicBand.end(),
                       [](double v) { return v != 0.0; });
}

}  // namespace

std::string_view WhirlName(Whirl whirl) { return whirl == Whirl::Forward ? "forward" : "backward"; }

std::string_view WhirlTitle(Whirl whirl) {
    return whirl == Whirl::Forward ? "Gleichlauf" : "Gegenlauf";
}

std::optional<double> OperatingMarginPercent(double speedRpm, const SpeedRange& range) {
    if (!range.hasOperatingRange) return std::nullopt;
    if (speedRpm < range.operatingFromRpm)
        return 100 * (range.operatingFromRpm - speedRpm) / range.operatingFromRpm;
    if (speedRpm > range.operatingToRpm)
        return 100 * (speedRpm - range.operatingToRpm) / range.operatingToRpm;
    return 0.0;
}

void AssembleGyroscopicMatrix(const BeamModel& model, const ExtendedModel& extended,
                              RotorAnalysis& work) {
    const ExtendedAnalysis& mesh = work.extended;
    work.gyroscopicBand.assign(mesh.stiffnessBand.size(), 0.0);
    const int n = mesh.subdivision;
    if (extended.theory == BeamTheory::Timoshenko) {
        const double pi = Pi();
        for (int e = 0; e < model.elementCount; ++e) {
            ElementMatrix g;
            TimoshenkoGyroscopic(ExtendedElementSection(model, extended, e, pi),
                                 model.elementLength[Size(e)] / n, g);
            for (int s = 0; s < n; ++s) AddSubElement(mesh, e, s, g, work.gyroscopicBand);
        }
    }
    for (int node = 0; node < model.nodeCount && Size(node) < extended.polarInertia.size();
         ++node) {
        const int theta = mesh.freeIndex[Size(2 * node * n + 1)];
        if (theta >= 0)
            BandCell(work.gyroscopicBand, theta, theta) += extended.polarInertia[Size(node)];
    }
}

void ComputeCampbell(const BeamModel& model, const ExtendedModel& extended, const SpeedRange& range,
                     RotorAnalysis& work, CampbellDiagram& diagram) {
    diagram = CampbellDiagram{};
    diagram.range = range;
    for (int i = 0; i < range.count; ++i) {
        diagram.speedRpm.push_back(i + 1 == range.count
                                       ? range.toRpm
                                       : range.fromRpm +
                                             i * (range.toRpm - range.fromRpm) / (range.count - 1));
    }
    if (range.count < 2 || !Prepare(model, extended, work)) return;

    // 1. The pairs at rest, lowest first: they number the lines. Each is brought to what the
    // matrices determine by the whirl iteration at rest, as every later speed is.
    const int n = work.extended.freeDofCount;
    const int lines = std::min(std::clamp(extended.modes, minModes, maxModes), n);
    const int pairs = std::min(lines + extraPairs, n);
    work.solver.compute(work.extended.massBand.data(), work.extended.massLow.data(),
                        work.extended.stiffnessBand.data(), work.extended.stiffnessLow.data(), n,
                        kd, pairs, BandEigenSolver::Which::Largest);
    if (work.solver.info() != BandEigenSolver::Status::Success) return;
    const int found = work.solver.eigenvalueCount();
    WhirlState rest;
    rest.spin = 0.0;
    for (int p = 0; p < found; ++p) {
        const double mu = work.solver.eigenvalue(found - 1 - p);
        if (!(mu > 0)) break;
        rest.omega.push_back(1 / std::sqrt(mu));
        const double* x = work.solver.eigenvector(found - 1 - p);
        rest.shape.insert(rest.shape.end(), x, x + n);
    }
    const int followed = static_cast<int>(rest.omega.size());
    rest.quadratics.assign(Size(followed), ShapeQuadratics{});
    const int shown = std::min(lines, followed);
    if (shown < 1) return;

    const WhirlSolver solver(work.extended.stiffnessBand.data(), work.extended.stiffnessLow.data(),
                             work.extended.massBand.data(), work.gyroscopicBand.data(), n,
                             work.extendedPrecision, work.whirl[0]);
    std::vector<double> start(Size(n));
    for (int p = 0; p < followed; ++p) {
        double* x = rest.shape.data() + Size(p) * Size(n);
        solver.Normalise(x);
        std::copy(x, x + n, start.begin());
        double omega = 0.0;
        const double given = rest.omega[Size(p)];
        if (solver.Solve(Problem{false, 0.0}, x, omega, given) &&
            std::fabs(omega - given) <= 1e-3 * given)
            rest.omega[Size(p)] = omega;
        else
            std::copy(start.begin(), start.end(), x);
    }
    const bool spinning = Spinning(work);
    const double lowest = RpmToRadPerS(range.fromRpm);
    const double highest = RpmToRadPerS(range.toRpm);

    // 2. The synchronous solutions of each whirl up to the range's end: the critical speeds,
    // each exact to the matrices. Without a gyroscopic term the synchronous problem is the
    // problem at rest: each line meets the running speed at its own frequency.
    // Each whirl on its own work arrays, so that the two can be solved at the same time.
    const bool extendedPrecision = work.extendedPrecision;
    const WhirlSolver solvers[2] = {
        solver, WhirlSolver(work.extended.stiffnessBand.data(), work.extended.stiffnessLow.data(),
                            work.extended.massBand.data(), work.gyroscopicBand.data(), n,
                            extendedPrecision, work.whirl[1])};
    std::vector<Root> roots[2];
    bool allRoots[2] = {false, false};
    bool rootsFailed[2] = {false, false};
    int rootCount[2] = {2 * followed + 8, 2 * followed + 8};
    const auto solveRoots = [&](int w, double limit) {
        for (;;) {
            if (!SynchronousRoots(work, solvers[w], w == 0 ? 1.0 : -1.0, rootCount[w], limit,
                                  roots[w], allRoots[w]))
                return false;
            // Fewer than asked for: the rest never meet the running speed.
            if (static_cast<int>(roots[w].size()) < std::min(rootCount[w], n)) allRoots[w] = true;
            if (allRoots[w] || roots[w].empty() || roots[w].back().spin > limit) return true;
            rootCount[w] *= 2;
        }
    };
    const auto solveAllRoots = [&](int w) {
        rootsFailed[w] = !solveRoots(w, highest);
        if (rootsFailed[w]) roots[w].clear();
    };
    if (spinning) RunBeside([&]() { solveAllRoots(0); }, [&]() { solveAllRoots(1); });
    for (int w = 0; w < 2 && !spinning; ++w) {
        for (int p = 0; p < followed; ++p) {
            Root root;
            root.spin = rest.omega[Size(p)];
            const auto first = rest.shape.begin() + static_cast<std::ptrdiff_t>(Size(p) * Size(n));
            root.shape.assign(first, first + n);
            root.refined = true;
            roots[w].push_back(std::move(root));
        }
    }

    // 3. Each whirl from rest to the range's start, then through the range, the two whirls at
    // the same time. Each critical speed inside the range is given the line it belongs to: the
    // lines are followed from the speed below it to it, and the one that is there at the running
    // speed with the synchronous shape carries it. A root that no followed line carries belongs
    // to a mode above those shown.
    const double spacing = (range.toRpm - range.fromRpm) / (range.count - 1);
    const int approach =
        range.fromRpm > 0 ? std::clamp(static_cast<int>(std::ceil(range.fromRpm / spacing)), 1, 64)
                          : 0;
    const int budget = 4000 + 16 * range.count;
    // With the extended precision on a fine mesh each whirl solves parts of its pairs on threads
    // beside, as many as the processor has cores for both whirls (at most maxPairParts parts):
    // a pair's solve there costs several times a thread's start, on a coarse mesh a fraction.
    const int groups =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, maxPairParts);
    std::vector<WhirlSolver> helpers[2];
    if (extendedPrecision && n >= minUnknownsForParts) {
        for (int w = 0; w < 2; ++w) {
            for (int g = 1; g < groups; ++g)
                helpers[w].emplace_back(work.extended.stiffnessBand.data(),
                                        work.extended.stiffnessLow.data(),
                                        work.extended.massBand.data(), work.gyroscopicBand.data(),
                                        n, true, work.pairHelpers[w][Size(g - 1)]);
        }
    }
    const auto helper = [&](int w) { return helpers[w].empty() ? nullptr : helpers[w].data(); };
    // The critical speeds each whirl met, and the lines that carry one.
    std::vector<CriticalSpeed> met[2];
    std::vector<bool> carries[2];
    int unsolved[2] = {0, 0};
    diagram.lines.resize(Size(2 * shown));
    for (int w = 0; w < 2; ++w) {
        for (int p = 0; p < shown; ++p) {
            CampbellLine& line = diagram.lines[Size(2 * p + w)];
            line.mode = p + 1;
            line.whirl = w == 0 ? Whirl::Forward : Whirl::Backward;
            line.frequencyHz.reserve(Size(range.count));
        }
        carries[w].assign(Size(followed), false);
    }
    const auto rootLine = [&](int w, const WhirlState& state, const Root& root, bool& agrees) {
        const WhirlSolver& own = solvers[w];
        int best = -1;
        double bestSimilarity = 0.5;
        for (int p = 0; p < followed; ++p) {
            if (!(std::fabs(state.omega[Size(p)] - root.spin) <= agreement * root.spin)) continue;
            const double similarity =
                own.Similarity(state.shape.data() + Size(p) * Size(n), root.shape.data());
            if (similarity > bestSimilarity) {
                bestSimilarity = similarity;
                best = p;
            }
        }
        agrees = best >= 0;
        if (agrees) return best;
        // No line at the root's frequency: the one most like the root's shape, which the line
        // could not be brought onto.
        for (int p = 0; p < followed; ++p) {
            const double similarity =
                own.Similarity(state.shape.data() + Size(p) * Size(n), root.shape.data());
            if (similarity > bestSimilarity) {
                bestSimilarity = similarity;
                best = p;
            }
        }
        return best;
    };
    const auto record = [&](int w, int p, const Root& root, bool agrees, bool above) {
        if (p < 0 || p >= shown) return;
        CriticalSpeed critical;
        critical.mode = p + 1;
        critical.whirl = w == 0 ? Whirl::Forward : Whirl::Backward;
        critical.aboveRange = above;
        critical.lineAgrees = agrees;
        critical.speedRpm = RadPerSToRpm(root.spin);
        critical.frequencyHz = critical.speedRpm / 60;
        met[w].push_back(critical);
        carries[w][Size(p)] = true;
    };
    // Follows whirl w through the range; returns its state at the range's end.
    const auto march = [&](int w) {
        const WhirlTracker tracker(solvers[w], helper(w), groups, n, followed, w == 0 ? 1.0 : -1.0,
                                   spinning, budget);
        std::size_t next = 0;
        while (next < roots[w].size() && roots[w][next].spin < lowest) ++next;
        WhirlState state = rest;
        for (int a = 1; a <= approach; ++a)
            tracker.Advance(state, RpmToRadPerS(range.fromRpm * a / approach));
        for (int i = 0; i < range.count; ++i) {
            const double spin =
                i + 1 == range.count ? highest : RpmToRadPerS(diagram.speedRpm[Size(i)]);
            for (; next < roots[w].size() && roots[w][next].spin <= spin; ++next) {
                WhirlState probe = state;
                tracker.Advance(probe, roots[w][next].spin);
                bool agrees = true;
                const int p = rootLine(w, probe, roots[w][next], agrees);
                record(w, p, roots[w][next], agrees, false);
            }
            tracker.Advance(state, spin);
            for (int p = 0; p < shown; ++p) {
                const double hz = RadPerSToHz(state.omega[Size(p)]);
                if (!std::isfinite(hz)) ++unsolved[w];
                diagram.lines[Size(2 * p + w)].frequencyHz.push_back(hz);
            }
        }
        return state;
    };

    // 4. Forward lines without a critical speed inside the range: followed on from root to root
    // above it until each meets the running speed, or until every synchronous solution has been
    // given its line; a line that none belongs to never meets the running speed. Where the
    // budget of steps runs out first, nothing is said of the lines still open. Only the forward
    // whirl solves synchronous problems from here on, so the backward one may run beside it.
    std::vector<int> never;
    const auto forward = [&]() {
        WhirlState state = march(0);
        std::vector<int> open;
        for (int p = 0; p < shown; ++p)
            if (!carries[0][Size(p)]) open.push_back(p);
        const WhirlTracker tracker(solvers[0], helper(0), groups, n, followed, 1.0, spinning,
                                   budget);
        double passed = highest;
        std::size_t next = 0;
        bool decided = !rootsFailed[0];
        std::vector<double> spareShape;
        while (decided && !open.empty()) {
            while (next < roots[0].size() && roots[0][next].spin <= passed) ++next;
            if (next >= roots[0].size()) {
                if (allRoots[0]) break;
                rootCount[0] *= 2;
                if (!solveRoots(0, passed)) {
                    decided = false;
                    break;
                }
                next = 0;
                continue;
            }
            Root& root = roots[0][next];
            Refine(solvers[0], 1.0, root, spareShape);
            tracker.Advance(state, root.spin);
            passed = root.spin;
            if (tracker.Spent()) {
                decided = false;
                break;
            }
            bool agrees = true;
            const int p = rootLine(0, state, root, agrees);
            const auto it = std::find(open.begin(), open.end(), p);
            if (it == open.end()) continue;
            record(0, p, root, agrees, true);
            open.erase(it);
        }
        if (decided) never = open;
    };
    RunBeside(forward, [&]() { march(1); });

    diagram.unsolvedValues = unsolved[0] + unsolved[1];
    diagram.criticalSpeeds = std::move(met[0]);
    diagram.criticalSpeeds.insert(diagram.criticalSpeeds.end(), met[1].begin(), met[1].end());
    for (const int p : never) {
        CriticalSpeed entry;
        entry.mode = p + 1;
        entry.whirl = Whirl::Forward;
        entry.reachable = false;
        entry.speedRpm = entry.frequencyHz = std::numeric_limits<double>::quiet_NaN();
        diagram.criticalSpeeds.push_back(entry);
    }
    std::stable_sort(diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(),
                     [](const CriticalSpeed& a, const CriticalSpeed& b) {
                         if (a.reachable != b.reachable) return a.reachable;
                         if (!a.reachable) return a.mode < b.mode;
                         if (a.aboveRange != b.aboveRange) return b.aboveRange;
                         if (a.speedRpm != b.speedRpm) return a.speedRpm < b.speedRpm;
                         return a.whirl < b.whirl;
                     });

    // 5. Margins to the operating range and the verdict, which only the forward critical speeds
    // decide: unbalance on isotropic supports excites forward whirl only.
    if (range.hasOperatingRange) {
        bool allClear = true;
        for (CriticalSpeed& critical : diagram.criticalSpeeds) {
            if (!critical.reachable) continue;
            critical.marginPercent = OperatingMarginPercent(critical.speedRpm, range);
            critical.insideOperatingRange = critical.speedRpm >= range.operatingFromRpm &&
                                            critical.speedRpm <= range.operatingToRpm;
            critical.clear =
                !critical.insideOperatingRange && *critical.marginPercent >= range.marginPercent;
            if (critical.whirl == Whirl::Forward) allClear = allClear && *critical.clear;
        }
        diagram.clear = allClear;
    }
}

std::vector<double> ForwardCriticalSpeeds(const BeamModel& model, const ExtendedModel& extended,
                                          int count, RotorAnalysis& work) {
    std::vector<double> speeds;
    if (count < 1 || !Prepare(model, extended, work)) return speeds;
    const int n = work.extended.freeDofCount;
    const WhirlSolver solver(work.extended.stiffnessBand.data(), work.extended.stiffnessLow.data(),
                             work.extended.massBand.data(), work.gyroscopicBand.data(), n,
                             work.extendedPrecision, work.whirl[0]);
    std::vector<Root> roots;
    bool all = false;
    if (!SynchronousRoots(work, solver, 1.0, count + extraPairs, HUGE_VAL, roots, all))
        return speeds;
    for (const Root& root : roots) {
        if (static_cast<int>(speeds.size()) >= count) break;
        speeds.push_back(RadPerSToRpm(root.spin));
    }
    return speeds;
}

}  // namespace torvanel
