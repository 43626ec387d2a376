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

// Both substitutions in vectors of type V, for dofCount ≤ Rows. Each entry subtracts its
// products in the stated order and is divided last; the vectors carry independent entries.
template <typename V, int Rows>
TORVANEL_KERNEL void Reduce(const BeamModel& model, AnalysisState& fem) {
    constexpr int L = simd::lanes<V>;
    constexpr int B = Rows / L;
    static_assert(Rows % L == 0);
    const int n = model.dofCount;
    const int b = model.bandWidth;
    const auto& U = fem.choleskyBand;

    // H = M·U⁻¹, one column at a time with the rows side by side: the forward substitution along
    // each row needs the earlier columns of that row only. Entry (i, j) starts as M(i, j) and
    // subtracts H(i, m)·U(m, j) in increasing m (only the m with j − m < b meet a band entry).
    alignas(64) double columns[maxDof][Rows];
    for (int j = 0; j < n; ++j) {
        double* h = columns[j];
        for (int i = 0; i < Rows; ++i) h[i] = 0.0;
        for (int i = std::max(0, j - (b - 1)); i < std::min(n, j + b); ++i) {
            h[i] = j <= i ? fem.massBand[j][i - j] : fem.massBand[i][j - i];
        }
        for (int m = std::max(0, j - (b - 1)); m < j; ++m) {
            const double u = U[m][j - m];
            for (int k = 0; k < B; ++k) {
                V hv, hm;
                simd::Load(hv, h + k * L);
                simd::Load(hm, columns[m] + k * L);
                hv = hv - hm * u;
                simd::Store(h + k * L, hv);
            }
        }
        const double diagonal = U[j][0];
        for (int k = 0; k < B; ++k) {
            V hv;
            simd::Load(hv, h + k * L);
            hv = hv / diagonal;
            simd::Store(h + k * L, hv);
        }
    }
    // H by rows, for the state and for the second substitution.
    alignas(64) double rows[maxDof][Rows];
    auto& H = fem.halfReduced;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) rows[i][j] = columns[j][i];
        for (int j = n; j < Rows; ++j) rows[i][j] = 0.0;
        for (int j = 0; j < n; ++j) H[i][j] = rows[i][j];
    }

    // A = U⁻ᵀ·H: forward substitution with L = Uᵀ, a row at a time with the columns side by
    // side, in place of H's row; each entry subtracts its products in increasing r, then is
    // divided.
    auto& A = fem.reducedMatrix;
    for (int i = 0; i < n; ++i) {
        double* a = rows[i];
        V av[B];
        for (int k = 0; k < B; ++k) simd::Load(av[k], a + k * L);
        for (int r = std::max(0, i - (b - 1)); r <= i - 1; ++r) {
            const double u = U[r][i - r];
            for (int k = 0; k < B; ++k) {
                V ar;
                simd::Load(ar, rows[r] + k * L);
                av[k] = av[k] - u * ar;
            }
        }
        const double diagonal = U[i][0];
        for (int k = 0; k < B; ++k) {
            av[k] = av[k] / diagonal;
            simd::Store(a + k * L, av[k]);
        }
        for (int j = 0; j < n; ++j) A[i][j] = a[j];
    }
}

template <typename V>
TORVANEL_KERNEL void ReduceAnySize(const BeamModel& model, AnalysisState& fem) {
    if (model.dofCount <= 24) {
        Reduce<V, 24>(model, fem);
    } else {
        Reduce<V, 48>(model, fem);
    }
}

void ReducePortable(const BeamModel& model, AnalysisState& fem) {
    ReduceAnySize<simd::Vec2>(model, fem);
}
#if TORVANEL_X86_VARIANTS
TORVANEL_TARGET_AVX2 void ReduceAvx2(const BeamModel& model, AnalysisState& fem) {
    ReduceAnySize<simd::Vec4>(model, fem);
}
TORVANEL_TARGET_AVX512 void ReduceAvx512(const BeamModel& model, AnalysisState& fem) {
    ReduceAnySize<simd::Vec8>(model, fem);
}
#endif

}  // namespace

void BuildReducedMatrix(const BeamModel& model, AnalysisState& fem) {
    switch (ResolveVectorUnit(fem.vectorUnit)) {
#if TORVANEL_X86_VARIANTS
        case VectorUnit::Avx512:
            ReduceAvx512(model, fem);
            return;
        case VectorUnit::Avx2:
            ReduceAvx2(model, fem);
            return;
#endif
        default:
            ReducePortable(model, fem);
            return;
    }
}

}  // namespace torvanel
