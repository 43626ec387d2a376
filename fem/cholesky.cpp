#include <algorithm>
#include <cmath>

#include "fem/analysis.h"
#include "fem/vector_units.h"

namespace torvanel {

// Every sum below subtracts one product at a time in the stated order: the iteration counts
// of the eigenvalue search depend on the last bit of these values.

void FactorStiffnessBand(const BeamModel& model, AnalysisState& fem) {
    const int n = model.dofCount;
    const int b = model.bandWidth;
    auto& U = fem.choleskyBand;
    for (int i = 0; i < n; ++i) {
        double s = fem.stiffnessBand[i][0];
        for (int d = 1; d <= b - 1; ++d) {
            if (i - d < 0) continue;
            s = s - U[i - d][d] * U[i - d][d];
        }
        U[i][0] = std::sqrt(s);
        for (int k = 1; k <= b - 1; ++k) {
            double t = fem.stiffnessBand[i][k];
            for (int d = b - 1 - k; d >= 1; --d) {
                if (i - d < 0) continue;
                t = t - U[i - d][d] * U[i - d][d + k];
            }
            U[i][k] = t / U[i][0];
        }
    }
}

namespace {

// Both substitutions in vectors of type V, for dofCount ≤ Rows and bandWidth ≤ 4 (the width of
// the band arrays). Each entry subtracts its products in the stated order and is divided last;
// the vectors carry independent entries. The last three rows (or columns) that an entry's
// products reach stay in registers.
template <typename V, int Rows, int FixedN>
TORVANEL_KERNEL void Reduce(const BeamModel& model, AnalysisState& fem) {
    constexpr int L = simd::lanes<V>;
    constexpr int B = Rows / L;
    static_assert(Rows % L == 0);
    const int n = FixedN > 0 ? FixedN : model.dofCount;
    const int b = model.bandWidth;
    const auto& U = fem.choleskyBand;
    alignas(64) double columns[Rows][Rows];  // Hᵀ: row j holds column j of H
    alignas(64) double rows[Rows][Rows];     // first M, then H, by rows

    // M in full. Its band holds both triangles, so its row j is also its column j.
    for (int i = 0; i < Rows; ++i) {
        for (int j = 0; j < Rows; ++j) rows[i][j] = 0.0;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = std::max(0, i - (b - 1)); j < std::min(n, i + b); ++j) {
            rows[i][j] = j <= i ? fem.massBand[j][i - j] : fem.massBand[i][j - i];
        }
    }

    // H = M·U⁻¹, one column at a time with the rows side by side: the forward substitution along
    // each row needs the earlier columns of that row only. Entry (i, j) starts as M(i, j) and
    // subtracts H(i, m)·U(m, j) for m = j − 3, j − 2, j − 1 (those inside the band) in this order.
    V back1[B], back2[B], back3[B];  // columns j − 1, j − 2, j − 3
    for (int k = 0; k < B; ++k) back1[k] = back2[k] = back3[k] = V{};
    for (int j = 0; j < n; ++j) {
        V h[B];
        for (int k = 0; k < B; ++k) simd::Load(h[k], rows[j] + k * L);
        if (b > 3 && j >= 3) {
            const double u = U[j - 3][3];
            for (int k = 0; k < B; ++k) h[k] = h[k] - back3[k] * u;
        }
        if (b > 2 && j >= 2) {
            const double u = U[j - 2][2];
            for (int k = 0; k < B; ++k) h[k] = h[k] - back2[k] * u;
        }
        if (b > 1 && j >= 1) {
            const double u = U[j - 1][1];
            for (int k = 0; k < B; ++k) h[k] = h[k] - back1[k] * u;
        }
        const double diagonal = U[j][0];
        for (int k = 0; k < B; ++k) {
            h[k] = h[k] / diagonal;
            simd::Store(columns[j] + k * L, h[k]);
            back3[k] = back2[k];
            back2[k] = back1[k];
            back1[k] = h[k];
        }
    }
    for (int j = n; j < Rows; ++j) {
        for (int i = 0; i < Rows; ++i) columns[j][i] = 0.0;
    }

    // H by rows, for the state and for the second substitution.
    simd::Transpose<V, Rows>(&columns[0][0], Rows, &rows[0][0], Rows);
    auto& H = fem.halfReduced;
    for (int i = 0; i < n; ++i) {
        V h[B];
        for (int k = 0; k < B; ++k) simd::Load(h[k], rows[i] + k * L);
        simd::StoreFirst(H[i], h, n);
    }

    // A = U⁻ᵀ·H: forward substitution with L = Uᵀ, a row at a time with the columns side by
    // side; entry (i, j) starts as H(i, j), subtracts U(r, i)·A(r, j) for r = i − 3, i − 2,
    // i − 1 (those inside the band) in this order, and is divided.
    auto& A = fem.reducedMatrix;
    for (int k = 0; k < B; ++k) back1[k] = back2[k] = back3[k] = V{};
    for (int i = 0; i < n; ++i) {
        V a[B];
        for (int k = 0; k < B; ++k) simd::Load(a[k], rows[i] + k * L);
        if (b > 3 && i >= 3) {
            const double u = U[i - 3][3];
            for (int k = 0; k < B; ++k) a[k] = a[k] - u * back3[k];
        }
        if (b > 2 && i >= 2) {
            const double u = U[i - 2][2];
            for (int k = 0; k < B; ++k) a[k] = a[k] - u * back2[k];
        }
        if (b > 1 && i >= 1) {
            const double u = U[i - 1][1];
            for (int k = 0; k < B; ++k) a[k] = a[k] - u * back1[k];
        }
        const double diagonal = U[i][0];
        for (int k = 0; k < B; ++k) {
            a[k] = a[k] / diagonal;
            back3[k] = back2[k];
            back2[k] = back1[k];
            back1[k] = a[k];
        }
        simd::StoreFirst(A[i], a, n);
    }
}

// The form's size with its loop bounds fixed, any other size up to 24 or up to 48 rows.
template <typename V>
struct ReduceKernel {
    static TORVANEL_KERNEL void Run(const BeamModel& model, AnalysisState& fem) {
        if (model.dofCount == simd::formDofs) {
            Reduce<V, 24, simd::formDofs>(model, fem);
        } else if (model.dofCount <= 24) {
            Reduce<V, 24, 0>(model, fem);
        } else {
            Reduce<V, 48, 0>(model, fem);
        }
    }
};

}  // namespace

void BuildReducedMatrix(const BeamModel& model, AnalysisState& fem) {
    simd::RunOnVectorUnit<ReduceKernel>(model, fem);
}

}  // namespace torvanel
