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
        m_a[c] = a[c];
        m_b[c] = b[c];
    }

    const int il = which == Which::Smallest ? 1 : order - count + 1;
    const int iu = which == Which::Smallest ? count : order;
    const double unused = 0.0;
    // Twice the underflow threshold: the most accurate bisection LAPACK offers.
    const double abstol = 2 * std::numeric_limits<double>::min();
    int found = 0;
    int info = 0;
    dsbgvx_("V", "I", "U", &order, &superDiagonals, &superDiagonals, m_a.data(), &ld, m_b.data(),
            &ld, m_q.data(), &order, &unused, &unused, &il, &iu, &abstol, &found, m_values.data(),
            m_vectors.data(), &order, m_work.data(), m_iwork.data(), m_fail.data(), &info, 1, 1, 1);
    if (info == 0) {
        m_status = Status::Success;
        m_found = found;
    } else if (info > order) {
        m_status = Status::NotPositiveDefinite;
    } else if (info > 0) {
        m_status = Status::NoConvergence;
        m_found = found;
    } else {
        m_status = Status::InvalidInput;
    }
    return *this;
}

}  // namespace torvanel
