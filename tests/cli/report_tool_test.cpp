// Runs the built torvanel-report as a user's script does and checks what it prints and writes
// against the core's own run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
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
    BadCall{"newer_design",     {"{in}"},                "{\"format\": \"torvanel-design/2\", \"length\": [1]}",
            "{in}: das Format \"torvanel-design/2\" stammt von einer neueren Version von Torvanel"},
    BadCall{"other_format",     {"{in}"},                "{\"format\": \"x/1\"}",
            "{in}: unbekanntes Format \"x/1\" (erwartet: \"torvanel-design/1\")"},
    BadCall{"not_utf8",         {"{in}"},                "{\"length\": [\"\xFC\"]}",
            "{in}: fehlerhaftes JSON in Zeile 1, Spalte 14: ungültiges UTF-8 in einer Zeichenkette"},
    BadCall{"page_without_json", {"--page"},             nullptr,
            "--page ist nur zusammen mit --json möglich"},
    BadCall{"two_inputs",       {"{in}", "{in}"},        "{}",
            "mehr als eine Eingabedatei angegeben"},
    BadCall{"repeated_option",  {"--svg", "{dir}/other.svg"}, nullptr,
            "Option --svg ist doppelt angegeben"}),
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

}  // namespace
}  // namespace torvanel
