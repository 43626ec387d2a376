#include "fem/analysis.h"
#include "fem/support_codes.h"

namespace torvanel {

// A mass on a node whose deflection is held, or an inertia on a node whose slope is held,
// rests on its support and does not move. A held degree of freedom keeps its own stiffness
// and mass in the problem (ApplySupports), so an added mass there would give it a spurious
// low frequency of its own among the lowest three; leaving it out gives exactly the shaft
// without that mass. Only the held direction loses it: an inertia on a deflection support
// still turns with the shaft.
void AddNodeMasses(const BeamModel& model, AnalysisState& fem) {
    for (int n = 0; n < model.nodeCount; ++n) {
        const int code = model.supportType[n];
        if (!SupportHoldsDeflection(code)) fem.massBand[2 * n][0] += model.nodeMass[n];
        if (!SupportHoldsSlope(code)) fem.massBand[2 * n + 1][0] += model.nodeInertia[n];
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
        if (SupportHoldsDeflection(code)) Decouple(model, fem, 2 * n);
        if (SupportHoldsSlope(code)) Decouple(model, fem, 2 * n + 1);
    }
}

}  // namespace torvanel
