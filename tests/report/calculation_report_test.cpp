// The calculation report as drawing operations: its pages hold every text inside the margins
// without overlaps, carry the title block, show what was calculated with the entries the input
// rules replaced, and only the columns a design uses.

#include "report/calculation_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "design/test_designs.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "render/critical_speed_line.h"
#include "render/result_drawing.h"
#include "rotor/campbell.h"
#include "study/campbell_chart.h"
#include "study/campbell_table.h"
#include "rotor/critical_speed_fixture.h"

namespace torvanel {
namespace {

// Passed to BuildCalculationReport throughout; its three texts must reappear on each page in the
// title block, as "Entwurf: welle.json", "Berechnet: ..." and "Programm: Torvanel 9.9.9". Changing
// one here means changing the literals in the first test too.
const ReportSource source{"welle.json", "16.12.2026 16:40", "9.9.9"};

// SetStartupValues fills a model and a form together, but only the form is kept, because the
// report runs its own calculation from it. The default edit is an empty std::function, and calling
// one throws, hence the test before the call.
InputForm StartupForm(const std::function<void(InputForm&)>& edit = {}) {
    BeamModel model;
    InputForm form;
    SetStartupValues(model, form);
    if (edit) edit(form);
    return form;
}

// A hollow Timoshenko shaft on springs with three discs and all ten modes: the longest report.
InputForm TenModeRotor() {
    return StartupForm([](InputForm& f) {
        ModelOptions& o = f.m_modelOptions;
        o.theory = BeamTheory::Timoshenko;
        o.modes = 10;
        // Four finite elements for each of the ten shaft elements make the 40 that the text "je 4
        // finite Elemente, zusammen 40" is checked against.
        o.subdivision = 4;
        for (int e = 0; e < 10; ++e) {
            f.m_lengthText[e] = "120.00";
            // The end elements are thinner than the rest, yet 30 mm still leaves a wall around the
            // 12.5 mm bore, so the shaft is hollow over its whole length.
            f.m_diameterText[e] = e == 0 || e == 9 ? "30.00" : "45.00";
            o.boreText[e] = "12.50";
        }
        // No node has a rigid support. The springs at indices 1 and 9, which the report calls
        // nodes 2 and 10, are what hold the shaft.
        f.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        o.radialStiffnessText[1] = "50000";
        o.radialStiffnessText[9] = "50000";
        o.tiltingStiffnessText[1] = "2500";
        // Three masses with inertias, at nodes 4, 6 and 8 counted from one. The sketch test
        // expects exactly one rectangle for each, so adding a disc here changes its count.
        for (int j : {3, 5, 7}) {
            f.m_massText[j] = "8.50";
            f.m_inertiaText[j] = "0.04";
            o.polarInertiaText[j] = "0.08";
        }
        f.m_speedOptions.operatingFromText = "3000";
        f.m_speedOptions.operatingToText = "6000";
        f.m_speedOptions.count = 101;
    });
}

// Keeps the order of drawing and skips lines and rectangles; the flow test relies on that order to
// see which block comes first on a page.
std::vector<std::string> Texts(const ResultPage& page) {
    std::vector<std::string> out;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op)) out.push_back(t->text);
    }
    return out;
}

// The texts can be moved out because Texts returns a fresh vector, which lives until the inner
// loop ends; the page itself is untouched.
std::vector<std::string> AllTexts(const std::vector<ResultPage>& pages) {
    std::vector<std::string> out;
    for (const ResultPage& page : pages) {
        for (std::string& t : Texts(page)) out.push_back(std::move(t));
    }
    return out;
}

// Matches a whole text operation, so a table cell must equal the wanted string exactly. "100.00"
// does not match "100.00 *".
bool Contains(const std::vector<std::string>& texts, const std::string& wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

// The looser check, for sentences and headings where only a part is fixed or the rest holds
// computed numbers.
bool AnyContaining(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Returns the first whole match in page order, or null. The pointer refers into the given pages,
// so the caller has to keep them in a variable for as long as it reads the result.
const PageText* FindText(const std::vector<ResultPage>& pages, const std::string& wanted) {
    for (const ResultPage& page : pages) {
        for (const PagePrimitive& op : page.ops) {
            const auto* t = std::get_if<PageText>(&op);
            if (t != nullptr && t->text == wanted) return t;
        }
    }
    return nullptr;
}

// The model section says how far the frequencies hold where some frequency holds to less than
// 1e-8 (as an ill-conditioned design could leave it), and nothing where all of them hold.
TEST(CalculationReport, StatesHowFarTheFrequenciesHoldOnlyWhereTheyHoldToLessThan1e8) {
    const InputForm form = StartupForm([](InputForm& f) {
        f.m_modelOptions.modes = 4;
        f.m_modelOptions.subdivision = 2;
    });
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = form;
    HeadlessHost host;
    RunCalculation(*state, host);
    ASSERT_TRUE(state->extended.inUse);
    ASSERT_LE(state->modes.relativeAccuracy, 1e-8);
    EXPECT_FALSE(AnyContaining(AllTexts(BuildCalculationReport(form, *state, source)),
                               "Genauigkeit"));
    state->modes.modeRelativeAccuracy[2] = 2.1e-6;
    const std::vector<std::string> texts = AllTexts(BuildCalculationReport(form, *state, source));
    EXPECT_TRUE(Contains(texts, "Genauigkeit:"));
    EXPECT_TRUE(AnyContaining(texts, "Eigenfrequenz 3 nur auf 3·10⁻⁶ genau"));
}

TEST(CalculationReport, TenModesFlowOverPagesWithEveryTextInsideAndApart) {
    const ReportStudy study{StudyDefinition{StudyMember::RadialStiffness, 2, 10, 1e7, 41, true},
                            {}};
    // The definition alone has no points; they are computed here from the same rotor the report is
    // built from, so that the study section has a table to print.
    ReportStudy withPoints = study;
    withPoints.points = RunStudy(TenModeRotor(), study.study, 1);
    const std::vector<ResultPage> pages =
        BuildCalculationReport(TenModeRotor(), source, &withPoints);
    // Stops the test if the report is short, since the page numbering and the table that continues
    // over a break need several pages to mean anything.
    ASSERT_GE(pages.size(), 4u);
    const std::string count = std::to_string(pages.size());
    for (std::size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        EXPECT_EQ(pages[n].width, reportPageWidth);
        EXPECT_EQ(pages[n].height, reportPageHeight);
        // Each problem comes back as a readable sentence and becomes a failure of its own, with
        // the page number added by the trace above.
        for (const std::string& problem : TextLayoutProblems(pages[n])) ADD_FAILURE() << problem;
        const std::vector<std::string> texts = Texts(pages[n]);
        EXPECT_TRUE(Contains(texts, "Torvanel – Berechnungsbericht"));
        EXPECT_TRUE(Contains(texts, "Seite " + std::to_string(n + 1) + " von " + count));
        EXPECT_TRUE(Contains(texts, "Entwurf: welle.json"));
        EXPECT_TRUE(Contains(texts, "Berechnet: 16.12.2026 16:40"));
        EXPECT_TRUE(Contains(texts, "Programm: Torvanel 9.9.9"));
    }
    const std::vector<std::string> texts = AllTexts(pages);
    for (int m = 1; m <= 10; ++m) {
        // The colon and blank after the number keep the modes apart: without them "Eigenform 1"
        // would also be found in "Eigenform 10".
        EXPECT_TRUE(AnyContaining(texts, "Eigenform " + std::to_string(m) + ": ")) << m;
    }
    EXPECT_TRUE(AnyContaining(texts, "Parameterstudie: Radialsteifigkeit Knoten 2"));
    // The spinning shaft: its section with the verdict on the critical speeds.
    EXPECT_TRUE(AnyContaining(texts, "Drehende Welle: Campbell-Diagramm"));
    // Only the part about the required distance is compared, so the check holds that a verdict is
    // printed without fixing which one it is.
    EXPECT_TRUE(AnyContaining(texts, "den geforderten Abstand von 15 % zum Betriebsbereich"));
    EXPECT_TRUE(Contains(texts, "Gleichlauf"));
    EXPECT_TRUE(Contains(texts, "polar"));
    // The study's table continues over a page break under its header again.
    EXPECT_GT(std::count(texts.begin(), texts.end(), "f1"), 1);
}

// Awkward designs still give pages whose texts stay inside and apart.
struct AwkwardDesign {
    // Becomes the last part of the generated test's name, where GoogleTest accepts only letters,
    // digits and underscores, and must be unique in the suite.
    const char* name;
    // Applied to the start-up form, so each design states only what differs from it.
    std::function<void(InputForm&)> edit;
};

class AwkwardReport : public testing::TestWithParam<AwkwardDesign> {};

TEST_P(AwkwardReport, KeepsEveryTextInsideAndApart) {
    const std::vector<ResultPage> pages =
        BuildCalculationReport(StartupForm(GetParam().edit), source);
    // Without a page the loop below would check nothing and the test would pass.
    ASSERT_FALSE(pages.empty());
    for (std::size_t n = 0; n < pages.size(); ++n) {
        for (const std::string& problem : TextLayoutProblems(pages[n])) {
            ADD_FAILURE() << "page " << n + 1 << ": " << problem;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, AwkwardReport,
    testing::Values(AwkwardDesign{"tinyElements",
                                  [](InputForm& f) {
                                      for (auto& text : f.m_lengthText) text = std::string("0.02");
                                      f.m_lengthText[5] = "5000";
                                  }},
                    AwkwardDesign{"everythingReplaced",
                                  [](InputForm& f) {
                                      for (auto& text : f.m_lengthText) text = std::string("eine sehr lange Eingabe, die kein Maß ist");
                                      for (auto& text : f.m_diameterText) text = std::string("-1e400");
                                      for (auto& text : f.m_massText) text = std::string("-0.5");
                                      for (auto& text : f.m_inertiaText) text = std::string("\t");
                                      std::ranges::fill(f.m_supportChoice, -1);
                                      f.m_modelOptions.youngsModulusText = "weich";
                                  }},
                    AwkwardDesign{"longExactTexts",
                                  [](InputForm& f) {
                                      for (auto& text : f.m_lengthText) text = std::string("33.333333333333336");
                                      for (auto& text : f.m_diameterText) text = std::string("123456.78901234");
                                      f.m_modelOptions.boreText[3] = "0.0000001";
                                      f.m_modelOptions.radialStiffnessText[0] = "1e12";
                                      f.m_modelOptions.tiltingStiffnessText[10] = "0.000125";
                                      f.m_massText[2] = "1234567.125";
                                      f.m_modelOptions.subdivision = 64;
                                      f.m_modelOptions.modes = 10;
                                  }}),
    [](const testing::TestParamInfo<AwkwardDesign>& info) { return info.param.name; });

TEST(CalculationReport, ShowsTheValuesTheRunUsedAndOnlyTheColumnsInUse) {
    const InputForm rotor = TenModeRotor();
    const std::vector<std::string> texts = AllTexts(BuildCalculationReport(rotor, source));
    // The entries "50000" and "2500" are expected as "50000.00" and "2500.00": the report prints
    // the value the run used with two decimals, not the characters typed. "direkt gelöst" stands
    // where the start-up design shows iteration counts.
    for (const char* wanted : {"Bohrung", "Radialfeder", "Kippfeder", "12.50", "50000.00",
                               "2500.00", "8.50", "0.04", "direkt gelöst"}) {
        EXPECT_TRUE(Contains(texts, wanted)) << wanted;
    }
    EXPECT_TRUE(AnyContaining(texts, "Timoshenko"));
    EXPECT_TRUE(AnyContaining(texts, "je 4 finite Elemente, zusammen 40"));
    EXPECT_TRUE(AnyContaining(texts, "10 verlangt, 10 berechnet"));

    // The original model: iteration counts, none of the extended columns.
    ProgramState state;
    // Sets the start-up values, so the run below calculates the same design as StartupForm(). Its
    // results serve as the reference for a report that does its own calculation.
    InitialiseProgram(state);
    HeadlessHost host;
    RunCalculation(state, host);
    const std::vector<std::string> plain = AllTexts(BuildCalculationReport(StartupForm(), source));
    for (const char* absent : {"Bohrung", "Radialfeder", "Kippfeder", "direkt gelöst"}) {
        EXPECT_FALSE(Contains(plain, absent)) << absent;
    }
    for (int m = 0; m < 3; ++m) {
        // The width of 1 adds no leading blanks, which matters because Contains compares the whole
        // text.
        EXPECT_TRUE(Contains(plain, FormatFixed(state.modes.frequencyHz[m], 1, 2)));
        EXPECT_TRUE(Contains(plain, std::to_string(state.modes.iterationCount[m])));
        for (int j = 0; j < 11; ++j) {
            // All 33 mode rows must appear exactly as ModeRow formats them, each as a single text
            // operation; splitting a row into cells in the report would break this check.
            EXPECT_TRUE(Contains(plain, ModeRow(m, j, state.model, state.modes)));
        }
    }
    EXPECT_TRUE(AnyContaining(plain, "Euler–Bernoulli"));
    EXPECT_TRUE(Contains(plain, "Entwurf: welle.json"));
    EXPECT_TRUE(Contains(AllTexts(BuildCalculationReport(StartupForm(), {"", "x", "1"})),
                         "Entwurf: ohne Datei"));
}

TEST(CalculationReport, MarksReplacedEntriesWithWhatWasEntered) {
    constexpr Rgb red{200, 0, 0};
    // Three kinds of rejected input: a text that is no number, a negative mass, and supports that
    // leave the shaft free to move. The indices 2 and 4 show up as "Element 3" and "Knoten 5",
    // since the report counts from one.
    const InputForm form = StartupForm([](InputForm& f) {
        f.m_lengthText[2] = "abc";
        f.m_massText[4] = "-3";
        f.m_supportChoice = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};  // holds nothing
    });
    // Kept in a variable because the pointers from FindText below refer into it.
    const std::vector<ResultPage> pages = BuildCalculationReport(form, source);
    const std::vector<std::string> texts = AllTexts(pages);
    EXPECT_TRUE(Contains(texts, "Element 3, Länge: „abc“ ersetzt durch 100.00 mm"));
    EXPECT_TRUE(Contains(texts, "Knoten 5, Zusatzmasse: „-3“ ersetzt durch 0.00 kg"));
    EXPECT_TRUE(AnyContaining(texts,
                              "Bindungen: die eingegebenen (0 0 0 0 0 1 0 0 0 0 0) halten "
                              "die Welle nicht"));
    // The replaced cells are red with their mark; accepted ones stay black.
    const PageText* length = FindText(pages, "100.00 *");
    // A fatal check, as the next line dereferences the pointer.
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->color, red);
    const PageText* support = FindText(pages, "Typ1 gelenkig *");
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->color, red);
    // Finds an accepted length although a replaced one has the same value: the replaced cell's
    // text ends in " *" and so is not equal.
    const PageText* kept = FindText(pages, "100.00");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->color, (Rgb{0, 0, 0}));

    const std::vector<std::string> clean = AllTexts(BuildCalculationReport(StartupForm(), source));
    // With nothing replaced, the report says so in one sentence, and no text on any page may end
    // with the mark.
    EXPECT_TRUE(Contains(clean, "Alle Eingaben wurden so verwendet, wie sie eingegeben wurden."));
    EXPECT_FALSE(std::any_of(clean.begin(), clean.end(),
                             [](const std::string& t) { return t.ends_with(" *"); }));
}

TEST(CalculationReport, SketchDrawsSymbolsForSupportsSpringsAndDiscs) {
    const auto sketch = [](const InputForm& form) {
        auto state = std::make_unique<ProgramState>();
        InitialiseProgram(*state);
        // The form goes in after InitialiseProgram, which sets the start-up values, and before
        // RunCalculation, which reads it. In another order the sketch would show the wrong design.
        state->form = form;
        HeadlessHost host;
        RunCalculation(*state, host);
        return ShaftSketchBlock(*state, reportContentWidth, 600);
    };
    const ReportBlock rotor = sketch(TenModeRotor());
    const ReportBlock plain = sketch(StartupForm());
    // Recognises a symbol by the exact colour of its lines, so the spring colour below has to
    // equal the one the sketch draws with.
    const auto count = [](const ReportBlock& b, Rgb color) {
        return std::count_if(b.ops.begin(), b.ops.end(), [&](const PagePrimitive& op) {
            const auto* l = std::get_if<PageLine>(&op);
            return l != nullptr && l->color == color;
        });
    };
    const auto rects = [](const ReportBlock& b) {
        return std::count_if(b.ops.begin(), b.ops.end(), [](const PagePrimitive& op) {
            return std::holds_alternative<PageRect>(op);
        });
    };
    constexpr Rgb spring{0, 90, 160};
    EXPECT_EQ(count(plain, spring), 0);
    EXPECT_GT(count(rotor, spring), 0);
    // Holds only while the shaft's own outline is not drawn with PageRect; the disc count below
    // depends on that as well.
    EXPECT_EQ(rects(plain), 0);
    EXPECT_EQ(rects(rotor), 3);  // one disc per node with a mass
    for (const ReportBlock* b : {&plain, &rotor}) {
        for (const PagePrimitive& op : b->ops) {
            const auto* l = std::get_if<PageLine>(&op);
            if (l == nullptr) continue;
            // The block's x values are already page coordinates, whereas its y values count from
            // the block's own top edge. Hence the content margins bound the one and 0 to height
            // the other.
            EXPECT_GE(std::min(l->x1, l->x2), reportContentLeft);
            EXPECT_LE(std::max(l->x1, l->x2), reportContentRight);
            EXPECT_GE(std::min(l->y1, l->y2), 0);
            EXPECT_LE(std::max(l->y1, l->y2), b->height);
        }
    }
}

// A design that spins only by its speeds (an operating range, no polar inertia: every line is
// flat at its frequency at rest) still gets the spinning section with its critical speeds; a
// design that says nothing of spinning gets none.
TEST(CalculationReport, SpinningSectionForSpeedsWithoutPolarInertia) {
    const InputForm speedsOnly = StartupForm([](InputForm& f) {
        f.m_speedOptions.operatingFromText = "1000";
        f.m_speedOptions.operatingToText = "1200";
    });
    const std::vector<std::string> texts = AllTexts(BuildCalculationReport(speedsOnly, source));
    EXPECT_TRUE(AnyContaining(texts, "Drehende Welle: Campbell-Diagramm")) << "speeds only";
    EXPECT_TRUE(Contains(texts, "Gleichlauf"));
    EXPECT_TRUE(AnyContaining(texts, "Betriebsbereich"));
    EXPECT_FALSE(
        AnyContaining(AllTexts(BuildCalculationReport(StartupForm(), source)), "Drehende Welle"));
}

// The texts of report blocks, the wrapped lines of a paragraph joined again by blanks.
std::string JoinedTexts(const std::vector<ReportBlock>& blocks) {
    std::string joined;
    for (const ReportBlock& block : blocks) {
        for (const PagePrimitive& op : block.ops) {
            if (const auto* t = std::get_if<PageText>(&op)) joined += t->text + " ";
        }
    }
    return joined;
}

using test::Speed;

// The fan rotor's diagram with one of its lines above the range not brought onto its critical
// speed.
CampbellDiagram FanDiagram() {
    CampbellDiagram d = test::FanDiagram(true);
    for (CriticalSpeed& c : d.criticalSpeeds)
        if (c.mode == 8) c.lineAgrees = false;
    return d;
}

// Every mode is said what is true of it: inside the range, above it, never; the verdict is over
// the forward critical speeds, the backward one too near a warning that names it; a critical
// speed whose line could not be brought onto it says so; all of it inside the page.
TEST(CalculationReport, CriticalSpeedsAboveTheRangeAndBackwardWarnings) {
    const std::vector<ReportBlock> blocks = CriticalSpeedBlocks(FanDiagram());
    const std::string text = JoinedTexts(blocks);
    EXPECT_NE(text.find("4 Gleichlauf 103730.0 1728.83 3357.7 oberhalb des Bereichs, ausreichend"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("8 Gleichlauf 309179.0 5152.98 10205.9 oberhalb des Bereichs, ausreichend"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("9 Gleichlauf - - - erreicht die Drehzahl nie"), std::string::npos) << text;
    EXPECT_EQ(text.find("erreicht die Drehzahl nie", text.find("erreicht die Drehzahl nie") + 1),
              std::string::npos);
    EXPECT_NE(text.find("1 Gegenlauf 2457.4 40.96 0.0 im Betriebsbereich"), std::string::npos);
    EXPECT_NE(text.find("Alle kritischen Drehzahlen im Gleichlauf halten den geforderten Abstand "
                        "von 15 % zum Betriebsbereich."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Gegenlauf – durch Unwucht nicht angeregt: Eigenform 1 Gegenlauf bei "
                        "2457.4 1/min (im Betriebsbereich)."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Linie dort nicht bestätigt: Eigenform 8 Gleichlauf bei 309179.0 1/min"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Nicht alle"), std::string::npos);
    const auto frame = [](ResultPage&, int, int) { return 0; };
    for (const ResultPage& page : FlowReport(blocks, frame, "t", 16)) {
        for (const std::string& problem : TextLayoutProblems(page)) ADD_FAILURE() << problem;
    }

    // A forward critical speed too near fails the verdict and is named; the warning stays.
    CampbellDiagram failing = FanDiagram();
    failing.criticalSpeeds[1] = Speed(1, Whirl::Forward, 3200, 6.7);
    failing.clear = false;
    const std::string failed = JoinedTexts(CriticalSpeedBlocks(failing));
    EXPECT_NE(failed.find("Nicht alle kritischen Drehzahlen halten den geforderten Abstand von 15 "
                          "% zum Betriebsbereich: Eigenform 1 Gleichlauf bei 3200.0 1/min "
                          "(Abstand 6.7 %)."),
              std::string::npos)
        << failed;
    EXPECT_NE(failed.find("Gegenlauf – durch Unwucht nicht angeregt: Eigenform 1 Gegenlauf"),
              std::string::npos);
    // No warning: the verdict speaks of every critical speed, as it always has.
    CampbellDiagram calm = FanDiagram();
    calm.criticalSpeeds.erase(calm.criticalSpeeds.begin());
    const std::string quiet = JoinedTexts(CriticalSpeedBlocks(calm));
    EXPECT_NE(quiet.find("Alle kritischen Drehzahlen halten den geforderten Abstand"),
              std::string::npos);
    EXPECT_EQ(quiet.find("Unwucht"), std::string::npos);
}

// Line values that could not be solved are stated as an error, in the report and in the Campbell
// window's verdict line alike.
TEST(CalculationReport, StatesUnsolvedLineValuesAsAnError) {
    CampbellDiagram diagram = FanDiagram();
    const std::string error = "Fehler: 1 Wert der Campbell-Linien konnte nicht berechnet werden";
    EXPECT_EQ(JoinedTexts(CriticalSpeedBlocks(diagram)).find("Fehler"), std::string::npos);
    EXPECT_EQ(CampbellVerdictText(diagram).find("Fehler"), std::string::npos);
    diagram.unsolvedValues = 1;
    EXPECT_NE(JoinedTexts(CriticalSpeedBlocks(diagram)).find(error), std::string::npos);
    EXPECT_NE(CampbellVerdictText(diagram).find(error), std::string::npos);
}

InputForm DesignFile(const std::string& name) { return test::TestDesign(name); }

// The diagram the report's run gives, apart from the report.
CampbellDiagram DiagramOf(const InputForm& form) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = form;
    HeadlessHost host;
    RunCalculation(*state, host);
    auto work = std::make_unique<RotorAnalysis>();
    CampbellDiagram diagram;
    ComputeCampbell(state->model, state->extended,
                    RunSpeedRange(state->modes, state->form.m_speedOptions), *work, diagram);
    return diagram;
}

// The start-up shaft with a light disc: each mode's forward and backward critical speeds lie
// within a per cent of each other.
InputForm CloseCriticalSpeeds() {
    return StartupForm([](InputForm& f) {
        f.m_modelOptions.polarInertiaText[3] = "0.0002";
        f.m_modelOptions.polarInertiaText[7] = "0.0002";
        f.m_speedOptions.operatingFromText = "5000";
        f.m_speedOptions.operatingToText = "6000";
    });
}

// The Campbell chart of awkward designs in the report: ten modes (the overhung fan rotor),
// critical speeds a per cent apart, a design file's name longer than its line. Every text lies
// inside the margins and clear of every other, the legend names every mode and every critical
// speed in the range is labelled.
TEST(CalculationReport, CampbellChartOfAwkwardDesignsKeepsEveryTextApart) {
    struct Case {
        const char* name;
        InputForm form;
        int modes;
        std::string fileName;
    };
    const std::string longName =
        "ueberhaengender-luefterlaeufer-mit-zehn-eigenformen-und-einem-sehr-langen-namen.json";
    const Case cases[] = {
        {"ten modes", DesignFile("overhung-fan.json"), 10, "overhung-fan.json"},
        {"critical speeds a per cent apart", CloseCriticalSpeeds(), 3, "welle.json"},
        {"long file name", DesignFile("overhung-fan.json"), 10, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CampbellDiagram diagram = DiagramOf(c.form);
        if (std::string(c.name) == "critical speeds a per cent apart") {
            // The design shows what it is for: two critical speeds within 1 %.
            bool close = false;
            for (const CriticalSpeed& a : diagram.criticalSpeeds)
                for (const CriticalSpeed& b : diagram.criticalSpeeds)
                    close = close || (&a != &b && a.reachable && b.reachable &&
                                      std::fabs(a.speedRpm / b.speedRpm - 1) < 0.01);
            ASSERT_TRUE(close);
        }
        ReportSource named = source;
        named.fileName = c.fileName;
        const std::vector<ResultPage> pages = BuildCalculationReport(c.form, named);
        for (std::size_t n = 0; n < pages.size(); ++n) {
            for (const std::string& problem : TextLayoutProblems(pages[n]))
                ADD_FAILURE() << "page " << n + 1 << ": " << problem;
        }
        const std::vector<std::string> texts = AllTexts(pages);
        for (int m = 1; m <= c.modes; ++m)
            EXPECT_TRUE(Contains(texts, std::to_string(m) + ". Eigenform")) << m;
        int labelled = 0;
        for (const CriticalSpeed& speed : diagram.criticalSpeeds) {
            if (!speed.reachable || speed.aboveRange) continue;
            const std::string label = FormatFixed(speed.speedRpm, 0, 0) + " 1/min " +
                                      std::string(WhirlTitle(speed.whirl));
            EXPECT_TRUE(Contains(texts, label)) << label;
            ++labelled;
        }
        EXPECT_GE(labelled, 2);
        // The title block names the design, a long name shortened in its middle.
        if (c.fileName == longName) {
            EXPECT_TRUE(AnyContaining(texts, "Entwurf: ueberhaengender"));
            EXPECT_TRUE(AnyContaining(texts, "…"));
            EXPECT_TRUE(AnyContaining(texts, "langen-namen.json"));
        }
    }
}

// The fan rotor's report: a label as wide as its column stands a blank apart from its text
// ("Betriebsbereich: 1500.0 …"), and a deflection held by a support reads 0.0000 in every mode's
// table, never -0.0000.
TEST(CalculationReport, LabelsStandApartAndHeldDeflectionsReadZero) {
    const std::vector<ResultPage> pages =
        BuildCalculationReport(DesignFile("overhung-fan.json"), source);
    const PageText* label = FindText(pages, "Betriebsbereich:");
    ASSERT_NE(label, nullptr);
    const PageText* text = nullptr;
    for (const ResultPage& page : pages)
        for (const PagePrimitive& op : page.ops)
            if (const auto* t = std::get_if<PageText>(&op);
                t && t->y == label->y && t->text.find("1500.0 bis 3000.0 1/min") == 0)
                text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->x, ReportTextBox(*label).x2 + reportGlyphAdvance);
    int heldRows = 0;
    for (const std::string& row : AllTexts(pages)) {
        // The mode tables' rows: " %3d  %11.4f  %11.2f ", nodes 2 and 9 held (Typ1).
        if (row.size() != 31 || (row.substr(0, 6) != "   2  " && row.substr(0, 6) != "   9  "))
            continue;
        EXPECT_EQ(row.substr(6, 11), "     0.0000") << row;
        ++heldRows;
    }
    EXPECT_EQ(heldRows, 2 * 10);
}

// A mode has one colour everywhere: the report's mode plots take the Campbell chart's.
TEST(CalculationReport, ModePlotsAndCampbellChartShareTheModesColours) {
    for (int m = 0; m < maxModes; ++m)
        EXPECT_EQ(ReportModeColor(m), campbellModeColors[static_cast<std::size_t>(m)]) << m + 1;
}

// The report of any number of sections lists everything the page leaves out: every element's
// section and every mode's value at every node, on pages whose texts stay inside and apart, with
// the mesh named in words that fit the count.
TEST(CalculationReport, ListsEverySectionAndNodeOfAnyCount) {
    struct Case {
        const char* file;
        const char* mesh;  // the start of the model section's "Netz" line
    };
    for (const Case c : {Case{"sections-1.json", "1 Wellenabschnitt, je 64 finite Elemente"},
                         Case{"sections-17.json", "17 Wellenabschnitte, je 4 finite Elemente"},
                         Case{"sections-40.json", "40 Wellenabschnitte, je 2 finite Elemente"},
                         Case{"sections-100.json", "100 Wellenabschnitte, je 8 finite Elemente"}}) {
        SCOPED_TRACE(c.file);
        auto state = std::make_unique<ProgramState>();
        InitialiseProgram(*state);
        const InputForm form = DesignFile(c.file);
        state->form = form;
        HeadlessHost host;
        RunCalculation(*state, host);
        ASSERT_EQ(state->modes.modeCount, 10);
        const std::vector<ResultPage> pages = BuildCalculationReport(form, *state, source);
        for (std::size_t n = 0; n < pages.size(); ++n) {
            for (const std::string& problem : TextLayoutProblems(pages[n]))
                ADD_FAILURE() << "page " << n + 1 << ": " << problem;
        }
        const std::vector<std::string> texts = AllTexts(pages);
        EXPECT_TRUE(AnyContaining(texts, c.mesh));
        // Every value as often as the tables hold it, whatever their layout: the words of all
        // texts against the cells of every element's and every mode's row.
        std::multiset<std::string> words;
        for (const std::string& t : texts) {
            std::istringstream in(t);
            for (std::string word; in >> word;) words.insert(word);
        }
        const BeamModel& model = state->model;
        const auto take = [&](const std::string& word, const std::string& where) {
            const auto found = words.find(word);
            if (found == words.end()) {
                ADD_FAILURE() << where << ": " << word << " fehlt";
            } else {
                words.erase(found);
            }
        };
        for (int e = 0; e < model.elementCount; ++e) {
            const ElementTableValues values = ElementTableRow(e, model, state->analysis);
            take(FormatFixed(values.areaMomentMm4, 1, 2), "Element " + std::to_string(e + 1));
        }
        for (int m = 0; m < state->modes.modeCount; ++m) {
            for (int j = 0; j < model.nodeCount; ++j) {
                std::istringstream row(ModeRow(m, j, model, state->modes));
                std::string node, deflection, angle;
                row >> node >> deflection >> angle;
                const std::string where =
                    "Eigenform " + std::to_string(m + 1) + ", Knoten " + std::to_string(j + 1);
                take(deflection, where);
                take(angle, where);
            }
        }
    }
}

// The report's sketch of a hundred sections numbers the first and the last node and every k-th
// between, each centred on its node; a single long section's mode plots bend between its two
// nodes as its mesh does: the n-th mode of the pinned element crosses the axis n − 1 times.
TEST(CalculationReport, SketchNumbersAndCurvesOfAnyCount) {
    const auto run = [](const char* file) {
        auto state = std::make_unique<ProgramState>();
        InitialiseProgram(*state);
        state->form = DesignFile(file);
        HeadlessHost host;
        RunCalculation(*state, host);
        return state;
    };
    const auto hundred = run("sections-100.json");
    const ReportBlock sketch = ShaftSketchBlock(*hundred, reportContentWidth, 600);
    std::vector<int> numbers;
    for (const PagePrimitive& op : sketch.ops) {
        if (const auto* t = std::get_if<PageText>(&op)) numbers.push_back(std::stoi(t->text));
    }
    ASSERT_GE(numbers.size(), 15u);
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 101);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));

    const auto single = run("sections-1.json");
    ASSERT_GE(single->modes.modeCount, 4);
    for (int m = 0; m < 4; ++m) {
        const ReportBlock plot = ModePlotBlock(*single, m, 1100, 400);
        int crossings = 0;
        int side = 0;
        for (const PagePrimitive& op : plot.ops) {
            const auto* l = std::get_if<PageLine>(&op);
            if (l == nullptr || l->color != ReportModeColor(m) || l->y1 == 200) continue;
            const int now = l->y1 < 200 ? 1 : -1;
            crossings += side != 0 && now != side;
            side = now;
        }
        EXPECT_EQ(crossings, m) << "Eigenform " << m + 1;
    }
}

TEST(ReportLayout, TextProblemsNameOverlapsAndTextsOffThePage) {
    ResultPage page;
    page.width = reportPageWidth;
    page.height = reportPageHeight;
    // Appends in drawing order, and the expected problems name the earlier text of a pair first.
    const auto text = [&](int x, int y, const char* s) {
        page.ops.emplace_back(PageText{x, y, s, {}, false});
    };
    text(reportContentLeft, 500, "abcdef");
    // Starts at the sixth glyph of "abcdef" and one unit above its lower edge, the smallest
    // overlap in height. It also covers the last glyph of "belowx", which gives the second
    // problem.
    text(reportContentLeft + 5 * reportGlyphAdvance, 500 + reportTextHeight - 1, "x");  // touches
    text(reportContentLeft + 6 * reportGlyphAdvance, 500, "beside");                    // adjoins
    text(reportContentLeft, 500 + reportTextHeight, "belowx");  // adjoins the first, not "x"
    // Four glyphs with room for two, so half the word passes the right margin. "fits" ends exactly
    // on the bottom margin and must not be reported.
    text(reportContentRight - 2 * reportGlyphAdvance, 900, "wide");
    text(reportContentLeft, reportPageHeight - reportMarginBottom - reportTextHeight, "fits");
    const std::vector<std::string> problems = TextLayoutProblems(page);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "„abcdef“ überdeckt „x“");
    EXPECT_EQ(problems[1], "„x“ überdeckt „belowx“");
    EXPECT_EQ(problems[2], "„wide“ ragt über den Rand der Seite hinaus");
}

TEST(ReportLayout, WrapsAtBlanksAndCutsOnlyOverlongWords) {
    // "ein zwei" has 8 characters and a further word would exceed 9, while "drei vier" has exactly
    // 9 and still fits.
    EXPECT_EQ(WrapText("ein zwei drei vier", 9),
              (std::vector<std::string>{"ein zwei", "drei vier"}));
    // The limit counts characters, not bytes: "Über" is four characters but five bytes in UTF-8,
    // and a cut by bytes could split an umlaut.
    EXPECT_EQ(WrapText("Überlänge", 4), (std::vector<std::string>{"Über", "läng", "e"}));
    // Blanks alone give no line at all, not one empty line.
    EXPECT_EQ(WrapText("  ", 4), std::vector<std::string>{});
}

TEST(ReportLayout, FlowKeepsHeadingsWithTheirLinesAndRepeatsTableHeaders) {
    std::vector<ReportBlock> blocks;
    // The repeat value is the position in blocks of the header to draw again, with -1 for none.
    // The rows below pass 2, so a block inserted before the header would shift that number.
    const auto block = [&](int height, const char* text, bool keep = false, int repeat = -1) {
        ReportBlock b;
        b.height = height;
        b.keepWithNext = keep;
        b.repeatOnNewPage = repeat;
        b.ops.emplace_back(PageText{reportContentLeft, 0, text, {}, false});
        blocks.push_back(std::move(b));
    };
    // Draws nothing and returns 100, the height taken from the top of each page. The room below
    // subtracts the same 100, and Texts sees only what the blocks draw.
    const auto frame = [](ResultPage&, int, int) { return 100; };
    const int room = reportPageHeight - reportMarginTop - reportMarginBottom - 100;
    // Leaves 120 units on the first page. The heading takes 100 of them, and the remaining 20 are
    // too few for the header of 40, so both must move to the second page.
    block(room - 120, "filler");
    block(100, "heading", true);  // fits, but not with the header after it
    block(40, "header", true);
    for (int r = 0; r < 80; ++r) block(40, "row", false, 2);
    const std::vector<ResultPage> pages = FlowReport(blocks, frame, "t", 0);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(Texts(pages[0]), std::vector<std::string>{"filler"});
    EXPECT_EQ(Texts(pages[1])[0], "heading");
    EXPECT_EQ(Texts(pages[1])[1], "header");
    // The third page holds only rows, so the header on top of it is the repeated one.
    EXPECT_EQ(Texts(pages[2])[0], "header");
    int rows = 0;
    for (const ResultPage& page : pages) {
        // Adds one for each row found; the total of 80 shows that no row is lost or drawn twice at
        // a page break.
        for (const std::string& t : Texts(page)) rows += t == "row";
        EXPECT_EQ(page.title, "t");
    }
    EXPECT_EQ(rows, 80);
}

}  // namespace
}  // namespace torvanel
