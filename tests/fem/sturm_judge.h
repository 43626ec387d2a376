#pragma once

#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel::femtest {

// The judge of the extended analysis: the eigenvalues of K·x = ω²·M·x by bisection on Sturm
// counts. K − σ·M = Vᵀ·D·V (V unit upper triangular, band kept: no pivoting) has as many negative
// pivots as the problem has eigenvalues below σ (Sylvester's law of inertia; M positive
// definite). It works in quadruple precision (GCC's __float128: + − × ÷ and comparisons need no
// library, unit roundoff 1e-34), and no reduction to a standard problem stands between the
// matrices and the count. Each count also measures its pivots' growth (|K| + σ|M| + |V|ᵀ|D||V|)ᵢᵢ
// / |dᵢ|, the digits an elimination lost, so that its rounding moves the eigenvalues by about
// growth times the unit roundoff (four times that bounds every case measured): the judge says
// how far its counts could be off.
struct JudgedFrequency {
    double hz = 0.0;
    // How far the counts of the last bisection steps could be off, relative: four times the
    // largest growth times quadruple precision's unit roundoff.
    double doubt = 0.0;
};

// Frequency of mode k (from 1) of the matrices the analysis holds (its bands, with their low
// parts where it keeps them, taken as exact) to 1e-15 of itself, starting from a guess that the
// counts confirm or widen, so that the guess only saves steps.
JudgedFrequency JudgeFrequency(const ExtendedAnalysis& work, int k, double guessHz);

// The same for the exact discrete model: the mesh, the element matrices of the chosen theory and
// their band sums formed in quadruple precision here, from the same double inputs (lengths,
// diameters, bores, material, springs, node masses), by formulas written out anew, so that no
// rounding of the analysis's own assembly reaches the reference.
JudgedFrequency JudgeExactFrequency(const BeamModel& model, const ExtendedModel& extended, int k,
                                    double guessHz);

}  // namespace torvanel::femtest
