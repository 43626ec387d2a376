#pragma once

#include <array>

#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel {

// Symmetric band storage: cell [r][k] holds the full-matrix entry (r, r + k).
using BandMatrix = double[maxDof][4];
using FullMatrix = double[maxDof][maxDof];

inline constexpr int modeCapacity = 3;

// The vector unit the analysis steps run on. Every choice gives the same bits, only the speed
// differs; Automatic takes the widest one the processor offers. Tests force each of the others.
enum class VectorUnit : int { Automatic, Portable, Avx2, Avx512 };

// Whether this processor (and this build) can run the given unit; Automatic and Portable always.
bool VectorUnitAvailable(VectorUnit unit);

// The unit a step runs on: Automatic becomes the widest available one, and a unit the processor
// lacks becomes Portable.
VectorUnit ResolveVectorUnit(VectorUnit requested);

// Every array of the analysis, fixed in size and owned for the life of the program. Each run
// rewrites what it reads, so nothing of an earlier run reaches a later one; no step allocates.
struct AnalysisState {
    // Section properties and element work matrices.
    // Per element of the design, which the extended path's tables read for any count.
    std::array<double, maxSections> elementArea{};        // m²
    std::array<double, maxSections> elementAreaMoment{};  // m⁴
    double elementStiffness[4][4]{};
    double elementMass[4][4]{};

    // Global matrices and the Cholesky factor U (K = Uᵀ·U), band storage.
    BandMatrix stiffnessBand{};
    BandMatrix massBand{};
    BandMatrix choleskyBand{};

    // halfReduced = M·U⁻¹; reducedMatrix = U⁻ᵀ·M·U⁻¹, eigenvalues 1/ω² in s².
    FullMatrix halfReduced{};
    FullMatrix reducedMatrix{};

    // Vector iteration.
    double convergenceTolerance = 1e-12;
    double iterationVector[maxDof]{};
    double previousVector[maxDof]{};
    double currentNorm = 0.0;
    double previousNorm = 0.0;

    // Results: per mode its frequency, its number of steps (100 = stopped at the limit) and its
    // shape (the unit eigenvector of reducedMatrix until TransformModeShapes makes it physical).
    std::array<int, modeCapacity> iterationCount{};
    std::array<double, modeCapacity> frequencyHz{};
    double modeShape[modeCapacity][maxDof]{};
    double physicalVector[maxDof]{};

    // Not a result: which variant of the steps computes them.
    VectorUnit vectorUnit = VectorUnit::Automatic;
};

// Every mode a run found, from either path: the original model's three with their iteration
// counts, or the extended model's (up to maxModes), which are solved directly and have none.
// Shapes are given at the section nodes (eleven on the original model's path): deflection 2j,
// bending angle 2j + 1, normalised as the original model normalises them.
struct RunModes {
    bool solvedDirectly = false;
    int modeCount = 0;
    std::array<double, maxModes> frequencyHz{};
    std::array<int, maxModes> iterationCount{};  // meaningful only when !solvedDirectly
    double sectionShape[maxModes][2 * maxSectionNodes]{};
    // Extended model only: how far each frequency can lie from that of the exact discrete model
    // (the same mesh and element matrices in exact arithmetic), relative: what Sturm counts
    // proved of the assembled matrices (1e-9 or better where they did; infinite where even
    // quadruple precision could not make the counts trustworthy) plus a bound on what the
    // rounding of the matrices themselves can move it. An output says how far the digits hold
    // where this exceeds 1e-8. relativeAccuracy is the largest over the modes found. 0 on the
    // original model's path, whose vector iteration proves nothing of the kind.
    double relativeAccuracy = 0.0;
    std::array<double, maxModes> modeRelativeAccuracy{};
};

// The analysis steps of a run, in this order. Each works on the program-wide arrays only.
void ComputeSectionProperties(const BeamModel& model, AnalysisState& fem);
void AssembleBandMatrices(const BeamModel& model, AnalysisState& fem);
void AddNodeMasses(const BeamModel& model, AnalysisState& fem);
void ApplySupports(const BeamModel& model, AnalysisState& fem);
void FactorStiffnessBand(const BeamModel& model, AnalysisState& fem);
void BuildReducedMatrix(const BeamModel& model, AnalysisState& fem);
void IterateModes(BeamModel& model, AnalysisState& fem);  // sets modeCount
void TransformModeShapes(const BeamModel& model, AnalysisState& fem);

// Runs the eight steps above in order.
void RunAnalysis(BeamModel& model, AnalysisState& fem);

// Full-matrix entry (i, j) of a symmetric band matrix.
double BandEntry(const BandMatrix& band, int bandWidth, int i, int j);

}  // namespace torvanel
