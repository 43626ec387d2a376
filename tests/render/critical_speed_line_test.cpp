// The result page's line of the spinning shaft: there only with an operating range, naming every
// forward critical speed of the diagram and its verdict, and short enough for the page.

#include "render/critical_speed_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/design_file.h"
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
            if (s.whirl != Whirl::Forward || !s.reachable || s.aboveRange) continue;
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
    // The verdict as the core gives it: over the forward critical speeds only.
    d.clear = std::all_of(
        d.criticalSpeeds.begin(), d.criticalSpeeds.end(),
        [](const CriticalSpeed& c) { return c.whirl == Whirl::Backward || !c.clear || *c.clear; });
    return d;
}

CriticalSpeed Backward(int mode, double rpm, double marginPercent) {
    CriticalSpeed c = Forward(mode, rpm, marginPercent >= 12.5);
    c.whirl = Whirl::Backward;
    c.marginPercent = marginPercent;
    return c;
}

CriticalSpeed Above(int mode, double rpm, bool clear) {
    CriticalSpeed c = Forward(mode, rpm, clear);
    c.aboveRange = true;
    return c;
}

// The wording, case by case: none in the range, one, several; the forward critical speed nearest
// to the range named where it fits, backward ones too near as a warning that does not fail the
// verdict, unreachable entries never; ten modes' speeds cut to the page.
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
    const CriticalSpeed backward = Backward(2, 3300, 6.45);
    EXPECT_EQ(CriticalSpeedLine(Diagram({backward, Forward(3, 9750, true)})),
              "Kritische Drehzahl im Gleichlauf: 9750 1/min" + tail + "eingehalten");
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

// A forward line that meets the running speed only above the range is not among the speeds in
// it, unless it fails the verdict; backward critical speeds too near do not fail it. The line
// never fails on a speed it does not name: a forward offender stays in the list when the highest
// speeds give way, and a diagram whose verdict fails on a backward critical speed names that one.
TEST(CriticalSpeedLine, AboveTheRangeAndBackwardOnes) {
    const std::string tail = "; Betrieb 2900 bis 3100 1/min, Mindestabstand 12.5 %: ";
    EXPECT_EQ(CriticalSpeedLine(
                  Diagram({Backward(1, 2457, 0), Forward(1, 6445, true), Above(4, 103730, true)})),
              "Kritische Drehzahl im Gleichlauf: 6445 1/min" + tail + "eingehalten");
    EXPECT_EQ(CriticalSpeedLine(Diagram({Backward(1, 2457, 0), Backward(2, 3300, 6.45)})),
              "Keine kritische Drehzahl im Gleichlauf bis 90000 1/min" + tail + "eingehalten");
    EXPECT_EQ(
        CriticalSpeedLine(Diagram({Forward(1, 1234, true), Above(2, 95000, false)})),
        "Kritische Drehzahlen im Gleichlauf: 1234 und 95000 1/min" + tail + "nicht eingehalten");
    EXPECT_EQ(CriticalSpeedLine(Diagram({Backward(1, 2457, 0), Forward(2, 3300, false)})),
              "Kritische Drehzahl im Gleichlauf: 3300 1/min" + tail +
                  "nicht eingehalten (2. Gleichlauf: 3.3 %)");
    CampbellDiagram backwardVerdict = Diagram({Backward(2, 3300, 6.45), Forward(3, 9750, true)});
    backwardVerdict.clear = false;
    EXPECT_EQ(CriticalSpeedLine(backwardVerdict), "Kritische Drehzahl im Gleichlauf: 9750 1/min" +
                                                      tail +
                                                      "nicht eingehalten (2. Gegenlauf: 6.5 %)");
    // Too long with its margin: a backward offender keeps its name.
    CampbellDiagram fan =
        Diagram({Backward(1, 2457, 0), Forward(1, 6445, true), Forward(2, 9750, true)});
    fan.range.marginPercent = 15;
    fan.clear = false;
    EXPECT_EQ(CriticalSpeedLine(fan),
              "Kritische Drehzahlen im Gleichlauf: 6445 und 9750 1/min; Betrieb 2900 bis 3100 "
              "1/min, Mindestabstand 15 %: nicht eingehalten (1. Gegenlauf)");
    std::vector<CriticalSpeed> ten{Backward(1, 2457, 0)};
    for (int m = 1; m <= 10; ++m) ten.push_back(Forward(m, 10000.0 * m + 1111, m != 9));
    EXPECT_EQ(CriticalSpeedLine(Diagram(ten)),
              "Kritische Drehzahlen im Gleichlauf: 11111, 21111, ..., 91111 1/min" + tail +
                  "nicht eingehalten");
}

// The overhung fan rotor: its only critical speed too near is its first backward one (2457
// 1/min, inside the operating range); whatever the page's line says of the verdict, a failing
// one names a critical speed that is too near.
TEST(CriticalSpeedLine, OverhungFanNamesWhatItFailsOn) {
    std::ifstream file(std::string(TORVANEL_DESIGNS_DIR) + "/overhung-fan.json");
    ASSERT_TRUE(file) << "overhung-fan.json";
    const std::string json((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const DesignRun run = RunDesign([&json](InputForm& form) { ReadDesign(json, form); });
    const CampbellDiagram diagram = DiagramOf(run);
    const std::string line = CriticalSpeedLine(diagram);
    ASSERT_TRUE(diagram.clear.has_value());
    EXPECT_FALSE(TextsContaining(run.page, line).empty()) << line;
    EXPECT_LE(line.size(), 140u) << line;
    std::vector<const CriticalSpeed*> tooNear;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (c.clear == false) tooNear.push_back(&c);
    }
    ASSERT_EQ(tooNear.size(), 1u);
    EXPECT_EQ(tooNear[0]->whirl, Whirl::Backward);
    EXPECT_EQ(FormatFixed(tooNear[0]->speedRpm, 0, 0), "2457");
    if (*diagram.clear) {
        EXPECT_NE(line.find(": eingehalten"), std::string::npos) << line;
    } else {
        EXPECT_NE(line.find("nicht eingehalten (1. Gegenlauf"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace torvanel
