// The extended model against CalculiX, an independent finite-element code: both model the same
// slender shafts, and the converged Timoshenko frequencies must agree with ccx's beams to 0.1 %.
// ccx comes from Debian's calculix-ccx (scripts/setup.sh); without it the comparison is skipped.

#include "validation/calculix_beam.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"
#include "statics/static_analysis.h"

namespace torvanel::validation {
namespace {

// A shaft in the units of the form: one entry per section, one per node; bores and masses left
// out are zero.
struct Shaft {
    const char* name;
    std::vector<double> lengthMm;
    std::vector<double> diameterMm;
    std::vector<double> boreMm;
    std::vector<int> supports;
    std::vector<double> massKg;
};

void PrintTo(const Shaft& shaft, std::ostream* out) { *out << shaft.name; }

// All slender (length over diameter 57, 100 and 47): on a stocky shaft ccx's beams lie far from
// both its own solids and the Timoshenko model (README, Validation). The steps sit at the bearings:
// ccx makes a rigid knot of every step, which stiffens its beams by about 0.05 % per step inside a
// span of this slenderness (measured), and would spend the tolerance on that artefact. The
// seventeen-section shaft (journals outside its bearings, a shoulder one section inside each and
// a disc in the span, length over diameter 47) therefore steps next to its bearings, where the
// first three modes bend little: two shoulders in mid-span put ccx 0.12 % above (measured), a
// stocky overhang with a pulley 0.25 %.
const Shaft shafts[] = {
    {"stepped shaft on two bearings",
     {160, 160, 160, 160, 160, 160, 160, 160, 160, 160},
     {20, 28, 28, 28, 28, 28, 28, 28, 28, 20},
     {},
     {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
     {}},
    {"hollow cantilever with a tip mass",
     {200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     {12, 12, 12, 12, 12, 12, 12, 12, 12, 12},
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.0}},
    {"17-section stepped shaft",
     {40, 90, 110, 100, 120, 80, 100, 100, 110, 90, 100, 120, 80, 100, 110, 90, 40},
     {25, 30, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 30, 25},
     {},
     {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 8.0}},
};

const char* const caseNames[] = {"SteppedOnTwoBearings", "HollowCantileverTipMass",
                                 "SeventeenSectionsWithDisc"};

constexpr int comparedModes = 3;

void BuildModels(const Shaft& shaft, BeamModel& model, ExtendedModel& extended) {
    const std::size_t sections = shaft.lengthMm.size();
    SetStartupDefaults(model, static_cast<int>(sections));
    SetRunConstants(model);
    for (std::size_t e = 0; e < sections; ++e) {
        model.elementLength[e] = 1e-3 * shaft.lengthMm[e];
        model.elementDiameter[e] = 1e-3 * shaft.diameterMm[e];
        extended.boreDiameter[e] = e < shaft.boreMm.size() ? 1e-3 * shaft.boreMm[e] : 0.0;
    }
    for (std::size_t j = 0; j <= sections; ++j) {
        model.supportType[j] = shaft.supports[j];
        model.nodeMass[j] = j < shaft.massKg.size() ? shaft.massKg[j] : 0.0;
        model.nodeInertia[j] = 0.0;
    }
    extended.inUse = true;
    extended.theory = BeamTheory::Timoshenko;
    extended.youngsModulus = 210e9;
    extended.density = 7850.0;
    extended.poissonRatio = 0.3;
    // The finest mesh: its first three frequencies no longer change in the digits compared here.
    extended.subdivision = maxSubdivision;
    extended.modes = comparedModes;
}

class CalculixBeamComparison : public testing::TestWithParam<Shaft> {};

TEST_P(CalculixBeamComparison, TimoshenkoFrequenciesAgreeWithCalculixBeams) {
    const std::string ccx = FindCalculix();
    if (ccx.empty()) GTEST_SKIP() << "ccx (Debian package calculix-ccx) is not installed";

    BeamModel model;
    ExtendedModel extended;
    BuildModels(GetParam(), model, extended);
    ExtendedAnalysis work;
    RunModes modes;
    RunExtendedAnalysis(model, extended, work, modes);
    ASSERT_EQ(modes.modeCount, comparedModes);

    // Room for the torsional and axial modes between the pairs.
    const CalculixResult run =
        RunCalculix(ccx, CalculixBeamDeck(model, extended, 2 * comparedModes + 4));
    ASSERT_TRUE(run.succeeded) << run.log;
    // ccx prints seven digits, and its pairs agree in them but for the last.
    const std::vector<double> calculix =
        BendingFrequencies(ReadCalculixFrequencies(run.datText), 1e-5);
    ASSERT_GE(calculix.size(), static_cast<std::size_t>(comparedModes)) << run.datText;

    for (int k = 0; k < comparedModes; ++k) {
        const double torvanel = modes.frequencyHz[static_cast<std::size_t>(k)];
        const double deviation = torvanel / calculix[static_cast<std::size_t>(k)] - 1.0;
        std::printf("%s, mode %d: Timoshenko %.4f Hz, CalculiX %.4f Hz, %+.3f %%\n",
                    GetParam().name, k + 1, torvanel, calculix[static_cast<std::size_t>(k)],
                    100.0 * deviation);
        // 0.1 %: the two codes' beams differ in their shear model and at ccx's knots by a few
        // hundredths of a percent on these shafts; a wrong section, mass, support or unit is
        // far larger.
        EXPECT_LT(std::abs(deviation), 1e-3) << "mode " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(SlenderShafts, CalculixBeamComparison, testing::ValuesIn(shafts),
                         [](const testing::TestParamInfo<Shaft>& info) {
                             return std::string(caseNames[info.index]);
                         });

// The static load case: the stepped shaft on two anisotropic bearings (springs of 2e7 N/m in x,
// 5e7 N/m in y) with a 6 kg disc in the span, under its weight. ccx's SPRING1 elements hold the
// shaft as the bearings do. The deflections at the section nodes agree to 0.1 % of the largest
// (the codes differ in their shear model and ccx's knots at the steps); the two bearings carry
// the shaft statically determinately, so their forces k·u depend only on the weight and where it
// lies, and agree to 1e-6 (ccx prints seven digits).
TEST(CalculixStatics, GravityDeflectionAndBearingForcesAgreeWithCalculix) {
    const std::string ccx = FindCalculix();
    if (ccx.empty()) GTEST_SKIP() << "ccx (Debian package calculix-ccx) is not installed";
    Shaft shaft = shafts[0];
    shaft.supports.assign(shaft.supports.size(), 0);
    shaft.massKg.assign(shaft.supports.size(), 0.0);
    shaft.massKg[6] = 6.0;
    BeamModel model;
    ExtendedModel extended;
    BuildModels(shaft, model, extended);
    constexpr double kx = 2e7;
    constexpr double ky = 5e7;
    BearingModel bearings;
    bearings.atNode.assign(static_cast<std::size_t>(model.nodeCount), -1);
    for (const int node : {1, 9}) {
        Bearing bearing;
        bearing.node = node;
        BearingRow row;
        row.coefficient[0] = kx;
        row.coefficient[3] = ky;
        bearing.rows = {row};
        bearings.atNode[static_cast<std::size_t>(node)] = static_cast<int>(bearings.bearings.size());
        bearings.bearings.push_back(bearing);
    }
    StaticWork work;
    StaticResult statics;
    ComputeStatics(model, extended, bearings, {}, work, statics);
    ASSERT_TRUE(statics.held);

    const CalculixResult run =
        RunCalculix(ccx, CalculixStaticDeck(model, extended, {{1, kx, ky}, {9, kx, ky}}));
    ASSERT_TRUE(run.succeeded) << run.log;
    const auto u = ReadCalculixDisplacements(run.datText);
    ASSERT_EQ(u.size(), static_cast<std::size_t>(model.nodeCount)) << run.datText;
    double largest = 0.0;
    for (const auto& d : u) largest = std::max(largest, std::abs(d[1]));
    double worst = 0.0;
    for (int j = 0; j < model.nodeCount; ++j) {
        const double torvanel = 1e3 * statics.nodes[static_cast<std::size_t>(j)].y;  // mm
        const double deviation = (torvanel - u[static_cast<std::size_t>(j)][1]) / largest;
        worst = std::max(worst, std::abs(deviation));
        EXPECT_LT(std::abs(deviation), 1e-3) << "node " << j + 1;
        // Nothing acts along x (ccx's z): its round-off only.
        EXPECT_LT(std::abs(u[static_cast<std::size_t>(j)][2]), 1e-9 * largest);
    }
    std::printf("static deflection: largest %.6f mm, worst deviation %.2e of it\n", largest,
                worst);
    ASSERT_EQ(statics.reactions.size(), 2U);
    for (std::size_t b = 0; b < 2; ++b) {
        const double calculix = -1e-3 * ky * u[b == 0 ? 1 : 9][1];  // N on the shaft
        EXPECT_NEAR(statics.reactions[b].fy / calculix, 1.0, 1e-6) << "bearing " << b + 1;
        std::printf("bearing %zu: Torvanel %.7g N, CalculiX %.7g N\n", b + 1,
                    statics.reactions[b].fy, calculix);
    }
}

// ccx prints every frequency of its eigenvalue table; a round shaft's bending modes come twice,
// a torsional or axial mode once, and only the pairs are bending.
TEST(CalculixOutput, ReadsTheEigenvalueTableAndKeepsEachPairOnce) {
    const std::string dat =
        "\n     E I G E N V A L U E   O U T P U T\n\n"
        " MODE NO    EIGENVALUE                       FREQUENCY   \n"
        "                                     REAL PART            IMAGINARY PART\n"
        "                           (RAD/TIME)      (CYCLES/TIME     (RAD/TIME)\n\n"
        "      1   0.6508455E+05   0.2551167E+03   0.4060309E+02   0.0000000E+00\n"
        "      2   0.6508455E+05   0.2551167E+03   0.4060309E+02   0.0000000E+00\n"
        "      3   0.9000000E+06   0.9486833E+03   0.1509860E+03   0.0000000E+00\n"
        "      4   0.1038409E+07   0.1019024E+04   0.1621827E+03   0.0000000E+00\n"
        "      5   0.1038409E+07   0.1019024E+04   0.1621828E+03   0.0000000E+00\n"
        "      6   0.5232380E+07   0.2287440E+04   0.3640573E+03   0.0000000E+00\n\n"
        "     P A R T I C I P A T I O N   F A C T O R S\n\n"
        "      1  -0.2185301E-05   0.4468820E-01  -0.2135318E-02  -0.9196273E-11   0.1068491E+01\n";
    const std::vector<double> frequencies = ReadCalculixFrequencies(dat);
    EXPECT_EQ(frequencies,
              (std::vector<double>{40.60309, 40.60309, 150.9860, 162.1827, 162.1828, 364.0573}));
    EXPECT_EQ(BendingFrequencies(frequencies, 1e-5), (std::vector<double>{40.60309, 162.1827}));
    EXPECT_TRUE(ReadCalculixFrequencies("no table").empty());
}

}  // namespace
}  // namespace torvanel::validation
