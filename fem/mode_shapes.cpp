#include <cmath>

#include "fem/analysis.h"
#include "fem/vector_units.h"

namespace torvanel {

namespace {

// The back-substitutions of all modes side by side: each mode performs the operations of its
// own scalar substitution in the same order; only its independent chains of divisions overlap.
template <int FixedN>
TORVANEL_KERNEL void Transform(const BeamModel& model, AnalysisState& fem) {
    const int n = FixedN > 0 ? FixedN : model.dofCount;
    const int modes = model.modeCount;
    const int b = model.bandWidth;
    const auto& U = fem.choleskyBand;

    // φ = U⁻¹·y, last row first.
    double z[modeCapacity][maxDof];
    for (int i = n - 1; i >= 0; --i) {
        for (int p = 0; p < modes; ++p) {
            double zi = fem.modeShape[p][i];
            for (int k = 1; k <= b - 1 && i + k < n; ++k) zi = zi - U[i][k] * z[p][i + k];
            z[p][i] = zi / U[i][0];
        }
    }
    double squares[modeCapacity] = {};
    for (int i = 0; i < n; ++i) {
        for (int p = 0; p < modes; ++p) squares[p] += z[p][i] * z[p][i];
    }
    for (int p = 0; p < modes; ++p) {
        const double s = std::sqrt(squares[p]);
        for (int i = 0; i < n; ++i) fem.modeShape[p][i] = z[p][i] / s;
    }
    // The work vector keeps the last mode's unscaled shape.
    if (modes > 0) {
        for (int i = 0; i < n; ++i) fem.physicalVector[i] = z[modes - 1][i];
    }
}

// The substitutions are chains of dependent divisions that no width shortens; the wider units
// serve the final scaling, whose divisions are independent and which the compiler vectorises.
template <typename>
struct TransformKernel {
    static TORVANEL_KERNEL void Run(const BeamModel& model, AnalysisState& fem) {
        if (model.dofCount == simd::formDofs) {
            Transform<simd::formDofs>(model, fem);
        } else {
            Transform<0>(model, fem);
        }
    }
};

}  // namespace

void TransformModeShapes(const BeamModel& model, AnalysisState& fem) {
    simd::RunOnVectorUnit<TransformKernel>(model, fem);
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
