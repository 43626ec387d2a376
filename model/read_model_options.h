#pragma once

#include <array>
#include <span>
#include <vector>

#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel {

// The most sub-elements per section that a design of `sections` sections may have: the mesh
// holds at most maxFiniteElements in all.
int MaxSubdivision(std::size_t sections);

// The extended options' input rules, in the units of the surface. Each says whether a value read
// from its field is kept; anything else (infinity and not-a-number included) takes the option's
// default: steel's constants, a solid section, no spring.
bool AcceptYoungsModulus(double nPerMm2);  // > 0
bool AcceptDensity(double kgPerM3);        // > 0
bool AcceptPoissonRatio(double ratio);     // −1 < ν < 0.5, the range of an isotropic solid
// A bore is kept from 0 up to, not including, the element's outer diameter as the run uses it.
bool AcceptBore(double boreMm, double outerDiameterM);
bool AcceptStiffness(double value);    // ≥ 0, radial (N/mm) and tilting (N·m/rad) alike
bool AcceptPolarInertia(double kgM2);  // ≥ 0

// The extended path's rule of which supports hold the shaft: no rigid-body motion is left when
// the deflection is restrained (by a support or a radial spring) at two nodes or more, or at one
// node while the slope is restrained (by a support or a tilting spring) at any node. Stiffnesses
// in any unit; only whether they are above zero counts.
// One choice per node; the stiffnesses hold at least as many entries.
bool SupportsHoldShaft(std::span<const int> choice, std::span<const double> radialStiffness,
                       std::span<const double> tiltingStiffness);

// Which options a run keeps as entered (true) and which it replaces (false), one entry per text.
// The theory and the two whole numbers count as kept when they hold one of their allowed values.
struct ModelOptionsAcceptance {
    bool theory = false;
    bool youngsModulus = false;
    bool density = false;
    bool poissonRatio = false;
    std::vector<bool> bore;
    std::vector<bool> radialStiffness;
    std::vector<bool> tiltingStiffness;
    std::vector<bool> polarInertia;
    bool subdivision = false;
    bool modes = false;
};

// The verdicts of ReadModelOptions on `options`, with the outer diameters (m) the run uses,
// without changing anything.
ModelOptionsAcceptance CheckModelOptions(const ModelOptions& options,
                                         const std::array<double, maxSections>& diameter);

// Part of step 3 of a run, after the diameters: turns the options into SI values (implausible
// texts take their default, the theory and the whole numbers are held within their ranges, the
// subdivision also within MaxSubdivision of the count of sections the texts give),
// writes the normalised texts back as the form's own fields are written back, and sets `inUse`
// when any value differs from the original model's (the material's name alone does not count)
// or the design has bearings, whose texts it normalises by ReadBearings.
// `diameter` holds the outer diameters (m) the run uses. Never fails.
void ReadModelOptions(ModelOptions& options, const std::array<double, maxSections>& diameter,
                      ExtendedModel& extended);

// The speeds' input rules, in 1/min and %: a speed is kept from 0 up, a margin from 0 up, a count
// from minSpeedCount to maxSpeedCount; anything else (infinity and not-a-number included) takes
// the default. A text that does not start with a number ("abc", a blank margin) is no 0 but
// takes the default too; a margin of 0 % must be typed as a number.
bool AcceptSpeedRpm(double rpm);
bool AcceptMarginPercent(double percent);
bool AcceptSpeedCount(int count);

// Which speed texts are kept as entered. An empty text (blanks only) counts as kept where it has
// a meaning: the default range end, no operating range.
struct SpeedOptionsAcceptance {
    bool from = false;
    bool to = false;  // also false for a range end not above the range start
    bool count = false;
    bool operatingFrom = false;
    bool operatingTo = false;  // also false for an operating end below the operating start
    bool margin = false;
};
SpeedOptionsAcceptance CheckSpeedOptions(const SpeedOptions& options);

// The speeds as the Campbell diagram uses them, with `highestFrequencyHz` the highest frequency
// at rest asked for (the last mode a run found; 0 when it found none). Writes the normalised
// texts back as the form's fields are written back; a text that fails its rule takes the default:
//   1. from: ≥ 0, default 0.
//   2. to: above from; an empty or refused text is the default 1.2 × 60 × highestFrequencyHz,
//      written back empty, so it follows the shaft. Where that default is not above `from`
//      either, the range starts at 0. Without a frequency at rest the range is empty (count 0).
//   3. count: held within minSpeedCount … maxSpeedCount.
//   4. operating range: both ends ≥ 0 and the end not below the start; otherwise the refused
//      end is written back empty and there is no operating range (also when one end is empty).
//   5. margin: ≥ 0 %, default 15 %.
// Never fails.
void ReadSpeedOptions(SpeedOptions& options, double highestFrequencyHz, SpeedRange& range);

}  // namespace torvanel
