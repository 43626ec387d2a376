#pragma once

// CalculiX (ccx, Debian's calculix-ccx) as an independent finite-element code for the extended
// model's validation: a shaft as a CalculiX beam model, ccx run on it, and its bending frequencies
// read back. Only the validation tests use this.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel::validation {

// The shaft of a normalised model as CalculiX input in mm, N, tonne and s: three-node beams
// (B32R) along x with a PIPE section per element (wall thickness = outer radius for a solid
// element; a CIRC section would be stiffer than even Euler–Bernoulli), the material of
// `extended`, node masses as MASS elements and the supports on both transverse planes alike, so
// that every bending frequency comes twice. Axial and torsional rigid-body motion is held at one
// supported node. ccx turns a beam node with a held rotation or a change of section into a rigid
// "knot", which stiffens the shaft by an amount that grows with the adjacent elements' length;
// the elements are therefore graded towards such nodes, down to 1/25 of the diameter, and are
// about one diameter long elsewhere (shorter ones drift). Asks for `frequencyCount` frequencies.
// Preconditions: no node inertias and no springs (neither is written), some node holds the
// deflection.
std::string CalculixBeamDeck(const BeamModel& model, const ExtendedModel& extended,
                             int frequencyCount);

// Every frequency (Hz) of the eigenvalue table of a ccx .dat file, in the file's order.
std::vector<double> ReadCalculixFrequencies(std::string_view datText);

// The frequencies that appear twice in a row within `relativeTolerance` (the bending modes of a
// round shaft, one per plane), each once; a frequency alone (a torsional or axial mode) is left
// out.
std::vector<double> BendingFrequencies(const std::vector<double>& frequencies,
                                       double relativeTolerance);

// A spring to ground at a section node (counted from 0) in the two transverse directions, N/m:
// `kx` on the model's x (ccx's z), `ky` on its y (ccx's y).
struct CalculixSpring {
    int node = 0;
    double kx = 0.0;
    double ky = 0.0;
};

// The same shaft's static load case: the beams of CalculixBeamDeck, the springs as SPRING1
// elements, the node masses' weights as point loads, gravity 9.80665 m/s² along −y on the
// beams (GRAV), supports as there; axial and torsional motion held at the first node with a
// spring or a held deflection. *STATIC, the displacements of the section nodes printed (set
// SECTIONS). Preconditions as CalculixBeamDeck's.
std::string CalculixStaticDeck(const BeamModel& model, const ExtendedModel& extended,
                               const std::vector<CalculixSpring>& springs);

// The displacements (vx, vy, vz in the deck's mm) of the nodes of set SECTIONS in the .dat file,
// in the set's order.
std::vector<std::array<double, 3>> ReadCalculixDisplacements(std::string_view datText);

// The ccx program on PATH, or an empty string.
std::string FindCalculix();

// ccx run on `deck` in a fresh temporary directory, removed afterwards.
struct CalculixResult {
    bool succeeded = false;
    std::string datText;  // the .dat file, whose eigenvalue table ReadCalculixFrequencies reads
    std::string log;      // ccx's own output, for a failure's message
};
CalculixResult RunCalculix(const std::string& ccxPath, const std::string& deck);

}  // namespace torvanel::validation
