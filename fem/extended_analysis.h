#pragma once

#include <array>
#include <vector>

#include "fem/analysis.h"
#include "fem/band_eigen_solver.h"
#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel {

// Off-diagonals of the extended model's band matrices: an element couples two neighbouring
// nodes of two degrees of freedom each, and removing held degrees of freedom only narrows that.
inline constexpr int extendedSuperDiagonals = 3;

// Everything the extended analysis works on: the mesh of the latest run, its band matrices,
// the eigen-solver with its workspace and the results on the whole mesh. The arrays are sized
// by the first run on a mesh and reused without allocation while the mesh's size stays; a
// run rewrites everything it reads, so nothing of an earlier run reaches a later one.
//
// Mesh: element e of the model is divided into `subdivision` equal sub-elements, so section
// node j (the model's node j) is mesh node j·subdivision. Mesh degree of freedom 2k is the
// deflection of mesh node k, 2k + 1 its rotation. Held degrees of freedom are removed from the
// problem; the others are numbered in mesh order, which keeps the band.
struct ExtendedAnalysis {
    int subdivision = 0;
    int meshNodeCount = 0;
    int meshDofCount = 0;
    int freeDofCount = 0;
    std::vector<double> meshPosition;  // m from node 0, per mesh node
    std::vector<int> freeIndex;        // per mesh dof: its number among the free ones, or −1

    // Stiffness K and mass M over the free degrees of freedom: upper band, LAPACK's layout with
    // kd = extendedSuperDiagonals (BandEigenSolver), freeDofCount columns in use.
    std::vector<double> stiffnessBand;
    std::vector<double> massBand;
    // What the bands' doubles leave of the exact sums: K = stiffnessBand + stiffnessLow and
    // M = massBand + massLow to about 2⁻¹⁰⁶ of the terms summed into each cell (the element
    // matrices are formed in quadruple precision), each band entry the sum rounded to double.
    // The solver's stages in extended and quadruple precision read both; a reader in double
    // reads the bands alone.
    std::vector<double> stiffnessLow;
    std::vector<double> massLow;

    // True when the run solved M·x = μ·K·x (μ = 1/ω²), which resolves the lowest frequencies
    // to the accuracy of the matrices however soft the springs; false when K had no Cholesky
    // factor (the supports do not hold the shaft) and K·x = ω²·M·x was solved instead.
    bool stiffnessFactored = false;
    BandEigenSolver solver;

    // Results: modeCount modes, ascending; meshShape[mode·meshDofCount + dof] in the scale of
    // RunModes::sectionShape, so that its section-node entries equal those; held entries are 0.
    int modeCount = 0;
    std::array<double, maxModes> frequencyHz{};
    double relativeAccuracy = 0.0;  // as RunModes::relativeAccuracy
    std::array<double, maxModes> modeAccuracy{};  // as RunModes::modeRelativeAccuracy
    std::vector<double> meshShape;
};

// The extended model's analysis of a normalised beam model: builds the mesh and its Euler–
// Bernoulli or Timoshenko band matrices (annulus sections, the material of `extended`, node
// masses and inertias, springs to ground on section nodes), removes the held degrees of freedom
// exactly and solves for up to extended.modes lowest modes. Fills `modes` as every output reads
// it (solvedDirectly, no iteration counts; shapes at the section nodes, unit length over their
// 2·nodeCount components, the deflection of largest magnitude positive). Finds fewer modes,
// never fails, when the problem has fewer or its matrices are not finite.
void RunExtendedAnalysis(const BeamModel& model, const ExtendedModel& extended,
                         ExtendedAnalysis& work, RunModes& modes);

// The first steps of RunExtendedAnalysis alone: the mesh and its band matrices (with their low
// bands), for the analyses that solve a problem of their own on them. The results of an earlier
// solve are left as they were. Never fails.
void AssembleExtendedModel(const BeamModel& model, const ExtendedModel& extended,
                           ExtendedAnalysis& work);

// Full-matrix entry (i, j) of one of ExtendedAnalysis's band matrices.
double ExtendedBandEntry(const std::vector<double>& band, int i, int j);

}  // namespace torvanel
