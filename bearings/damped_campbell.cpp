#include "bearings/damped_campbell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace torvanel {

namespace {

using Complex = std::complex<double>;
using Shape = std::vector<Complex>;

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

double Pi() { return std::atan(1.0) * 4.0; }
double Nan() { return std::numeric_limits<double>::quiet_NaN(); }

// A step is taken where every line's shape resembles its predecessor this much, as the undamped
// tracker demands of its pairs.
constexpr double stepSimilarity = 0.9;
// Two lines that change their order across a step are a crossing where neither resembles the
// other's new shape more than this; otherwise a veering, which a coarse step may jump across
// onto the wrong branch while the shape still resembles its start, so the step is halved until
// the change of order is resolved.
constexpr double crossingSimilarity = 0.1;
constexpr double resolvedCrossing = 1e-7;
constexpr int maxStepHalvings = 16;
// Solves one call to Advance may spend on halvings, and the whole diagram.
constexpr int callBudget = 200;
constexpr int diagramBudget = 20000;
// Two eigenvalues this close are one double eigenvalue (isotropic bearings, no spin): their
// shapes are any mix of the two whirls, and are turned into the circular ones.
constexpr double doubleEigenvalue = 1e-8;
// A mode is unstable where its decay rate is negative beyond this part of |λ| (as the damped
// modes judge it).
constexpr double unstableRatio = 1e-9;

// The forward (sign +1) or backward (−1) circular part of a shape of both planes: per free
// degree of freedom of the plane, (X, Y) → (X ± iY)/2 · (1, ∓i). A forward whirl of an
// isotropic rotor is (φ, −iφ) in both planes' numbering, a backward one (φ, iφ).
void CircularPart(const Shape& q, double sign, Shape& out) {
    out.resize(q.size());
    const Complex i(0.0, 1.0);
    for (std::size_t k = 0; k + 1 < q.size(); k += 2) {
        const Complex x = (q[k] + sign * i * q[k + 1]) / 2.0;
        out[k] = x;
        out[k + 1] = -sign * i * x;
    }
}

double Length(const Shape& q) {
    double sum = 0.0;
    for (const Complex& x : q) sum += std::norm(x);
    return std::sqrt(sum);
}

Complex Dot(const Shape& a, const Shape& b) {
    Complex sum = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) sum += std::conj(a[k]) * b[k];
    return sum;
}

// The part of `v` outside the span of the orthonormal `e1`, `e2`, relative to |v|.
double OutsideSpan(const Shape& v, const Shape& e1, const Shape& e2) {
    const Complex c1 = Dot(e1, v);
    const Complex c2 = Dot(e2, v);
    double sum = 0.0;
    for (std::size_t k = 0; k < v.size(); ++k) sum += std::norm(v[k] - c1 * e1[k] - c2 * e2[k]);
    const double length = Length(v);
    return length > 0 ? std::sqrt(sum) / length : 1.0;
}

// A double eigenvalue's two shapes come out of the solvers as any mix of the forward and the
// backward whirl; where both circular whirls lie in their span they replace them, forward
// first, so that the lines can be followed and each point named by its whirl.
void CircularDoubles(std::vector<DampedMode>& modes, Shape& e1, Shape& e2, Shape& f, Shape& b) {
    for (std::size_t m = 0; m + 1 < modes.size(); ++m) {
        DampedMode& first = modes[m];
        DampedMode& second = modes[m + 1];
        if (!(std::abs(first.eigenvalue - second.eigenvalue) <=
              doubleEigenvalue * std::abs(first.eigenvalue)))
            continue;
        // An orthonormal basis of the span.
        e1 = first.shape;
        const double l1 = Length(e1);
        if (!(l1 > 0)) continue;
        for (Complex& x : e1) x /= l1;
        e2 = second.shape;
        const Complex c = Dot(e1, e2);
        for (std::size_t k = 0; k < e2.size(); ++k) e2[k] -= c * e1[k];
        const double l2 = Length(e2);
        if (!(l2 > 1e-6)) continue;
        for (Complex& x : e2) x /= l2;
        const auto circular = [&](double sign, Shape& out) {
            Shape other;
            CircularPart(e1, sign, out);
            CircularPart(e2, sign, other);
            if (Length(other) > Length(out)) out.swap(other);
            const double length = Length(out);
            if (!(length > 1e-3) || OutsideSpan(out, e1, e2) > 1e-6) return false;
            for (Complex& x : out) x /= length;
            return true;
        };
        if (!circular(1.0, f) || !circular(-1.0, b)) continue;
        first.shape = f;
        second.shape = b;
        first.whirl = ModeWhirl::Forward;
        second.whirl = ModeWhirl::Backward;
        ++m;
    }
}

// The followed lines at one speed: eigenvalue, shape and whirl of each.
struct LineState {
    double speedRpm = 0.0;
    // The eigenvalues at the speed before, for the next step's prediction (none at the start).
    double previousSpeedRpm = Nan();
    std::vector<Complex> previousLambda;
    std::vector<Complex> lambda;
    std::vector<Shape> shape;
    std::vector<ModeWhirl> whirl;
};

double FrequencyHz(Complex lambda) { return lambda.imag() / (2 * Pi()); }

// Follows the lines from speed to speed by the similarity of their complex shapes. A step is
// halved where a shape would not resemble its predecessor, where two lines would take one mode,
// and where two lines whose shapes mix would change their order (see crossingSimilarity).
class Follower {
public:
    Follower(DampedCampbellWork& work, int lines, int count, DampedCampbell& diagram)
        : m_work(work), m_lines(lines), m_count(count), m_diagram(diagram) {}

    // The modes at `speedRpm` into the work's modes, double eigenvalues made circular.
    void Solve(double speedRpm) {
        ComputeDampedModesAt(speedRpm, m_count, m_work.problem, m_work.modes);
        CircularDoubles(m_work.modes.modes, m_e1, m_e2, m_f, m_b);
        for (const OutsideTable& outside : m_work.modes.outsideTable) Note(outside);
    }

    // The state of the latest Solve, the lowest `m_lines` modes as the lines.
    void Start(LineState& state) const {
        const std::vector<DampedMode>& modes = m_work.modes.modes;
        state.speedRpm = m_work.modes.speedRpm;
        state.lambda.resize(Size(m_lines));
        state.shape.resize(Size(m_lines));
        state.whirl.resize(Size(m_lines));
        for (int p = 0; p < m_lines; ++p) {
            state.lambda[Size(p)] = modes[Size(p)].eigenvalue;
            state.shape[Size(p)] = modes[Size(p)].shape;
            state.whirl[Size(p)] = modes[Size(p)].whirl;
        }
    }

    void SetLines(int lines) { m_lines = lines; }

    void Advance(LineState& state, double speedRpm) {
        m_callBudget = callBudget;
        Step(state, speedRpm, 0);
    }

private:
    void Note(const OutsideTable& outside) {
        // The lowest and the highest speed at which each bearing was read outside its table.
        std::vector<OutsideTable>& list = m_diagram.outsideTable;
        int low = -1;
        int high = -1;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k].node != outside.node) continue;
            if (low < 0 || list[k].speedRpm < list[Size(low)].speedRpm) low = static_cast<int>(k);
            if (high < 0 || list[k].speedRpm > list[Size(high)].speedRpm) high = static_cast<int>(k);
        }
        if (low < 0) {
            list.push_back(outside);
        } else if (outside.speedRpm < list[Size(low)].speedRpm) {
            if (low == high) list.push_back(outside);
            else list[Size(low)].speedRpm = outside.speedRpm;
        } else if (outside.speedRpm > list[Size(high)].speedRpm) {
            if (low == high) list.push_back(outside);
            else list[Size(high)].speedRpm = outside.speedRpm;
        }
    }

    void Step(LineState& state, double speedRpm, int depth) {
        if (speedRpm == state.speedRpm) return;
        --m_callBudget;
        --m_budget;
        if (!Continue(state, speedRpm, m_trial)) {
            if (depth < maxStepHalvings && m_callBudget > 0 && m_budget > 0) {
                Step(state, 0.5 * (state.speedRpm + speedRpm), depth + 1);
                Step(state, speedRpm, depth + 1);
                return;
            }
            // At the finest step the modes are solved anew and each line takes the one its
            // shape resembles most.
            Solve(speedRpm);
            Assign(state, m_trial);
        }
        state.previousSpeedRpm = state.speedRpm;
        state.previousLambda = state.lambda;
        state.speedRpm = m_trial.speedRpm;
        state.lambda.swap(m_trial.lambda);
        state.shape.swap(m_trial.shape);
        state.whirl.swap(m_trial.whirl);
    }

    // Each line followed from `from` to `speedRpm` by Newton's method from its own eigenpair;
    // false where a line's shape would not resemble its predecessor, where two lines would meet
    // in one mode, or where two lines whose shapes mix would change their order.
    bool Continue(const LineState& from, double speedRpm, LineState& trial) {
        AssembleDampedProblem(speedRpm, m_work.problem, m_outside);
        for (const OutsideTable& outside : m_outside) Note(outside);
        trial.speedRpm = speedRpm;
        trial.lambda.resize(Size(m_lines));
        trial.shape.resize(Size(m_lines));
        trial.whirl.resize(Size(m_lines));
        for (int p = 0; p < m_lines; ++p) {
            if (!std::isfinite(from.lambda[Size(p)].imag())) return false;
            // The eigenvalue extrapolated along the line from the two speeds before: Newton's
            // method then starts a step's square nearer.
            Complex start = from.lambda[Size(p)];
            const double span = from.speedRpm - from.previousSpeedRpm;
            if (span != 0 && std::isfinite(span) && from.previousLambda.size() == Size(m_lines)) {
                const Complex slope = (start - from.previousLambda[Size(p)]) / span;
                const Complex predicted = start + slope * (speedRpm - from.speedRpm);
                if (std::isfinite(predicted.real()) && std::isfinite(predicted.imag()))
                    start = predicted;
            }
            const double error = FollowDampedMode(m_work.problem, start, from.shape[Size(p)], m_mode);
            if (!(error < 1e-10) || !std::isfinite(m_mode.eigenvalue.imag()) ||
                ComplexShapeSimilarity(from.shape[Size(p)], m_mode.shape) < stepSimilarity)
                return false;
            trial.lambda[Size(p)] = m_mode.eigenvalue;
            trial.shape[Size(p)].swap(m_mode.shape);
            trial.whirl[Size(p)] = m_mode.whirl;
        }
        for (int p = 0; p < m_lines; ++p) {
            for (int q = p + 1; q < m_lines; ++q) {
                const Complex a = trial.lambda[Size(p)];
                const Complex b = trial.lambda[Size(q)];
                const double cross = std::max(
                    ComplexShapeSimilarity(from.shape[Size(p)], trial.shape[Size(q)]),
                    ComplexShapeSimilarity(from.shape[Size(q)], trial.shape[Size(p)]));
                if (std::abs(a - b) <= doubleEigenvalue * std::abs(a) &&
                    ComplexShapeSimilarity(trial.shape[Size(p)], trial.shape[Size(q)]) > 0.5)
                    return false;
                const double before = from.lambda[Size(p)].imag() - from.lambda[Size(q)].imag();
                const double after = a.imag() - b.imag();
                if ((before < 0) == (after < 0)) continue;
                if (std::fabs(before) + std::fabs(after) <=
                    resolvedCrossing * std::max(a.imag(), b.imag()))
                    continue;
                if (cross > crossingSimilarity) return false;
            }
        }
        return true;
    }

    // Gives each line the mode of the latest Solve its shape resembles most (greedy, the most
    // similar pair first); false where the step is to be halved.
    bool Assign(const LineState& from, LineState& trial) {
        const std::vector<DampedMode>& modes = m_work.modes.modes;
        const int candidates = static_cast<int>(modes.size());
        m_similarity.assign(Size(m_lines) * Size(candidates), 0.0);
        const auto sim = [&](int p, int c) -> double& {
            return m_similarity[Size(p) * Size(candidates) + Size(c)];
        };
        for (int p = 0; p < m_lines; ++p)
            for (int c = 0; c < candidates; ++c)
                sim(p, c) = ComplexShapeSimilarity(from.shape[Size(p)], modes[Size(c)].shape);
        m_choice.assign(Size(m_lines), -1);
        m_taken.assign(Size(candidates), 0);
        bool good = true;
        for (int round = 0; round < m_lines; ++round) {
            double best = -1.0;
            int bp = -1;
            int bc = -1;
            for (int p = 0; p < m_lines; ++p) {
                if (m_choice[Size(p)] >= 0) continue;
                for (int c = 0; c < candidates; ++c) {
                    if (m_taken[Size(c)] == 0 && sim(p, c) > best) {
                        best = sim(p, c);
                        bp = p;
                        bc = c;
                    }
                }
            }
            if (bp < 0) {
                good = false;
                break;
            }
            m_choice[Size(bp)] = bc;
            m_taken[Size(bc)] = 1;
            if (best < stepSimilarity) good = false;
        }
        trial.speedRpm = m_work.modes.speedRpm;
        trial.lambda.resize(Size(m_lines));
        trial.shape.resize(Size(m_lines));
        trial.whirl.resize(Size(m_lines));
        for (int p = 0; p < m_lines; ++p) {
            const int c = m_choice[Size(p)];
            if (c < 0) {
                // No mode left for the line: it keeps its shape, its value is not known.
                trial.lambda[Size(p)] = Complex(Nan(), Nan());
                trial.shape[Size(p)] = from.shape[Size(p)];
                trial.whirl[Size(p)] = from.whirl[Size(p)];
                continue;
            }
            trial.lambda[Size(p)] = modes[Size(c)].eigenvalue;
            trial.shape[Size(p)] = modes[Size(c)].shape;
            trial.whirl[Size(p)] = modes[Size(c)].whirl;
        }
        if (!good) return false;
        for (int p = 0; p < m_lines; ++p) {
            for (int q = p + 1; q < m_lines; ++q) {
                const double before = from.lambda[Size(p)].imag() - from.lambda[Size(q)].imag();
                const double after = trial.lambda[Size(p)].imag() - trial.lambda[Size(q)].imag();
                if ((before < 0) == (after < 0) || !std::isfinite(before)) continue;
                const double scale =
                    std::max(trial.lambda[Size(p)].imag(), trial.lambda[Size(q)].imag());
                if (std::fabs(before) + std::fabs(after) <= resolvedCrossing * scale) continue;
                if (sim(p, m_choice[Size(q)]) > crossingSimilarity ||
                    sim(q, m_choice[Size(p)]) > crossingSimilarity)
                    return false;
            }
        }
        return true;
    }

    DampedCampbellWork& m_work;
    int m_lines;
    int m_count;
    DampedCampbell& m_diagram;
    int m_budget = diagramBudget;
    int m_callBudget = callBudget;
    LineState m_trial;
    DampedMode m_mode;
    std::vector<OutsideTable> m_outside;
    std::vector<double> m_similarity;
    std::vector<int> m_choice;
    std::vector<int> m_taken;
    Shape m_e1, m_e2, m_f, m_b;
};

// A root of value(speed) on [a, b] where the value changes its sign, to `tolerance` relative:
// the Illinois variant of false position, each side's state carried along so that a value is
// always followed from the nearer known side.
template <typename Value>
double Root(double a, double fa, double b, double fb, double tolerance, const Value& value) {
    int side = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        if (!(std::fabs(b - a) > tolerance * std::max(std::fabs(a), std::fabs(b)))) break;
        double c = (a * fb - b * fa) / (fb - fa);
        // Bisection where false position stalls at an end.
        if (!(c > a && c < b) || iteration % 4 == 3) c = 0.5 * (a + b);
        const double fc = value(c, a);
        if (!std::isfinite(fc)) break;
        if ((fc < 0) == (fa < 0)) {
            a = c;
            fa = fc;
            if (side == -1) fb /= 2;
            side = -1;
        } else {
            b = c;
            fb = fc;
            if (side == 1) fa /= 2;
            side = 1;
        }
        if (fc == 0) return c;
    }
    return std::fabs(fa) < std::fabs(fb) ? a : b;
}

}  // namespace

double ComplexShapeSimilarity(const std::vector<std::complex<double>>& a,
                              const std::vector<std::complex<double>>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    Complex dot = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        dot += std::conj(a[k]) * b[k];
        aa += std::norm(a[k]);
        bb += std::norm(b[k]);
    }
    return aa > 0 && bb > 0 ? std::norm(dot) / (aa * bb) : 0.0;
}

void ComputeDampedCampbell(const BeamModel& model, const ExtendedModel& extended,
                           const BearingModel& bearings, const SpeedRange& range,
                           DampedCampbellWork& work, DampedCampbell& diagram) {
    diagram = DampedCampbell{};
    diagram.range = range;
    diagram.speedRpm.reserve(Size(std::max(range.count, 0)));
    for (int i = 0; i < range.count; ++i) {
        diagram.speedRpm.push_back(i + 1 == range.count
                                       ? range.toRpm
                                       : range.fromRpm +
                                             i * (range.toRpm - range.fromRpm) / (range.count - 1));
    }
    if (range.count < 2 || !PrepareDampedProblem(model, extended, bearings, work.problem)) return;
    diagram.held = true;
    const int wanted = 2 * std::max(extended.modes, 1);
    // A line whose rank rises as others fall below it is still among the modes solved.
    const int count = wanted + 4 + wanted / 4;
    Follower follow(work, wanted, count, diagram);
    follow.Solve(range.fromRpm);
    // Fewer lines where the shaft has fewer modes.
    const int lines = std::min(wanted, static_cast<int>(work.modes.modes.size()));
    if (lines < 1) return;
    follow.SetLines(lines);
    LineState state;
    follow.Start(state);
    diagram.lines.resize(Size(lines));
    for (int p = 0; p < lines; ++p) {
        DampedCampbellLine& line = diagram.lines[Size(p)];
        line.mode = p + 1;
        // Sized once: no speed allocates.
        line.frequencyHz.reserve(Size(range.count));
        line.dampingRatio.reserve(Size(range.count));
        line.logDecrement.reserve(Size(range.count));
        line.whirl.reserve(Size(range.count));
    }

    const auto record = [&](const LineState& s) {
        for (int p = 0; p < lines; ++p) {
            const Complex lambda = s.lambda[Size(p)];
            DampedCampbellLine& line = diagram.lines[Size(p)];
            if (!std::isfinite(lambda.imag())) ++diagram.unsolvedValues;
            line.frequencyHz.push_back(FrequencyHz(lambda));
            line.dampingRatio.push_back(-lambda.real() / std::abs(lambda));
            line.logDecrement.push_back(-2 * Pi() * lambda.real() / lambda.imag());
            line.whirl.push_back(s.whirl[Size(p)]);
        }
    };
    // Where a line meets the running speed (Hz = 1/min ÷ 60), and where it loses its damping.
    const auto crossing = [](Complex lambda, double speedRpm) {
        return FrequencyHz(lambda) - speedRpm / 60;
    };
    const auto unstable = [](Complex lambda) {
        return lambda.real() > unstableRatio * std::abs(lambda);
    };
    const double pi = Pi();
    StabilityOnset& onset = diagram.stability;
    const auto setOnset = [&](double speedRpm, int p, Complex lambda, ModeWhirl whirl) {
        if (onset.onsetSpeedRpm && *onset.onsetSpeedRpm <= speedRpm) return;
        onset.stable = false;
        onset.onsetSpeedRpm = speedRpm;
        onset.mode = p + 1;
        onset.frequencyHz = lambda.imag() / (2 * pi);
        onset.whirl = whirl;
    };
    record(state);
    for (int p = 0; p < lines; ++p)
        if (unstable(state.lambda[Size(p)]))
            setOnset(range.fromRpm, p, state.lambda[Size(p)], state.whirl[Size(p)]);

    LineState before;
    LineState probe;
    LineState left;
    for (int i = 1; i < range.count; ++i) {
        before = state;
        const double b = diagram.speedRpm[Size(i)];
        follow.Advance(state, b);
        record(state);
        for (int p = 0; p < lines; ++p) {
            const Complex la = before.lambda[Size(p)];
            const Complex lb = state.lambda[Size(p)];
            if (!std::isfinite(la.imag()) || !std::isfinite(lb.imag())) continue;
            // The line's λ at a speed inside the step, followed from the nearer known side `a`
            // (the left state moves with the search's left end).
            left = before;
            const auto at = [&](double speedRpm, double a) {
                if (a != left.speedRpm) {
                    // The search's left end moved to the latest probe.
                    left = probe;
                }
                probe = left;
                follow.Advance(probe, speedRpm);
                return probe.lambda[Size(p)];
            };
            const double a = before.speedRpm;
            const double ga = crossing(la, a);
            const double gb = crossing(lb, b);
            if ((ga < 0) != (gb < 0) || gb == 0) {
                double speed = b;
                if (gb != 0) {
                    speed = Root(a, ga, b, gb, 1e-12, [&](double s, double sa) {
                        return crossing(at(s, sa), s);
                    });
                }
                left = before;
                probe = left;
                follow.Advance(probe, speed);
                const Complex lambda = probe.lambda[Size(p)];
                DampedCriticalSpeed critical;
                critical.critical.mode = p + 1;
                critical.critical.speedRpm = speed;
                critical.critical.frequencyHz = FrequencyHz(lambda);
                critical.whirl = probe.whirl[Size(p)];
                critical.critical.whirl =
                    critical.whirl == ModeWhirl::Backward ? Whirl::Backward : Whirl::Forward;
                critical.dampingRatio = -lambda.real() / std::abs(lambda);
                critical.logDecrement = -2 * pi * lambda.real() / lambda.imag();
                diagram.criticalSpeeds.push_back(critical);
            }
            if (!onset.onsetSpeedRpm && !unstable(la) && unstable(lb)) {
                // The decay rate's zero where the left end still decays, otherwise that of the
                // bound an undamped mode's round-off is kept from.
                const bool decays = la.real() <= 0;
                const auto rate = [&](Complex lambda) {
                    return decays ? lambda.real() : lambda.real() - unstableRatio * std::abs(lambda);
                };
                left = before;
                const double speed = Root(a, rate(la), b, rate(lb), 1e-10,
                                          [&](double s, double sa) { return rate(at(s, sa)); });
                left = before;
                probe = left;
                follow.Advance(probe, speed);
                setOnset(speed, p, probe.lambda[Size(p)], probe.whirl[Size(p)]);
            }
        }
    }
    std::stable_sort(diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(),
                     [](const DampedCriticalSpeed& x, const DampedCriticalSpeed& y) {
                         if (x.critical.speedRpm != y.critical.speedRpm)
                             return x.critical.speedRpm < y.critical.speedRpm;
                         return x.critical.mode < y.critical.mode;
                     });

    // Margins and the verdict, with the undamped diagram's margin; backward critical speeds are
    // left out of it as there, and an onset of instability inside or below the operating range
    // fails it.
    if (range.hasOperatingRange) {
        bool allClear = true;
        for (DampedCriticalSpeed& entry : diagram.criticalSpeeds) {
            CriticalSpeed& critical = entry.critical;
            critical.marginPercent = OperatingMarginPercent(critical.speedRpm, range);
            critical.insideOperatingRange = critical.speedRpm >= range.operatingFromRpm &&
                                            critical.speedRpm <= range.operatingToRpm;
            critical.clear =
                !critical.insideOperatingRange && *critical.marginPercent >= range.marginPercent;
            if (critical.whirl == Whirl::Forward) allClear = allClear && *critical.clear;
        }
        onset.fails = onset.onsetSpeedRpm.has_value() && *onset.onsetSpeedRpm <= range.operatingToRpm;
        diagram.clear = allClear && !*onset.fails;
    }
}

}  // namespace torvanel
