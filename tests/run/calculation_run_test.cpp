// The calculation run's step of the spinning shaft: a run computes the Campbell diagram once,
// where the page, the report or the report tool show it, and every output reads that diagram.

#include "run/calculation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "report/calculation_report.h"
#include "results/result_export.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using test::RunResult;

// The start-up shaft carrying two fan discs (200 mm across, 20 mm wide, steel) at nodes 4 and 8,
// run near its first critical speed.
void FanShaftInOperation(InputForm& form) {
    for (const std::size_t node : {3u, 7u}) {
        form.m_massText[node] = "4.93";
        form.m_inertiaText[node] = "0.0125";
        form.m_modelOptions.polarInertiaText[node] = "0.0247";
    }
    form.m_speedOptions.operatingFromText = "2900";
    form.m_speedOptions.operatingToText = "3100";
}

// The form as the user enters it, before a run normalises it.
InputForm EnteredForm() {
    const auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    FanShaftInOperation(state->form);
    return state->form;
}

bool ShowsText(const ResultPage& page, const std::string& part) {
    return std::any_of(page.ops.begin(), page.ops.end(), [&part](const PagePrimitive& op) {
        const auto* t = std::get_if<PageText>(&op);
        return t != nullptr && t->text.find(part) != std::string::npos;
    });
}

bool AnyShowsText(const std::vector<ResultPage>& pages, const std::string& part) {
    return std::any_of(pages.begin(), pages.end(),
                       [&part](const ResultPage& page) { return ShowsText(page, part); });
}

ResultPage RunAgain(ProgramState& state) {
    HeadlessHost host;
    return RunCalculation(state, host);
}

// A run that exports its page, its report and its CSV makes one rotor analysis; so does the
// window's copy of the state that runs again for an export. Other speeds are another analysis.
TEST(CampbellStep, OneAnalysisForPageReportAndCsv) {
    RunResult run(FanShaftInOperation);
    ProgramState& state = *run.state;
    ASSERT_TRUE(state.campbell.computed);
    ASSERT_FALSE(state.campbell.diagram.lines.empty());
    EXPECT_TRUE(ShowsText(run.page, "Mindestabstand 15 %"));
    const std::vector<ResultPage> report =
        BuildCalculationReport(EnteredForm(), state, ReportSource{});
    EXPECT_TRUE(AnyShowsText(report, "Drehende Welle"));
    EXPECT_FALSE(ModesCsv(state).empty());
    EXPECT_EQ(state.rotorAnalysisCount, 1);

    const auto copy = std::make_unique<ProgramState>(state);
    EXPECT_EQ(RunAgain(*copy).ops, run.page.ops);
    EXPECT_EQ(copy->rotorAnalysisCount, 1);

    state.form.m_speedOptions.marginText = "20";
    RunAgain(state);
    EXPECT_EQ(state.rotorAnalysisCount, 2);
    EXPECT_EQ(state.campbell.diagram.range.marginPercent, 20.0);
}

// A design that says nothing of a spinning shaft makes no analysis and holds no diagram, also
// after a run of one that did.
TEST(CampbellStep, NoAnalysisWhereNothingSpins) {
    RunResult plain([](InputForm&) {});
    EXPECT_FALSE(plain.state->campbell.computed);
    EXPECT_EQ(plain.state->rotorAnalysisCount, 0);

    RunResult spinning(FanShaftInOperation);
    spinning.state->form = plain.state->form;
    RunAgain(*spinning.state);
    EXPECT_FALSE(spinning.state->campbell.computed);
    EXPECT_TRUE(spinning.state->campbell.diagram.criticalSpeeds.empty());
    EXPECT_EQ(spinning.state->rotorAnalysisCount, 1);
}

// The page and the report draw the critical speeds the run holds, not ones they compute: a
// speed written into the run's diagram appears in both.
TEST(CampbellStep, PageAndReportDrawTheRunsDiagram) {
    RunResult run(FanShaftInOperation);
    ProgramState& state = *run.state;
    std::vector<CriticalSpeed>& speeds = state.campbell.diagram.criticalSpeeds;
    const auto first = std::find_if(speeds.begin(), speeds.end(), [](const CriticalSpeed& c) {
        return c.reachable && c.whirl == Whirl::Forward;
    });
    ASSERT_NE(first, speeds.end());
    first->speedRpm = 12345.6;
    first->frequencyHz = first->speedRpm / 60;
    const std::vector<ResultPage> report =
        BuildCalculationReport(EnteredForm(), state, ReportSource{});
    EXPECT_TRUE(AnyShowsText(report, "12345.6"));
    EXPECT_TRUE(ShowsText(RunAgain(state), "12346"));
    EXPECT_EQ(state.rotorAnalysisCount, 1);
}

}  // namespace
}  // namespace torvanel
