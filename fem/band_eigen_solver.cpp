#include "fem/band_eigen_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

// LAPACK's Fortran interface (Debian liblapack3); gfortran passes the length of every character
// argument after the others.
extern "C" void dsbgvx_(const char* jobz, const char* range, const char* uplo, const int* n,
                        const int* ka, const int* kb, double* ab, const int* ldab, double* bb,
                        const int* ldbb, double* q, const int* ldq, const double* vl,
                        const double* vu, const int* il, const int* iu, const double* abstol,
                        int* m, double* w, double* z, const int* ldz, double* work, int* iwork,
                        int* ifail, int* info, std::size_t jobzLength, std::size_t rangeLength,
                        std::size_t uploLength);

namespace torvanel {

namespace {

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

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
}

BandEigenSolver& BandEigenSolver::compute(const double* a, const double* b, int order,
                                          int superDiagonals, int count, Which which) {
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
    for (std::size_t c = 0; c < cells; ++c) {
        if (!std::isfinite(a[c]) || !std::isfinite(b[c])) {
            m_status = Status::InvalidInput;
            return *this;
        }
    }

    const int il = which == Which::Smallest ? 1 : order - count + 1;
    const int iu = which == Which::Smallest ? count : order;
    // Eigenvalues alone first: dsbgvx's eigenvectors cost it the n × n transformation to
    // tridiagonal form (three quarters of its time at 160 unknowns), while the refinement finds
    // each vector by inverse iteration at a cost linear in n. Only when a refinement fails are
    // dsbgvx's vectors fetched as the start.
    int info = CallDriver(false, order, superDiagonals, il, iu, a, b);
    if (info == 0) {
        if (!refine(a, b, superDiagonals, false)) {
            info = CallDriver(true, order, superDiagonals, il, iu, a, b);
            if (info == 0) refine(a, b, superDiagonals, true);
        }
    }
    if (info == 0) {
        m_status = Status::Success;
    } else if (info > order) {
        m_status = Status::NotPositiveDefinite;
        m_found = 0;
    } else if (info > 0) {
        m_status = Status::NoConvergence;
    } else {
        m_status = Status::InvalidInput;
        m_found = 0;
    }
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
void ExpandBand(const double* band, int kd, int n, long double* full) {
    const int width = 2 * kd + 1;
    for (int i = 0; i < n; ++i) {
        for (int j = i - kd; j <= i + kd; ++j) {
            double v = 0.0;
            if (j >= 0 && j < n) {
                const int lo = std::min(i, j);
                const int hi = std::max(i, j);
                v = band[Size(kd + lo - hi) + Size(hi) * Size(kd + 1)];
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
// of a shaft) get distinct vectors. One or two steps: the first, at dsbgvx's eigenvalue (good to
// 1e-7 or better), already gains seven digits on the vector. Returns false once a pair fails, if
// it started without vectors.
bool BandEigenSolver::refine(const double* a, const double* b, int kd, bool fromVectors) {
    const int n = m_order;
    const int kl = kd;
    const int ku = 2 * kd;  // after row exchanges
    const int ld = kl + ku + 1;
    auto lu = [&](int i, int j) -> long double& {
        return m_lu[Size(ku + i - j) + Size(j) * Size(ld)];
    };
    long double* x = m_rhs.data();
    long double* y = m_y.data();
    long double* t = m_t.data();
    const int width = 2 * kd + 1;
    long double* fullA = m_fullA.data();
    long double* fullB = m_fullB.data();
    ExpandBand(a, kd, n, fullA);
    ExpandBand(b, kd, n, fullB);
    long double* z = m_t.data();  // free until the quotient

    for (int r = 0; r < m_found; ++r) {
        double* vector = m_vectors.data() + Size(r) * Size(n);
        long double value = m_values[Size(r)];
        for (int i = 0; i < n; ++i) y[i] = fromVectors ? vector[i] : 1.0L + (i % 7) / 7.0L;
        bool failed = false;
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
            for (int k = 0; k < n; ++k) {
                const int last = std::min(n - 1, k + kl);
                int p = k;
                for (int i = k + 1; i <= last; ++i)
                    if (std::fabs(lu(i, k)) > std::fabs(lu(p, k))) p = i;
                m_pivot[Size(k)] = p;
                const int right = std::min(n - 1, k + ku);
                if (p != k)
                    for (int j = k; j <= right; ++j) std::swap(lu(k, j), lu(p, j));
                // An exact zero pivot: the shift is an eigenvalue to every digit; a tiny pivot
                // in its place gives the eigenvector all the same.
                if (lu(k, k) == 0.0L)
                    lu(k, k) = scale * std::numeric_limits<long double>::epsilon();
                for (int i = k + 1; i <= last; ++i) {
                    const long double l = lu(i, k) / lu(k, k);
                    lu(i, k) = l;
                    for (int j = k + 1; j <= right; ++j) lu(i, j) -= l * lu(k, j);
                }
            }
            // z = (A − σB)⁻¹·B·y.
            Multiply(fullB, kd, n, y, x);
            for (int i = 0; i < n; ++i) z[i] = x[i];
            for (int k = 0; k < n; ++k) {
                std::swap(z[k], z[m_pivot[Size(k)]]);
                for (int i = k + 1; i <= std::min(n - 1, k + kl); ++i) z[i] -= lu(i, k) * z[k];
            }
            for (int i = n - 1; i >= 0; --i) {
                long double s = z[i];
                for (int j = i + 1; j <= std::min(n - 1, i + ku); ++j) s -= lu(i, j) * z[j];
                z[i] = s / lu(i, i);
            }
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
            if (!fromVectors) return false;
            continue;
        }
        m_values[Size(r)] = static_cast<double>(value);
        // The sign dsbgvx chose, where it gave one.
        long double dot = 0.0L;
        for (int i = 0; i < n; ++i) dot += y[i] * vector[i];
        const long double sign = fromVectors && dot < 0 ? -1.0L : 1.0L;
        for (int i = 0; i < n; ++i) vector[i] = static_cast<double>(sign * y[i]);
    }
    return true;
}

}  // namespace torvanel
