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

    // H = M·U⁻¹, row by row: expand M, then forward substitution along the row.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) H[i][j] = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (j <= i && i - j < b) {
                H[i][j] = fem.massBand[j][i - j];
            } else if (j > i && j - i < b) {
                H[i][j] = fem.massBand[i][j - i];
            }
            for (int m = 0; m < j; ++m) {
                if (j - m < b) H[i][j] = H[i][j] - H[i][m] * U[m][j - m];
            }
            H[i][j] = H[i][j] / U[j][0];
        }
    }

    // A = U⁻ᵀ·H: forward substitution with L = Uᵀ on every column at once.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double t = H[i][j];
            for (int r = i - (b - 1); r <= i - 1; ++r) {
                if (r < 0) continue;
                t = t - U[r][i - r] * A[r][j];
            }
            A[i][j] = t / U[i][0];
        }
    }
}

}  // namespace torvanel
