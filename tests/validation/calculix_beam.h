#pragma once

// CalculiX (ccx, Debian's calculix-ccx) as an independent finite-element code for the extended
// model's validation: a shaft as a CalculiX beam model, ccx run on it, and its bending frequencies
// read back. Only the validation tests use this.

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
