// What the page adds for the extended model: the material in use, the lines naming the model,
// the further modes, bores and springs in the sketch; all of it inside the page and clear of
// everything else, and nothing of it on the original model's page.

#include "render/extended_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "render/result_drawing.h"
#include "run/calculation_run.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using test::Edit;
using PageRun = test::RunResult;

std::vector<PageText> Texts(const ResultPage& page) {
    std::vector<PageText> texts;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op)) texts.push_back(*t);
    }
    return texts;
}

bool HasText(const ResultPage& page, const std::string& part) {
    const std::vector<PageText> texts = Texts(page);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const PageText& t) { return t.text.find(part) != std::string::npos; });
}

std::vector<PageLine> LinesIn(const ResultPage& page, Rgb color) {
    std::vector<PageLine> lines;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* l = std::get_if<PageLine>(&op); l != nullptr && l->color == color) {
            lines.push_back(*l);
        }
    }
    return lines;
}

const std::string originalMaterialLine =
    "Der E-Modul beträgt 210000 N/mm^2, die Dichte 7850 kg/m^3";
constexpr Rgb black{0, 0, 0};
constexpr Rgb boreGrey{96, 96, 96};

// Each option on its own changes the page where it says so; the sketch's black lines (outlines,
// axis, springs) grow only by the springs.
struct OptionCase {
    const char* name;
    Edit edit;
    std::vector<std::string> texts;  // parts of texts the page must show
    bool bores;                      // dashed inner contours drawn
    int springLines;                 // black lines beyond the original sketch's
};

class ExtendedPageOption : public testing::TestWithParam<OptionCase> {};

TEST_P(ExtendedPageOption, ChangesThePageAsItSays) {
    const OptionCase& c = GetParam();
    const PageRun original([](InputForm&) {});
    const PageRun run(c.edit);
    ASSERT_TRUE(run.state->extended.inUse);
    for (const std::string& part : c.texts) EXPECT_TRUE(HasText(run.page, part)) << part;
    EXPECT_NE(std::get<PageText>(run.page.ops[1]).text, originalMaterialLine);
    EXPECT_EQ(!LinesIn(run.page, boreGrey).empty(), c.bores);
    EXPECT_EQ(LinesIn(run.page, black).size(),
              LinesIn(original.page, black).size() + static_cast<std::size_t>(c.springLines));
    // Beyond the third mode only where asked for.
    EXPECT_EQ(HasText(run.page, "kritische Drehzahl [1/min]:"), run.state->modes.modeCount > 3);
}

// A radial spring is a zig-zag of 7 lines and a ground line, a tilting spring a coil of 12.
INSTANTIATE_TEST_SUITE_P(
    Options, ExtendedPageOption,
    testing::Values(
        OptionCase{
            "timoshenko",
            [](InputForm& f) { f.m_modelOptions.theory = BeamTheory::Timoshenko; },
            {"Wellenmodell: Timoshenko mit Schubverformung und Drehträgheit, 1 "
             "Teilelement je Element, 3 Eigenformen",
             "ohne Bohrungen; keine elastischen Lager", "die Querkontraktionszahl 0.3 (Stahl)"},
            false,
            0},
        OptionCase{"aluminium",
                   [](InputForm& f) {
                       f.m_modelOptions.youngsModulusText = "70000";
                       f.m_modelOptions.densityText = "2700";
                       f.m_modelOptions.poissonRatioText = "0.33";
                   },
                   {"Der E-Modul beträgt 70000 N/mm^2, die Dichte 2700 kg/m^3, die "
                    "Querkontraktionszahl 0.33 (Aluminium)",
                    "Wellenmodell: Euler-Bernoulli"},
                   false,
                   0},
        OptionCase{"free_material",
                   [](InputForm& f) { f.m_modelOptions.densityText = "7800.5"; },
                   {"die Dichte 7800.5 kg/m^3, die Querkontraktionszahl 0.3"},
                   false,
                   0},
        OptionCase{"bores",
                   [](InputForm& f) {
                       f.m_modelOptions.boreText[3] = "8";
                       f.m_modelOptions.boreText[4] = "10";
                   },
                   {"Bohrungen in Element 4 und 5; keine elastischen Lager"},
                   true,
                   0},
        OptionCase{"radial_spring",
                   [](InputForm& f) { f.m_modelOptions.radialStiffnessText[5] = "1e4"; },
                   {"ohne Bohrungen; radiale Feder an Knoten 6"},
                   false,
                   8},
        // Node 1 holds its deflection (Typ1) but not its slope: the tilting spring acts, and
        // a radial spring there would not and is neither named nor drawn.
        OptionCase{"tilting_spring_and_a_held_radial_one",
                   [](InputForm& f) {
                       f.m_modelOptions.tiltingStiffnessText[0] = "250";
                       f.m_modelOptions.radialStiffnessText[0] = "1e5";
                   },
                   {"ohne Bohrungen; Kippfeder an Knoten 1"},
                   false,
                   12},
        OptionCase{"mesh",
                   [](InputForm& f) { f.m_modelOptions.subdivision = 8; },
                   {"8 Teilelemente je Element"},
                   false,
                   0},
        OptionCase{"eight_modes",
                   [](InputForm& f) { f.m_modelOptions.modes = 8; },
                   {"8 Eigenformen", "Eigenfrequenz [Hz]:", "kritische Drehzahl [1/min]:"},
                   false,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// The further modes: frequency with two decimals as the frequency blocks write it, and the
// critical speed, 60 × the frequency, in whole revolutions per minute.
TEST(ExtendedPage, FurtherModesTableCarriesEveryModeBeyondTheThird) {
    const PageRun run([](InputForm& f) { f.m_modelOptions.modes = 10; });
    const RunModes& modes = run.state->modes;
    ASSERT_EQ(modes.modeCount, 10);
    const std::vector<std::string> rows = FurtherModeRows(modes);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::string& row : rows) EXPECT_EQ(row.size(), 27u + 7 * 10) << row;
    for (int m = 3; m < 10; ++m) {
        const auto column = static_cast<std::size_t>(27 + 10 * (m - 3));
        EXPECT_EQ(std::stoi(rows[0].substr(column, 10)), m + 1);
        EXPECT_EQ(rows[1].substr(column, 10), FormatFixed(modes.frequencyHz[m], 10, 2));
        EXPECT_NEAR(std::stod(rows[2].substr(column, 10)), 60 * modes.frequencyHz[m], 0.5);
        EXPECT_TRUE(HasText(run.page, rows[1]));
    }
    // Three modes or fewer: no table.
    RunModes three = modes;
    three.modeCount = 3;
    EXPECT_TRUE(FurtherModeRows(three).empty());
}

// Text boxes at the page font's 7.2 pixels a character and 12 pixels a line.
struct Box {
    int x1, y1, x2, y2;
};
Box BoxOf(const PageText& t) {
    const auto chars = std::count_if(t.text.begin(), t.text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return {t.x, t.y, t.x + static_cast<int>(std::ceil(chars * 7.2)), t.y + 12};
}
bool Overlap(const Box& a, const Box& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// The busiest extended page: ten modes, bores and springs everywhere the lists grow longest.
void Busiest(InputForm& f) {
    ModelOptions& o = f.m_modelOptions;
    o.theory = BeamTheory::Timoshenko;
    o.youngsModulusText = "123456.78";
    o.densityText = "4430";
    o.poissonRatioText = "0.34";
    for (int e = 0; e < 10; e += 2) o.boreText[static_cast<std::size_t>(e)] = "10";
    for (int j = 0; j < 11; j += 2) o.radialStiffnessText[static_cast<std::size_t>(j)] = "1e4";
    for (int j = 1; j < 11; j += 2) o.tiltingStiffnessText[static_cast<std::size_t>(j)] = "1e3";
    f.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    o.subdivision = 64;
    o.modes = 10;
}

// Every text the extended model adds or restates lies inside the 1024 × 768 page and covers no
// other text; nothing the sketch draws reaches into the band of the further modes.
TEST(ExtendedPage, AddedTextsStayInsideThePageAndCoverNothing) {
    const PageRun original([](InputForm&) {});
    const PageRun run(Busiest);
    ASSERT_EQ(run.state->modes.modeCount, 10);
    const std::vector<PageText> texts = Texts(run.page);
    std::vector<PageText> originalTexts = Texts(original.page);
    const auto isOriginal = [&](const PageText& t) {
        // The frame's three lines overlap each other by design (10 pixels apart); the tables'
        // texts are where they always are.
        return t.y >= 768 - 36 ||
               std::any_of(originalTexts.begin(), originalTexts.end(),
                           [&](const PageText& o) { return o.x == t.x && o.y == t.y; });
    };
    int added = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Box box = BoxOf(texts[i]);
        EXPECT_GE(box.x1, 0) << texts[i].text;
        EXPECT_LE(box.x2, 1024) << texts[i].text;
        EXPECT_GE(box.y1, 0) << texts[i].text;
        EXPECT_LE(box.y2, 768) << texts[i].text;
        if (isOriginal(texts[i])) continue;
        ++added;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            if (k != i) {
                EXPECT_FALSE(Overlap(box, BoxOf(texts[k])))
                    << texts[i].text << " covers " << texts[k].text;
            }
        }
        for (const PagePrimitive& op : run.page.ops) {
            if (const auto* l = std::get_if<PageLine>(&op)) {
                const Box line{std::min(l->x1, l->x2), std::min(l->y1, l->y2),
                               std::max(l->x1, l->x2) + 1, std::max(l->y1, l->y2) + 1};
                EXPECT_FALSE(Overlap(box, line)) << texts[i].text << " crosses a line";
            }
        }
    }
    EXPECT_EQ(added, 3 + 2);  // the table's three rows and the two model lines
    // The restated material line is centred and whole.
    const PageText& material = std::get<PageText>(run.page.ops[1]);
    EXPECT_EQ(material.text,
              "Der E-Modul beträgt 123456.78 N/mm^2, die Dichte 4430 kg/m^3, die "
              "Querkontraktionszahl 0.34");
    EXPECT_GE(BoxOf(material).x1, 0);
    EXPECT_LE(BoxOf(material).x2, 1024);
}

// The further modes and the model lines are the page's bottom band: a surface whose controls
// cover it leaves exactly them out, and fitting the page to another client keeps them at their
// distance from the bottom edge.
TEST(ExtendedPage, FurtherModesAndModelLinesAreTheBottomBand) {
    const PageRun run(Busiest);
    const ResultPage without = WithoutBottomBand(run.page);
    ASSERT_EQ(run.page.bottomBandEnd - run.page.bottomBandBegin, 5u);
    EXPECT_EQ(without.ops.size(), run.page.ops.size() - 5);
    EXPECT_FALSE(HasText(without, "Wellenmodell:"));
    EXPECT_FALSE(HasText(without, "kritische Drehzahl"));
    EXPECT_EQ(std::get<PageText>(without.ops[1]), std::get<PageText>(run.page.ops[1]));
    EXPECT_EQ(LinesIn(without, boreGrey), LinesIn(run.page, boreGrey));
    EXPECT_EQ(LinesIn(without, black), LinesIn(run.page, black));
    EXPECT_EQ(BottomBandTop(run.page), 768 - 110);
    EXPECT_EQ(BottomBandTop(without), std::numeric_limits<int>::max());

    // Drawn for a taller client or fitted to it: the same page.
    const PageRun tall(Busiest, 900);
    const ResultPage fitted = FitPageToClient(run.page, ClientRect{0, 0, 1024, 900});
    EXPECT_EQ(fitted.ops, tall.page.ops);
    EXPECT_EQ(BottomBandTop(fitted), 900 - 110);
    // The original page has no band.
    const PageRun original([](InputForm&) {});
    EXPECT_EQ(WithoutBottomBand(original.page).ops, original.page.ops);
}

// The window's other modes: the same page with the blocks and curves of modes 4-6 or 10 in place
// of 1-3, everything else (tables, sketch, the bottom band and the lines after it) op for op as
// the run drew it; from mode 1 on, the page itself.
TEST(ExtendedPage, ModeGroupsRedrawOnlyTheBlocksAndCurves) {
    const PageRun run(Busiest);
    const ProgramState& s = *run.state;
    EXPECT_EQ(WithModeGroup(run.page, s.model, s.modes, s.sketch, 0).ops, run.page.ops);
    struct Case {
        int firstMode;
        std::vector<int> shown;
    };
    for (const Case& c : {Case{3, {4, 5, 6}}, Case{9, {10}}}) {
        const ResultPage group = WithModeGroup(run.page, s.model, s.modes, s.sketch, c.firstMode);
        for (int m = 1; m <= 10; ++m) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), m) != c.shown.end();
            EXPECT_EQ(HasText(group, FormatInt(m, 3) + ". Eigenfrequenz [Hz]:"), shown) << m;
            // In a block the frequency stands in a field of its own.
            const std::string field = FormatFixed(s.modes.frequencyHz[m - 1], 8, 2) + " ";
            const std::vector<PageText> texts = Texts(group);
            EXPECT_EQ(std::any_of(texts.begin(), texts.end(),
                                  [&](const PageText& t) { return t.text == field; }),
                      shown)
                << m;
        }
        // One curve of 40 segments per element and mode shown.
        EXPECT_EQ(group.modeCurvesEnd - group.modeCurvesBegin, c.shown.size() * 10 * 40);
        const auto same = [&](std::size_t a0, std::size_t a1, std::size_t b0) {
            return std::equal(run.page.ops.begin() + static_cast<std::ptrdiff_t>(a0),
                              run.page.ops.begin() + static_cast<std::ptrdiff_t>(a1),
                              group.ops.begin() + static_cast<std::ptrdiff_t>(b0));
        };
        EXPECT_TRUE(same(0, run.page.modeBlocksBegin, 0));
        EXPECT_TRUE(same(run.page.modeBlocksEnd, run.page.modeCurvesBegin, group.modeBlocksEnd));
        EXPECT_EQ(run.page.ops.size() - run.page.modeCurvesEnd,
                  group.ops.size() - group.modeCurvesEnd);
        EXPECT_TRUE(same(run.page.modeCurvesEnd, run.page.ops.size(), group.modeCurvesEnd));
        EXPECT_EQ(WithoutBottomBand(group).ops.size(),
                  group.ops.size() - (run.page.bottomBandEnd - run.page.bottomBandBegin));
        EXPECT_EQ(BottomBandTop(group), BottomBandTop(run.page));
    }
}

// Where the page also states the spinning shaft's critical speeds (an operating range), the
// model lines say that the table's critical speed is the shaft's at rest; without one, or without
// the table, they do not.
TEST(ExtendedPage, ModelLinesNameTheTablesCriticalSpeedBesideTheSpinningShafts) {
    const auto spinning = [](int modes, bool operating) {
        return [=](InputForm& f) {
            Busiest(f);
            f.m_modelOptions.modes = modes;
            if (operating) {
                f.m_speedOptions.operatingFromText = "2000";
                f.m_speedOptions.operatingToText = "2500";
            }
        };
    };
    const PageRun withRange(spinning(10, true));
    ASSERT_TRUE(HasText(withRange.page, "Kritische Drehzahl"));  // the spinning shaft's line
    const std::vector<PageText> texts = Texts(withRange.page);
    const auto note = std::find_if(texts.begin(), texts.end(), [](const PageText& t) {
        return t.text == FurtherModesSpeedNote();
    });
    ASSERT_NE(note, texts.end());
    EXPECT_NE(note->text.find("60 × Eigenfrequenz der stehenden Welle"), std::string::npos);
    EXPECT_GE(BoxOf(*note).x1, 0);
    EXPECT_LE(BoxOf(*note).x2, 1024);
    EXPECT_EQ(withRange.page.bottomBandEnd - withRange.page.bottomBandBegin, 3u + 3u);
    for (const PageText& t : texts) {
        if (&t != &*note) {
            EXPECT_FALSE(Overlap(BoxOf(*note), BoxOf(t))) << t.text;
        }
    }
    EXPECT_FALSE(HasText(PageRun(spinning(10, false)).page, FurtherModesSpeedNote()));
    EXPECT_FALSE(HasText(PageRun(spinning(3, true)).page, FurtherModesSpeedNote()));
}

// How far the frequencies hold, said only where some frequency holds to less than 1e-8: the
// modes concerned and their largest accuracy, one digit rounded up.
TEST(ExtendedPage, AccuracyIsStatedWhereAFrequencyHoldsToLessThanItsDigits) {
    struct Case {
        std::vector<double> accuracy;  // per mode
        std::string text;
    };
    const std::string why = " (sehr unterschiedliche Steifigkeiten)";
    const Case cases[] = {
        {{1e-9, 1e-8, 3e-12}, ""},
        {{2.1e-6}, "Eigenfrequenz 1 nur auf 3·10⁻⁶ genau" + why},
        {{1e-9, 2e-6, 4e-7}, "Eigenfrequenzen 2 und 3 nur auf 2·10⁻⁶ genau" + why},
        {{9.99e-5, 1e-9}, "Eigenfrequenz 1 nur auf 1·10⁻⁴ genau" + why},
        {{0.02, 1.5e-8, 1.0}, "Eigenfrequenzen 1-3 nur auf 1·10⁰ genau" + why},
        {{1e-9, std::numeric_limits<double>::infinity()}, "Eigenfrequenz 2 nicht gesichert" + why},
        {{std::nan("")}, "Eigenfrequenz 1 nicht gesichert" + why},
    };
    for (const Case& c : cases) {
        RunModes modes;
        modes.solvedDirectly = true;
        modes.modeCount = static_cast<int>(c.accuracy.size());
        for (std::size_t m = 0; m < c.accuracy.size(); ++m)
            modes.modeRelativeAccuracy[m] = c.accuracy[m];
        EXPECT_EQ(AccuracyText(modes), c.text) << c.accuracy[0];
        EXPECT_EQ(AccuracyLine(modes), c.text.empty() ? "" : "Genauigkeit: " + c.text);
    }
    // The original model's vector iteration proves nothing and states nothing.
    RunModes original;
    original.modeCount = 3;
    original.modeRelativeAccuracy = {1.0, 1.0, 1.0};
    EXPECT_EQ(AccuracyText(original), "");

    // On the page: a line under the model lines, inside the page, apart from everything; none
    // where every frequency holds (here 64 sub-elements and soft springs, exact to 1e-8).
    const PageRun run(Busiest);
    ASSERT_LE(run.state->modes.relativeAccuracy, accuracyStatedAbove);
    EXPECT_FALSE(HasText(run.page, "Genauigkeit"));
    RunModes doubtful = run.state->modes;
    doubtful.modeRelativeAccuracy[1] = 2.1e-6;
    ResultCanvas canvas;
    BeginResultPage(canvas, HeadlessHost(1024, 768).GetClientRect());
    DrawExtendedModelBlock(canvas, run.state->model, run.state->extended, doubtful);
    const ResultPage page = EndResultPage(canvas);
    const std::string line =
        "Genauigkeit: Eigenfrequenz 2 nur auf 3·10⁻⁶ genau (sehr unterschiedliche Steifigkeiten)";
    ASSERT_TRUE(HasText(page, line));
    const std::vector<PageText> texts = Texts(page);
    const auto stated = std::find_if(texts.begin(), texts.end(),
                                     [&](const PageText& t) { return t.text == line; });
    EXPECT_GE(BoxOf(*stated).x1, 0);
    EXPECT_LE(BoxOf(*stated).x2, 1024);
    for (const PageText& t : texts) {
        if (&t != &*stated) {
            EXPECT_FALSE(Overlap(BoxOf(*stated), BoxOf(t))) << t.text;
        }
    }
}

// Back to the original options on the same program state: the original page, op for op.
TEST(ExtendedPage, OriginalOptionsAfterAnExtendedRunGiveTheOriginalPage) {
    const PageRun original([](InputForm&) {});
    PageRun run(Busiest);
    InitialiseProgram(*run.state);
    run.state->form.m_modelOptions = ModelOptions{};
    HeadlessHost host;
    const ResultPage again = RunCalculation(*run.state, host);
    EXPECT_FALSE(run.state->extended.inUse);
    EXPECT_EQ(again.ops, original.page.ops);
}

// A resize keeps the restated material line and moves it with the bottom edge.
TEST(ExtendedPage, FittingToAnotherClientKeepsTheMaterialInUse) {
    const PageRun run([](InputForm& f) { f.m_modelOptions.densityText = "2700"; });
    const PageText before = std::get<PageText>(run.page.ops[1]);
    const ResultPage fitted = FitPageToClient(run.page, ClientRect{0, 0, 1200, 900});
    const PageText after = std::get<PageText>(fitted.ops[1]);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, 900 - 26);
    EXPECT_NE(after.text.find("2700 kg/m^3"), std::string::npos);
}

TEST(ExtendedPage, NumberListsNameRunsAsRanges) {
    struct Case {
        std::vector<int> numbers;
        const char* text;
    };
    for (const Case& c : {Case{{3}, "3"}, Case{{1, 11}, "1 und 11"}, Case{{2, 4, 6}, "2, 4 und 6"},
                          Case{{1, 2, 3, 4, 9}, "1-4 und 9"}, Case{{1, 2, 5, 6, 7}, "1, 2 und 5-7"},
                          Case{{}, ""}}) {
        EXPECT_EQ(NumberList(c.numbers), c.text);
    }
}

}  // namespace
}  // namespace torvanel
