// The calculation run on the extended path: the page it draws from the run's modes, the second
// run on the written-back form, and extreme options that must still give a finished run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/read_inputs.h"
#include "run/calculation_run.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using test::Edit;
using test::RunResult;

std::vector<std::string> Texts(const ResultPage& page) {
    std::vector<std::string> texts;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op)) texts.push_back(t->text);
    }
    return texts;
}

int Count(const std::vector<std::string>& texts, const std::string& part) {
    int n = 0;
    for (const std::string& t : texts) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// The page shows the first three modes, as many as there are, and never an iteration count the
// direct solver did not make.
struct PageCase {
    const char* name;
    int modes;
    int blocks;
};

class ExtendedPage : public testing::TestWithParam<PageCase> {};

TEST_P(ExtendedPage, ShowsTheFirstModesAndSaysTheyWereSolvedDirectly) {
    const PageCase& c = GetParam();
    const RunResult run([&](InputForm& form) {
        form.m_modelOptions.theory = BeamTheory::Timoshenko;
        form.m_modelOptions.modes = c.modes;
    });
    const RunModes& modes = run.state->modes;
    ASSERT_TRUE(run.state->extended.inUse);
    EXPECT_TRUE(modes.solvedDirectly);
    EXPECT_EQ(modes.modeCount, c.modes);
    const std::vector<std::string> texts = Texts(run.page);
    EXPECT_EQ(Count(texts, ". Eigenfrequenz [Hz]:"), c.blocks);
    EXPECT_EQ(Count(texts, "direkt gelöst, ohne Iteration"), c.blocks);
    EXPECT_EQ(Count(texts, "Iterationsschritte"), 0);
    // Each shown block's frequency as the original page writes it.
    for (int m = 0; m < c.blocks; ++m) EXPECT_TRUE(std::isfinite(modes.frequencyHz[m]));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedPage,
                         testing::Values(PageCase{"one_mode", 1, 1}, PageCase{"two_modes", 2, 2},
                                         PageCase{"three_modes", 3, 3},
                                         PageCase{"ten_modes", 10, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Options that read as the original model leave the original path and its iteration counts.
TEST(ExtendedRun, OriginalOptionsInAnotherSpellingKeepTheOriginalPath) {
    const RunResult original([](InputForm&) {});
    const RunResult respelled([](InputForm& form) {
        form.m_modelOptions.youngsModulusText = "2.1e5";
        form.m_modelOptions.materialName = "Baustahl";
    });
    EXPECT_FALSE(respelled.state->extended.inUse);
    EXPECT_FALSE(respelled.state->modes.solvedDirectly);
    EXPECT_EQ(respelled.page.ops, original.page.ops);
}

// A pinned-guided shaft holds by the physical rule: the extended path keeps its supports.
TEST(ExtendedRun, PinnedGuidedShaftKeepsItsSupports) {
    const std::array<int, 11> pinnedGuided{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    const RunResult run([&](InputForm& form) {
        form.m_supportChoice.assign(pinnedGuided.begin(), pinnedGuided.end());
        form.m_modelOptions.modes = 4;
    });
    EXPECT_EQ(run.state->form.m_supportChoice,
              std::vector<int>(pinnedGuided.begin(), pinnedGuided.end()));
    EXPECT_EQ(run.state->modes.modeCount, 4);
    EXPECT_GT(run.state->modes.frequencyHz[0], 0.0);
}

void AwkwardOptions(InputForm& form) {
    ModelOptions& o = form.m_modelOptions;
    o.theory = BeamTheory::Timoshenko;
    o.youngsModulusText = "7e4";
    o.densityText = "2700.5";
    o.poissonRatioText = "0.333";
    o.boreText = {"5", "abc", "19.9999", "-1", "1e400", "0.125", "", "20", "10,5", "0"};
    o.radialStiffnessText = {"1e5", "0", "-3", "2.5e-3", "", "", "", "", "", "", "1e12"};
    o.tiltingStiffnessText = {"0", "", "", "", "", "33.333333", "", "", "", "", "1d3"};
    o.subdivision = 3;
    o.modes = 7;
}

// The written-back form is the record of the run: a second run on it, without an edit, reads the
// same options, finds the same modes bit for bit and draws the same page.
TEST(ExtendedRun, SecondRunOnTheWrittenBackFormChangesNothing) {
    RunResult first(AwkwardOptions);
    const InputForm written = first.state->form;
    const RunModes modes = first.state->modes;
    HeadlessHost host;
    const ResultPage again = RunCalculation(*first.state, host);
    EXPECT_EQ(first.state->form, written);
    EXPECT_EQ(std::memcmp(&first.state->modes, &modes, sizeof modes), 0);
    EXPECT_EQ(again.ops, first.page.ops);
}

// A state that ran a design of another count runs the next design as a fresh state does: the
// ten-section design after 17 or 100 sections on the original path, 17 sections after 100 on the
// extended one, with the same degrees of freedom, modes and page.
TEST(ExtendedRun, ADesignOfAnotherCountRunsAsOnAFreshState) {
    const std::pair<int, int> changes[] = {{17, 10}, {100, 10}, {100, 17}, {1, 10}};
    for (const auto& [before, after] : changes) {
        SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after));
        RunResult run([before](InputForm& form) { form = StartupForm(before); });
        run.state->form = StartupForm(after);
        HeadlessHost host;
        const ResultPage page = RunCalculation(*run.state, host);
        const RunResult fresh([after](InputForm& form) { form = StartupForm(after); });
        EXPECT_EQ(run.state->model.dofCount, 2 * (after + 1));
        EXPECT_EQ(run.state->model.dofCount, fresh.state->model.dofCount);
        // Bit for bit as far as the design reaches; entries past its nodes and modes are unused.
        const RunModes& got = run.state->modes;
        const RunModes& want = fresh.state->modes;
        ASSERT_EQ(got.modeCount, want.modeCount);
        EXPECT_EQ(got.solvedDirectly, want.solvedDirectly);
        for (int m = 0; m < want.modeCount; ++m) {
            EXPECT_EQ(std::memcmp(&got.frequencyHz[m], &want.frequencyHz[m], sizeof(double)), 0);
            EXPECT_EQ(got.iterationCount[m], want.iterationCount[m]);
            EXPECT_EQ(std::memcmp(got.sectionShape[m], want.sectionShape[m],
                                  sizeof(double) * 2 * static_cast<std::size_t>(after + 1)),
                      0);
        }
        EXPECT_TRUE(page.ops == fresh.page.ops);
    }
}

// Extreme but accepted options: a run ends with finite modes (or fewer of them), never a hang, a
// crash or not-a-number on the page's tables.
struct ExtremeCase {
    const char* name;
    Edit edit;
};

class ExtremeOptions : public testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeOptions, GiveAFinishedRunWithFiniteModes) {
    const RunResult run(GetParam().edit);
    const RunModes& modes = run.state->modes;
    EXPECT_TRUE(run.state->extended.inUse);
    EXPECT_GE(modes.modeCount, 1);
    for (int m = 0; m < modes.modeCount; ++m) {
        EXPECT_TRUE(std::isfinite(modes.frequencyHz[m])) << "mode " << m + 1;
        if (m > 0) {
            EXPECT_LE(modes.frequencyHz[m - 1], modes.frequencyHz[m]);
        }
        for (int i = 0; i < 22; ++i) EXPECT_TRUE(std::isfinite(modes.sectionShape[m][i]));
    }
    for (const std::string& text : Texts(run.page)) {
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeOptions,
    testing::Values(ExtremeCase{"stiff_springs_everywhere",
                                [](InputForm& f) {
                                    for (auto& t : f.m_modelOptions.radialStiffnessText) t = "1e12";
                                    for (auto& t : f.m_modelOptions.tiltingStiffnessText)
                                        t = "1e12";
                                }},
                    ExtremeCase{"soft_springs_alone",
                                [](InputForm& f) {
                                    f.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                                    f.m_modelOptions.radialStiffnessText[0] = "1e-9";
                                    f.m_modelOptions.radialStiffnessText[10] = "1e12";
                                }},
                    ExtremeCase{"bore_a_hair_below_the_diameter",
                                [](InputForm& f) {
                                    for (auto& t : f.m_modelOptions.boreText) t = "19.999999";
                                    f.m_modelOptions.theory = BeamTheory::Timoshenko;
                                }},
                    ExtremeCase{"finest_mesh_most_modes",
                                [](InputForm& f) {
                                    f.m_modelOptions.subdivision = 64;
                                    f.m_modelOptions.modes = 10;
                                    f.m_modelOptions.theory = BeamTheory::Timoshenko;
                                }},
                    ExtremeCase{"density_near_zero",
                                [](InputForm& f) { f.m_modelOptions.densityText = "1e-6"; }},
                    ExtremeCase{"density_near_zero_with_masses",
                                [](InputForm& f) {
                                    f.m_modelOptions.densityText = "1e-6";
                                    f.m_modelOptions.modes = 10;
                                    f.m_massText[5] = "3";
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvanel
