#include "fem/analysis.h"

namespace torvanel {

void AddNodeMasses(const BeamModel& model, AnalysisState& fem) {
    for (int n = 0; n < model.nodeCount; ++n) {
        fem.massBand[2 * n][0] += model.nodeMass[n];
        fem.massBand[2 * n + 1][0] += model.nodeInertia[n];
    }
}

namespace {

// Clears row and column j of the stiffness matrix but keeps the assembled diagonal: the
// degree of freedom stays in the problem, held by its own stiffness, still moved by its mass
// couplings.
void Decouple(const BeamModel& model, AnalysisState& fem, int j) {
    const double s = fem.stiffnessBand[j][0];
    for (int k = 0; k < model.bandWidth; ++k) {
        fem.stiffnessBand[j][k] = 0.0;
        if (j - k >= 0) fem.stiffnessBand[j - k][k] = 0.0;
    }
    fem.stiffnessBand[j][0] = s;
}

}  // namespace

void ApplySupports(const BeamModel& model, AnalysisState& fem) {
    for (int n = 0; n < model.nodeCount; ++n) {
        const int code = model.supportType[n];
        if (code == static_cast<int>(SupportType::ZeroDeflection) ||
            code == static_cast<int>(SupportType::Fixed)) {
            Decouple(model, fem, 2 * n);
        }
        if (code == static_cast<int>(SupportType::ZeroSlope) ||
            code == static_cast<int>(SupportType::Fixed)) {
            Decouple(model, fem, 2 * n + 1);
        }
    }
}

}  // namespace torvanel
