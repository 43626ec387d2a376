#pragma once

#include <array>
#include <vector>

namespace torvanel {

// Storage capacities of the original model's analysis arrays. That analysis only ever uses the
// first elementCount, nodeCount or dofCount entries; the spare room is part of the fixed layout,
// not a growth path.
inline constexpr int elementCapacity = 20;
inline constexpr int nodeCapacity = 21;
inline constexpr int maxDof = 42;

// A design holds 1 … maxSections sections (elements) and one node more; the ten of the start-up
// form take the original model's path, every other count the extended one. Its mesh holds at most
// maxFiniteElements sub-elements in all.
inline constexpr int minSections = 1;
inline constexpr int maxSections = 100;
inline constexpr int maxSectionNodes = maxSections + 1;
inline constexpr int startupSections = 10;
inline constexpr int maxFiniteElements = 2000;

// Support code of a node: the index of the checked radio button in its group.
// Any other value (only -1 can reach the model) constrains nothing.
enum class SupportType : int { Free = 0, ZeroDeflection = 1, ZeroSlope = 2, Fixed = 3 };

// The one program-wide beam model. Everything is zero until SetStartupDefaults runs;
// the default arrays are written there and only read afterwards. Its arrays hold a design of any
// count of sections, so that the tables, the sketch and the extended analysis read every design
// from one place.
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
    std::array<double, maxSections> elementLength{};
    std::array<double, maxSections> elementDiameter{};
    std::array<double, maxSections> defaultLength{};
    std::array<double, maxSections> defaultDiameter{};

    // Per node. supportType holds a SupportType code or -1.
    std::array<int, maxSectionNodes> supportType{};
    std::array<double, maxSectionNodes> nodeMass{};     // kg, on degree of freedom 2j
    std::array<double, maxSectionNodes> nodeInertia{};  // kg·m², on degree of freedom 2j + 1
    std::array<double, maxSectionNodes> defaultNodeMass{};
    std::array<double, maxSectionNodes> defaultNodeInertia{};

    friend bool operator==(const BeamModel&, const BeamModel&) = default;
};

// The start-up defaults of the model: `sections` elements of 0.1 m × 0.02 m, no added masses
// (sections held within minSections … maxSections).
void SetStartupDefaults(BeamModel& model, int sections = startupSections);

// Step 2 of every run: pi, bandWidth, dofCount and the material constants.
void SetRunConstants(BeamModel& model);

// The support arrangement the form of `sections` sections (sections + 1 nodes) starts with and
// falls back to: both end nodes ZeroDeflection, every other node Free.
std::vector<int> DefaultSupportChoice(int sections);

}  // namespace torvanel
