#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "bearings/damped_modes.h"
#include "model/beam_model.h"
#include "model/bearings.h"
#include "model/model_options.h"
#include "rotor/campbell.h"

namespace torvanel {

// One line of the damped Campbell diagram: a damped mode over the speed range, one entry per
// speed. `mode` is the line's rank by damped frequency at the range's start (from 1); the line
// follows its complex shape in both planes from speed to speed, so where two lines cross each
// keeps its mode. Each point carries its own whirl, named by its orbits: on anisotropic bearings
// a line may change it along the range. A value the computation could not follow is
// not-a-number.
struct DampedCampbellLine {
    int mode = 0;
    std::vector<double> frequencyHz;
    std::vector<double> dampingRatio;
    std::vector<double> logDecrement;
    std::vector<ModeWhirl> whirl;
};

// A critical speed with bearings: where a damped line meets the running speed,
// f_d(Ω) = Ω/2π, inside the speed range. `critical` holds the line's mode, the speed, the
// frequency, the margin and its verdict as the undamped diagram states them; its `whirl` is
// backward where the point's whirl is, forward otherwise (the verdict leaves out backward ones
// as it does without bearings). `whirl`, `dampingRatio` and `logDecrement` are the line's at
// that speed.
struct DampedCriticalSpeed {
    CriticalSpeed critical;
    ModeWhirl whirl = ModeWhirl::Linear;
    double dampingRatio = 0.0;
    double logDecrement = 0.0;
};

// The onset of instability: the lowest speed of the range where a line's log decrement reaches
// 0 (its decay rate −Re λ falls to the instability bound of a damped mode), with that line's
// mode, damped frequency and whirl there; none (`stable`) where every line stays stable over the
// range. A line already unstable at the range's start gives the start. `fails` says that the
// onset lies inside or below the operating range (empty without one).
struct StabilityOnset {
    bool stable = true;
    std::optional<double> onsetSpeedRpm;
    int mode = 0;
    double frequencyHz = 0.0;
    ModeWhirl whirl = ModeWhirl::Linear;
    std::optional<bool> fails;
};

// The damped Campbell diagram of a rotor on bearings: the speeds (1/min, as the undamped diagram
// spaces them), twice the modes asked for as lines, the critical speeds inside the range by
// speed, and the onset of instability. `clear` is the verdict: every critical speed that is not
// backward clear of the operating range by its margin, and no onset inside or below it; empty
// without an operating range. `outsideTable` names each bearing read outside its table, at the
// lowest and the highest such speed used. `held` is false where supports, springs and bearings
// do not hold the shaft (then there are no lines).
struct DampedCampbell {
    SpeedRange range;
    bool held = false;
    std::vector<double> speedRpm;
    std::vector<DampedCampbellLine> lines;
    std::vector<DampedCriticalSpeed> criticalSpeeds;
    StabilityOnset stability;
    std::optional<bool> clear;
    std::vector<OutsideTable> outsideTable;
    int unsolvedValues = 0;
};

// Everything the damped diagram works on, reused from speed to speed.
struct DampedCampbellWork {
    DampedProblem problem;
    DampedModes modes;
};

// The damped Campbell diagram of a normalised beam model with its extended options and bearings
// over `range`, 2·extended.modes lines. Each speed's damped modes come from ComputeDampedModesAt,
// a few more than the lines, so that a line whose rank rises can still be followed. Never fails:
// a shaft that is not held, or a range of fewer than two speeds, gives a diagram without lines.
void ComputeDampedCampbell(const BeamModel& model, const ExtendedModel& extended,
                           const BearingModel& bearings, const SpeedRange& range,
                           DampedCampbellWork& work, DampedCampbell& diagram);

// The similarity of two complex shapes, |aᴴb|²/(|a|²·|b|²): 1 for the same shape, whatever its
// complex scale, 0 for orthogonal ones.
double ComplexShapeSimilarity(const std::vector<std::complex<double>>& a,
                              const std::vector<std::complex<double>>& b);

}  // namespace torvanel
