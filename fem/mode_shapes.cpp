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

TORVANEL_KERNEL void TransformAnySize(const BeamModel& model, AnalysisState& fem) {
    if (model.dofCount == simd::formDofs) {
        Transform<simd::formDofs>(model, fem);
    } else {
        Transform<0>(model, fem);
    }
}

// The substitutions are chains of dependent divisions that no width shortens; the wider units
// serve the final scaling, whose divisions are independent.
void TransformPortable(const BeamModel& model, AnalysisState& fem) { TransformAnySize(model, fem); }
#if TORVANEL_X86_VARIANTS
TORVANEL_TARGET_AVX2 void TransformAvx2(const BeamModel& model, AnalysisState& fem) {
    TransformAnySize(model, fem);
}
TORVANEL_TARGET_AVX512 void TransformAvx512(const BeamModel& model, AnalysisState& fem) {
    TransformAnySize(model, fem);
}
#endif

}  // namespace

void TransformModeShapes(const BeamModel& model, AnalysisState& fem) {
    switch (ResolveVectorUnit(fem.vectorUnit)) {
#if TORVANEL_X86_VARIANTS
        case VectorUnit::Avx512:
            TransformAvx512(model, fem);
            return;
        case VectorUnit::Avx2:
            TransformAvx2(model, fem);
            return;
#endif
        default:
            TransformPortable(model, fem);
            return;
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
