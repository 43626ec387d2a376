#pragma once

// The extended analysis's dense reference: Eigen's generalized symmetric solver on the same K and
// M, timed per call after checking that it finds the frequencies the band solver found.

#include <benchmark/benchmark.h>

#include "run/calculation_run.h"

namespace torvanel::bench {

// Times the dense solve of the state's extended matrices; skips with an error where Eigen does
// not give the state's `expectedModes` frequencies to 1e-6.
void TimeDenseReference(benchmark::State& bench, const ProgramState& state, int expectedModes);

}  // namespace torvanel::bench
