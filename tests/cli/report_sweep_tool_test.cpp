// Runs the built torvanel-report with --sweep as a user's script does, and checks its table,
// its JSON and its chart against the core's own study and single calculation runs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report_campbell.h"
#include "cli/tool_folder.h"
#include "design/design_file.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "render/svg_writer.h"
#include "run/calculation_run.h"
#include "study/campbell_chart.h"
#include "study/parameter_study.h"
#include "study/study_chart.h"
#include "study/study_table.h"

namespace torvanel {
namespace {

namespace fs = std::filesystem;

using test::Content;
using test::ToolRun;

// A stepped shaft as a design file, with a text the run rejects in element 5.
constexpr const char* designJson = R"({
    "length":   ["80", "120", "100", "150", "abc", "100", "150", "100", "120", "80"],
    "diameter": ["30", "40", "50", "60", "60", "60", "60", "50", "40", "30"],
    "support":  [0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0],
    "mass":     ["2", "0", "0", "0", "0", "12.5", "0", "0", "0", "0", "2"]
})";

// Builds in memory the form that designJson describes, laid over the start-up form just as members
// absent from the file keep their start-up texts. The four lists repeat those of designJson and
// must be changed together with them, or the tool and the core would be compared on different
// shafts. The "abc" of element 5 is kept, so the replacement of a rejected text is covered too.
InputForm DesignForm() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    InputForm form = state->form;
    form.m_lengthText = {"80", "120", "100", "150", "abc", "100", "150", "100", "120", "80"};
    form.m_diameterText = {"30", "40", "50", "60", "60", "60", "60", "50", "40", "30"};
    form.m_supportChoice = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    form.m_massText = {"2", "0", "0", "0", "0", "12.5", "0", "0", "0", "0", "2"};
    return form;
}

// Each test runs the tool in a folder of its own, where it finds the design and writes its plot.
class SweepTool : public test::ToolFolder {
protected:
    SweepTool() : ToolFolder("sweep") {}
    void SetUp() override {
        ToolFolder::SetUp();
        Write("design.json", designJson);
    }

    // Lists what a call has left in the test's folder besides the two captured streams and the
    // design. A test that writes a further input file of its own would find it in this list, so
    // the tests that expect the list to be empty use the name design.json. The order of the names
    // is whatever the directory yields.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder)) {
            const std::string name = e.path().filename().string();
            if (name != ".stdout" && name != ".stderr" && name != "design.json") {
                names.push_back(name);
            }
        }
        return names;
    }

};

// What one full calculation run shows for `form` with `text` in the diameter of element 3.
struct SingleRun {
    // The text that stands in the field after the run, which need not be the one put in if the run
    // replaces it.
    std::string fieldText;
    std::array<double, 3> frequencyHz;
    std::array<int, 3> iterations;
};

// Takes the form by value, so the caller's copy stays as it was for the next point. The text is
// put in before the run and the field is read again after it, which yields the text the run worked
// with. The index counts elements or nodes from 1, as the option does.
SingleRun RunWith(InputForm form, StudyMember member, int index, const std::string& text) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = std::move(form);
    StudyField(state->form, member, index) = text;
    HeadlessHost host;
    RunCalculation(*state, host);
    return {StudyField(state->form, member, index),
            {state->analysis.frequencyHz[0], state->analysis.frequencyHz[1],
             state->analysis.frequencyHz[2]},
            {state->analysis.iterationCount[0], state->analysis.iterationCount[1],
             state->analysis.iterationCount[2]}};
}

TEST_F(SweepTool, WritesTheStudyAsCsvWhoseRowsAreSingleRuns) {
    const ToolRun run = Run({"--sweep", "diameter:3=20:60:41"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // From 20 to 60 in 41 points makes a step of 1 mm, so 40 is a point of the study and can be
    // looked up below as a whole number.
    const StudyDefinition study{StudyMember::Diameter, 3, 20, 60, 41};
    EXPECT_EQ(run.out, StudyCsv(RunStudy(StartupForm(), study)));

    // The row of 40 mm, checked against one run of the start-up beam with "40" typed in.
    const std::string header = std::string(studyCsvHeader) + "\r\n";
    ASSERT_EQ(run.out.compare(0, header.size(), header), 0);
    // The line end in front of the search text ties the match to the start of a row. Without it,
    // "40," could also match inside another column.
    const std::size_t rowStart = run.out.find("\r\n40,");
    ASSERT_NE(rowStart, std::string::npos);
    // The row starts two characters after the match, behind the line end, and runs to the next
    // line end. The length subtracts the start so that neither line end is part of the row.
    const std::string row =
        run.out.substr(rowStart + 2, run.out.find("\r\n", rowStart + 2) - rowStart - 2);
    const SingleRun single = RunWith(StartupForm(), StudyMember::Diameter, 3, "40");
    std::string expected = "40," + single.fieldText;
    // The columns follow in blocks: the three frequencies in Hz, then the same three as speeds in
    // 1/min (60 times the frequency), then the three iteration counts. ShortestText gives the
    // digits the table uses, so the whole row can be compared as text.
    for (double f : single.frequencyHz) expected.append(",").append(ShortestText(f));
    for (double f : single.frequencyHz) expected.append(",").append(ShortestText(60 * f));
    for (int n : single.iterations) expected.append(",").append(std::to_string(n));
    EXPECT_EQ(row, expected);
    // The header and 41 rows make 42 lines, each with its own line end.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 42);
}

TEST_F(SweepTool, WritesTheStudyOfADesignFileAsJson) {
    // The option is given here in its other form, joined to its value by an equals sign, and
    // behind the file name and --json.
    const ToolRun run = Run({"design.json", "--json", "--sweep=mass:6=0:10:101"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    const nlohmann::json& sweep = doc.at("sweep");
    EXPECT_EQ(sweep.at("member"), "mass");
    EXPECT_EQ(sweep.at("index"), 6);
    EXPECT_EQ(sweep.at("from"), 0);
    EXPECT_EQ(sweep.at("to"), 10);
    EXPECT_EQ(sweep.at("count"), 101);
    const nlohmann::json& points = sweep.at("points");
    ASSERT_EQ(points.size(), 101u);
    EXPECT_EQ(points.back().at("value").get<double>(), 10.0);
    // The first point, the last and one between them stand for the 101. Steps of 0.1 put point 37
    // at about 3.7, a value binary cannot hold exactly, so it also shows whether the number
    // survives the way through text.
    for (std::size_t i : {0u, 37u, 100u}) {
        const nlohmann::json& p = points[i];
        const double value = p.at("value").get<double>();
        const SingleRun single = RunWith(DesignForm(), StudyMember::Mass, 6, ShortestText(value));
        EXPECT_EQ(p.at("fieldText"), single.fieldText);
        for (int m = 0; m < 3; ++m) {
            // Shortest round-trip numbers read back as the very doubles of the run.
            EXPECT_EQ(p.at("frequencyHz")[m].get<double>(), single.frequencyHz[m]) << i;
            EXPECT_EQ(p.at("criticalSpeedRpm")[m].get<double>(), 60 * single.frequencyHz[m]);
            EXPECT_EQ(p.at("iterations")[m], single.iterations[m]);
        }
    }
}

// The critical speed map of an extended design: a logarithmic study over a bearing's stiffness.
// The table has a column for each of the six modes asked for, no iteration counts, and each row
// is the single run of that design; the chart is the core's, on a logarithmic axis.
TEST_F(SweepTool, MapsAnExtendedDesignOverABearingStiffness) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the tool is started.
    std::ofstream(m_folder / "extended.json") << R"({
        "support": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
        "model": {"theory": "timoshenko", "radialStiffness": ["1e5", "", "", "", "", "", "", "", "", "", "1e5"],
                  "subdivision": 2, "modes": 6}})";
    const ToolRun run =
        Run({"extended.json", "--sweep", "radialStiffness:11=10:1e7:7:log", "--plot", "map.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    InputForm design = state->form;
    // With every support choice at 0, the shaft rests on the two springs at nodes 1 and 11 alone.
    // This form has to say the same as extended.json above, member for member.
    design.m_supportChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    design.m_modelOptions.theory = BeamTheory::Timoshenko;
    design.m_modelOptions.radialStiffnessText = {"1e5", "", "", "", "", "", "", "", "", "", "1e5"};
    design.m_modelOptions.subdivision = 2;
    design.m_modelOptions.modes = 6;
    // The last member asks for logarithmic spacing. Seven points from 10 to 1e7 span six decades,
    // so each is ten times the one before: 10, 100, 1000 and so on.
    const StudyDefinition study{StudyMember::RadialStiffness, 11, 10, 1e7, 7, true};
    const std::vector<StudyPoint> points = RunStudy(design, study);
    EXPECT_EQ(run.out, StudyCsv(points));
    EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")), StudyCsvHeader(6));
    // The third point, about 1000 N/mm: the run of that design alone.
    const double value = points[2].value;
    // The row is found by its value with a line end before it and a comma after it, so neither a
    // longer number nor another column can match.
    std::string rowHead = "\r\n";
    rowHead.append(ShortestText(value)).append(",");
    const std::size_t rowStart = run.out.find(rowHead);
    ASSERT_NE(rowStart, std::string::npos);
    // The state already served to supply the start-up form. It is used again with the whole design
    // put in, and SetStudyValue then places the point's number in the field as the study would.
    state->form = design;
    SetStudyValue(state->form, study.member, study.index, value);
    HeadlessHost host;
    RunCalculation(*state, host);
    // Built by appending: GCC 12 reports a bogus -Wrestrict for `"literal" + string`.
    std::string expected = rowHead.substr(2);
    // Index 10 is node 11, the studied one. The text is taken from the form after the run, as in
    // the second column of the table.
    expected.append(state->form.m_modelOptions.radialStiffnessText[10]);
    for (int m = 0; m < 6; ++m)
        expected.append(",").append(ShortestText(state->modes.frequencyHz[m]));
    for (int m = 0; m < 6; ++m) {
        expected.append(",").append(ShortestText(60 * state->modes.frequencyHz[m]));
    }
    // The six modes leave six empty iteration columns, so the row ends in six commas with nothing
    // after them.
    expected += ",,,,,,";
    // Two more characters than the expected row are compared, so the line end must follow at once
    // and a surplus column would fail the test.
    EXPECT_EQ(run.out.substr(rowStart + 2, expected.size() + 2), expected + "\r\n");
    EXPECT_EQ(Content(m_folder / "map.svg"),
              WriteSvg(BuildStudyChart(study, points,
                                       CurrentStudyValue(design, study.member, study.index))
                           .page));

    // A member that belongs to the whole model is swept without a number, and the JSON then gives
    // the index as 1.
    const ToolRun json = Run({"extended.json", "--json", "--sweep", "modes=1:6:6"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out).at("sweep");
    EXPECT_EQ(doc.at("spacing"), "linear");
    EXPECT_EQ(doc.at("index"), 1);
    // Each point changes the number of modes itself: point i asks for i + 1 modes and must list
    // just that many frequencies. So the rows of one study can differ in length, from one
    // frequency to six.
    for (std::size_t i = 0; i < 6; ++i) {
        const nlohmann::json& p = doc.at("points")[i];
        EXPECT_EQ(p.at("fieldText"), std::to_string(i + 1));
        EXPECT_EQ(p.at("frequencyHz").size(), i + 1);
        EXPECT_TRUE(p.at("iterations").is_null());
    }
}

TEST_F(SweepTool, PlotsTheChartAsSvgPdfAndPng) {
    // From 40 to 160 in 25 points makes steps of 5 mm. The table still goes to stdout while the
    // chart goes to the file, which the comparison with StudyCsv below confirms.
    const ToolRun svg = Run({"design.json", "--sweep", "length:1=40:160:25", "--plot", "c.svg"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    const StudyDefinition study{StudyMember::Length, 1, 40, 160, 25};
    const std::vector<StudyPoint> points = RunStudy(DesignForm(), study);
    EXPECT_EQ(svg.out, StudyCsv(points));
    // The design's own length of element 1 is 80 mm: the mark stands there.
    EXPECT_EQ(Content(m_folder / "c.svg"), WriteSvg(BuildStudyChart(study, points, 80.0).page));
    EXPECT_NE(Content(m_folder / "c.svg").find("Länge Element 1 [mm]"), std::string::npos);

    const ToolRun pdf = Run({"design.json", "--sweep", "length:1=40:160:25", "--plot", "c.pdf"});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.err, "");
    EXPECT_EQ(Content(m_folder / "c.pdf").substr(0, 5), "%PDF-");
    // 1024 × 640 pixels at 96 dpi.
    EXPECT_NE(Content(m_folder / "c.pdf").find("/MediaBox [0 0 768.000000 480.000000]"),
              std::string::npos);
    // Titled after the chart, not as the result page.
    const fs::path info = m_folder / ".pdfinfo";
    // The title is read with the external program pdfinfo, which must be installed where the test
    // runs. The paths are quoted for the shell, and its error output goes into the same file, so a
    // failed title check prints what pdfinfo had to say.
    ASSERT_EQ(std::system(
                  ("pdfinfo '" + (m_folder / "c.pdf").string() + "' > '" + info.string() + "' 2>&1")
                      .c_str()),
              0);
    EXPECT_NE(Content(info).find("Title:           Torvanel – Parameterstudie Länge Element 1\n"),
              std::string::npos)
        << Content(info);
    fs::remove(info);

    // The suffix is in capitals, which checks that the output format is chosen without regard to
    // case. The loader is told the format, so a file of another kind under this name would not
    // load.
    const ToolRun png = Run({"design.json", "--sweep", "length:1=40:160:25", "--plot", "C.PNG"});
    ASSERT_EQ(png.status, 0) << png.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((m_folder / "C.PNG").string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(1024, 640));
    // The chart is smoothed, so a curve's pixels are its colour blended with the white behind
    // it: a pixel belongs to a curve where that curve's channel clearly leads the other two.
    int blue = 0, red = 0, green = 0;
    // The outer loop runs over columns, and the flags record whether a colour occurs anywhere in
    // the column. Each column adds at most 1 per colour, so a steep or thick stretch of a curve
    // does not count more than once.
    for (int x = 0; x < image.width(); ++x) {
        bool b = false, r = false, g = false;
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // White and grey have equal channels and so belong to no curve. A pixel of (100, 100,
            // 220) counts as blue, as blue leads by 120, while a pale (200, 200, 255) leads by
            // only 55 and does not. Green is let through with a lead of more than 50.
            b = b || (c.blue() > c.red() + 80 && c.blue() > c.green() + 80);
            r = r || (c.red() > c.green() + 80 && c.red() > c.blue() + 80);
            g = g || (c.green() > c.red() + 50 && c.green() > c.blue() + 50);
        }
        blue += b;
        red += r;
        green += g;
    }
    // Each curve crosses the plot, about 900 pixel columns wide.
    EXPECT_GT(blue, 800);
    EXPECT_GT(red, 800);
    EXPECT_GT(green, 800);
}

// One faulty call and the error it must give. The name becomes part of the test's name, so it has
// to be unique within its list and made of letters, digits and underscores. The message is given
// without the program's name, which the test puts in front.
struct BadCall {
    const char* name;
    std::vector<std::string> args;
    const char* message;
    // Set where the message is just the start of the line and the operating system's own words for
    // the cause come after it, since those depend on the platform.
    bool systemReasonFollows = false;
};

constexpr const char* pageOutputs =
    "--sweep berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv und --page sind damit "
    "nicht möglich (das Diagramm schreibt --plot)";

// GoogleTest does not allow TEST_F and TEST_P on the same fixture class, so the parameterised
// cases get a class of their own. It inherits the folder and the design from SweepTool.
class SweepToolError : public SweepTool, public testing::WithParamInterface<BadCall> {};

TEST_P(SweepToolError, GivesOneLineAndStatusTwoAndWritesNothing) {
    const BadCall& c = GetParam();
    const ToolRun run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string line = std::string("torvanel-report: ") + c.message;
    if (c.systemReasonFollows) {
        // The system's reason follows in its own words.
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
        EXPECT_EQ(run.err, line + "\n");
    }
    // A refused call must not leave a chart or page behind, not even an empty one, and this holds
    // for the calls that name an output file as well.
    EXPECT_TRUE(Written().empty());
}

// The cases go through the parts of the option from left to right: field, number, count, start and
// end value, then what it may be combined with. Limits are tested just outside, such as 1 and
// 100001 for a count of 2 to 100000. A count of 99999999999, too large for a 32-bit int, must get
// the same message with its digits unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepToolError,
    testing::Values(
        BadCall{"unknown_member",
                {"--sweep", "support:1=0:3:4"},
                "--sweep: unbekanntes Feld \"support\" (length, diameter, mass, inertia, bore, "
                "radialStiffness, tiltingStiffness, polarInertia, youngsModulus, density, "
                "poissonRatio, subdivision oder modes)"},
        BadCall{"element_out_of_range",
                {"--sweep", "length:11=1:2:3"},
                "--sweep: Element 11 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
        BadCall{"node_out_of_range",
                {"--sweep", "inertia:0=1:2:3"},
                "--sweep: Knoten 0 gibt es nicht, die Knoten sind von 1 bis 11 nummeriert"},
        BadCall{"index_not_a_number",
                {"--sweep", "mass:x=1:2:3"},
                "--sweep: \"x\" ist keine Knotennummer"},
        BadCall{"one_point",
                {"--sweep", "length:1=1:2:1"},
                "--sweep: die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht 1"},
        BadCall{"too_many_points",
                {"--sweep", "length:1=1:2:100001"},
                "--sweep: die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht 100001"},
        BadCall{"count_beyond_int",
                {"--sweep", "length:1=1:2:99999999999"},
                "--sweep: die Anzahl der Punkte muss zwischen 2 und 100000 liegen, nicht "
                "99999999999"},
        BadCall{"count_not_whole",
                {"--sweep", "length:1=1:2:2.5"},
                "--sweep: die Anzahl der Punkte \"2.5\" ist keine ganze Zahl"},
        BadCall{"from_nan",
                {"--sweep", "length:1=nan:2:3"},
                "--sweep: der Startwert \"nan\" ist keine endliche Zahl"},
        BadCall{"to_overflows",
                {"--sweep", "length:1=1:1e999:3"},
                "--sweep: der Endwert \"1e999\" ist keine endliche Zahl"},
        BadCall{"to_not_a_number",
                {"--sweep", "length:1=1:20mm:3"},
                "--sweep: der Endwert \"20mm\" ist keine Zahl"},
        BadCall{"missing_count",
                {"--sweep", "length:1=1:2"},
                "--sweep erwartet FELD[:NR]=VON:BIS:ANZAHL[:log], zum Beispiel "
                "diameter:3=20:60:41, nicht \"length:1=1:2\""},
        BadCall{
            "missing_spec", {"--sweep"}, "Option --sweep erwartet FELD[:NR]=VON:BIS:ANZAHL[:log]"},
        BadCall{"element_field_without_index",
                {"--sweep", "bore=1:2:3"},
                "--sweep erwartet FELD[:NR]=VON:BIS:ANZAHL[:log], zum Beispiel "
                "diameter:3=20:60:41, nicht \"bore=1:2:3\""},
        BadCall{"scalar_with_index",
                {"--sweep", "density:2=1000:8000:3"},
                "--sweep: Dichte hat keine Nummer, nur 1 ist möglich"},
        BadCall{"log_from_zero",
                {"--sweep", "radialStiffness:1=0:1e7:3:log"},
                "--sweep: eine logarithmische Reihe braucht positive Start- und Endwerte"},
        BadCall{"log_misspelt",
                {"--sweep", "radialStiffness:1=10:1e7:3:lg"},
                "--sweep erwartet FELD[:NR]=VON:BIS:ANZAHL[:log], zum Beispiel "
                "diameter:3=20:60:41, nicht \"radialStiffness:1=10:1e7:3:lg\""},
        BadCall{"modes_fraction",
                {"--sweep", "modes=1:2.5:3"},
                "--sweep: Anzahl der Eigenformen nimmt ganze Zahlen von 1 bis 10 an, nicht 2.5"},
        BadCall{"repeated",
                {"--sweep", "length:1=1:2:3", "--sweep=mass:1=1:2:3"},
                "Option --sweep ist doppelt angegeben"},
        BadCall{"with_png", {"--sweep", "length:1=1:2:3", "--png", "page.png"}, pageOutputs},
        BadCall{"with_pdf", {"--pdf", "page.pdf", "--sweep", "length:1=1:2:3"}, pageOutputs},
        BadCall{"with_csv", {"--sweep", "length:1=1:2:3", "--csv", "-"}, pageOutputs},
        BadCall{"with_page", {"--json", "--page", "--sweep", "length:1=1:2:3"}, pageOutputs},
        BadCall{"plot_without_sweep",
                {"--plot", "chart.svg"},
                "--plot ist nur zusammen mit --sweep oder --campbell möglich"},
        BadCall{"plot_suffix",
                {"--sweep", "length:1=1:2:3", "--plot", "chart.gif"},
                "--plot: der Dateiname \"chart.gif\" muss auf .png, .svg oder .pdf enden"},
        BadCall{"plot_folder_missing",
                {"--sweep", "length:1=1:2:3", "--plot", "missing/chart.svg"},
                "\"missing/chart.svg\" kann nicht geschrieben werden (",
                true}),
    [](const testing::TestParamInfo<BadCall>& info) { return info.param.name; });

// --- The spinning shaft: --campbell and --sweep … --critical ---

// A fan shaft: Timoshenko elements, an overhung disc and a middle one, an operating range.
constexpr const char* fanJson = R"({
    "diameter": ["40", "40", "40", "40", "40", "40", "40", "40", "40", "40"],
    "support":  [0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0],
    "mass":     ["0", "0", "0", "0", "0", "5", "0", "0", "0", "0", "8"],
    "inertia":  ["0", "0", "0", "0", "0", "0.02", "0", "0", "0", "0", "0.06"],
    "model": {"theory": "timoshenko", "subdivision": 4, "modes": 4,
              "polarInertia": ["0", "0", "0", "0", "0", "0.04", "0", "0", "0", "0", "0.1"]},
    "speeds": {"to": "20000", "count": 101, "operatingFrom": "3000", "operatingTo": "3600"}
})";

// The core's diagram of a design (the fan shaft unless given), over the design's speeds or
// `from`:`to`:`count`.
CampbellDiagram FanDiagram(std::optional<SpeedRange> override = std::nullopt,
                           const std::string& design = fanJson) {
    // This follows the path from design text to diagram in the core: read, run, read the speeds,
    // compute. The run comes first because the steps after it use the model and the frequencies it
    // leaves in the state.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(design, state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    SpeedRange range;
    // The highest frequency computed is handed over along with the design's speed texts, so the
    // modes must be known by now. The index is modeCount - 1, which needs at least one mode.
    ReadSpeedOptions(state->form.m_speedOptions,
                     state->modes.frequencyHz[state->modes.modeCount - 1], range);
    // A range in the call replaces the two ends and the count alone. Whatever else was read from
    // the design into the range, stays in force, and other members set in the override are
    // ignored.
    if (override) {
        range.fromRpm = override->fromRpm;
        range.toRpm = override->toRpm;
        range.count = override->count;
    }
    RotorAnalysis work;
    CampbellDiagram diagram;
    ComputeCampbell(state->model, state->extended, range, work, diagram);
    return diagram;
}

// Adds fan.json to the folder and keeps the design.json of SweepTool, which the plain report test
// uses as the shaft that does not spin.
class CampbellTool : public SweepTool {
protected:
    void SetUp() override {
        SweepTool::SetUp();
        std::ofstream(m_folder / "fan.json") << fanJson;
    }
};

TEST_F(CampbellTool, WritesTheDiagramAsCsvAndJsonWithTheSameNumbers) {
    const CampbellDiagram diagram = FanDiagram();
    const ToolRun csv = Run({"fan.json", "--campbell"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_EQ(csv.out, CampbellCsv(diagram));
    // The header has 31 characters and its line end two more, which makes the 33 compared.
    EXPECT_EQ(csv.out.substr(0, 33), "speedRpm,mode,whirl,frequencyHz\r\n");

    const ToolRun json = Run({"fan.json", "--campbell", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    const nlohmann::json& campbell = document.at("campbell");
    // Row by row, the CSV's texts read as the JSON's doubles: speed, then mode, forward first.
    std::istringstream rows(csv.out);
    std::string row;
    // This first read drops the header. getline splits at the line feed and leaves the carriage
    // return on the row, which is why the expected rows below end in one.
    std::getline(rows, row);
    std::size_t count = 0;
    for (std::size_t i = 0; i < campbell.at("speedsRpm").size(); ++i) {
        for (const nlohmann::json& line : campbell.at("lines")) {
            ASSERT_TRUE(std::getline(rows, row));
            const std::string expected = ShortestText(campbell["speedsRpm"][i].get<double>()) +
                                         "," + std::to_string(line["mode"].get<int>()) + "," +
                                         line["whirl"].get<std::string>() + "," +
                                         ShortestText(line["frequencyHz"][i].get<double>()) + "\r";
            EXPECT_EQ(row, expected);
            ++count;
        }
    }
    // Four modes, each with a forward and a backward line, make 8 lines at each of the 101 speeds,
    // 808 rows in all.
    EXPECT_EQ(count, 101u * 8u);
    // The critical speeds inside the range; those above it and the lines that never meet the
    // running speed have members of their own.
    std::vector<CriticalSpeed> inside;
    // The copy keeps the diagram's order, so entry k of the JSON can be compared with element k
    // here.
    std::copy_if(diagram.criticalSpeeds.begin(), diagram.criticalSpeeds.end(),
                 std::back_inserter(inside),
                 [](const CriticalSpeed& c) { return c.reachable && !c.aboveRange; });
    ASSERT_EQ(campbell.at("criticalSpeeds").size(), inside.size());
    for (std::size_t k = 0; k < inside.size(); ++k) {
        const CriticalSpeed& c = inside[k];
        const nlohmann::json& entry = campbell["criticalSpeeds"][k];
        EXPECT_EQ(entry.at("mode"), c.mode);
        EXPECT_EQ(entry.at("whirl"), WhirlName(c.whirl));
        EXPECT_EQ(entry.at("speedRpm").get<double>(), c.speedRpm);
        // The margin and the verdict are optional and are read here without asking whether they
        // are there. That relies on the fan design naming an operating range, 3000 to 3600 1/min,
        // to measure against.
        EXPECT_EQ(entry.at("marginPercent").get<double>(), *c.marginPercent);
        EXPECT_EQ(entry.at("clear").get<bool>(), *c.clear);
    }
    EXPECT_EQ(campbell.at("clear").get<bool>(), *diagram.clear);
    EXPECT_EQ(campbell.at("operatingRangeRpm"), nlohmann::json::parse("[3000.0, 3600.0]"));

    // A range of the call's own in place of the design's.
    const ToolRun own = Run({"fan.json", "--campbell", "1000:2000:3"});
    ASSERT_EQ(own.status, 0) << own.err;
    SpeedRange range;
    range.fromRpm = 1000;
    range.toRpm = 2000;
    range.count = 3;
    EXPECT_EQ(own.out, CampbellCsv(FanDiagram(range)));
}

TEST_F(CampbellTool, PlotsTheDiagramAndListsCriticalSpeedsInThePlainReport) {
    const ToolRun svg = Run({"fan.json", "--campbell", "--plot", "campbell.svg"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(Content(m_folder / "campbell.svg"), WriteSvg(BuildCampbellChart(FanDiagram()).page));
    const ToolRun png = Run({"fan.json", "--campbell", "--plot", "campbell.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((m_folder / "campbell.png").string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(1024, 640));

    const ToolRun plain = Run({"fan.json"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The whole block is compared with the core's text first. The fixed lines after it pin actual
    // numbers, which a comparison of the core with itself could not: 3487.7 1/min is 58.13 Hz, and
    // it lies between 3000 and 3600.
    EXPECT_NE(plain.out.find(CriticalSpeedText(FanDiagram())), std::string::npos);
    EXPECT_NE(plain.out.find("1. Eigenform, Gegenlauf: 3487.7 1/min (58.13 Hz), im "
                             "Betriebsbereich, zu gering\n"),
              std::string::npos)
        << plain.out;
    // Only a backward critical speed lies inside the operating range, and unbalance does not
    // excite backward whirl: the verdict holds.
    EXPECT_NE(plain.out.find("Urteil: alle kritischen Drehzahlen"), std::string::npos);
    // That backward critical speed is too near, a warning only: unbalance does not drive it.
    EXPECT_NE(plain.out.find("\nWarnung: 1. Eigenform, Gegenlauf – durch Unwucht nicht angeregt: "
                             "3487.7 1/min im Betriebsbereich\n"),
              std::string::npos)
        << plain.out;
    // A design that says nothing of spinning keeps its report as it was; speeds alone, without
    // any polar inertia (every line flat at its frequency at rest), are enough for the list.
    const ToolRun still = Run({"design.json"});
    EXPECT_EQ(still.out.find("Kritische Drehzahlen"), std::string::npos);
    // This file has speeds and no shaft, so the start-up shaft is what gets calculated.
    std::ofstream(m_folder / "speeds.json")
        << R"({"format": "torvanel-design/2", "speeds": {"operatingFrom": "1000", "operatingTo": "1200"}})";
    const ToolRun speeds = Run({"speeds.json"});
    ASSERT_EQ(speeds.status, 0) << speeds.err;
    EXPECT_NE(speeds.out.find("\nKritische Drehzahlen von 0 bis "), std::string::npos)
        << speeds.out;
}

// Reads one of the project's design files from a folder whose path the build supplies as a macro.
// The caller stops when the text is empty, before any comparison is made with it.
std::string DesignFile(const char* name) { return Content(fs::path(TORVANEL_DESIGNS_DIR) / name); }

// The overhung fan rotor and the clamped stub, whose forward lines meet the running speed above
// their speed ranges: text and JSON say of every mode what the core's diagram holds — inside the
// range, above it ("oberhalb des Bereichs" with its speed) or never — and the fan's first
// backward critical speed, inside its operating range, is named as a warning.
TEST_F(CampbellTool, SaysOfEveryModeWhatIsTrue) {
    for (const char* name : {"overhung-fan.json", "clamped-stub.json"}) {
        SCOPED_TRACE(name);
        const std::string design = DesignFile(name);
        ASSERT_FALSE(design.empty());
        std::ofstream(m_folder / name) << design;
        // An empty override leaves the design's own speeds in place, as the tool is called without
        // a range below.
        const CampbellDiagram diagram = FanDiagram(std::nullopt, design);
        const ToolRun json = Run({name, "--campbell", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        const nlohmann::json campbell = nlohmann::json::parse(json.out).at("campbell");
        nlohmann::json above = nlohmann::json::array();
        nlohmann::json never = nlohmann::json::array();
        nlohmann::json warnings = nlohmann::json::array();
        const ToolRun plain = Run({name});
        ASSERT_EQ(plain.status, 0) << plain.err;
        for (const CriticalSpeed& c : diagram.criticalSpeeds) {
            // The entries are sorted by whether they can be reached, then by whether they lie
            // above the range. The first two branches expect the wording for forward whirl. Only
            // the third looks at the direction, and forward speeds inside the range fall through
            // all of them, since the text block compared below covers those.
            const std::string mode = "  " + std::to_string(c.mode) + ". Eigenform, Gleichlauf: ";
            if (!c.reachable) {
                never.push_back(c.mode);
                EXPECT_NE(plain.out.find(mode + "kann die Drehzahl nicht erreichen\n"),
                          std::string::npos);
            } else if (c.aboveRange) {
                above.push_back({{"mode", c.mode}, {"speedRpm", c.speedRpm}});
                EXPECT_NE(plain.out.find(mode + "oberhalb des Bereichs, " +
                                         FormatFixed(c.speedRpm, 0, 1) + " 1/min"),
                          std::string::npos);
            } else if (c.whirl == Whirl::Backward && c.clear == false) {
                warnings.push_back({{"mode", c.mode}, {"speedRpm", c.speedRpm}});
            }
        }
        EXPECT_EQ(campbell.at("forwardModesNeverCritical"), never);
        EXPECT_EQ(campbell.at("backwardWarnings"), warnings);
        ASSERT_EQ(campbell.at("forwardCriticalSpeedsAbove").size(), above.size());
        // These entries are compared member by member and not as whole objects, so they may carry
        // more than mode and speed without failing here.
        for (std::size_t k = 0; k < above.size(); ++k) {
            EXPECT_EQ(campbell["forwardCriticalSpeedsAbove"][k].at("mode"), above[k]["mode"]);
            EXPECT_EQ(campbell["forwardCriticalSpeedsAbove"][k].at("speedRpm"),
                      above[k]["speedRpm"]);
        }
        EXPECT_EQ(campbell.at("clear"), *diagram.clear);
        EXPECT_NE(plain.out.find(CriticalSpeedText(diagram)), std::string::npos);
    }
    const ToolRun fan = Run({"overhung-fan.json"});
    EXPECT_NE(fan.out.find("\nWarnung: 1. Eigenform, Gegenlauf – durch Unwucht nicht angeregt: "
                           "2457.4 1/min im Betriebsbereich\n"),
              std::string::npos)
        << fan.out;
}

TEST_F(CampbellTool, SweepsTheForwardCriticalSpeeds) {
    const ToolRun run = Run({"fan.json", "--sweep", "diameter:5=30:50:5", "--critical"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(fanJson, state->form);
    StudyDefinition study{StudyMember::Diameter, 5, 30, 50, 5};
    // The definition's sixth member is the logarithmic spacing, so the flag is set by name and the
    // spacing stays linear.
    study.criticalSpeeds = true;
    const std::vector<StudyPoint> points = RunStudy(state->form, study);
    EXPECT_EQ(run.out, StudyCsv(points, true));
    // Each point's forward critical speeds are those of its own Campbell diagram.
    ASSERT_EQ(points[4].value, 50);
    ASSERT_GE(points[4].criticalSpeedCount, 2);
    // The second design is read over the first. It names just the first five diameters, and the
    // fan's other members must stay in the form, or the speeds would not match the study's.
    // Element 5 gets the 50 mm of the last point.
    ReadDesign(R"({"diameter": [40, 40, 40, 40, "50"]})", state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    RotorAnalysis work;
    // The 4 is the number of modes the fan design asks for. The result is compared for equality,
    // so the study and the direct call have to reach the same doubles.
    const std::vector<double> direct =
        ForwardCriticalSpeeds(state->model, state->extended, 4, work);
    ASSERT_GE(direct.size(), 2u);
    EXPECT_EQ(points[4].criticalSpeedRpm[0], direct[0]);
    EXPECT_EQ(points[4].criticalSpeedRpm[1], direct[1]);
}

constexpr const char* campbellPageOutputs =
    "--campbell berechnet keine Ergebnisseite: --png, --svg, --pdf, --csv und --page sind damit "
    "nicht möglich (das Diagramm schreibt --plot)";

// A second list for the same test, with a prefix of its own that keeps the names apart. The range
// -5:100:3 begins with a minus sign and must still be taken as the option's value. Equal ends are
// refused as well as reversed ones.
INSTANTIATE_TEST_SUITE_P(
    Campbell, SweepToolError,
    testing::Values(
        BadCall{"campbell_malformed",
                {"--campbell=0:100"},
                "--campbell erwartet VON:BIS:ANZAHL in 1/min, zum Beispiel 0:12000:201, nicht "
                "\"0:100\""},
        BadCall{"campbell_bound",
                {"--campbell", "0:zehn:3"},
                "--campbell: die Enddrehzahl \"zehn\" ist keine endliche Zahl"},
        BadCall{"campbell_count",
                {"--campbell", "0:100:2001"},
                "--campbell: die Anzahl der Drehzahlen muss eine ganze Zahl von 2 bis 2000 sein, "
                "nicht \"2001\""},
        BadCall{"campbell_negative",
                {"--campbell", "-5:100:3"},
                "--campbell: die Startdrehzahl darf nicht negativ sein"},
        BadCall{"campbell_end_equal_to_start",
                {"--campbell", "100:100:3"},
                "--campbell: die Enddrehzahl muss größer als die Startdrehzahl sein"},
        BadCall{"campbell_end_below_start",
                {"--campbell", "200:100:3"},
                "--campbell: die Enddrehzahl muss größer als die Startdrehzahl sein"},
        BadCall{"campbell_repeated",
                {"--campbell", "--campbell"},
                "Option --campbell ist doppelt angegeben"},
        BadCall{"campbell_with_png", {"--campbell", "--png", "page.png"}, campbellPageOutputs},
        BadCall{"campbell_with_sweep",
                {"--campbell", "--sweep", "length:1=1:2:3"},
                "--campbell und --sweep sind nicht zusammen möglich"},
        BadCall{"critical_without_sweep",
                {"--critical"},
                "--critical ist nur zusammen mit --sweep möglich"}),
    [](const testing::TestParamInfo<BadCall>& info) { return info.param.name; });

// A typo in the required margin is no margin of 0 %: the default 15 % judges the rotor, and text
// and JSON name the replaced text; a 0 typed on purpose stays. The start-up shaft's first critical
// speed (2437 1/min) lies 2.5 % below the operating range.
TEST_F(SweepTool, AMarginThatDoesNotReadIsNamedAndTakesTheDefault) {
    // Each call writes speeds.json anew and replaces the one before it. The margin goes in as a
    // text between quotes, so "abc" and "0" both make valid JSON and the question is left to the
    // reading of the number.
    const auto design = [this](const char* margin) {
        std::ofstream(m_folder / "speeds.json")
            << R"({"format": "torvanel-design/2", "speeds": {"operatingFrom": "2500", )"
            << R"("operatingTo": "2700", "margin": ")" << margin << R"("}})";
    };
    design("abc");
    const ToolRun text = Run({"speeds.json"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Mindestabstand: „abc“ ersetzt durch 15 %\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Urteil: nicht alle kritischen Drehzahlen"), std::string::npos);
    EXPECT_NE(text.out.find("Mindestabstand 15 %: nicht eingehalten"), std::string::npos);
    // The same replacement is looked for in both JSON outputs. The number of arguments tells them
    // apart: with two, replacedSpeeds stands at the top level, and with three, the Campbell
    // output, it stands inside the campbell object.
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"--json", "speeds.json"},
          std::vector<std::string>{"--json", "--campbell", "speeds.json"}}) {
        const ToolRun run = Run(call);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        const auto& replaced =
            call.size() == 2 ? json.at("replacedSpeeds") : json.at("campbell").at("replacedSpeeds");
        ASSERT_EQ(replaced.size(), 1u) << run.out;
        EXPECT_EQ(replaced[0].at("member"), "margin");
        EXPECT_EQ(replaced[0].at("entered"), "abc");
        EXPECT_EQ(replaced[0].at("used").get<double>(), 15.0);
        if (call.size() == 3) {
            EXPECT_EQ(json.at("campbell").at("requiredMarginPercent").get<double>(), 15.0);
            EXPECT_EQ(json.at("campbell").at("clear"), false);
        }
    }

    design("0");
    const ToolRun zero = Run({"--json", "--campbell", "speeds.json"});
    ASSERT_EQ(zero.status, 0) << zero.err;
    const auto json = nlohmann::json::parse(zero.out);
    // With nothing replaced the member is left out altogether, so a reader must test for it and
    // not expect an empty list.
    EXPECT_FALSE(json.at("campbell").contains("replacedSpeeds"));
    EXPECT_EQ(json.at("campbell").at("requiredMarginPercent").get<double>(), 0.0);
    // At a margin of 0 the critical speed merely has to lie outside the operating range. 2437 is
    // below 2500, so the verdict turns from not clear to clear through the margin alone.
    EXPECT_EQ(json.at("campbell").at("clear"), true);
    EXPECT_EQ(Run({"speeds.json"}).out.find("ersetzt durch"), std::string::npos);
}

// A stepped shaft of `sections` sections on bearings at nodes 2 and N, a disc with its polar
// inertia in the middle and an operating range, so that it spins.
InputForm SpinningShaft(int sections) {
    // The start-up form sets the lists to the right length, and the texts are then filled in by
    // index. It takes at least two sections: with one, the two bearings would fall on the same
    // node.
    InputForm form = torvanel::StartupForm(sections);
    const auto n = static_cast<std::size_t>(sections);
    for (std::size_t i = 0; i < n; ++i) {
        // This is a whole-number division, so 17 sections are 58 mm long each and the shaft is 986
        // mm, not 1000. More than 1000 sections would give a length of 0.
        form.m_lengthText[i] = std::to_string(1000 / sections);
        // The diameter grows by 2 mm per section towards the middle and falls off again: for 17
        // sections from 30 at the ends to 46 in the ninth.
        form.m_diameterText[i] = std::to_string(30 + 2 * std::min(i, n - 1 - i));
    }
    form.m_supportChoice.assign(n + 1, 0);
    form.m_supportChoice[1] = form.m_supportChoice[n] = 1;
    // There is one node more than there are sections. For 40 sections, index 20 is node 21, the
    // middle one of 41.
    form.m_massText[n / 2] = "8";
    form.m_inertiaText[n / 2] = "0.02";
    form.m_modelOptions.polarInertiaText[n / 2] = "0.04";
    form.m_speedOptions.operatingFromText = "3000";
    form.m_speedOptions.operatingToText = "3600";
    return form;
}

// Studies of any element or node of a design of any count, each point the core's own study.
TEST_F(SweepTool, ReachesEveryElementAndNodeOfAnyCountOfSections) {
    struct Case {
        int sections;
        StudyDefinition study;
        const char* argument;
    };
    // Every study reaches past the ten elements and eleven nodes of the usual shaft or goes below
    // them. Node 101 of 100 sections and node 2 of one section are the last nodes of their shafts.
    // The flags at the end of a study are logarithmic spacing and critical speeds, and must agree
    // with the argument beside them.
    const Case cases[] = {
        {40, {StudyMember::Length, 37, 10, 40, 3}, "length:37=10:40:3"},
        {17, {StudyMember::Bore, 12, 0, 20, 3, false, true}, "bore:12=0:20:3"},
        {100,
         {StudyMember::RadialStiffness, 101, 10, 1e7, 3, true},
         "radialStiffness:101=10:1e7:3:log"},
        {1, {StudyMember::Mass, 2, 0, 5, 2}, "mass:2=0:5:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const InputForm form =
            c.sections == 1 ? torvanel::StartupForm(1) : SpinningShaft(c.sections);
        // The tool gets the form by way of a file, while RunStudy below takes it directly. Equal
        // tables therefore also show that writing and reading the design lose nothing the study
        // depends on.
        std::ofstream(m_folder / "shaft.json") << WriteDesign(form);
        std::vector<std::string> args{"shaft.json", "--sweep", c.argument};
        if (c.study.criticalSpeeds) args.push_back("--critical");
        const ToolRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<StudyPoint> points = RunStudy(form, c.study);
        EXPECT_EQ(run.out, StudyCsv(points, c.study.criticalSpeeds));
        if (c.study.criticalSpeeds) {
            // Every mode's forward critical speed, as many as the modes asked for.
            EXPECT_EQ(points.front().criticalSpeedCount, form.m_modelOptions.modes);
        }
    }
}

// An index beyond the design's elements or nodes, or a mesh beyond its bound, is one line and
// status 2, whatever else the call asks for; nothing is written.
TEST_F(SweepTool, RefusesAnIndexBeyondTheDesignsCount) {
    struct Case {
        int sections;
        std::vector<std::string> args;
        const char* message;
    };
    // The indexes lie one or two beyond the last element or node, so 18 of 17 elements and 19 of
    // 18 nodes. For 100 elements a subdivision of up to 20 is accepted, and the study's end value
    // of 64 is the one the message names.
    const Case cases[] = {
        {17,
         {"--sweep", "length:18=1:2:3", "--plot", "chart.svg"},
         "--sweep: Element 18 gibt es nicht, die Elemente sind von 1 bis 17 nummeriert"},
        {17,
         {"--sweep", "polarInertia:19=0:1:3", "--critical"},
         "--sweep: Knoten 19 gibt es nicht, die Knoten sind von 1 bis 18 nummeriert"},
        {1,
         {"--sweep", "diameter:2=10:20:3", "--json"},
         "--sweep: Element 2 gibt es nicht, die Elemente sind von 1 bis 1 nummeriert"},
        {100,
         {"--sweep", "subdivision=1:64:64"},
         "--sweep: Unterteilung je Element nimmt ganze Zahlen von 1 bis 20 an, nicht 64"},
        {10,
         {"--sweep", "bore:12=0:2:3"},
         "--sweep: Element 12 gibt es nicht, die Elemente sind von 1 bis 10 nummeriert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // This replaces the design.json written by the set-up. The name matters, because Written
        // leaves it out, and under another name the check for an empty folder would fail on the
        // input itself.
        std::ofstream(m_folder / "design.json") << WriteDesign(torvanel::StartupForm(c.sections));
        std::vector<std::string> args = c.args;
        // The design goes to the front of a copy of the arguments, so the cases list just what
        // differs between them.
        args.insert(args.begin(), "design.json");
        const ToolRun run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("torvanel-report: ") + c.message + "\n");
        EXPECT_TRUE(Written().empty());
    }
}

TEST_F(SweepTool, HelpDescribesTheStudy) {
    const ToolRun run = Run({"--help"});
    ASSERT_EQ(run.status, 0);
    // The help is searched for the options and one field name and not compared as a whole, so its
    // wording can change around them.
    EXPECT_NE(run.out.find("--sweep FELD[:NR]=VON:BIS:ANZAHL[:log]"), std::string::npos);
    EXPECT_NE(run.out.find("radialStiffness"), std::string::npos);
    EXPECT_NE(run.out.find("--plot DATEI"), std::string::npos);
    EXPECT_NE(run.out.find("--campbell [VON:BIS:ANZAHL]"), std::string::npos);
    EXPECT_NE(run.out.find("--critical"), std::string::npos);
}

}  // namespace
}  // namespace torvanel
