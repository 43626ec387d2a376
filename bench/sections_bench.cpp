// A design of 100 sections, the most a design can have: a 1 m shaft of 10 mm sections of
// Ø 30–36 mm, Timoshenko elements, 8 sub-elements each (1602 degrees of freedom), ten modes, on
// two bearings of 10⁵ N/mm at nodes 5 and 95 (counted from 0).
//   BM_ExtendedAnalysis/100sections       the extended analysis of the design (goal: 30 × faster
//   BM_ExtendedEigenReference/100sections than Eigen's dense generalised solver on its matrices)
//   BM_Campbell/100sections               its Campbell diagram over 201 speeds (goal: 100 ms)
//   BM_OpenDesign/100sections             what the window does to open it: the design file read,
//                                         the whole run and its page painted (goal: 300 ms)
// The summary of torvanel-bench states the goals.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <QImage>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "design/design_file.h"
#include "model/read_inputs.h"
#include "render/critical_speed_line.h"
#include "render/qt_page_painter.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

constexpr int sections = 100;

InputForm HundredSections() {
    InputForm form = StartupForm(sections);
    for (int e = 0; e < sections; ++e) {
        form.m_lengthText[e] = "10";
        form.m_diameterText[e] = std::to_string(30 + e % 7);
    }
    for (int& choice : form.m_supportChoice) choice = 0;
    ModelOptions& options = form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.subdivision = 8;
    options.modes = 10;
    options.radialStiffnessText[5] = "1e5";
    options.radialStiffnessText[95] = "1e5";
    return form;
}

std::unique_ptr<ProgramState> HundredSectionState() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = HundredSections();
    HeadlessHost host;
    RunCalculation(*state, host);
    return state;
}

void BM_ExtendedAnalysis100(benchmark::State& bench) {
    auto state = HundredSectionState();
    if (state->model.elementCount != sections || state->modes.modeCount != 10) {
        bench.SkipWithError("the design did not run as 100 sections with ten modes");
        return;
    }
    for (auto _ : bench) {
        RunExtendedAnalysis(state->model, state->extended, state->extendedAnalysis, state->modes);
        benchmark::DoNotOptimize(state->modes.frequencyHz.data());
        benchmark::ClobberMemory();
    }
    bench.counters["dofs"] = state->extendedAnalysis.freeDofCount;
    bench.counters["lanczos"] =
        state->extendedAnalysis.solver.method() == BandEigenSolver::Method::Lanczos;
}

void BM_ExtendedEigenReference100(benchmark::State& bench) {
    auto state = HundredSectionState();
    const ExtendedAnalysis& work = state->extendedAnalysis;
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
    // Both must solve the same problem: the ten lowest frequencies agree to what Eigen's double
    // precision resolves on these matrices.
    solver.compute(K, M);
    double worst = 0.0;
    for (int m = 0; m < state->modes.modeCount; ++m) {
        const double hz = std::sqrt(solver.eigenvalues()(m)) / (2 * std::numbers::pi);
        const double ours = state->modes.frequencyHz[m];
        worst = std::max(worst, std::fabs(hz - ours) / ours);
    }
    if (solver.info() != Eigen::Success || state->modes.modeCount != 10 || !(worst < 1e-6)) {
        bench.SkipWithError("Eigen and the extended analysis disagree on the ten frequencies");
        return;
    }
    bench.counters["freq_rel_diff"] = worst;
    bench.counters["dofs"] = n;
    for (auto _ : bench) {
        solver.compute(K, M);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::ClobberMemory();
    }
}

// ComputeCampbell alone, as --campbell and the Campbell window call it on a finished run.
void BM_Campbell100(benchmark::State& bench) {
    auto state = HundredSectionState();
    const SpeedRange range = RunSpeedRange(state->modes, state->form.m_speedOptions);
    RotorAnalysis work;
    CampbellDiagram diagram;
    for (auto _ : bench) {
        ComputeCampbell(state->model, state->extended, range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    bench.counters["speeds"] = range.count;
    bench.counters["lines"] = static_cast<double>(diagram.lines.size());
    bench.counters["extended_precision"] = work.extendedPrecision;
}

// A fresh program state each time, as a window that opens the file: the design's text read into
// the form, the sixteen steps of the run and the page painted at 1024 × 768.
void BM_OpenDesign100(benchmark::State& bench) {
    const std::string text = WriteDesign(HundredSections());
    for (auto _ : bench) {
        auto state = std::make_unique<ProgramState>();
        InitialiseProgram(*state);
        ReadDesign(text, state->form);
        HeadlessHost host;
        const ResultPage page = RunCalculation(*state, host);
        QImage image = RenderResultPage(page);
        if (image.isNull() || state->model.elementCount != sections) {
            bench.SkipWithError("the design did not open as 100 sections");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The dense solver takes seconds on 1602 unknowns: three runs of one call.
BENCHMARK(BM_ExtendedAnalysis100)
    ->Name("BM_ExtendedAnalysis/100sections")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtendedEigenReference100)
    ->Name("BM_ExtendedEigenReference/100sections")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
// The diagram follows the two whirls on two threads: the process's CPU time is what one core
// would take.
BENCHMARK(BM_Campbell100)
    ->Name("BM_Campbell/100sections")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OpenDesign100)
    ->Name("BM_OpenDesign/100sections")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace torvanel
