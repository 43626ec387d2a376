#include <cmath>

#include "fem/analysis.h"

namespace torvanel {

void IterateModes(BeamModel& model, AnalysisState& fem) {
    model.modeCount = 3;
    const int n = model.dofCount;
    // The reduced matrix by columns, its rows padded with zeros to whole blocks, so that a
    // block's sums stay in registers. Work storage of this step only, on the stack.
    constexpr int rowBlock = 8;
    constexpr int paddedDof = (maxDof + rowBlock - 1) / rowBlock * rowBlock;
    const int paddedRows = (n + rowBlock - 1) / rowBlock * rowBlock;
    double columns[maxDof][paddedDof];
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) columns[k][i] = fem.reducedMatrix[i][k];
        for (int i = n; i < paddedRows; ++i) columns[k][i] = 0.0;
    }
    for (int p = 0; p < model.modeCount; ++p) {
        fem.iterationCount[p] = 0;
        for (int i = 0; i < n; ++i) fem.iterationVector[i] = std::sqrt(1.0 / n);
        // Start values whose relative change of 0.5 lets the first step always run.
        fem.currentNorm = 1e10;
        fem.previousNorm = 2 * fem.currentNorm;

        while (fem.iterationCount[p] < model.maxIterations &&
               std::fabs(fem.currentNorm / fem.previousNorm - 1) > fem.convergenceTolerance) {
            fem.iterationCount[p] = fem.iterationCount[p] + 1;
            fem.previousNorm = fem.currentNorm;

            // Modified Gram–Schmidt against the modes already found; no renormalisation.
            for (int q = 0; q < p; ++q) {
                double s = 0.0;
                for (int k = 0; k < n; ++k) s += fem.iterationVector[k] * fem.modeShape[q][k];
                for (int k = 0; k < n; ++k) {
                    fem.iterationVector[k] = fem.iterationVector[k] - s * fem.modeShape[q][k];
                }
            }

            for (int i = 0; i < n; ++i) fem.previousVector[i] = fem.iterationVector[i];
            // The rows of a block advance together, each summing its products in increasing k.
            for (int i0 = 0; i0 < n; i0 += rowBlock) {
                double sum[rowBlock] = {};
                for (int k = 0; k < n; ++k) {
                    const double x = fem.previousVector[k];
                    for (int r = 0; r < rowBlock; ++r) sum[r] += columns[k][i0 + r] * x;
                }
                for (int r = 0; r < rowBlock && i0 + r < n; ++r) {
                    fem.iterationVector[i0 + r] = sum[r];
                }
            }
            double squares = 0.0;
            for (int i = 0; i < n; ++i) squares += fem.iterationVector[i] * fem.iterationVector[i];
            fem.currentNorm = std::sqrt(squares);
            for (int i = 0; i < n; ++i)
                fem.iterationVector[i] = fem.iterationVector[i] / fem.currentNorm;

            // The length of the product estimates μ = 1/ω².
            fem.frequencyHz[p] = 1 / ((2 * std::sqrt(fem.currentNorm)) * model.pi);
        }
        for (int i = 0; i < n; ++i) fem.modeShape[p][i] = fem.iterationVector[i];
    }
}

}  // namespace torvanel
