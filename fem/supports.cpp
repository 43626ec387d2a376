#include "fem/analysis.h"
#include "fem/support_codes.h"

namespace torvanel {

// Every added mass and inertia goes onto its diagonal cell here. One on a degree of freedom
// that a support holds rests on that support: ApplySupports removes it together with the
// element mass of that degree of freedom, so it does not change the frequencies.
void AddNodeMasses(const BeamModel& model, AnalysisState& fem) {
    for (int n = 0; n < model.nodeCount; ++n) {
        fem.massBand[2 * n][0] += model.nodeMass[n];
        fem.massBand[2 * n + 1][0] += model.nodeInertia[n];
    }
}

namespace {

// Takes degree of freedom j out of the motion while keeping the band layout and the count of
// degrees of freedom: its stiffness row and column are cleared except the assembled diagonal,
// which keeps the factorisation positive definite; its mass row and column are cleared
// diagonal included. It then has no coupling in M·U⁻¹ or U⁻ᵀ·M·U⁻¹, every iterate and every
// mode shape is exactly 0 there, and its eigenvalue 0 of the reduced matrix (an infinite
// frequency) is never among the lowest modes. Keeping its mass would let it swing on its own
// diagonal stiffness like a spring and add modes the shaft does not have.
void Hold(const BeamModel& model, AnalysisState& fem, int j) {
    const double s = fem.stiffnessBand[j][0];
    for (int k = 0; k < model.bandWidth; ++k) {
        fem.stiffnessBand[j][k] = 0.0;
        fem.massBand[j][k] = 0.0;
        if (j - k >= 0) {
            fem.stiffnessBand[j - k][k] = 0.0;
            fem.massBand[j - k][k] = 0.0;
        }
    }
    fem.stiffnessBand[j][0] = s;
}

}  // namespace

void ApplySupports(const BeamModel& model, AnalysisState& fem) {
    for (int n = 0; n < model.nodeCount; ++n) {
        const int code = model.supportType[n];
        if (SupportHoldsDeflection(code)) Hold(model, fem, 2 * n);
        if (SupportHoldsSlope(code)) Hold(model, fem, 2 * n + 1);
    }
}

}  // namespace torvanel
