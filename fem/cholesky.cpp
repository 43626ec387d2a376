#include <algorithm>
#include <cmath>

#include "fem/analysis.h"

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

void BuildReducedMatrix(const BeamModel& model, AnalysisState& fem) {
    const int n = model.dofCount;
    const int b = model.bandWidth;
    const auto& U = fem.choleskyBand;
    auto& H = fem.halfReduced;
    auto& A = fem.reducedMatrix;

    // H = M·U⁻¹: expand M, then forward substitution along every row. The rows are
    // independent, so they advance together column by column; each entry still subtracts its
    // products in increasing m (only the m with j − m < b meet a band entry of U).
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) H[i][j] = 0.0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (j <= i && i - j < b) {
                H[i][j] = fem.massBand[j][i - j];
            } else if (j > i && j - i < b) {
                H[i][j] = fem.massBand[i][j - i];
            }
            for (int m = std::max(0, j - (b - 1)); m < j; ++m) {
                H[i][j] = H[i][j] - H[i][m] * U[m][j - m];
            }
            H[i][j] = H[i][j] / U[j][0];
        }
    }

    // A = U⁻ᵀ·H: forward substitution with L = Uᵀ on every column at once, a row at a time;
    // each entry subtracts its products in increasing r.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) A[i][j] = H[i][j];
        for (int r = std::max(0, i - (b - 1)); r <= i - 1; ++r) {
            const double u = U[r][i - r];
            for (int j = 0; j < n; ++j) A[i][j] = A[i][j] - u * A[r][j];
        }
        for (int j = 0; j < n; ++j) A[i][j] = A[i][j] / U[i][0];
    }
}

}  // namespace torvanel
