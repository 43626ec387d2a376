#pragma once

#include <vector>

#include "model/beam_model.h"
#include "model/bearings.h"
#include "model/model_options.h"
#include "model/static_loads.h"

namespace torvanel {

// Standard gravity, m/s²; it acts along −y on every static analysis.
inline constexpr double standardGravity = 9.80665;

enum class ReactionKind : int { Support = 0, Bearing = 1, Spring = 2 };

// "support", "bearing", "spring": the report tool's names.
const char* ReactionKindName(ReactionKind kind);

// The force a support, bearing or spring exerts ON the shaft at its node (counted from 0), N.
struct StaticReaction {
    int node = 0;
    ReactionKind kind = ReactionKind::Support;
    double fx = 0.0;
    double fy = 0.0;
};

// One section node of the deflected shaft, SI: deflections (m), rotations of the section (rad;
// the slope of the deflection for Euler–Bernoulli elements) and the resultant bending moment
// √(Mx² + My²) (N·m) and shear force (N) of both planes. Where a load, moment or reaction makes
// them jump at the node, the larger of the two sides is given.
struct StaticNode {
    int node = 0;
    double x = 0.0;
    double y = 0.0;
    double slopeX = 0.0;  // dx/dz
    double slopeY = 0.0;  // dy/dz
    double bendingMoment = 0.0;
    double shearForce = 0.0;
};

// The static deflection of the rotor under its weight and the design's static loads. `held` is
// false where supports, springs and bearings do not hold the shaft (nothing else is filled).
// The largest deflection is the resultant √(x² + y²) over the section nodes; the largest bending
// moment the resultant's maximum along the whole mesh, inside the sub-elements too (from their
// end forces and the distributed weight), at `maxBendingMomentAt` (m from node 0).
struct StaticResult {
    bool held = false;
    std::vector<StaticNode> nodes;
    std::vector<StaticReaction> reactions;  // by node; at one node: support, bearing, spring
    double maxDeflection = 0.0;
    int maxDeflectionNode = 0;
    double maxBendingMoment = 0.0;
    double maxBendingMomentAt = 0.0;
    // The loads the analysis applied, N: weight (−y, shaft and node masses) and the static forces.
    double appliedFx = 0.0;
    double appliedFy = 0.0;
    double weight = 0.0;  // N, positive
};

// Work arrays of the analysis, sized by the first call on a mesh and reused; the caller owns it.
struct StaticWork {
    std::vector<int> freeIndex;    // per mesh dof (4 per mesh node: x, θx, y, θy), or −1
    std::vector<double> position;  // m, per mesh node
    std::vector<double> band;      // LU of the free K, LAPACK's general band layout
    std::vector<int> pivot;
    std::vector<long double> load;          // per mesh dof
    std::vector<long double> displacement;  // per mesh dof, held ones 0
    std::vector<long double> residual;      // K·u per mesh dof
    std::vector<double> correction;         // per free dof
    std::vector<long double> endForce;      // per sub-element: x (F1, M1, F2, M2), y (…)
};

// The static analysis: the shaft's mesh as the extended analysis builds it (its element theory,
// sections, material and subdivision), in both planes; supports, radial and tilting springs as
// in the modal model; each bearing with its stiffness at speed 0 (a table's first row), its
// cross-coupling coupling the planes. Gravity (standardGravity along −y) on the shaft's mass as
// its elements' consistent nodal loads of the distributed weight ρA·g and on every node mass;
// `loads` add to it (a load at a node outside the design is ignored). Solved by a band LU in
// double, refined with residuals in extended precision; reactions from the unreduced element end
// forces at the held degrees of freedom, so that they and the loads add up to zero. Never fails.
void ComputeStatics(const BeamModel& model, const ExtendedModel& extended,
                    const BearingModel& bearings, const std::vector<StaticLoad>& loads,
                    StaticWork& work, StaticResult& result);

}  // namespace torvanel
