#include "study/parameter_study.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// A shaft of three diameters on bearings at nodes 2 and 10 with pulleys on the overhangs and a
// disc in the middle, plus texts the run must normalise (a comma, garbage, blanks): a study
// must leave them to the run exactly as a user's design would.
InputForm SteppedDesign() {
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

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// What a full calculation run shows for `design` with `text` in the studied field.
struct RunOutcome {
    std::string fieldText;
    std::array<double, 3> frequencyHz;
    std::array<int, 3> iterationCount;
};

RunOutcome FullRun(const InputForm& design, const StudyDefinition& study, const std::string& text) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = design;
    StudyField(state->form, study.member, study.index) = text;
    HeadlessHost host;
    RunCalculation(*state, host);
    RunOutcome out;
    out.fieldText = StudyField(state->form, study.member, study.index);
    for (int m = 0; m < 3; ++m) {
        out.frequencyHz[m] = state->analysis.frequencyHz[m];
        out.iterationCount[m] = state->analysis.iterationCount[m];
    }
    return out;
}

struct StudyCase {
    const char* name;
    StudyDefinition study;
    // A text some point must show after the run (a rejected value's default), or nullptr.
    const char* mustShow;
};

class EveryPoint : public testing::TestWithParam<StudyCase> {};

TEST_P(EveryPoint, EqualsAFullRunOfTheSameDesign) {
    const StudyCase& c = GetParam();
    const InputForm design = SteppedDesign();
    const std::vector<StudyPoint> points = RunStudy(design, c.study);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.study.count));
    bool shown = c.mustShow == nullptr;
    for (int i = 0; i < c.study.count; ++i) {
        const StudyPoint& p = points[static_cast<std::size_t>(i)];
        SCOPED_TRACE("point " + std::to_string(i) + ", value " + ShortestText(p.value));
        EXPECT_EQ(Bits(p.value), Bits(StudyValue(c.study, i)));
        const RunOutcome run = FullRun(design, c.study, ShortestText(p.value));
        EXPECT_EQ(p.fieldText, run.fieldText);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(Bits(p.frequencyHz[m]), Bits(run.frequencyHz[m])) << "mode " << m + 1;
            EXPECT_EQ(p.iterationCount[m], run.iterationCount[m]) << "mode " << m + 1;
        }
        if (c.mustShow != nullptr && p.fieldText == c.mustShow) shown = true;
        // Marked replaced exactly where the input rules refuse the value (lengths and
        // diameters of 0.01 mm or less, negative masses and inertias); the boundary itself is
        // left to the rule's own test.
        const bool size =
            c.study.member == StudyMember::Length || c.study.member == StudyMember::Diameter;
        if (!size || std::fabs(p.value - 0.01) > 1e-9) {
            EXPECT_EQ(p.valueReplaced, size ? p.value <= 0.01 : p.value < 0);
        }
    }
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
        StudyCase{"uneven_decimals", {StudyMember::Mass, 1, 0.1, 0.9, 4}, nullptr}),
    [](const testing::TestParamInfo<StudyCase>& info) { return info.param.name; });

TEST(StudyThreads, GiveTheSamePointsAsOneThreadBitForBit) {
    const InputForm design = SteppedDesign();
    const StudyDefinition study{StudyMember::Diameter, 5, 10, 200, 1000};
    const std::vector<StudyPoint> single = RunStudy(design, study, 1);
    for (int threads : {0, 2, 3, 7}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const std::vector<StudyPoint> shared = RunStudy(design, study, threads);
        ASSERT_EQ(shared.size(), single.size());
        for (std::size_t i = 0; i < single.size(); ++i) {
            ASSERT_EQ(Bits(shared[i].value), Bits(single[i].value)) << i;
            ASSERT_EQ(shared[i].fieldText, single[i].fieldText) << i;
            for (int m = 0; m < 3; ++m) {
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
    ASSERT_NE(study.from + (3 * (study.to - study.from)) / 3, study.to);
    EXPECT_EQ(StudyValue(study, 0), 0.1);
    EXPECT_EQ(StudyValue(study, 1), 0.1 + (1 * (0.9 - 0.1)) / 3);
    EXPECT_EQ(StudyValue(study, 2), 0.1 + (2 * (0.9 - 0.1)) / 3);
    EXPECT_EQ(StudyValue(study, 3), 0.9);

    const StudyDefinition falling{StudyMember::Mass, 1, 10, 0, 5};
    EXPECT_EQ(StudyValue(falling, 1), 7.5);
    EXPECT_EQ(StudyValue(falling, 4), 0.0);
}

struct ProblemCase {
    const char* name;
    StudyDefinition study;
    const char* message;  // nullptr: the study can be made
};

class StudyCheck : public testing::TestWithParam<ProblemCase> {};

TEST_P(StudyCheck, NamesWhatIsWrong) {
    const ProblemCase& c = GetParam();
    const std::optional<std::string> problem = StudyProblem(c.study);
    if (c.message == nullptr) {
        EXPECT_FALSE(problem) << *problem;
    } else {
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, c.message);
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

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
    design.m_massText[0] = "-3";
    EXPECT_EQ(CurrentStudyValue(design, StudyMember::Mass, 1), 0.0);
}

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
        EXPECT_EQ(study.from, p.from);
        EXPECT_EQ(study.to, p.to);
        EXPECT_EQ(study.count, 101);
        EXPECT_FALSE(StudyProblem(study));
    }
}

TEST(StudyNames, RoundTripAndLabelTheField) {
    for (StudyMember m :
         {StudyMember::Length, StudyMember::Diameter, StudyMember::Mass, StudyMember::Inertia}) {
        EXPECT_EQ(StudyMemberFromName(StudyMemberName(m)), m);
    }
    EXPECT_FALSE(StudyMemberFromName("Length"));
    EXPECT_FALSE(StudyMemberFromName("support"));
    EXPECT_EQ(StudyFieldLabel(StudyMember::Length, 1), "Länge Element 1 [mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Diameter, 3), "Durchmesser Element 3 [mm]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Mass, 6), "Zusatzmasse Knoten 6 [kg]");
    EXPECT_EQ(StudyFieldLabel(StudyMember::Inertia, 2), "Drehträgheit Knoten 2 [kg·m²]");
}

}  // namespace
}  // namespace torvanel
