/*
 * Reads and writes designs whose "model" holds a "bearings" list and checks what reaches the form,
 * what the file says and which message a bad list gives. Good lists go from JSON text through
 * ReadDesign into a start-up form, or from a form through WriteDesign and back. Bad lists run
 * through one parameterised test that wants a DesignError with an exact text and an unchanged
 * form. The tests build their own forms, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "model/read_inputs.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// A design of three sections (four nodes) with a bearing member of its "model".
std::string WithBearings(const std::string& bearings) {
    // The text goes in unquoted as JSON, and the closing braces end the model and then the design.
    // Three sections make four nodes, so node 4 is the last that can carry a bearing and node 5 is
    // refused.
    return R"({"format": "torvanel-design/3", "sections": 3, "model": {"bearings": )" + bearings +
           "}}";
}

TEST(DesignBearings, ConstantAndTableBearingsAreRead) {
    InputForm form = StartupForm();
    ReadDesign(WithBearings(R"([
        {"node": 2, "kxx": "50000", "kyy": 40000, "cxx": "20", "cyy": "20"},
        {"node": 4, "table": [{"speed": "1000", "kxy": "-5"}, {"speed": 2000.5, "kxy": "7"}]}])"),
               form);
    const std::vector<BearingText>& b = form.m_modelOptions.bearings;
    ASSERT_EQ(b.size(), 2U);
    EXPECT_EQ(b[0].node, 2);
    EXPECT_FALSE(b[0].table);
    // A constant bearing is held as a single row, so both kinds share one row type; the size is
    // asserted before rows[0] is used.
    ASSERT_EQ(b[0].rows.size(), 1U);
    // The order is kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy. The JSON number 40000 for kyy becomes
    // text at index 3, and the four cross terms not given become "0".
    EXPECT_EQ(b[0].rows[0].coefficientText,
              (std::array<std::string, 8>{"50000", "0", "0", "40000", "20", "0", "0", "20"}));
    EXPECT_EQ(b[1].node, 4);
    EXPECT_TRUE(b[1].table);
    ASSERT_EQ(b[1].rows.size(), 2U);
    EXPECT_EQ(b[1].rows[1].speedText, "2000.5");
    EXPECT_EQ(b[1].rows[0].coefficientText[1], "-5");
    EXPECT_EQ(b[1].rows[1].coefficientText[0], "0");  // left out: "0"
}

// Written and read back, bearings of either kind give the same form; a design with bearings is
// written as version 3 even with ten sections (earlier readers do not know them), and one
// without them as before.
TEST(DesignBearings, RoundTripAndVersion) {
    InputForm form = StartupForm();
    const std::string before = WriteDesign(form);
    EXPECT_EQ(Json::parse(before).at("format"), "torvanel-design/1");
    EXPECT_EQ(before.find("bearings"), std::string::npos);

    BearingText constant;
    constant.node = 1;
    // A new BearingText must already own one row, as nothing is added before rows[0] is filled.
    constant.rows[0].coefficientText = {"1", "2", "3", "4", "5", "6", "7", "8"};
    BearingText table;
    table.node = 11;
    table.table = true;
    // Fifty rows is the most a table may have, so this also tests the upper bound.
    table.rows.resize(50);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Speeds run 0, 100, up to 4900; they must ascend, or the file would not hold all the
        // rows.
        table.rows[r].speedText = std::to_string(100 * r);
        table.rows[r].coefficientText[3] = "abc";  // a bad text is kept as typed
    }
    form.m_modelOptions.bearings = {constant, table};
    const std::string text = WriteDesign(form);
    const Json json = Json::parse(text);
    EXPECT_EQ(json.at("format"), "torvanel-design/3");
    // Ten sections are what a version-3 file means without a count, so none is written.
    EXPECT_FALSE(json.contains("sections"));
    EXPECT_EQ(json.at("model").at("bearings").at(0).at("kyx"), "3");
    InputForm back = StartupForm();
    ReadDesign(text, back);
    EXPECT_EQ(back, form);
    EXPECT_EQ(WriteDesign(back), text);
}

// What only a program can put into a form is written as a run would read it, so that the file
// reads back: bearings outside the design or on a taken node, table rows beyond 50 or out of
// order, a table without rows.
TEST(DesignBearings, WhatOnlyAProgramCanGiveStillReadsBack) {
    InputForm form = StartupForm();
    const auto bearing = [](int node, bool table, std::vector<std::string> speeds) {
        BearingText b;
        b.node = node;
        b.table = table;
        // Drops the row a new BearingText starts with, so that an empty list of speeds gives a
        // table without rows.
        b.rows.clear();
        for (const std::string& speed : speeds) {
            BearingRowText row;
            row.speedText = speed;
            b.rows.push_back(row);
        }
        return b;
    };
    std::vector<std::string> many;
    for (int r = 0; r < 60; ++r) many.push_back(std::to_string(r));
    // The shaft has nodes 1 to 11, so nodes 0 and 12 fall away. Node 3 keeps its first bearing,
    // whose speed 3 is dropped because it does not rise above 5, leaving 5 and 7. The empty table
    // on node 4 comes back as a constant bearing, and the 60 rows on node 5 end at 50.
    form.m_modelOptions.bearings = {bearing(0, false, {"0"}),        bearing(12, false, {"0"}),
                                    bearing(3, true, {"5", "3", "7"}), bearing(3, false, {"0"}),
                                    bearing(4, true, {}),            bearing(5, true, many)};
    InputForm back = StartupForm();
    ASSERT_NO_THROW(ReadDesign(WriteDesign(form), back));
    const std::vector<BearingText>& b = back.m_modelOptions.bearings;
    ASSERT_EQ(b.size(), 3U);
    EXPECT_EQ(b[0].node, 3);
    ASSERT_EQ(b[0].rows.size(), 2U);
    EXPECT_EQ(b[0].rows[1].speedText, "7");
    EXPECT_EQ(b[1].node, 4);
    EXPECT_FALSE(b[1].table);
    EXPECT_EQ(b[2].rows.size(), 50U);
}

// The name becomes the test's suffix, and the list is a std::string because Rows builds one at run
// time.
struct BadBearing {
    const char* name;
    std::string bearings;
    const char* message;
};

class BadBearings : public testing::TestWithParam<BadBearing> {};

TEST_P(BadBearings, AreOneGermanLineAndLeaveTheFormAlone) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    try {
        ReadDesign(WithBearings(GetParam().bearings), form);
        // FAIL returns from the test, so the form is compared only when an error was thrown.
        FAIL() << "accepted";
    } catch (const DesignError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    // The comparison covers good bearings listed before the bad one: in two_on_a_node the first
    // two entries are sound, yet neither may stay in the form.
    EXPECT_EQ(form, startup);
}

// A one-bearing list with the speeds 0 to count - 1. They ascend, so Rows(51) can be refused for
// its number of rows alone.
std::string Rows(int count) {
    std::string rows;
    for (int r = 0; r < count; ++r) {
        rows += (r > 0 ? ", " : "") + std::string(R"({"speed": )") + std::to_string(r) + "}";
    }
    return R"([{"node": 1, "table": [)" + rows + "]}]";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DesignBearings, BadBearings, testing::Values(
    BadBearing{"node_above", R"([{"node": 5}])",
               "model.bearings[0].node: ganze Zahl von 1 bis 4 erwartet, Zahl 5 gefunden"},
    BadBearing{"node_zero", R"([{"node": 0, "kxx": "1"}])",
               "model.bearings[0].node: ganze Zahl von 1 bis 4 erwartet, Zahl 0 gefunden"},
    BadBearing{"no_node", R"([{"kxx": "1"}])",
               "model.bearings[0]: der Schlüssel node fehlt"},
    BadBearing{"two_on_a_node", R"([{"node": 3}, {"node": 2}, {"node": 3}])",
               "model.bearings[2]: am Knoten 3 steht schon ein Lager (model.bearings[0])"},
    BadBearing{"not_ascending", R"([{"node": 1, "table": [{"speed": "10"}, {"speed": "20"}, {"speed": "20.0"}]}])",
               "model.bearings[0].table[2].speed: die Drehzahlen einer Tabelle müssen aufsteigen, \"20.0\" folgt auf \"20\""},
    BadBearing{"unknown", R"([{"node": 1, "kzz": "1"}])",
               "unbekannter Schlüssel \"kzz\" in model.bearings[0] (erlaubt: node, table, kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy)"},
    BadBearing{"unknown_in_row", R"([{"node": 1, "table": [{"speed": "1", "rpm": "2"}]}])",
               "unbekannter Schlüssel \"rpm\" in model.bearings[0].table[0] (erlaubt: speed, kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy)"},
    BadBearing{"row_without_speed", R"([{"node": 1, "table": [{"kxx": "1"}]}])",
               "model.bearings[0].table[0]: der Schlüssel speed fehlt"},
    BadBearing{"no_rows", R"([{"node": 1, "table": []}])",
               "model.bearings[0].table: 1 bis 50 Zeilen erwartet, 0 gefunden"},
    BadBearing{"too_many_rows", Rows(51),
               "model.bearings[0].table: 1 bis 50 Zeilen erwartet, 51 gefunden"},
    BadBearing{"table_and_coefficients", R"([{"node": 1, "kxx": "1", "table": [{"speed": "1"}]}])",
               "model.bearings[0]: \"kxx\" steht neben table; die Koeffizienten einer Tabelle stehen in ihren Zeilen"},
    BadBearing{"more_than_nodes", R"([{"node": 1}, {"node": 2}, {"node": 3}, {"node": 4}, {"node": 1}])",
               "model.bearings: höchstens 4 Einträge erlaubt, 5 gefunden"},
    BadBearing{"repeated_member", R"([{"node": 1}, {"node": 2, "kxx": "1", "kxx": "2"}])",
               "Schlüssel \"model.bearings[1].kxx\" ist doppelt angegeben"},
    BadBearing{"repeated_in_row", R"([{"node": 1, "table": [{"speed": "1"}, {"speed": "2", "speed": "3"}]}])",
               "Schlüssel \"model.bearings[0].table[1].speed\" ist doppelt angegeben"},
    BadBearing{"coefficient_type", R"([{"node": 1, "cxx": true}])",
               "model.bearings[0].cxx: Zeichenkette oder Zahl erwartet, Wahrheitswert gefunden"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Version 2 has no bearings: its readers would not know them.
TEST(DesignBearings, VersionTwoKnowsNoBearings) {
    InputForm form = StartupForm();
    try {
        // The list is empty, so the key itself is refused, before any bearing could be at fault.
        ReadDesign(R"({"format": "torvanel-design/2", "model": {"bearings": []}})", form);
        FAIL() << "accepted";
    } catch (const DesignError& error) {
        EXPECT_STREQ(error.what(),
                     "unbekannter Schlüssel \"bearings\" in model (erlaubt: theory, material, "
                     "bore, radialStiffness, tiltingStiffness, polarInertia, subdivision, modes)");
    }
}

}  // namespace
}  // namespace torvanel
