#pragma once

namespace torvanel {

// What a node carries when a disc (an impeller, a gear, a pulley, a fan) sits on it: its mass
// (kg), its diametral moment of inertia about an axis across the shaft through its centre and its
// polar moment of inertia about the shaft's axis (kg·m²). The node table's added mass, added
// inertia and polar inertia take these three.
struct DiscInertia {
    double mass = 0.0;
    double diametralInertia = 0.0;
    double polarInertia = 0.0;
};

// A thick disc, a hollow cylinder of outer diameter D, bore d and width b (m; 0 ≤ d < D, b ≥ 0)
// of the density ρ (kg/m³):
//   m = ρ·π·(D² − d²)·b/4,  Ip = m·(D² + d²)/8,  Id = Ip/2 + m·b²/12.
// A thin disc is the limit b → 0 (Id = Ip/2). Values outside those ranges (negative, d ≥ D, not
// finite) give a zero disc.
DiscInertia ThickDisc(double outerDiameter, double boreDiameter, double width, double density);

}  // namespace torvanel
