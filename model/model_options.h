#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/beam_model.h"
#include "model/bearings.h"
#include "model/static_loads.h"

namespace torvanel {

// Which beam theory the elements follow: the Euler–Bernoulli element of the original model, or
// Timoshenko's with shear deformation and the section's rotary inertia.
enum class BeamTheory : int { EulerBernoulli = 0, Timoshenko = 1 };

inline constexpr int minSubdivision = 1;
inline constexpr int maxSubdivision = 64;
inline constexpr int minModes = 1;
inline constexpr int maxModes = 10;

// The options of the extended shaft model as the user gives them, beside the form's five
// members: field texts in the units of the surface (N/mm², kg/m³, mm, N/mm, N·m/rad) that a run
// normalises like the form's own fields, and two whole numbers. The defaults are the original
// model (steel, solid sections, rigid supports only, one element per step, three modes); a
// form whose options all read as these values runs the original model bit for bit.
struct ModelOptions {
    BeamTheory theory = BeamTheory::EulerBernoulli;
    std::string materialName = "Stahl";
    std::string youngsModulusText = "210000.00";  // N/mm²
    std::string densityText = "7850.00";          // kg/m³
    std::string poissonRatioText = "0.30";
    // One text per section, and per node one more (InputForm's count).
    std::vector<std::string> boreText = std::vector<std::string>(startupSections, "0.00");  // mm
    std::vector<std::string> radialStiffnessText =
        std::vector<std::string>(startupSections + 1, "0.00");  // N/mm
    std::vector<std::string> tiltingStiffnessText =
        std::vector<std::string>(startupSections + 1, "0.00");  // N·m/rad
    // Polar moment of inertia of what a node carries (a disc, an impeller), kg·m², ≥ 0. It does
    // nothing at rest; on a spinning shaft it gives the gyroscopic moment.
    std::vector<std::string> polarInertiaText =
        std::vector<std::string>(startupSections + 1, "0.00");  // kg·m²
    int subdivision = 1;  // sub-elements per element, minSubdivision … maxSubdivision
    int modes = 3;        // modes asked for, minModes … maxModes
    // Bearings with damping, cross-coupling and speed tables, at most one per node; none by
    // default. The natural modes at rest take each as a spring (ExtendedModel::
    // bearingRestStiffness); the damped modes read all of it.
    std::vector<BearingText> bearings;
    // Static forces and moments at nodes, at most one entry per node; none by default. Only the
    // static analysis reads them.
    std::vector<StaticLoadText> staticLoads;
    friend bool operator==(const ModelOptions&, const ModelOptions&) = default;
};

// The options in SI units as a run uses them, after the input rules; written by every run.
// `inUse` tells whether any of them differs from the original model, or the design has another
// count of sections than its ten, so that the run takes the extended path.
struct ExtendedModel {
    bool inUse = false;
    BeamTheory theory = BeamTheory::EulerBernoulli;
    double youngsModulus = 0.0;  // N/m²
    double density = 0.0;        // kg/m³
    double poissonRatio = 0.0;
    // Per section and per node of the design; entries past its count are 0.
    std::array<double, maxSections> boreDiameter{};          // m, 0 for a solid section
    std::array<double, maxSectionNodes> radialStiffness{};   // N/m
    std::array<double, maxSectionNodes> tiltingStiffness{};  // N·m/rad
    std::array<double, maxSectionNodes> polarInertia{};      // kg·m²
    // The bearings as the modes at rest and the undamped whirl of the Campbell diagram take them:
    // a radial spring of each bearing's mean direct stiffness (kxx + kyy)/2 at speed 0, N/m,
    // beside the node's own spring. Exact for an isotropic bearing without cross-coupling; the
    // damped modes read the bearings themselves and not this.
    std::array<double, maxSectionNodes> bearingRestStiffness{};
    int subdivision = 1;
    int modes = 3;

    friend bool operator==(const ExtendedModel&, const ExtendedModel&) = default;
};

inline constexpr int minSpeedCount = 2;
inline constexpr int maxSpeedCount = 2000;
inline constexpr int defaultSpeedCount = 201;

// The spinning shaft's speeds as the user gives them, beside the model's options: the speed range
// of the Campbell diagram and the operating range with the separation margin that every critical
// speed must keep from it. Texts in 1/min and %, read by the rules of ReadSpeedOptions. An empty
// `toText` asks for the default range end (1.2 × 60 × the highest frequency at rest asked for);
// two empty operating texts mean no operating range, so no margins and no verdict.
struct SpeedOptions {
    std::string fromText = "0.00";     // 1/min
    std::string toText;                // 1/min, empty: the default
    int count = defaultSpeedCount;     // minSpeedCount … maxSpeedCount
    std::string operatingFromText;     // 1/min, empty: none
    std::string operatingToText;       // 1/min, empty: none
    std::string marginText = "15.00";  // %
    friend bool operator==(const SpeedOptions&, const SpeedOptions&) = default;
};

// The speeds as the Campbell computation uses them, after the input rules: speed i of the range
// is fromRpm + i·(toRpm − fromRpm)/(count − 1), the last exactly toRpm. 0 ≤ fromRpm < toRpm
// unless the shaft has no frequency at rest to take a default from (then count is 0).
struct SpeedRange {
    double fromRpm = 0.0;
    double toRpm = 0.0;
    int count = 0;
    bool hasOperatingRange = false;
    double operatingFromRpm = 0.0;  // ≤ operatingToRpm; equal for a single operating speed
    double operatingToRpm = 0.0;
    double marginPercent = 15.0;  // ≥ 0

    friend bool operator==(const SpeedRange&, const SpeedRange&) = default;
};

}  // namespace torvanel
