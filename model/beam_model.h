#pragma once

#include <array>

namespace torvanel {

// Storage capacities. The model only ever uses the first elementCount, nodeCount or
// dofCount entries; the spare room is part of the fixed layout, not a growth path.
inline constexpr int elementCapacity = 20;
inline constexpr int nodeCapacity = 21;
inline constexpr int maxDof = 42;

// Support code of a node: the index of the checked radio button in its group.
// Any other value (only -1 can reach the model) constrains nothing.
enum class SupportType : int { Free = 0, ZeroDeflection = 1, ZeroSlope = 2, Fixed = 3 };

// The one program-wide beam model. Everything is zero until SetStartupDefaults runs;
// the default arrays are written once there and only read afterwards.
struct BeamModel {
    // Counts. elementCount and nodeCount are set at start-up, the rest by every run.
    int elementCount = 0;
    int nodeCount = 0;
    int dofCount = 0;
    int bandWidth = 0;
    int modeCount = 0;
    int maxIterations = 0;

    // Material constants, SI units.
    double youngsModulus = 0.0;  // N/m²
    double density = 0.0;        // kg/m³
    double pi = 0.0;

    // Per element, metres. Element i joins nodes i and i + 1.
    std::array<double, elementCapacity> elementLength{};
    std::array<double, elementCapacity> elementDiameter{};
    std::array<double, elementCapacity> defaultLength{};
    std::array<double, elementCapacity> defaultDiameter{};

    // Per node. supportType holds a SupportType code or -1.
    std::array<int, nodeCapacity> supportType{};
    std::array<double, nodeCapacity> nodeMass{};     // kg, on degree of freedom 2j
    std::array<double, nodeCapacity> nodeInertia{};  // kg·m², on degree of freedom 2j + 1
    std::array<double, nodeCapacity> defaultNodeMass{};
    std::array<double, nodeCapacity> defaultNodeInertia{};

    friend bool operator==(const BeamModel&, const BeamModel&) = default;
};

// The start-up defaults of the model: ten elements of 0.1 m × 0.02 m, no added masses.
void SetStartupDefaults(BeamModel& model);

// Step 2 of every run: pi, bandWidth, dofCount and the material constants.
void SetRunConstants(BeamModel& model);

// The support arrangement the form starts with and falls back to:
// both end nodes ZeroDeflection, every other node Free.
inline constexpr std::array<int, 11> defaultSupportChoice{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

}  // namespace torvanel
