// A study point of the extended model against its own parts: BM_ExtendedSweep takes the cost of
// a point of a one-thread study, BM_ExtendedReadAndAnalysis the cost of what a point must do at
// least, reading the form (step 3) and the extended analysis. The goal: a point within 1.5 × of
// the latter.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/read_inputs.h"
#include "run/calculation_run.h"
#include "study/parameter_study.h"

namespace torvanel {
namespace {

// The stepped shaft of the other benchmarks, as a Timoshenko model of 8 sub-elements per element
// asking for ten modes, on elastic bearings (2·10⁵ N/mm) at nodes 2 and 10.
std::unique_ptr<ProgramState> ExtendedState() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    InputForm& form = state->form;
    form.m_lengthText = {"80", "120", "100", "150", "100", "100", "150", "100", "120", "80"};
    form.m_diameterText = {"30", "40", "50", "60", "60", "60", "60", "50", "40", "30"};
    form.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    form.m_massText = {"2", "0", "0", "0", "0", "12.5", "0", "0", "0", "0", "2"};
    form.m_inertiaText = {"0.004", "0", "0", "0", "0", "0.05", "0", "0", "0", "0", "0.004"};
    ModelOptions& options = form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.subdivision = 8;
    options.modes = 10;
    options.radialStiffnessText[1] = "2e5";
    options.radialStiffnessText[9] = "2e5";
    HeadlessHost host;
    RunCalculation(*state, host);
    return state;
}

constexpr int extendedSweepPoints = 64;

void BM_ExtendedReadAndAnalysis(benchmark::State& bench) {
    auto state = ExtendedState();
    NoControls controls;
    for (auto _ : bench) {
        SetRunConstants(state->model);
        ReadInputs(controls, state->form, state->model, state->extended);
        SolveModes(*state);
        benchmark::DoNotOptimize(state->modes.frequencyHz.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
}

// The critical speed map of the first bearing, 10 to 10⁷ N/mm, on one thread; the time per item
// is the time per point.
void BM_ExtendedSweep(benchmark::State& bench) {
    auto state = ExtendedState();
    const StudyDefinition study{StudyMember::RadialStiffness, 2,   10, 1e7,
                                extendedSweepPoints,          true};
    for (auto _ : bench) {
        const std::vector<StudyPoint> points = RunStudy(state->form, study, 1);
        benchmark::DoNotOptimize(points.data());
    }
    bench.SetItemsProcessed(bench.iterations() * extendedSweepPoints);
}

BENCHMARK(BM_ExtendedReadAndAnalysis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtendedSweep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvanel
