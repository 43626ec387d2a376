#include "model/read_model_options.h"

#include <algorithm>
#include <cmath>

#include "model/bearings.h"
#include "model/field_text.h"
#include "model/number_text.h"

namespace torvanel {
namespace {

// The original model's material (steel) in the units of the surface; SetRunConstants holds the
// same values in SI.
constexpr double steelYoungsModulusNPerMm2 = 210000.0;
// Already an SI unit, so the density is read without conversion.
constexpr double steelDensityKgPerM3 = 7850.0;
constexpr double steelPoissonRatio = 0.3;

double Identity(double v) { return v; }
// Also applied to the steel default and to the comparison that sets `inUse`, so a typed 210000 and
// the default give the same 2.1e11.
double MegaToUnit(double v) { return 1e6 * v; }  // N/mm² to N/m²
double UnitToMega(double v) { return v / 1e6; }
double MmToM(double v) { return 0.001 * v; }
double MToMm(double v) { return 1000 * v; }
double PerMmToPerM(double v) { return 1000 * v; }  // N/mm to N/m
double PerMToPerMm(double v) { return v / 1000; }

bool Finite(double v) { return std::isfinite(v); }

// Any value other than Timoshenko becomes EulerBernoulli, including a number outside the
// enumeration.
BeamTheory NormalisedTheory(BeamTheory theory) {
    return theory == BeamTheory::Timoshenko ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
}

}  // namespace

int MaxSubdivision(std::size_t sections) {
    const auto count = static_cast<int>(std::clamp<std::size_t>(sections, minSections, maxSections));
    return std::min(maxSubdivision, maxFiniteElements / count);
}

// Zero is refused, so a text without a number, which ReadNumber reads as 0, does not pass as a
// modulus.
bool AcceptYoungsModulus(double nPerMm2) { return nPerMm2 > 0 && Finite(nPerMm2); }
bool AcceptDensity(double kgPerM3) { return kgPerM3 > 0 && Finite(kgPerM3); }
// The two bounds already shut out infinity and not-a-number, so no separate finite test is needed.
bool AcceptPoissonRatio(double ratio) { return ratio > -1 && ratio < 0.5; }
// The bore comes in millimetres and the diameter in metres, so the bore is converted before
// comparing. Against 0.02 m, 19 mm is kept and 21 mm refused; equality is refused too, as it would
// leave no wall.
bool AcceptBore(double boreMm, double outerDiameterM) {
    return boreMm >= 0 && Finite(boreMm) && MmToM(boreMm) < outerDiameterM;
}
bool AcceptStiffness(double value) { return value >= 0 && Finite(value); }
bool AcceptPolarInertia(double kgM2) { return kgM2 >= 0 && Finite(kgM2); }

bool SupportsHoldShaft(std::span<const int> choice, std::span<const double> radialStiffness,
                       std::span<const double> tiltingStiffness) {
    int deflectionHeld = 0;
    bool slopeHeld = false;
    for (std::size_t j = 0; j < choice.size(); ++j) {
        const bool supportDeflection = choice[j] == static_cast<int>(SupportType::ZeroDeflection) ||
                                       choice[j] == static_cast<int>(SupportType::Fixed);
        const bool supportSlope = choice[j] == static_cast<int>(SupportType::ZeroSlope) ||
                                  choice[j] == static_cast<int>(SupportType::Fixed);
        if (supportDeflection || radialStiffness[j] > 0) ++deflectionHeld;
        if (supportSlope || tiltingStiffness[j] > 0) slopeHeld = true;
    }
    return deflectionHeld >= 2 || (deflectionHeld == 1 && slopeHeld);
}

ModelOptionsAcceptance CheckModelOptions(const ModelOptions& options,
                                         const std::array<double, maxSections>& diameter) {
    ModelOptionsAcceptance accepted;
    accepted.theory = options.theory == NormalisedTheory(options.theory);
    accepted.youngsModulus = AcceptYoungsModulus(ReadNumber(options.youngsModulusText));
    accepted.density = AcceptDensity(ReadNumber(options.densityText));
    accepted.poissonRatio = AcceptPoissonRatio(ReadNumber(options.poissonRatioText));
    accepted.bore.resize(options.boreText.size());
    accepted.radialStiffness.resize(options.radialStiffnessText.size());
    accepted.tiltingStiffness.resize(options.tiltingStiffnessText.size());
    accepted.polarInertia.resize(options.polarInertiaText.size());
    for (std::size_t i = 0; i < accepted.bore.size(); ++i) {
        accepted.bore[i] = AcceptBore(ReadNumber(options.boreText[i]), diameter[i]);
    }
    for (std::size_t j = 0; j < accepted.radialStiffness.size(); ++j)
        accepted.radialStiffness[j] = AcceptStiffness(ReadNumber(options.radialStiffnessText[j]));
    for (std::size_t j = 0; j < accepted.tiltingStiffness.size(); ++j)
        accepted.tiltingStiffness[j] = AcceptStiffness(ReadNumber(options.tiltingStiffnessText[j]));
    for (std::size_t j = 0; j < accepted.polarInertia.size(); ++j)
        accepted.polarInertia[j] = AcceptPolarInertia(ReadNumber(options.polarInertiaText[j]));
    accepted.subdivision = options.subdivision >= minSubdivision &&
                           options.subdivision <= MaxSubdivision(options.boreText.size());
    accepted.modes = options.modes >= minModes && options.modes <= maxModes;
    return accepted;
}

void ReadModelOptions(ModelOptions& options, const std::array<double, maxSections>& diameter,
                      ExtendedModel& extended) {
    // 1. Theory and material; the defaults are the original model's steel.
    extended.theory = options.theory = NormalisedTheory(options.theory);
    ReadFieldText(options.youngsModulusText, extended.youngsModulus,
                  MegaToUnit(steelYoungsModulusNPerMm2), AcceptYoungsModulus, MegaToUnit,
                  UnitToMega);
    ReadFieldText(options.densityText, extended.density, steelDensityKgPerM3, AcceptDensity,
                  Identity, Identity);
    ReadFieldText(options.poissonRatioText, extended.poissonRatio, steelPoissonRatio,
                  AcceptPoissonRatio, Identity, Identity);

    // 2. Bores against the outer diameters in use, millimetres to metres. Nothing of a design of
    // another count stays behind the last entries.
    extended.boreDiameter.fill(0.0);
    extended.radialStiffness.fill(0.0);
    extended.tiltingStiffness.fill(0.0);
    extended.polarInertia.fill(0.0);
    for (std::size_t i = 0; i < options.boreText.size(); ++i) {
        const double outer = diameter[i];
        ReadFieldText(
            options.boreText[i], extended.boreDiameter[i], 0.0,
            [outer](double v) { return AcceptBore(v, outer); }, MmToM, MToMm);
    }

    // 3. Springs: radial N/mm to N/m, tilting already in N·m/rad.
    for (std::size_t j = 0; j < options.radialStiffnessText.size(); ++j) {
        ReadFieldText(options.radialStiffnessText[j], extended.radialStiffness[j], 0.0,
                      AcceptStiffness, PerMmToPerM, PerMToPerMm);
    }
    for (std::size_t j = 0; j < options.tiltingStiffnessText.size(); ++j) {
        ReadFieldText(options.tiltingStiffnessText[j], extended.tiltingStiffness[j], 0.0,
                      AcceptStiffness, Identity, Identity);
    }

    // 4. Polar inertias, kg·m² as typed.
    for (std::size_t j = 0; j < options.polarInertiaText.size(); ++j) {
        ReadFieldText(options.polarInertiaText[j], extended.polarInertia[j], 0.0,
                      AcceptPolarInertia, Identity, Identity);
    }

    // 4b. The bearings' texts by their input rules, written back like the fields'; the damped
    // analyses read them from there.
    extended.bearingRestStiffness.fill(0.0);
    if (!options.bearings.empty()) {
        BearingModel bearings;
        ReadBearings(options.bearings, static_cast<int>(options.boreText.size()) + 1, bearings);
        for (const Bearing& bearing : bearings.bearings) {
            bool outside = false;
            const auto k = BearingCoefficientsAt(bearing, 0.0, outside);
            extended.bearingRestStiffness[static_cast<std::size_t>(bearing.node)] =
                (k[static_cast<std::size_t>(BearingCoefficient::Kxx)] +
                 k[static_cast<std::size_t>(BearingCoefficient::Kyy)]) /
                2;
        }
    }

    // 5. Whole numbers, held within their ranges.
    extended.subdivision = options.subdivision =
        std::clamp(options.subdivision, minSubdivision, MaxSubdivision(options.boreText.size()));
    extended.modes = options.modes = std::clamp(options.modes, minModes, maxModes);

    // 6. The extended path is taken as soon as one value is not the original model's, by every
    // design of another count of sections, and by every design with bearings (which may hold the
    // shaft where no support does).
    const auto nonZero = [](double v) { return v != 0.0; };
    extended.inUse =
        options.boreText.size() != startupSections || extended.theory != BeamTheory::EulerBernoulli ||
        extended.youngsModulus != MegaToUnit(steelYoungsModulusNPerMm2) ||
        extended.density != steelDensityKgPerM3 || extended.poissonRatio != steelPoissonRatio ||
        std::any_of(extended.boreDiameter.begin(), extended.boreDiameter.end(), nonZero) ||
        std::any_of(extended.radialStiffness.begin(), extended.radialStiffness.end(), nonZero) ||
        std::any_of(extended.tiltingStiffness.begin(), extended.tiltingStiffness.end(), nonZero) ||
        std::any_of(extended.polarInertia.begin(), extended.polarInertia.end(), nonZero) ||
        extended.subdivision != 1 || extended.modes != 3 || !options.bearings.empty();
}

bool AcceptSpeedRpm(double rpm) { return rpm >= 0 && Finite(rpm); }
bool AcceptMarginPercent(double percent) { return percent >= 0 && Finite(percent); }
bool AcceptSpeedCount(int count) { return count >= minSpeedCount && count <= maxSpeedCount; }

namespace {

// A text of blanks only: the speeds' way of asking for a default or for nothing.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// Whether a text starts with a number at all.
bool Reads(const std::string& text) { return ReadLeadingNumber(text).found; }

// The operating range's ends as the rules keep them: each a speed, the end not below the start.
struct OperatingEnds {
    bool fromKept = false;
    bool toKept = false;
};
OperatingEnds CheckOperatingEnds(const SpeedOptions& options) {
    OperatingEnds ends;
    const double from = ReadNumber(options.operatingFromText);
    const double to = ReadNumber(options.operatingToText);
    ends.fromKept = Reads(options.operatingFromText) && AcceptSpeedRpm(from);
    ends.toKept =
        Reads(options.operatingToText) && AcceptSpeedRpm(to) && !(ends.fromKept && to < from);
    return ends;
}

// A speed or margin text read by the fields' rule, where it starts with a number; one that does
// not ("abc", a blank margin) takes the default like a refused number, and is not read as the 0
// that ReadNumber makes of it: a margin of 0 % would pass every rotor.
template <typename Accept>
bool ReadSpeedText(std::string& text, double& value, double fallback, Accept accept) {
    if (!Reads(text)) {
        value = fallback;
        text = FormatFixed(fallback, 4, 2);
        return false;
    }
    return ReadFieldText(text, value, fallback, accept, Identity, Identity);
}

// A speed text kept as entered, written back as the form's fields are; a refused one is emptied.
void ReadOptionalSpeed(std::string& text, bool kept, double& value) {
    if (!kept) {
        text.clear();
        return;
    }
    ReadSpeedText(text, value, 0.0, AcceptSpeedRpm);
}

}  // namespace

SpeedOptionsAcceptance CheckSpeedOptions(const SpeedOptions& options) {
    SpeedOptionsAcceptance accepted;
    const double from = ReadNumber(options.fromText);
    accepted.from = Reads(options.fromText) && AcceptSpeedRpm(from);
    const double to = ReadNumber(options.toText);
    accepted.to = Blank(options.toText) ||
                  (Reads(options.toText) && AcceptSpeedRpm(to) && to > (accepted.from ? from : 0));
    accepted.count = AcceptSpeedCount(options.count);
    const OperatingEnds ends = CheckOperatingEnds(options);
    accepted.operatingFrom = Blank(options.operatingFromText) || ends.fromKept;
    accepted.operatingTo = Blank(options.operatingToText) || ends.toKept;
    accepted.margin =
        Reads(options.marginText) && AcceptMarginPercent(ReadNumber(options.marginText));
    return accepted;
}

void ReadSpeedOptions(SpeedOptions& options, double highestFrequencyHz, SpeedRange& range) {
    range = SpeedRange{};
    // 1. The range's start.
    ReadSpeedText(options.fromText, range.fromRpm, 0.0, AcceptSpeedRpm);

    // 2. Its end: typed above the start, or the default, which follows the shaft.
    const double defaultTo =
        highestFrequencyHz > 0 && Finite(highestFrequencyHz) ? 1.2 * 60 * highestFrequencyHz : 0.0;
    const double from = range.fromRpm;
    const double typedTo = ReadNumber(options.toText);
    if (Reads(options.toText) && AcceptSpeedRpm(typedTo) && typedTo > from) {
        ReadSpeedText(options.toText, range.toRpm, 0.0,
                      [from](double v) { return AcceptSpeedRpm(v) && v > from; });
    } else {
        options.toText.clear();
        range.toRpm = defaultTo;
        if (!(defaultTo > from)) {
            range.fromRpm = 0.0;
            options.fromText = FormatFixed(0.0, 4, 2);
        }
    }

    // 3. The number of speeds; none where there is no range.
    options.count = std::clamp(options.count, minSpeedCount, maxSpeedCount);
    range.count = range.toRpm > range.fromRpm ? options.count : 0;

    // 4. The operating range, where both ends are kept.
    const OperatingEnds ends = CheckOperatingEnds(options);
    ReadOptionalSpeed(options.operatingFromText, ends.fromKept, range.operatingFromRpm);
    ReadOptionalSpeed(options.operatingToText, ends.toKept, range.operatingToRpm);
    range.hasOperatingRange = ends.fromKept && ends.toKept;
    if (!range.hasOperatingRange) range.operatingFromRpm = range.operatingToRpm = 0.0;

    // 5. The required margin.
    ReadSpeedText(options.marginText, range.marginPercent, 15.0, AcceptMarginPercent);
}

}  // namespace torvanel
