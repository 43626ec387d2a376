/*
 * Sets up a beam model in two stages: section count and defaults first, then the run constants,
 * whose dofCount needs the node count already set. The support list clamps its count the same way,
 * so it matches the model's nodes.
 */
#include "model/beam_model.h"

#include <algorithm>
#include <cmath>

namespace torvanel {

void SetStartupDefaults(BeamModel& model, int sections) {
    // Keeps the loops below inside the fixed arrays: 0 becomes 1, 250 becomes 100.
    model.elementCount = std::clamp(sections, minSections, maxSections);
    // Nothing of a design of another count stays behind its last entries.
    model.elementLength.fill(0.0);
    model.elementDiameter.fill(0.0);
    model.defaultLength.fill(0.0);
    model.defaultDiameter.fill(0.0);
    model.supportType.fill(0);
    model.nodeMass.fill(0.0);
    model.nodeInertia.fill(0.0);
    model.defaultNodeMass.fill(0.0);
    model.defaultNodeInertia.fill(0.0);
    for (int i = 0; i < model.elementCount; ++i) {
        // Only the defaults get values; elementLength and elementDiameter stay zero here.
        model.defaultLength[i] = 0.1;
        model.defaultDiameter[i] = 0.02;
    }
    model.nodeCount = model.elementCount + 1;
    for (int j = 0; j < model.nodeCount; ++j) {
        model.defaultNodeMass[j] = 0.0;
        model.defaultNodeInertia[j] = 0.0;
        model.nodeMass[j] = 0.0;
        model.nodeInertia[j] = 0.0;
    }
}

void SetRunConstants(BeamModel& model) {
    // Computed rather than written as a literal: every derived value depends on its bits.
    model.pi = std::atan(1.0) * 4.0;
    model.bandWidth = 4;
    // Ten sections give 11 nodes and so 22.
    model.dofCount = 2 * model.nodeCount;
    model.youngsModulus = 2.1e11;
    model.density = 7850.0;
    model.maxIterations = 100;
}

std::vector<int> DefaultSupportChoice(int sections) {
    const int nodes = std::clamp(sections, minSections, maxSections) + 1;
    std::vector<int> choice(static_cast<std::size_t>(nodes), static_cast<int>(SupportType::Free));
    // At least two nodes exist, so front and back are distinct entries.
    choice.front() = choice.back() = static_cast<int>(SupportType::ZeroDeflection);
    return choice;
}

}  // namespace torvanel
