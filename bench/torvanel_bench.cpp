// Speed of the calculation's parts and of the whole run, on two beams: the start-up beam and a
// stepped shaft with added masses. Names are stable so that runs can be compared; the summary
// after the table states the two goals (analysis at least 3 times faster than Eigen's dense
// generalised solver on the same problem, whole run under 5 ms median).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <Eigen/Dense>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/dense_reference.h"
#include "model/read_inputs.h"
#include "render/qt_page_painter.h"
#include "run/calculation_run.h"
#include "study/parameter_study.h"

namespace torvanel {
namespace {

enum class Problem { Startup, Stepped };

const char* ProblemName(Problem p) { return p == Problem::Startup ? "startup" : "stepped"; }

// A shaft of three diameters resting on bearings at nodes 1 and 9, with pulleys on both
// overhangs and a disc in the middle.
void FillSteppedShaft(InputForm& form) {
    form.m_lengthText = {"80", "120", "100", "150", "100", "100", "150", "100", "120", "80"};
    form.m_diameterText = {"30", "40", "50", "60", "60", "60", "60", "50", "40", "30"};
    form.m_supportChoice = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    form.m_massText = {"2", "0", "0", "0", "0", "12.5", "0", "0", "0", "0", "2"};
    form.m_inertiaText = {"0.004", "0", "0", "0", "0", "0.05", "0", "0", "0", "0", "0.004"};
}

// The vector unit of the analysis: the widest the processor has, or the one that the variable
// TORVANEL_VECTOR_UNIT names (portable, avx2, avx512), to time the other variants on this machine.
VectorUnit BenchVectorUnit() {
    const char* name = std::getenv("TORVANEL_VECTOR_UNIT");
    const std::string unit = name != nullptr ? name : "";
    if (unit == "portable") return VectorUnit::Portable;
    if (unit == "avx2") return VectorUnit::Avx2;
    if (unit == "avx512") return VectorUnit::Avx512;
    return VectorUnit::Automatic;
}

const char* VectorUnitName(VectorUnit unit) {
    switch (unit) {
        case VectorUnit::Portable:
            return "portable";
        case VectorUnit::Avx2:
            return "AVX2";
        case VectorUnit::Avx512:
            return "AVX-512F";
        case VectorUnit::Automatic:
            break;
    }
    return "automatic";
}

// A program state after one complete run on the given beam: normalised form, model, analysis
// results and sketch scales, as the next press of the button finds them.
std::unique_ptr<ProgramState> PreparedState(Problem problem) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    if (problem == Problem::Stepped) FillSteppedShaft(state->form);
    state->analysis.vectorUnit = BenchVectorUnit();
    HeadlessHost host;
    RunCalculation(*state, host);
    return state;
}

// Steps 1 and 12 to 16 of a run on the results already in the state.
ResultPage BuildPage(ProgramState& state) {
    HeadlessHost host;
    ResultCanvas canvas;
    BeginResultPage(canvas, host.GetClientRect());
    DrawTableRules(canvas);
    DrawResultTables(canvas, state.model, state.analysis, state.modes);
    DrawBeamSketch(canvas, state.model, state.sketch);
    DrawModeShapes(canvas, state.model, state.modes, state.sketch);
    return EndResultPage(canvas);
}

void BM_ReadInputs(benchmark::State& bench, Problem problem) {
    // The form as a run leaves it: every text normalised, as on a repeated press.
    auto state = PreparedState(problem);
    NoControls controls;
    SetRunConstants(state->model);
    for (auto _ : bench) {
        ReadInputs(controls, state->form, state->model);
        benchmark::DoNotOptimize(state->model.elementLength.data());
        benchmark::ClobberMemory();
    }
}

void BM_Analysis(benchmark::State& bench, Problem problem) {
    // Steps 4 to 11: every step rewrites what it reads, so each call does the full work.
    auto state = PreparedState(problem);
    for (auto _ : bench) {
        RunAnalysis(state->model, state->analysis);
        benchmark::DoNotOptimize(state->analysis.frequencyHz.data());
        benchmark::ClobberMemory();
    }
}

// The dense K and M of the generalised problem K·φ = ω²·M·φ that the analysis solves, with
// added masses applied and the held degrees of freedom struck out, as a user would hand the
// constrained problem to a library (the analysis keeps them, with no mass, in its bands).
struct DenseProblem {
    Eigen::MatrixXd stiffness;
    Eigen::MatrixXd mass;
};

DenseProblem DenseMatrices(const ProgramState& state) {
    const BeamModel& model = state.model;
    const AnalysisState& fem = state.analysis;
    std::vector<int> free;
    for (int j = 0; j < model.nodeCount; ++j) {
        const auto code = static_cast<SupportType>(model.supportType[j]);
        const bool fixed = code == SupportType::Fixed;
        if (!fixed && code != SupportType::ZeroDeflection) free.push_back(2 * j);
        if (!fixed && code != SupportType::ZeroSlope) free.push_back(2 * j + 1);
    }
    const int n = static_cast<int>(free.size());
    DenseProblem p{Eigen::MatrixXd(n, n), Eigen::MatrixXd(n, n)};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            p.stiffness(i, j) = BandEntry(fem.stiffnessBand, model.bandWidth, free[i], free[j]);
            p.mass(i, j) = BandEntry(fem.massBand, model.bandWidth, free[i], free[j]);
        }
    }
    return p;
}

void BM_EigenReference(benchmark::State& bench, Problem problem) {
    auto state = PreparedState(problem);
    const DenseProblem p = DenseMatrices(*state);
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(p.stiffness.rows());

    // Both must solve the same problem: the three lowest frequencies have to agree.
    solver.compute(p.stiffness, p.mass);
    double worst = 0.0;
    for (int m = 0; m < 3; ++m) {
        const double hz = std::sqrt(solver.eigenvalues()(m)) / (2 * state->model.pi);
        const double ours = state->analysis.frequencyHz[m];
        worst = std::max(worst, std::fabs(hz - ours) / ours);
    }
    if (solver.info() != Eigen::Success || !(worst < 1e-6)) {
        bench.SkipWithError("Eigen and the analysis disagree on the three lowest frequencies");
        return;
    }
    bench.counters["freq_rel_diff"] = worst;

    for (auto _ : bench) {
        solver.compute(p.stiffness, p.mass);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
        benchmark::ClobberMemory();
    }
}

// The extended model on the stepped shaft: Timoshenko elements, eight sub-elements per element,
// ten modes, the two bearings as radial springs of 10⁵ N/mm and a tilting spring on the disc.
struct ExtendedProblem {
    std::unique_ptr<ProgramState> state;
    ExtendedModel extended;
};

ExtendedProblem PreparedExtended() {
    ExtendedProblem p{PreparedState(Problem::Stepped), {}};
    BeamModel& model = p.state->model;
    ExtendedModel& x = p.extended;
    x.inUse = true;
    x.theory = BeamTheory::Timoshenko;
    x.youngsModulus = 2.1e11;
    x.density = 7850;
    x.poissonRatio = 0.3;
    x.subdivision = 8;
    x.modes = maxModes;
    for (int j : {1, 9}) {
        model.supportType[j] = 0;
        x.radialStiffness[j] = 1e8;
    }
    x.tiltingStiffness[5] = 1e4;
    RunExtendedAnalysis(model, x, p.state->extendedAnalysis, p.state->modes);
    return p;
}

void BM_ExtendedAnalysis(benchmark::State& bench) {
    ExtendedProblem p = PreparedExtended();
    for (auto _ : bench) {
        RunExtendedAnalysis(p.state->model, p.extended, p.state->extendedAnalysis, p.state->modes);
        benchmark::DoNotOptimize(p.state->modes.frequencyHz.data());
        benchmark::ClobberMemory();
    }
    // 1 when the solver's fast path (Lanczos, confirmed by its Sturm count) gave the figures, 0
    // when it fell back on dsbgvx.
    bench.counters["lanczos"] =
        p.state->extendedAnalysis.solver.method() == BandEigenSolver::Method::Lanczos;
}

// A groove: a 1.33 mm element of Ø 102 mm among 20–460 mm elements of Ø 40–87 mm, simply
// supported, Euler–Bernoulli, eight sub-elements, ten modes. Its stiffness matrix is so
// ill-conditioned that the counts (in quadruple precision) reject the pairs of the fast path,
// whose factor of K is in double, and Lanczos runs again with K factored in quadruple
// precision: the cost of the exact path. BM_ExtendedBisectionGroove times the last resort,
// bisection on the counts, on the same matrices. Groove() gives the design analysed once.
struct GrooveProblem {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    ExtendedModel options;
};

GrooveProblem Groove() {
    GrooveProblem p;
    BeamModel& model = p.state->model;
    model.elementCount = 10;
    model.nodeCount = 11;
    const double lengths[] = {290, 460, 100, 100, 460, 20, 1.33, 33.8, 7.03, 47.9};
    const double diameters[] = {40, 87, 40, 54, 52, 40, 102, 40, 40, 40};
    for (int e = 0; e < 10; ++e) {
        model.elementLength[e] = lengths[e] * 1e-3;
        model.elementDiameter[e] = diameters[e] * 1e-3;
    }
    model.supportType.fill(0);
    model.supportType[0] = model.supportType[10] = 1;
    ExtendedModel& x = p.options;
    x.inUse = true;
    x.youngsModulus = 2.1e11;
    x.density = 7850;
    x.poissonRatio = 0.3;
    x.subdivision = 8;
    x.modes = maxModes;
    RunExtendedAnalysis(model, x, p.state->extendedAnalysis, p.state->modes);
    return p;
}

void BM_ExtendedAnalysisGroove(benchmark::State& bench) {
    GrooveProblem p = Groove();
    ProgramState* state = p.state.get();
    const BeamModel& model = state->model;
    const ExtendedModel& x = p.options;
    for (auto _ : bench) {
        RunExtendedAnalysis(model, x, state->extendedAnalysis, state->modes);
        benchmark::DoNotOptimize(state->modes.frequencyHz.data());
        benchmark::ClobberMemory();
    }
    bench.counters["lanczos"] =
        state->extendedAnalysis.solver.method() == BandEigenSolver::Method::Lanczos;
}

void BM_ExtendedBisectionGroove(benchmark::State& bench) {
    GrooveProblem p = Groove();
    ProgramState* state = p.state.get();
    const ExtendedAnalysis& work = state->extendedAnalysis;
    BandEigenSolver solver;
    for (auto _ : bench) {
        solver.computeByBisection(work.massBand.data(), work.stiffnessBand.data(),
                                  work.freeDofCount, extendedSuperDiagonals, maxModes,
                                  BandEigenSolver::Which::Largest);
        benchmark::DoNotOptimize(solver.eigenvalue(0));
    }
}

void BM_ExtendedEigenReference(benchmark::State& bench) {
    bench::TimeDenseReference(bench, *PreparedExtended().state, maxModes);
}

void BM_BuildPage(benchmark::State& bench, Problem problem) {
    auto state = PreparedState(problem);
    for (auto _ : bench) {
        ResultPage page = BuildPage(*state);
        benchmark::DoNotOptimize(page.ops.data());
    }
}

void BM_PaintPage(benchmark::State& bench, Problem problem) {
    auto state = PreparedState(problem);
    const ResultPage page = BuildPage(*state);
    for (auto _ : bench) {
        QImage image = RenderResultPage(page);
        if (image.isNull()) {
            bench.SkipWithError("the 1024 x 768 image could not be allocated");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Median of the single calls, next to the mean that the table shows: the goal is a median.
void BM_FullRun(benchmark::State& bench, Problem problem) {
    auto state = PreparedState(problem);
    HeadlessHost host;
    std::vector<double> callMs;
    callMs.reserve(1 << 16);
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        const ResultPage page = RunCalculation(*state, host);
        QImage image = RenderResultPage(page);
        benchmark::DoNotOptimize(image.constBits());
        const auto end = std::chrono::steady_clock::now();
        if (callMs.size() < callMs.capacity()) {
            callMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    if (callMs.empty()) return;
    auto middle = callMs.begin() + static_cast<std::ptrdiff_t>(callMs.size() / 2);
    std::nth_element(callMs.begin(), middle, callMs.end());
    bench.counters["median_ms"] = *middle;
}

// --- Parameter study ---
// A study of 1000 points over the diameter of element 3 (50 % to 150 % of the beam's own) on the
// normalised form, by `threads` threads. Real time, so that two threads show their speed-up; with
// one thread everything runs on the calling thread, whose CPU time is the cost of the points.
constexpr int sweepPoints = 1000;

void BM_Sweep(benchmark::State& bench, Problem problem, int threads) {
    auto state = PreparedState(problem);
    StudyDefinition study = PresetStudy(state->form, StudyMember::Diameter, 3);
    study.count = sweepPoints;
    double steps = 0.0;
    for (auto _ : bench) {
        const std::vector<StudyPoint> points = RunStudy(state->form, study, threads);
        benchmark::DoNotOptimize(points.data());
        steps = 0.0;
        for (const StudyPoint& p : points) {
            for (int n : p.iterationCount) steps += n;
        }
    }
    bench.SetItemsProcessed(bench.iterations() * sweepPoints);
    // The points' designs differ from the beam's: their iteration steps set their cost.
    bench.counters["steps_per_point"] = steps / sweepPoints;
    int beamSteps = 0;
    for (int n : state->analysis.iterationCount) beamSteps += n;
    bench.counters["beam_steps"] = beamSteps;
}

void RegisterSweep() {
    for (Problem p : {Problem::Startup, Problem::Stepped}) {
        for (int threads : {1, 2}) {
            const std::string name = std::string("BM_Sweep/") + ProblemName(p) +
                                     (threads == 1 ? "/1thread" : "/2threads");
            benchmark::RegisterBenchmark(name.c_str(), BM_Sweep, p, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}
// --- end of parameter study ---

// The console table, plus a summary of the goals from the same run.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved table stays plain text.
    GoalReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions, the median aggregate stands for the benchmark.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            if (!aggregate && m_fromMedian.count(name) != 0) continue;
            // CPU time: on a shared machine the wall time also counts other processes' turns.
            m_seconds[name] =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_realSeconds[name] =  // parameter study: the two-thread speed-up is in real time
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (auto c = run.counters.find("median_ms"); c != run.counters.end()) {
                m_medianMs[name] = c->second.value;
            }
            if (aggregate) m_fromMedian[name] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf("\nGoals, measured in this run (analysis on the %s vector unit):\n",
                    VectorUnitName(ResolveVectorUnit(BenchVectorUnit())));
        for (Problem p : {Problem::Startup, Problem::Stepped}) {
            const std::string suffix = std::string("/") + ProblemName(p);
            const auto ours = m_seconds.find("BM_Analysis" + suffix);
            const auto eigen = m_seconds.find("BM_EigenReference" + suffix);
            if (ours != m_seconds.end() && eigen != m_seconds.end()) {
                const double ratio = eigen->second / ours->second;
                std::printf(
                    "  %-8s analysis %8.2f us CPU, Eigen reference %8.2f us CPU: %.1fx faster "
                    "(goal >= 3x: %s)\n",
                    ProblemName(p), ours->second * 1e6, eigen->second * 1e6, ratio,
                    ratio >= 3 ? "met" : "MISSED");
            }
            const auto full = m_medianMs.find("BM_FullRun" + suffix);
            if (full != m_medianMs.end()) {
                std::printf("  %-8s whole run to painted image, median %.3f ms (goal < 5 ms: %s)\n",
                            ProblemName(p), full->second, full->second < 5 ? "met" : "MISSED");
            }
        }
        const auto extended = m_seconds.find("BM_ExtendedAnalysis");
        const auto dense = m_seconds.find("BM_ExtendedEigenReference");
        if (extended != m_seconds.end() && dense != m_seconds.end()) {
            const double ratio = dense->second / extended->second;
            std::printf(
                "  extended analysis (Timoshenko, n = 8, 10 modes, springs) %8.2f us CPU, Eigen "
                "dense %8.2f us CPU: %.1fx faster (goal >= 5x: %s)\n",
                extended->second * 1e6, dense->second * 1e6, ratio, ratio >= 5 ? "met" : "MISSED");
        }
        PrintSweepSummary();
        PrintHundredSectionSummary();
        // The spinning shaft: a speed of the Campbell diagram against a dense solve.
        const auto campbell = m_seconds.find("BM_Campbell");
        const auto linearised = m_seconds.find("BM_CampbellEigenReference");
        if (campbell != m_seconds.end() && linearised != m_seconds.end()) {
            const double perSpeed = campbell->second / 200;
            const double ratio = linearised->second / perSpeed;
            std::printf(
                "  Campbell diagram (Timoshenko, n = 8, 6 modes, 200 speeds) %8.2f us CPU per "
                "speed, Eigen dense linearised %8.2f us CPU per speed: %.1fx faster (goal >= 10x: "
                "%s)\n",
                perSpeed * 1e6, linearised->second * 1e6, ratio, ratio >= 10 ? "met" : "MISSED");
        }
        // The damped modes at one speed against a dense solve of the same linearised problem.
        const auto damped = m_seconds.find("BM_DampedModes");
        const auto dampedDense = m_seconds.find("BM_DampedEigenReference");
        if (damped != m_seconds.end() && dampedDense != m_seconds.end()) {
            const double ratio = dampedDense->second / damped->second;
            std::printf(
                "  Damped modes (Timoshenko, n = 8, two bearings, 10 modes) %8.2f ms CPU, Eigen "
                "dense linearised %8.2f ms CPU: %.1fx faster (goal >= 30x: %s)\n",
                damped->second * 1e3, dampedDense->second * 1e3, ratio, ratio >= 30 ? "met" : "MISSED");
        }
    }

    // The design of 100 sections (bench/sections_bench.cpp). Its names carry the options of
    // their registration (repetitions, process time) behind the design's part.
    const double* Seconds(const std::map<std::string, double>& table,
                          const std::string& prefix) const {
        const auto it = table.lower_bound(prefix);
        if (it == table.end() || it->first.compare(0, prefix.size(), prefix) != 0) return nullptr;
        return &it->second;
    }

    void PrintHundredSectionSummary() const {
        const double* ours = Seconds(m_seconds, "BM_ExtendedAnalysis/100sections");
        const double* dense = Seconds(m_seconds, "BM_ExtendedEigenReference/100sections");
        if (ours != nullptr && dense != nullptr) {
            const double ratio = *dense / *ours;
            std::printf(
                "  100 sections (Timoshenko, n = 8, 10 modes, springs) extended analysis %.2f ms "
                "CPU, Eigen dense %.0f ms CPU: %.0fx faster (goal >= 30x: %s)\n",
                *ours * 1e3, *dense * 1e3, ratio, ratio >= 30 ? "met" : "MISSED");
        }
        const double* campbell = Seconds(m_seconds, "BM_Campbell/100sections");
        const double* campbellReal = Seconds(m_realSeconds, "BM_Campbell/100sections");
        if (campbell != nullptr && campbellReal != nullptr) {
            std::printf(
                "  100 sections Campbell diagram of 201 speeds: %.0f ms CPU of all threads, %.0f "
                "ms wall (goal < 100 ms on one core: %s)\n",
                *campbell * 1e3, *campbellReal * 1e3, *campbell < 0.1 ? "met" : "MISSED");
        }
        const double* open = Seconds(m_seconds, "BM_OpenDesign/100sections");
        const double* openReal = Seconds(m_realSeconds, "BM_OpenDesign/100sections");
        if (open != nullptr && openReal != nullptr) {
            std::printf(
                "  100 sections opened (design read, run, page painted): %.1f ms CPU, %.1f ms "
                "wall (goal < 300 ms: %s)\n",
                *open * 1e3, *openReal * 1e3, std::max(*open, *openReal) < 0.3 ? "met" : "MISSED");
        }
    }

    // --- Parameter study: cost per point on one core against reading and analysing the beam
    // once, and the speed-up of two threads. ---
    void PrintSweepSummary() const {
        for (Problem p : {Problem::Startup, Problem::Stepped}) {
            const std::string beam = ProblemName(p);
            const auto one = m_seconds.find("BM_Sweep/" + beam + "/1thread/real_time");
            const auto oneReal = m_realSeconds.find("BM_Sweep/" + beam + "/1thread/real_time");
            const auto twoReal = m_realSeconds.find("BM_Sweep/" + beam + "/2threads/real_time");
            const auto read = m_seconds.find("BM_ReadInputs/" + beam);
            const auto analysis = m_seconds.find("BM_Analysis/" + beam);
            if (one == m_seconds.end()) continue;
            const double perPointUs = one->second / sweepPoints * 1e6;
            std::printf("  %-8s study of %d points: %.2f us CPU per point on one core",
                        beam.c_str(), sweepPoints, perPointUs);
            if (read != m_seconds.end() && analysis != m_seconds.end()) {
                const double runUs = (read->second + analysis->second) * 1e6;
                const double ratio = perPointUs / runUs;
                std::printf(", %.2fx ReadInputs + Analysis (%.2f us; goal <= 1.5x: %s)", ratio,
                            runUs, ratio <= 1.5 ? "met" : "MISSED");
            }
            if (oneReal != m_realSeconds.end() && twoReal != m_realSeconds.end()) {
                std::printf(", two threads %.2fx faster (real time)",
                            oneReal->second / twoReal->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_realSeconds;  // parameter study
    std::map<std::string, double> m_medianMs;
    std::map<std::string, bool> m_fromMedian;
};

void RegisterAll() {
    using Fn = void (*)(benchmark::State&, Problem);
    const std::array<std::pair<const char*, Fn>, 6> benchmarks{{
        {"BM_ReadInputs", BM_ReadInputs},
        {"BM_Analysis", BM_Analysis},
        {"BM_EigenReference", BM_EigenReference},
        {"BM_BuildPage", BM_BuildPage},
        {"BM_PaintPage", BM_PaintPage},
        {"BM_FullRun", BM_FullRun},
    }};
    for (const auto& [name, fn] : benchmarks) {
        for (Problem p : {Problem::Startup, Problem::Stepped}) {
            const std::string full = std::string(name) + "/" + ProblemName(p);
            auto* b = benchmark::RegisterBenchmark(full.c_str(), fn, p);
            b->Unit(benchmark::kMicrosecond);
        }
    }
}

void RegisterExtended() {
    benchmark::RegisterBenchmark("BM_ExtendedAnalysis", BM_ExtendedAnalysis)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ExtendedAnalysisGroove", BM_ExtendedAnalysisGroove)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ExtendedBisectionGroove", BM_ExtendedBisectionGroove)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ExtendedEigenReference", BM_ExtendedEigenReference)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace torvanel

int main(int argc, char** argv) {
    // Painting needs a QGuiApplication; without a display it uses the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Defaults for comparable figures on a shared machine: repetitions in random order, so that
    // a slow spell of the machine spreads over all benchmarks instead of hitting one, and their
    // medians. Flags given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {
        "--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.1"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    torvanel::RegisterAll();
    torvanel::RegisterSweep();  // parameter study
    torvanel::RegisterExtended();
    torvanel::GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
