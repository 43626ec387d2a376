/*
 * Expands the band matrices of an already analysed state into dense K and M, solves them once
 * untimed to compare frequencies, and only then times the same solve.
 */
#include "bench/dense_reference.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace torvanel::bench {

void TimeDenseReference(benchmark::State& bench, const ProgramState& state, int expectedModes) {
    const ExtendedAnalysis& work = state.extendedAnalysis;
    const int n = work.freeDofCount;
    Eigen::MatrixXd K(n, n);
    Eigen::MatrixXd M(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            K(i, j) = ExtendedBandEntry(work.stiffnessBand, i, j);
            M(i, j) = ExtendedBandEntry(work.massBand, i, j);
        }
    }
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(n);
    // Both must solve the same problem: the frequencies agree to what Eigen's double precision
    // resolves on these matrices.
    solver.compute(K, M);
    double worst = 0.0;
    for (int m = 0; m < state.modes.modeCount; ++m) {
        // Eigen sorts the eigenvalues ω² in ascending order, so index m is the m-th lowest mode;
        // ω² = 394784 gives ω = 628.3 rad/s, or 100 Hz.
        const double hz = std::sqrt(solver.eigenvalues()(m)) / (2 * std::numbers::pi);
        const double ours = state.modes.frequencyHz[m];
        worst = std::max(worst, std::fabs(hz - ours) / ours);
    }
    // With no modes the loop leaves worst at 0, which would pass the tolerance, so the mode count
    // is checked too.
    if (solver.info() != Eigen::Success || state.modes.modeCount != expectedModes ||
        !(worst < 1e-6)) {
        bench.SkipWithError("Eigen and the extended analysis disagree on the frequencies");
        return;
    }
    bench.counters["freq_rel_diff"] = worst;
    bench.counters["dofs"] = n;
    for (auto _ : bench) {
        // K and M stay unchanged, so each call repeats the full work, eigenvectors included by
        // default.
        solver.compute(K, M);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::ClobberMemory();
    }
}

}  // namespace torvanel::bench
