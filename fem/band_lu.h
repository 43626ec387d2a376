#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "fem/extended_precision.h"

namespace torvanel {

// Gaussian elimination with row exchanges on a band matrix of kd sub- and kd super-diagonals,
// in the manner of LAPACK's dgbtrf/dgbtrs, for the shifted matrices of inverse iteration in
// double or extended precision. Storage: LAPACK's general band layout with room for the fill
// of the exchanges, entry (i, j) at lu[(2·kd + i − j) + j·(3·kd + 1)].
template <typename Real>
class BandLu {
public:
    BandLu(Real* lu, int* pivot, int order, int kd)
        : m_lu(lu), m_pivot(pivot), m_n(order), m_kd(kd) {}

    static constexpr int Rows(int kd) { return 3 * kd + 1; }

    Real& operator()(int i, int j) const {
        return m_lu[static_cast<std::size_t>(2 * m_kd + i - j) +
                    static_cast<std::size_t>(j) * static_cast<std::size_t>(Rows(m_kd))];
    }

    // Factors the matrix written into the band. The shifted matrices are nearly singular by
    // design: an exact zero pivot means the shift is an eigenvalue to every digit, and a tiny
    // pivot (`scale`, the largest entry, times the precision) in its place gives the eigenvector
    // all the same.
    void Factor(Real scale) const {
        const BandLu& lu = *this;
        for (int k = 0; k < m_n; ++k) {
            const int last = std::min(m_n - 1, k + m_kd);
            int p = k;
            for (int i = k + 1; i <= last; ++i)
                if (Abs(lu(i, k)) > Abs(lu(p, k))) p = i;
            m_pivot[k] = p;
            const int right = std::min(m_n - 1, k + 2 * m_kd);
            if (p != k)
                for (int j = k; j <= right; ++j) std::swap(lu(k, j), lu(p, j));
            if (lu(k, k) == Real(0)) lu(k, k) = scale * Real(2 * UnitRoundoff<Real>());
            for (int i = k + 1; i <= last; ++i) {
                const Real l = lu(i, k) / lu(k, k);
                lu(i, k) = l;
                for (int j = k + 1; j <= right; ++j) lu(i, j) -= l * lu(k, j);
            }
        }
    }

    // z ← A⁻¹·z with the factors.
    void Solve(Real* z) const {
        const BandLu& lu = *this;
        for (int k = 0; k < m_n; ++k) {
            std::swap(z[k], z[m_pivot[k]]);
            for (int i = k + 1; i <= std::min(m_n - 1, k + m_kd); ++i) z[i] -= lu(i, k) * z[k];
        }
        for (int i = m_n - 1; i >= 0; --i) {
            Real s = z[i];
            for (int j = i + 1; j <= std::min(m_n - 1, i + 2 * m_kd); ++j) s -= lu(i, j) * z[j];
            z[i] = s / lu(i, i);
        }
    }

private:
    Real* m_lu;
    int* m_pivot;
    int m_n;
    int m_kd;
};

}  // namespace torvanel
