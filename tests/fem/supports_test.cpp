#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fem/fem_cases.h"

namespace torvanel::femtest {
namespace {

// A stepped beam read through the form and assembled; the support and mass steps follow in
// the tests.
class SupportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareCase(steppedBeams[2], *state);
        ComputeSectionProperties(state->model, fem);
        AssembleBandMatrices(state->model, fem);
    }

    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    BeamModel& model = state->model;
    AnalysisState& fem = state->analysis;
};

using Cells = std::vector<std::pair<int, int>>;

struct HoldCase {
    const char* name;
    int node;
    int code;
    Cells cleared;  // band cells [row][k] the support must clear
};

class HeldDegreesOfFreedom : public SupportsTest, public ::testing::WithParamInterface<HoldCase> {};

// Every stiffness and mass cell inside the matrix gets its own non-zero value, so that each
// cell the rule clears, and each one it must leave alone, can be seen; cells outside the matrix
// are 0. A held degree of freedom loses the same cells of both matrices, and its mass diagonal
// too: the stiffness keeps its diagonal so that the factorisation stays positive definite.
TEST_P(HeldDegreesOfFreedom, ClearExactlyTheirRowAndColumn) {
    const HoldCase& c = GetParam();
    for (int r = 0; r < dofs; ++r) {
        for (int k = 0; k < 4; ++k) {
            fem.stiffnessBand[r][k] = r + k < dofs ? 1000 + 10 * r + k : 0;
            fem.massBand[r][k] = r + k < dofs ? 2000 + 10 * r + k : 0;
        }
    }
    BandMatrix stiffnessBefore;
    BandMatrix massBefore;
    std::memcpy(stiffnessBefore, fem.stiffnessBand, sizeof(BandMatrix));
    std::memcpy(massBefore, fem.massBand, sizeof(BandMatrix));
    model.supportType.fill(0);
    model.supportType[c.node] = c.code;

    ApplySupports(model, fem);

    const std::set<std::pair<int, int>> cleared(c.cleared.begin(), c.cleared.end());
    std::set<std::pair<int, int>> massCleared = cleared;
    if (c.code == 1 || c.code == 3) massCleared.insert({2 * c.node, 0});
    if (c.code == 2 || c.code == 3) massCleared.insert({2 * c.node + 1, 0});
    for (int r = 0; r < maxDof; ++r) {
        for (int k = 0; k < 4; ++k) {
            const double stiffness = cleared.count({r, k}) ? 0.0 : stiffnessBefore[r][k];
            const double mass = massCleared.count({r, k}) ? 0.0 : massBefore[r][k];
            EXPECT_EQ(fem.stiffnessBand[r][k], stiffness) << "stiffness [" << r << "][" << k << "]";
            EXPECT_EQ(fem.massBand[r][k], mass) << "mass [" << r << "][" << k << "]";
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, HeldDegreesOfFreedom, ::testing::Values(
    HoldCase{"DeflectionFirstNode",   0, 1, {{0, 1}, {0, 2}, {0, 3}}},
    HoldCase{"DeflectionSecondNode",  1, 1, {{2, 1}, {2, 2}, {2, 3}, {1, 1}, {0, 2}}},
    HoldCase{"DeflectionMiddleNode",  5, 1, {{10, 1}, {10, 2}, {10, 3}, {9, 1}, {8, 2}, {7, 3}}},
    HoldCase{"DeflectionLastNode",   10, 1, {{20, 1}, {19, 1}, {18, 2}, {17, 3}}},
    HoldCase{"SlopeFirstNode",        0, 2, {{1, 1}, {1, 2}, {1, 3}, {0, 1}}},
    HoldCase{"SlopeMiddleNode",       5, 2, {{11, 1}, {11, 2}, {11, 3}, {10, 1}, {9, 2}, {8, 3}}},
    HoldCase{"SlopeLastNode",        10, 2, {{20, 1}, {19, 2}, {18, 3}}},
    HoldCase{"FixedFirstNode",        0, 3, {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}}},
    HoldCase{"FixedMiddleNode",       5, 3, {{10, 1}, {10, 2}, {10, 3}, {9, 1}, {8, 2}, {7, 3},
                                             {11, 1}, {11, 2}, {11, 3}, {9, 2}, {8, 3}}},
    HoldCase{"FixedLastNode",        10, 3, {{20, 1}, {19, 1}, {18, 2}, {17, 3}, {19, 2}, {18, 3}}},
    HoldCase{"FreeMiddleNode",        5, 0, {}},
    HoldCase{"UncheckedFirstNode",    0, -1, {}},
    HoldCase{"UncheckedLastNode",    10, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Every node at once, on the real matrices with masses added everywhere: a held degree of
// freedom keeps its assembled stiffness diagonal (not a penalty or a unit value) and nothing
// else, and its added mass goes with its element mass.
TEST_F(SupportsTest, FixedNodesKeepOnlyTheirStiffnessDiagonals) {
    model.supportType.fill(3);
    model.nodeMass.fill(2.5);
    model.nodeInertia.fill(0.125);
    AddNodeMasses(model, fem);
    BandMatrix stiffnessBefore;
    std::memcpy(stiffnessBefore, fem.stiffnessBand, sizeof(BandMatrix));

    ApplySupports(model, fem);

    for (int r = 0; r < dofs; ++r) {
        EXPECT_EQ(fem.stiffnessBand[r][0], stiffnessBefore[r][0]) << "row " << r;
        for (int k = 1; k < 4; ++k) EXPECT_EQ(fem.stiffnessBand[r][k], 0.0) << "row " << r;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(fem.massBand[r][k], 0.0) << "row " << r;
    }
}

struct MassCase {
    const char* name;
    int node;
    int code;
    double massKg;
    double inertiaKgM2;
};

class AddedMasses : public SupportsTest, public ::testing::WithParamInterface<MassCase> {};

// An added mass or inertia lands on its own diagonal cell only, whatever the node's support
// (a held one is taken out again with the whole degree of freedom by ApplySupports). Zero
// changes nothing.
TEST_P(AddedMasses, TouchOnlyTheirDiagonalCells) {
    const MassCase& c = GetParam();
    model.supportType.fill(0);
    model.supportType[c.node] = c.code;
    BandMatrix assembled;
    BandMatrix stiffnessBefore;
    std::memcpy(assembled, fem.massBand, sizeof(BandMatrix));
    std::memcpy(stiffnessBefore, fem.stiffnessBand, sizeof(BandMatrix));
    model.nodeMass.fill(0.0);
    model.nodeInertia.fill(0.0);
    model.nodeMass[c.node] = c.massKg;
    model.nodeInertia[c.node] = c.inertiaKgM2;

    AddNodeMasses(model, fem);

    for (int r = 0; r < maxDof; ++r) {
        for (int k = 0; k < 4; ++k) {
            double expected = assembled[r][k];
            if (k == 0 && r == 2 * c.node) expected += c.massKg;
            if (k == 0 && r == 2 * c.node + 1) expected += c.inertiaKgM2;
            EXPECT_EQ(fem.massBand[r][k], expected) << "cell [" << r << "][" << k << "]";
        }
    }
    EXPECT_EQ(std::memcmp(stiffnessBefore, fem.stiffnessBand, sizeof(BandMatrix)), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Nodes, AddedMasses, ::testing::Values(
    MassCase{"FirstNodeFree",        0,  0, 5.0, 0.2},
    MassCase{"MassOnly",             5,  0, 5.0, 0.0},
    MassCase{"LastNodeInertiaOnly", 10,  0, 0.0, 0.2},
    MassCase{"Nothing",              3,  0, 0.0, 0.0},
    MassCase{"UncheckedNode",        6, -1, 5.0, 0.2},
    MassCase{"FixedNode",           10,  3, 5.0, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace torvanel::femtest
