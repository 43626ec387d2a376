#pragma once

#include <array>
#include <string>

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
    std::array<std::string, 10> boreText{"0.00", "0.00", "0.00", "0.00", "0.00",
                                         "0.00", "0.00", "0.00", "0.00", "0.00"};  // mm
    std::array<std::string, 11> radialStiffnessText{
        "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
        "0.00", "0.00", "0.00", "0.00", "0.00"};  // N/mm
    std::array<std::string, 11> tiltingStiffnessText{
        "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
        "0.00", "0.00", "0.00", "0.00", "0.00"};  // N·m/rad
    int subdivision = 1;  // sub-elements per element, minSubdivision … maxSubdivision
    int modes = 3;        // modes asked for, minModes … maxModes
    friend bool operator==(const ModelOptions&, const ModelOptions&) = default;
};

// The options in SI units as a run uses them, after the input rules; written by every run.
// `inUse` tells whether any of them differs from the original model, so that the run takes the
// extended path.
struct ExtendedModel {
    bool inUse = false;
    BeamTheory theory = BeamTheory::EulerBernoulli;
    double youngsModulus = 0.0;  // N/m²
    double density = 0.0;        // kg/m³
    double poissonRatio = 0.0;
    std::array<double, 10> boreDiameter{};      // m, 0 for a solid section
    std::array<double, 11> radialStiffness{};   // N/m
    std::array<double, 11> tiltingStiffness{};  // N·m/rad
    int subdivision = 1;
    int modes = 3;
};

}  // namespace torvanel
