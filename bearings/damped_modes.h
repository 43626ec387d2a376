#pragma once

#include <array>
#include <complex>
#include <string_view>
#include <vector>

#include "model/beam_model.h"
#include "model/bearings.h"
#include "model/model_options.h"
#include "rotor/campbell.h"

namespace torvanel {

// The sense of one node's orbit in a damped mode, relative to the spin (+z, from +x towards +y):
// forward, backward, or a straight line.
enum class OrbitSense : int { Forward = 0, Backward = 1, Linear = 2 };
// The whirl of a damped mode, from the orbits of its section nodes: all forward, all backward,
// both, or all straight lines.
enum class ModeWhirl : int { Forward = 0, Backward = 1, Mixed = 2, Linear = 3 };

// "forward", "backward", "linear" / "forward", "backward", "mixed", "linear": the report tool's.
std::string_view OrbitSenseName(OrbitSense sense);
std::string_view ModeWhirlName(ModeWhirl whirl);

// A section node's orbit in a mode: the ellipse its deflection (x, y) traces, its semi-axes
// scaled so that the mode's largest major semi-axis is 1. A node whose deflection is held has
// none (0, 0, linear).
struct Orbit {
    int node = 0;  // counted from 0
    double major = 0.0;
    double minor = 0.0;
    OrbitSense sense = OrbitSense::Linear;
};

// One damped mode: the eigenvalue λ (1/s) of M·q̈ + (C + Ω·G)·q̇ + K·q = 0 with Im λ > 0, what
// is read from it (f_d = Im λ/2π, ζ = −Re λ/|λ|, δ = −2π·Re λ/Im λ; unstable where
// Re λ > 1e-9·|λ|), the whirl and the orbits at the section nodes. `backwardError` is the
// refined eigenpair's residual ‖Q(λ)·q‖ / ((|λ|²‖M‖ + |λ|‖C + ΩG‖ + ‖K‖)·‖q‖), ∞-norms, computed
// in extended precision: the eigenvalue is exact for a problem that near.
struct DampedMode {
    std::complex<double> eigenvalue;
    double frequencyHz = 0.0;
    double dampingRatio = 0.0;
    double logDecrement = 0.0;
    bool stable = true;
    ModeWhirl whirl = ModeWhirl::Linear;
    std::vector<Orbit> orbits;  // one per section node
    double backwardError = 0.0;
    // The shape over the free degrees of freedom of both planes (DampedProblem's numbering),
    // scaled to unit Euclidean length.
    std::vector<std::complex<double>> shape;
};

// A bearing whose table an analysis read outside its speeds (the end row's values were used).
struct OutsideTable {
    int node = 0;  // counted from 0
    double speedRpm = 0.0;
};

// The damped modes of the rotor at one speed. `held` is false where the supports, springs and
// bearings do not hold the shaft (then nothing else is filled). `modes` holds the lowest damped
// natural frequencies asked for, ascending (fewer where the problem has fewer); `overdamped`
// counts the real eigenvalues no farther from 0 than the last mode listed (all of them when
// the problem has fewer modes than asked). `dense` says whether the dense solver gave them.
struct DampedModes {
    double speedRpm = 0.0;
    bool held = false;
    int overdamped = 0;
    std::vector<DampedMode> modes;
    std::vector<OutsideTable> outsideTable;
    bool dense = false;
};

// The rotor in both planes, for the damped analyses: the extended analysis of the one plane
// (mesh, K and M over its free degrees of freedom) and its gyroscopic matrix G, from which the
// two planes are built, and the bearings. Free degree of freedom i of the plane is 2i (x) and
// 2i + 1 (y) of both; K, M, C and G of both planes are band matrices of `bandWidth` sub- and
// super-diagonals in LAPACK's general band layout, entry (i, j) at
// [(bandWidth + i − j) + j·(2·bandWidth + 1)]. The caller owns it and may keep it between speeds:
// Prepare sizes it, Assemble writes the speed's bearing coefficients.
struct DampedProblem {
    static constexpr int bandWidth = 2 * extendedSuperDiagonals + 1;
    RotorAnalysis rotor;
    BearingModel bearings;
    int order = 0;  // 2 × the plane's free degrees of freedom
    std::vector<double> stiffness;
    std::vector<double> mass;
    std::vector<double> damping;     // the bearings' C alone
    std::vector<double> gyroscopic;  // G, skew: (x, y) +G_plane, (y, x) −G_plane
    std::vector<double> shaftStiffness;  // K without the bearings
    // The plane's K and M as the assembly's pairs of doubles summed in extended precision (band
    // + low band, ExtendedAnalysis's layout), for the residuals.
    std::vector<long double> planeStiffness;
    std::vector<long double> planeMass;
    // Per bearing of `bearings`: the plane's free degree of freedom of its node's deflection (−1
    // where a support holds it) and its coefficients (SI) at the latest speed. The residuals in
    // extended precision read these with the plane's K and M and their low bands.
    std::vector<int> bearingDof;
    std::vector<std::array<double, bearingCoefficientCount>> bearingCoefficient;
    double spin = 0.0;  // rad/s of the latest Assemble
    // The free degree of freedom of both planes' x deflection at each section node, −1 if held.
    std::vector<int> sectionDeflection;
};

// Full-matrix entry (i, j) of one of DampedProblem's band matrices.
double DampedBandEntry(const std::vector<double>& band, int order, int i, int j);

// Builds the problem of a normalised beam model, its extended options and bearings: the plane's
// matrices as the extended analysis and the Campbell diagram build them, in both planes. Returns
// false, leaving `problem.order` 0, where the supports, springs and bearings do not hold the
// shaft.
bool PrepareDampedProblem(const BeamModel& model, const ExtendedModel& extended,
                          const BearingModel& bearings, DampedProblem& problem);

// Writes the bearings' K and C at `speedRpm` into the problem (K = the shaft's + the bearings'),
// and lists the bearings read outside their tables. A bearing on a node whose deflection a
// support holds has no effect.
void AssembleDampedProblem(double speedRpm, DampedProblem& problem,
                           std::vector<OutsideTable>& outsideTable);

// Which solver gives the eigenvalues before their refinement: the automatic choice (the dense
// one for small problems, else the Arnoldi iteration, the dense one where that fails), or one of
// them alone (for the tests and the benchmarks).
enum class DampedSolver { Automatic, Dense, Arnoldi };

// The `count` damped modes of lowest damped natural frequency at `speedRpm` (1/min), each
// eigenvalue refined on the quadratic problem until its residual, computed in extended
// precision, no longer improves. Never fails: a problem that is not held gives `held` false,
// and one where the iteration fails on more than 2500 unknowns of the linearised problem (too
// many for the dense fallback) gives no modes.
void ComputeDampedModes(const BeamModel& model, const ExtendedModel& extended,
                        const BearingModel& bearings, double speedRpm, int count,
                        DampedProblem& problem, DampedModes& result,
                        DampedSolver solver = DampedSolver::Automatic);

// The same on a prepared problem (PrepareDampedProblem returned true), for several speeds.
void ComputeDampedModesAt(double speedRpm, int count, DampedProblem& problem, DampedModes& result,
                          DampedSolver solver = DampedSolver::Automatic);

// Follows one damped mode to the speed the problem was last assembled at (AssembleDampedProblem):
// Newton's method on the quadratic problem from `lambda` and `shape` (a mode at a neighbouring
// speed), the residual in extended precision as ComputeDampedModesAt refines its modes, then
// the mode's values, whirl and orbits. Returns its backward error. Where the start lies nearer
// another eigenvalue it may converge there: the caller judges the shape it gives.
double FollowDampedMode(const DampedProblem& problem, std::complex<double> lambda,
                        const std::vector<std::complex<double>>& shape, DampedMode& mode);

}  // namespace torvanel
