/*
 * Turns the diameters and lengths of the beam elements into the global stiffness and mass matrices
 * in band storage. ComputeSectionProperties has to run first, because AssembleBandMatrices reads
 * the areas and area moments it leaves in the shared AnalysisState. The element matrices are
 * scratch space there, overwritten for each element and then added into the bands. BandEntry reads
 * single full-matrix entries back out of such a band.
 */
#include <cmath>

#include "fem/analysis.h"

namespace torvanel {

void ComputeSectionProperties(const BeamModel& model, AnalysisState& fem) {
    // Two passes, each product formed left to right.
    for (int e = 0; e < model.elementCount; ++e) {
        const double d = model.elementDiameter[e];
        // Solid circular section, πd²/4; regrouping the factors could change the last bit of the
        // result.
        fem.elementArea[e] = ((d * d) * model.pi) / 4;
    }
    for (int e = 0; e < model.elementCount; ++e) {
        const double d = model.elementDiameter[e];
        fem.elementAreaMoment[e] = ((((d * d) * d) * d) * model.pi) / 64;
    }
}

namespace {

// Cubic Hermite element matrices before their factors, local order w(e), θ(e), w(e+1), θ(e+1).
void FillElementStiffness(double k[4][4], double L) {
    const double l6 = 6 * L;
    const double l4sq = (4 * L) * L;
    // Halving is exact in binary, so this is 2L² with the same rounding as 4L².
    const double l2sq = l4sq / 2;
    const double rows[4][4] = {
        {12, l6, -12, l6},
        {l6, l4sq, -l6, l2sq},
        {-12, -l6, 12, -l6},
        {l6, l2sq, -l6, l4sq},
    };
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) k[a][b] = rows[a][b];
}

void FillElementMass(double m[4][4], double L) {
    const double l22 = 22 * L;
    const double l13 = 13 * L;
    const double lm13 = (-13) * L;
    const double l4sq = (4 * L) * L;
    const double lm3sq = ((-3) * L) * L;
    const double rows[4][4] = {
        {156, l22, 54, lm13},
        {l22, l4sq, l13, lm3sq},
        {54, l13, 156, -l22},
        {lm13, lm3sq, -l22, l4sq},
    };
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) m[a][b] = rows[a][b];
}

}  // namespace

void AssembleBandMatrices(const BeamModel& model, AnalysisState& fem) {
    // The assembly below adds with +=, so values left by an earlier run would otherwise be counted
    // again.
    for (int r = 0; r < model.dofCount; ++r) {
        for (int k = 0; k < model.bandWidth; ++k) {
            fem.stiffnessBand[r][k] = 0.0;
            fem.massBand[r][k] = 0.0;
            fem.choleskyBand[r][k] = 0.0;
        }
    }
    for (int e = 0; e < model.elementCount; ++e) {
        const double L = model.elementLength[e];
        // |L| in the factors, L itself in the entries.
        const double c =
            (model.youngsModulus * fem.elementAreaMoment[e]) / (std::fabs(L) * (L * L));
        FillElementStiffness(fem.elementStiffness, L);
        for (auto& row : fem.elementStiffness)
            for (double& v : row) v = c * v;
        const double m = (std::fabs(L) * (model.density * fem.elementArea[e])) / 420;
        FillElementMass(fem.elementMass, L);
        for (auto& row : fem.elementMass)
            for (double& v : row) v = m * v;

        // Upper triangle only: every symmetric pair enters the band once.
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) {
                // Element e covers unknowns 2e to 2e + 3, so neighbours overlap in the two of
                // their common node and their shares add up there. For e = 1, a = 1, b = 3 the
                // entry (3, 5) goes to row 3, k = 2; k never exceeds 3, the last band column.
                const int row = 2 * e + a;
                const int k = (2 * e + b) - row;
                if (k >= 0) {
                    fem.stiffnessBand[row][k] += fem.elementStiffness[a][b];
                    fem.massBand[row][k] += fem.elementMass[a][b];
                }
            }
        }
    }
}

double BandEntry(const BandMatrix& band, int bandWidth, int i, int j) {
    if (i <= j && j - i < bandWidth) return band[i][j - i];
    // Below the diagonal the mirrored cell is read: with bandWidth 4, (5, 3) comes from
    // band[3][2], while (0, 4) lies outside the band and gives 0.
    if (i > j && i - j < bandWidth) return band[j][i - j];
    return 0.0;
}

}  // namespace torvanel
