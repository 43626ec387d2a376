// The result page's line of the spinning shaft: there only with an operating range, naming every
// forward critical speed of the diagram and its verdict, and short enough for the page.

#include "render/critical_speed_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// The start-up shaft carrying two fan discs (200 mm across, 20 mm wide, steel) at nodes 4 and 8.
void TwoDiscFanShaft(InputForm& form) {
    for (const std::size_t node : {3u, 7u}) {
        form.m_massText[node] = "4.93";
        form.m_inertiaText[node] = "0.0125";
        form.m_modelOptions.polarInertiaText[node] = "0.0247";
    }
}

struct DesignRun {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    ResultPage page;
};

DesignRun RunDesign(const std::function<void(InputForm&)>& edit) {
    DesignRun run;
    InitialiseProgram(*run.state);
    edit(run.state->form);
    HeadlessHost host;
    run.page = RunCalculation(*run.state, host);
    return run;
}

std::vector<PageText> TextsContaining(const ResultPage& page, const std::string& part) {
    std::vector<PageText> found;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op);
            t && t->text.find(part) != std::string::npos)
            found.push_back(*t);
    }
    return found;
}

// The diagram the page's line speaks of, computed apart from the run.
CampbellDiagram DiagramOf(const DesignRun& run) {
    RotorAnalysis work;
    CampbellDiagram diagram;
    ComputeCampbell(run.state->model, run.state->extended,
                    RunSpeedRange(run.state->modes, run.state->form.m_speedOptions), work, diagram);
    return diagram;
}

// Without both ends of an operating range the page is the one without any speeds, operation for
// operation: a speed range alone, or half an operating range, adds nothing.
TEST(CriticalSpeedLine, OnlyWithAnOperatingRange) {
    const DesignRun plain = RunDesign(TwoDiscFanShaft);
    for (const auto& speeds : std::vector<std::function<void(SpeedOptions&)>>{
             [](SpeedOptions& s) {
                 s.fromText = "100";
                 s.toText = "5000";
                 s.count = 51;
             },
             [](SpeedOptions& s) { s.operatingFromText = "2900"; },
             [](SpeedOptions& s) { s.operatingToText = "3100"; },
             [](SpeedOptions& s) {  // the end below the start is refused
                 s.operatingFromText = "3100";
                 s.operatingToText = "2900";
             }}) {
        const DesignRun run = RunDesign([&speeds](InputForm& form) {
            TwoDiscFanShaft(form);
            speeds(form.m_speedOptions);
        });
        EXPECT_EQ(run.page.ops, plain.page.ops);
    }
    EXPECT_TRUE(TextsContaining(plain.page, "Gleichlauf").empty());
}

// With an operating range: one line in the band above the sketch, inside the page, with every
// forward critical speed of the diagram to the whole 1/min and the diagram's verdict, black
// where it is kept and dark red where not. The speed texts stay as typed (a run does not write
// them back).
TEST(CriticalSpeedLine, NamesTheForwardSpeedsAndTheVerdict) {
    struct Case {
        const char* from;
        const char* to;
        bool clear;
    };
    const DesignRun probe = RunDesign(TwoDiscFanShaft);
    const CampbellDiagram atRest = DiagramOf(probe);
    const auto first = std::find_if(atRest.criticalSpeeds.begin(), atRest.criticalSpeeds.end(),
                                    [](const CriticalSpeed& c) { return c.reachable; });
    ASSERT_NE(first, atRest.criticalSpeeds.end());
    const std::string onFirst = ShortestText(std::round(first->speedRpm));
    for (const Case& c : {Case{"1", "2", true}, Case{onFirst.c_str(), onFirst.c_str(), false}}) {
        const DesignRun run = RunDesign([&c](InputForm& form) {
            TwoDiscFanShaft(form);
            form.m_speedOptions.operatingFromText = c.from;
            form.m_speedOptions.operatingToText = c.to;
        });
        EXPECT_EQ(run.state->form.m_speedOptions.operatingFromText, c.from);
        const std::vector<PageText> lines = TextsContaining(run.page, "1/min, Mindestabstand 15 %");
        ASSERT_EQ(lines.size(), 1u);
        const PageText& line = lines.front();
        const CampbellDiagram diagram = DiagramOf(run);
        ASSERT_TRUE(diagram.clear.has_value());
        EXPECT_EQ(*diagram.clear, c.clear);
        EXPECT_EQ(line.text, CriticalSpeedLine(diagram));
        int forward = 0;
        for (const CriticalSpeed& s : diagram.criticalSpeeds) {
            if (s.whirl != Whirl::Forward || !s.reachable) continue;
            ++forward;
            EXPECT_NE(line.text.find(FormatFixed(s.speedRpm, 0, 0)), std::string::npos)
                << line.text;
        }
        EXPECT_GE(forward, 2);  // the two discs' first modes at least
        const std::string verdict = c.clear ? ": eingehalten" : ": nicht eingehalten";
        EXPECT_NE(line.text.find(verdict), std::string::npos) << line.text;
        EXPECT_EQ(line.color, (c.clear ? Rgb{0, 0, 0} : Rgb{160, 0, 0}));
        // Between the mode tables (to y = 365) and the mode curves (from y = 380 at their
        // highest), with all of its text inside the page.
        EXPECT_GT(line.y, 365);
        EXPECT_LE(line.y + 12, 380);
        EXPECT_LE(line.x + 7.2 * static_cast<double>(line.text.size()), 1024);
        EXPECT_GE(line.x, 0);
    }
}

CriticalSpeed Forward(int mode, double rpm, bool clear) {
    CriticalSpeed c;
    c.mode = mode;
    c.speedRpm = rpm;
    c.frequencyHz = rpm / 60;
    c.marginPercent = clear ? 50.0 : 3.25;
    c.clear = clear;
    return c;
}

CampbellDiagram Diagram(std::vector<CriticalSpeed> speeds) {
    CampbellDiagram d;
    d.range.fromRpm = 0;
    d.range.toRpm = 90000;
    d.range.count = 2;
    d.range.hasOperatingRange = true;
    d.range.operatingFromRpm = 2900;
    d.range.operatingToRpm = 3100;
    d.range.marginPercent = 12.5;
    d.criticalSpeeds = std::move(speeds);
    d.clear = std::all_of(d.criticalSpeeds.begin(), d.criticalSpeeds.end(),
                          [](const CriticalSpeed& c) { return !c.clear || *c.clear; });
    return d;
}

// The wording, case by case: none in the range, one, several; the critical speed nearest to the
// range named where it fits (backward ones too, unreachable entries never); ten modes' speeds cut
// to the page.
TEST(CriticalSpeedLine, Wording) {
    const std::string tail = "; Betrieb 2900 bis 3100 1/min, Mindestabstand 12.5 %: ";
    EXPECT_EQ(CriticalSpeedLine(Diagram({})),
              "Keine kritische Drehzahl im Gleichlauf bis 90000 1/min" + tail + "eingehalten");
    CriticalSpeed never = Forward(2, NAN, true);
    never.reachable = false;
    never.marginPercent.reset();
    never.clear.reset();
    EXPECT_EQ(CriticalSpeedLine(Diagram({Forward(1, 1234.4, true), never})),
              "Kritische Drehzahl im Gleichlauf: 1234 1/min" + tail + "eingehalten");
    CriticalSpeed backward = Forward(2, 3300, false);
    backward.whirl = Whirl::Backward;
    backward.marginPercent = 6.45;
    EXPECT_EQ(CriticalSpeedLine(Diagram({backward, Forward(3, 9750, true)})),
              "Kritische Drehzahl im Gleichlauf: 9750 1/min" + tail +
                  "nicht eingehalten (2. Gegenlauf: 6.5 %)");
    // Too long with the offender: the speeds stay, the offender goes.
    EXPECT_EQ(
        CriticalSpeedLine(Diagram({Forward(1, 2700, false), backward, Forward(3, 9750, true)})),
        "Kritische Drehzahlen im Gleichlauf: 2700 und 9750 1/min" + tail + "nicht eingehalten");
    std::vector<CriticalSpeed> ten;
    for (int m = 1; m <= 10; ++m) ten.push_back(Forward(m, 10000.0 * m + 1111, true));
    const std::string cut = CriticalSpeedLine(Diagram(ten));
    EXPECT_LE(cut.size(), 140u);
    EXPECT_EQ(cut.find("Kritische Drehzahlen im Gleichlauf: 11111, 21111, "), 0u) << cut;
    EXPECT_NE(cut.find(", ... 1/min" + tail + "eingehalten"), std::string::npos) << cut;
    CampbellDiagram without = Diagram({Forward(1, 1234, true)});
    without.range.hasOperatingRange = false;
    without.clear.reset();
    EXPECT_EQ(CriticalSpeedLine(without), "");
}

}  // namespace
}  // namespace torvanel
