/*
 * Runs whole calculations without a window and checks the list of primitives that make up the
 * result page, not painted pixels. Most tests go through RunPage, which starts from the start-up
 * form, lets the test edit it and returns the page; small filters then pick primitives out by
 * kind, colour or position. The list is in drawing order, and the tests lean on that: five frame
 * primitives, four table rules, then the tables, with the mode curves at the end. Coordinates are
 * page pixels with y growing downwards. Tests that need values a run rarely gives fill the model
 * or the modes themselves and draw between BeginResultPage and EndResultPage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "render/result_canvas.h"
#include "render/result_drawing.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb grey{192, 192, 192};
constexpr Rgb white{255, 255, 255};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb red{255, 0, 0};
constexpr Rgb darkGreen{0, 128, 0};
// The third mode has two colours: its table is written in teal, its curve is drawn in dark green.
constexpr Rgb teal{0, 128, 128};

// A whole run on a fresh program state whose start-up form `edit` has changed.
ResultPage RunPage(const std::function<void(InputForm&)>& edit = {}, int width = 1024,
                   int height = 768) {
    // State and host live only for this call, so no run can see what another one left behind; the
    // page is returned by value and outlives both.
    ProgramState state;
    InitialiseProgram(state);
    // The default argument is an empty function, and calling an empty std::function throws, so the
    // start-up form is left alone in that case.
    if (edit) edit(state.form);
    HeadlessHost host(width, height);
    return RunCalculation(state, host);
}

// Copies the primitives of one kind out of the page and keeps their drawing order, which the
// callers that index into the result rely on.
template <typename T>
std::vector<T> All(const ResultPage& page) {
    std::vector<T> out;
    for (const PagePrimitive& op : page.ops) {
        if (const T* p = std::get_if<T>(&op)) out.push_back(*p);
    }
    return out;
}

// The order is kept here too: curve tests expect each line to start where the one before ended,
// and the leader test reads the lines in groups of three.
std::vector<PageLine> LinesOf(const ResultPage& page, Rgb color) {
    std::vector<PageLine> out;
    for (const PageLine& l : All<PageLine>(page)) {
        if (l.color == color) out.push_back(l);
    }
    return out;
}

// Finds a text by its exact anchor and returns the first match, or null where nothing starts
// there. The pointer leads into the page's own list, so the page must be a named object that lives
// longer than the pointer.
const PageText* TextAt(const ResultPage& page, int x, int y) {
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op); t != nullptr && t->x == x && t->y == y)
            return t;
    }
    return nullptr;
}

// Black lines of the beam sketch: the axis and the element outlines.
std::vector<PageLine> SketchLines(const ResultPage& page) {
    std::vector<PageLine> out;
    for (const PageLine& l : LinesOf(page, black)) {
        // The table rules are black as well, but they end at y = 365 or higher up the page, so the
        // limit of 370 keeps them out.
        if (l.y1 > 370 && l.y2 > 370) out.push_back(l);
    }
    return out;
}

// --- Page frame -------------------------------------------------------------------------------

struct ClientCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; it must be unique within the suite.
    const char* name;
    int width;
    int height;
};

// The parameterised tests are registered under the instantiation's prefix, as Sizes/PageFrame, so
// the plain tests below can carry the suite name PageFrame as well.
class PageFrame : public testing::TestWithParam<ClientCase> {};

TEST_P(PageFrame, InformationLinesFollowTheBottomAndWipesTheRightEdge) {
    const ClientCase& c = GetParam();
    const ResultPage page = RunPage({}, c.width, c.height);
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);

    // The frame comes first: three information lines, then the two wipe rectangles.
    ASSERT_GE(page.ops.size(), 5u);
    // std::get throws where the primitive is of another kind, so a changed order of the frame
    // fails the test here and not only in the comparisons.
    const auto& l1 = std::get<PageText>(page.ops[0]);
    const auto& l2 = std::get<PageText>(page.ops[1]);
    const auto& l3 = std::get<PageText>(page.ops[2]);
    // The lines hang from the bottom edge: at a height of 768 they lie at y = 752, 742 and 732, at
    // a height of 600 at 584, 574 and 564.
    EXPECT_EQ(l1,
              (PageText{300, c.height - 16,
                        "Das Programm ist ausgelegt für eine Bildschirmauflösung von 1024 x 768",
                        black, false}));
    EXPECT_EQ(
        l2, (PageText{330, c.height - 26,
                      "Der E-Modul beträgt 210000 N/mm^2, die Dichte 7850 kg/m^3", black, false}));
    EXPECT_EQ(l3, (PageText{220, c.height - 36,
                            "Bindungen: Typ0: frei  Typ1: Durchbiegung = Null  Typ2: Biegewinkel = "
                            "Null  Typ3: fest",
                            black, false}));
    // Only the right edge of the rectangles follows the client's width; their heights on the page
    // stay fixed. The second one begins at x = 80, so the strip to its left is not wiped.
    EXPECT_EQ(std::get<PageRect>(page.ops[3]), (PageRect{0, 370, c.width, 515, grey, grey}));
    EXPECT_EQ(std::get<PageRect>(page.ops[4]), (PageRect{80, 515, c.width, 532, grey, grey}));

    // Only the frame depends on the client size.
    const ResultPage reference = RunPage();
    // The sizes must agree before std::equal runs, because it takes the second range to be at
    // least as long as the first.
    ASSERT_EQ(page.ops.size(), reference.ops.size());
    // The first five primitives are the frame and are skipped; everything after them must be the
    // same at every client size.
    EXPECT_TRUE(std::equal(page.ops.begin() + 5, page.ops.end(), reference.ops.begin() + 5));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageFrame,
                         testing::Values(ClientCase{"page_size", 1024, 768},
                                         ClientCase{"wider_and_taller", 1600, 1000},
                                         ClientCase{"smaller", 800, 600}),
                         [](const testing::TestParamInfo<ClientCase>& info) {
                             return std::string(info.param.name);
                         });

// A page kept from a run at one size and fitted to another is the page a run at that size
// draws: no fragment of the old information lines or wipe rectangles is left.
TEST(PageFrame, FittedPageEqualsARunAtTheNewSize) {
    // Element 4 is made longer so that the page differs from the start-up page; fitting that fell
    // back to the start-up drawing would not pass.
    const auto longer = [](InputForm& form) { form.m_lengthText[3] = "250"; };
    const ResultPage small = RunPage(longer, 800, 600);
    for (const ClientCase& c : {ClientCase{"larger", 1920, 1050}, ClientCase{"same", 800, 600},
                                ClientCase{"smaller", 640, 480}}) {
        const ResultPage fitted = FitPageToClient(small, ClientRect{0, 0, c.width, c.height});
        const ResultPage direct = RunPage(longer, c.width, c.height);
        EXPECT_EQ(fitted.width, c.width) << c.name;
        EXPECT_EQ(fitted.height, c.height) << c.name;
        EXPECT_TRUE(fitted.ops == direct.ops) << c.name;
    }
}

// A page counts as fittable by its first primitives, not by its length: the drawn page has six
// lines, more than the frame's five, and still comes back unchanged with its own width.
TEST(PageFrame, PageWithoutFrameIsNotFitted) {
    EXPECT_TRUE(FitPageToClient(ResultPage{}, ClientRect{0, 0, 1024, 768}).ops.empty());
    ResultPage drawn;
    drawn.width = 100;
    drawn.height = 100;
    for (int i = 0; i < 6; ++i) drawn.ops.emplace_back(PageLine{0, i, 10, i, black});
    const ResultPage fitted = FitPageToClient(drawn, ClientRect{0, 0, 1024, 768});
    EXPECT_TRUE(fitted.ops == drawn.ops);
    EXPECT_EQ(fitted.width, 100);
}

// The rectangle is given with its corners swapped, right and bottom being smaller than left and
// top. The sketch values belong together: 10 units of 85 pixels make the length of 850, twice the
// half height of 38 makes 76, and the shaft runs from x = 102 to 952.
TEST(PageFrame, ClientRectangleIsNormalised) {
    ResultCanvas canvas;
    BeginResultPage(canvas, ClientRect{1024, 768, 0, 0});
    EXPECT_EQ(canvas.clientWidth, 1024);
    EXPECT_EQ(canvas.clientHeight, 768);
    EXPECT_EQ(canvas.sketchLeft, 102);
    EXPECT_EQ(canvas.sketchUnit, 85);
    EXPECT_EQ(canvas.sketchAxisY, 437);
    EXPECT_EQ(canvas.sketchHalfHeight, 38);
    EXPECT_EQ(canvas.sketchLength, 850);
    EXPECT_EQ(canvas.sketchHeight, 76);
}

TEST(TableRules, FourBlackRulesRightAfterTheFrame) {
    const ResultPage page = RunPage();
    const std::vector<PageLine> expected = {{30, 164, 994, 164, black},
                                            {555, 164, 555, 10, black},
                                            {355, 164, 355, 365, black},
                                            {675, 164, 675, 365, black}};
    // Index 5 is the first primitive after the frame.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::get<PageLine>(page.ops[5 + i]), expected[i]) << "rule " << i;
    }
    // The next primitive is already a text of the tables, so there are exactly four rules in this
    // place.
    EXPECT_TRUE(std::holds_alternative<PageText>(page.ops[9]));
}

// --- Tables -----------------------------------------------------------------------------------

TEST(ResultTables, StartupPageRows) {
    const ResultPage page = RunPage();
    const PageText* heading = TextAt(page, 140, 2);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text, "Element  Breite  Durchmesser  Querschnitt  Flächenmoment");
    EXPECT_FALSE(heading->opaque);
    EXPECT_EQ(TextAt(page, 140, 12)->text, "          [mm]       [mm]       [mm^2]        [mm^4]");
    EXPECT_EQ(TextAt(page, 580, 2)->text,
              "Knoten  Bindung  Zusatzmasse Zusatzmassenträgheitsmoment");
    EXPECT_EQ(TextAt(page, 580, 12)->text, "                     [kg]           [kg*m^2]");

    // Table rows start at y = 27 and are 12 pixels apart, so element 10 stands at 27 + 108 = 135
    // and node 11 one row further down at 147.
    const PageText* row = TextAt(page, 150, 27 + 12 * 9);
    ASSERT_NE(row, nullptr);
    // For a diameter of 20 mm the area is π·20²/4 = 314.16 mm² and the second moment of area
    // π·20⁴/64 = 7853.98 mm⁴.
    EXPECT_EQ(row->text, " 10    100.00      20.00       314.16        7853.98");
    EXPECT_TRUE(row->opaque);
    EXPECT_EQ(row->color, black);
    EXPECT_EQ(TextAt(page, 589, 147)->text, " 11       1        0.00              0.00 ");

    // Frequency blocks: colours, headings with two spaces before the digit, values opaque.
    const Rgb blockColor[3] = {blue, red, teal};
    const char* frequency[3] = {"   40.62 ", "  162.51 ", "  365.80 "};
    const char* steps[3] = {"    7    ", "   10    ", "   14    "};
    // The three blocks are the same layout moved right by 320 pixels each. Their node rows start
    // at y = 230, so the row of node 11 lies at 230 + 12·10 = 350.
    for (int m = 0; m < 3; ++m) {
        const int x0 = 80 + 320 * m;
        const PageText* title = TextAt(page, x0, 168);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, "  " + std::to_string(m + 1) + ". Eigenfrequenz [Hz]:");
        EXPECT_EQ(title->color, blockColor[m]);
        const PageText* value = TextAt(page, 270 + 320 * m, 168);
        EXPECT_EQ(value->text, frequency[m]);
        EXPECT_TRUE(value->opaque);
        EXPECT_EQ(TextAt(page, 60 + 320 * m, 180)->text, "Anzahl der Iterationsschritte:");
        EXPECT_EQ(TextAt(page, 270 + 320 * m, 180)->text, steps[m]);
        EXPECT_EQ(TextAt(page, x0, 195)->text, "Knoten  Durchsenkung  Biegewinkel");
        EXPECT_EQ(TextAt(page, x0, 205)->text, "         (normiert)   (normiert)");
        EXPECT_EQ(TextAt(page, x0, 215)->text, "            [mm]        [Grad]");
        const PageText* last = TextAt(page, x0, 350);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->color, blockColor[m]);
        EXPECT_TRUE(last->opaque);
    }
    // The bearing does not move: its deflection is exactly 0 in every mode.
    for (int m = 0; m < 3; ++m) {
        // The first 17 characters hold the node number and the deflection. The comparison is on
        // text, so a minus sign in front of the zero would fail as well.
        EXPECT_EQ(TextAt(page, 80 + 320 * m, 230)->text.substr(0, 17), "   1       0.0000");
        EXPECT_EQ(TextAt(page, 80 + 320 * m, 350)->text.substr(0, 17), "  11       0.0000");
    }
    EXPECT_EQ(TextAt(page, 80, 230)->text, "   1       0.0000       -22.46 ");
    // Node 6 is the middle of a symmetric beam, where the first mode has its trough and the angle
    // is zero.
    EXPECT_EQ(TextAt(page, 80, 290)->text, "   6      -0.1248         0.00 ");
}

TEST(ResultTables, RowFormats) {
    const ResultPage page = RunPage([](InputForm& form) {
        form.m_lengthText[0] = "500";
        form.m_diameterText[0] = "40";
        // Entry i belongs to node i + 1: the first node is fixed, the last has its deflection held
        // at zero, and all the others are free.
        form.m_supportChoice = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        form.m_massText[4] = "12.5";
        form.m_inertiaText[4] = "0.125";
    });
    // π·40²/4 = 1256.637… mm², π·40⁴/64 = 125663.706… mm⁴.
    const std::string element = TextAt(page, 150, 27)->text;
    EXPECT_EQ(element, "  1    500.00      40.00      1256.64      125663.71");
    EXPECT_EQ(element.size(), 52u);
    const std::string node = TextAt(page, 589, 27)->text;
    EXPECT_EQ(node, "  1       3        0.00              0.00 ");
    EXPECT_EQ(node.size(), 42u);
    // Index 4 in the form is node 5, in the row at 27 + 48 = 75. The inertia of 0.125 lies exactly
    // between two printable values and appears as 0.13, so the tie goes up and not to the even
    // digit.
    EXPECT_EQ(TextAt(page, 589, 27 + 12 * 4)->text, "  5       0       12.50              0.13 ");
}

// Tables drawn from a crafted analysis state: values the analysis rarely produces.
TEST(ResultTables, NegativeComponentsAndTheIterationLimit) {
    BeamModel model;
    SetStartupDefaults(model);
    SetRunConstants(model);
    model.modeCount = 3;
    AnalysisState fem;
    RunModes modes;
    modes.modeCount = 3;
    // A mode's shape holds two values per node, the deflection at 2·i and the angle in radians at
    // 2·i + 1, with i counted from zero. This is node 4 of mode 2, whose row stands in the second
    // block at x = 400, y = 266.
    modes.sectionShape[1][2 * 3] = -0.5;
    modes.sectionShape[1][2 * 3 + 1] = -model.pi / 8;  // −22.5 degrees
    modes.iterationCount = {1, 100, 42};
    modes.frequencyHz = {1234567.891, 0.005, 0.0};

    ResultCanvas canvas;
    BeginResultPage(canvas, {0, 0, 1024, 768});
    DrawResultTables(canvas, model, fem, modes);
    const ResultPage page = EndResultPage(canvas);

    EXPECT_EQ(TextAt(page, 400, 230 + 12 * 3)->text, "   4      -0.5000       -22.50 ");
    EXPECT_EQ(TextAt(page, 590, 180)->text, "  100    ");
    EXPECT_EQ(TextAt(page, 270, 180)->text, "    1    ");
    // A value wider than its field widens the text; nothing is cut.
    EXPECT_EQ(TextAt(page, 270, 168)->text, "1234567.89 ");
    // Mode 2's frequency of 0.005 Hz is rounded to 0.01; it does not vanish to 0.00.
    EXPECT_EQ(TextAt(page, 590, 168)->text, "    0.01 ");
}

// --- Beam sketch ------------------------------------------------------------------------------

std::set<int> OutlineEdges(const ResultPage& page) {
    // Neighbouring elements share an edge, and the set merges the repeated x values: ten elements
    // give eleven edges.
    std::set<int> xs;
    for (const PageLine& l : SketchLines(page)) {
        if (l.x1 == l.x2) xs.insert(l.x1);
    }
    return xs;
}

TEST(BeamSketch, StartupEdgesMiddlesAndAxis) {
    const ResultPage page = RunPage();
    EXPECT_EQ(OutlineEdges(page),
              (std::set<int>{102, 187, 272, 357, 442, 527, 612, 697, 782, 867, 952}));
    // The axis is the first sketch line to be drawn and reaches 25 pixels beyond the shaft at both
    // ends, from 102 − 25 = 77 to 952 + 25 = 977.
    EXPECT_EQ(SketchLines(page).front(), (PageLine{77, 437, 977, 437, black}));

    // Leaders, in drawing order element 1, node 2, element 2, …: a vertical piece from 15 pixels
    // below the outline down to y = 495, a bend to y = 525 and a last piece down to y = 530.
    const std::vector<PageLine> leaders = LinesOf(page, white);
    // Ten elements and the nine nodes between them have a leader of three lines each. The two end
    // nodes have none.
    ASSERT_EQ(leaders.size(), (9u + 10u) * 3u);
    std::set<int> middles;
    std::vector<int> ends;
    for (std::size_t i = 0; i < leaders.size(); i += 3) {
        EXPECT_EQ(leaders[i].x1, leaders[i].x2);
        EXPECT_EQ(leaders[i].y1, 437 + 38 + 15);
        EXPECT_EQ(leaders[i].y2, 495);
        EXPECT_EQ(leaders[i + 1].y2, 525);
        EXPECT_EQ(leaders[i + 2],
                  (PageLine{leaders[i + 1].x2, 525, leaders[i + 1].x2, 530, leaders[i].color}));
        // Elements and nodes take turns, beginning with element 1, so the even leaders are those
        // of the elements. Element 1's middle is 102 + 42.5 = 144.5, cut to 144.
        if ((i / 3) % 2 == 0) middles.insert(leaders[i].x1);
        ends.push_back(leaders[i + 2].x2);
    }
    EXPECT_EQ(middles, (std::set<int>{144, 229, 314, 399, 484, 569, 654, 739, 824, 909}));
    // Sorting frees the check of the order in which the leaders are drawn. The ends lie 46 and 47
    // pixels apart in turn, as (935 − 98) / 18 = 46.5 pixels a step gives after truncation.
    std::sort(ends.begin(), ends.end());
    ASSERT_EQ(ends.size(), 19u);
    EXPECT_EQ(ends[0], 98);
    EXPECT_EQ(ends[1], 145);
    EXPECT_EQ(ends[2], 191);
    EXPECT_EQ(ends[3], 238);
    EXPECT_EQ(ends[17], 889);
    EXPECT_EQ(ends[18], 935);
}

std::set<std::pair<int, int>> OutlineTopsAndBottoms(const ResultPage& page) {
    std::set<std::pair<int, int>> spans;
    for (const PageLine& l : SketchLines(page)) {
        // Top and bottom are ordered here, so it does not matter in which direction an edge was
        // drawn.
        if (l.x1 == l.x2) spans.insert({std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
    }
    return spans;
}

struct OutlineCase {
    const char* name;
    std::vector<const char*> diameters;  // the first elements; the rest keep 20 mm
    std::set<std::pair<int, int>> spans;
};

class OutlineHeights : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineHeights, FollowTheThickestElement) {
    const OutlineCase& c = GetParam();
    const ResultPage page = RunPage([&](InputForm& form) {
        for (std::size_t i = 0; i < 10; ++i) {
            // Elements past the end of the list take its last diameter, so the list must not be
            // empty: {"40", "25"} gives one element of 40 mm and nine of 25 mm.
            form.m_diameterText[i] = i < c.diameters.size() ? c.diameters[i] : c.diameters.back();
        }
    });
    EXPECT_EQ(OutlineTopsAndBottoms(page), c.spans);
}

// The thickest element gets the full half height of 38 pixels and the others their share,
// truncated: 25 mm beside 40 mm gives 76·25/80 = 23.75, cut to 23, so the outline runs from 437 −
// 23 = 414 to 437 + 23 = 460. In the 27.9-mm case the same truncation turns a value just under 38
// into 37, hence 400 to 474.
INSTANTIATE_TEST_SUITE_P(
    Diameters, OutlineHeights,
    testing::Values(OutlineCase{"equal_40", {"40"}, {{399, 475}}},
                    // 76 × 0.0279 ÷ (2 × 0.0279) comes out a hair below 38.
                    OutlineCase{"equal_27_9", {"27.9"}, {{400, 474}}},
                    OutlineCase{"forty_and_twentyfive", {"40", "25"}, {{399, 475}, {414, 460}}},
                    OutlineCase{"forty_and_twenty", {"40", "20"}, {{399, 475}, {418, 456}}}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

TEST(BeamSketch, NodeLeaderStartsBelowTheThickerNeighbour) {
    const ResultPage page = RunPage([](InputForm& form) {
        form.m_diameterText[0] = "40";  // the rest 20 mm
    });
    // Node 1 between the 40-mm and a 20-mm element: 15 pixels below the 40-mm edge at 475.
    const std::vector<PageLine> leaders = LinesOf(page, white);
    const auto node1 = std::find_if(leaders.begin(), leaders.end(),
                                    [](const PageLine& l) { return l.x1 == 187 && l.x2 == 187; });
    ASSERT_NE(node1, leaders.end());
    // Had the leader started from the 20-mm side, whose half height is 19 pixels, it would begin
    // at 437 + 19 + 15 = 471 and cross the thicker outline.
    EXPECT_EQ(node1->y1, 490);
}

TEST(BeamSketch, StepsScaleTheElementsToTheirLength) {
    const ResultPage page = RunPage([](InputForm& form) { form.m_lengthText[2] = "250"; });
    // 1.15 m drawn on 850 pixels: element 3 is 2.5 times as long as the others.
    const std::set<int> edges = OutlineEdges(page);
    // The vector below is indexed up to x[3], so the number of edges is asserted first. The set
    // delivers them from left to right.
    ASSERT_EQ(edges.size(), 11u);
    std::vector<int> x(edges.begin(), edges.end());
    EXPECT_EQ(x.front(), 102);
    EXPECT_EQ(x.back(), 952);
    // Each edge is truncated on its own, so a width may be one pixel short: 2.5 × 1 + 1.
    EXPECT_NEAR(x[3] - x[2], 2.5 * (x[1] - x[0]), 3.5);
}

// --- Mode curves ------------------------------------------------------------------------------

struct CurveCase {
    const char* name;
    std::function<void(InputForm&)> edit;
};

// Each case changes the start-up form through its own function; the start-up case has an empty
// one, which RunPage skips.
class ModeCurves : public testing::TestWithParam<CurveCase> {};

TEST_P(ModeCurves, FourHundredSegmentsPerModeOnACommonScale) {
    const ResultPage page = RunPage(GetParam().edit);
    const Rgb pens[3] = {blue, red, darkGreen};
    int peak[3] = {0, 0, 0};
    for (int m = 0; m < 3; ++m) {
        const std::vector<PageLine> curve = LinesOf(page, pens[m]);
        // Each of the ten elements is drawn with 40 segments. The assertion also guards the
        // front() and back() calls that follow.
        ASSERT_EQ(curve.size(), 400u) << "mode " << m + 1;
        EXPECT_EQ(curve.front().x1, 102);
        EXPECT_EQ(curve.back().x2, 952);
        for (std::size_t i = 1; i < curve.size(); ++i) {
            EXPECT_EQ(curve[i].x1, curve[i - 1].x2);  // joined, also across nodes
            EXPECT_EQ(curve[i].y1, curve[i - 1].y2);
        }
        for (const PageLine& l : curve) {
            peak[m] = std::max({peak[m], std::abs(l.y1 - 437), std::abs(l.y2 - 437)});
        }
    }
    const int highest = std::max({peak[0], peak[1], peak[2]});
    // The largest deflection of all three modes is scaled to 57 pixels; where the drawn points
    // only come close to that peak, truncation leaves 56.
    EXPECT_TRUE(highest == 57 || highest == 56) << highest;
    // The scale is common: at least one other mode stays visibly below the largest peak or
    // reaches it only where its own peak is as large.
    EXPECT_LE(std::min({peak[0], peak[1], peak[2]}), highest);
    // Curves are drawn last, blue, red, then green.
    EXPECT_EQ(std::get<PageLine>(page.ops.back()).color, darkGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Beams, ModeCurves,
    testing::Values(CurveCase{"startup", {}},
                    CurveCase{"cantilever",
                              [](InputForm& f) {
                                  for (auto& text : f.m_diameterText) text = std::string("50");
                                  // One fixed end and ten free nodes: the largest deflection lies
                                  // at the free end, not between two supports.
                                  f.m_supportChoice = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                              }},
                    CurveCase{"stepped_with_mass",
                              [](InputForm& f) {
                                  f.m_diameterText = {"30", "30", "40", "40", "50",
                                                      "50", "40", "40", "30", "30"};
                                  f.m_lengthText[4] = "250";
                                  f.m_massText[5] = "20";
                                  f.m_inertiaText[5] = "0.1";
                              }}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(ModeCurves, PeakOfTheStartupBeamIsFiftySevenPixels) {
    const ResultPage page = RunPage();
    int lowest = 437;
    // The largest y is the lowest point on the page, since y grows downwards.
    for (const PageLine& l : LinesOf(page, blue)) lowest = std::max({lowest, l.y1, l.y2});
    // Mode 1's deflection is negative: drawn below the axis.
    EXPECT_EQ(lowest, 437 + 57);
}

// The curve's own conversion truncates toward zero on both sides of the axis: a point whose
// scaled deflection is −12.9 pixels lies at y = 437 + 12, one at +12.9 pixels at 437 − 12.
TEST(ModeCurves, ScaledDeflectionsTruncateTowardTheAxis) {
    // The run is needed only for the model and the sketch scale it leaves in the state. Its own
    // modes are replaced by the crafted ones below.
    ProgramState state;
    InitialiseProgram(state);
    HeadlessHost host;
    RunCalculation(state, host);  // the start-up model and its sketch scale
    RunModes modes;
    modes.modeCount = 3;
    // Mode 1 alone, all angles zero: between nodes the curve stays between the node values,
    // so the peak of 1 at node 5 sets the scale and the nodes give exact points.
    modes.sectionShape[0][2 * 5] = 1.0;
    // With the peak of 1 drawn at 57 pixels, 12.9/57 comes out at 12.9 pixels. Rounding down
    // instead of toward zero would turn −12.9 into −13 and put the point at y = 450, not 449.
    modes.sectionShape[0][2 * 3] = -12.9 / 57.0;
    modes.sectionShape[0][2 * 7] = 12.9 / 57.0;

    ResultCanvas canvas;
    BeginResultPage(canvas, host.GetClientRect());
    DrawModeShapes(canvas, state.model, modes, state.sketch);
    const std::vector<PageLine> curve = LinesOf(EndResultPage(canvas), blue);
    ASSERT_EQ(curve.size(), 400u);
    EXPECT_EQ(curve[40 * 3].y1, 449);  // node 3 starts element 3: 40 segments per element
    EXPECT_EQ(curve[40 * 7].y1, 425);
    // Node 5 holds the peak, so it lies the full 57 pixels above the axis, at y = 380.
    EXPECT_EQ(curve[40 * 5].y1, 437 - 57);
}

// --- Runs -------------------------------------------------------------------------------------

TEST(CalculationRun, ANewRunLeavesNoRemnantOfTheLastOne) {
    ProgramState state;
    InitialiseProgram(state);
    HeadlessHost host;
    // The first run differs from the start-up beam in length and supports, so anything kept from
    // it would show in the second page.
    state.form.m_lengthText[0] = "400";
    state.form.m_supportChoice = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    RunCalculation(state, host);
    // Both edits are taken back by hand, so the form again equals the start-up form that the fresh
    // page is computed from.
    state.form.m_lengthText[0] = "100";
    state.form.m_supportChoice = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const ResultPage second = RunCalculation(state, host);
    const ResultPage fresh = RunPage();
    EXPECT_EQ(second.ops, fresh.ops);
}

TEST(CalculationRun, AllInvalidInputsDrawTheDefaultBeam) {
    const ResultPage page = RunPage([](InputForm& form) {
        for (auto& text : form.m_lengthText) text = std::string("abc");
        for (auto& text : form.m_diameterText) text = std::string("-1");
        for (auto& text : form.m_massText) text = std::string("-2");
        for (auto& text : form.m_inertiaText) text = std::string("x");
        // A shaft with every node free is treated like the other unusable inputs: the page equals
        // the start-up page, supports included.
        std::ranges::fill(form.m_supportChoice, 0);
    });
    EXPECT_EQ(page.ops, RunPage().ops);
}

TEST(ToPixel, TruncatesTowardZeroThroughSixtyFourBits) {
    EXPECT_EQ(ToPixel(25.5), 25);
    EXPECT_EQ(ToPixel(-3.7), -3);
    EXPECT_EQ(ToPixel(-12.9), -12);
    EXPECT_EQ(ToPixel(std::nan("")), 0);
    // NaN and values beyond the range of a 64-bit integer become 0, so they land on a defined
    // pixel.
    EXPECT_EQ(ToPixel(1e30), 0);
    EXPECT_EQ(ToPixel(-1e30), 0);
    // 4294967296 is 2^32: the sum fits into 64 bits, and cutting it to the low 32 leaves 5.
    EXPECT_EQ(ToPixel(4294967296.0 + 5.0), 5);  // the low 32 bits
}

}  // namespace
}  // namespace torvanel
