#include "fem/beam_elements.h"

#include <cmath>

#include "fem/extended_precision.h"

namespace torvanel {

namespace {

template <typename Real>
void Fill(Real (&target)[4][4], Real factor, const Real (&entries)[4][4]) {
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) target[a][b] = factor * entries[a][b];
}

// The rotary inertia's entries of the Timoshenko element, times ρI/((1+Φ)²L) (Friedman &
// Kosmatka, below).
template <typename Real>
void RotaryShape(Real phi, Real L, Real (&rotary)[4][4]) {
    const Real L2 = L * L;
    const Real p2 = phi * phi;
    const Real g = Real(6) / 5;
    const Real h = (Real(1) / 10 - phi / 2) * L;
    const Real i = (Real(2) / 15 + phi / 6 + p2 / 3) * L2;
    const Real j = (Real(1) / 30 + phi / 6 - p2 / 6) * L2;
    Fill(rotary, Real(1),
         {
             {g, h, -g, h},
             {h, i, -h, -j},
             {-g, -h, g, -h},
             {h, -j, -h, i},
         });
}

// The cubic Hermite element (e.g. J. S. Przemieniecki, Theory of Matrix Structural Analysis,
// McGraw-Hill 1968, chapters 5 and 11), formed as the original model forms it: the factors
// EI/L³ and ρAL/420 first, each entry multiplied by them last.
template <typename Real>
void EulerBernoulliIn(const BeamSection& section, Real length, Real (&stiffness)[4][4],
                      Real (&mass)[4][4]) {
    const Real L = length;
    const Real c = (Real(section.youngsModulus) * Real(section.areaMoment)) / (Abs(L) * (L * L));
    const Real l6 = 6 * L;
    const Real l4sq = (4 * L) * L;
    const Real l2sq = l4sq / 2;
    Fill(stiffness, c,
         {
             {Real(12), l6, Real(-12), l6},
             {l6, l4sq, -l6, l2sq},
             {Real(-12), -l6, Real(12), -l6},
             {l6, l2sq, -l6, l4sq},
         });
    const Real m = (Abs(L) * (Real(section.density) * Real(section.area))) / 420;
    const Real l22 = 22 * L;
    const Real l13 = 13 * L;
    const Real lm13 = (-13) * L;
    const Real lm3sq = ((-3) * L) * L;
    Fill(mass, m,
         {
             {Real(156), l22, Real(54), lm13},
             {l22, l4sq, l13, lm3sq},
             {Real(54), l13, Real(156), -l22},
             {lm13, lm3sq, -l22, l4sq},
         });
}

// The two-node element whose shape functions solve the static Timoshenko equations exactly.
// Stiffness: J. S. Przemieniecki, Theory of Matrix Structural Analysis (1968), chapter 5, the
// beam with shear deformation, Φ = 12EI/(κGAL²). Consistent mass, translational (ρA) and rotary
// (ρI) parts of the same shape functions: Z. Friedman and J. B. Kosmatka, "An improved two-node
// Timoshenko beam finite element", Computers & Structures 47 (1993) 473–481. Both are checked
// against quadrature of the shape functions in the tests.
template <typename Real>
void TimoshenkoIn(const BeamSection& section, Real length, Real (&stiffness)[4][4],
                  Real (&mass)[4][4]) {
    const Real L = length;
    const Real L2 = L * L;
    const Real EI = Real(section.youngsModulus) * Real(section.areaMoment);
    const Real kGA =
        Real(section.shearCoefficient) * Real(section.shearModulus) * Real(section.area);
    const Real phi = (12 * EI) / (kGA * L2);
    const Real p2 = phi * phi;
    const Real onePlus = 1 + phi;

    const Real k6 = 6 * L;
    const Real k4 = (4 + phi) * L2;
    const Real k2 = (2 - phi) * L2;
    Fill(stiffness, EI / (onePlus * L2 * L),
         {
             {Real(12), k6, Real(-12), k6},
             {k6, k4, -k6, k2},
             {Real(-12), -k6, Real(12), -k6},
             {k6, k2, -k6, k4},
         });

    // Translational part, ρAL/(1+Φ)² times:
    const Real a = Real(13) / 35 + 7 * phi / 10 + p2 / 3;
    const Real b = (Real(11) / 210 + 11 * phi / 120 + p2 / 24) * L;
    const Real c = Real(9) / 70 + 3 * phi / 10 + p2 / 6;
    const Real d = (Real(13) / 420 + 3 * phi / 40 + p2 / 24) * L;
    const Real e = (Real(1) / 105 + phi / 60 + p2 / 120) * L2;
    const Real f = (Real(1) / 140 + phi / 60 + p2 / 120) * L2;
    const Real translational[4][4] = {
        {a, b, c, -d},
        {b, e, d, -f},
        {c, d, a, -b},
        {-d, -f, -b, e},
    };
    Real rotary[4][4];
    RotaryShape(phi, L, rotary);
    const Real mt = (Real(section.density) * Real(section.area) * L) / (onePlus * onePlus);
    const Real mr = (Real(section.density) * Real(section.areaMoment)) / (onePlus * onePlus * L);
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s) mass[r][s] = mt * translational[r][s] + mr * rotary[r][s];
}

}  // namespace

// G. R. Cowper, "The shear coefficient in Timoshenko's beam theory", J. Appl. Mech. 33 (1966)
// 335–340, for the hollow circle.
double CowperShearCoefficient(double poissonRatio, double diameterRatio) {
    const double nu = poissonRatio;
    const double m2 = diameterRatio * diameterRatio;
    const double q = (1 + m2) * (1 + m2);
    return (6 * (1 + nu) * q) / ((7 + 6 * nu) * q + (20 + 12 * nu) * m2);
}

BeamSection AnnulusSection(double outerDiameter, double boreDiameter, double youngsModulus,
                           double density, double poissonRatio, double pi) {
    const double D = outerDiameter;
    const double d = boreDiameter;
    // The products in the order of the original model's section properties, so that d = 0
    // subtracts an exact zero and changes no bit.
    BeamSection s;
    s.area = (((D * D) - (d * d)) * pi) / 4;
    s.areaMoment = (((((D * D) * D) * D) - (((d * d) * d) * d)) * pi) / 64;
    s.youngsModulus = youngsModulus;
    s.density = density;
    s.shearModulus = youngsModulus / (2 * (1 + poissonRatio));
    s.shearCoefficient = CowperShearCoefficient(poissonRatio, D > 0 ? d / D : 0.0);
    return s;
}

void EulerBernoulliElement(const BeamSection& section, double length, ElementMatrix& stiffness,
                           ElementMatrix& mass) {
    EulerBernoulliIn(section, length, stiffness, mass);
}

void EulerBernoulliElement(const BeamSection& section, Quad length,
                           QuadElementMatrix& stiffness, QuadElementMatrix& mass) {
    EulerBernoulliIn(section, length, stiffness, mass);
}

void TimoshenkoElement(const BeamSection& section, double length, ElementMatrix& stiffness,
                       ElementMatrix& mass) {
    TimoshenkoIn(section, length, stiffness, mass);
}

void TimoshenkoElement(const BeamSection& section, Quad length, QuadElementMatrix& stiffness,
                       QuadElementMatrix& mass) {
    TimoshenkoIn(section, length, stiffness, mass);
}

// The section spins about the shaft's axis with the polar inertia 2ρI per length, carried by the
// same rotation field as its rotary inertia ρI; so G is the rotary part with ρI doubled, as in
// H. D. Nelson, "A finite rotating shaft element using Timoshenko beam theory", J. Mech. Des. 102
// (1980) 793–803.
void TimoshenkoGyroscopic(const BeamSection& section, double length, ElementMatrix& gyroscopic) {
    const double L = length;
    const double EI = section.youngsModulus * section.areaMoment;
    const double kGA = section.shearCoefficient * section.shearModulus * section.area;
    const double phi = (12 * EI) / (kGA * (L * L));
    const double onePlus = 1 + phi;
    ElementMatrix rotary;
    RotaryShape(phi, L, rotary);
    const double mp = (2 * section.density * section.areaMoment) / (onePlus * onePlus * L);
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s) gyroscopic[r][s] = mp * rotary[r][s];
}

}  // namespace torvanel
