#pragma once

#include <array>
#include <string_view>

namespace torvanel {

// A material the user can pick by name, in the units of the surface. The first is the original
// model's steel, whose values are ModelOptions' defaults.
struct MaterialPreset {
    std::string_view name;
    double youngsModulusNPerMm2;
    double densityKgPerM3;
    double poissonRatio;
};

inline constexpr std::array<MaterialPreset, 4> materialPresets{{
    {"Stahl", 210000.0, 7850.0, 0.3},
    {"Edelstahl", 200000.0, 7900.0, 0.3},
    {"Aluminium", 70000.0, 2700.0, 0.33},
    {"Titan", 110000.0, 4430.0, 0.34},
}};

// The name of a material given by free values rather than a preset.
inline constexpr std::string_view customMaterialName = "Benutzerdefiniert";

}  // namespace torvanel
