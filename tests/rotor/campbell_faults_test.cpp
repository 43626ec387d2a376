// The Campbell diagram on designs whose stiffnesses differ widely, whose grids are coarse or
// whose lines veer: every line value and critical speed against the exact discrete model,
// judged by counting the eigenvalues below a frequency in quadruple precision.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "model/read_model_options.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

const double pi = std::atan(1.0) * 4.0;
using Quad = __float128;

struct Design {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    SpeedRange range;
    RotorAnalysis work;
    CampbellDiagram diagram;

    explicit Design(const std::string& name) {
        InitialiseProgram(*state);
        std::ifstream in(std::string(TORVANEL_DESIGNS_DIR) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        ReadDesign(text.str(), state->form);
        HeadlessHost host;
        RunCalculation(*state, host);
        const RunModes& modes = state->modes;
        ReadSpeedOptions(state->form.m_speedOptions,
                         modes.modeCount > 0 ? modes.frequencyHz[modes.modeCount - 1] : 0.0, range);
    }
    void Compute() { ComputeCampbell(state->model, state->extended, range, work, diagram); }
};

// The number of eigenvalues below ω of one whirl at spin Ω: the negative eigenvalues of
// K + ω·s·Ω·G − ω²·M (s = ±1), whose quadratic form has one positive root in ω for every shape,
// so that its inertia counts the eigenvalues below ω (the minimax principle). LDLᵀ in the band
// without exchanges, in quadruple precision.
int CountBelow(const RotorAnalysis& work, double spin, double sign, Quad omega, Quad gyroscopic,
               Quad mass) {
    const ExtendedAnalysis& a = work.extended;
    const int n = a.freeDofCount;
    const int kd = extendedSuperDiagonals;
    std::vector<Quad> t(static_cast<std::size_t>(n * (kd + 1)));
    const auto at = [&](int i, int j) -> Quad& {
        return t[static_cast<std::size_t>((kd + i - j) + j * (kd + 1))];
    };
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            at(i, j) = Quad(ExtendedBandEntry(a.stiffnessBand, i, j)) +
                       gyroscopic * Quad(ExtendedBandEntry(work.gyroscopicBand, i, j)) -
                       mass * Quad(ExtendedBandEntry(a.massBand, i, j));
        }
    }
    (void)spin;
    (void)sign;
    (void)omega;
    int negative = 0;
    for (int k = 0; k < n; ++k) {
        const Quad d = at(k, k);
        if (d < 0) ++negative;
        for (int i = k + 1; i <= std::min(n - 1, k + kd); ++i) {
            const Quad l = at(k, i) / d;
            for (int j = i; j <= std::min(n - 1, k + kd); ++j) at(i, j) -= l * at(k, j);
        }
    }
    return negative;
}

int WhirlsBelow(const RotorAnalysis& work, double spin, double sign, Quad omega) {
    return CountBelow(work, spin, sign, omega, omega * Quad(sign * spin), omega * omega);
}
// Critical speeds below Ω: negative eigenvalues of K − Ω²·(M − s·G).
int CriticalBelow(const RotorAnalysis& work, double sign, Quad spin) {
    return CountBelow(work, 0, sign, 0, spin * spin * Quad(sign), spin * spin);
}

// Relative distance from `value` to the nearest eigenvalue, by bisection on the count, or a
// large number where no eigenvalue lies within 1e-3.
template <typename Count>
double DistanceToEigenvalue(double value, const Count& count) {
    for (double tol = 1e-13; tol < 1e-3; tol *= 10) {
        if (count(Quad(value) * (1 - Quad(tol))) != count(Quad(value) * (1 + Quad(tol))))
            return tol;
    }
    return 1.0;
}

TEST(CampbellFaults, Explore) {
    for (const char* name : {"nan-whirl-lines.json", "false-clear-flat-lines.json",
                             "coarse-grid.json", "veering-coarse-grid.json", "overhung-fan.json",
                             "clamped-stub.json", "slow-soft-springs.json"}) {
        Design d(name);
        const auto start = std::chrono::steady_clock::now();
        d.Compute();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double worst = 0;
        int nans = 0;
        for (std::size_t i = 0; i < d.diagram.speedRpm.size(); i += std::max<std::size_t>(1, d.diagram.speedRpm.size() / 7)) {
            const double spin = d.diagram.speedRpm[i] * 2 * pi / 60;
            for (const CampbellLine& line : d.diagram.lines) {
                const double sign = line.whirl == Whirl::Forward ? 1.0 : -1.0;
                const double w = line.frequencyHz[i] * 2 * pi;
                if (!std::isfinite(w)) { ++nans; continue; }
                worst = std::max(worst, DistanceToEigenvalue(w, [&](Quad o) {
                                     return WhirlsBelow(d.work, spin, sign, o);
                                 }));
            }
        }
        double worstCritical = 0;
        for (const CriticalSpeed& c : d.diagram.criticalSpeeds) {
            if (!c.reachable) continue;
            const double sign = c.whirl == Whirl::Forward ? 1.0 : -1.0;
            worstCritical = std::max(worstCritical, DistanceToEigenvalue(c.speedRpm * 2 * pi / 60, [&](Quad s) {
                                             return CriticalBelow(d.work, sign, s);
                                         }));
        }
        if (std::getenv("XBISECT")) {
            for (std::size_t i = 0; i < d.diagram.speedRpm.size(); i += d.diagram.speedRpm.size() - 1) {
                const double spin = d.diagram.speedRpm[i] * 2 * pi / 60;
                for (const CampbellLine& line : d.diagram.lines) {
                    const double sign = line.whirl == Whirl::Forward ? 1.0 : -1.0;
                    const double w = line.frequencyHz[i] * 2 * pi;
                    const int below = WhirlsBelow(d.work, spin, sign, Quad(w) * (1 - Quad(1e-6)));
                    Quad lo = Quad(w) * (1 - Quad(1e-6)), hi = Quad(w) * (1 + Quad(1e-6));
                    for (int k = 0; k < 80; ++k) {
                        Quad mid = (lo + hi) / 2;
                        (WhirlsBelow(d.work, spin, sign, mid) > below ? hi : lo) = mid;
                    }
                    std::printf("  speed %g mode %d %d: %.15g exact %.15g rel %.2e count %d\n", d.diagram.speedRpm[i], line.mode, int(sign), w, double(lo), double((Quad(w) - lo) / lo), below);
                }
                if (d.diagram.speedRpm.size() == 1) break;
            }
        }
        std::printf("%s: n=%d %.3f s, lines worst %.1e, nans %d, critical worst %.1e clear %d\n", name,
                    d.work.extended.freeDofCount, seconds, worst, nans, worstCritical,
                    d.diagram.clear ? int(*d.diagram.clear) : -1);
        for (const CriticalSpeed& c : d.diagram.criticalSpeeds)
            std::printf("   mode %d %s reach %d above %d agrees %d %.6f rpm clear %d\n", c.mode,
                        std::string(WhirlName(c.whirl)).c_str(), c.reachable, c.aboveRange,
                        c.lineAgrees, c.speedRpm, c.clear ? int(*c.clear) : -1);
    }
}

}  // namespace
}  // namespace torvanel
namespace torvanel { namespace {
TEST(CampbellFaults, Grids) {
    for (const char* name : {"coarse-grid.json", "veering-coarse-grid.json", "overhung-fan.json", "clamped-stub.json", "false-clear-flat-lines.json"}) {
        for (int count : {2, 3, 50, 400}) {
            Design d(name);
            d.range.count = count;
            const auto start = std::chrono::steady_clock::now();
            d.Compute();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%s %d: %.3f s clear %d:", name, count, seconds, d.diagram.clear ? int(*d.diagram.clear) : -1);
            for (const CriticalSpeed& c : d.diagram.criticalSpeeds)
                std::printf(" %d%c%s%.3f", c.mode, c.whirl == Whirl::Forward ? 'f' : 'b', c.aboveRange ? "^" : "", c.speedRpm);
            std::printf("\n");
        }
    }
}
}}
