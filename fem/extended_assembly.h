#pragma once

#include <vector>

#include "fem/beam_elements.h"
#include "fem/extended_analysis.h"

namespace torvanel {

// The extended model's assembly, for the matrices built beside its stiffness and mass (the
// spinning shaft's gyroscopic matrix) on the same mesh and degrees of freedom.

// The section of the model's element e as the extended model builds it: the annulus of its
// bore, in the material of `extended`.
BeamSection ExtendedElementSection(const BeamModel& model, const ExtendedModel& extended, int e,
                                   double pi);

// Adds the 4 × 4 matrix of sub-element s of the model's element e into `band`, an upper band in
// the layout of ExtendedAnalysis's matrices, at the free degrees of freedom of `work`'s mesh; a
// held degree of freedom has neither row nor column.
void AddSubElement(const ExtendedAnalysis& work, int e, int s, const ElementMatrix& matrix,
                   std::vector<double>& band);

}  // namespace torvanel
