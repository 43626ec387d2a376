// Runs the built torvanel-report with --modes as a user's script does: its CSV and JSON against
// the core's damped modes of the same design, the bearing table read outside its speeds, and the
// option's errors.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report_damped.h"
#include "cli/tool_folder.h"
#include "design/design_file.h"
#include "render/critical_speed_line.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// An overhung disc on two anisotropic, cross-coupled, damped bearings, the second a table over
// 1000 … 5000 1/min.
constexpr const char* designJson = R"({"format": "torvanel-design/3", "sections": 3,
 "length": ["200", "200", "150"], "diameter": ["30", "30", "30"], "support": [0, 0, 0, 0],
 "mass": ["0", "0", "0", "10"], "inertia": ["0", "0", "0", "0.05"],
 "model": {"polarInertia": ["0", "0", "0", "0.1"], "subdivision": 4, "modes": 2,
   "bearings": [{"node": 1, "kxx": "10000", "kyy": "40000", "cxx": "5", "cyy": "5", "kxy": "500"},
                {"node": 3, "table": [
                  {"speed": "1000", "kxx": "10000", "kyy": "40000", "cxx": "2", "cyy": "3"},
                  {"speed": "5000", "kxx": "20000", "kyy": "50000", "cxx": "4", "cyy": "6"}]}]}})";

// The Jeffcott rotor (a disc of 5 kg at the middle of a shaft of 1 m on two supports) on a bearing
// at the disc whose cross-coupled stiffness rises with the speed: it goes unstable inside the
// range, above the operating range.
constexpr const char* unstableJson = R"({"format": "torvanel-design/3", "sections": 2,
 "length": ["500", "500"], "diameter": ["20", "20"], "support": [1, 0, 1],
 "mass": ["0", "5", "0"], "inertia": ["0", "0", "0"],
 "model": {"subdivision": 4, "modes": 1, "bearings": [{"node": 2, "table": [
   {"speed": "0", "cxx": "0.04", "cyy": "0.04"},
   {"speed": "10000", "kxy": "8", "kyx": "-8", "cxx": "0.04", "cyy": "0.04"}]}]},
 "speeds": {"from": "0", "to": "10000", "count": 11, "operatingFrom": "2000",
   "operatingTo": "3000"}})";

using test::Content;
using test::ToolRun;

// Gives each test both designs as files, so that a test names them as a user would, by file name,
// and can ask the core the same question from the same JSON constant.
class DampedTool : public test::ToolFolder {
protected:
    DampedTool() : ToolFolder("damped") {}
    void SetUp() override {
        // Overriding SetUp replaces the base's, so it has to be called here, and before the
        // designs are written into what it prepares.
        ToolFolder::SetUp();
        Write("design.json", designJson);
        Write("unstable.json", unstableJson);
    }

};

// The core's modes of the design, run as the window runs it.
DampedModes CoreModes(double speedRpm) {
    // The calls build on each other through `state`: the design is read into an initialised form,
    // the calculation works from that form, and the damped solution reads what the calculation
    // left. Skipping or swapping one would compare the tool with a different model.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(designJson, state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    return SolveDampedModes(*state, speedRpm);
}

// The core's damped Campbell diagram of a design over `range`, or over the design's speeds.
DampedCampbell CoreDiagram(const char* json, std::optional<SpeedRange> range = std::nullopt) {
    // Same order as in CoreModes. The run also has to come before the default range is formed,
    // because RunSpeedRange reads `state->modes` beside the design's speed options.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(json, state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    return SolveDampedCampbell(
        *state, range ? *range : RunSpeedRange(state->modes, state->form.m_speedOptions));
}

// Compares the tool's whole output with the core's answer for the same speed, then pins the format
// with literals.
TEST_F(DampedTool, WritesTheCoresModesAsCsv) {
    const ToolRun run = Run({"design.json", "--modes", "3000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // 3000 1/min lies inside the table
    const DampedModes modes = CoreModes(3000.0);
    // "modes": 2 in the design counts pairs here: each brings a forward and a backward whirl, so 2
    // × 2 = 4 rows.
    ASSERT_EQ(modes.modes.size(), 4U);  // both whirls of the two modes asked for
    // The expected text is itself built by a function of the program, so a change to that function
    // moves both sides. The literal header, line count and row checks below are what hold the
    // format still.
    EXPECT_EQ(run.out, DampedModesCsv(modes));
    EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
              "mode,frequencyHz,dampingRatio,logDecrement,whirl,stable");
    // One header and four modes, each ended by a line break, the last one too: 1 + 4 = 5.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5);
    // A row that starts with 1 shows that modes are numbered from 1, not from 0.
    EXPECT_NE(run.out.find("\r\n1,"), std::string::npos);
    EXPECT_NE(run.out.find(",backward,true\r\n"), std::string::npos);
}

// 8000 1/min lies above the second bearing's last table speed of 5000, so this run has to both
// answer and say that it read the table outside. The speed is given once as --modes=8000 and once
// as two arguments, which covers both spellings.
TEST_F(DampedTool, JsonCarriesTheOrbitsAndTheTableReadOutside) {
    const ToolRun run = Run({"design.json", "--modes=8000", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    const Json& damped = json.at("dampedModes");
    std::vector<std::string> keys;
    // Json is the ordered variant, which keeps the keys as written. Comparing the list therefore
    // checks their order as well as their names; the sorted variant would hide a reordering.
    for (const auto& [key, value] : damped.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"speedRpm", "overdamped", "modes"}));
    EXPECT_EQ(damped.at("speedRpm"), 8000.0);
    const DampedModes modes = CoreModes(8000.0);
    // ASSERT rather than EXPECT, because the loop below indexes both lists with the same `m`.
    ASSERT_EQ(damped.at("modes").size(), modes.modes.size());
    for (std::size_t m = 0; m < modes.modes.size(); ++m) {
        const Json& mode = damped.at("modes").at(m);
        keys.clear();
        for (const auto& [key, value] : mode.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"mode", "frequencyHz", "dampingRatio",
                                                  "logDecrement", "whirl", "stable", "orbits"}));
        EXPECT_EQ(mode.at("mode"), m + 1);
        // Exact equality is intended: the JSON has to carry enough digits for the number to read
        // back as the same double.
        EXPECT_EQ(mode.at("frequencyHz").get<double>(), modes.modes[m].frequencyHz);
        const Json& orbits = mode.at("orbits");
        // Three sections have four nodes. The subdivision of 4 adds no orbits of its own to the
        // output.
        ASSERT_EQ(orbits.size(), 4U);
        double largest = 0.0;
        for (std::size_t node = 0; node < orbits.size(); ++node) {
            EXPECT_EQ(orbits.at(node).at("node"), node + 1);
            largest = std::max(largest, orbits.at(node).at("major").get<double>());
            EXPECT_LE(orbits.at(node).at("minor").get<double>(),
                      orbits.at(node).at("major").get<double>());
        }
        // The orbits are scaled per mode so that the largest major axis is exactly 1. Starting
        // `largest` at 0 also makes a mode with only zero orbits fail here.
        EXPECT_EQ(largest, 1.0);
    }
    // The note stands at the top level of the document, beside "dampedModes", and names the node
    // by its number from 1, as the design does.
    EXPECT_EQ(json.at("outsideTable"), Json::parse(R"([{"node": 3, "speedRpm": 8000.0}])"));

    const ToolRun csv = Run({"design.json", "--modes", "8000"});
    ASSERT_EQ(csv.status, 0);
    // Reading outside the table is a notice, not an error: the status stays 0 and the text goes to
    // standard error, which keeps the CSV on standard output free of it.
    EXPECT_EQ(csv.err,
              "Lagertabelle außerhalb ihrer Drehzahlen gelesen (Endwerte verwendet): Knoten 3 bei "
              "8000 1/min\n");
    const ToolRun inside = Run({"design.json", "--modes", "3000", "--json"});
    // Inside the table the key is left out altogether, not written as an empty list.
    EXPECT_FALSE(Json::parse(inside.out).contains("outsideTable"));
}

// With bearings, --campbell gives the damped lines: the CSV gains damping ratio and log decrement
// and names each point's whirl; the JSON carries them per point and per critical speed, with the
// stability and the bearing table read outside its speeds.
TEST_F(DampedTool, CampbellWithBearingsCarriesDampingAndWhirlPerPoint) {
    // The same range as 0:8000:5 on the command line below; the two have to be changed together.
    SpeedRange range;
    range.fromRpm = 0.0;
    range.toRpm = 8000.0;
    range.count = 5;
    const DampedCampbell diagram = CoreDiagram(designJson, range);
    ASSERT_EQ(diagram.lines.size(), 4U);
    // Without a critical speed in the range, the loop over them further down would pass without
    // checking anything.
    ASSERT_FALSE(diagram.criticalSpeeds.empty());
    const ToolRun csv = Run({"design.json", "--campbell", "0:8000:5"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, DampedCampbellCsv(diagram));
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
              "speedRpm,mode,whirl,frequencyHz,dampingRatio,logDecrement");
    // One header, then a row for each of the 5 speeds on each of the 4 lines: 1 + 5 × 4 = 21.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 1 + 5 * 4);
    // The upper end of the range is itself a point, and a speed is written without decimals when
    // it has none.
    EXPECT_NE(csv.out.find("\r\n8000,1,backward,"), std::string::npos);
    // The notice names the node once below the table, at 0, and once above it, at 8000. With even
    // steps of 2000 the point at 6000 would lie beyond 5000 too, yet it gets no entry.
    EXPECT_EQ(csv.err,
              "Lagertabelle außerhalb ihrer Drehzahlen gelesen (Endwerte verwendet): Knoten 3 bei 0 "
              "1/min, Knoten 3 bei 8000 1/min\n");

    const ToolRun run = Run({"design.json", "--campbell=0:8000:5", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    const Json& campbell = json.at("campbell");
    ASSERT_EQ(campbell.at("lines").size(), 4U);
    // Each line holds parallel lists with one entry per speed, so index `i` means the same speed
    // in every list. The whirl is such a list as well, because it is stated per point and not once
    // per line.
    for (std::size_t p = 0; p < 4; ++p) {
        const Json& line = campbell.at("lines").at(p);
        for (const char* key : {"frequencyHz", "dampingRatio", "logDecrement", "whirl"})
            ASSERT_EQ(line.at(key).size(), 5U) << key;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(line.at("dampingRatio").at(i).get<double>(),
                      diagram.lines[p].dampingRatio[i]);
            EXPECT_EQ(line.at("whirl").at(i), ModeWhirlName(diagram.lines[p].whirl[i]));
        }
    }
    ASSERT_EQ(campbell.at("criticalSpeeds").size(), diagram.criticalSpeeds.size());
    for (std::size_t k = 0; k < diagram.criticalSpeeds.size(); ++k) {
        const Json& c = campbell.at("criticalSpeeds").at(k);
        EXPECT_EQ(c.at("speedRpm").get<double>(), diagram.criticalSpeeds[k].critical.speedRpm);
        EXPECT_EQ(c.at("dampingRatio").get<double>(), diagram.criticalSpeeds[k].dampingRatio);
        EXPECT_EQ(c.at("logDecrement").get<double>(), diagram.criticalSpeeds[k].logDecrement);
    }
    EXPECT_EQ(json.at("stability").at("stable"), true);
    // No onset is written as null with the key present, so a reader can tell "none in the range"
    // from a document without a stability result.
    EXPECT_EQ(json.at("stability").at("onsetSpeedRpm"), nullptr);
    EXPECT_EQ(json.at("outsideTable"),
              Json::parse(R"([{"node": 3, "speedRpm": 0.0}, {"node": 3, "speedRpm": 8000.0}])"));
}

// --stability: the onset and the mode that goes unstable, or that there is none in the range.
TEST_F(DampedTool, StabilityGivesTheOnsetOrThatThereIsNone) {
    // No range is passed, so the core takes the design's own speeds, 0 to 10000 in 11 points, as
    // the tool does when called without one.
    const DampedCampbell unstable = CoreDiagram(unstableJson);
    ASSERT_TRUE(unstable.stability.onsetSpeedRpm);
    const ToolRun json = Run({"unstable.json", "--stability", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json document = Json::parse(json.out);
    const Json& s = document.at("stability");
    EXPECT_EQ(s.at("onsetSpeedRpm").get<double>(), *unstable.stability.onsetSpeedRpm);
    // The onset has to lie above "operatingTo", 3000, and below the end of the range. Only then do
    // the two verdicts below differ: "stable" is false for the whole range while
    // "failsOperatingRange" is false too.
    EXPECT_GT(s.at("onsetSpeedRpm").get<double>(), 3000.0);
    EXPECT_LT(s.at("onsetSpeedRpm").get<double>(), 10000.0);
    EXPECT_EQ(s.at("stable"), false);
    EXPECT_EQ(s.at("whirl"), "forward");
    EXPECT_EQ(s.at("frequencyHz").get<double>(), unstable.stability.frequencyHz);
    EXPECT_EQ(s.at("failsOperatingRange"), false);
    const ToolRun text = Run({"unstable.json", "--stability"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, StabilityText(unstable));
    EXPECT_NE(text.out.find("instabil ab "), std::string::npos);

    const ToolRun stable = Run({"design.json", "--stability"});
    ASSERT_EQ(stable.status, 0) << stable.err;
    // Takes the first line and drops what stands before the first ": ", so the wording of that
    // label is left open. If no ": " came, substr would throw and the test would fail.
    EXPECT_EQ(stable.out.substr(0, stable.out.find('\n')).substr(stable.out.find(": ")),
              ": stabil im ganzen Drehzahlbereich");
    const ToolRun stableJson = Run({"design.json", "--stability", "--json"});
    EXPECT_EQ(Json::parse(stableJson.out).at("stability").at("onsetSpeedRpm"), nullptr);
    // This design gives no speeds, and the range the tool then chooses still leaves the table's
    // 1000 to 5000, so the notice has to appear with --stability as well.
    EXPECT_TRUE(Json::parse(stableJson.out).contains("outsideTable"));
}

// Each refusal has to end with status 2, exactly one message and an empty standard output, so that
// a script never takes part of a result for an answer.
TEST_F(DampedTool, RefusesBadSpeedsAndCombinations) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The cases cover a missing, unreadable or negative speed, a repeated option, and options that
    // exclude each other. A pair is named in a fixed order whatever the order of the arguments:
    // --stability before --modes still gives "--modes und --stability".
    const std::vector<Case> cases = {
        {{"design.json", "--modes"},
         "torvanel-report: --modes erwartet eine Drehzahl in 1/min, zum Beispiel --modes 3000\n"},
        {{"design.json", "--modes", "abc"},
         "torvanel-report: --modes: die Drehzahl \"abc\" ist keine endliche Zahl\n"},
        {{"design.json", "--modes=-5"},
         "torvanel-report: --modes: die Drehzahl darf nicht negativ sein\n"},
        {{"design.json", "--modes", "1", "--modes", "2"},
         "torvanel-report: Option --modes ist doppelt angegeben\n"},
        {{"design.json", "--modes", "1", "--campbell"},
         "torvanel-report: --modes und --campbell sind nicht zusammen möglich\n"},
        {{"design.json", "--modes", "1", "--svg", "out.svg"},
         "torvanel-report: --modes berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv, "
         "--page und --report sind damit nicht möglich\n"},
        {{"design.json", "--stability", "--stability"},
         "torvanel-report: Option --stability ist doppelt angegeben\n"},
        {{"design.json", "--stability", "--modes", "1"},
         "torvanel-report: --modes und --stability sind nicht zusammen möglich\n"},
        {{"design.json", "--stability", "--campbell"},
         "torvanel-report: --stability und --campbell sind nicht zusammen möglich\n"},
        {{"design.json", "--stability", "--png", "out.png"},
         "torvanel-report: --stability berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv, "
         "--page und --report sind damit nicht möglich\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // The whole text is compared, so a second message or a missing line break fails too.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace torvanel
