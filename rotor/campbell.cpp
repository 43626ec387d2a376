#include "rotor/campbell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "fem/band_lu.h"
#include "fem/beam_elements.h"
#include "fem/extended_assembly.h"

namespace torvanel {

namespace {

constexpr int kd = extendedSuperDiagonals;
constexpr int bandRows = kd + 1;
// LU of a band matrix with row exchanges: kd below, 2·kd above after the exchanges.
constexpr int luRows = BandLu<double>::Rows(kd);

// Pairs followed beside the N lines: a line of a higher mode that comes near one of the N is then
// followed too, so the two cannot be taken for each other.
constexpr int extraPairs = 2;
// A step is accepted when every followed shape still resembles its predecessor this much
// (modal assurance criterion); otherwise it is halved, down to this depth.
constexpr double stepSimilarity = 0.9;
constexpr int maxStepHalvings = 24;
constexpr int maxIterations = 30;

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

double Pi() { return std::atan(1.0) * 4.0; }
double RpmToRadPerS(double rpm) { return rpm * (2 * Pi()) / 60; }
double RadPerSToRpm(double omega) { return omega * 60 / (2 * Pi()); }
double RadPerSToHz(double omega) { return omega / (2 * Pi()); }

double& BandCell(std::vector<double>& band, int i, int j) {
    return band[Size(kd + i - j) + Size(j) * Size(bandRows)];
}

// y = S·x for the symmetric matrix S given by its upper band.
void BandMultiply(const double* band, int n, const double* x, double* y) {
    for (int i = 0; i < n; ++i) y[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            const double a = band[Size(kd + i - j) + Size(j) * Size(bandRows)];
            y[i] += a * x[j];
            if (i != j) y[j] += a * x[i];
        }
    }
}

// xᵀ·S·x for the symmetric matrix S given by its upper band, summed in extended precision: on a
// fine mesh the stiffness's entries exceed a smooth shape's xᵀKx by ten orders of magnitude and
// more, and a sum in double would leave the lowest frequencies only that many digits.
long double Quadratic(const double* band, int n, const double* x) {
    long double sum = 0.0L;
    for (int j = 0; j < n; ++j) {
        long double column = 0.0L;
        for (int i = std::max(0, j - kd); i < j; ++i)
            column +=
                static_cast<long double>(band[Size(kd + i - j) + Size(j) * Size(bandRows)]) * x[i];
        const long double diagonal = band[Size(kd) + Size(j) * Size(bandRows)];
        sum += x[j] * (2 * column + diagonal * x[j]);
    }
    return sum;
}

double Dot(const double* a, const double* b, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// The whirl problem of one direction at one spin speed, T(ω) = K + ω·c·G − ω²·M with c = +Ω for
// a forward and −Ω for a backward whirl, and its solution by Rayleigh-functional iteration.
// T(ω) is symmetric for real ω, and for every shape x the quadratic xᵀT(ω)x has exactly one
// positive root p(x) (its value at 0 is xᵀKx > 0 and it falls without bound), at which it
// decreases: so the positive eigenvalues obey a minimax principle in p, and the iteration
// x ← T(p)⁻¹·T′(p)·x converges cubically to the eigenpair near its start (Rothe, Voss).
class WhirlSolver {
public:
    WhirlSolver(const double* k, const double* m, const double* g, int n, RotorAnalysis& work)
        : m_k(k), m_m(m), m_g(g), m_n(n), m_work(work) {
        work.lu.resize(Size(luRows) * Size(n));
        work.pivot.resize(Size(n));
        work.work.resize(5 * Size(n));
    }

    // p(x) for the factor c.
    double Functional(const double* x, double c) const {
        const long double mass = Quadratic(m_m, m_n, x);
        const long double stiffness = Quadratic(m_k, m_n, x);
        const long double b = c * Quadratic(m_g, m_n, x);
        const long double root = std::sqrt(b * b + 4 * mass * stiffness);
        // The positive root without cancellation for either sign of b.
        return static_cast<double>(b >= 0 ? (b + root) / (2 * mass) : (2 * stiffness) / (root - b));
    }

    // Scales x to xᵀMx = 1; false for a shape without mass.
    bool Normalise(double* x) const {
        double* t = Scratch(0);
        BandMultiply(m_m, m_n, x, t);
        const double norm = Dot(x, t, m_n);
        if (!(norm > 0) || !std::isfinite(norm)) return false;
        const double scale = 1 / std::sqrt(norm);
        for (int i = 0; i < m_n; ++i) x[i] *= scale;
        return true;
    }

    // M-weighted modal assurance criterion of two shapes, 0 … 1.
    double Similarity(const double* a, const double* b) const {
        double* t = Scratch(0);
        BandMultiply(m_m, m_n, b, t);
        const double ab = Dot(a, t, m_n);
        const double bb = Dot(b, t, m_n);
        BandMultiply(m_m, m_n, a, t);
        const double aa = Dot(a, t, m_n);
        return (ab * ab) / (aa * bb);
    }

    // The eigenpair of the factor c nearest to the shape x: x becomes its shape (xᵀMx = 1, the
    // sign of the start), omega its frequency (rad/s). False when the iteration does not settle.
    bool Solve(double c, double* x, double& omega) const {
        if (!Normalise(x)) return false;
        double* mx = Scratch(1);
        double* gx = Scratch(2);
        double* y = Scratch(3);
        double sigma = Functional(x, c);
        double lastChange = HUGE_VAL;
        for (int step = 0; step < maxIterations; ++step) {
            if (!std::isfinite(sigma)) return false;
            Factor(sigma, c);
            // T′(σ)·x = −2σ·M·x + c·G·x.
            BandMultiply(m_m, m_n, x, mx);
            BandMultiply(m_g, m_n, x, gx);
            for (int i = 0; i < m_n; ++i) y[i] = -2 * sigma * mx[i] + c * gx[i];
            SolveFactored(y);
            const double sign = Dot(y, mx, m_n) < 0 ? -1.0 : 1.0;
            for (int i = 0; i < m_n; ++i) x[i] = sign * y[i];
            if (!Normalise(x)) return false;
            const double next = Functional(x, c);
            // The functional's error is of the order of the shape's squared: a change this small
            // leaves nothing for another step to gain; nor does one that no longer shrinks while
            // already small, which is the rounding of the matrices themselves.
            const double change = std::fabs(next - sigma);
            const bool settled =
                change <= 1e-12 * next || (change >= lastChange && change <= 1e-9 * next);
            lastChange = change;
            sigma = next;
            if (settled) {
                omega = sigma;
                return std::isfinite(omega) && omega > 0;
            }
        }
        return false;
    }

private:
    double* Scratch(int k) const { return m_work.work.data() + Size(k) * Size(m_n); }
    BandLu<double> Lu() const { return {m_work.lu.data(), m_work.pivot.data(), m_n, kd}; }

    // LU of T(σ) with row exchanges in the band; T(σ) is nearly singular by design.
    void Factor(double sigma, double c) const {
        const int n = m_n;
        const BandLu<double> lu = Lu();
        std::fill(m_work.lu.begin(), m_work.lu.begin() + static_cast<std::ptrdiff_t>(luRows * n),
                  0.0);
        double scale = 0.0;
        for (int j = 0; j < n; ++j) {
            for (int i = std::max(0, j - kd); i <= std::min(n - 1, j + kd); ++i) {
                const int lo = std::min(i, j);
                const int hi = std::max(i, j);
                const std::size_t cell = Size(kd + lo - hi) + Size(hi) * Size(bandRows);
                const double v = m_k[cell] + sigma * c * m_g[cell] - sigma * sigma * m_m[cell];
                lu(i, j) = v;
                scale = std::max(scale, std::fabs(v));
            }
        }
        lu.Factor(scale);
    }

    void SolveFactored(double* z) const { Lu().Solve(z); }

    const double* m_k;
    const double* m_m;
    const double* m_g;
    int m_n;
    RotorAnalysis& m_work;
};

// The followed pairs of one whirl at one speed: frequencies (rad/s) and shapes over the free
// degrees of freedom, pair p's at shape[p·n].
struct WhirlState {
    double spin = 0.0;  // rad/s
    std::vector<double> omega;
    std::vector<double> shape;
};

// Where a followed line went from above the running speed to on or below it: between the spins
// `from` and `to`, starting from the line's state at `from`.
struct Crossing {
    int pair = 0;
    double from = 0.0;
    double to = 0.0;
    std::vector<double> shape;
};

// Follows the pairs of one whirl from speed to speed (rad/s), halving a step where a shape would
// not resemble its predecessor or two pairs would meet in one, and notes every crossing of the
// running speed.
class WhirlTracker {
public:
    WhirlTracker(const WhirlSolver& solver, int n, int pairs, double sign, bool spinning)
        : m_solver(solver), m_n(n), m_pairs(pairs), m_sign(sign), m_spinning(spinning) {}

    // Takes `state` to `spin`. A step that fails its checks is halved, each half again, until
    // the halvings or the step's budget of solves run out; then it is taken as it came out.
    void Advance(WhirlState& state, double spin, std::vector<Crossing>& crossings) const {
        m_budget = 100;
        Step(state, spin, crossings, 0);
    }

    // The pair started from `shape` at the spin, to where it settles.
    bool SolveAt(double spin, double* shape, double& omega) const {
        return m_solver.Solve(m_sign * spin, shape, omega);
    }

private:
    const double* Shape(const WhirlState& s, int p) const {
        return s.shape.data() + Size(p) * Size(m_n);
    }
    double* Shape(WhirlState& s, int p) const { return s.shape.data() + Size(p) * Size(m_n); }

    void Step(WhirlState& state, double spin, std::vector<Crossing>& crossings, int depth) const {
        if (spin == state.spin) return;
        WhirlState trial = state;
        trial.spin = spin;
        --m_budget;
        if (!Try(state, trial) && depth < maxStepHalvings && m_budget > 0) {
            Step(state, 0.5 * (state.spin + spin), crossings, depth + 1);
            Step(state, spin, crossings, depth + 1);
            return;
        }
        for (int p = 0; p < m_pairs; ++p) {
            if (state.omega[Size(p)] > state.spin && trial.omega[Size(p)] <= spin) {
                Crossing crossing;
                crossing.pair = p;
                crossing.from = state.spin;
                crossing.to = spin;
                crossing.shape.assign(Shape(state, p), Shape(state, p) + m_n);
                crossings.push_back(std::move(crossing));
            }
        }
        state = std::move(trial);
    }

    // Solves every pair at the trial's speed from its shape at `from`. A pair that does not
    // settle keeps that shape with a frequency of not-a-number.
    bool Try(const WhirlState& from, WhirlState& trial) const {
        // Without any gyroscopic term the whirl frequencies do not depend on the speed.
        if (!m_spinning) return true;
        bool good = true;
        for (int p = 0; p < m_pairs; ++p) {
            double omega = 0.0;
            if (!m_solver.Solve(m_sign * trial.spin, Shape(trial, p), omega)) {
                good = false;
                std::copy(Shape(from, p), Shape(from, p) + m_n, Shape(trial, p));
                trial.omega[Size(p)] = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            trial.omega[Size(p)] = omega;
            if (m_solver.Similarity(Shape(trial, p), Shape(from, p)) < stepSimilarity) good = false;
        }
        if (!good) return false;
        for (int p = 0; p < m_pairs; ++p) {
            for (int q = p + 1; q < m_pairs; ++q) {
                const double a = trial.omega[Size(p)];
                const double b = trial.omega[Size(q)];
                if (std::fabs(a - b) <= 1e-8 * std::max(a, b) &&
                    m_solver.Similarity(Shape(trial, p), Shape(trial, q)) > 0.5)
                    return false;
            }
        }
        return true;
    }

    const WhirlSolver& m_solver;
    int m_n;
    int m_pairs;
    double m_sign;
    bool m_spinning;
    mutable int m_budget = 0;
};

// The band of M − s·G, s = +1 for the forward and −1 for the backward synchronous problem.
void SynchronousBand(RotorAnalysis& work, double sign) {
    const std::vector<double>& m = work.extended.massBand;
    const std::vector<double>& g = work.gyroscopicBand;
    work.synchronousBand.resize(m.size());
    for (std::size_t c = 0; c < m.size(); ++c) work.synchronousBand[c] = m[c] - sign * g[c];
}

// The synchronous solutions of one whirl, K·φ = Ω²·(M ∓ G)·φ, posed as (M ∓ G)·φ = μ·K·φ with
// K positive definite: μ = 1/Ω² > 0 gives a critical speed, μ ≤ 0 a shape that never meets the
// running speed. The `count` largest μ, so the lowest critical speeds; false when the solver
// fails.
bool SolveSynchronous(RotorAnalysis& work, double sign, int count) {
    SynchronousBand(work, sign);
    const int n = work.extended.freeDofCount;
    work.solver.compute(work.synchronousBand.data(), work.extended.stiffnessBand.data(), n, kd,
                        std::min(count, n), BandEigenSolver::Which::Largest);
    return work.solver.info() == BandEigenSolver::Status::Success;
}

// Builds K, M and G; false where the shaft is not held (K has no Cholesky factor) or nothing is
// free.
bool Prepare(const BeamModel& model, const ExtendedModel& extended, RotorAnalysis& work) {
    RunExtendedAnalysis(model, extended, work.extended, work.modesAtRest);
    if (!work.extended.stiffnessFactored || work.extended.freeDofCount < 1 ||
        work.modesAtRest.modeCount < 1)
        return false;
    AssembleGyroscopicMatrix(model, extended, work);
    return true;
}

bool Spinning(const RotorAnalysis& work) {
    return std::any_of(work.gyroscopicBand.begin(), work.gyroscopicBand.end(),
                       [](double v) { return v != 0.0; });
}

}  // namespace

std::string_view WhirlName(Whirl whirl) { return whirl == Whirl::Forward ? "forward" : "backward"; }

std::string_view WhirlTitle(Whirl whirl) {
    return whirl == Whirl::Forward ? "Gleichlauf" : "Gegenlauf";
}

std::optional<double> OperatingMarginPercent(double speedRpm, const SpeedRange& range) {
    if (!range.hasOperatingRange) return std::nullopt;
    if (speedRpm < range.operatingFromRpm)
        return 100 * (range.operatingFromRpm - speedRpm) / range.operatingFromRpm;
    if (speedRpm > range.operatingToRpm)
        return 100 * (speedRpm - range.operatingToRpm) / range.operatingToRpm;
    return 0.0;
}

void AssembleGyroscopicMatrix(const BeamModel& model, const ExtendedModel& extended,
                              RotorAnalysis& work) {
    const ExtendedAnalysis& mesh = work.extended;
    work.gyroscopicBand.assign(mesh.stiffnessBand.size(), 0.0);
    const int n = mesh.subdivision;
    if (extended.theory == BeamTheory::Timoshenko) {
        const double pi = Pi();
        for (int e = 0; e < model.elementCount; ++e) {
            ElementMatrix g;
            TimoshenkoGyroscopic(ExtendedElementSection(model, extended, e, pi),
                                 model.elementLength[Size(e)] / n, g);
            for (int s = 0; s < n; ++s) AddSubElement(mesh, e, s, g, work.gyroscopicBand);
        }
    }
    for (int node = 0; node < model.nodeCount && Size(node) < extended.polarInertia.size();
         ++node) {
        const int theta = mesh.freeIndex[Size(2 * node * n + 1)];
        if (theta >= 0)
            BandCell(work.gyroscopicBand, theta, theta) += extended.polarInertia[Size(node)];
    }
}

void ComputeCampbell(const BeamModel& model, const ExtendedModel& extended, const SpeedRange& range,
                     RotorAnalysis& work, CampbellDiagram& diagram) {
    diagram = CampbellDiagram{};
    diagram.range = range;
    for (int i = 0; i < range.count; ++i) {
        diagram.speedRpm.push_back(i + 1 == range.count
                                       ? range.toRpm
                                       : range.fromRpm +
                                             i * (range.toRpm - range.fromRpm) / (range.count - 1));
    }
    if (range.count < 2 || !Prepare(model, extended, work)) return;

    // 1. The pairs at rest, lowest first: they number the lines.
    const int n = work.extended.freeDofCount;
    const int lines = std::min(std::clamp(extended.modes, minModes, maxModes), n);
    const int pairs = std::min(lines + extraPairs, n);
    work.solver.compute(work.extended.massBand.data(), work.extended.stiffnessBand.data(), n, kd,
                        pairs, BandEigenSolver::Which::Largest);
    if (work.solver.info() != BandEigenSolver::Status::Success) return;
    const int found = work.solver.eigenvalueCount();
    WhirlState rest;
    rest.spin = 0.0;
    for (int p = 0; p < found; ++p) {
        const double mu = work.solver.eigenvalue(found - 1 - p);
        if (!(mu > 0)) break;
        rest.omega.push_back(1 / std::sqrt(mu));
        const double* x = work.solver.eigenvector(found - 1 - p);
        rest.shape.insert(rest.shape.end(), x, x + n);
    }
    const int followed = static_cast<int>(rest.omega.size());
    const int shown = std::min(lines, followed);
    if (shown < 1) return;

    const WhirlSolver solver(work.extended.stiffnessBand.data(), work.extended.massBand.data(),
                             work.gyroscopicBand.data(), n, work);
    for (int p = 0; p < followed; ++p) solver.Normalise(rest.shape.data() + Size(p) * Size(n));
    const bool spinning = Spinning(work);

    // 2. Each whirl from rest to the range's start, then through the range.
    const double spacing = (range.toRpm - range.fromRpm) / (range.count - 1);
    const int approach =
        range.fromRpm > 0 ? std::clamp(static_cast<int>(std::ceil(range.fromRpm / spacing)), 1, 64)
                          : 0;
    std::vector<Crossing> crossings[2];
    WhirlState last[2];
    diagram.lines.resize(Size(2 * shown));
    for (int w = 0; w < 2; ++w) {
        const Whirl whirl = w == 0 ? Whirl::Forward : Whirl::Backward;
        const WhirlTracker tracker(solver, n, followed, w == 0 ? 1.0 : -1.0, spinning);
        WhirlState state = rest;
        for (int a = 1; a <= approach; ++a)
            tracker.Advance(state, RpmToRadPerS(range.fromRpm * a / approach), crossings[w]);
        for (int p = 0; p < shown; ++p) {
            CampbellLine& line = diagram.lines[Size(2 * p + w)];
            line.mode = p + 1;
            line.whirl = whirl;
            line.frequencyHz.reserve(Size(range.count));
        }
        for (int i = 0; i < range.count; ++i) {
            tracker.Advance(state, RpmToRadPerS(diagram.speedRpm[Size(i)]), crossings[w]);
            for (int p = 0; p < shown; ++p) {
                diagram.lines[Size(2 * p + w)].frequencyHz.push_back(
                    RadPerSToHz(state.omega[Size(p)]));
            }
        }
        last[w] = std::move(state);
    }

    // 3. Critical speeds from the synchronous problems, each given the line that meets the
    // running speed there: of the lines that crossed it around that speed, the one whose shape
    // there is the synchronous shape.
    const double lowest = RpmToRadPerS(range.fromRpm);
    const double highest = RpmToRadPerS(range.toRpm);
    for (int w = 0; w < 2; ++w) {
        const double sign = w == 0 ? 1.0 : -1.0;
        const WhirlTracker tracker(solver, n, followed, sign, spinning);
        int count = 2 * followed + 8;
        for (;;) {
            if (!SolveSynchronous(work, sign, count)) break;
            const int got = work.solver.eigenvalueCount();
            const double smallest = work.solver.eigenvalue(0);
            if (got < n && got == std::min(count, n) && smallest > 0 &&
                1 / std::sqrt(smallest) <= highest) {
                count *= 2;  // more critical speeds may lie inside the range
                continue;
            }
            std::vector<double> shape(Size(n));
            for (int k = got - 1; k >= 0; --k) {
                const double mu = work.solver.eigenvalue(k);
                if (!(mu > 0)) break;
                const double spin = 1 / std::sqrt(mu);
                if (spin > highest) break;
                if (spin < lowest) continue;
                const double* synchronous = work.solver.eigenvector(k);
                int best = -1;
                double bestSimilarity = -1.0;
                for (const Crossing& c : crossings[w]) {
                    const double slack = 1e-9 * spin;
                    if (spin < c.from - slack || spin > c.to + slack) continue;
                    shape = c.shape;
                    double omega = 0.0;
                    if (!tracker.SolveAt(spin, shape.data(), omega)) continue;
                    if (std::fabs(omega - spin) > 1e-6 * spin) continue;
                    const double similarity = solver.Similarity(shape.data(), synchronous);
                    if (similarity > bestSimilarity) {
                        bestSimilarity = similarity;
                        best = c.pair;
                    }
                }
                if (best < 0 || best >= shown) continue;
                CriticalSpeed critical;
                critical.mode = best + 1;
                critical.whirl = w == 0 ? Whirl::Forward : Whirl::Backward;
                critical.speedRpm = RadPerSToRpm(spin);
                critical.frequencyHz = critical.speedRpm / 60;
                diagram.criticalSpeeds.push_back(critical);
            }
            break;
        }
    }
    std::stable_sort(
        diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(),
        [](const CriticalSpeed& a, const CriticalSpeed& b) { return a.speedRpm < b.speedRpm; });

    // 4. Forward lines above the running speed at the range's end that never meet it: followed
    // on in growing steps until they cross it or their ratio to the speed settles above 1.
    if (spinning) {
        std::vector<bool> crossed(Size(followed), false);
        for (const Crossing& c : crossings[0]) crossed[Size(c.pair)] = true;
        std::vector<int> open;
        for (int p = 0; p < shown; ++p)
            if (!crossed[Size(p)] && last[0].omega[Size(p)] > last[0].spin) open.push_back(p);
        const WhirlTracker tracker(solver, n, followed, 1.0, spinning);
        WhirlState state = last[0];
        std::vector<double> ratio(Size(followed)), change(Size(followed), HUGE_VAL);
        for (int p = 0; p < followed; ++p) ratio[Size(p)] = state.omega[Size(p)] / state.spin;
        std::vector<Crossing> beyond;
        for (int step = 0; step < 80 && !open.empty(); ++step) {
            tracker.Advance(state, 1.5 * state.spin, beyond);
            std::vector<int> still;
            for (const int p : open) {
                const bool hasCrossed = std::any_of(beyond.begin(), beyond.end(),
                                                    [p](const Crossing& c) { return c.pair == p; });
                const double r = state.omega[Size(p)] / state.spin;
                const double d = r - ratio[Size(p)];
                const bool settling =
                    std::isfinite(change[Size(p)]) && std::fabs(d) <= 0.7 * change[Size(p)];
                ratio[Size(p)] = r;
                change[Size(p)] = std::fabs(d);
                if (hasCrossed || !std::isfinite(r)) continue;
                // The ratio's changes shrink at least geometrically (by 2/3 each step): what is
                // left of them is at most twice the last one.
                if (settling && r - 3 * std::fabs(d) > 1) {
                    CriticalSpeed never;
                    never.mode = p + 1;
                    never.whirl = Whirl::Forward;
                    never.reachable = false;
                    never.speedRpm = never.frequencyHz = std::numeric_limits<double>::quiet_NaN();
                    diagram.criticalSpeeds.push_back(never);
                    continue;
                }
                still.push_back(p);
            }
            open = std::move(still);
        }
        std::stable_sort(diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(),
                         [](const CriticalSpeed& a, const CriticalSpeed& b) {
                             if (a.reachable != b.reachable) return a.reachable;
                             return a.reachable ? a.speedRpm < b.speedRpm : a.mode < b.mode;
                         });
    }

    // 5. Margins to the operating range and the verdict.
    if (range.hasOperatingRange) {
        bool allClear = true;
        for (CriticalSpeed& critical : diagram.criticalSpeeds) {
            if (!critical.reachable) continue;
            critical.marginPercent = OperatingMarginPercent(critical.speedRpm, range);
            critical.insideOperatingRange = critical.speedRpm >= range.operatingFromRpm &&
                                            critical.speedRpm <= range.operatingToRpm;
            critical.clear =
                !critical.insideOperatingRange && *critical.marginPercent >= range.marginPercent;
            allClear = allClear && *critical.clear;
        }
        diagram.clear = allClear;
    }
}

std::vector<double> ForwardCriticalSpeeds(const BeamModel& model, const ExtendedModel& extended,
                                          int count, RotorAnalysis& work) {
    std::vector<double> speeds;
    if (count < 1 || !Prepare(model, extended, work)) return speeds;
    if (!SolveSynchronous(work, 1.0, count + extraPairs)) return speeds;
    for (int k = work.solver.eigenvalueCount() - 1;
         k >= 0 && static_cast<int>(speeds.size()) < count; --k) {
        const double mu = work.solver.eigenvalue(k);
        if (!(mu > 0)) break;
        speeds.push_back(RadPerSToRpm(1 / std::sqrt(mu)));
    }
    return speeds;
}

}  // namespace torvanel
