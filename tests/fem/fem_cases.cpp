/*
 * Supplies a set of stepped beams and the helpers that drive the analysis with them. A beam goes
 * as text into the input form, and from there either through a whole run or through the analysis
 * steps one by one, with all results left in the caller's ProgramState. Separately, the same
 * beam's numbers go straight into a dense stiffness and mass matrix pair, which serves as the
 * yardstick. Band results are unfolded to full storage so that the two sides can be compared entry
 * by entry.
 */
#include "fem/fem_cases.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "model/beam_model.h"
#include "model/read_inputs.h"

namespace torvanel::femtest {

// clang-format off
const std::array<BeamCase, 11> steppedBeams{{
    {"StartupBeam",
     {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
     { 20,  20,  20,  20,  20,  20,  20,  20,  20,  20},
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     {}, {}},
    {"UniformCantilever",
     {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
     { 50,  50,  50,  50,  50,  50,  50,  50,  50,  50},
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {}, {}},
    {"SteppedShaftOnEndBearings",
     { 60,  80, 100, 120, 150, 140, 110,  90,  70,  50},
     { 30,  40,  50,  60,  70,  65,  55,  45,  35,  25},
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0.02, 0, 0, 0, 0, 0, 0}},
    {"ClampedBothEndsWithMasses",
     { 90,  90, 120,  60,  75, 130, 100,  80, 110,  95},
     { 40,  45,  45,  55,  60,  60,  50,  40,  40,  35},
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
     {0, 0, 0, 2.5, 0, 0, 0, 8, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0.05, 0, 0, 0}},
    {"OverhangOnInteriorBearings",
     { 70,  85, 100, 100, 120, 120, 100, 100,  85,  60},
     { 25,  30,  40,  40,  50,  50,  40,  40,  30,  20},
     {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
     {1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.01}},
    {"GuidedEndsOnInteriorBearings",
     {110,  90, 100,  80, 120, 100,  90, 130,  70, 110},
     { 35,  35,  40,  45,  45,  50,  45,  40,  30,  30},
     {2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2},
     {0, 0, 0, 0, 0, 1.2, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ClampedInteriorNodeUncheckedEnd",
     { 60,  70,  80,  90, 100, 110, 120, 130, 140, 150},
     { 20,  25,  30,  35,  40,  40,  35,  30,  25,  20},
     {-1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0},
     {0.8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4},
     {0.002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ProppedWithInteriorSlopeSupport",
     {100, 100, 120,  80, 100, 150,  50, 100, 100, 100},
     { 60,  55,  50,  50,  45,  45,  40,  40,  35,  30},
     {3, 0, 0, -1, 0, 0, 2, 0, 0, 0, 1},
     {0, 0, 4, 0, 0, 0, 0, 0, 0, 6, 0},
     {0, 0, 0, 0, 0, 0, 0.03, 0, 0, 0, 0}},
    {"RotorsOnLongShaft",
     {150, 200, 250, 250, 200, 150, 180, 220, 240, 160},
     { 30,  30,  35,  40,  40,  35,  35,  30,  30,  25},
     {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
     {6, 0, 0, 12, 0, 0, 0, 9, 0, 0, 4},
     {0.05, 0, 0, 0.3, 0, 0, 0, 0.2, 0, 0, 0.02}},
    // Two shafts on which supports that kept their mass moved visibly: a long element at the
    // clamp, and short elements between long ones on end bearings.
    {"CantileverLongRootElement",
     {500,  50,  50,  50,  50,  50,  50,  50,  50,  50},
     { 30,  30,  30,  30,  30,  30,  30,  30,  30,  30},
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {}, {}},
    {"EndBearingsShortMiddleElements",
     {400,  10,  10,  10,  10,  10,  10,  10,  10, 400},
     { 20,  20,  20,  20,  20,  20,  20,  20,  20,  20},
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
     {}, {}},
}};
// clang-format on

std::string NumberText(double value) {
    char buffer[64];
    // The shortest round-trip form of a double takes at most 24 characters, so 64 always suffice
    // and the error code needs no check.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the string's length.
    return std::string(buffer, result.ptr);
}

// Works on a used state as well as a fresh one, because every length, diameter, support, mass and
// inertia entry is written on each call. The start-up call has to come first, or its values would
// replace the case's.
void FillForm(const BeamCase& beam, ProgramState& state) {
    InitialiseProgram(state);
    InputForm& form = state.form;
    for (int e = 0; e < 10; ++e) {
        form.m_lengthText[e] = NumberText(beam.lengthMm[e]);
        form.m_diameterText[e] = NumberText(beam.diameterMm[e]);
    }
    for (int j = 0; j < 11; ++j) {
        form.m_supportChoice[j] = beam.supports[j];
        // A case that gives {} for its masses has zeros here, so the field receives the text "0"
        // and not an empty text.
        form.m_massText[j] = NumberText(beam.massKg[j]);
        form.m_inertiaText[j] = NumberText(beam.inertiaKgM2[j]);
    }
}

void RunCase(const BeamCase& beam, ProgramState& state) {
    FillForm(beam, state);
    HeadlessHost host;
    RunCalculation(state, host);
}

void PrepareCase(const BeamCase& beam, ProgramState& state) {
    FillForm(beam, state);
    NoControls host;
    SetRunConstants(state.model);
    ReadInputs(host, state.form, state.model);
}

// The order of the steps matters. Masses go in before the supports, so that a mass on a held
// degree of freedom is cleared with the rest of its row. The supports go in before the
// factorisation, because an unsupported beam can move as a rigid body and its stiffness matrix is
// singular.
void ReduceCase(const BeamCase& beam, ProgramState& state) {
    PrepareCase(beam, state);
    BeamModel& model = state.model;
    AnalysisState& fem = state.analysis;
    ComputeSectionProperties(model, fem);
    AssembleBandMatrices(model, fem);
    AddNodeMasses(model, fem);
    ApplySupports(model, fem);
    FactorStiffnessBand(model, fem);
    BuildReducedMatrix(model, fem);
}

Eigen::MatrixXd DenseFromBand(const BandMatrix& band, int n, int bandWidth) {
    Eigen::MatrixXd full = Eigen::MatrixXd::Zero(n, n);
    for (int r = 0; r < n; ++r) {
        // Cell k of row r is entry (r, r + k), so k = 0 is the diagonal. The second condition
        // skips band cells beyond the last column: with n = 22, row 20 uses only k = 0 and 1.
        for (int k = 0; k < bandWidth && r + k < n; ++k) {
            full(r, r + k) = band[r][k];
            full(r + k, r) = band[r][k];
        }
    }
    return full;
}

namespace {

template <typename Scalar>
ReferenceModel<Scalar> Build(const BeamCase& beam) {
    // One N/mm² is 1e6 N/m², which makes this 2.1e11 N/m²; everything below is in metres,
    // kilograms and newtons.
    const Scalar E = Scalar(210000) * 1000000;  // 210000 N/mm², as the window states it
    const Scalar rho = 7850;                    // kg/m³
    const Scalar pi = std::numbers::pi_v<Scalar>;
    ReferenceModel<Scalar> ref{Dense<Scalar>::Zero(dofs, dofs), Dense<Scalar>::Zero(dofs, dofs)};
    for (int e = 0; e < 10; ++e) {
        // Converting before the division makes the quotient round in Scalar, so the long double
        // model does not inherit a double's rounding: 100 mm becomes 0.1 to the full precision of
        // Scalar.
        const Scalar L = Scalar(beam.lengthMm[e]) / 1000;
        const Scalar d = Scalar(beam.diameterMm[e]) / 1000;
        const Scalar area = pi * d * d / 4;
        const Scalar secondMoment = pi * std::pow(d, 4) / 64;
        const Scalar EI = E * secondMoment;
        Eigen::Matrix<Scalar, 4, 4> k;
        k << 12, 6 * L, -12, 6 * L,               //
            6 * L, 4 * L * L, -6 * L, 2 * L * L,  //
            -12, -6 * L, 12, -6 * L,              //
            6 * L, 2 * L * L, -6 * L, 4 * L * L;
        Eigen::Matrix<Scalar, 4, 4> m;
        m << 156, 22 * L, 54, -13 * L,              //
            22 * L, 4 * L * L, 13 * L, -3 * L * L,  //
            54, 13 * L, 156, -22 * L,               //
            -13 * L, -3 * L * L, -22 * L, 4 * L * L;
        // Node j owns row 2j for deflection and 2j + 1 for slope, so element e covers rows 2e to
        // 2e + 3. Neighbours overlap in the two rows of their common node, hence the adding:
        // elements 4 (rows 8 to 11) and 5 (rows 10 to 13) both contribute to rows 10 and 11.
        ref.K.template block<4, 4>(2 * e, 2 * e) += EI / (L * L * L) * k;
        // The four deflection entries 156 + 54 + 54 + 156 add up to 420, so dividing by 420 gives
        // the element exactly its mass rho * area * L in a rigid translation.
        ref.M.template block<4, 4>(2 * e, 2 * e) += rho * area * L / 420 * m;
    }
    for (int j = 0; j < 11; ++j) {
        ref.M(2 * j, 2 * j) += Scalar(beam.massKg[j]);
        ref.M(2 * j + 1, 2 * j + 1) += Scalar(beam.inertiaKgM2[j]);
    }
    // A held degree of freedom loses its stiffness couplings but keeps its own diagonal
    // stiffness, and loses all of its mass, an added mass or inertia included: it rests on the
    // support.
    auto hold = [&ref](int dof) {
        // Saved first because clearing the row wipes the diagonal too.
        const Scalar diagonal = ref.K(dof, dof);
        ref.K.row(dof).setZero();
        ref.K.col(dof).setZero();
        ref.K(dof, dof) = diagonal;
        ref.M.row(dof).setZero();
        ref.M.col(dof).setZero();
    };
    // Runs after the element and added masses are summed; anything added later would put mass back
    // on a held row. The order of the holds is free, since each one leaves the other diagonals
    // alone.
    for (int j = 0; j < 11; ++j) {
        if (HoldsDeflection(beam, j)) hold(2 * j);
        if (HoldsSlope(beam, j)) hold(2 * j + 1);
    }
    return ref;
}

}  // namespace

ReferenceModel<double> BuildReference(const BeamCase& beam) { return Build<double>(beam); }
// Same formulas in long double, so where that type is wider than double the reference carries less
// rounding error of its own.
ReferenceModel<long double> BuildReferenceLong(const BeamCase& beam) {
    return Build<long double>(beam);
}

double MaxScaledDifference(const Eigen::MatrixXd& actual, const Eigen::MatrixXd& reference) {
    double worst = 0.0;
    for (int i = 0; i < reference.rows(); ++i) {
        for (int j = 0; j < reference.cols(); ++j) {
            // With reference diagonals 4 and 9 the scale is 6, so a difference of 0.3 counts as
            // 0.05.
            const double scale = std::sqrt(std::fabs(reference(i, i) * reference(j, j)));
            const double difference = std::fabs(actual(i, j) - reference(i, j));
            if (scale == 0.0) {
                // Dividing by this scale would turn an exact match into 0/0, so equality is tested
                // instead.
                if (difference != 0.0) return INFINITY;
            } else {
                worst = std::max(worst, difference / scale);
            }
        }
    }
    return worst;
}

bool HoldsDeflection(const BeamCase& beam, int node) {
    return beam.supports[node] == 1 || beam.supports[node] == 3;
}

bool HoldsSlope(const BeamCase& beam, int node) {
    return beam.supports[node] == 2 || beam.supports[node] == 3;
}

// A clamp at node 0 alone removes 0 and 1 and leaves the twenty entries 2 to 21. Uses the same two
// predicates as the reference model, so the list names exactly the rows that were not held there.
std::vector<int> FreeDegreesOfFreedom(const BeamCase& beam) {
    std::vector<int> free;
    for (int j = 0; j < 11; ++j) {
        if (!HoldsDeflection(beam, j)) free.push_back(2 * j);
        if (!HoldsSlope(beam, j)) free.push_back(2 * j + 1);
    }
    return free;
}

}  // namespace torvanel::femtest
