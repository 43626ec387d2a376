#include "model/beam_model.h"

#include <cmath>

namespace torvanel {

void SetStartupDefaults(BeamModel& model) {
    model.elementCount = 10;
    for (int i = 0; i < model.elementCount; ++i) {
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
    model.dofCount = 2 * model.nodeCount;
    model.youngsModulus = 2.1e11;
    model.density = 7850.0;
    model.maxIterations = 100;
}

}  // namespace torvanel
