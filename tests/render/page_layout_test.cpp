// The result page of any number of sections: every text inside the 1024 × 768 page and apart
// from the others, tables that say which rows they leave out, a sketch that numbers its nodes
// where the form's columns are off the page, and curves through the mesh of a shaft whose
// sections are few.

#include "render/page_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "design/test_designs.h"
#include "model/number_text.h"
#include "render/result_drawing.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using PageRun = test::RunResult;

InputForm DesignFile(const std::string& name) { return test::TestDesign(name); }

// A design file of tests/designs, or a design's JSON text itself where it starts with "{".
PageRun RunOf(const std::string& design) {
    InputForm form;
    if (design.front() == '{') {
        ReadDesign(design, form);
    } else {
        form = DesignFile(design);
    }
    return PageRun([&](InputForm& f) { f = form; });
}

std::vector<PageText> Texts(const ResultPage& page) {
    std::vector<PageText> texts;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op)) texts.push_back(*t);
    }
    return texts;
}

const PageText* Find(const std::vector<PageText>& texts, const std::string& wanted) {
    for (const PageText& t : texts) {
        if (t.text == wanted) return &t;
    }
    return nullptr;
}

// The designs of 1, 17, 40 and 100 sections ask for ten modes, (1, 17, 100) with bores and
// springs, (17, 40, 100) with discs and (17, 100) with an operating range, so the page carries
// every band it has; the start-up shaft shows that the rules hold for today's page.
struct LayoutCase {
    const char* name;
    const char* design;  // a file of tests/designs or a design's JSON text
    int sections;
    const char* elementNote;  // the element table's last line where rows are left out
    const char* nodeNote;     // the node table's and each mode table's
};

class PageLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayout, EveryTextInsideThePageAndApart) {
    const LayoutCase& c = GetParam();
    const PageRun run = RunOf(c.design);
    ASSERT_EQ(run.state->model.elementCount, c.sections);
    for (const std::string& problem : PageLayoutProblems(run.page)) ADD_FAILURE() << problem;

    const std::vector<PageText> texts = Texts(run.page);
    // The window shows its model notice in the line under the element table's ten rows.
    const PageTextBox notice{11, 148, 552, 163};
    for (const PageText& t : texts) {
        const PageTextBox box = PageTextBoxOf(t);
        EXPECT_FALSE(box.x1 < notice.x2 && notice.x1 < box.x2 && box.y1 < notice.y2 &&
                     notice.y1 < box.y2)
            << t.text << " lies under the window's model notice";
    }
    // The tables show their first rows; the line after them names the rows left out.
    const int elementRows = *c.elementNote ? 9 : c.sections;
    const PageText* lastElement = nullptr;
    for (const PageText& t : texts) {
        if (t.x == 150 && t.y == 27 + 12 * (elementRows - 1)) lastElement = &t;
    }
    ASSERT_NE(lastElement, nullptr);
    EXPECT_EQ(lastElement->text.substr(0, 3), FormatInt(elementRows, 3));
    const PageText* elementNote = Find(texts, c.elementNote);
    const PageText* nodeNote = Find(texts, c.nodeNote);
    if (*c.elementNote) {
        ASSERT_NE(elementNote, nullptr);
        EXPECT_EQ(elementNote->y, 27 + 12 * 9);
    }
    if (*c.nodeNote) {
        ASSERT_NE(nodeNote, nullptr);
        EXPECT_EQ(nodeNote->y, 27 + 12 * 10);
        int modeNotes = 0;
        for (const PageText& t : texts) modeNotes += t.text == c.nodeNote && t.y == 230 + 12 * 10;
        EXPECT_EQ(modeNotes, 3);
    }
    if (!*c.elementNote && !*c.nodeNote) {
        for (const PageText& t : texts) EXPECT_EQ(t.text.find("im Bericht"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, PageLayout,
    testing::Values(
        LayoutCase{"startup", "{}", 10, "", ""},
        // Eleven elements and twelve nodes: one row more than either band holds.
        LayoutCase{"eleven", R"({"sections": 11, "model": {"modes": 10}})", 11,
                   "… 2 Elemente (10 und 11) im Bericht", "… 2 Knoten (11 und 12) im Bericht"},
        LayoutCase{"one", "sections-1.json", 1, "", ""},
        // Clusters of very short sections at both ends of a long one: their numbers give way.
        LayoutCase{"shortAmongLong",
                   R"({"sections": 30, "length": [0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02,
                       0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 5000, 0.02, 0.02, 0.02, 0.02, 0.02,
                       0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02]})",
                   30, "… 21 Elemente (10 bis 30) im Bericht",
                   "… 21 Knoten (11 bis 31) im Bericht"},
        LayoutCase{"seventeen", "sections-17.json", 17, "… 8 Elemente (10 bis 17) im Bericht",
                   "… 8 Knoten (11 bis 18) im Bericht"},
        LayoutCase{"forty", "sections-40.json", 40, "… 31 Elemente (10 bis 40) im Bericht",
                   "… 31 Knoten (11 bis 41) im Bericht"},
        LayoutCase{"hundred", "sections-100.json", 100, "… 91 Elemente (10 bis 100) im Bericht",
                   "… 91 Knoten (11 bis 101) im Bericht"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Beyond ten sections the form's columns lie off the page, so the sketch numbers its nodes: the
// first and the last always, every one where they stand apart, and each number centred under its
// node. (Leaders to columns off the page are what the layout test above finds.)
TEST(PageSketch, NodesCarryTheirNumbersWhereTheFormsColumnsAreOffThePage) {
    struct Case {
        const char* file;
        int fewestLabels;
    };
    for (const Case c : {Case{"sections-17.json", 18}, Case{"sections-100.json", 15}}) {
        SCOPED_TRACE(c.file);
        const PageRun run = RunOf(c.file);
        const BeamModel& model = run.state->model;
        std::vector<int> nodeX;
        double s = 0.0;
        double length = 0.0;
        for (int e = 0; e < model.elementCount; ++e) length += model.elementLength[e];
        for (int j = 0; j < model.nodeCount; ++j) {
            if (j > 0) s += model.elementLength[j - 1];
            nodeX.push_back(102 + ToPixel((850 * s) / length));
        }
        std::vector<int> labelled;
        // The node numbers: the row of plain numbers under the shaft, clear of the window's form
        // band, whose scroll bar starts at page row 500.
        for (const PageText& t : Texts(run.page)) {
            if (t.y < 470 || t.y >= 500 || t.text.find_first_not_of("0123456789") != std::string::npos)
                continue;
            EXPECT_LE(PageTextBoxOf(t).y2, 500) << t.text;
            const int node = std::stoi(t.text);
            ASSERT_GE(node, 1);
            ASSERT_LE(node, model.nodeCount);
            const PageTextBox box = PageTextBoxOf(t);
            EXPECT_NEAR((box.x1 + box.x2) / 2.0, nodeX[static_cast<std::size_t>(node - 1)], 4.0)
                << t.text;
            labelled.push_back(node);
        }
        ASSERT_GE(static_cast<int>(labelled.size()), c.fewestLabels);
        EXPECT_EQ(labelled.front(), 1);
        EXPECT_EQ(labelled.back(), model.nodeCount);
        EXPECT_TRUE(std::is_sorted(labelled.begin(), labelled.end()));
    }
}

// Points where a curve of `color` crosses the sketch's axis between the shaft's ends.
int AxisCrossings(const ResultPage& page, Rgb color) {
    constexpr int axisY = 437;
    int crossings = 0;
    int side = 0;
    for (const PagePrimitive& op : page.ops) {
        const auto* l = std::get_if<PageLine>(&op);
        if (l == nullptr || l->color != color || l->y1 == axisY) continue;
        const int now = l->y1 < axisY ? 1 : -1;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    return crossings;
}

// A single long section bends between its two nodes: its curves follow the mesh, so the n-th mode
// of the pinned element crosses the axis n − 1 times between the ends, where the section nodes'
// slopes alone would draw the first and the third mode alike. The window's later modes likewise.
TEST(PageCurves, ASingleSectionBendsBetweenItsNodesAsItsMeshDoes) {
    const PageRun run = RunOf("sections-1.json");
    const ProgramState& state = *run.state;
    ASSERT_EQ(state.model.elementCount, 1);
    ASSERT_GE(state.modes.modeCount, 6);
    constexpr Rgb blue{0, 0, 255}, red{255, 0, 0}, green{0, 128, 0};
    EXPECT_EQ(AxisCrossings(run.page, blue), 0);
    EXPECT_EQ(AxisCrossings(run.page, red), 1);
    EXPECT_EQ(AxisCrossings(run.page, green), 2);
    const ResultPage later =
        WithModeGroup(run.page, state.model, state.modes, state.sketch, 3,
                      CurveMesh(state.model, state.extended, state.extendedAnalysis));
    EXPECT_EQ(AxisCrossings(later, blue), 3);
    EXPECT_EQ(AxisCrossings(later, red), 4);
    EXPECT_EQ(AxisCrossings(later, green), 5);
}

}  // namespace
}  // namespace torvanel
