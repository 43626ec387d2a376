// The damped modes against a dense solver: BM_DampedModes finds the 10 damped modes of lowest
// frequency at one speed of a rotor of 10 sections × 8 Timoshenko sub-elements with two discs on
// two anisotropic, cross-coupled, damped bearings (the Arnoldi iteration and the refinement of
// every eigenvalue, on the prepared problem); BM_DampedEigenReference solves the same linearised
// problem with Eigen's dense nonsymmetric solver (eigenvalues only). The goal: at least 30 ×
// faster. BM_DampedModesPrepared adds the problem's assembly (mesh, matrices) to one speed.
// BM_DampedCampbell: the damped Campbell diagram of that rotor (10 lines, both whirls of the 5
// modes), 201 speeds from 0 to 12000 1/min, with its critical speeds and stability; the goal:
// under 200 ms.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <memory>

#include "bearings/damped_campbell.h"
#include "bearings/damped_modes.h"
#include "statics/static_analysis.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

constexpr double dampedSpeedRpm = 6000.0;
constexpr int dampedModes = 10;

struct DampedRotor {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BearingModel bearings;
};

BearingText AnisotropicBearing(int node) {
    BearingText bearing;
    bearing.node = node;
    bearing.rows[0].coefficientText = {"20000", "3000", "-2500", "50000",
                                       "15",    "1",    "1",     "25"};
    return bearing;
}

// The Campbell benchmark's fan shaft, Ø 40 mm, its supports replaced by bearings at nodes 2 and 9.
DampedRotor PreparedDampedRotor() {
    DampedRotor r;
    InitialiseProgram(*r.state);
    InputForm& form = r.state->form;
    for (std::string& d : form.m_diameterText) d = "40.00";
    form.m_supportChoice = std::vector<int>(11, 0);
    form.m_massText[5] = "5.00";
    form.m_inertiaText[5] = "0.02";
    form.m_massText[10] = "8.00";
    form.m_inertiaText[10] = "0.06";
    ModelOptions& options = form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.subdivision = 8;
    options.modes = 5;
    options.polarInertiaText[5] = "0.04";
    options.polarInertiaText[10] = "0.1";
    options.bearings = {AnisotropicBearing(2), AnisotropicBearing(9)};
    HeadlessHost host;
    RunCalculation(*r.state, host);
    std::vector<BearingText> texts = options.bearings;
    ReadBearings(texts, r.state->model.nodeCount, r.bearings);
    return r;
}

void BM_DampedModes(benchmark::State& bench) {
    DampedRotor r = PreparedDampedRotor();
    DampedProblem problem;
    DampedModes modes;
    if (!PrepareDampedProblem(r.state->model, r.state->extended, r.bearings, problem)) {
        bench.SkipWithError("the bearings do not hold the shaft");
        return;
    }
    for (auto _ : bench) {
        ComputeDampedModesAt(dampedSpeedRpm, dampedModes, problem, modes);
        benchmark::DoNotOptimize(modes.modes.data());
        benchmark::ClobberMemory();
    }
    if (modes.dense || modes.modes.size() != dampedModes) bench.SkipWithError("no Arnoldi result");
}

void BM_DampedModesPrepared(benchmark::State& bench) {
    DampedRotor r = PreparedDampedRotor();
    DampedProblem problem;
    DampedModes modes;
    for (auto _ : bench) {
        ComputeDampedModes(r.state->model, r.state->extended, r.bearings, dampedSpeedRpm,
                           dampedModes, problem, modes);
        benchmark::DoNotOptimize(modes.modes.data());
        benchmark::ClobberMemory();
    }
}

void BM_DampedEigenReference(benchmark::State& bench) {
    DampedRotor r = PreparedDampedRotor();
    DampedProblem problem;
    DampedModes modes;
    ComputeDampedModes(r.state->model, r.state->extended, r.bearings, dampedSpeedRpm, dampedModes,
                       problem, modes);
    const int n = problem.order;
    Eigen::MatrixXd mass(n, n), stiffness(n, n), damping(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mass(i, j) = DampedBandEntry(problem.mass, n, i, j);
            stiffness(i, j) = DampedBandEntry(problem.stiffness, n, i, j);
            damping(i, j) = DampedBandEntry(problem.damping, n, i, j) +
                            problem.spin * DampedBandEntry(problem.gyroscopic, n, i, j);
        }
    }
    for (auto _ : bench) {
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(2 * n, 2 * n);
        a.topRightCorner(n, n).setIdentity();
        const Eigen::PartialPivLU<Eigen::MatrixXd> lu(mass);
        a.bottomLeftCorner(n, n) = -lu.solve(stiffness);
        a.bottomRightCorner(n, n) = -lu.solve(damping);
        const Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::ClobberMemory();
    }
}

void BM_DampedCampbell(benchmark::State& bench) {
    DampedRotor r = PreparedDampedRotor();
    SpeedRange range;
    range.fromRpm = 0.0;
    range.toRpm = 12000.0;
    range.count = 201;
    DampedCampbellWork work;
    DampedCampbell diagram;
    for (auto _ : bench) {
        ComputeDampedCampbell(r.state->model, r.state->extended, r.bearings, range, work, diagram);
        benchmark::DoNotOptimize(diagram.lines.data());
        benchmark::ClobberMemory();
    }
    if (diagram.lines.size() != 10U) bench.SkipWithError("not every line");
    bench.counters["criticalSpeeds"] = static_cast<double>(diagram.criticalSpeeds.size());
    bench.counters["unsolved"] = diagram.unsolvedValues;
}

// The static deflection of the same rotor under its weight and a side load at a disc: mesh,
// assembly, the band LU, its refinement and the reactions, all in one call. The goal: under 1 ms.
void BM_Static(benchmark::State& bench) {
    DampedRotor r = PreparedDampedRotor();
    const std::vector<StaticLoad> loads = {{5, 300.0, -200.0, 0.0, 5.0}};
    StaticWork work;
    StaticResult result;
    for (auto _ : bench) {
        ComputeStatics(r.state->model, r.state->extended, r.bearings, loads, work, result);
        benchmark::DoNotOptimize(result.nodes.data());
        benchmark::ClobberMemory();
    }
    if (!result.held) bench.SkipWithError("the bearings do not hold the shaft");
}

}  // namespace

BENCHMARK(BM_DampedCampbell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Static)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DampedModes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DampedModesPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DampedEigenReference)->Unit(benchmark::kMillisecond);

}  // namespace torvanel
