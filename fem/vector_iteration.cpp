#include <cmath>

#include "fem/analysis.h"
#include "fem/vector_units.h"

namespace torvanel {

namespace {

// The iteration in vectors of type V, for dofCount ≤ Rows. Every sum runs in increasing index
// order as one chain of additions; the vectors only carry the rows of the product (and the
// entries of the divisions and updates) side by side. The iterate stays in registers, lanes
// past dofCount are carried along but never enter a sum. The work arrays of the state are
// written once at the end with the values the step leaves in them.
template <typename V, int Rows, int FixedN>
TORVANEL_KERNEL void Iterate(BeamModel& model, AnalysisState& fem) {
    constexpr int L = simd::lanes<V>;
    constexpr int B = Rows / L;
    static_assert(Rows % L == 0);
    const int n = FixedN > 0 ? FixedN : model.dofCount;

    // The reduced matrix by columns, rows padded with zeros to whole vectors. Where the padded
    // square fits in the matrix it is transposed in blocks, and the entries it takes from
    // beyond dofCount are cleared again.
    alignas(64) double columns[Rows][Rows];
    if constexpr (Rows <= maxDof) {
        simd::Transpose<V, Rows>(&fem.reducedMatrix[0][0], maxDof, &columns[0][0], Rows);
    } else {
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) columns[k][i] = fem.reducedMatrix[i][k];
        }
    }
    for (int k = 0; k < n; ++k) {
        for (int i = n; i < Rows; ++i) columns[k][i] = 0.0;
    }

    const double tolerance = fem.convergenceTolerance;
    const int maxIterations = model.maxIterations;
    V x[B];                    // the iterate
    V deflated[B];             // the iterate that entered the last product
    V found[modeCapacity][B];  // the unit eigenvectors found so far, zero past dofCount
    bool anyStep = false;
    double currentNorm = fem.currentNorm;
    double previousNorm = fem.previousNorm;

    for (int p = 0; p < model.modeCount; ++p) {
        const double start = std::sqrt(1.0 / n);
        for (int i = 0; i < Rows; ++i) x[i / L][i % L] = i < n ? start : 0.0;
        // Start values whose relative change of 0.5 lets the first step always run.
        currentNorm = 1e10;
        previousNorm = 2 * currentNorm;
        int count = 0;

        while (count < maxIterations && std::fabs(currentNorm / previousNorm - 1) > tolerance) {
            count = count + 1;
            previousNorm = currentNorm;

            // Modified Gram–Schmidt against the modes already found; no renormalisation.
            for (int q = 0; q < p; ++q) {
                V products[B];
                for (int b = 0; b < B; ++b) products[b] = x[b] * found[q][b];
                double s = 0.0;
#pragma GCC unroll 48
                for (int k = 0; k < n; ++k) s += products[k / L][k % L];
                for (int b = 0; b < B; ++b) x[b] = x[b] - s * found[q][b];
            }
            for (int b = 0; b < B; ++b) deflated[b] = x[b];

            // All rows advance together, each summing its products in increasing k.
            V sum[B];
            for (int b = 0; b < B; ++b) sum[b] = V{};
#pragma GCC unroll 48
            for (int k = 0; k < n; ++k) {
                const double xk = x[k / L][k % L];
                for (int b = 0; b < B; ++b) {
                    V column;
                    simd::Load(column, columns[k] + b * L);
                    sum[b] = sum[b] + column * xk;
                }
            }
            V squaresOf[B];
            for (int b = 0; b < B; ++b) squaresOf[b] = sum[b] * sum[b];
            double squares = 0.0;
#pragma GCC unroll 48
            for (int i = 0; i < n; ++i) squares += squaresOf[i / L][i % L];
            currentNorm = std::sqrt(squares);
            for (int b = 0; b < B; ++b) x[b] = sum[b] / currentNorm;
        }
        fem.iterationCount[p] = count;
        if (count > 0) {
            anyStep = true;
            // The length of the last product estimates μ = 1/ω²; only the last step's stands.
            fem.frequencyHz[p] = 1 / ((2 * std::sqrt(currentNorm)) * model.pi);
        }
        for (int i = 0; i < n; ++i) fem.modeShape[p][i] = x[i / L][i % L];
        if (p < modeCapacity) {
            for (int i = 0; i < Rows; ++i) found[p][i / L][i % L] = i < n ? x[i / L][i % L] : 0.0;
        }
    }
    if (model.modeCount > 0) {
        for (int i = 0; i < n; ++i) fem.iterationVector[i] = x[i / L][i % L];
        fem.currentNorm = currentNorm;
        fem.previousNorm = previousNorm;
    }
    if (anyStep) {
        for (int i = 0; i < n; ++i) fem.previousVector[i] = deflated[i / L][i % L];
    }
}

// The form's size with its loop bounds fixed, any other size up to 24 or up to 48 rows.
template <typename V>
struct IterateKernel {
    static TORVANEL_KERNEL void Run(BeamModel& model, AnalysisState& fem) {
        if (model.dofCount == simd::formDofs) {
            Iterate<V, 24, simd::formDofs>(model, fem);
        } else if (model.dofCount <= 24) {
            Iterate<V, 24, 0>(model, fem);
        } else {
            Iterate<V, 48, 0>(model, fem);
        }
    }
};

}  // namespace

void IterateModes(BeamModel& model, AnalysisState& fem) {
    model.modeCount = 3;
    simd::RunOnVectorUnit<IterateKernel>(model, fem);
}

}  // namespace torvanel
