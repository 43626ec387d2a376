#pragma once

#include "fem/extended_precision.h"

namespace torvanel {

// Section and material of one shaft element, SI units. A value type: the element functions
// below read it and keep nothing.
struct BeamSection {
    double area = 0.0;              // m²
    double areaMoment = 0.0;        // m⁴, second moment about the bending axis
    double youngsModulus = 0.0;     // N/m²
    double density = 0.0;           // kg/m³
    double shearModulus = 0.0;      // N/m², read by the Timoshenko element only
    double shearCoefficient = 0.0;  // κ, read by the Timoshenko element only
};

// 4 × 4 element matrix, local order w(e), θ(e), w(e+1), θ(e+1), symmetric and full.
using ElementMatrix = double[4][4];
// The same in quadruple precision.
using QuadElementMatrix = Quad[4][4];

// Shear coefficient of a hollow circular section after Cowper (1966), with m the ratio of the
// bore to the outer diameter (0 for a solid section).
double CowperShearCoefficient(double poissonRatio, double diameterRatio);

// Annulus of outer diameter D and bore d (m; d = 0 for a solid circle) of an isotropic material:
// A = π(D² − d²)/4, I = π(D⁴ − d⁴)/64, G = E / (2(1 + ν)), κ after Cowper. For d = 0 the area and
// second moment carry the bits of the original model's section properties.
BeamSection AnnulusSection(double outerDiameter, double boreDiameter, double youngsModulus,
                           double density, double poissonRatio, double pi);

// Euler–Bernoulli element: stiffness and consistent mass of the cubic Hermite deflection field,
// without rotary inertia. For the original model's section it gives the original model's element
// bit for bit.
void EulerBernoulliElement(const BeamSection& section, double length, ElementMatrix& stiffness,
                           ElementMatrix& mass);

// Timoshenko element: shear deformation and the section's rotary inertia; θ is the rotation of
// the section, not the slope of the deflection. Φ = 12EI/(κGAL²); Φ → 0 gives the
// Euler–Bernoulli stiffness and mass (the latter plus the rotary part ρI).
void TimoshenkoElement(const BeamSection& section, double length, ElementMatrix& stiffness,
                       ElementMatrix& mass);

// Both elements formed in quadruple precision from the same section: the entries of a short
// stiff element (10²⁴ N/m) cancel in its rigid-body motions, and their rounding in double moves
// the soft modes beside it by up to 10⁻³ (the assembly keeps them as pairs of doubles). The
// double functions above are these same formulas evaluated in double.
void EulerBernoulliElement(const BeamSection& section, Quad length,
                           QuadElementMatrix& stiffness, QuadElementMatrix& mass);
void TimoshenkoElement(const BeamSection& section, Quad length, QuadElementMatrix& stiffness,
                       QuadElementMatrix& mass);

// Gyroscopic matrix of the spinning Timoshenko element (per unit spin and whirl speed): the
// rotary part of its mass with ρI replaced by the polar 2ρI per length. Symmetric, as the one-
// plane form of the whirl problem takes it.
void TimoshenkoGyroscopic(const BeamSection& section, double length, ElementMatrix& gyroscopic);

}  // namespace torvanel
