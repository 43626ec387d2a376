// Runs the built torvanel-report as a user's script does and checks what it prints and writes
// against the core's own run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "render/result_drawing.h"
#include "render/svg_writer.h"
#include "results/result_export.h"
#include "run/calculation_run.h"

extern char** environ;

namespace torvanel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string FileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Each test gets its own folder: the tool's input, captured output and whatever it writes.
class ReportTool : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "torvanel-report-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    std::string WriteInput(const std::string& content,
                           const std::string& name = "beam.json") const {
        std::ofstream(m_folder / name, std::ios::binary) << content;
        return Path(name);
    }

    // Names in the folder other than the captured streams.
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            if (name != ".stdin" && name != ".stdout" && name != ".stderr") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs the tool with `args`, `stdinText` on its standard input, and the test's environment
    // minus the variables named in `unset`, in the test's folder: a file the tool writes by a
    // relative name shows up in FilesLeft.
    ToolRun Run(const std::vector<std::string>& args, const std::string& stdinText = "",
                const std::vector<std::string>& unset = {}) const {
        WriteInput(stdinText, ".stdin");
        std::vector<std::string> command{TORVANEL_REPORT_PATH};
        command.insert(command.end(), args.begin(), args.end());
        return Spawn(command, unset);
    }

    // Runs another program, found on PATH, in the test's folder with an empty standard input.
    ToolRun RunProgram(const std::vector<std::string>& command) const {
        WriteInput("", ".stdin");
        return Spawn(command, {});
    }

    ToolRun Spawn(std::vector<std::string> command, const std::vector<std::string>& unset) const {
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const bool drop = std::any_of(unset.begin(), unset.end(), [&](const std::string& name) {
                return entry.compare(0, name.size() + 1, name + "=") == 0;
            });
            if (!drop) envp.push_back(*e);
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string in = Path(".stdin"), out = Path(".stdout"), err = Path(".stderr");
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
        pid_t pid = 0;
        ToolRun run;
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned)
                          << " (scripts/setup.sh installs what the tests need)";
            return run;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = FileContent(out);
        run.err = FileContent(err);
        return run;
    }

    fs::path m_folder;
};

// The core's own run of the start-up beam, or of the start-up form with `edit` applied.
template <typename Edit = void (*)(InputForm&)>
ResultPage CoreRun(
    ProgramState& state, Edit edit = [](InputForm&) {}) {
    InitialiseProgram(state);
    edit(state.form);
    HeadlessHost host;
    return RunCalculation(state, host);
}

TEST_F(ReportTool, PrintsTheTablesOfTheStartupBeam) {
    const ToolRun run = Run({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);

    // Every text the core's page draws after its frame, in drawing order and byte for byte.
    ProgramState state;
    const ResultPage page = CoreRun(state);
    std::vector<std::string> texts;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* text = std::get_if<PageText>(&op)) texts.push_back(text->text);
    }
    ASSERT_EQ(texts.size(), 3 + lines.size());
    EXPECT_EQ(lines, std::vector<std::string>(texts.begin() + 3, texts.end()));

    // Landmarks of the start-up beam: 2 + 10 element lines, 2 + 11 node lines, 3 × 18 block lines.
    ASSERT_EQ(lines.size(), 79u);
    EXPECT_EQ(lines[0], "Element  Breite  Durchmesser  Querschnitt  Flächenmoment");
    EXPECT_EQ(lines[2], "  1    100.00      20.00       314.16        7853.98");
    EXPECT_EQ(lines[12], "Knoten  Bindung  Zusatzmasse Zusatzmassenträgheitsmoment");
    EXPECT_EQ(lines[14], "  1       1        0.00              0.00 ");
    EXPECT_EQ(lines[24], " 11       1        0.00              0.00 ");
    const std::pair<int, const char*> blocks[] = {{25, "  1. Eigenfrequenz [Hz]:"},
                                                  {43, "  2. Eigenfrequenz [Hz]:"},
                                                  {61, "  3. Eigenfrequenz [Hz]:"}};
    const char* counts[] = {"    7    ", "   10    ", "   14    "};
    const double approxHz[] = {40.6, 163.0, 366.0};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(lines[blocks[m].first], blocks[m].second);
        // The known values are stated to three figures; 1 % covers that rounding. Read with the
        // program's own reader: the test also runs under a locale with a decimal comma.
        EXPECT_NEAR(ReadNumber(lines[blocks[m].first + 1]), approxHz[m], approxHz[m] * 0.01);
        EXPECT_EQ(lines[blocks[m].first + 2], "Anzahl der Iterationsschritte:");
        EXPECT_EQ(lines[blocks[m].first + 3], counts[m]);
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find("Bindungen:"), std::string::npos);
}

// A stepped beam with every kind of entry: strings, JSON numbers, a rejected text, a mass, an
// inertia and supports that stand.
constexpr const char* steppedBeam = R"({
    "length":   ["50", 150, "1d2", "120.5", "abc", "2,5", 80, "100", "100", "0.01"],
    "diameter": ["40", "40", 30.0, "25", "25", "20", "20", "15", "15", 0.5e1],
    "support":  [3, 0, 0, 1, 0, 0, 0, 1, -1, 2, 0],
    "mass":     ["0", "0", "2.5", "-1", "0", 1.25],
    "inertia":  ["0", "0", "0.001"]
})";

void ApplySteppedBeam(InputForm& form) {
    form.m_lengthText = {"50", "150", "1d2", "120.5", "abc", "2,5", "80", "100", "100", "0.01"};
    form.m_diameterText = {"40", "40", "30", "25", "25", "20", "20", "15", "15", "5"};
    form.m_supportChoice = {3, 0, 0, 1, 0, 0, 0, 1, -1, 2, 0};
    const char* mass[] = {"0", "0", "2.5", "-1", "0", "1.25"};
    for (int j = 0; j < 6; ++j) form.m_massText[j] = mass[j];
    const char* inertia[] = {"0", "0", "0.001"};
    for (int j = 0; j < 3; ++j) form.m_inertiaText[j] = inertia[j];
}

// Doubles are compared exactly: the tool runs the same code on the same inputs, and its JSON
// must read back to the very same double.
void ExpectNumbers(const Json& json, const double* values, int count, const std::string& what) {
    ASSERT_EQ(json.size(), static_cast<std::size_t>(count)) << what;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(json[i].get<double>(), values[i]) << what << "[" << i << "]";
}

TEST_F(ReportTool, JsonOfASteppedBeamIsTheCoresRun) {
    const std::string input = WriteInput(steppedBeam);
    const ToolRun fromFile = Run({"--json", input});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.err, "");
    const ToolRun fromStdin = Run({"-", "--json"}, steppedBeam);
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, fromFile.out);

    ProgramState state;
    CoreRun(state, ApplySteppedBeam);
    const BeamModel& model = state.model;
    const AnalysisState& fem = state.analysis;
    const Json json = Json::parse(fromFile.out);
    EXPECT_FALSE(json.contains("page"));

    const Json& inputs = json["inputs"];
    EXPECT_EQ(inputs["sections"], 10);
    EXPECT_EQ(
        inputs["length"].get<std::vector<std::string>>(),
        std::vector<std::string>(state.form.m_lengthText.begin(), state.form.m_lengthText.end()));
    EXPECT_EQ(inputs["length"][4], "100.00");  // "abc" took the default
    EXPECT_EQ(inputs["length"][5], "2.00");    // "2,5" read as 2
    EXPECT_EQ(inputs["diameter"].get<std::vector<std::string>>(),
              std::vector<std::string>(state.form.m_diameterText.begin(),
                                       state.form.m_diameterText.end()));
    EXPECT_EQ(
        inputs["support"].get<std::vector<int>>(),
        std::vector<int>(state.form.m_supportChoice.begin(), state.form.m_supportChoice.end()));
    EXPECT_EQ(inputs["mass"].get<std::vector<std::string>>(),
              std::vector<std::string>(state.form.m_massText.begin(), state.form.m_massText.end()));
    EXPECT_EQ(inputs["mass"][5], "1.25");
    EXPECT_EQ(
        inputs["inertia"].get<std::vector<std::string>>(),
        std::vector<std::string>(state.form.m_inertiaText.begin(), state.form.m_inertiaText.end()));

    const Json& beam = json["model"];
    ExpectNumbers(beam["elementLength"], model.elementLength.data(), 10, "elementLength");
    ExpectNumbers(beam["elementDiameter"], model.elementDiameter.data(), 10, "elementDiameter");
    EXPECT_EQ(beam["supportType"].get<std::vector<int>>(),
              std::vector<int>(model.supportType.begin(), model.supportType.begin() + 11));
    EXPECT_EQ(beam["supportType"][0], 3);  // a fixed node holds the beam: the choices stand
    ExpectNumbers(beam["nodeMass"], model.nodeMass.data(), 11, "nodeMass");
    ExpectNumbers(beam["nodeInertia"], model.nodeInertia.data(), 11, "nodeInertia");
    EXPECT_EQ(beam["elementLength"][1], 0.15);

    ASSERT_EQ(json["modes"].size(), 3u);
    for (int m = 0; m < 3; ++m) {
        const Json& mode = json["modes"][m];
        EXPECT_EQ(mode["frequencyHz"].get<double>(), fem.frequencyHz[m]) << m;
        EXPECT_EQ(mode["criticalSpeedRpm"].get<double>(), 60 * fem.frequencyHz[m]) << m;
        EXPECT_EQ(mode["iterations"].get<int>(), fem.iterationCount[m]) << m;
        ExpectNumbers(mode["shape"], fem.modeShape[m], 22, "shape " + std::to_string(m));
    }
}

TEST_F(ReportTool, PageShowsTheStartupBeamsElementEdges) {
    const ToolRun run = Run({"--json", "--page"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json page = Json::parse(run.out)["page"];
    EXPECT_EQ(page["width"], 1024);
    EXPECT_EQ(page["height"], 768);

    // The element outlines: black vertical lines from the top to the bottom of the beam
    // (axis 437 ± 38) at every element edge.
    std::vector<int> edges;
    for (const Json& op : page["ops"]) {
        if (!op.contains("line") || op["color"] != "#000000") continue;
        const Json& l = op["line"];
        if (l[0] == l[2] && std::min(l[1], l[3]) == 399 && std::max(l[1], l[3]) == 475) {
            edges.push_back(l[0]);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<int> expected;
    for (int k = 0; k <= 10; ++k) expected.push_back(102 + 85 * k);
    EXPECT_EQ(edges, expected);

    // And every primitive is the core's, in the core's order.
    ProgramState state;
    const ResultPage core = CoreRun(state);
    ASSERT_EQ(page["ops"].size(), core.ops.size());
    const auto hex = [](Rgb c) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
        return std::string(buffer);
    };
    for (std::size_t i = 0; i < core.ops.size(); ++i) {
        const Json& op = page["ops"][i];
        Json expectedOp;
        if (const auto* l = std::get_if<PageLine>(&core.ops[i])) {
            expectedOp = {{"line", {l->x1, l->y1, l->x2, l->y2}}, {"color", hex(l->color)}};
        } else if (const auto* r = std::get_if<PageRect>(&core.ops[i])) {
            expectedOp = {{"rect", {r->x1, r->y1, r->x2, r->y2}},
                          {"pen", hex(r->pen)},
                          {"brush", hex(r->brush)}};
        } else {
            const auto& t = std::get<PageText>(core.ops[i]);
            expectedOp = {{"text", t.text},
                          {"at", {t.x, t.y}},
                          {"color", hex(t.color)},
                          {"opaque", t.opaque}};
        }
        ASSERT_EQ(op, expectedOp) << "op " << i;
    }
}

// A start point of mode 1's curve with no other curve and no outline within a few pixels, so
// its pixel can only be blue.
QPoint LonelyBluePoint(const ResultPage& page) {
    std::vector<PageLine> others;
    std::vector<PageLine> blue;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* l = std::get_if<PageLine>(&op)) {
            (l->color == Rgb{0, 0, 255} ? blue : others).push_back(*l);
        }
    }
    const auto near = [](const PageLine& l, int x, int y) {
        const int margin = 4;
        return x >= std::min(l.x1, l.x2) - margin && x <= std::max(l.x1, l.x2) + margin &&
               y >= std::min(l.y1, l.y2) - margin && y <= std::max(l.y1, l.y2) + margin;
    };
    for (const PageLine& b : blue) {
        if (std::none_of(others.begin(), others.end(),
                         [&](const PageLine& o) { return near(o, b.x1, b.y1); })) {
            return {b.x1, b.y1};
        }
    }
    return {-1, -1};
}

TEST_F(ReportTool, PngIsThePageWithoutADisplay) {
    // Neither a display nor a platform choice: the tool picks the offscreen platform itself.
    const ToolRun run =
        Run({"--png", Path("page.png")}, "", {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out).size(), 79u);
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"page.png"});

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Path("page.png")), "PNG"));
    EXPECT_EQ(image.width(), 1024);
    EXPECT_EQ(image.height(), 768);
    // The dialog grey in the sketch area left of the axis, and in the empty strip under the
    // leader lines.
    EXPECT_EQ(image.pixelColor(20, 437), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(500, 600), QColor(192, 192, 192));
    // White behind the first element row, black along the rule under the tables.
    EXPECT_EQ(image.pixelColor(150, 28), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(500, 164), QColor(0, 0, 0));

    ProgramState state;
    const QPoint blue = LonelyBluePoint(CoreRun(state));
    ASSERT_GE(blue.x(), 0) << "no point of mode 1 stands apart";
    EXPECT_EQ(image.pixelColor(blue), QColor(0, 0, 255)) << blue.x() << "," << blue.y();
}

TEST_F(ReportTool, SvgIsTheCoresSvgOfThePage) {
    const std::string input = WriteInput(steppedBeam);
    // With a PNG too: the Qt application it needs must not change the SVG's numbers or the
    // JSON, whatever locale the caller runs in (this test also runs under a German one).
    const ToolRun run =
        Run({input, "--json", "--svg", Path("page.svg"), "--png", Path("page.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Run({input, "--json"}).out);
    ProgramState state;
    EXPECT_EQ(FileContent(Path("page.svg")), WriteSvg(CoreRun(state, ApplySteppedBeam)));
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"beam.json", "page.png", "page.svg"}));
}

TEST_F(ReportTool, ReplacesAnExistingPictureWhole) {
    std::ofstream(Path("page.svg")) << "an older picture";
    ASSERT_EQ(Run({"--svg=" + Path("page.svg")}).status, 0);
    ProgramState state;
    EXPECT_EQ(FileContent(Path("page.svg")), WriteSvg(CoreRun(state)));
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"page.svg"});
}

// A diameter of 1e100 mm is a valid input, but its second moment of area overflows and the
// analysis yields not-a-number. JSON has no such numbers: they are the strings the tables show.
TEST_F(ReportTool, NonFiniteResultsAreStringsInJson) {
    const ToolRun run = Run({"-", "--json"}, R"({"diameter": ["1e100"]})");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    ProgramState state;
    CoreRun(state, [](InputForm& form) { form.m_diameterText[0] = "1e100"; });
    EXPECT_EQ(json["model"]["elementDiameter"][0].get<double>(), state.model.elementDiameter[0]);
    int nonFinite = 0;
    for (int m = 0; m < 3; ++m) {
        std::vector<std::pair<const Json*, double>> values{
            {&json["modes"][m]["frequencyHz"], state.analysis.frequencyHz[m]},
            {&json["modes"][m]["criticalSpeedRpm"], 60 * state.analysis.frequencyHz[m]}};
        for (int i = 0; i < 22; ++i) {
            values.emplace_back(&json["modes"][m]["shape"][i], state.analysis.modeShape[m][i]);
        }
        for (const auto& [written, value] : values) {
            if (std::isnan(value)) {
                EXPECT_EQ(*written, "nan");
            } else if (std::isinf(value)) {
                EXPECT_EQ(*written, value > 0 ? "inf" : "-inf");
            } else {
                EXPECT_EQ(written->get<double>(), value);
            }
            nonFinite += std::isfinite(value) ? 0 : 1;
        }
    }
    EXPECT_GT(nonFinite, 0) << "the analysis stayed finite; this case proves nothing";
}

TEST_F(ReportTool, HelpAndVersion) {
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "torvanel-report " TORVANEL_VERSION "\n");
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Aufruf: torvanel-report", 0), 0u) << help.out;
    for (const char* option :
         {"--json", "--page", "--png", "--svg", "--pdf", "--csv", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

struct BadCall {
    const char* name;
    std::vector<std::string> args;  // {in}: the input file, {dir}: the test's folder
    const char* input;              // content of the input file; nullptr: none is written
    const char* message;            // the start of the one line on standard error
};

class ReportToolBadCalls : public ReportTool, public testing::WithParamInterface<BadCall> {
protected:
    std::string Expand(std::string text) const {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{in}", Path("beam.json")},
              {"{dir}", m_folder.string()}}) {
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        }
        return text;
    }
};

TEST_P(ReportToolBadCalls, FailWithOneLineAndNoFile) {
    const BadCall& call = GetParam();
    if (call.input != nullptr) WriteInput(call.input);
    std::vector<std::string> args;
    for (const std::string& arg : call.args) args.push_back(Expand(arg));
    // Every output asked for, so a failure must leave none behind.
    args.insert(args.end(), {"--png", Path("page.png"), "--svg", Path("page.svg"), "--pdf",
                             Path("page.pdf"), "--csv", Path("modes.csv")});

    const ToolRun run = Run(args, call.input != nullptr ? call.input : "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    const std::string expected = "torvanel-report: " + Expand(call.message);
    EXPECT_EQ(lines[0].substr(0, expected.size()), expected);
    const std::vector<std::string> inputOnly =
        call.input != nullptr ? std::vector<std::string>{"beam.json"} : std::vector<std::string>{};
    EXPECT_EQ(FilesLeft(), inputOnly);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReportTool, ReportToolBadCalls, testing::Values(
    BadCall{"missing_file",     {"{dir}/none.json"},     nullptr,
            "\"{dir}/none.json\" kann nicht gelesen werden ("},
    BadCall{"folder_as_input",  {"{dir}"},               nullptr,
            "\"{dir}\" kann nicht gelesen werden ("},
    BadCall{"malformed_json",   {"{in}"},                "{\"length\": [\"1\"\n  \"2\"]}",
            "{in}: fehlerhaftes JSON in Zeile 2, Spalte 5: unerwartete Zeichenkette, erwartet: ',' oder ']'"},
    BadCall{"malformed_stdin",  {"-"},                   "{\"length\": ",
            "Standardeingabe: fehlerhaftes JSON in Zeile 1, Spalte 12: unerwartetes Ende der Eingabe"},
    BadCall{"wrong_type",       {"{in}"},                "{\"support\": {\"0\": 1}}",
            "{in}: support: Array erwartet, Objekt gefunden"},
    BadCall{"too_long",         {"{in}"},                "{\"diameter\": [1,2,3,4,5,6,7,8,9,10,11]}",
            "{in}: diameter: höchstens 10 Einträge erlaubt, 11 gefunden"},
    BadCall{"support_range",    {"{in}"},                "{\"support\": [1, 0, 5]}",
            "{in}: support[2]: ganze Zahl von -1 bis 3 erwartet, Zahl 5 gefunden"},
    BadCall{"unknown_member",   {"{in}"},                "{\"masses\": []}",
            "{in}: unbekannter Schlüssel \"masses\""},
    BadCall{"unknown_option",   {"--eps", "x.eps"},      nullptr,
            "unbekannte Option \"--eps\""},
    BadCall{"newer_design",     {"{in}"},                "{\"format\": \"torvanel-design/4\", \"length\": [1]}",
            "{in}: das Format \"torvanel-design/4\" stammt von einer neueren Version von Torvanel"},
    BadCall{"other_format",     {"{in}"},                "{\"format\": \"x/1\"}",
            "{in}: unbekanntes Format \"x/1\" (erwartet: \"torvanel-design/1\", \"torvanel-design/2\" oder \"torvanel-design/3\")"},
    BadCall{"not_utf8",         {"{in}"},                "{\"length\": [\"\xFC\"]}",
            "{in}: fehlerhaftes JSON in Zeile 1, Spalte 14: ungültiges UTF-8 in einer Zeichenkette"},
    BadCall{"page_without_json", {"--page"},             nullptr,
            "--page ist nur zusammen mit --json möglich"},
    BadCall{"two_inputs",       {"{in}", "{in}"},        "{}",
            "mehr als eine Eingabedatei angegeben"},
    BadCall{"repeated_option",  {"--svg", "{dir}/other.svg"}, nullptr,
            "Option --svg ist doppelt angegeben"},
    BadCall{"sections_above",   {"{in}"},                "{\"sections\": 101}",
            "{in}: sections: ganze Zahl von 1 bis 100 erwartet, Zahl 101 gefunden"},
    BadCall{"past_the_count",   {"{in}"},                "{\"sections\": 2, \"support\": [1, 0, 0, 1]}",
            "{in}: support: höchstens 3 Einträge erlaubt, 4 gefunden"},
    BadCall{"finite_elements",  {"-"},                   "{\"sections\": 87, \"model\": {\"subdivision\": 23}}",
            "Standardeingabe: model.subdivision: 87 Abschnitte × 23 Teilelemente ergeben 2001 finite Elemente, höchstens 2000 erlaubt"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The PNG is staged before the SVG fails: the staged PNG must go as well.
TEST_F(ReportTool, AFailingSecondPictureTakesTheFirstWithIt) {
    const ToolRun run = Run({"--png", Path("page.png"), "--svg", Path("no/page.svg")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err.rfind(
            "torvanel-report: \"" + Path("no/page.svg") + "\" kann nicht geschrieben werden (", 0),
        0u)
        << run.err;
    EXPECT_TRUE(FilesLeft().empty());
}

// --- Exports: PDF, CSV, standard output, SVG columns in librsvg ---

TEST_F(ReportTool, CsvIsTheModesTableOfTheRun) {
    const std::string input = WriteInput(steppedBeam);
    const ToolRun run = Run({input, "--csv", Path("modes.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out).size(), 79u);  // the text as ever
    ProgramState state;
    CoreRun(state, ApplySteppedBeam);
    const std::string csv = FileContent(Path("modes.csv"));
    EXPECT_EQ(csv, ModesCsv(state));
    EXPECT_EQ(csv.rfind("mode,frequencyHz,criticalSpeedRpm,iterations,node,positionMm,"
                        "deflection,angleDeg\r\n1,",
                        0),
              0u);
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"beam.json", "modes.csv"}));
}

// A spinning shaft of `sections` sections in the form and as a design file: diameters stepping
// up to the middle, where a disc sits with its polar inertia, bearings at nodes 2 and N (one
// section rests on its ends), an operating range.
void ApplySpinningShaft(InputForm& form, int sections) {
    form = StartupForm(sections);
    const auto n = static_cast<std::size_t>(sections);
    for (std::size_t i = 0; i < n; ++i)
        form.m_diameterText[i] = std::to_string(30 + 2 * std::min(i, n - 1 - i));
    if (sections > 2) {
        form.m_supportChoice.assign(n + 1, 0);
        form.m_supportChoice[1] = form.m_supportChoice[n] = 1;
    }
    form.m_massText[n / 2] = "8";
    form.m_modelOptions.polarInertiaText[n / 2] = "0.04";
    form.m_speedOptions.operatingFromText = "3000";
    form.m_speedOptions.operatingToText = "3600";
}

std::string SpinningShaftJson(int sections) {
    InputForm form;
    ApplySpinningShaft(form, sections);
    Json design;
    design["format"] = "torvanel-design/3";
    design["sections"] = sections;
    design["diameter"] = form.m_diameterText;
    design["support"] = form.m_supportChoice;
    design["mass"] = form.m_massText;
    design["model"]["polarInertia"] = form.m_modelOptions.polarInertiaText;
    design["speeds"]["operatingFrom"] = "3000";
    design["speeds"]["operatingTo"] = "3600";
    return design.dump();
}

// Every output of a design of 1, 17 or 100 sections: one entry per element and node in the JSON,
// one CSV row per mode and node, the core's page as SVG and PNG, a PDF page and a report, and a
// text that lists every node, each what the core's own run gives.
TEST_F(ReportTool, EveryOutputTakesAnyCountOfSections) {
    for (const int sections : {1, 17, 100}) {
        SCOPED_TRACE(sections);
        const std::string input = WriteInput(SpinningShaftJson(sections));
        const ToolRun run =
            Run({input, "--json", "--csv", Path("m.csv"), "--svg", Path("p.svg"), "--png",
                 Path("p.png"), "--pdf", Path("p.pdf"), "--report", Path("r.pdf")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ProgramState state;
        const ResultPage page =
            CoreRun(state, [sections](InputForm& form) { ApplySpinningShaft(form, sections); });
        const std::size_t elements = static_cast<std::size_t>(sections);
        ASSERT_EQ(state.model.elementCount, sections);

        const Json json = Json::parse(run.out);
        EXPECT_EQ(json["inputs"]["sections"], sections);
        EXPECT_EQ(json["inputs"]["length"].size(), elements);
        EXPECT_EQ(json["inputs"]["model"]["bore"].size(), elements);
        EXPECT_EQ(json["inputs"]["support"].size(), elements + 1);
        EXPECT_EQ(json["inputs"]["model"]["polarInertia"].size(), elements + 1);
        EXPECT_EQ(json["model"]["elementDiameter"].size(), elements);
        EXPECT_EQ(json["model"]["extended"]["radialStiffness"].size(), elements + 1);
        ExpectNumbers(json["model"]["nodeMass"], state.model.nodeMass.data(), sections + 1,
                      "nodeMass");
        ASSERT_EQ(json["modes"].size(), static_cast<std::size_t>(state.modes.modeCount));
        for (int m = 0; m < state.modes.modeCount; ++m) {
            EXPECT_EQ(json["modes"][m]["frequencyHz"].get<double>(), state.modes.frequencyHz[m]);
            ExpectNumbers(json["modes"][m]["shape"], state.modes.sectionShape[m],
                          2 * (sections + 1), "shape " + std::to_string(m));
        }

        const std::string csv = FileContent(Path("m.csv"));
        EXPECT_EQ(csv, ModesCsv(state));
        EXPECT_EQ(static_cast<int>(std::count(csv.begin(), csv.end(), '\n')),
                  1 + state.modes.modeCount * (sections + 1));
        EXPECT_EQ(FileContent(Path("p.svg")), WriteSvg(page));
        const QImage png(QString::fromStdString(Path("p.png")));
        EXPECT_EQ(png.size(), QSize(1024, 768));
        EXPECT_EQ(FileContent(Path("p.pdf")).rfind("%PDF-", 0), 0u);
        EXPECT_EQ(FileContent(Path("r.pdf")).rfind("%PDF-", 0), 0u);

        const ToolRun text = Run({input});
        ASSERT_EQ(text.status, 0) << text.err;
        // Every node's row in the node table and in each mode's table, in order.
        const std::vector<std::string> lines = Lines(text.out);
        std::vector<std::string> rows;
        for (int n = 0; n <= sections; ++n) rows.push_back(NodeRow(n, state.model));
        for (int m = 0; m < PageModeCount(state.modes); ++m) {
            for (int n = 0; n <= sections; ++n)
                rows.push_back(ModeRow(m, n, state.model, state.modes));
        }
        auto at = lines.begin();
        for (const std::string& row : rows) {
            at = std::find(at, lines.end(), row);
            ASSERT_NE(at, lines.end()) << row << "\n" << text.out;
            ++at;
        }
        EXPECT_NE(text.out.find("Kritische Drehzahlen von"), std::string::npos) << text.out;

        const ToolRun campbell = Run({input, "--campbell"});
        ASSERT_EQ(campbell.status, 0) << campbell.err;
        EXPECT_EQ(campbell.out.rfind("speedRpm,mode,whirl,frequencyHz\r\n", 0), 0u);
    }
}

// A mode's sign: its largest section-node deflection is positive; where every one is zero (a
// single pinned-pinned element, which only turns about its ends), its largest slope.
TEST_F(ReportTool, EveryModeShapesLargestEntryIsPositive) {
    struct Case {
        const char* name;
        const char* design;
        bool deflects;  // whether some section node deflects
    };
    const Case cases[] = {
        {"pinned_pinned_element", R"({"sections": 1})", false},
        {"clamped_free_element", R"({"sections": 1, "support": [3, 0], "model": {"modes": 4}})",
         true},
        {"guided_pinned_element", R"({"sections": 1, "support": [2, 1], "model": {"modes": 2}})",
         true},
        {"pinned_17", R"({"sections": 17, "model": {"modes": 6}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Run({"--json", "-"}, c.design);
        ASSERT_EQ(run.status, 0) << run.err;
        const Json modes = Json::parse(run.out)["modes"];
        ASSERT_FALSE(modes.empty());
        for (const Json& mode : modes) {
            const std::vector<double> shape = mode["shape"].get<std::vector<double>>();
            // The first entry of the largest magnitude among the deflections (even entries), or
            // where all of them are zero among the slopes.
            double deflection = 0.0, slope = 0.0;
            for (std::size_t k = 0; k < shape.size(); ++k) {
                double& largest = k % 2 == 0 ? deflection : slope;
                if (std::fabs(shape[k]) > std::fabs(largest)) largest = shape[k];
            }
            EXPECT_EQ(deflection != 0.0, c.deflects) << mode;
            EXPECT_GT(c.deflects ? deflection : slope, 0.0) << mode;
        }
    }
}

// The extended model from a design file: a hollow aluminium Timoshenko shaft on a bearing and a
// guide (held by the physical rule only), eight modes asked for. The JSON echoes the options as
// the run wrote them back and the SI values it used, and lists every mode without an iteration
// count; the CSV has a row for each of the eight modes and nodes; the page is the core's.
constexpr const char* extendedShaft = R"({
    "format": "torvanel-design/2",
    "support": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2],
    "model": {"theory": "timoshenko",
              "material": {"name": "Aluminium", "youngsModulus": 70000, "density": "2700",
                           "poissonRatio": "0.33"},
              "bore": ["10", "10", "10", "30"], "tiltingStiffness": ["", "", "", "", "", "5e3"],
              "subdivision": 3, "modes": 8}
})";

void ApplyExtendedShaft(InputForm& form) {
    form.m_supportChoice = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    ModelOptions& o = form.m_modelOptions;
    o.theory = BeamTheory::Timoshenko;
    o.materialName = "Aluminium";
    o.youngsModulusText = "70000";
    o.densityText = "2700";
    o.poissonRatioText = "0.33";
    for (int i = 0; i < 3; ++i) o.boreText[i] = "10";
    o.boreText[3] = "30";
    for (int j = 0; j < 5; ++j) o.tiltingStiffnessText[j] = "";
    o.tiltingStiffnessText[5] = "5e3";
    o.subdivision = 3;
    o.modes = 8;
}

TEST_F(ReportTool, RunsTheExtendedModelOfADesign) {
    const std::string input = WriteInput(extendedShaft);
    const ToolRun run = Run({input, "--json", "--csv", Path("modes.csv"), "--svg", Path("p.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    ProgramState state;
    const ResultPage page = CoreRun(state, ApplyExtendedShaft);
    ASSERT_TRUE(state.extended.inUse);
    ASSERT_EQ(state.modes.modeCount, 8);
    const Json json = Json::parse(run.out);

    const Json& options = json["inputs"]["model"];
    EXPECT_EQ(options["theory"], "timoshenko");
    EXPECT_EQ(options["material"]["youngsModulus"], "70000.00");
    EXPECT_EQ(options["bore"][3], "0.00");  // not below the diameter of 20 mm: solid
    EXPECT_EQ(options["tiltingStiffness"][5], "5000.00");
    EXPECT_EQ(options["modes"], 8);
    EXPECT_EQ(json["inputs"]["support"][10], 2);  // pinned-guided stands

    const Json& used = json["model"]["extended"];
    EXPECT_EQ(used["inUse"], true);
    EXPECT_EQ(used["theory"], "timoshenko");
    EXPECT_EQ(used["youngsModulus"].get<double>(), 7e10);
    EXPECT_EQ(used["density"].get<double>(), 2700.0);
    EXPECT_EQ(used["poissonRatio"].get<double>(), 0.33);
    ExpectNumbers(used["boreDiameter"], state.extended.boreDiameter.data(), 10, "boreDiameter");
    EXPECT_EQ(used["boreDiameter"][0].get<double>(), 0.01);
    ExpectNumbers(used["tiltingStiffness"], state.extended.tiltingStiffness.data(), 11, "tilting");
    EXPECT_EQ(used["subdivision"], 3);

    ASSERT_EQ(json["modes"].size(), 8u);
    for (int m = 0; m < 8; ++m) {
        const Json& mode = json["modes"][m];
        EXPECT_EQ(mode["frequencyHz"].get<double>(), state.modes.frequencyHz[m]) << m;
        EXPECT_EQ(mode["criticalSpeedRpm"].get<double>(), 60 * state.modes.frequencyHz[m]) << m;
        EXPECT_TRUE(mode["iterations"].is_null()) << m;
        ExpectNumbers(mode["shape"], state.modes.sectionShape[m], 22, "shape " + std::to_string(m));
    }

    const std::string csv = FileContent(Path("modes.csv"));
    EXPECT_EQ(csv, ModesCsv(state));
    EXPECT_EQ(Lines(csv).size(), 1u + 8 * 11);
    // Built by appending: GCC 12 reports a bogus -Wrestrict for `"literal" + string`.
    std::string lastMode = "\r\n8,";
    lastMode.append(ShortestText(state.modes.frequencyHz[7]))
        .append(",")
        .append(ShortestText(60 * state.modes.frequencyHz[7]))
        .append(",,11,");
    EXPECT_NE(csv.find(lastMode), std::string::npos);
    EXPECT_EQ(FileContent(Path("p.svg")), WriteSvg(page));
}

// Words of a text, split at blanks and line ends, with how often each occurs.
std::map<std::string, int> WordCounts(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream in(text);
    for (std::string word; in >> word;) ++counts[word];
    return counts;
}

TEST_F(ReportTool, PdfIsOnePageWithThePagesTextsSearchable) {
    const ToolRun run = Run({"--pdf", Path("page.pdf")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"page.pdf"});

    const ToolRun info = RunProgram({"pdfinfo", Path("page.pdf")});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       768 x 576 pts"), std::string::npos) << info.out;

    // Every word of the tables, as often as the tables show it, and the information lines.
    const ToolRun text = RunProgram({"pdftotext", "-layout", Path("page.pdf"), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::map<std::string, int> inPdf = WordCounts(text.out);
    for (const auto& [word, count] : WordCounts(run.out)) {
        const auto found = inPdf.find(word);
        EXPECT_GE(found == inPdf.end() ? 0 : found->second, count) << word;
    }
    EXPECT_EQ(inPdf.at("100.00"), 10);
    for (const char* word : {"Flächenmoment", "Zusatzmassenträgheitsmoment", "40.62", "162.51",
                             "365.80", "Bildschirmauflösung", "Biegewinkel"}) {
        EXPECT_TRUE(inPdf.contains(word)) << word;
    }
}

struct StandardOutputCase {
    const char* name;
    const char* option;
};

class ReportToolStandardOutput : public ReportTool,
                                 public testing::WithParamInterface<StandardOutputCase> {};

// "-" sends that output where the text would go; no file named "-" (or any other) appears, and
// the bytes are those the same output writes into a file.
TEST_P(ReportToolStandardOutput, ReplacesTheTextAndWritesNoFile) {
    const std::string option = GetParam().option;
    const ToolRun toStdout = Run({"-", option, "-"}, steppedBeam);
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.err, "");
    EXPECT_TRUE(FilesLeft().empty()) << FilesLeft()[0];

    const std::string input = WriteInput(steppedBeam);
    const ToolRun toFile = Run({input, option, "page.out"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    const std::string file = FileContent(Path("page.out"));
    if (option == "--pdf") {
        // A PDF holds its creation time; compare what it shows instead.
        ASSERT_EQ(toStdout.out.rfind("%PDF-", 0), 0u);
        std::ofstream(m_folder / "stdout.pdf", std::ios::binary) << toStdout.out;
        const ToolRun fromStdout = RunProgram({"pdftotext", "-layout", Path("stdout.pdf"), "-"});
        const ToolRun fromFile = RunProgram({"pdftotext", "-layout", Path("page.out"), "-"});
        ASSERT_EQ(fromStdout.status, 0) << fromStdout.err;
        EXPECT_EQ(fromStdout.out, fromFile.out);
        EXPECT_NE(fromStdout.out.find("Eigenfrequenz"), std::string::npos);
    } else {
        EXPECT_EQ(toStdout.out, file);
    }
    if (option == "--svg" || option == "--csv") {
        ProgramState state;
        const ResultPage page = CoreRun(state, ApplySteppedBeam);
        EXPECT_EQ(toStdout.out, option == "--svg" ? WriteSvg(page) : ModesCsv(state));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReportTool, ReportToolStandardOutput, testing::Values(
    StandardOutputCase{"png", "--png"},
    StandardOutputCase{"svg", "--svg"},
    StandardOutputCase{"pdf", "--pdf"},
    StandardOutputCase{"csv", "--csv"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The PDF is staged before the CSV fails: the staged PDF must go as well, and an older PDF
// stays as it was.
TEST_F(ReportTool, AFailingCsvTakesThePdfWithIt) {
    std::ofstream(Path("page.pdf")) << "older page";
    const ToolRun run = Run({"--csv", Path("no/modes.csv"), "--pdf", Path("page.pdf")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err.rfind(
            "torvanel-report: \"" + Path("no/modes.csv") + "\" kann nicht geschrieben werden (", 0),
        0u)
        << run.err;
    EXPECT_EQ(FilesLeft(), std::vector<std::string>{"page.pdf"});
    EXPECT_EQ(FileContent(Path("page.pdf")), "older page");
}

// --- Outputs that must not replace what they name ---

// An output over the input, or two outputs on one file, however the names are spelt: refused
// before anything is read or written.
TEST_F(ReportTool, RefusesAnOutputOverTheInputOrAnotherOutput) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The design under a picture's name, as --sweep --plot might be given it.
    const std::vector<std::string> sweep{"--sweep", "length:1=100:200:3", "--plot"};
    const Case cases[] = {
        {{"beam.json", "--csv", "beam.json"},
         "--csv nennt die Eingabedatei \"beam.json\", die dabei verloren ginge"},
        {{"beam.json", "--png", "./beam.json"},
         "--png nennt die Eingabedatei \"./beam.json\", die dabei verloren ginge"},
        {{"link.json", "--svg", "hard.json"},
         "--svg nennt die Eingabedatei \"hard.json\", die dabei verloren ginge"},
        {{"design.svg", sweep[0], sweep[1], sweep[2], "design.svg"},
         "--plot nennt die Eingabedatei \"design.svg\", die dabei verloren ginge"},
        {{"--png", "a.png", "--svg", "./a.png"},
         "--png und --svg nennen dieselbe Datei \"./a.png\""},
        {{"--pdf", "old.pdf", "--csv", "old-link.pdf"},
         "--pdf und --csv nennen dieselbe Datei \"old-link.pdf\""},
    };
    const std::string design = "{\"length\": [\"120\"]}\n";
    WriteInput(design);
    WriteInput(design, "design.svg");
    WriteInput("older", "old.pdf");
    fs::create_symlink("beam.json", m_folder / "link.json");
    fs::create_hard_link(m_folder / "beam.json", m_folder / "hard.json");
    fs::create_symlink("old.pdf", m_folder / "old-link.pdf");
    const std::vector<std::string> before = FilesLeft();
    for (const Case& c : cases) {
        const ToolRun run = Run(c.args, design);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "torvanel-report: " + c.message + "\n");
        EXPECT_EQ(FilesLeft(), before);
        EXPECT_EQ(FileContent(Path("beam.json")), design);
        EXPECT_EQ(FileContent(Path("design.svg")), design);
        EXPECT_EQ(FileContent(Path("old.pdf")), "older");
    }
}

// A FIFO or device is written into and stays what it is, a link is followed and stays a link,
// and a file keeps its permissions.
TEST_F(ReportTool, WritesThroughLinksAndIntoDevicesWithoutReplacingThem) {
    fs::create_directory(m_folder / "real");
    WriteInput("old", "real/page.png");
    fs::permissions(m_folder / "real/page.png", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/page.png", m_folder / "link.png");
    ASSERT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0600), 0);

    ToolRun run = Run({"--png", "link.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(m_folder / "link.png"));
    EXPECT_EQ(FileContent(Path("real/page.png")).substr(0, 4), "\x89PNG");
    EXPECT_EQ(fs::status(m_folder / "real/page.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // Nobody reads from the FIFO: one line at once, instead of waiting or replacing it.
    run = Run({"--csv", "pipe.csv", "--svg", "page.svg"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "torvanel-report: \"pipe.csv\" kann nicht geschrieben werden (niemand liest aus "
              "dieser Pipe oder diesem Gerät)\n");
    EXPECT_EQ(fs::status(m_folder / "pipe.csv").type(), fs::file_type::fifo);
    EXPECT_EQ(FilesLeft(), (std::vector<std::string>{"link.png", "pipe.csv", "real"}));

    // A device node of the user's own (only root may make one): written into, not replaced.
    if (::geteuid() == 0 && ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        run = Run({"--svg", "null"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fs::status(m_folder / "null").type(), fs::file_type::character);
    }
}

// Standard output that cannot be written, or a write that fails half-way (the file size limit
// stands in for a full disk): no output file appears and an old one stays as it was.
TEST_F(ReportTool, WritesNoOutputUnlessTheWholeRunSucceeds) {
    WriteInput("older", "page.png");
    struct Case {
        std::string shell;  // runs the tool as "$0" "$@"
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"exec \"$0\" \"$@\" >/dev/full",
         {"--png", "page.png", "--csv", "modes.csv", "--svg", "page.svg"},
         "die Standardausgabe kann nicht geschrieben werden"},
        {"exec \"$0\" \"$@\" >/dev/full",
         {"--sweep", "length:1=100:200:3", "--plot", "chart.svg"},
         "die Standardausgabe kann nicht geschrieben werden"},
        {"trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"",
         {"--csv", "modes.csv", "--png", "page.png"},
         "\"page.png\" kann nicht geschrieben werden (die Datei würde größer, als das System "
         "erlaubt)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> command{"sh", "-c", c.shell, TORVANEL_REPORT_PATH};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunProgram(command);
        EXPECT_EQ(run.status, 2) << c.shell;
        EXPECT_EQ(run.err, "torvanel-report: " + c.message + "\n");
        EXPECT_EQ(FilesLeft(), std::vector<std::string>{"page.png"});
        EXPECT_EQ(FileContent(Path("page.png")), "older");
    }
}

// An endless input and one nested far deeper than any design fail fast, with one line.
TEST_F(ReportTool, BoundsWhatItReads) {
    WriteInput(std::string(10000000, '['), "deep.json");
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "\"/dev/zero\" ist zu groß für einen Entwurf (mehr als 64 MB)"},
        {"deep.json", "deep.json: der Entwurf ist tiefer als 256 Ebenen verschachtelt"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const ToolRun run = Run({c.input});
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "torvanel-report: " + c.message + "\n");
        // Fast means well under a second here; the bound leaves room for a loaded machine.
        EXPECT_LT(seconds.count(), 10.0);
    }
}

// The first and last column holding a pixel of ink inside a window of the image (any text
// colour has a channel below 128; the white cells and the dialog grey have none), or (-1, -1).
std::pair<int, int> InkExtent(const QImage& image, int left, int right, int top, int bottom) {
    std::pair<int, int> extent{-1, -1};
    for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x) {
        for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::min({c.red(), c.green(), c.blue()}) < 128) {
                if (extent.first < 0) extent.first = x;
                extent.second = x;
                break;
            }
        }
    }
    return extent;
}

// The columns of a text that a renderer collapsing blanks could move: its runs of characters
// separated by two or more blanks, or preceded by blanks, as [first, end) character columns.
std::vector<std::pair<int, int>> ColumnRuns(const std::string& text) {
    std::vector<std::pair<int, int>> runs;
    const QString chars = QString::fromStdString(text);
    for (int i = 0; i < chars.size();) {
        if (chars[i] == u' ') {
            ++i;
            continue;
        }
        int end = i;
        while (end < chars.size() && (chars[end] != u' ' || (end + 1 < chars.size() &&
                                                             chars[end + 1] != u' ' && end > i))) {
            ++end;
        }
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

// The tables' columns in librsvg's rendering stand where the raster painter puts them, also
// when the SVG loses xml:space and white-space (as in a renderer that ignores both and
// collapses runs of blanks). For every run of every text, the ink within the run's cells (half
// a blank of margin each side, far from the next run; the middle rows of the glyphs only, since
// lines 10 pixels apart overlap) starts and ends within 2 pixels of the PNG's. The two renderers
// draw the same font with their own rasteriser and advance (Qt 7.1875 px, the SVG 7.2 px per
// character), hence the tolerance; a collapsed blank moves a run by a whole 7.2 px, which shows at
// one of its edges by at least half a blank.
TEST_F(ReportTool, SvgColumnsStandInLibrsvgWhateverItDoesWithBlanks) {
    ASSERT_EQ(Run({"--svg", Path("page.svg"), "--png", Path("page.png")}).status, 0);
    std::string svg = FileContent(Path("page.svg"));
    for (const std::string attribute : {" xml:space=\"preserve\"", " style=\"white-space:pre\""}) {
        const std::size_t at = svg.find(attribute);
        ASSERT_NE(at, std::string::npos) << attribute;
        svg.erase(at, attribute.size());
    }
    std::ofstream(m_folder / "collapsing.svg", std::ios::binary) << svg;
    for (const char* name : {"page", "collapsing"}) {
        const ToolRun rsvg =
            RunProgram({"rsvg-convert", "--format=png", "--output",
                        Path(std::string(name) + ".rsvg.png"), Path(std::string(name) + ".svg")});
        ASSERT_EQ(rsvg.status, 0) << rsvg.err;
    }

    QImage qt, asWritten, collapsing;
    ASSERT_TRUE(qt.load(QString::fromStdString(Path("page.png")), "PNG"));
    ASSERT_TRUE(asWritten.load(QString::fromStdString(Path("page.rsvg.png")), "PNG"));
    ASSERT_TRUE(collapsing.load(QString::fromStdString(Path("collapsing.rsvg.png")), "PNG"));
    ASSERT_EQ(asWritten.size(), QSize(1024, 768));
    ASSERT_EQ(collapsing.size(), QSize(1024, 768));

    ProgramState state;
    const ResultPage page = CoreRun(state);
    int checked = 0;
    for (const PagePrimitive& op : page.ops) {
        const auto* text = std::get_if<PageText>(&op);
        if (text == nullptr) continue;
        for (const auto& [first, end] : ColumnRuns(text->text)) {
            const int left = text->x + static_cast<int>(7.2 * first - 3.6);
            const int right = text->x + static_cast<int>(7.2 * end + 3.6);
            const auto expected = InkExtent(qt, left, right, text->y + 3, text->y + 9);
            ASSERT_GE(expected.first, 0) << text->text << " [" << first << ", " << end << ")";
            for (const QImage* image : {&asWritten, &collapsing}) {
                const auto got = InkExtent(*image, left, right, text->y + 3, text->y + 9);
                const std::string where =
                    (image == &asWritten ? "as written: \"" : "collapsing: \"") + text->text +
                    "\" [" + std::to_string(first) + ", " + std::to_string(end) + ")";
                EXPECT_NEAR(got.first, expected.first, 2) << where;
                EXPECT_NEAR(got.second, expected.second, 2) << where;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 200) << "hardly any columns found; this test proves nothing";
}

// The C library's own reason in a failure line speaks the user's language (German through
// libc-l10n), and only the messages follow the locale.
TEST_F(ReportTool, SystemReasonsSpeakTheLocalesLanguage) {
    const std::string missing = Path("fehlt.json");
    const ToolRun german =
        RunProgram({"env", "-u", "LANGUAGE", "LC_ALL=de_DE.UTF-8", TORVANEL_REPORT_PATH, missing});
    EXPECT_EQ(german.status, 2);
    EXPECT_EQ(german.err,
              "torvanel-report: \"" + missing +
                  "\" kann nicht gelesen werden (Datei oder Verzeichnis nicht gefunden)\n");
    const ToolRun plain =
        RunProgram({"env", "-u", "LANGUAGE", "LC_ALL=C", TORVANEL_REPORT_PATH, missing});
    EXPECT_NE(plain.err.find("(No such file or directory)"), std::string::npos) << plain.err;

    // The tables keep their decimal points under the German locale.
    const ToolRun tables =
        RunProgram({"env", "-u", "LANGUAGE", "LC_ALL=de_DE.UTF-8", TORVANEL_REPORT_PATH});
    ASSERT_EQ(tables.status, 0) << tables.err;
    EXPECT_NE(tables.out.find("40.62"), std::string::npos) << tables.out;
}

}  // namespace
}  // namespace torvanel
