// A run of a design of another count of sections than ten: the path it takes, the rules that
// depend on the count, and shapes over every section node.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "run/calculation_run.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using test::RunResult;

// A form of `sections` sections as a design file of that count gives it, then the edit.
RunResult RunOf(int sections, const std::function<void(InputForm&)>& edit = [](InputForm&) {}) {
    return RunResult([&](InputForm& form) {
        form = StartupForm(sections);
        edit(form);
    });
}

TEST(SectionCount, EveryOtherCountTakesTheExtendedPathWithDefaultOptions) {
    for (const int sections : {1, 9, 11, 17, 100}) {
        SCOPED_TRACE(sections);
        const RunResult run = RunOf(sections);
        EXPECT_TRUE(run.state->extended.inUse);
        EXPECT_TRUE(run.state->modes.solvedDirectly);
        EXPECT_EQ(run.state->model.elementCount, sections);
        EXPECT_EQ(run.state->model.nodeCount, sections + 1);
        EXPECT_GE(run.state->modes.modeCount, 1);
    }
    const RunResult ten = RunOf(10);
    EXPECT_FALSE(ten.state->extended.inUse);
    EXPECT_FALSE(ten.state->modes.solvedDirectly);
}

// The start-up shaft of any count is uniform and held alike at both ends, so each shape is
// symmetric or antisymmetric about the middle over every section node, the last ones included.
TEST(SectionCount, ShapesCoverEverySectionNode) {
    for (const int sections : {17, 40, 100}) {
        SCOPED_TRACE(sections);
        const RunResult run = RunOf(sections);
        const RunModes& modes = run.state->modes;
        ASSERT_GE(modes.modeCount, 2);
        for (int m = 0; m < 2; ++m) {
            const double* shape = modes.sectionShape[m];
            const double parity = m == 0 ? 1.0 : -1.0;
            double largest = 0.0;
            for (int j = 0; j <= sections; ++j) largest = std::max(largest, std::fabs(shape[2 * j]));
            ASSERT_GT(largest, 0.0);
            for (int j = 1; j < sections; ++j) {
                EXPECT_NEAR(shape[2 * j], parity * shape[2 * (sections - j)], 1e-9 * largest)
                    << "mode " << m + 1 << ", node " << j + 1;
            }
            // Inner nodes deflect: the shapes are not cut off after the first eleven nodes.
            EXPECT_GT(std::fabs(shape[2 * (sections - 2)]), 1e-3 * largest);
        }
    }
}

// Supports that do not hold the shaft take the start-up arrangement of the design's own count:
// its two end nodes, not nodes 1 and 11.
TEST(SectionCount, SupportsThatDoNotHoldFallBackToTheEndsOfThisShaft) {
    for (const int sections : {1, 4, 17}) {
        SCOPED_TRACE(sections);
        const RunResult run = RunOf(sections, [](InputForm& form) {
            for (int& choice : form.m_supportChoice) choice = 0;
        });
        EXPECT_EQ(run.state->form.m_supportChoice, DefaultSupportChoice(sections));
        EXPECT_EQ(run.state->model.supportType[0], 1);
        EXPECT_EQ(run.state->model.supportType[sections], 1);
    }
}

// The mesh never exceeds 2000 finite elements: the run holds the sub-elements per section to
// what the count allows and writes the value used back.
TEST(SectionCount, SubdivisionIsHeldWithinTheMeshLimit) {
    struct Case {
        int sections;
        int asked;
        int used;
    };
    for (const Case c : {Case{100, 64, 20}, Case{40, 64, 50}, Case{31, 64, 64}, Case{100, 20, 20},
                         Case{10, 64, 64}}) {
        SCOPED_TRACE(c.sections);
        const RunResult run =
            RunOf(c.sections, [&](InputForm& form) { form.m_modelOptions.subdivision = c.asked; });
        EXPECT_EQ(run.state->extended.subdivision, c.used);
        EXPECT_EQ(run.state->form.m_modelOptions.subdivision, c.used);
        EXPECT_LE(c.sections * run.state->extendedAnalysis.subdivision, maxFiniteElements);
    }
    EXPECT_EQ(MaxSubdivision(1), maxSubdivision);
    EXPECT_EQ(MaxSubdivision(100), 20);
}

// Pressing the button again without an edit changes nothing, whatever the count.
TEST(SectionCount, SecondRunOnTheWrittenBackFormIsTheSame) {
    const RunResult first = RunOf(23, [](InputForm& form) {
        form.m_lengthText[3] = "abc";
        form.m_diameterText[20] = "35,5";
        form.m_massText[22] = "12";
        form.m_modelOptions.radialStiffnessText[5] = "1e4";
        form.m_modelOptions.theory = BeamTheory::Timoshenko;
        form.m_modelOptions.subdivision = 3;
    });
    ProgramState again = *first.state;
    HeadlessHost host;
    const ResultPage page = RunCalculation(again, host);
    EXPECT_EQ(again.form, first.state->form);
    EXPECT_EQ(again.model, first.state->model);
    ASSERT_EQ(again.modes.modeCount, first.state->modes.modeCount);
    for (int m = 0; m < again.modes.modeCount; ++m)
        EXPECT_EQ(again.modes.frequencyHz[m], first.state->modes.frequencyHz[m]);
    EXPECT_EQ(page.ops, first.page.ops);
    EXPECT_EQ(first.state->form.m_lengthText[3], "100.00");  // the default, as a run writes it
}

}  // namespace
}  // namespace torvanel
