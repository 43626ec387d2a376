#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "fem/band_eigen_solver.h"
#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel {

// The direction of a whirl relative to the spin: forward (with it) or backward (against it).
enum class Whirl : int { Forward = 0, Backward = 1 };

// "forward", "backward": the names in the report tool's files.
std::string_view WhirlName(Whirl whirl);
// "Gleichlauf", "Gegenlauf": the German names the window and the text outputs show.
std::string_view WhirlTitle(Whirl whirl);

// One line of the Campbell diagram: the whirl frequency of one mode over the speed range, one
// entry per speed. `mode` counts from 1 by the order of the frequencies at rest (both whirls of a
// mode start at its frequency at rest); the line follows its mode shape from speed to speed, so
// where two lines of the same whirl cross each keeps its mode. A frequency the computation could
// not follow is not-a-number.
struct CampbellLine {
    int mode = 0;
    Whirl whirl = Whirl::Forward;
    std::vector<double> frequencyHz;
};

// A critical speed: where a line meets the running speed (its frequency in Hz is the speed in
// 1/min over 60) inside the speed range. With an operating range it has a margin to it in % —
// below: 100·(n_min − n_c)/n_min, above: 100·(n_c − n_max)/n_max, inside or on an end: 0 and
// `insideOperatingRange` — and is clear when that margin is at least the required one; without
// an operating range both are empty.
// An entry with `reachable` false is no critical speed but says that a forward line can never
// meet the running speed at any speed (a disc whose polar inertia outweighs its diametral
// inertia): speed and frequency are not-a-number, margin and verdict empty.
// An entry with `aboveRange` true is a forward line that meets the running speed only above the
// speed range, at `speedRpm` as the synchronous problem gives it; it has its margin and verdict
// like the others. `lineAgrees` is false where the line, refined at the critical speed, could not
// be brought onto it: the critical speed stands all the same, and the outputs say so.
struct CriticalSpeed {
    int mode = 0;
    Whirl whirl = Whirl::Forward;
    bool reachable = true;
    bool aboveRange = false;
    bool lineAgrees = true;
    double speedRpm = 0.0;
    double frequencyHz = 0.0;
    std::optional<double> marginPercent;
    std::optional<bool> clear;
    bool insideOperatingRange = false;
};

// The Campbell diagram of a shaft: the speeds (1/min, range.count of them), 2N lines for the N
// modes asked for — mode 1 forward, mode 1 backward, mode 2 forward, … — and the critical speeds
// inside the range in increasing speed, then those above it, then the unreachable entries, by
// mode. `clear` is the verdict: every forward critical speed clear of the operating range by its
// margin; empty without an operating range. Unbalance on isotropic supports excites forward whirl
// only, so a backward critical speed inside the margin (clear false) is a warning, not a
// violation.
struct CampbellDiagram {
    SpeedRange range;
    std::vector<double> speedRpm;
    std::vector<CampbellLine> lines;
    std::vector<CriticalSpeed> criticalSpeeds;
    std::optional<bool> clear;
    // Line values that neither the iteration nor its fallback could solve: they stand as
    // not-a-number in the lines, and an output states them as an error. 0 on every design the
    // tests know.
    int unsolvedValues = 0;
};

// Margin in % of a speed to the operating range of `range` as CriticalSpeed states it, or none
// without an operating range.
std::optional<double> OperatingMarginPercent(double speedRpm, const SpeedRange& range);

// Everything the spinning shaft's computation works on, reused between calls: the extended
// analysis (mesh, the band matrices K and M over the free degrees of freedom, the modes at
// rest), the gyroscopic band matrix G in the same layout, an eigen-solver and the work arrays of
// the iteration. Sized by the first call on a mesh; the caller owns it and may keep it for as
// long as it computes.
// The whirl iteration's work arrays for one direction: the LU factors of K ± ωΩG − ω²M (band
// with row exchanges), their row exchanges, each row's reach and six vectors; and the same
// factors and one vector in extended precision, used instead where the spread of the shaft's
// eigenvalues would cost double precision the line's digits.
// A double as two halves of 26 bits each (Veltkamp), whose products are exact.
struct Halves {
    double hi = 0.0;
    double lo = 0.0;
};

struct WhirlWork {
    std::vector<double> lu;
    std::vector<int> pivot;
    std::vector<int> reach;
    std::vector<double> work;
    std::vector<std::array<double, 2>> luExtended;  // each entry as hi + lo

    std::vector<long double> workExtended;
    // Veltkamp's halves of K's band and of a shape, for K's products summed without rounding.
    std::vector<Halves> stiffnessHalves;
    std::vector<Halves> halves;
};

// The most parts the pairs of one whirl at one speed are solved in at the same time (with the
// extended precision, on as many threads).
inline constexpr int maxPairParts = 4;

struct RotorAnalysis {
    ExtendedAnalysis extended;
    RunModes modesAtRest;
    std::vector<double> gyroscopicBand;   // G, upper band as ExtendedAnalysis's matrices
    std::vector<double> synchronousBand;  // M ∓ G of a synchronous problem
    BandEigenSolver solver;
    // The backward whirl's synchronous problem, solved beside the forward one's.
    std::vector<double> backwardSynchronousBand;
    BandEigenSolver backwardSolver;
    // Forward, backward: the two whirls are followed at the same time, each on its own arrays.
    WhirlWork whirl[2];
    // With the extended precision, each whirl's further arrays, for the pairs it solves beside.
    std::array<WhirlWork, maxPairParts - 1> pairHelpers[2];
    bool extendedPrecision = false;
};

// The gyroscopic matrix G of the spinning shaft over the free degrees of freedom of `work`'s
// latest extended analysis: each node's polar inertia on its rotation, and with Timoshenko's
// theory the shaft's own, 2·ρ·I per length distributed as the element's rotary inertia. At spin
// speed Ω (rad/s) a forward whirl of ω satisfies (K − ω²M + ωΩG)·φ = 0, a backward one
// (K − ω²M − ωΩG)·φ = 0.
void AssembleGyroscopicMatrix(const BeamModel& model, const ExtendedModel& extended,
                              RotorAnalysis& work);

// The Campbell diagram of a normalised beam model with its extended options (as every run
// writes them, also on the original model's path) over `range`: the model's K, M and G as the
// extended analysis builds them (held degrees of freedom removed), N = extended.modes lines of
// each whirl numbered at rest, each frequency an exact eigenvalue of its quadratic problem, the
// lines followed from speed to speed by their mode shapes (modal assurance criterion), and the
// critical speeds solved directly from K·φ = Ω²·(M − G)·φ (forward) and K·φ = Ω²·(M + G)·φ
// (backward), each given the mode of the line that meets the running speed there. Never fails:
// a shaft that is not held, or a range with count 0, gives a diagram without lines.
void ComputeCampbell(const BeamModel& model, const ExtendedModel& extended, const SpeedRange& range,
                     RotorAnalysis& work, CampbellDiagram& diagram);

// The forward critical speeds in 1/min, increasing, as a map of critical speeds shows them: the
// lowest `count` solutions of K·φ = Ω²·(M − G)·φ at any speed, without a range. Fewer where the
// shaft has fewer (a forward mode that never meets the running speed has none).
std::vector<double> ForwardCriticalSpeeds(const BeamModel& model, const ExtendedModel& extended,
                                          int count, RotorAnalysis& work);

}  // namespace torvanel
