#pragma once

// Beams for the analysis tests, typed into the form like a user would, and an independent
// dense model of the matrices they must produce.

#include <Eigen/Dense>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fem/analysis.h"
#include "run/calculation_run.h"

namespace torvanel::femtest {

// Degrees of freedom of the ten-element beam; the tests never change the model's size.
inline constexpr int dofs = 22;

// A beam as the form holds it: millimetres, kg, kg·m² and the support choice of every node.
struct BeamCase {
    const char* name;
    std::array<double, 10> lengthMm;
    std::array<double, 10> diameterMm;
    std::array<int, 11> supports;
    std::array<double, 11> massKg;
    std::array<double, 11> inertiaKgM2;
};

// Stepped beams with distinct lowest frequencies. Together they put every support code at
// the first, an interior and the last node, and carry added masses and inertias. Every mode
// of every case converges well inside the iteration limit.
extern const std::array<BeamCase, 11> steppedBeams;

// gtest prints the case by its name.
inline std::string CaseName(const BeamCase& beam) { return beam.name; }

// Shortest text that reads back as `value`; independent of the process locale.
std::string NumberText(double value);

// Start-up values, then the case's texts and choices in place of the start-up ones.
void FillForm(const BeamCase& beam, ProgramState& state);

// The whole calculation run for the case (sixteen steps, headless host).
void RunCase(const BeamCase& beam, ProgramState& state);

// Everything a run does before the analysis: start-up, the case's form, run constants and
// the input rules. The analysis steps can then be called one at a time.
void PrepareCase(const BeamCase& beam, ProgramState& state);

// PrepareCase, then the analysis up to the reduced matrix: the state IterateModes starts from.
void ReduceCase(const BeamCase& beam, ProgramState& state);

// The symmetric matrix a band array stands for, order n.
Eigen::MatrixXd DenseFromBand(const BandMatrix& band, int n, int bandWidth);

template <typename Scalar>
using Dense = Eigen::Matrix<Scalar, Eigen::Dynamic, Eigen::Dynamic>;

// K and M after masses and supports, assembled in full storage from the textbook element
// matrices, straight from the case's millimetre values: shares no code with the analysis.
template <typename Scalar>
struct ReferenceModel {
    Dense<Scalar> K;
    Dense<Scalar> M;
};
ReferenceModel<double> BuildReference(const BeamCase& beam);
ReferenceModel<long double> BuildReferenceLong(const BeamCase& beam);

// |a − b| for every entry, over √(|Kᵢᵢ|·|Kⱼⱼ|) of the reference: the scale of entry (i, j) of a
// positive definite matrix whatever the units of its row and column (N/m, N, N·m). Where the
// scale is 0 (the mass of a held degree of freedom) the entries must agree exactly, else the
// result is infinite.
double MaxScaledDifference(const Eigen::MatrixXd& actual, const Eigen::MatrixXd& reference);

// Whether the case's support at `node` holds its deflection or its slope (codes 1 and 3, 2 and
// 3; any other code holds nothing).
bool HoldsDeflection(const BeamCase& beam, int node);
bool HoldsSlope(const BeamCase& beam, int node);

// The degrees of freedom the case's supports leave free, in increasing order.
std::vector<int> FreeDegreesOfFreedom(const BeamCase& beam);

// A fixed generator of design parameters, so that generated designs are the same on every
// machine.
class Designs {
public:
    explicit Designs(std::uint64_t seed) : m_state(seed) {}
    double Uniform(double low, double high) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + (high - low) * static_cast<double>(m_state >> 11) * 0x1.0p-53;
    }
    int Below(int n) { return static_cast<int>(Uniform(0, n)) % n; }

private:
    std::uint64_t m_state;
};

}  // namespace torvanel::femtest
