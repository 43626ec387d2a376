#include <cmath>

#include "fem/analysis.h"

namespace torvanel {

void TransformModeShapes(const BeamModel& model, AnalysisState& fem) {
    const int n = model.dofCount;
    for (int p = 0; p < model.modeCount; ++p) {
        // φ = U⁻¹·y, last row first.
        for (int i = n - 1; i >= 0; --i) {
            fem.physicalVector[i] = fem.modeShape[p][i];
            for (int k = 1; k <= model.bandWidth - 1 && i + k < n; ++k) {
                fem.physicalVector[i] =
                    fem.physicalVector[i] - fem.choleskyBand[i][k] * fem.physicalVector[i + k];
            }
            fem.physicalVector[i] = fem.physicalVector[i] / fem.choleskyBand[i][0];
        }
        double squares = 0.0;
        for (int i = 0; i < n; ++i) squares += fem.physicalVector[i] * fem.physicalVector[i];
        const double s = std::sqrt(squares);
        for (int i = 0; i < n; ++i) fem.modeShape[p][i] = fem.physicalVector[i] / s;
    }
}

void RunAnalysis(BeamModel& model, AnalysisState& fem) {
    ComputeSectionProperties(model, fem);
    AssembleBandMatrices(model, fem);
    AddNodeMasses(model, fem);
    ApplySupports(model, fem);
    FactorStiffnessBand(model, fem);
    BuildReducedMatrix(model, fem);
    IterateModes(model, fem);
    TransformModeShapes(model, fem);
}

}  // namespace torvanel
