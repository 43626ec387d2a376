/*
 * Checks the parameter study from three sides: its points, the validation of its definition, and
 * the presets and labels that build one. The main check takes each point RunStudy returns and
 * repeats it as a complete calculation on a fresh program state, then demands identical bits, so a
 * shortcut inside the study cannot drift from what a user would see. The table-driven suites share
 * this scheme: a case struct holds a StudyDefinition and the expected outcome, and one test body
 * runs over the tables. Element and node numbers are counted from 1 in a study but from 0 in the
 * form's text arrays.
 */
#include "study/parameter_study.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// A shaft of three diameters on bearings at nodes 2 and 10 with pulleys on the overhangs and a
// disc in the middle, plus texts the run must normalise (a comma, garbage, blanks): a study
// must leave them to the run exactly as a user's design would.
InputForm SteppedDesign() {
    // Starting from the initialised program's form leaves the fields not set below, such as the
    // model options, at their start-up values. The arrays below fit ten sections: ten lengths and
    // diameters, but eleven supports, masses and inertias, because there is one node more than
    // there are elements.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    InputForm form = state->form;
    form.m_lengthText = {"80", "120", "100", "150", "abc", "100", "150", "100", "120", " 80"};
    form.m_diameterText = {"30", "40", "50", "60", "60", "60", "60", "50", "40", "30"};
    form.m_supportChoice = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    form.m_massText = {"2", "0", "0", "0", "0", "12,5", "0", "0", "0", "0", "2"};
    form.m_inertiaText = {"0.004", "0", "0", "0", "0", "0.05", "0", "0", "0", "0", "0.004"};
    return form;
}

// The stepped design's pattern on a shaft of another count: diameters stepping up and down, the
// bearings at nodes 2 and N, a disc in the middle, a garbage length. One section rests on its
// ends.
InputForm SteppedDesign(int sections) {
    // The start-up count uses the hand-written design, so cases that leave their section count at
    // the default run on exactly those texts and not on the generated pattern.
    if (sections == startupSections) return SteppedDesign();
    InputForm form = StartupForm(sections);
    const auto n = static_cast<std::size_t>(sections);
    for (std::size_t i = 0; i < n; ++i) {
        // Lengths cycle through 40, 50 and 60 mm.
        form.m_lengthText[i] = std::to_string(40 + 10 * (i % 3));
        // The product is taken modulo 40 before 30 is added, so diameters stay between 30 and 65
        // however long the shaft is. For element 12 of 17, i is 11 and min(11, 5) is 5, which
        // gives 30 + 25 = 55 mm. The case bore_element_12_of_17 relies on this: its last bore, 60,
        // is not below 55 and must show as 0.00.
        form.m_diameterText[i] = std::to_string(30 + 5 * std::min(i, n - 1 - i) % 40);
    }
    form.m_lengthText[n / 2] = "abc";
    // Short shafts keep the supports StartupForm gave them. Otherwise assign clears them and sizes
    // the list to one entry per node; index 1 is node 2 and index n is the last node.
    if (sections > 2) {
        form.m_supportChoice.assign(n + 1, 0);
        form.m_supportChoice[1] = form.m_supportChoice[n] = 1;
    }
    form.m_massText[n / 2] = "12,5";
    return form;
}

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 count as different, and
// a NaN equals another NaN with the same bits instead of failing against everything.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// What a full calculation run shows for `design` with `value` in the studied field.
struct RunOutcome {
    // Read after the run, when a refused value has already been replaced in the form.
    std::string fieldText;
    RunModes modes;
};

// Builds the reference result from scratch: a new state per call, so nothing carries over from one
// point to the next. The studied value must go into the form after the design is copied in, or the
// copy would overwrite it, and before the run. The modes are copied out because the state is
// destroyed on return.
RunOutcome FullRun(const InputForm& design, const StudyDefinition& study, double value) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = design;
    SetStudyValue(state->form, study.member, study.index, value);
    HeadlessHost host;
    RunCalculation(*state, host);
    return {StudyFieldText(state->form, study.member, study.index), state->modes};
}

// One study and what is expected of it. The name becomes part of the GoogleTest test name, so it
// must be unique within its table and consist of letters, digits and underscores.
struct StudyCase {
    const char* name;
    StudyDefinition study;
    // A text some point must show after the run (a rejected value's default), or nullptr.
    const char* mustShow;
    int sections = startupSections;  // of the stepped design
};

// The input rules of each member, stated once more independently of the code that applies them.
bool RefusedByTheRules(const InputForm& design, const StudyDefinition& study, double value) {
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out a newly added member. Zero is refused for sizes, Young's modulus and density, but
    // accepted for masses, inertias, stiffnesses and the bore.
    switch (study.member) {
        case StudyMember::Length:
        case StudyMember::Diameter:
            return value <= 0.01;
        case StudyMember::Mass:
        case StudyMember::Inertia:
        case StudyMember::RadialStiffness:
        case StudyMember::TiltingStiffness:
        case StudyMember::PolarInertia:
            return value < 0;
        case StudyMember::Bore:
            // A bore is judged against the diameter of its own element, and equality already
            // counts as refused. The case bore_through_rejected varies element 10, 30 mm thick,
            // over 25, 30 and 35: only 25 stands, the other two fall back to 0.00.
            return value < 0 ||
                   value >=
                       ReadNumber(design.m_diameterText[static_cast<std::size_t>(study.index - 1)]);
        case StudyMember::YoungsModulus:
        case StudyMember::Density:
            return value <= 0;
        case StudyMember::PoissonRatio:
            // Both bounds are excluded. Written as a negated range, the test would refuse a NaN
            // too. In the case from 0 to 0.6 with four points, only the last one is refused and
            // shows 0.30.
            return !(value > -1 && value < 0.5);
        case StudyMember::Subdivision:
            // The limit depends on the whole shaft, not on one element: sub-elements times
            // sections must fit the mesh. With 100 sections, 20 is accepted, whereas 64 would need
            // 6400 finite elements.
            return value != std::round(value) || value < minSubdivision ||
                   value * SectionCount(design) > maxFiniteElements;
        case StudyMember::Modes:
            return value != std::round(value) || value < minModes || value > maxModes;
    }
    return false;
}

class EveryPoint : public testing::TestWithParam<StudyCase> {};

// Runs the study once, then one full calculation per point, and compares value, shown text, mode
// count, solution path, frequencies and iteration counts. It also checks that the points end on
// the exact bounds and that the valueReplaced flag agrees with the independently stated rules.
TEST_P(EveryPoint, EqualsAFullRunOfTheSameDesign) {
    const StudyCase& c = GetParam();
    const InputForm design = SteppedDesign(c.sections);
    // A definition the check refuses would make the comparison meaningless, so a faulty table
    // entry stops here.
    ASSERT_FALSE(StudyProblem(c.study, c.sections));
    const std::vector<StudyPoint> points = RunStudy(design, c.study);
    // Must be an ASSERT: the loop below indexes up to the study's count, and a shorter result
    // would be read past its end.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.study.count));
    // Starts out true when the case names no text, so the final check only bites for cases that
    // do.
    bool shown = c.mustShow == nullptr;
    for (int i = 0; i < c.study.count; ++i) {
        const StudyPoint& p = points[static_cast<std::size_t>(i)];
        SCOPED_TRACE("point " + std::to_string(i) + ", value " + ShortestText(p.value));
        EXPECT_EQ(Bits(p.value), Bits(StudyValue(c.study, i)));
        // The full run gets the point's own value, not a recomputed one, so both calculations
        // start from the same double.
        const RunOutcome run = FullRun(design, c.study, p.value);
        EXPECT_EQ(p.fieldText, run.fieldText);
        // Stops on a mismatch because the mode loop reads both results up to this one count.
        ASSERT_EQ(p.modeCount, run.modes.modeCount);
        EXPECT_EQ(p.solvedDirectly, run.modes.solvedDirectly);
        for (int m = 0; m < p.modeCount; ++m) {
            EXPECT_EQ(Bits(p.frequencyHz[m]), Bits(run.modes.frequencyHz[m])) << "mode " << m + 1;
            // Iteration counts are compared only where the modes were found iteratively, not by
            // the direct solution.
            if (!p.solvedDirectly) {
                EXPECT_EQ(p.iterationCount[m], run.modes.iterationCount[m]) << "mode " << m + 1;
            }
        }
        // One matching point is enough. It shows that the range really reached the values its case
        // was written for, which equality with the full run alone would not reveal.
        if (c.mustShow != nullptr && p.fieldText == c.mustShow) shown = true;
        // Marked replaced exactly where the input rules refuse the value; the boundary of the
        // sizes' rule itself is left to the rule's own test.
        const bool size =
            c.study.member == StudyMember::Length || c.study.member == StudyMember::Diameter;
        // In length_through_rejected, eleven points from -0.05 to 0.05 are 0.01 apart, so point 6
        // lands on 0.01 give or take rounding. Which side of the limit it falls on hangs on the
        // last bit, hence the small gap around it.
        if (!size || std::fabs(p.value - 0.01) > 1e-9) {
            EXPECT_EQ(p.valueReplaced, RefusedByTheRules(design, c.study, p.value));
        }
    }
    // Exact equality is intended at both ends, for falling and logarithmic ranges as well.
    EXPECT_EQ(points.front().value, c.study.from);
    EXPECT_EQ(points.back().value, c.study.to);
    EXPECT_TRUE(shown) << "no point showed " << c.mustShow;
}

// Each member, a range through values the input rules reject, a falling range, two points.
INSTANTIATE_TEST_SUITE_P(
    Studies, EveryPoint,
    testing::Values(
        StudyCase{"length_element_1", {StudyMember::Length, 1, 50, 150, 11}, nullptr},
        StudyCase{"diameter_element_3", {StudyMember::Diameter, 3, 20, 60, 41}, nullptr},
        StudyCase{"mass_node_6", {StudyMember::Mass, 6, 0, 10, 101}, nullptr},
        StudyCase{"inertia_node_2", {StudyMember::Inertia, 2, 0, 0.1, 21}, nullptr},
        StudyCase{"length_through_rejected", {StudyMember::Length, 5, -0.05, 0.05, 11}, "100.00"},
        StudyCase{
            "diameter_through_rejected", {StudyMember::Diameter, 10, 0.03, -0.01, 5}, "20.00"},
        StudyCase{"mass_through_negative", {StudyMember::Mass, 11, -1, 1, 5}, "0.00"},
        StudyCase{"falling_range", {StudyMember::Diameter, 4, 90, 30, 13}, nullptr},
        StudyCase{"two_points", {StudyMember::Inertia, 6, 0.5, 0, 2}, nullptr},
        StudyCase{"uneven_decimals", {StudyMember::Mass, 1, 0.1, 0.9, 4}, nullptr},
        // The extended model's options; each point off the original model takes that path.
        StudyCase{"bore_element_4", {StudyMember::Bore, 4, 0, 30, 7}, nullptr},
        StudyCase{"bore_through_rejected", {StudyMember::Bore, 10, 25, 35, 3}, "0.00"},
        StudyCase{"radial_map_log", {StudyMember::RadialStiffness, 1, 10, 1e7, 13, true}, nullptr},
        StudyCase{"tilting_node_11", {StudyMember::TiltingStiffness, 11, 0, 1e4, 5}, nullptr},
        StudyCase{"polar_through_negative", {StudyMember::PolarInertia, 6, -0.1, 0.3, 5}, "0.00"},
        StudyCase{"youngs_modulus", {StudyMember::YoungsModulus, 1, 7e4, 2.1e5, 5}, "210000.00"},
        StudyCase{"density_log", {StudyMember::Density, 1, 1e-6, 7850, 4, true}, "7850.00"},
        StudyCase{"poisson_through_rejected", {StudyMember::PoissonRatio, 1, 0, 0.6, 4}, "0.30"},
        StudyCase{"subdivision", {StudyMember::Subdivision, 1, 1, 8, 8}, "8"},
        StudyCase{"modes_rounded", {StudyMember::Modes, 1, 1, 10, 4}, "4"},
        // Any count of sections: an element or node past the tenth, the last node, the finest
        // mesh a hundred sections allow, the one section's second node.
        StudyCase{"length_element_37_of_40", {StudyMember::Length, 37, 10, 150, 5}, nullptr, 40},
        StudyCase{"bore_element_12_of_17", {StudyMember::Bore, 12, 0, 60, 4}, "0.00", 17},
        StudyCase{"radial_node_101_of_100",
                  {StudyMember::RadialStiffness, 101, 10, 1e7, 4, true},
                  nullptr,
                  100},
        StudyCase{"subdivision_of_100", {StudyMember::Subdivision, 1, 1, 20, 3}, "20", 100},
        StudyCase{"mass_node_2_of_1", {StudyMember::Mass, 2, -1, 10, 3}, "0.00", 1}),
    [](const testing::TestParamInfo<StudyCase>& info) { return info.param.name; });

// Uses the single-threaded result as reference and repeats the study with other thread arguments,
// 0 included. A thousand points do not divide evenly by 3 or 7, so uneven shares are covered too.
// A point that landed in the wrong slot or depended on its neighbour's work would show up as a
// difference.
TEST(StudyThreads, GiveTheSamePointsAsOneThreadBitForBit) {
    const InputForm design = SteppedDesign();
    const StudyDefinition study{StudyMember::Diameter, 5, 10, 200, 1000};
    const std::vector<StudyPoint> single = RunStudy(design, study, 1);
    for (int threads : {0, 2, 3, 7}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const std::vector<StudyPoint> shared = RunStudy(design, study, threads);
        // Equal sizes are a precondition of the indexing below. The checks in the loop are ASSERTs
        // as well, so the first differing point ends the test instead of a thousand failures
        // flooding the output.
        ASSERT_EQ(shared.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(Bits(shared[i].value), Bits(single[i].value)) << i;
            ASSERT_EQ(shared[i].fieldText, single[i].fieldText) << i;
            ASSERT_EQ(shared[i].modeCount, single[i].modeCount) << i;
            for (int m = 0; m < single[i].modeCount; ++m) {
                ASSERT_EQ(Bits(shared[i].frequencyHz[m]), Bits(single[i].frequencyHz[m])) << i;
                ASSERT_EQ(shared[i].iterationCount[m], single[i].iterationCount[m]) << i;
            }
        }
    }
    // The study really varies: a thicker element 5 raises the first frequency.
    EXPECT_LT(single.front().frequencyHz[0], single.back().frequencyHz[0]);
}

TEST(StudyValues, AreEvenlySpacedAndEndExactlyAtTheLastBound) {
    // Here from + (count − 1)·(to − from)/(count − 1) misses `to` by an ulp.
    const StudyDefinition study{StudyMember::Mass, 1, 0.1, 0.9, 4};
    // Guards the example itself: if the plain formula happened to meet the upper bound here, the
    // check of point 3 would no longer prove that the last point is set to the bound exactly.
    ASSERT_NE(study.from + (3 * (study.to - study.from)) / 3, study.to);
    EXPECT_EQ(StudyValue(study, 0), 0.1);
    // The expected value multiplies before it divides. Since the comparison is exact, another
    // order of the same operations could differ in the last bit and fail.
    EXPECT_EQ(StudyValue(study, 1), 0.1 + (1 * (0.9 - 0.1)) / 3);
    EXPECT_EQ(StudyValue(study, 2), 0.1 + (2 * (0.9 - 0.1)) / 3);
    EXPECT_EQ(StudyValue(study, 3), 0.9);

    const StudyDefinition falling{StudyMember::Mass, 1, 10, 0, 5};
    // 10 + 1 · (0 - 10) / 4 = 7.5: a falling range needs no special treatment, the step is simply
    // negative.
    EXPECT_EQ(StudyValue(falling, 1), 7.5);
    EXPECT_EQ(StudyValue(falling, 4), 0.0);
}

// A definition with the exact message the check should give for it. The name follows the same
// GoogleTest rules as that of StudyCase.
struct ProblemCase {
    const char* name;
    StudyDefinition study;
    const char* message;             // nullptr: the study can be made
    int sections = startupSections;  // of the design it is made on
};

// Carries no state; it only ties the tables of cases further down to the one test body.
class StudyCheck : public testing::TestWithParam<ProblemCase> {};

// Compares the complete message, number ranges included, so a change of wording or of a limit has
// to be made in the tables too.
TEST_P(StudyCheck, NamesWhatIsWrong) {
    const ProblemCase& c = GetParam();
    const std::optional<std::string> problem = StudyProblem(c.study, c.sections);
    if (c.message == nullptr) {
        // Dereferencing the optional is fine here because GoogleTest evaluates the streamed text
        // only on failure, which is when a message is present.
        EXPECT_FALSE(problem) << *problem;
    } else {
        // Has to stop the test when there is no message, since the next line dereferences it.
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, c.message);
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The cases sit on both sides of each limit: element 10 against 11, node 11 against 12, 100000
// points against 100001. In difference_overflows both bounds are finite, but their difference of
// 2e308 exceeds the largest double, so the spacing could not be computed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyCheck,
    testing::Values(
        ProblemCase{"first_element", {StudyMember::Length, 1, 1, 2, 2}, nullptr},
        ProblemCase{"last_element", {StudyMember::Diameter, 10, 1, 2, 2}, nullptr},
        ProblemCase{"last_node", {StudyMember::Inertia, 11, 1, 2, 2}, nullptr},
        ProblemCase{"most_points", {StudyMember::Mass, 1, 1, 2, 100000}, nullptr},
        ProblemCase{"element_zero",
                    {StudyMember::Length, 0, 1, 2, 2},
                    "Element 0 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
        ProblemCase{"element_eleven",
                    {StudyMember::Diameter, 11, 1, 2, 2},
                    "Element 11 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
        ProblemCase{"node_twelve",
                    {StudyMember::Mass, 12, 1, 2, 2},
                    "Knoten 12 gibt es nicht, die Knoten sind von 1 bis 11 nummeriert"},
        ProblemCase{"one_point",
                    {StudyMember::Mass, 1, 1, 2, 1},
                    "die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht 1"},
        ProblemCase{"too_many_points",
                    {StudyMember::Mass, 1, 1, 2, 100001},
                    "die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht 100001"},
        ProblemCase{"from_nan",
                    {StudyMember::Length, 1, nan, 2, 2},
                    "der Startwert ist keine endliche Zahl"},
        ProblemCase{"to_infinite",
                    {StudyMember::Length, 1, 1, -inf, 2},
                    "der Endwert ist keine endliche Zahl"},
        ProblemCase{"difference_overflows",
                    {StudyMember::Length, 1, -1e308, 1e308, 2},
                    "Start- und Endwert liegen zu weit auseinander"}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

TEST(StudyCurrentValue, IsWhatTheDesignsOwnRunShowsInTheField) {
    InputForm design = SteppedDesign();
    // A leading blank and trailing letters do not spoil the number: the field reads as 42.5.
    design.m_diameterText[2] = " 42.5mm";
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Diameter, 3), 42.5);
    // "abc" takes the element's default length, 100 mm.
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Length, 5), 100.0);
    // "12,5" reads as 12.
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Mass, 6), 12.0);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Inertia, 10), 0.0);
    // Not rounded to what the field shows; not a round trip through metres either.
    design.m_inertiaText[3] = "0.003";
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Inertia, 4), 0.003);
    design.m_lengthText[0] = "9";
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Length, 1), 9.0);
    // A negative mass is refused, so the current value is the replacement 0, not the typed -3.
    design.m_massText[0] = "-3";
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Mass, 1), 0.0);
}

// For a value above zero the range runs from half of it to one and a half times it; 150 mm gives
// 75 to 225. A value of zero would make that range empty, so a fixed one takes its place: up to 10
// for a mass, 0.1 for an inertia.
TEST(StudyPresets, SpanHalfToOneAndAHalfTimesTheValueOrStartAtZero) {
    InputForm design = SteppedDesign();
    design.m_inertiaText[0] = "0.003";
    struct Preset {
        StudyMember member;
        int index;
        double from, to;
    };
    const Preset presets[] = {
        {StudyMember::Length, 4, 75, 225},          // 150 mm
        {StudyMember::Length, 5, 50, 150},          // "abc": the default 100 mm
        {StudyMember::Diameter, 1, 15, 45},         // 30 mm
        {StudyMember::Diameter, 2, 20, 60},         // 40 mm
        {StudyMember::Mass, 6, 6, 18},              // "12,5" reads as 12 kg
        {StudyMember::Mass, 2, 0, 10},              // no added mass
        {StudyMember::Inertia, 1, 0.0015, 0.0045},  // 1.5 × 0.003 is 0.0045000000000000005
        {StudyMember::Inertia, 3, 0, 0.1},          // no added inertia
    };
    for (const Preset& p : presets) {
        const StudyDefinition study = PresetStudy(design, p.member, p.index);
        SCOPED_TRACE(StudyFieldLabel(p.member, p.index));
        EXPECT_EQ(study.member, p.member);
        EXPECT_EQ(study.index, p.index);
        // The bounds are compared exactly, which is what catches a product left with rounding
        // noise in its last digits.
        EXPECT_EQ(study.from, p.from);
        EXPECT_EQ(study.to, p.to);
        // 101 points make 100 equal steps, for example 1.5 mm each from 75 to 225.
        EXPECT_EQ(study.count, 101);
        // A preset has to pass the same check as a definition entered by hand.
        EXPECT_FALSE(StudyProblem(study, startupSections));
    }
}

TEST(StudyNames, RoundTripAndLabelTheField) {
    // Going through the full list of members means that two members sharing a name, or a name that
    // cannot be read back, fails here.
    for (StudyMember m : allStudyMembers) EXPECT_EQ(StudyMemberFromName(StudyMemberName(m)), m);
    // The enumerator's spelling is not an accepted name, and neither is a form field that cannot
    // be studied, such as the support.
    EXPECT_FALSE(StudyMemberFromName("Length"));
    EXPECT_FALSE(StudyMemberFromName("support"));
    EXPECT_EQ(StudyFieldLabel(StudyMember::Length, 1), "Länge Element 1 [mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Diameter, 3), "Durchmesser Element 3 [mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Mass, 6), "Zusatzmasse Knoten 6 [kg]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Inertia, 2), "Drehträgheit Knoten 2 [kg·m²]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Bore, 4), "Bohrung Element 4 [mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::RadialStiffness, 1),
              "Radialsteifigkeit Knoten 1 [N/mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::TiltingStiffness, 11),
              "Kippsteifigkeit Knoten 11 [N·m/rad]");
    // Members that belong to the whole shaft show no number, although the index 1 is passed. The
    // Poisson ratio has no unit either.
    EXPECT_EQ(StudyFieldLabel(StudyMember::YoungsModulus, 1), "Elastizitätsmodul [N/mm²]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Density, 1), "Dichte [kg/m³]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::PoissonRatio, 1), "Querkontraktionszahl");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Modes, 1), "Anzahl der Eigenformen");
}

// A logarithmic range: a constant ratio from point to point, and exactly `to` at the end.
TEST(StudyValues, LogarithmicRangeHasAConstantRatioAndEndsExactly) {
    const StudyDefinition map{StudyMember::RadialStiffness, 1, 10, 1e7, 7, true};
    // The bounds are a factor of 1e6 apart, covered in six steps, so point i should be the power
    // of ten 10^(1 + i). The first check pins the exact formula, the second its meaning, with a
    // tolerance that grows with the value. Point 6 is left out of the loop because it must equal
    // the bound itself.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(StudyValue(map, i), 10 * std::pow(1e6, i / 6.0)) << i;
        EXPECT_NEAR(StudyValue(map, i), std::pow(10.0, 1 + i), 1e-9 * std::pow(10.0, 1 + i)) << i;
    }
    EXPECT_EQ(StudyValue(map, 6), 1e7);
    const StudyDefinition falling{StudyMember::Density, 1, 8000, 2000, 3, true};
    // The ratio 2000 / 8000 is 0.25 and the middle point takes half the exponent: 8000 · 0.5 =
    // 4000, the geometric mean and not the arithmetic 5000.
    EXPECT_EQ(StudyValue(falling, 1), 8000 * std::pow(0.25, 0.5));
    EXPECT_EQ(StudyValue(falling, 2), 2000);
    // Whole-number members take the nearest whole number.
    const StudyDefinition modes{StudyMember::Modes, 1, 1, 10, 4};
    // Nine in three steps gives 1, 4, 7 and 10.
    EXPECT_EQ(StudyValue(modes, 1), 4);
    EXPECT_EQ(StudyValue(modes, 2), 7);
}

// A logarithmic range needs two positive bounds because it works with their ratio. Whole-number
// members demand whole bounds, 1.5 being refused, even though the points in between are rounded.
// Members without a number accept only the index 1.
INSTANTIATE_TEST_SUITE_P(
    ExtendedCases, StudyCheck,
    testing::Values(
        ProblemCase{"log_range", {StudyMember::RadialStiffness, 1, 10, 1e7, 61, true}, nullptr},
        ProblemCase{"log_from_zero",
                    {StudyMember::RadialStiffness, 1, 0, 1e7, 61, true},
                    "eine logarithmische Reihe braucht positive Start- und Endwerte"},
        ProblemCase{"log_to_negative",
                    {StudyMember::Density, 1, 10, -5, 3, true},
                    "eine logarithmische Reihe braucht positive Start- und Endwerte"},
        ProblemCase{"scalar_with_index",
                    {StudyMember::YoungsModulus, 2, 1, 2, 2},
                    "Elastizitätsmodul hat keine Nummer, nur 1 ist möglich"},
        ProblemCase{"bore_element_eleven",
                    {StudyMember::Bore, 11, 1, 2, 2},
                    "Element 11 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
        ProblemCase{"subdivision_whole", {StudyMember::Subdivision, 1, 1, 64, 64}, nullptr},
        ProblemCase{"subdivision_fraction",
                    {StudyMember::Subdivision, 1, 1.5, 64, 2},
                    "Unterteilung je Element nimmt ganze Zahlen von 1 bis 64 an, nicht 1.5"},
        ProblemCase{"modes_above",
                    {StudyMember::Modes, 1, 1, 11, 2},
                    "Anzahl der Eigenformen nimmt ganze Zahlen von 1 bis 10 an, nicht 11"}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

// The index is bounded by the design's count of sections, and the subdivision by its mesh.
INSTANTIATE_TEST_SUITE_P(
    AnyCountOfSections, StudyCheck,
    testing::Values(
        ProblemCase{"element_37_of_40", {StudyMember::Length, 37, 1, 2, 2}, nullptr, 40},
        ProblemCase{"element_37_of_17",
                    {StudyMember::Length, 37, 1, 2, 2},
                    "Element 37 gibt es nicht, die Elemente sind von 1 bis 17 nummeriert",
                    17},
        ProblemCase{"bore_12_of_17", {StudyMember::Bore, 12, 1, 2, 2}, nullptr, 17},
        ProblemCase{"bore_12_of_10",
                    {StudyMember::Bore, 12, 1, 2, 2},
                    "Element 12 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
        ProblemCase{"node_101_of_100", {StudyMember::RadialStiffness, 101, 1, 2, 2}, nullptr, 100},
        ProblemCase{"node_102_of_100",
                    {StudyMember::RadialStiffness, 102, 1, 2, 2},
                    "Knoten 102 gibt es nicht, die Knoten sind von 1 bis 101 nummeriert",
                    100},
        ProblemCase{"element_2_of_1",
                    {StudyMember::Diameter, 2, 1, 2, 2},
                    "Element 2 gibt es nicht, die Elemente sind von 1 bis 1 nummeriert",
                    1},
        ProblemCase{"node_2_of_1", {StudyMember::Mass, 2, 1, 2, 2}, nullptr, 1},
        ProblemCase{"subdivision_of_100", {StudyMember::Subdivision, 1, 1, 20, 20}, nullptr, 100},
        ProblemCase{"subdivision_beyond_the_mesh",
                    {StudyMember::Subdivision, 1, 1, 64, 64},
                    "Unterteilung je Element nimmt ganze Zahlen von 1 bis 20 an, nicht 64",
                    100},
        ProblemCase{"subdivision_of_17", {StudyMember::Subdivision, 1, 1, 64, 64}, nullptr, 17}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

// Before a design is read only what holds for every design is checked: any element's or node's
// number passes, and the subdivision of the smallest design.
TEST(StudyCheck, OfAnyDesignLeavesTheIndexToTheDesign) {
    EXPECT_FALSE(StudyProblemOfAnyDesign({StudyMember::Length, 37, 1, 2, 2}));
    EXPECT_FALSE(StudyProblemOfAnyDesign({StudyMember::Mass, 0, 1, 2, 2}));
    EXPECT_FALSE(StudyProblemOfAnyDesign({StudyMember::Subdivision, 1, 1, 64, 64}));
    EXPECT_EQ(StudyProblemOfAnyDesign({StudyMember::Subdivision, 1, 1, 65, 2}),
              "Unterteilung je Element nimmt ganze Zahlen von 1 bis 64 an, nicht 65");
    // What does not depend on a design is still refused at this stage: a number on a member that
    // has none, and below, a study of a single point.
    EXPECT_EQ(StudyProblemOfAnyDesign({StudyMember::Density, 2, 1, 2, 2}),
              "Dichte hat keine Nummer, nur 1 ist möglich");
    EXPECT_EQ(StudyProblemOfAnyDesign({StudyMember::Length, 37, 1, 2, 1}),
              "die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht 1");
}

// A preset runs over what the design allows: a hundred sections take at most 20 sub-elements.
TEST(StudyPresets, OfTheSubdivisionStayInsideTheDesignsMesh) {
    // At 100 sections, 20 sub-elements each make 2000 finite elements, while the general limit of
    // 64 would make 6400. The count follows the range, one point for each whole number from 1 to
    // 20. With 17 sections 64 sub-elements make only 1088, so the general limit applies.
    const StudyDefinition fine = PresetStudy(StartupForm(100), StudyMember::Subdivision, 1);
    EXPECT_EQ(fine.to, 20);
    EXPECT_EQ(fine.count, 20);
    EXPECT_FALSE(StudyProblem(fine, 100));
    EXPECT_EQ(PresetStudy(StartupForm(17), StudyMember::Subdivision, 1).to, 64);
}

TEST(StudyCurrentValue, OfTheExtendedOptionsIsWhatTheRunUses) {
    InputForm design = SteppedDesign();
    design.m_modelOptions.boreText[0] = "12.5";
    design.m_modelOptions.boreText[1] = "99";  // not below the diameter: a solid section
    design.m_modelOptions.radialStiffnessText[0] = "0.3";
    design.m_modelOptions.youngsModulusText = "7e4";
    design.m_modelOptions.densityText = "-1";
    // Set as a number, not as text, and above the limit of 64; the current value comes back as 64.
    design.m_modelOptions.subdivision = 80;
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Bore, 1), 12.5);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Bore, 2), 0.0);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::RadialStiffness, 1), 0.3);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::YoungsModulus, 1), 70000.0);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Density, 1), 7850.0);
    // The ratio and the number of modes were not touched above, so these two show the start-up
    // values.
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::PoissonRatio, 1), 0.3);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Subdivision, 1), 64.0);
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Modes, 1), 3.0);
}

TEST(StudyPresets, OfTheExtendedOptions) {
    InputForm design = SteppedDesign();
    // Index 4 is node 5, the node whose preset is taken below.
    design.m_modelOptions.tiltingStiffnessText[4] = "200";
    // Node 1 has no stiffness entered here, so there is no value to build a range around; the
    // preset spans six decades and is logarithmic for that reason. Node 5, with 200 entered, gets
    // the ordinary linear range from 100 to 300.
    const StudyDefinition radial = PresetStudy(design, StudyMember::RadialStiffness, 1);
    EXPECT_TRUE(radial.logarithmic);
    EXPECT_EQ(radial.from, 10);
    EXPECT_EQ(radial.to, 1e7);
    const StudyDefinition tilting = PresetStudy(design, StudyMember::TiltingStiffness, 5);
    EXPECT_FALSE(tilting.logarithmic);
    EXPECT_EQ(tilting.from, 100);
    EXPECT_EQ(tilting.to, 300);
    const StudyDefinition bore = PresetStudy(design, StudyMember::Bore, 2);  // Ø 40 mm
    EXPECT_EQ(bore.from, 0);
    // 32 is 0.8 of the 40 mm diameter, so each point stays below it and none is replaced by a
    // solid section.
    EXPECT_EQ(bore.to, 32);
    const StudyDefinition modes = PresetStudy(design, StudyMember::Modes, 1);
    EXPECT_EQ(modes.from, 1);
    EXPECT_EQ(modes.to, 10);
    EXPECT_EQ(modes.count, 10);
    for (const StudyDefinition& study : {radial, tilting, bore, modes}) {
        // The second call to StudyProblem is only evaluated when the check fails, so there is a
        // message to dereference.
        EXPECT_FALSE(StudyProblem(study, startupSections)) << *StudyProblem(study, startupSections);
    }
}

}  // namespace
}  // namespace torvanel
