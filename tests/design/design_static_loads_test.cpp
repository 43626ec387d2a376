// The static loads of a design file: read, written back, the round trip, and each error as one
// German line.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "model/read_inputs.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// A design of three sections (four nodes) with a staticLoads member of its "model".
std::string WithLoads(const std::string& loads) {
    // The argument is pasted in as raw JSON text, so a case can repeat a member, which a built
    // Json object could not hold.
    return R"({"format": "torvanel-design/3", "sections": 3, "model": {"staticLoads": )" + loads +
           "}}";
}

TEST(DesignStaticLoads, AreReadWrittenAndReadBack) {
    InputForm form = StartupForm();
    ReadDesign(WithLoads(R"([{"node": 2, "fx": "120", "fy": -300.5, "my": "abc"},
                             {"node": 4, "mx": "7"}])"),
               form);
    const std::vector<StaticLoadText>& l = form.m_modelOptions.staticLoads;
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(l.size(), 2U);
    EXPECT_EQ(l[0].node, 2);
    // The order is fx, fy, mx, my. The number -300.5 becomes text, the absent mx becomes "0", and
    // "abc" passes: reading does not require a component to be numeric.
    EXPECT_EQ(l[0].componentText, (std::array<std::string, 4>{"120", "-300.5", "0", "abc"}));
    EXPECT_EQ(l[1].node, 4);
    EXPECT_EQ(l[1].componentText, (std::array<std::string, 4>{"0", "0", "7", "0"}));

    const std::string text = WriteDesign(form);
    const Json json = Json::parse(text);
    EXPECT_EQ(json.at("format"), "torvanel-design/3");
    EXPECT_EQ(json.at("model").at("staticLoads").at(0).at("my"), "abc");  // kept as typed
    InputForm back = StartupForm();
    ReadDesign(text, back);
    EXPECT_EQ(back, form);
    // Comparing the text as well also pins the order and spelling of the members, which equal
    // forms do not show.
    EXPECT_EQ(WriteDesign(back), text);

    // Static loads alone make a ten-section design version 3; without them it stays version 1.
    InputForm ten = StartupForm();
    EXPECT_EQ(Json::parse(WriteDesign(ten)).at("format"), "torvanel-design/1");
    // l still refers into form; this copies its load on node 4, a node that ten sections have too.
    ten.m_modelOptions.staticLoads = {l[1]};
    EXPECT_EQ(Json::parse(WriteDesign(ten)).at("format"), "torvanel-design/3");
}

struct BadLoad {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::string loads;
    const char* message;
};

class BadStaticLoads : public testing::TestWithParam<BadLoad> {};

TEST_P(BadStaticLoads, AreOneGermanLineAndLeaveTheFormAlone) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    try {
        ReadDesign(WithLoads(GetParam().loads), form);
        // Reached only if ReadDesign returns without throwing; FAIL leaves the test at once, so
        // the comparison after the catch is skipped.
        FAIL() << "accepted";
    } catch (const DesignError& error) {
        // The whole text must match, including the path with its index counted from 0.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    // Entries before the bad one must not stay behind either: in two_on_a_node, loads 0 and 1 are
    // valid and only load 2 fails.
    EXPECT_EQ(form, startup);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DesignStaticLoads, BadStaticLoads, testing::Values(
    BadLoad{"node_above", R"([{"node": 5, "fy": "1"}])",
            "model.staticLoads[0].node: ganze Zahl von 1 bis 4 erwartet, Zahl 5 gefunden"},
    BadLoad{"no_node", R"([{"fy": "1"}])",
            "model.staticLoads[0]: der Schlüssel node fehlt"},
    BadLoad{"two_on_a_node", R"([{"node": 3}, {"node": 2}, {"node": 3}])",
            "model.staticLoads[2]: am Knoten 3 steht schon eine Last (model.staticLoads[0])"},
    BadLoad{"unknown", R"([{"node": 1, "fz": "1"}])",
            "unbekannter Schlüssel \"fz\" in model.staticLoads[0] (erlaubt: node, fx, fy, mx, my)"},
    BadLoad{"repeated_member", R"([{"node": 1, "fx": "1", "fx": "2"}])",
            "Schlüssel \"model.staticLoads[0].fx\" ist doppelt angegeben"},
    BadLoad{"component_type", R"([{"node": 1, "mx": true}])",
            "model.staticLoads[0].mx: Zeichenkette oder Zahl erwartet, Wahrheitswert gefunden"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace torvanel
