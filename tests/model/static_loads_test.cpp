// The static loads' texts as a run reads them, and their nodes when sections change.

#include "model/static_loads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/read_inputs.h"

namespace torvanel {
namespace {

// The run's reading: a text that does not read takes 0 and is marked, the others are kept; a
// load outside the design or a second one at a node (only a program gives them) is left out.
TEST(StaticLoadTexts, TextsThatDoNotReadTakeZero) {
    StaticLoadText good;
    good.node = 2;
    good.componentText = {"12.5", "-3", "1e400", "abc"};
    StaticLoadText outside;
    outside.node = 9;
    StaticLoadText again;
    again.node = 2;
    again.componentText = {"1", "1", "1", "1"};
    std::vector<StaticLoadText> texts = {good, outside, again};
    const auto accepted = CheckStaticLoads(texts);
    EXPECT_EQ(accepted[0], (StaticLoadAcceptance{true, true, false, false}));
    const std::vector<StaticLoad> loads = ReadStaticLoads(texts, 4);
    ASSERT_EQ(loads.size(), 1U);
    EXPECT_EQ(loads[0].node, 1);
    EXPECT_EQ(loads[0].fx, 12.5);
    EXPECT_EQ(loads[0].fy, -3.0);
    EXPECT_EQ(loads[0].mx, 0.0);
    EXPECT_EQ(loads[0].my, 0.0);
    EXPECT_EQ(texts[0].componentText[2], "0.00");
}

// A load stays on its node when a section is inserted or deleted elsewhere, and goes with its
// node, as a bearing does, so that the design file always reads back.
TEST(StaticLoadTexts, StayOnTheirNodesWhenSectionsChange) {
    const auto nodes = [](const InputForm& form) {
        std::vector<int> n;
        for (const StaticLoadText& l : form.m_modelOptions.staticLoads) n.push_back(l.node);
        return n;
    };
    InputForm form = StartupForm(4);  // nodes 1 … 5
    for (const int node : {1, 3, 5}) {
        StaticLoadText load;
        load.node = node;
        form.m_modelOptions.staticLoads.push_back(load);
    }
    ASSERT_TRUE(InsertSection(form, 1, false));  // a new node 3
    EXPECT_EQ(nodes(form), (std::vector<int>{1, 4, 6}));
    ASSERT_TRUE(DeleteSection(form, 2));  // section 3 and node 4 go
    EXPECT_EQ(nodes(form), (std::vector<int>{1, 5}));
    ResizeSections(form, 3);  // node 5 goes
    EXPECT_EQ(nodes(form), (std::vector<int>{1}));
}

}  // namespace
}  // namespace torvanel
