// The static deflection against closed forms of beams under their own weight (simply supported,
// cantilever, continuous over three supports, both theories), point loads and moments against
// the beam tables with the signs of both planes, and the equilibrium of reactions and loads on
// generated rotors with springs, bearings with cross-coupling, discs, loads and moments.

#include "statics/static_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bearings/bearing_rotor.h"
#include "fem/beam_elements.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using Edit = std::function<void(InputForm&)>;

const double pi = std::atan(1.0) * 4.0;

// A design run through the calculation, its bearings read, and its statics on demand.
struct Rotor : test::BearingRotor {
    using BearingRotor::BearingRotor;

    StaticResult Statics(const std::vector<StaticLoad>& loads = {}) const {
        StaticWork work;
        StaticResult result;
        ComputeStatics(state->model, state->extended, bearings, loads, work, result);
        return result;
    }
};

// A uniform steel shaft of `sections` equal sections over 1 m, Ø 40 mm, four sub-elements each.
constexpr double length = 1.0;
constexpr double diameter = 0.04;
const double area = pi * diameter * diameter / 4;
const double ei = 210e9 * pi * std::pow(diameter, 4) / 64;
const double q = 7850 * area * standardGravity;  // N/m
const double kappaGA = CowperShearCoefficient(0.3, 0.0) * 210e9 / (2 * 1.3) * area;

Edit Uniform(int sections, const std::vector<int>& supports, BeamTheory theory) {
    return [=](InputForm& form) {
        for (int e = 0; e < sections; ++e) {
            form.m_lengthText[e] = PlainNumberText(1000.0 / sections);
            form.m_diameterText[e] = "40";
        }
        form.m_supportChoice = supports;
        form.m_modelOptions.subdivision = 4;
        form.m_modelOptions.theory = theory;
    };
}

// Each row: the supports, the node whose deflection and the closed forms (Euler–Bernoulli and
// the shear term Timoshenko adds), the reactions by node, the largest moment and where.
struct ClosedForm {
    const char* name;
    int sections;
    std::vector<int> supports;
    int node;             // counted from 0
    double deflectionEb;  // m, −y
    double deflectionShear;
    std::vector<double> reactions;  // N, +y, at the supports in node order
    double maxMoment;
    double maxMomentAt;
};

std::vector<ClosedForm> ClosedForms() {
    const double l = length;
    // clang-format off
    return {
        // 5qL⁴/384EI and qL²/(8κGA) at mid-span, qL/2 at each end, qL²/8 at the middle.
        {"simply supported", 2, {1, 0, 1}, 1, 5 * q * std::pow(l, 4) / (384 * ei),
         q * l * l / (8 * kappaGA), {q * l / 2, q * l / 2}, q * l * l / 8, l / 2},
        // qL⁴/8EI and qL²/(2κGA) at the free end, qL and qL²/2 at the clamp.
        {"cantilever", 1, {3, 0}, 1, q * std::pow(l, 4) / (8 * ei), q * l * l / (2 * kappaGA),
         {q * l}, q * l * l / 2, 0.0},
        // Two spans of L/2 on three supports: 3qa/8, 10qa/8, 3qa/8 (a = L/2), the middle moment
        // qa²/8, and qa⁴/192EI at each span's middle (the propped cantilever's), Euler–Bernoulli
        // only (the shear term is not that of a single span).
        {"three supports", 4, {1, 0, 1, 0, 1}, 1, q * std::pow(l / 2, 4) / (192 * ei), 0.0,
         {3 * q * l / 16, 10 * q * l / 16, 3 * q * l / 16}, q * l * l / 32, l / 2},
    };
    // clang-format on
}

// Euler–Bernoulli's and the Timoshenko element are exact at the nodes for a uniform load with
// consistent nodal loads, so the closed forms hold to round-off.
TEST(Statics, SelfWeightMatchesTheBeamClosedForms) {
    for (const ClosedForm& c : ClosedForms()) {
        for (const BeamTheory theory : {BeamTheory::EulerBernoulli, BeamTheory::Timoshenko}) {
            if (theory == BeamTheory::Timoshenko && c.deflectionShear == 0.0) continue;
            SCOPED_TRACE(std::string(c.name) +
                         (theory == BeamTheory::Timoshenko ? " Timoshenko" : " Euler-Bernoulli"));
            const Rotor rotor(c.sections, Uniform(c.sections, c.supports, theory));
            const StaticResult r = rotor.Statics();
            ASSERT_TRUE(r.held);
            const double expected =
                c.deflectionEb + (theory == BeamTheory::Timoshenko ? c.deflectionShear : 0.0);
            EXPECT_NEAR(-r.nodes[c.node].y / expected, 1.0, 1e-10);
            EXPECT_EQ(r.nodes[c.node].x, 0.0);
            ASSERT_EQ(r.reactions.size(), c.reactions.size());
            for (std::size_t i = 0; i < c.reactions.size(); ++i) {
                EXPECT_EQ(r.reactions[i].kind, ReactionKind::Support);
                EXPECT_NEAR(r.reactions[i].fy / c.reactions[i], 1.0, 1e-10);
                EXPECT_EQ(r.reactions[i].fx, 0.0);
            }
            EXPECT_NEAR(r.maxBendingMoment / c.maxMoment, 1.0, 1e-9);
            EXPECT_NEAR(r.maxBendingMomentAt, c.maxMomentAt, 1e-6);
        }
    }
}

// The largest moment of a simply supported span lies inside a sub-element when the mesh has no
// node at mid-span: recovered from the sub-element's end actions and its weight, qL²/8 at L/2.
TEST(Statics, LargestMomentInsideASubElement) {
    for (const int subdivision : {1, 3}) {
        SCOPED_TRACE("subdivision " + std::to_string(subdivision));
        const Rotor rotor(1, [subdivision](InputForm& form) {
            Uniform(1, {1, 1}, BeamTheory::EulerBernoulli)(form);
            form.m_modelOptions.subdivision = subdivision;
        });
        const StaticResult r = rotor.Statics();
        ASSERT_TRUE(r.held);
        EXPECT_NEAR(r.maxBendingMoment / (q * length * length / 8), 1.0, 1e-12);
        EXPECT_NEAR(r.maxBendingMomentAt, length / 2, 1e-9);
        EXPECT_LT(r.nodes[0].bendingMoment, 1e-12 * q * length * length);
        EXPECT_NEAR(r.nodes[0].shearForce / (q * length / 2), 1.0, 1e-12);
    }
    // With an end moment of qL²/8 that adds to the sag (M2 = +qL²/8 on θy, so mx = −qL²/8) the
    // moment q·s(L − s)/2 + (qL²/8)·s/L is largest off the grid points, 25qL²/128 at 5L/8.
    const Rotor rotor(1, [](InputForm& form) {
        Uniform(1, {1, 1}, BeamTheory::EulerBernoulli)(form);
        form.m_modelOptions.subdivision = 1;
    });
    const StaticResult r = rotor.Statics({{1, 0, 0, -q * length * length / 8, 0}});
    ASSERT_TRUE(r.held);
    EXPECT_NEAR(r.maxBendingMoment / (25 * q * length * length / 128), 1.0, 1e-12);
    EXPECT_NEAR(r.maxBendingMomentAt, 5 * length / 8, 1e-9);
}

// A point force at mid-span in x (PL³/48EI, P/2 at each end) and end moments about each axis
// (slope ML/3EI at the loaded end of a simply supported beam): each in its plane, with the signs
// of the right-handed axes. The shaft is made nearly weightless so that only the loads act.
TEST(Statics, PointForcesAndMomentsActInTheirPlanes) {
    const Rotor rotor(2, [](InputForm& form) {
        Uniform(2, {1, 0, 1}, BeamTheory::EulerBernoulli)(form);
        form.m_modelOptions.densityText = "0.000000000001";
    });
    constexpr double force = 1000.0;  // N
    constexpr double moment = 50.0;   // N·m
    const StaticResult r = rotor.Statics({{1, force, 0, 0, 0}, {2, 0, 0, moment, 2 * moment}});
    ASSERT_TRUE(r.held);
    // PL³/48EI up, and the end moment's −M'L²/16EI (it turns the end up, the middle down).
    const double l2 = length * length;
    EXPECT_NEAR(r.nodes[1].x / (force * l2 * length / (48 * ei) - 2 * moment * l2 / (16 * ei)), 1.0,
                1e-9);
    // my = 2M about +y turns x up along z at node 3: +2ML/3EI, the force −PL²/16EI there.
    const double slope = moment * length / (3 * ei);
    EXPECT_NEAR(r.nodes[2].slopeX / (2 * slope - force * l2 / (16 * ei)), 1.0, 1e-9);
    // mx = M about +x turns y down along z: −ML/3EI.
    EXPECT_NEAR(r.nodes[2].slopeY / -slope, 1.0, 1e-9);
    ASSERT_EQ(r.reactions.size(), 2u);
    EXPECT_NEAR(r.reactions[0].fx, -force / 2 + 2 * moment / length, 1e-9);
    EXPECT_NEAR(r.reactions[1].fx, -force / 2 - 2 * moment / length, 1e-9);
    EXPECT_NEAR(r.reactions[0].fy, -moment / length, 1e-9);
    EXPECT_NEAR(r.reactions[1].fy, moment / length, 1e-9);
}

// A bearing acts at rest with its table's first row, whatever speed that row names: the same
// rotor on constant coefficients of that row gives the same bits; the later rows play no part.
TEST(Statics, BearingTableActsWithItsFirstRow) {
    const auto rotor = [](bool table) {
        return Rotor(2, [table](InputForm& form) {
            Uniform(2, {0, 0, 0}, BeamTheory::EulerBernoulli)(form);
            BearingText first;
            first.node = 1;
            first.rows[0].coefficientText = {"30000", "800", "-500", "60000", "5", "0", "0", "5"};
            BearingText second = first;
            second.node = 3;
            if (table) {
                second.table = true;
                second.rows[0].speedText = "1500";
                second.rows.push_back(second.rows[0]);
                second.rows[1].speedText = "6000";
                second.rows[1].coefficientText[0] = "90000";
                second.rows[1].coefficientText[3] = "10000";
            }
            form.m_modelOptions.bearings = {first, second};
        });
    };
    const StaticResult constant = rotor(false).Statics();
    const StaticResult table = rotor(true).Statics();
    ASSERT_TRUE(constant.held);
    ASSERT_TRUE(table.held);
    for (std::size_t j = 0; j < constant.nodes.size(); ++j) {
        EXPECT_EQ(table.nodes[j].x, constant.nodes[j].x);
        EXPECT_EQ(table.nodes[j].y, constant.nodes[j].y);
    }
    // The cross-coupling moves the shaft sideways under its weight alone.
    EXPECT_NE(constant.nodes[1].x, 0.0);
}

TEST(Statics, ShaftThatIsNotHeldHasNoResult) {
    Rotor rotor(2, Uniform(2, {1, 0, 1}, BeamTheory::EulerBernoulli));
    ASSERT_TRUE(rotor.Statics().held);
    rotor.state->model.supportType[0] = static_cast<int>(SupportType::Free);
    const StaticResult r = rotor.Statics();
    EXPECT_FALSE(r.held);
    EXPECT_TRUE(r.nodes.empty());
}

// Generated rotors of any count of sections: bores, discs, springs, bearings with cross-coupling
// and speed tables, point loads and moments. The reactions and the loads add up to zero in both
// directions to 1e-12 of the loads, the weight being the shaft's ρ·A·L·g and the discs' m·g as
// computed here; and, where nothing holds a rotation, their moments about node 1 too.
TEST(Statics, ReactionsBalanceTheLoadsOnGeneratedRotors) {
    std::mt19937 random(2804);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    for (int design = 0; design < 40; ++design) {
        const int sections = 1 + static_cast<int>(random() % 14);
        const bool momentFree = design % 2 == 0;
        std::vector<double> lengthMm(sections), outer(sections), bore(sections);
        std::vector<double> massKg(sections + 1);
        std::vector<StaticLoad> loads;
        Rotor rotor(sections, [&](InputForm& form) {
            form.m_modelOptions.theory =
                design % 3 == 0 ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
            form.m_modelOptions.subdivision = 1 + static_cast<int>(random() % 5);
            for (int e = 0; e < sections; ++e) {
                lengthMm[e] = uniform(20, 300);
                outer[e] = uniform(20, 120);
                bore[e] = random() % 3 == 0 ? outer[e] * uniform(0.1, 0.8) : 0.0;
                form.m_lengthText[e] = PlainNumberText(lengthMm[e]);
                form.m_diameterText[e] = PlainNumberText(outer[e]);
                form.m_modelOptions.boreText[e] = PlainNumberText(bore[e]);
            }
            for (int j = 0; j <= sections; ++j) {
                form.m_supportChoice[j] = 0;
                massKg[j] = random() % 3 == 0 ? uniform(1, 80) : 0.0;
                form.m_massText[j] = PlainNumberText(massKg[j]);
                if (random() % 4 == 0)
                    form.m_modelOptions.radialStiffnessText[j] = PlainNumberText(uniform(1e3, 1e6));
                if (!momentFree && random() % 4 == 0)
                    form.m_modelOptions.tiltingStiffnessText[j] =
                        PlainNumberText(uniform(1e3, 1e6));
                if (random() % 3 == 0)
                    loads.push_back({j, uniform(-2e3, 2e3), uniform(-2e3, 2e3), uniform(-200, 200),
                                     uniform(-200, 200)});
            }
            // Two bearings (or a support and a bearing) hold it; a third support on some.
            const int a = 0;
            const int b = sections;
            BearingText first;
            first.node = a + 1;
            BearingText second;
            second.node = b + 1;
            for (BearingText* bearing : {&first, &second}) {
                const double k = uniform(1e4, 1e6);  // N/mm
                bearing->rows[0].coefficientText = {PlainNumberText(k),
                                                    PlainNumberText(uniform(-0.5, 0.5) * k),
                                                    PlainNumberText(uniform(-0.5, 0.5) * k),
                                                    PlainNumberText(k * uniform(0.5, 2)),
                                                    "10",
                                                    "0",
                                                    "0",
                                                    "10"};
            }
            form.m_modelOptions.bearings = {first, second};
            if (design % 4 == 1) form.m_supportChoice[a] = 1;
            if (design % 4 == 3 && !momentFree) form.m_supportChoice[a] = 3;
            if (sections > 2 && design % 5 == 0) form.m_supportChoice[sections / 2] = 1;
        });
        SCOPED_TRACE("design " + std::to_string(design));
        const StaticResult r = rotor.Statics(loads);
        ASSERT_TRUE(r.held);
        long double weight = 0.0L;
        std::vector<double> z(sections + 1, 0.0);
        long double weightMoment = 0.0L;  // about node 1, of −y loads at +z
        for (int e = 0; e < sections; ++e) {
            const long double d = outer[e] / 1000, i = bore[e] / 1000, l = lengthMm[e] / 1000;
            const long double w = 7850 * pi * (d * d - i * i) / 4 * l * standardGravity;
            weight += w;
            weightMoment += w * (z[e] + l / 2);
            z[e + 1] = z[e] + static_cast<double>(l);
        }
        for (int j = 0; j <= sections; ++j) {
            weight += massKg[j] * standardGravity;
            weightMoment += massKg[j] * standardGravity * z[j];
        }
        long double fx = 0.0L, fy = -weight, scale = weight, momentX = 0.0L, momentY = 0.0L;
        momentX -= weightMoment;  // Σ z·F_y
        for (const StaticLoad& load : loads) {
            fx += load.fx;
            fy += load.fy;
            scale += std::fabs(load.fx) + std::fabs(load.fy);
            momentX += z[load.node] * load.fy;
            momentY += z[load.node] * load.fx;
        }
        EXPECT_NEAR(r.weight / static_cast<double>(weight), 1.0, 1e-13);
        for (const StaticReaction& reaction : r.reactions) {
            fx += reaction.fx;
            fy += reaction.fy;
            momentX += z[reaction.node] * reaction.fy;
            momentY += z[reaction.node] * reaction.fx;
        }
        EXPECT_LE(std::fabs(fx) / scale, 1e-12);
        EXPECT_LE(std::fabs(fy) / scale, 1e-12);
        if (momentFree) {
            // About x a force F_y at z has the moment −z·F_y, about y a force F_x has +z·F_x.
            long double mx = -momentX, my = momentY;
            for (const StaticLoad& load : loads) {
                mx += load.mx;
                my += load.my;
            }
            EXPECT_LE(std::fabs(mx) / (scale * z[sections]), 1e-11);
            EXPECT_LE(std::fabs(my) / (scale * z[sections]), 1e-11);
        }
    }
}

}  // namespace
}  // namespace torvanel
