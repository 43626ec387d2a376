// Runs the built torvanel-report with --static as a user's script does: its JSON, CSV and text
// against the core's static analysis of the same design, the replaced load texts, and the
// option's errors.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report_static.h"
#include "cli/tool_folder.h"
#include "design/design_file.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A stepped shaft with a disc on two cross-coupled bearings, a side load and a moment, one
// text of which does not read.
constexpr const char* designJson = R"({"format": "torvanel-design/3", "sections": 3,
 "length": ["200", "400", "200"], "diameter": ["40", "60", "40"], "support": [0, 0, 0, 0],
 "mass": ["0", "0", "20", "0"], "inertia": ["0", "0", "0", "0"],
 "model": {"subdivision": 3,
   "bearings": [{"node": 1, "kxx": "100000", "kyy": "100000", "kxy": "2000"},
                {"node": 4, "kxx": "100000", "kyy": "80000"}],
   "staticLoads": [{"node": 2, "fx": "500", "fy": "abc", "my": "10"}]}})";

using test::Content;
using test::ToolRun;

// Each test starts with design.json already in its folder, so the calls can name the file without
// a path. The base class's set-up runs first and the design is written after it.
class StaticTool : public test::ToolFolder {
protected:
    StaticTool() : ToolFolder("static") {}
    void SetUp() override {
        ToolFolder::SetUp();
        Write("design.json", designJson);
    }

};

// Takes the same design text through the core in this process: it is read into an initialised
// program, run, and then solved for the static loads. The run has to come before
// SolveStaticReport, which works from the state the run leaves. The tests hold the tool's output
// against this result.
StaticReport CoreReport() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(designJson, state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    return SolveStaticReport(*state);
}

// The JSON's members exactly, in mm, mrad, N·m and N, the reactions on the shaft balancing the
// weight and the 500 N side load.
TEST_F(StaticTool, WritesTheCoresStaticsAsJson) {
    const ToolRun run = Run({"design.json", "--static", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A load text that does not read is no failure. The status stays 0 and the load counts as 0,
    // and the note goes to stderr so that stdout holds nothing but the JSON parsed below.
    EXPECT_EQ(run.err, "Statische Lasten ersetzt (0 verwendet): Knoten 2 fy \"abc\"\n");
    const StaticReport core = CoreReport();
    ASSERT_TRUE(core.result.held);
    const Json json = Json::parse(run.out);
    const Json& s = json.at("static");
    ASSERT_EQ(s.at("nodes").size(), 4U);
    const Json& node = s.at("nodes").at(1);
    std::vector<std::string> keys;
    // ordered_json keeps members in the order they were written, so this comparison pins the order
    // of the keys as well as their names.
    for (const auto& [key, value] : node.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"node", "xDeflectionMm", "yDeflectionMm", "xSlopeMrad",
                                        "ySlopeMrad", "bendingMomentNm", "shearForceN"}));
    EXPECT_EQ(node.at("node"), 2);
    // The core's lengths are in metres and its slopes in radians, so a factor of 1000 gives mm and
    // mrad. Index 1 of the core's nodes is the JSON's node 2, since the output counts from 1.
    EXPECT_EQ(node.at("xDeflectionMm").get<double>(), core.result.nodes[1].x * 1000);
    EXPECT_EQ(node.at("ySlopeMrad").get<double>(), core.result.nodes[1].slopeY * 1000);
    EXPECT_EQ(node.at("bendingMomentNm").get<double>(), core.result.nodes[1].bendingMoment);
    const Json& reactions = s.at("reactions");
    ASSERT_EQ(reactions.size(), 2U);
    EXPECT_EQ(reactions.at(0).at("kind"), "bearing");
    EXPECT_EQ(reactions.at(1).at("node"), 4);
    const double fx =
        reactions.at(0).at("fxN").get<double>() + reactions.at(1).at("fxN").get<double>();
    const double fy =
        reactions.at(0).at("fyN").get<double>() + reactions.at(1).at("fyN").get<double>();
    // The 500 N at node 2 calls for reactions that add up to -500 N. The unreadable fy counts as
    // 0, so the vertical reactions carry the weight alone. That sum is checked as a ratio, which
    // makes its tolerance relative to the weight.
    EXPECT_NEAR(fx, -500.0, 1e-9);
    EXPECT_NEAR(fy / core.result.weight, 1.0, 1e-12);
    const Json& extremes = s.at("extremes");
    EXPECT_EQ(extremes.at("node"), core.result.maxDeflectionNode + 1);
    EXPECT_EQ(extremes.at("maxDeflectionMm").get<double>(), core.result.maxDeflection * 1000);
    EXPECT_EQ(extremes.at("maxBendingMomentNm").get<double>(), core.result.maxBendingMoment);
    EXPECT_EQ(extremes.at("atMm").get<double>(), core.result.maxBendingMomentAt * 1000);
}

TEST_F(StaticTool, WritesOneCsvRowPerNodeAndText) {
    const ToolRun csv = Run({"design.json", "--static", "--csv", "static.csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::string table = Content(m_folder / "static.csv");
    EXPECT_EQ(table.substr(0, table.find("\r\n")),
              "node,xDeflectionMm,yDeflectionMm,xSlopeMrad,ySlopeMrad,bendingMomentNm,shearForceN");
    EXPECT_EQ(table, StaticCsv(CoreReport()));
    int rows = 0;
    // Stepping by 2 moves past the line end just found, as the search would otherwise find it
    // again without end. The five line ends are the header's and those of the four nodes, so the
    // last row must be terminated too.
    for (std::size_t at = 0; (at = table.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
    EXPECT_EQ(rows, 5);
    // The text names the reactions, the extremes and the bearings' slopes.
    EXPECT_NE(csv.out.find("Knoten 4 (Lager): Fx = "), std::string::npos);
    EXPECT_NE(csv.out.find("Größtes Biegemoment: "), std::string::npos);
    EXPECT_NE(csv.out.find("Neigung am Lager an Knoten 1: "), std::string::npos);
}

TEST_F(StaticTool, RefusesPageOutputsAndOtherAnalyses) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"design.json", "--static", "--png", "a.png"},
         "torvanel-report: --static berechnet keine Ergebnisseite: --png, --svg, --pdf, --page "
         "und --report sind damit nicht möglich\n"},
        {{"design.json", "--static", "--modes", "100"},
         "torvanel-report: --static und --modes sind nicht zusammen möglich\n"},
        {{"design.json", "--static", "--stability"},
         "torvanel-report: --static und --stability sind nicht zusammen möglich\n"},
        {{"design.json", "--static", "--static"},
         "torvanel-report: Option --static ist doppelt angegeben\n"},
    };
    // Every refusal gives status 2, its exact message on stderr and an empty stdout, so a script
    // that reads stdout cannot take part of a result for a whole one.
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace torvanel
