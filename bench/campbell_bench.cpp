// The Campbell diagram against a dense solver: BM_Campbell makes the diagram of a rotor of 200
// speeds (Timoshenko elements, 8 sub-elements per element, 6 modes, two discs on two bearings);
// BM_CampbellEigenReference solves the linearised first-order problem of one speed with Eigen's
// dense nonsymmetric solver (eigenvalues only), the cost per speed of the obvious alternative.
// The goal: a speed of the diagram at least 10 × cheaper than that. BM_CampbellLargest makes
// the diagram of the largest mesh a design can have (64 sub-elements per element, 10 modes) over
// 400 speeds, whose goal is one second; BM_CampbellSoftSprings that of a design of soft springs
// beside short stiff elements (400 speeds, extended precision), whose goal is one second too, and
// BM_CampbellStiffGroove64 that of a short stiff element beside long ones on the finest mesh with
// the most modes (64 sub-elements, 10 modes, 400 speeds, extended precision), whose goal is one
// second as well (real time: its pairs are solved on several threads).

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "design/design_file.h"
#include "model/read_model_options.h"
#include "render/critical_speed_line.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

constexpr int campbellSpeeds = 200;

struct CampbellProblem {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    SpeedRange range;
};

// A fan shaft of Ø 40 mm on bearings at nodes 2 and 9, a disc in the middle and one overhung.
CampbellProblem PreparedRotor(int subdivision = 8, int modeCount = 6, int speeds = campbellSpeeds) {
    CampbellProblem p;
    InitialiseProgram(*p.state);
    InputForm& form = p.state->form;
    for (std::string& d : form.m_diameterText) d = "40.00";
    form.m_supportChoice = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    form.m_massText[5] = "5.00";
    form.m_inertiaText[5] = "0.02";
    form.m_massText[10] = "8.00";
    form.m_inertiaText[10] = "0.06";
    ModelOptions& options = form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.subdivision = subdivision;
    options.modes = modeCount;
    options.polarInertiaText[5] = "0.04";
    options.polarInertiaText[10] = "0.1";
    form.m_speedOptions.count = speeds;
    HeadlessHost host;
    RunCalculation(*p.state, host);
    const RunModes& modes = p.state->modes;
    ReadSpeedOptions(form.m_speedOptions, modes.frequencyHz[modes.modeCount - 1], p.range);
    return p;
}

// Time per diagram; the summary divides it by the speeds.
void BM_Campbell(benchmark::State& bench) {
    CampbellProblem p = PreparedRotor();
    RotorAnalysis work;
    CampbellDiagram diagram;
    for (auto _ : bench) {
        ComputeCampbell(p.state->model, p.state->extended, p.range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * campbellSpeeds);
}

void BM_CampbellLargest(benchmark::State& bench) {
    CampbellProblem p = PreparedRotor(maxSubdivision, maxModes, 400);
    RotorAnalysis work;
    CampbellDiagram diagram;
    for (auto _ : bench) {
        ComputeCampbell(p.state->model, p.state->extended, p.range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    bench.counters["dofs"] = work.extended.freeDofCount;
}

// A design of the tests' folder, run as the window runs it, with its mesh, modes and speeds
// changed where given (0: as the design has them). False, with the benchmark skipped, where it
// cannot be read.
bool ReadTestDesign(benchmark::State& bench, const char* name, ProgramState& state,
                    SpeedRange& range, int subdivision = 0, int modeCount = 0, int speeds = 0,
                    const char* toRpm = nullptr) {
    std::ifstream in(std::string(TORVANEL_DESIGNS_DIR "/") + name);
    std::stringstream text;
    text << in.rdbuf();
    InitialiseProgram(state);
    try {
        ReadDesign(text.str(), state.form);
    } catch (const std::exception& e) {
        bench.SkipWithError(e.what());
        return false;
    }
    if (subdivision > 0) state.form.m_modelOptions.subdivision = subdivision;
    if (modeCount > 0) state.form.m_modelOptions.modes = modeCount;
    if (speeds > 0) state.form.m_speedOptions.count = speeds;
    if (toRpm != nullptr) state.form.m_speedOptions.toText = toRpm;
    HeadlessHost host;
    RunCalculation(state, host);
    range = RunSpeedRange(state.modes, state.form.m_speedOptions);
    return true;
}

void BM_CampbellSoftSprings(benchmark::State& bench) {
    auto state = std::make_unique<ProgramState>();
    SpeedRange range;
    if (!ReadTestDesign(bench, "slow-soft-springs.json", *state, range)) return;
    RotorAnalysis work;
    CampbellDiagram diagram;
    for (auto _ : bench) {
        ComputeCampbell(state->model, state->extended, range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    bench.counters["speeds"] = range.count;
}

// The groove design (a 1.33 mm element beside long ones) on the finest mesh with the most modes:
// 64 sub-elements per element, 10 modes, 400 speeds up to 30 000 1/min, extended precision.
void BM_CampbellStiffGroove64(benchmark::State& bench) {
    auto state = std::make_unique<ProgramState>();
    SpeedRange range;
    if (!ReadTestDesign(bench, "wrong-frequencies-groove.json", *state, range, maxSubdivision,
                        maxModes, 400, "30000"))
        return;
    RotorAnalysis work;
    CampbellDiagram diagram;
    for (auto _ : bench) {
        ComputeCampbell(state->model, state->extended, range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    bench.counters["dofs"] = work.extended.freeDofCount;
    bench.counters["extended"] = work.extendedPrecision ? 1 : 0;
}

void BM_CampbellEigenReference(benchmark::State& bench) {
    CampbellProblem p = PreparedRotor();
    RotorAnalysis work;
    CampbellDiagram diagram;
    ComputeCampbell(p.state->model, p.state->extended, p.range, work, diagram);
    const ExtendedAnalysis& a = work.extended;
    const int n = a.freeDofCount;
    Eigen::MatrixXd K(n, n), M(n, n), G(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            K(i, j) = ExtendedBandEntry(a.stiffnessBand, i, j);
            M(i, j) = ExtendedBandEntry(a.massBand, i, j);
            G(i, j) = ExtendedBandEntry(work.gyroscopicBand, i, j);
        }
    }
    // The highest speed: ω·[φ; ψ] = [s·ψ; M⁻¹(K·φ + Ω·G·s·ψ)/s], s balancing the blocks.
    const double spin = p.range.toRpm * 2 * std::numbers::pi / 60;
    const Eigen::LDLT<Eigen::MatrixXd> mass(M);
    const Eigen::MatrixXd mk = mass.solve(K);
    const double s = std::sqrt(mk.diagonal().cwiseAbs().maxCoeff());
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(2 * n, 2 * n);
    A.topRightCorner(n, n) = s * Eigen::MatrixXd::Identity(n, n);
    A.bottomLeftCorner(n, n) = mk / s;
    A.bottomRightCorner(n, n) = spin * mass.solve(G);
    Eigen::EigenSolver<Eigen::MatrixXd> solver(2 * n);

    // Both must solve the same problem: the last speed's first forward frequency is among the
    // dense solver's eigenvalues.
    solver.compute(A, false);
    const double ours = diagram.lines.front().frequencyHz.back() * 2 * std::numbers::pi;
    double nearest = HUGE_VAL;
    for (const auto& v : solver.eigenvalues())
        nearest = std::min(nearest, std::fabs(v.real() - ours));
    if (solver.info() != Eigen::Success || !(nearest < 1e-6 * ours)) {
        bench.SkipWithError("Eigen and the Campbell diagram disagree at the highest speed");
        return;
    }
    bench.counters["dofs"] = n;
    for (auto _ : bench) {
        solver.compute(A, false);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Campbell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampbellLargest)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CampbellSoftSprings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampbellStiffGroove64)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CampbellEigenReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvanel
