#include "fem/band_eigen_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fem/band_lu.h"

// LAPACK's Fortran interface (Debian liblapack3); gfortran passes the length of every character
// argument after the others.
extern "C" void dsbgvx_(const char* jobz, const char* range, const char* uplo, const int* n,
                        const int* ka, const int* kb, double* ab, const int* ldab, double* bb,
                        const int* ldbb, double* q, const int* ldq, const double* vl,
                        const double* vu, const int* il, const int* iu, const double* abstol,
                        int* m, double* w, double* z, const int* ldz, double* work, int* iwork,
                        int* ifail, int* info, std::size_t jobzLength, std::size_t rangeLength,
                        std::size_t uploLength);
extern "C" void dstev_(const char* jobz, const int* n, double* d, double* e, double* z,
                       const int* ldz, double* work, int* info, std::size_t jobzLength);

namespace torvanel {

namespace {

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

// Lanczos steps allowed for `pairs` pairs. On a shaft the wanted eigenvalues of M·x = μ·K·x are
// the largest and fall off about as the fourth power of the mode number, so 10 pairs settle in
// 20 to 32 steps (measured on the tests' shafts); beyond the limit the solver falls back on
// dsbgvx.
int LanczosSteps(int pairs) { return 4 * pairs + 40; }

// Entry (i, j), i ≤ j ≤ i + kd, of a matrix in LAPACK's upper band layout.
template <typename T>
T& Upper(T* band, int kd, int i, int j) {
    return band[Size(kd + i - j) + Size(j) * Size(kd + 1)];
}

double Dot(const double* x, const double* y, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
}

// x −= Σ (qᵢᵀx)·qᵢ over the first `count` columns of `basis`, twice: one pass of Gram–Schmidt
// leaves as much of the earlier vectors as the cancellation cost, the second removes that.
void Orthogonalise(const double* basis, int count, int n, double* x) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < count; ++c) {
            const double* q = basis + Size(c) * Size(n);
            const double projection = Dot(q, x, n);
            for (int i = 0; i < n; ++i) x[i] -= projection * q[i];
        }
    }
}

// y = U⁻¹·x for U upper triangular in the band layout (x and y may be the same).
void SolveUpper(const double* u, int kd, int n, const double* x, double* y) {
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j <= std::min(n - 1, i + kd); ++j) sum -= Upper(u, kd, i, j) * y[j];
        y[i] = sum / Upper(u, kd, i, i);
    }
}

// x = U⁻ᵀ·x, in place.
void SolveUpperTransposed(const double* u, int kd, int n, double* x) {
    for (int j = 0; j < n; ++j) {
        double sum = x[j];
        for (int i = std::max(0, j - kd); i < j; ++i) sum -= Upper(u, kd, i, j) * x[i];
        x[j] = sum / Upper(u, kd, j, j);
    }
}

// The same two solves with U in a wider precision, x and y in double, t a buffer of n: the
// solves of a stiffness matrix whose factor in double has lost its lowest eigenvalues.
template <typename Real>
void SolveUpperPrecise(const Real* u, int kd, int n, const double* x, double* y, Real* t) {
    for (int i = n - 1; i >= 0; --i) {
        Real sum = x[i];
        for (int j = i + 1; j <= std::min(n - 1, i + kd); ++j) sum -= Upper(u, kd, i, j) * t[j];
        t[i] = sum / Upper(u, kd, i, i);
    }
    for (int i = 0; i < n; ++i) y[i] = static_cast<double>(t[i]);
}

template <typename Real>
void SolveUpperTransposedPrecise(const Real* u, int kd, int n, double* x, Real* t) {
    for (int j = 0; j < n; ++j) {
        Real sum = x[j];
        for (int i = std::max(0, j - kd); i < j; ++i) sum -= Upper(u, kd, i, j) * t[i];
        t[j] = sum / Upper(u, kd, j, j);
    }
    for (int j = 0; j < n; ++j) x[j] = static_cast<double>(t[j]);
}

// A start vector with a share of every eigenvector: a fixed sequence, the same on every
// machine, with no structure a shaft's mode could be orthogonal to.
void StartVector(std::uint64_t seed, int n, double* x) {
    std::uint64_t state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        x[i] = static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
    }
}

}  // namespace

void BandEigenSolver::reserve(int maxOrder, int superDiagonals, int maxPairs) {
    if (maxOrder <= m_maxOrder && superDiagonals <= m_superDiagonals && maxPairs <= m_maxPairs)
        return;
    m_maxOrder = std::max(maxOrder, m_maxOrder);
    m_superDiagonals = std::max(superDiagonals, m_superDiagonals);
    m_maxPairs = std::max(maxPairs, m_maxPairs);
    const std::size_t n = Size(m_maxOrder);
    const std::size_t rows = Size(m_superDiagonals + 1);
    m_a.assign(rows * n, 0.0);
    m_b.assign(rows * n, 0.0);
    m_q.assign(n * n, 0.0);
    m_values.assign(n, 0.0);
    // dsbgvx writes one column per eigenvalue found once ABSTOL > 0 (bisection and inverse
    // iteration even when every eigenvalue is asked for).
    m_vectors.assign(n * Size(std::min(m_maxPairs, m_maxOrder)), 0.0);
    m_work.assign(7 * n, 0.0);
    m_iwork.assign(5 * n, 0);
    m_fail.assign(n, 0);
    m_lu.assign(Size(3 * m_superDiagonals + 1) * n, 0.0L);
    m_pivot.assign(n, 0);
    m_rhs.assign(n, 0.0L);
    m_y.assign(n, 0.0L);
    m_t.assign(n, 0.0L);
    m_fullA.assign(Size(2 * m_superDiagonals + 1) * n, 0.0L);
    m_fullB.assign(Size(2 * m_superDiagonals + 1) * n, 0.0L);
    m_maxSteps = std::min(m_maxOrder, LanczosSteps(m_maxPairs));
    const std::size_t steps = Size(m_maxSteps);
    m_factor.assign(rows * n, 0.0);
    m_basis.assign(n * (steps + 1), 0.0);
    m_alpha.assign(steps, 0.0);
    m_beta.assign(steps, 0.0);
    m_diagonal.assign(steps, 0.0);
    m_offDiagonal.assign(steps, 0.0);
    m_ritzVectors.assign(steps * steps, 0.0);
    m_tridiagonalWork.assign(std::max<std::size_t>(1, 2 * steps), 0.0);
    m_u.assign(n, 0.0);
    m_w.assign(n, 0.0);
    m_counter.reserve(m_maxOrder, m_superDiagonals);
    const std::size_t pairs = Size(std::min(m_maxPairs, m_maxOrder));
    m_low.assign(pairs, 0.0);
    m_high.assign(pairs, 0.0);
    m_quadNeeded.assign(pairs, false);
    m_luQuad.assign(Size(3 * m_superDiagonals + 1) * n, Quad(0));
    m_factorQuad.assign(rows * n, Quad(0));
    m_yQuad.assign(n, Quad(0));
    m_xQuad.assign(n, Quad(0));
}

BandEigenSolver& BandEigenSolver::compute(const double* a, const double* b, int order,
                                          int superDiagonals, int count, Which which) {
    return compute(a, nullptr, b, nullptr, order, superDiagonals, count, which);
}

namespace {

bool Finite(const double* band, std::size_t cells) {
    if (band == nullptr) return true;
    for (std::size_t c = 0; c < cells; ++c)
        if (!std::isfinite(band[c])) return false;
    return true;
}

}  // namespace

BandEigenSolver& BandEigenSolver::compute(const double* a, const double* aLow, const double* b,
                                          const double* bLow, int order, int superDiagonals,
                                          int count, Which which) {
    m_aLow = aLow;
    m_bLow = bLow;
    m_order = order;
    m_found = 0;
    count = std::min(count, order);
    // LAPACK's argument check would print and stop the program: anything it could reject is
    // answered here.
    if (order < 1 || superDiagonals < 0 || count < 1) {
        m_status = Status::InvalidInput;
        return *this;
    }
    reserve(order, superDiagonals, count);
    const int ld = superDiagonals + 1;
    const std::size_t cells = Size(ld) * Size(order);
    if (!Finite(a, cells) || !Finite(b, cells) || !Finite(aLow, cells) || !Finite(bLow, cells)) {
        m_status = Status::InvalidInput;
        return *this;
    }

    // 1. The fast path, for the largest eigenvalues (the lowest frequencies).
    m_accuracy = confirmTolerance;
    m_conditionSeen = 0.0;
    if (which == Which::Largest && count < order) {
        m_method = Method::Lanczos;
        bool exact = false;
        if (Lanczos(a, b, superDiagonals, count, false) &&
            refine(a, b, superDiagonals, true, exact) && exact &&
            Confirm(a, b, superDiagonals, count, which)) {
            m_status = Status::Success;
            return *this;
        }
        // Where K's factor in double cannot resolve the eigenvalues (the counts needed more
        // than double, or never came to count), Lanczos again with K factored in quadruple
        // precision. Its Ritz pairs stand as they are: the refinement in extended precision
        // would lose what the factor won.
        if (!(m_conditionSeen > 0) ||
            countSafety * UnitRoundoff<double>() * m_conditionSeen > confirmTolerance / 16) {
            if (Lanczos(a, b, superDiagonals, count, true) &&
                Confirm(a, b, superDiagonals, count, which)) {
                m_status = Status::Success;
                return *this;
            }
        }
    }

    // 2. LAPACK's driver.
    m_method = Method::Driver;
    m_found = 0;
    const int il = which == Which::Smallest ? 1 : order - count + 1;
    const int iu = which == Which::Smallest ? count : order;
    // Eigenvalues alone first: dsbgvx's eigenvectors cost it the n × n transformation to
    // tridiagonal form (three quarters of its time at 160 unknowns), while the refinement finds
    // each vector by inverse iteration at a cost linear in n. Only when a refinement fails are
    // dsbgvx's vectors fetched as the start.
    int info = CallDriver(false, order, superDiagonals, il, iu, a, b);
    if (info == 0) {
        bool exact = false;
        if (!refine(a, b, superDiagonals, false, exact)) {
            info = CallDriver(true, order, superDiagonals, il, iu, a, b);
            if (info == 0) refine(a, b, superDiagonals, true, exact);
        }
    }
    if (info > order) {
        m_status = Status::NotPositiveDefinite;
        m_found = 0;
        return *this;
    }
    if (info < 0) {
        m_status = Status::InvalidInput;
        m_found = 0;
        return *this;
    }
    if (info == 0 && Confirm(a, b, superDiagonals, count, which)) {
        m_status = Status::Success;
        return *this;
    }

    // 3. What the counts did not confirm is never returned: bisection on the counts themselves.
    m_method = Method::Bisection;
    m_status = Bisect(a, b, superDiagonals, count, which) ? Status::Success : Status::NoConvergence;
    if (m_status != Status::Success) m_found = 0;
    return *this;
}

BandEigenSolver& BandEigenSolver::computeByBisection(const double* a, const double* b,
                                                     int order, int superDiagonals, int count,
                                                     Which which) {
    return computeByBisection(a, nullptr, b, nullptr, order, superDiagonals, count, which);
}

BandEigenSolver& BandEigenSolver::computeByBisection(const double* a, const double* aLow,
                                                     const double* b, const double* bLow,
                                                     int order, int superDiagonals, int count,
                                                     Which which) {
    m_aLow = aLow;
    m_bLow = bLow;
    m_order = order;
    m_found = 0;
    m_method = Method::Bisection;
    count = std::min(count, order);
    m_status = Status::InvalidInput;
    if (order < 1 || superDiagonals < 0 || count < 1) return *this;
    reserve(order, superDiagonals, count);
    const std::size_t cells = Size(superDiagonals + 1) * Size(order);
    if (!Finite(a, cells) || !Finite(b, cells) || !Finite(aLow, cells) || !Finite(bLow, cells))
        return *this;
    m_status = Bisect(a, b, superDiagonals, count, which) ? Status::Success : Status::NoConvergence;
    if (m_status != Status::Success) m_found = 0;
    return *this;
}

int BandEigenSolver::CallDriver(bool vectors, int order, int kd, int il, int iu, const double* a,
                                const double* b) {
    const std::size_t cells = Size(kd + 1) * Size(order);
    std::copy(a, a + cells, m_a.begin());
    std::copy(b, b + cells, m_b.begin());
    const int ld = kd + 1;
    const double unused = 0.0;
    // Twice the underflow threshold: the most accurate bisection LAPACK offers.
    const double abstol = 2 * std::numeric_limits<double>::min();
    int found = 0;
    int info = 0;
    dsbgvx_(vectors ? "V" : "N", "I", "U", &order, &kd, &kd, m_a.data(), &ld, m_b.data(), &ld,
            m_q.data(), &order, &unused, &unused, &il, &iu, &abstol, &found, m_values.data(),
            m_vectors.data(), &order, m_work.data(), m_iwork.data(), m_fail.data(), &info, 1, 1, 1);
    m_found = found;
    return info;
}

namespace {

// The symmetric band matrix S given by its upper band (LAPACK's layout) as full rows of
// 2·kd + 1 entries in extended precision, entry (i, j) at i·(2kd + 1) + j − i + kd.
void ExpandBand(const double* band, const double* low, int kd, int n, long double* full) {
    const int width = 2 * kd + 1;
    for (int i = 0; i < n; ++i) {
        for (int j = i - kd; j <= i + kd; ++j) {
            long double v = 0.0L;
            if (j >= 0 && j < n) {
                const int lo = std::min(i, j);
                const int hi = std::max(i, j);
                const std::size_t cell = Size(kd + lo - hi) + Size(hi) * Size(kd + 1);
                v = band[cell];
                if (low != nullptr) v += low[cell];
            }
            full[Size(i) * Size(width) + Size(j - i + kd)] = v;
        }
    }
}

// y = S·x for S as ExpandBand gives it.
void Multiply(const long double* full, int kd, int n, const long double* x, long double* y) {
    const int width = 2 * kd + 1;
    for (int i = 0; i < n; ++i) {
        const long double* row = full + Size(i) * Size(width) - (i - kd);
        long double sum = 0.0L;
        for (int j = std::max(0, i - kd); j <= std::min(n - 1, i + kd); ++j) sum += row[j] * x[j];
        y[i] = sum;
    }
}

}  // namespace

// Rayleigh-quotient iteration for each eigenvalue σ: y = (A − σB)⁻¹·B·x, then the Rayleigh
// quotient of y as σ + yᵀr / yᵀBy with the residual r = (A − σB)·y, all in extended precision
// (a solve in double loses the vector to B's condition on fine meshes). The shifted matrix,
// nearly singular by design, is kept stable by banded Gaussian elimination with row pivots (as
// LAPACK's dgbtrf); the solve's error lies along the sought eigenvector. Each iterate is made
// B-orthogonal to the vectors of the lower pairs, so that equal eigenvalues (two identical halves
// of a shaft) get distinct vectors. One or two steps: the first, at dsbgvx's or Lanczos's
// eigenvalue (good to 1e-7 or better), already gains seven digits on the vector. A Lanczos pair
// that settledAsGiven() accepts takes no step. Returns false once a pair fails, if it started
// without vectors.
bool BandEigenSolver::refine(const double* a, const double* b, int kd, bool fromVectors,
                             bool& exact) {
    exact = true;
    const int n = m_order;
    const int ld = BandLu<long double>::Rows(kd);
    const BandLu<long double> lu(m_lu.data(), m_pivot.data(), n, kd);
    long double* x = m_rhs.data();
    long double* y = m_y.data();
    long double* t = m_t.data();
    const int width = 2 * kd + 1;
    long double* fullA = m_fullA.data();
    long double* fullB = m_fullB.data();
    ExpandBand(a, m_aLow, kd, n, fullA);
    ExpandBand(b, m_bLow, kd, n, fullB);
    long double* z = m_t.data();  // free until the quotient

    for (int r = 0; r < m_found; ++r) {
        double* vector = m_vectors.data() + Size(r) * Size(n);
        long double value = m_values[Size(r)];
        for (int i = 0; i < n; ++i) y[i] = fromVectors ? vector[i] : 1.0L + (i % 7) / 7.0L;
        bool failed = false;
        bool residualSmall = false;
        if (fromVectors && m_method == Method::Lanczos && settledAsGiven(r, kd, y, x, t)) continue;
        for (int step = 0; step < 2 && !failed; ++step) {
            // LU of A − σB in the band.
            const long double shift = value;
            std::fill(m_lu.begin(), m_lu.begin() + static_cast<std::ptrdiff_t>(Size(ld) * Size(n)),
                      0.0L);
            long double scale = 0.0L;
            for (int j = 0; j < n; ++j) {
                for (int i = std::max(0, j - kd); i <= std::min(n - 1, j + kd); ++i) {
                    const std::size_t cell = Size(i) * Size(width) + Size(j - i + kd);
                    lu(i, j) = fullA[cell] - shift * fullB[cell];
                    scale = std::max(scale, std::fabs(lu(i, j)));
                }
            }
            lu.Factor(scale);
            // z = (A − σB)⁻¹·B·y.
            Multiply(fullB, kd, n, y, x);
            for (int i = 0; i < n; ++i) z[i] = x[i];
            lu.Solve(z);
            // Away from the lower pairs' vectors (B-normalised).
            for (int i = 0; i < n; ++i) y[i] = z[i];
            if (r > 0) Multiply(fullB, kd, n, y, x);
            for (int q = 0; q < r; ++q) {
                const double* lower = m_vectors.data() + Size(q) * Size(n);
                long double projection = 0.0L;
                for (int i = 0; i < n; ++i) projection += lower[i] * x[i];
                for (int i = 0; i < n; ++i) y[i] -= projection * lower[i];
            }
            // σ + yᵀ(A − σB)y / yᵀBy, and y scaled to yᵀBy = 1.
            Multiply(fullB, kd, n, y, x);
            Multiply(fullA, kd, n, y, t);
            long double yBy = 0.0L;
            long double yRy = 0.0L;
            for (int i = 0; i < n; ++i) {
                yBy += y[i] * x[i];
                yRy += y[i] * (t[i] - value * x[i]);
            }
            const long double next = value + yRy / yBy;
            if (!(yBy > 0) || !std::isfinite(static_cast<double>(next))) {
                failed = true;
                break;
            }
            // The residual of the pair against the sizes of its two terms: rounding leaves
            // 1e-15 or less on a settled pair, a mixture of two modes leaves their gap.
            long double residual = 0.0L;
            long double terms = 0.0L;
            for (int i = 0; i < n; ++i) {
                const long double d = t[i] - next * x[i];
                residual += d * d;
                terms += t[i] * t[i] + next * next * x[i] * x[i];
            }
            residualSmall = residual <= 1e-18L * terms;
            const long double norm = std::sqrt(yBy);
            for (int i = 0; i < n; ++i) y[i] /= norm;
            // A step that moved the eigenvalue by δ had a vector good to about δ over the gap to
            // the next eigenvalue, so another would move it by δ²/gap only: none needed below
            // δ = 1e-10·λ.
            const bool settled = std::fabs(next - value) <= 1e-10L * std::fabs(next);
            value = next;
            if (settled) break;
        }
        // A step of half the distance to a neighbouring eigenvalue would have gone over to its
        // pair (so would a step in a pair that dsbgvx could not separate from its neighbour).
        const double start = m_values[Size(r)];
        double reach = m_found == 1 ? 1e-3 * std::fabs(start) : HUGE_VAL;
        if (r > 0) reach = std::min(reach, 0.5 * (start - m_values[Size(r - 1)]));
        if (r + 1 < m_found) reach = std::min(reach, 0.5 * (m_values[Size(r + 1)] - start));
        if (failed || !(std::fabs(static_cast<double>(value) - start) < reach)) {
            exact = false;
            if (!fromVectors) return false;
            continue;
        }
        if (!residualSmall) exact = false;
        m_values[Size(r)] = static_cast<double>(value);
        // The sign dsbgvx chose, where it gave one.
        long double dot = 0.0L;
        for (int i = 0; i < n; ++i) dot += y[i] * vector[i];
        const long double sign = fromVectors && dot < 0 ? -1.0L : 1.0L;
        for (int i = 0; i < n; ++i) vector[i] = static_cast<double>(sign * y[i]);
    }
    return true;
}

// A Lanczos pair may already be as good as a step of the refinement would make it. The Rayleigh
// quotient ρ of y lies within η²/gap of an eigenvalue (Kato and Temple's bound), where η is the
// residual r = A·y − ρ·B·y in B⁻¹'s norm over y in B's and gap the distance to the neighbouring
// eigenvalues (here the neighbouring pairs' values and m_below). Once that is below 1e-15 of ρ a
// step could not change the eigenvalue's double, and the pair is taken with ρ, computed in
// extended precision like the step's. B⁻¹'s norm comes from the Cholesky factor in double: it
// only has to be right to a factor of a few. y, x and t are the refinement's vectors.
bool BandEigenSolver::settledAsGiven(int r, int kd, long double* y, long double* x,
                                     long double* t) {
    const int n = m_order;
    double* vector = m_vectors.data() + Size(r) * Size(n);
    Multiply(m_fullB.data(), kd, n, y, x);
    Multiply(m_fullA.data(), kd, n, y, t);
    long double yBy = 0.0L;
    long double yAy = 0.0L;
    for (int i = 0; i < n; ++i) {
        yBy += y[i] * x[i];
        yAy += y[i] * t[i];
    }
    if (!(yBy > 0)) return false;
    const long double rho = yAy / yBy;
    long double residual = 0.0L;
    long double terms = 0.0L;
    double* w = m_w.data();
    for (int i = 0; i < n; ++i) {
        const long double d = t[i] - rho * x[i];
        residual += d * d;
        terms += t[i] * t[i] + rho * rho * x[i] * x[i];
        w[i] = static_cast<double>(d);
    }
    // w = U⁻ᵀ·r, so that wᵀw = rᵀ·B⁻¹·r.
    SolveUpperTransposed(m_factor.data(), kd, n, w);
    const double value = static_cast<double>(rho);
    const double etaSquared = Dot(w, w, n) / static_cast<double>(yBy);
    const double lower = r > 0 ? m_values[Size(r - 1)] : m_below;
    const double upper = r + 1 < m_found ? m_values[Size(r + 1)] : HUGE_VAL;
    const double gap = std::min(value - lower, upper - value);
    if (!(gap > 0) || !(etaSquared <= 1e-15 * gap * std::fabs(value)) ||
        !(residual <= 1e-18L * terms))
        return false;
    m_values[Size(r)] = value;
    const long double norm = std::sqrt(yBy);
    for (int i = 0; i < n; ++i) vector[i] = static_cast<double>(y[i] / norm);
    return true;
}

// Lanczos iteration for the `count` largest eigenvalues of A·x = λ·B·x, as the eigenvalues of
// C = U⁻ᵀ·A·U⁻¹ (B = UᵀU), every vector orthogonalised against all earlier ones. Leaves the
// pairs in m_values and m_vectors (ascending, xᵀ·B·x = 1) and in m_below an estimate from above
// of the eigenvalue below them. False when B has no Cholesky factor or the pairs did not settle
// within m_maxSteps steps.
bool BandEigenSolver::Lanczos(const double* a, const double* b, int kd, int count,
                              bool precise) {
    const int n = m_order;
    double* u = m_factor.data();
    Quad* uq = m_factorQuad.data();
    Quad* t = m_yQuad.data();
    // 1. B = UᵀU, column by column.
    for (int j = 0; j < n && !precise; ++j) {
        const int top = std::max(0, j - kd);
        for (int i = top; i <= j; ++i) {
            double sum = Upper(b, kd, i, j);
            for (int k = top; k < i; ++k) sum -= Upper(u, kd, k, i) * Upper(u, kd, k, j);
            if (i < j) {
                Upper(u, kd, i, j) = sum / Upper(u, kd, i, i);
            } else {
                if (!(sum > 0) || !std::isfinite(sum)) return false;
                Upper(u, kd, j, j) = std::sqrt(sum);
            }
        }
    }
    for (int j = 0; j < n && precise; ++j) {
        const int top = std::max(0, j - kd);
        for (int i = top; i <= j; ++i) {
            Quad sum = Upper(b, kd, i, j);
            if (m_bLow != nullptr) sum += Upper(m_bLow, kd, i, j);
            for (int k = top; k < i; ++k) sum -= Upper(uq, kd, k, i) * Upper(uq, kd, k, j);
            if (i < j) {
                Upper(uq, kd, i, j) = sum / Upper(uq, kd, i, i);
            } else {
                if (!(sum > 0) || !std::isfinite(static_cast<double>(sum))) return false;
                // The square root in extended precision, then one Newton step in quadruple.
                Quad root = std::sqrt(static_cast<long double>(sum));
                root = (root + sum / root) / 2;
                Upper(uq, kd, j, j) = root;
            }
        }
    }
    // w = C·q = U⁻ᵀ·A·U⁻¹·q, through m_u.
    auto apply = [&](const double* q, double* w) {
        double* v = m_u.data();
        if (precise) {
            SolveUpperPrecise(uq, kd, n, q, v, t);
        } else {
            SolveUpper(u, kd, n, q, v);
        }
        for (int i = 0; i < n; ++i) w[i] = 0.0;
        for (int j = 0; j < n; ++j) {
            w[j] += Upper(a, kd, j, j) * v[j];
            for (int i = std::max(0, j - kd); i < j; ++i) {
                w[i] += Upper(a, kd, i, j) * v[j];
                w[j] += Upper(a, kd, i, j) * v[i];
            }
        }
        if (precise) {
            SolveUpperTransposedPrecise(uq, kd, n, w, t);
        } else {
            SolveUpperTransposed(u, kd, n, w);
        }
    };

    // 2. Lanczos steps. Column j of the basis is q_j; T has α on its diagonal, β beside it.
    const int limit = std::min(m_maxSteps, n);
    auto column = [&](int j) { return m_basis.data() + Size(j) * Size(n); };
    StartVector(1, n, column(0));
    {
        const double norm = std::sqrt(Dot(column(0), column(0), n));
        for (int i = 0; i < n; ++i) column(0)[i] /= norm;
    }
    double* w = m_w.data();
    double scale = 0.0;  // largest |α| and β so far, a measure of ‖C‖
    int steps = 0;
    bool settled = false;
    while (steps < limit && !settled) {
        const int j = steps;
        const double* q = column(j);
        apply(q, w);
        const double alpha = Dot(q, w, n);
        for (int i = 0; i < n; ++i) w[i] -= alpha * q[i];
        if (j > 0) {
            const double* previous = column(j - 1);
            for (int i = 0; i < n; ++i) w[i] -= m_beta[Size(j - 1)] * previous[i];
        }
        Orthogonalise(m_basis.data(), j + 1, n, w);
        double beta = std::sqrt(Dot(w, w, n));
        if (!std::isfinite(alpha) || !std::isfinite(beta)) return false;
        scale = std::max({scale, std::fabs(alpha), beta});
        m_alpha[Size(j)] = alpha;
        steps = j + 1;
        double* following = column(j + 1);
        if (steps == n) {
            // The whole space is spanned: T's eigenvalues are the problem's, and what is left of
            // w is rounding.
            beta = 0.0;
        } else if (beta <= 1e-12 * scale) {
            // An invariant subspace: its eigenvalues are exact. Go on from a new start
            // orthogonal to it (β = 0 decouples T).
            StartVector(static_cast<std::uint64_t>(steps) + 1, n, following);
            Orthogonalise(m_basis.data(), steps, n, following);
            beta = 0.0;
            const double norm = std::sqrt(Dot(following, following, n));
            for (int i = 0; i < n; ++i) following[i] /= norm;
        } else {
            for (int i = 0; i < n; ++i) following[i] = w[i] / beta;
        }
        m_beta[Size(j)] = beta;
        // 3. Every few steps once enough have been taken: T's eigenpairs (θ, s), and the
        // residual bound |β_k·s_k| of each Ritz pair, for the wanted ones and the one below.
        // (Not right after a new start: its bounds of 0 hold only for the subspace so far.)
        if (steps < count + 1 || (beta == 0.0 && steps != n) ||
            (steps % 4 != 0 && steps != limit && steps != n))
            continue;
        std::copy(m_alpha.begin(), m_alpha.begin() + steps, m_diagonal.begin());
        std::copy(m_beta.begin(), m_beta.begin() + steps - 1, m_offDiagonal.begin());
        int info = 0;
        dstev_("V", &steps, m_diagonal.data(), m_offDiagonal.data(), m_ritzVectors.data(), &steps,
               m_tridiagonalWork.data(), &info, 1);
        if (info != 0) return false;
        const double largest = std::fabs(m_diagonal[Size(steps - 1)]);
        settled = true;
        for (int r = 0; r <= count && settled; ++r) {
            const int index = steps - 1 - r;
            const double theta = m_diagonal[Size(index)];
            const double bound =
                std::fabs(beta * m_ritzVectors[Size(steps - 1) + Size(index) * Size(steps)]);
            // The wanted pairs close enough that the refinement's first step lands on them; the
            // one below only close enough to place the Sturm count's shift.
            const double tolerance = r < count ? 1e-10 : 1e-4;
            settled = bound <= tolerance * std::fabs(theta) + 1e-13 * largest;
        }
        if (settled) {
            const int below = steps - 1 - count;
            m_below = m_diagonal[Size(below)] +
                      std::fabs(beta * m_ritzVectors[Size(steps - 1) + Size(below) * Size(steps)]);
        }
    }
    if (!settled) return false;

    // 4. The Ritz vectors U⁻¹·Q·s of the wanted pairs, ascending.
    for (int r = 0; r < count; ++r) {
        const int index = steps - count + r;
        const double* s = m_ritzVectors.data() + Size(index) * Size(steps);
        for (int i = 0; i < n; ++i) w[i] = 0.0;
        for (int j = 0; j < steps; ++j) {
            const double* q = column(j);
            for (int i = 0; i < n; ++i) w[i] += s[j] * q[i];
        }
        double* vector = m_vectors.data() + Size(r) * Size(n);
        if (precise) {
            SolveUpperPrecise(uq, kd, n, w, vector, t);
        } else {
            SolveUpper(u, kd, n, w, vector);
        }
        m_values[Size(r)] = m_diagonal[Size(index)];
    }
    m_found = count;
    return true;
}

// The rounding of the elimination is that of a componentwise relative change of the entries by
// the unit roundoff times its diagonal growth, which moves an eigenvalue by that times its
// condition; countSafety for the constants of the error bound.
SturmCount BandEigenSolver::CountAbove(const double* a, const double* b, int kd, double& shift,
                                       double resolution, double condition, bool* quad) {
    const SturmCount count =
        m_counter.count(a, m_aLow, b, m_bLow, m_order, kd, shift, resolution, condition);
    if (quad != nullptr) *quad = count.precision == SturmCount::Precision::Quadruple;
    return count;
}

double BandEigenSolver::Condition(const double* a, const double* b, int kd, int r) const {
    return EigenvalueCondition(a, b, m_order, kd, m_values[Size(r)],
                               m_vectors.data() + Size(r) * Size(m_order));
}

namespace {

// The shifts just below and just above an eigenvalue found, at confirmTolerance of it (of the
// set's largest magnitude for an eigenvalue at zero).
double Below(double value, double scale) {
    return value - BandEigenSolver::confirmTolerance * std::max(std::fabs(value), 1e-12 * scale);
}
double Above(double value, double scale) {
    return value + BandEigenSolver::confirmTolerance * std::max(std::fabs(value), 1e-12 * scale);
}

}  // namespace

// The pairs found, ascending, are the eigenvalues of index base … base + count − 1 in the whole
// spectrum (base = order − count for the largest). Pairs whose brackets overlap form a group,
// counted together: for group i … i + m − 1 exactly base + i eigenvalues lie below its lower
// shift and base + i + m below its upper one. At the edge of the wanted set the group may have
// equal eigenvalues beyond it (a double eigenvalue cut by the count asked for): there only the
// inner side is exact.
bool BandEigenSolver::Confirm(const double* a, const double* b, int kd, int count, Which which) {
    const int n = m_order;
    if (m_found != count) return false;
    const int base = which == Which::Largest ? n - count : 0;
    double scale = 0.0;
    for (int r = 0; r < count; ++r) scale = std::max(scale, std::fabs(m_values[Size(r)]));
    // Each count exact to a sixteenth of the distance of its shift from the eigenvalue.
    const double resolution = confirmTolerance / 16;
    double error = 0.0;
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && Below(m_values[Size(end)], scale) <=
                                  Above(m_values[Size(end - 1)], scale))
            ++end;
        double condition = 0.0;
        for (int r = i; r < end; ++r) condition = std::max(condition, Condition(a, b, kd, r));
        m_conditionSeen = std::max(m_conditionSeen, condition);
        double lowShift = Below(m_values[Size(i)], scale);
        double highShift = Above(m_values[Size(end - 1)], scale);
        const SturmCount low = CountAbove(a, b, kd, lowShift, resolution, condition);
        const SturmCount high = CountAbove(a, b, kd, highShift, resolution, condition);
        error = std::max({error, low.error, high.error});
        const int belowLow = n - low.above - low.zeros;
        const int belowHigh = n - high.above;
        const bool lowEdge = which == Which::Largest && i == 0;
        const bool highEdge = which == Which::Smallest && end == count;
        if (low.zeros != 0 || high.zeros != 0) return false;
        if (lowEdge ? belowLow > base : belowLow != base + i) return false;
        if (highEdge ? belowHigh < base + end : belowHigh != base + end) return false;
        i = end;
    }
    // A count that even quadruple precision cannot make exact enough proves nothing: the
    // bisection, which uses the same counts, at least says how far they hold.
    if (!(error <= resolution)) return false;
    m_accuracy = confirmTolerance + error;
    return true;
}

// y = S·x for S symmetric, given by its upper band and the band of its low parts (nullptr: none).
template <typename Real>
void MultiplyBand(const double* s, const double* low, int kd, int n, const Real* x, Real* y) {
    const auto entry = [&](int i, int j) {
        Real v = Upper(s, kd, i, j);
        if (low != nullptr) v += Real(Upper(low, kd, i, j));
        return v;
    };
    for (int i = 0; i < n; ++i) y[i] = Real(0);
    for (int j = 0; j < n; ++j) {
        y[j] += entry(j, j) * x[j];
        for (int i = std::max(0, j - kd); i < j; ++i) {
            const Real sij = entry(i, j);
            y[i] += sij * x[j];
            y[j] += sij * x[i];
        }
    }
}

// Pair r's vector by inverse iteration with A − λ_r·B, λ_r as the bisection placed it: three
// steps, each B-orthogonal to the pairs before it with nearly the same eigenvalue (for a double
// eigenvalue, the second vector of its space). lu holds (3·kd + 1)·n entries, y and x n each.
template <typename Real>
void BandEigenSolver::InverseIteration(const double* a, const double* b, int kd, int r, Real* lu,
                                       Real* y, Real* x) {
    const int n = m_order;
    const BandLu<Real> factors(lu, m_pivot.data(), n, kd);
    const Real shift = m_values[Size(r)];
    std::fill(lu, lu + Size(BandLu<Real>::Rows(kd)) * Size(n), Real(0));
    Real scale = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            Real aij = Upper(a, kd, i, j);
            Real bij = Upper(b, kd, i, j);
            if (m_aLow != nullptr) aij += Real(Upper(m_aLow, kd, i, j));
            if (m_bLow != nullptr) bij += Real(Upper(m_bLow, kd, i, j));
            const Real entry = aij - shift * bij;
            factors(i, j) = entry;
            factors(j, i) = entry;
            scale = std::max(scale, Abs(entry));
        }
    }
    factors.Factor(scale);
    double* start = m_w.data();
    StartVector(static_cast<std::uint64_t>(r) + 1, n, start);
    for (int i = 0; i < n; ++i) y[i] = start[i];
    const double value = m_values[Size(r)];
    for (int step = 0; step < 3; ++step) {
        MultiplyBand(b, m_bLow, kd, n, y, x);
        factors.Solve(x);
        // Scaled to a largest entry of 1, so that repeated solves with a nearly singular matrix
        // cannot overflow.
        Real largest = 0;
        for (int i = 0; i < n; ++i) largest = std::max(largest, Abs(x[i]));
        if (!(largest > 0)) largest = 1;
        for (int i = 0; i < n; ++i) y[i] = x[i] / largest;
        for (int q = 0; q < r; ++q) {
            if (std::fabs(m_values[Size(q)] - value) > 1e-6 * std::fabs(value)) continue;
            const double* lower = m_vectors.data() + Size(q) * Size(n);
            MultiplyBand(b, m_bLow, kd, n, y, x);
            Real projection = 0;
            for (int i = 0; i < n; ++i) projection += Real(lower[i]) * x[i];
            for (int i = 0; i < n; ++i) y[i] -= projection * Real(lower[i]);
        }
    }
    MultiplyBand(b, m_bLow, kd, n, y, x);
    Real yBy = 0;
    for (int i = 0; i < n; ++i) yBy += y[i] * x[i];
    const long double norm = std::sqrt(static_cast<long double>(yBy));
    double* vector = m_vectors.data() + Size(r) * Size(n);
    for (int i = 0; i < n; ++i)
        vector[i] = static_cast<double>(static_cast<long double>(y[i]) / norm);
}

// Bisection on Sturm counts for eigenvalues base … base + count − 1 (ascending in the whole
// spectrum), all brackets narrowed by every count, each eigenvalue to bisectionWidth of itself;
// then its vector by inverse iteration, in quadruple precision where a count near it needed
// that. A count is made in the precision that resolves the bracket it halves; where not even
// quadruple precision does, the bracket stays as wide as the counts can place it, and
// m_accuracy says so. False when no bracket of the wanted eigenvalues is found (matrices whose
// eigenvalues overflow).
bool BandEigenSolver::Bisect(const double* a, const double* b, int kd, int count, Which which) {
    constexpr double bisectionWidth = 1e-12;
    const int n = m_order;
    const int base = which == Which::Largest ? n - count : 0;
    // 1. One bracket of them all, from the values found so far where there are any.
    double low = -1.0;
    double high = 1.0;
    if (m_found > 0) {
        double scale = 0.0;
        for (int r = 0; r < m_found; ++r) scale = std::max(scale, std::fabs(m_values[Size(r)]));
        if (std::isfinite(scale) && scale > 0) {
            low = -scale;
            high = scale;
        }
    }
    auto below = [&](const SturmCount& c) { return n - c.above - c.zeros; };
    int belowLow = below(CountAbove(a, b, kd, low, HUGE_VAL, 0.0));
    for (int step = 0; belowLow > base; ++step) {
        if (step == 2000 || !std::isfinite(low)) return false;
        low -= high - low;
        belowLow = below(CountAbove(a, b, kd, low, HUGE_VAL, 0.0));
    }
    int belowHigh = below(CountAbove(a, b, kd, high, HUGE_VAL, 0.0));
    for (int step = 0; belowHigh < base + count; ++step) {
        if (step == 2000 || !std::isfinite(high)) return false;
        high += high - low;
        belowHigh = below(CountAbove(a, b, kd, high, HUGE_VAL, 0.0));
    }
    for (int r = 0; r < count; ++r) {
        m_low[Size(r)] = low;
        m_high[Size(r)] = high;
        m_quadNeeded[Size(r)] = false;
    }
    // 2. Eigenvalue base + r lies in (m_low[r], m_high[r]]: fewer than base + r + 1 below the
    // one end, at least that many below the other.
    m_accuracy = 0.0;
    for (int r = 0; r < count; ++r) {
        double placed = 0.0;  // how far the counts could place it, relative
        for (int step = 0; step < 4000; ++step) {
            const double l = m_low[Size(r)];
            const double h = m_high[Size(r)];
            double middle = l + (h - l) / 2;
            const double magnitude = std::max(std::fabs(l), std::fabs(h));
            if (!(h - l > bisectionWidth * magnitude) || middle <= l || middle >= h) break;
            // The count is exact for eigenvalues moved by up to its error: it places them
            // below middle + error or above middle − error, which narrows the bracket as long
            // as the error stays well within it.
            const double resolution = (h - l) / 8 / std::max(std::fabs(middle), 1e-300);
            bool quad = false;
            const SturmCount c = CountAbove(a, b, kd, middle, resolution, 0.0, &quad);
            if (!(c.error <= resolution)) {
                placed = c.error;
                break;
            }
            const double margin = c.error * std::fabs(middle);
            const int belowMiddle = below(c);
            for (int q = r; q < count; ++q) {
                if (belowMiddle >= base + q + 1) {
                    if (middle + margin < m_high[Size(q)]) {
                        m_high[Size(q)] = middle + margin;
                        m_quadNeeded[Size(q)] = m_quadNeeded[Size(q)] || quad;
                    }
                } else if (middle - margin > m_low[Size(q)]) {
                    m_low[Size(q)] = middle - margin;
                    m_quadNeeded[Size(q)] = m_quadNeeded[Size(q)] || quad;
                }
            }
        }
        const double l = m_low[Size(r)];
        const double h = m_high[Size(r)];
        m_values[Size(r)] = l + (h - l) / 2;
        const double magnitude = std::fabs(m_values[Size(r)]);
        const double width = magnitude > 0 ? (h - l) / 2 / magnitude : HUGE_VAL;
        m_accuracy = std::max({m_accuracy, width, placed});
        if (m_quadNeeded[Size(r)]) {
            InverseIteration(a, b, kd, r, m_luQuad.data(), m_yQuad.data(), m_xQuad.data());
        } else {
            InverseIteration(a, b, kd, r, m_lu.data(), m_rhs.data(), m_y.data());
        }
        // The counts were in quadruple precision; how far they hold for this eigenvalue.
        m_accuracy = std::max(m_accuracy, countSafety * UnitRoundoff<Quad>() * Condition(a, b, kd, r));
    }
    m_found = count;
    return true;
}

}  // namespace torvanel
