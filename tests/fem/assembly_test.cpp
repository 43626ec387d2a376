#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fem/fem_cases.h"
#include "model/read_inputs.h"

namespace torvanel::femtest {
namespace {

// The start-up beam with element 1 (index 0) changed through the form, read and assembled.
class AssemblyTest : public ::testing::Test {
protected:
    void Assemble(const char* firstLengthMm, const char* firstDiameterMm) {
        FillForm(steppedBeams[0], *state);
        state->form.m_lengthText[0] = firstLengthMm;
        state->form.m_diameterText[0] = firstDiameterMm;
        NoControls host;
        SetRunConstants(state->model);
        ReadInputs(host, state->form, state->model);
        ComputeSectionProperties(state->model, fem);
        AssembleBandMatrices(state->model, fem);
    }

    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    AnalysisState& fem = state->analysis;
};

struct SectionCase {
    const char* diameterMm;
    double areaM2;
    double secondMomentM4;
};

class SectionProperties : public AssemblyTest, public ::testing::WithParamInterface<SectionCase> {};

// Hand-computed from π·d²/4 and π·d⁴/64, checked to half a unit of the sixth digit.
TEST_P(SectionProperties, FollowFromTheDiameter) {
    const SectionCase& c = GetParam();
    Assemble("100", c.diameterMm);
    EXPECT_NEAR(fem.elementArea[0], c.areaM2, 0.000005 * c.areaM2);
    EXPECT_NEAR(fem.elementAreaMoment[0], c.secondMomentM4, 0.000005 * c.secondMomentM4);
    // The untouched elements keep the start-up section.
    EXPECT_NEAR(fem.elementArea[1], 3.14159e-4, 0.000005 * 3.14159e-4);
    EXPECT_NEAR(fem.elementAreaMoment[1], 7.85398e-9, 0.000005 * 7.85398e-9);
}

INSTANTIATE_TEST_SUITE_P(Diameters, SectionProperties,
                         ::testing::Values(SectionCase{"60", 2.82743e-3, 6.36173e-7},
                                           SectionCase{"100", 7.85398e-3, 4.90874e-6}));

// L = 0.1 m, d = 0.06 m by hand: c = E·I/L³ = 2.1e11 · 6.36173e-7 / 1e-3 = 1.33596e8 N/m and
// m = ρ·A·L/420 = 7850 · 2.82743e-3 · 0.1 / 420 = 5.28461e-3 kg. At the first node only this
// element contributes, so rows 0 and 1 of both bands are its upper triangle.
TEST_F(AssemblyTest, FirstNodeHoldsTheHandCheckedElement) {
    Assemble("100", "60");
    const double c = 1.33596e8;
    const double m = 5.28461e-3;
    struct Cell {
        int row, k;
        double stiffnessPerC, massPerM;
    };
    const Cell cells[] = {
        {0, 0, 12, 156},    {0, 1, 0.6, 2.2},  {0, 2, -12, 54},     {0, 3, 0.6, -1.3},
        {1, 0, 0.04, 0.04}, {1, 1, -0.6, 1.3}, {1, 2, 0.02, -0.03}, {1, 3, 0, 0},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE(::testing::Message() << "cell [" << cell.row << "][" << cell.k << "]");
        // Half a unit of the sixth digit of c and m, scaled by the entry's factor.
        EXPECT_NEAR(fem.stiffnessBand[cell.row][cell.k], cell.stiffnessPerC * c,
                    std::fabs(cell.stiffnessPerC) * 0.000005 * c);
        EXPECT_NEAR(fem.massBand[cell.row][cell.k], cell.massPerM * m,
                    std::fabs(cell.massPerM) * 0.000005 * m);
    }
}

// A uniform beam: shared nodes collect two equal halves, so their deflection–angle coupling
// cancels exactly and their diagonals are exactly twice the end node's.
TEST_F(AssemblyTest, EqualNeighboursCancelAndDoubleExactly) {
    Assemble("100", "20");
    for (int node = 1; node < 10; ++node) {
        SCOPED_TRACE(::testing::Message() << "node " << node);
        const int w = 2 * node;
        EXPECT_EQ(fem.stiffnessBand[w][1], 0.0);
        EXPECT_EQ(fem.massBand[w][1], 0.0);
        EXPECT_EQ(fem.stiffnessBand[w][0], 2 * fem.stiffnessBand[0][0]);
        EXPECT_EQ(fem.stiffnessBand[w + 1][0], 2 * fem.stiffnessBand[1][0]);
        EXPECT_EQ(fem.massBand[w][0], 2 * fem.massBand[0][0]);
        EXPECT_EQ(fem.massBand[w + 1][0], 2 * fem.massBand[1][0]);
    }
    // The last node mirrors the first: its deflection–angle coupling changes sign.
    EXPECT_EQ(fem.stiffnessBand[20][0], fem.stiffnessBand[0][0]);
    EXPECT_EQ(fem.stiffnessBand[20][1], -fem.stiffnessBand[0][1]);
    EXPECT_EQ(fem.stiffnessBand[21][0], fem.stiffnessBand[1][0]);
    EXPECT_EQ(fem.massBand[20][1], -fem.massBand[0][1]);
}

class BandsAgainstReference : public ::testing::TestWithParam<BeamCase> {};

// The assembled, loaded and supported bands against the textbook matrices in full storage.
TEST_P(BandsAgainstReference, StandForTheSameKAndM) {
    auto state = std::make_unique<ProgramState>();
    PrepareCase(GetParam(), *state);
    AnalysisState& fem = state->analysis;
    ComputeSectionProperties(state->model, fem);
    AssembleBandMatrices(state->model, fem);
    AddNodeMasses(state->model, fem);
    ApplySupports(state->model, fem);

    const ReferenceModel<double> ref = BuildReference(GetParam());
    // Both sides round differently (L³ against |L|·L², the order of the factors), a few
    // units in the last place of an entry's scale; 1e-14 is about 45 of them.
    EXPECT_LT(MaxScaledDifference(DenseFromBand(fem.stiffnessBand, dofs, 4), ref.K), 1e-14);
    EXPECT_LT(MaxScaledDifference(DenseFromBand(fem.massBand, dofs, 4), ref.M), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(SteppedBeams, BandsAgainstReference, ::testing::ValuesIn(steppedBeams),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace torvanel::femtest
