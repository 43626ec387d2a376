// The calculation report as the report tool writes it (--report), read back through poppler's
// pdftotext and pdfinfo as a reader's viewer and search would see it: every page with its title
// block and number, every input and result value as the tables format it, and the file rules
// every output follows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "design/design_file.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "results/result_export.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

namespace fs = std::filesystem;

// A stepped hollow shaft on springs and a bearing with two discs, six modes, Timoshenko theory;
// its first diameter is not a number, so the run replaces it.
constexpr const char* design = R"({
  "format": "torvanel-design/2",
  "length": ["80", "95.5", "110", "110", "120", "120", "110", "110", "95.5", "80"],
  "diameter": ["zwanzig", "32", "40", "40", "45", "45", "40", "40", "32", "25"],
  "support": [0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0],
  "mass": ["0", "0", "0", "6.25", "0", "0", "0", "4.5", "0", "0", "0"],
  "inertia": ["0", "0", "0", "0.035", "0", "0", "0", "0.02", "0", "0", "0"],
  "model": {"theory": "timoshenko", "subdivision": 4, "modes": 6,
            "bore": ["0", "10", "10", "10", "10", "10", "10", "10", "10", "0"],
            "radialStiffness": ["0", "0", "0", "0", "0", "0", "0", "0", "0", "250000", "0"]}
})";

struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command and returns its standard output (and error) with its exit status.
Output Shell(const std::string& command) {
    Output out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        out.text.append(buffer, n);
    }
    const int status = ::pclose(pipe.release());
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Tool() { return std::string("SOURCE_DATE_EPOCH=1765900800 ") + TORVANEL_REPORT_PATH; }

class ReportDocument : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "torvanel-bericht-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "welle.json") << design;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    fs::path m_folder;
};

int PageCount(const std::string& pdf) {
    const Output info = Shell("pdfinfo " + pdf);
    std::smatch match;
    const std::regex pages("Pages:\\s+(\\d+)");
    return std::regex_search(info.text, match, pages) ? std::stoi(match[1]) : -1;
}

// Whether `text` holds the words in this order on one line, separated by blanks only.
bool HasLine(const std::string& text, const std::vector<std::string>& words) {
    std::string pattern = "(^|\\s)";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) pattern += "[ ]+";
        pattern += std::regex_replace(words[i], std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    }
    pattern += "(\\s|$)";
    return std::regex_search(text, std::regex(pattern));
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

TEST_F(ReportDocument, EveryPageAndEveryValueReadsBackFromThePdf) {
    const std::string pdf = Path("bericht.pdf");
    const Output tool = Shell(Tool() + " " + Path("welle.json") + " --report " + pdf);
    ASSERT_EQ(tool.status, 0) << tool.text;
    const int pages = PageCount(pdf);
    ASSERT_GE(pages, 3);

    // 1. The title block on every page, with its number.
    std::string all;
    for (int n = 1; n <= pages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const std::string page = Shell("pdftotext -layout -f " + std::to_string(n) + " -l " +
                                       std::to_string(n) + " " + pdf + " -")
                                     .text;
        EXPECT_NE(page.find("Torvanel – Berechnungsbericht"), std::string::npos);
        EXPECT_NE(page.find("Seite " + std::to_string(n) + " von " + std::to_string(pages)),
                  std::string::npos);
        EXPECT_NE(page.find("Entwurf: welle.json"), std::string::npos);
        EXPECT_NE(page.find("Berechnet: 16.12.2025 16:00"), std::string::npos);
        EXPECT_NE(page.find(std::string("Programm: Torvanel ") + TORVANEL_VERSION),
                  std::string::npos);
        all += page;
    }

    // 2. The same run in this process gives the values the tables must show.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    ReadDesign(design, state->form);
    HeadlessHost host;
    RunCalculation(*state, host);
    const BeamModel& model = state->model;
    const ModelOptions& options = state->form.m_modelOptions;
    for (int e = 0; e < 10; ++e) {
        SCOPED_TRACE("element " + std::to_string(e + 1));
        const ElementTableValues v = ElementTableRow(e, model, state->analysis);
        EXPECT_TRUE(HasLine(all, {std::to_string(e + 1), Trim(state->form.m_lengthText[e]),
                                  Trim(state->form.m_diameterText[e]) +
                                      (e == 0 ? std::string(" *") : std::string()),
                                  Trim(options.boreText[e]), FormatFixed(v.areaMm2, 1, 2),
                                  FormatFixed(v.areaMomentMm4, 1, 2)}));
    }
    const char* supports[] = {"Typ0 frei", "Typ1 gelenkig"};
    for (int j = 0; j < 11; ++j) {
        SCOPED_TRACE("node " + std::to_string(j + 1));
        EXPECT_TRUE(
            HasLine(all, {std::to_string(j + 1), supports[model.supportType[j]],
                          Trim(options.radialStiffnessText[j]), Trim(state->form.m_massText[j]),
                          Trim(state->form.m_inertiaText[j])}));
    }
    EXPECT_NE(all.find("Element 1, Durchmesser: „zwanzig“ ersetzt durch 20.00 mm"),
              std::string::npos);
    EXPECT_EQ(all.find("[N·m/rad]"), std::string::npos);  // no tilting spring: no column
    ASSERT_EQ(state->modes.modeCount, 6);
    for (int m = 0; m < 6; ++m) {
        SCOPED_TRACE("mode " + std::to_string(m + 1));
        const double f = state->modes.frequencyHz[m];
        const std::string hz = Trim(FormatFixed(f, 1, 2));
        const std::string rpm = Trim(FormatFixed(CriticalSpeedRpm(f), 1, 1));
        EXPECT_TRUE(HasLine(all, {std::to_string(m + 1), hz, rpm, "direkt", "gelöst"}));
        EXPECT_NE(all.find("Eigenform " + std::to_string(m + 1) + ": " + hz +
                           " Hz, kritische Drehzahl " + rpm + " 1/min"),
                  std::string::npos);
        for (int j = 0; j < 11; ++j) {
            const ModeTableValues v = ModeTableRow(m, j, model, state->modes);
            EXPECT_TRUE(HasLine(all, {std::to_string(j + 1), FormatFixed(v.deflection, 1, 4),
                                      FormatFixed(v.angleDeg, 1, 2)}))
                << "node " << j + 1;
        }
    }
}

TEST_F(ReportDocument, FollowsTheFileRulesOfEveryOutput) {
    const std::string input = Path("welle.json");
    // Never over the input, and a refused call writes nothing.
    Output tool = Shell(Tool() + " " + input + " --report " + input);
    EXPECT_EQ(tool.status, 2);
    EXPECT_NE(tool.text.find("torvanel-report: "), std::string::npos);
    std::ifstream in(input);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), design);

    tool = Shell(Tool() + " " + input + " --report " + Path("a.pdf") + " --report-study");
    EXPECT_EQ(tool.status, 2);
    EXPECT_NE(tool.text.find("--report-study ist nur zusammen mit --sweep möglich"),
              std::string::npos);
    tool = Shell(Tool() + " " + input + " --report-study");
    EXPECT_EQ(tool.status, 2);
    EXPECT_FALSE(fs::exists(Path("a.pdf")));

    // "-" puts the PDF on standard output; with a study the report grows by its section.
    tool = Shell(Tool() + " " + input + " --report - > " + Path("out.pdf"));
    ASSERT_EQ(tool.status, 0) << tool.text;
    const int plain = PageCount(Path("out.pdf"));
    tool = Shell(Tool() + " " + input + " --sweep mass:4=0:20:21 --report " + Path("s.pdf") +
                 " --report-study > " + Path("table.csv"));
    ASSERT_EQ(tool.status, 0) << tool.text;
    EXPECT_GT(PageCount(Path("s.pdf")), plain);
    const std::string text = Shell("pdftotext " + Path("s.pdf") + " -").text;
    EXPECT_NE(text.find("Parameterstudie: Zusatzmasse Knoten 4"), std::string::npos);
    EXPECT_NE(Shell("cat " + Path("table.csv")).text.find("value,fieldText"), std::string::npos);
}

}  // namespace
}  // namespace torvanel
