#include "fem/extended_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fem/beam_elements.h"
#include "fem/extended_assembly.h"
#include "fem/extended_precision.h"
#include "fem/support_codes.h"

namespace torvanel {

namespace {

constexpr int bandRows = extendedSuperDiagonals + 1;

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

std::size_t BandIndex(int i, int j) {
    return Size(extendedSuperDiagonals + i - j) + Size(j) * Size(bandRows);
}

double& BandCell(std::vector<double>& band, int i, int j) { return band[BandIndex(i, j)]; }

// The radial spring of a node with its bearing's share at rest. A design without bearings keeps
// the spring's own bits (a bearing's 0 is not added, which would turn a −0 into +0).
double RadialStiffnessAt(const ExtendedModel& extended, int node) {
    if (Size(node) >= extended.radialStiffness.size()) return 0.0;
    const double spring = extended.radialStiffness[Size(node)];
    const double bearing = extended.bearingRestStiffness[Size(node)];
    return bearing != 0.0 ? spring + bearing : spring;
}

// Calls cell(a, b, i, j) for every entry (a, b) of sub-element s of element e that lands in the
// upper band at free degrees of freedom (i, j): a held degree of freedom has neither row nor
// column.
template <typename Cell>
void ForEachFreeCell(const ExtendedAnalysis& work, int e, int s, Cell&& cell) {
    const int first = 2 * (e * work.subdivision + s);
    for (int a = 0; a < 4; ++a) {
        const int i = work.freeIndex[Size(first + a)];
        if (i < 0) continue;
        for (int b = 0; b < 4; ++b) {
            const int j = work.freeIndex[Size(first + b)];
            if (j < i) continue;  // held (−1) or below the diagonal
            cell(a, b, i, j);
        }
    }
}

// 1. The mesh: its size, node positions and the numbers of the free degrees of freedom.
void BuildMesh(const BeamModel& model, int subdivision, ExtendedAnalysis& work) {
    const int nodes = model.elementCount * subdivision + 1;
    const int dofs = 2 * nodes;
    work.subdivision = subdivision;
    if (nodes != work.meshNodeCount) {
        work.meshNodeCount = nodes;
        work.meshDofCount = dofs;
        work.meshPosition.assign(Size(nodes), 0.0);
        work.freeIndex.assign(Size(dofs), -1);
        work.stiffnessBand.assign(Size(bandRows) * Size(dofs), 0.0);
        work.massBand.assign(Size(bandRows) * Size(dofs), 0.0);
        work.stiffnessLow.assign(Size(bandRows) * Size(dofs), 0.0);
        work.massLow.assign(Size(bandRows) * Size(dofs), 0.0);
        work.meshShape.assign(Size(maxModes) * Size(dofs), 0.0);
        work.solver.reserve(dofs, extendedSuperDiagonals, maxModes);
    }
    double x = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        const double h = model.elementLength[Size(e)] / subdivision;
        for (int s = 0; s < subdivision; ++s) {
            work.meshPosition[Size(e * subdivision + s)] = x + s * h;
        }
        x += model.elementLength[Size(e)];
    }
    work.meshPosition[Size(nodes - 1)] = x;

    int next = 0;
    for (int k = 0; k < nodes; ++k) {
        const bool section = k % subdivision == 0;
        const int code = section ? model.supportType[Size(k / subdivision)] : -1;
        work.freeIndex[Size(2 * k)] = SupportHoldsDeflection(code) ? -1 : next++;
        work.freeIndex[Size(2 * k + 1)] = SupportHoldsSlope(code) ? -1 : next++;
    }
    work.freeDofCount = next;
}

// Error-free transformations of IEEE double arithmetic (round to nearest, no fused multiply-add:
// the core is compiled with -ffp-contract=off): s + e equals a + b exactly (Knuth's TwoSum).
void TwoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// Adds the pair (hi, lo) to the pair (sumHi, sumLo): the sum of a few terms to about 2⁻¹⁰⁶ of
// their magnitudes.
void AddPair(double hi, double lo, double& sumHi, double& sumLo) {
    double s = 0.0;
    double e = 0.0;
    TwoSum(sumHi, hi, s, e);
    sumHi = s;
    sumLo += e + lo;
}

// 2. Element matrices into the bands. A held degree of freedom has neither a row nor a column:
// its stiffness and mass, and any spring or mass on it, leave the problem. The element matrices
// are formed in quadruple precision and each cell is summed as a pair of doubles, the band
// holding the rounded sum and the low band the remainder: a short stiff element's entries
// (10²⁴ N/m) cancel in its rigid-body motions to what soft springs beside it hold (10⁵ N/m), and
// rounded to double they would move the soft modes by up to 10⁻³.
void AssembleMatrices(const BeamModel& model, const ExtendedModel& extended,
                      ExtendedAnalysis& work) {
    std::fill(work.stiffnessBand.begin(), work.stiffnessBand.end(), 0.0);
    std::fill(work.massBand.begin(), work.massBand.end(), 0.0);
    std::fill(work.stiffnessLow.begin(), work.stiffnessLow.end(), 0.0);
    std::fill(work.massLow.begin(), work.massLow.end(), 0.0);
    const double pi = std::atan(1.0) * 4.0;
    const int n = work.subdivision;
    for (int e = 0; e < model.elementCount; ++e) {
        const BeamSection section = ExtendedElementSection(model, extended, e, pi);
        QuadElementMatrix k;
        QuadElementMatrix m;
        const Quad h = Quad(model.elementLength[Size(e)]) / n;
        if (extended.theory == BeamTheory::Timoshenko) {
            TimoshenkoElement(section, h, k, m);
        } else {
            EulerBernoulliElement(section, h, k, m);
        }
        // Each entry as the pair of doubles nearest it: hi + lo to 2⁻¹⁰⁶ of itself.
        double kHi[4][4];
        double kLo[4][4];
        double mHi[4][4];
        double mLo[4][4];
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) {
                kHi[a][b] = static_cast<double>(k[a][b]);
                kLo[a][b] = static_cast<double>(k[a][b] - Quad(kHi[a][b]));
                mHi[a][b] = static_cast<double>(m[a][b]);
                mLo[a][b] = static_cast<double>(m[a][b] - Quad(mHi[a][b]));
            }
        }
        for (int s = 0; s < n; ++s) {
            ForEachFreeCell(work, e, s, [&](int a, int b, int i, int j) {
                const std::size_t cell = BandIndex(i, j);
                AddPair(kHi[a][b], kLo[a][b], work.stiffnessBand[cell], work.stiffnessLow[cell]);
                AddPair(mHi[a][b], mLo[a][b], work.massBand[cell], work.massLow[cell]);
            });
        }
    }
    for (int node = 0; node < model.nodeCount; ++node) {
        const int w = work.freeIndex[Size(2 * node * n)];
        const int theta = work.freeIndex[Size(2 * node * n + 1)];
        const double radial = RadialStiffnessAt(extended, node);
        const double tilting = Size(node) < extended.tiltingStiffness.size()
                                   ? extended.tiltingStiffness[Size(node)]
                                   : 0;
        if (w >= 0) {
            AddPair(radial, 0.0, work.stiffnessBand[BandIndex(w, w)],
                    work.stiffnessLow[BandIndex(w, w)]);
            AddPair(model.nodeMass[Size(node)], 0.0, work.massBand[BandIndex(w, w)],
                    work.massLow[BandIndex(w, w)]);
        }
        if (theta >= 0) {
            AddPair(tilting, 0.0, work.stiffnessBand[BandIndex(theta, theta)],
                    work.stiffnessLow[BandIndex(theta, theta)]);
            AddPair(model.nodeInertia[Size(node)], 0.0, work.massBand[BandIndex(theta, theta)],
                    work.massLow[BandIndex(theta, theta)]);
        }
    }
    // The band the rounded sum, the low band what remains.
    for (std::size_t c = 0; c < work.stiffnessBand.size(); ++c) {
        TwoSum(work.stiffnessBand[c], work.stiffnessLow[c], work.stiffnessBand[c],
               work.stiffnessLow[c]);
        TwoSum(work.massBand[c], work.massLow[c], work.massBand[c], work.massLow[c]);
    }
}

// 3. The lowest modes. M·x = μ·K·x first: its largest μ are the lowest frequencies, and the
// reduction with K's factor resolves them relative to themselves, where K·x = λ·M·x reduced with
// M's would resolve a soft-sprung shaft's rigid-like modes only against its highest eigenvalue
// (the solver's refinement then settles either to the precision of the matrices). When K has no
// Cholesky factor the shaft is not held, and K·x = λ·M·x gives the modes that exist, rigid ones
// at 0 Hz.
void SolveModes(int count, ExtendedAnalysis& work) {
    const double pi = std::atan(1.0) * 4.0;
    BandEigenSolver& solver = work.solver;
    const int n = work.freeDofCount;
    work.modeCount = 0;
    work.relativeAccuracy = 0.0;
    work.stiffnessFactored = true;
    solver.compute(work.massBand.data(), work.massLow.data(), work.stiffnessBand.data(),
                   work.stiffnessLow.data(), n, extendedSuperDiagonals, count,
                   BandEigenSolver::Which::Largest);
    if (solver.info() == BandEigenSolver::Status::NotPositiveDefinite) {
        work.stiffnessFactored = false;
        solver.compute(work.stiffnessBand.data(), work.stiffnessLow.data(), work.massBand.data(),
                       work.massLow.data(), n, extendedSuperDiagonals, count,
                       BandEigenSolver::Which::Smallest);
    }
    if (solver.info() != BandEigenSolver::Status::Success) return;
    // f ∝ μ^(−1/2) or λ^(1/2): half the eigenvalues' relative accuracy, with room for the
    // rounding of the square root.
    work.relativeAccuracy = 0.5 * solver.relativeAccuracy() + 1e-15;

    // Mode p, counted from the lowest frequency, is the solver's pair `index`.
    const int found = solver.eigenvalueCount();
    for (int p = 0; p < found; ++p) {
        const int index = work.stiffnessFactored ? found - 1 - p : p;
        const double value = solver.eigenvalue(index);
        double frequency = 0.0;
        if (work.stiffnessFactored) {
            // μ ≤ 0: a degree of freedom without mass, whose frequency is not finite.
            if (!(value > 0)) break;
            frequency = 1 / (2 * std::sqrt(value) * pi);
        } else {
            frequency = value > 0 ? std::sqrt(value) / (2 * pi) : 0.0;
        }
        if (!std::isfinite(frequency)) break;
        work.frequencyHz[Size(p)] = frequency;
        const double* x = solver.eigenvector(index);
        double* shape = work.meshShape.data() + Size(p) * Size(work.meshDofCount);
        for (int g = 0; g < work.meshDofCount; ++g) {
            const int i = work.freeIndex[Size(g)];
            shape[g] = i >= 0 ? x[i] : 0.0;
        }
        work.modeAccuracy[Size(p)] = work.relativeAccuracy;
        work.modeCount = p + 1;
    }
}

// 4. How far the rounding of the assembled matrices can move each eigenvalue. Rounding changes
// every cell of K by at most a unit roundoff u times a small constant times the sum of the
// magnitudes of the terms summed into it (the entries of the element matrices, springs, node
// masses), and so moves an eigenvalue λ of K·x = λ·M·x by at most, relative and to first order,
//     c·u·( Σ_e |x_e|ᵀ|K_e||x_e| / xᵀKx + Σ_e |x_e|ᵀ|M_e||x_e| / xᵀMx ),
// x the mode's vector. A sum is large against its energy where the element's terms cancel: a
// short stiff element (K_e up to 10²⁴ N/m) that hardly bends in a mode of soft springs keeps its
// energy only through its rigid-body null space, which rounding breaks. Matrices formed and
// summed in double (u = 2⁻⁵³) give bounds of 10⁻³ on the groove at 64 sub-elements, where the
// frequencies moved by 1.1e-3, and of 10⁻⁶ on plain shafts of 16 sub-elements, which they bound
// a thousand times too wide (the roundings do not all add up); the pairs of doubles of the
// assembly bring both below 10⁻¹⁸. The constant covers the roundings of the entries' formulas
// and of the cell sums, with room; an element-wide relative error, as that of the section's area
// in double, only scales the element and moves the eigenvalues by that much at most.
constexpr double assemblyRoundings = 16.0;
// The unit roundoff of the assembly: entries formed in quadruple precision (2⁻¹¹³), kept as pairs
// of doubles (2⁻¹⁰⁶ of each entry) and summed as pairs (2⁻¹⁰⁶ of the terms' magnitudes).
constexpr double pairedRoundoff = 0x1.0p-106;

void ElementMagnitudes(const BeamModel& model, const ExtendedModel& extended, int e,
                       int subdivision, ElementMatrix& k, ElementMatrix& m) {
    const double pi = std::atan(1.0) * 4.0;
    const BeamSection section = ExtendedElementSection(model, extended, e, pi);
    const double h = model.elementLength[Size(e)] / subdivision;
    if (extended.theory == BeamTheory::Timoshenko) {
        TimoshenkoElement(section, h, k, m);
    } else {
        EulerBernoulliElement(section, h, k, m);
    }
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            k[a][b] = std::fabs(k[a][b]);
            m[a][b] = std::fabs(m[a][b]);
        }
    }
}

void BoundAssemblyError(const BeamModel& model, const ExtendedModel& extended, double unit,
                        ExtendedAnalysis& work) {
    const int n = work.subdivision;
    const int dofs = work.meshDofCount;
    std::array<double, maxModes> stiffnessSum{};
    std::array<double, maxModes> massSum{};
    for (int e = 0; e < model.elementCount; ++e) {
        ElementMatrix k;
        ElementMatrix m;
        ElementMagnitudes(model, extended, e, n, k, m);
        for (int s = 0; s < n; ++s) {
            const int first = 2 * (e * n + s);
            for (int p = 0; p < work.modeCount; ++p) {
                const double* x = work.meshShape.data() + Size(p) * Size(dofs) + first;
                double ks = 0.0;
                double ms = 0.0;
                for (int a = 0; a < 4; ++a) {
                    for (int b = 0; b < 4; ++b) {
                        const double xx = std::fabs(x[a] * x[b]);
                        ks += k[a][b] * xx;
                        ms += m[a][b] * xx;
                    }
                }
                stiffnessSum[Size(p)] += ks;
                massSum[Size(p)] += ms;
            }
        }
    }
    for (int node = 0; node < model.nodeCount; ++node) {
        const double radial = RadialStiffnessAt(extended, node);
        const double tilting = Size(node) < extended.tiltingStiffness.size()
                                   ? extended.tiltingStiffness[Size(node)]
                                   : 0;
        for (int p = 0; p < work.modeCount; ++p) {
            const double* x = work.meshShape.data() + Size(p) * Size(dofs) + 2 * node * n;
            stiffnessSum[Size(p)] +=
                std::fabs(radial) * x[0] * x[0] + std::fabs(tilting) * x[1] * x[1];
            massSum[Size(p)] += std::fabs(model.nodeMass[Size(node)]) * x[0] * x[0] +
                                std::fabs(model.nodeInertia[Size(node)]) * x[1] * x[1];
        }
    }
    for (int p = 0; p < work.modeCount; ++p) {
        // The solver scales x to xᵀBx = 1, so the energies are 1 and the eigenvalue.
        const int index = work.stiffnessFactored ? work.solver.eigenvalueCount() - 1 - p : p;
        const double value = work.solver.eigenvalue(index);
        const double stiffnessEnergy = work.stiffnessFactored ? 1.0 : value;
        const double massEnergy = work.stiffnessFactored ? value : 1.0;
        double eigenvalueBound = 0.0;
        // A rigid-body mode (λ = 0 of an unheld shaft) has no relative accuracy to speak of; its
        // frequency is 0 to the matrices' precision.
        if (stiffnessEnergy > 0) eigenvalueBound += stiffnessSum[Size(p)] / stiffnessEnergy;
        if (massEnergy > 0) eigenvalueBound += massSum[Size(p)] / massEnergy;
        eigenvalueBound *= assemblyRoundings * unit;
        // f ∝ λ^(1/2): half the eigenvalue's relative error.
        work.modeAccuracy[Size(p)] += 0.5 * eigenvalueBound;
    }
}

// Mesh degree of freedom of section component c (2j deflection, 2j + 1 angle of node j).
int SectionDof(int c, int subdivision) { return (c / 2) * 2 * subdivision + c % 2; }

// 5. Each shape scaled to unit length over the section nodes' components, with the deflection of
// largest magnitude positive (the angle's, when no section node deflects).
void NormaliseShapes(const BeamModel& model, ExtendedAnalysis& work, RunModes& modes) {
    const int n = work.subdivision;
    const int sectionDofs = 2 * model.nodeCount;
    for (int p = 0; p < work.modeCount; ++p) {
        double* shape = work.meshShape.data() + Size(p) * Size(work.meshDofCount);
        double squares = 0.0;
        for (int c = 0; c < sectionDofs; ++c) {
            const double v = shape[SectionDof(c, n)];
            squares += v * v;
        }
        double largest = 0.0;
        for (int parity = 0; parity < 2 && largest == 0.0; ++parity) {
            for (int c = parity; c < sectionDofs; c += 2) {
                const double v = shape[SectionDof(c, n)];
                if (std::fabs(v) > std::fabs(largest)) largest = v;
            }
        }
        double scale = squares > 0 ? 1 / std::sqrt(squares) : 1.0;
        if (largest < 0) scale = -scale;
        // A held degree of freedom stays exactly +0 under a negative scale, so its table row
        // reads 0.0000 rather than -0.0000.
        for (int g = 0; g < work.meshDofCount; ++g)
            shape[g] = work.freeIndex[Size(g)] >= 0 ? shape[g] * scale : 0.0;
        for (int c = 0; c < sectionDofs; ++c) modes.sectionShape[p][c] = shape[SectionDof(c, n)];
    }
}

}  // namespace

BeamSection ExtendedElementSection(const BeamModel& model, const ExtendedModel& extended, int e,
                                   double pi) {
    const double bore =
        Size(e) < extended.boreDiameter.size() ? extended.boreDiameter[Size(e)] : 0.0;
    return AnnulusSection(model.elementDiameter[Size(e)], bore, extended.youngsModulus,
                          extended.density, extended.poissonRatio, pi);
}

void AddSubElement(const ExtendedAnalysis& work, int e, int s, const ElementMatrix& matrix,
                   std::vector<double>& band) {
    ForEachFreeCell(work, e, s,
                    [&](int a, int b, int i, int j) { BandCell(band, i, j) += matrix[a][b]; });
}

double ExtendedBandEntry(const std::vector<double>& band, int i, int j) {
    if (i > j) std::swap(i, j);
    if (j - i > extendedSuperDiagonals) return 0.0;
    return band[Size(extendedSuperDiagonals + i - j) + Size(j) * Size(bandRows)];
}

void AssembleExtendedModel(const BeamModel& model, const ExtendedModel& extended,
                           ExtendedAnalysis& work) {
    BuildMesh(model, std::clamp(extended.subdivision, minSubdivision, maxSubdivision), work);
    AssembleMatrices(model, extended, work);
}

void RunExtendedAnalysis(const BeamModel& model, const ExtendedModel& extended,
                         ExtendedAnalysis& work, RunModes& modes) {
    const int subdivision = std::clamp(extended.subdivision, minSubdivision, maxSubdivision);
    const int count = std::clamp(extended.modes, minModes, maxModes);
    BuildMesh(model, subdivision, work);
    AssembleMatrices(model, extended, work);
    work.frequencyHz.fill(0.0);
    work.modeAccuracy.fill(0.0);
    SolveModes(count, work);
    BoundAssemblyError(model, extended, pairedRoundoff, work);
    for (int p = 0; p < work.modeCount; ++p)
        work.relativeAccuracy = std::max(work.relativeAccuracy, work.modeAccuracy[Size(p)]);

    modes.solvedDirectly = true;
    modes.modeCount = work.modeCount;
    modes.relativeAccuracy = work.relativeAccuracy;
    modes.modeRelativeAccuracy = work.modeAccuracy;
    modes.frequencyHz.fill(0.0);
    modes.iterationCount.fill(0);
    for (auto& row : modes.sectionShape)
        for (double& v : row) v = 0.0;
    for (int p = 0; p < work.modeCount; ++p) modes.frequencyHz[Size(p)] = work.frequencyHz[Size(p)];
    NormaliseShapes(model, work, modes);
}

}  // namespace torvanel
