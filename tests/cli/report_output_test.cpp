/*
 * Checks in this process how results become text, JSON and files, without starting the tool. The
 * format tests use a small hand-made page whose expected output can be written out literally,
 * while the tests of complete listings run a real calculation and build the expected rows from the
 * state it leaves. There the page and the state come from the same run and have to stay paired.
 * The file tests work in a folder of their own and look at its contents before and after a commit.
 */
#include "cli/report_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report_error.h"
#include "model/read_inputs.h"
#include "render/result_drawing.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// The values sit where printing tends to lose something: fractions without a finite binary form,
// the smallest and largest magnitudes, and the sign of zero.
TEST(JsonNumber, ReadsBackAsTheSameDouble) {
    const double values[] = {0.1,
                             1.0 / 3.0,
                             -0.0,
                             5e-324,  // smallest subnormal
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             40.62480318245469,
                             123456789012345683968.0,
                             -7.853981633974483e-09};
    for (const double value : values) {
        const double back = Json::parse(JsonNumber(value).dump()).get<double>();
        // Compares bits because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << value;
    }
}

// JSON has no literal for these, and the library would write a bare double of this kind as null,
// which no longer tells the three apart. Hence the quoted words.
TEST(JsonNumber, WritesNonFiniteValuesAsTheTablesDo) {
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()).dump(), "\"inf\"");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()).dump(), "\"-inf\"");
    EXPECT_EQ(JsonNumber(std::nan("")).dump(), "\"nan\"");
}

// A page with the frame's shape: texts before the first line belong to the frame.
ResultPage SmallPage() {
    ResultPage page;
    page.width = 1024;
    page.height = 768;
    page.ops = {
        PageText{300, 752, "Rahmen", {0, 0, 0}, false},
        PageRect{0, 370, 1024, 515, {192, 192, 192}, {192, 192, 192}},
        PageLine{30, 164, 994, 164, {0, 0, 0}},
        PageText{140, 2, "Kopf  ", {0, 0, 0}, false},
        PageText{150, 27, "  1    100.00", {0, 128, 128}, true},
        PageLine{102, 399, 187, 399, {0, 0, 255}},
        PageText{1, 2, "Flächenmoment", {255, 0, 0}, false},
    };
    return page;
}

TEST(PlainReport, WritesTheTextsAfterTheFrameOnePerLine) {
    // "Rahmen" stands before the first PageLine and is dropped; a filled rectangle does not end
    // the frame. The other texts follow in the order of the ops, not by position: "Flächenmoment"
    // comes last although its y is 2. Trailing blanks stay.
    EXPECT_EQ(PlainReport(SmallPage()), "Kopf  \n  1    100.00\nFlächenmoment\n");
}

// The run of a start-up form of `sections` sections with a mass on node 2, so that the rows
// differ from node to node.
ResultPage RunOf(ProgramState& state, int sections) {
    InitialiseProgram(state);
    state.form = StartupForm(sections);
    // Index 1 is node 2, which exists even with a single section, where it is the last node.
    state.form.m_massText[1] = "3";
    HeadlessHost host;
    return RunCalculation(state, host);
}

// getline yields no empty entry after a final line break, so back() is the last written line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether `rows` stand in `lines` in this order, each a line of its own.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
    auto at = lines.begin();
    for (const std::string& row : rows) {
        at = std::find(at, lines.end(), row);
        if (at == lines.end()) return false;
        // Steps past the match so that one line cannot serve two equal rows: rows a, a are not
        // found in lines a, b.
        ++at;
    }
    return true;
}

// The text of a design of another count than ten lists every element and node whatever the page
// found room for; a page without its mode tables (one with less room than rows) changes nothing.
// A ten-section design's text stays the page's.
TEST(PlainReport, ListsEveryRowOfAnyCountOfSections) {
    // One section is the smallest shaft; the larger counts bring more rows than the ten-section
    // form.
    for (const int sections : {1, 17, 100}) {
        SCOPED_TRACE(sections);
        auto state = std::make_unique<ProgramState>();
        const ResultPage page = RunOf(*state, sections);
        ResultPage crowded = page;
        crowded.ops.erase(crowded.ops.begin() + static_cast<std::ptrdiff_t>(page.modeBlocksBegin),
                          crowded.ops.begin() + static_cast<std::ptrdiff_t>(page.modeBlocksEnd));
        // The bottom band is stored as positions in `ops` behind the erased blocks, so both ends
        // move down by the number erased. With 30 ops gone, a band that began at 80 begins at 50;
        // left alone, it would point at other ops.
        crowded.bottomBandBegin -= page.modeBlocksEnd - page.modeBlocksBegin;
        crowded.bottomBandEnd -= page.modeBlocksEnd - page.modeBlocksBegin;
        const std::string text = PlainReport(*state, crowded);
        EXPECT_EQ(text, PlainReport(*state, page));

        const BeamModel& model = state->model;
        // The expected order is elements, nodes, then each mode's nodes. For 17 sections that
        // makes 17 + 18 + 3 × 18 = 89 rows.
        std::vector<std::string> rows;
        for (int e = 0; e < sections; ++e) rows.push_back(ElementRow(e, model, state->analysis));
        for (int n = 0; n <= sections; ++n) rows.push_back(NodeRow(n, model));
        // A single pinned-pinned element has two free degrees of freedom, so two modes.
        ASSERT_EQ(state->modes.modeCount, sections == 1 ? 2 : 3);
        for (int m = 0; m < state->modes.modeCount; ++m) {
            for (int n = 0; n <= sections; ++n) rows.push_back(ModeRow(m, n, model, state->modes));
        }
        const std::vector<std::string> lines = LinesOf(text);
        EXPECT_TRUE(InOrder(lines, rows)) << text;
        EXPECT_EQ(lines.back(), "ohne Bohrungen; keine elastischen Lager");
    }
    auto state = std::make_unique<ProgramState>();
    ResultPage page = RunOf(*state, 10);
    const std::string text = PlainReport(page);
    EXPECT_EQ(PlainReport(*state, page), text);
    // Cuts off everything from the mode tables on. Unlike for the other counts, the text has to
    // follow the page here, so both overloads must still agree.
    page.ops.resize(page.modeBlocksBegin);
    EXPECT_EQ(PlainReport(*state, page), PlainReport(page));
}

// A mode's "relativeAccuracy" only where its frequency holds to less than 1e-8 ("inf" where
// not proven), so that the JSON of every design whose digits all hold stays as it was.
TEST(JsonReport, StatesAModesAccuracyOnlyWhereItHoldsToLessThan1e8) {
    auto state = std::make_unique<ProgramState>();
    RunModes& modes = state->modes;
    modes.solvedDirectly = true;
    modes.modeCount = 3;
    modes.frequencyHz = {7.2311492, 42.5, 327.0};
    // One value on each side of the 1e-8 limit and one unproven: 1e-9 is left out, 2.1e-6 is
    // stated as a number, and infinity becomes the word "inf".
    modes.modeRelativeAccuracy = {1e-9, 2.1e-6, std::numeric_limits<double>::infinity()};
    const Json json = JsonReport(*state, nullptr)["modes"];
    ASSERT_EQ(json.size(), 3u);
    EXPECT_FALSE(json[0].contains("relativeAccuracy"));
    EXPECT_EQ(json[1]["relativeAccuracy"], 2.1e-6);
    EXPECT_EQ(json[2]["relativeAccuracy"], "inf");
    modes.solvedDirectly = false;  // the original model's path states nothing
    EXPECT_FALSE(JsonReport(*state, nullptr)["modes"][1].contains("relativeAccuracy"));
}

TEST(JsonReport, EncodesEveryKindOfPrimitive) {
    ProgramState state;
    const ResultPage page = SmallPage();
    const Json json = JsonReport(state, &page)["page"];
    EXPECT_EQ(json["width"], 1024);
    EXPECT_EQ(json["height"], 768);
    // Colours are written as two hex digits per channel, so 192 gives c0 and 128 gives 80. The
    // frame's ops are listed too, unlike in the plain text.
    const Json expected = Json::parse(R"([
        {"text": "Rahmen", "at": [300, 752], "color": "#000000", "opaque": false},
        {"rect": [0, 370, 1024, 515], "pen": "#c0c0c0", "brush": "#c0c0c0"},
        {"line": [30, 164, 994, 164], "color": "#000000"},
        {"text": "Kopf  ", "at": [140, 2], "color": "#000000", "opaque": false},
        {"text": "  1    100.00", "at": [150, 27], "color": "#008080", "opaque": true},
        {"line": [102, 399, 187, 399], "color": "#0000ff"},
        {"text": "Flächenmoment", "at": [1, 2], "color": "#ff0000", "opaque": false}])");
    EXPECT_EQ(json["ops"], expected);
    // Without a page the key is absent, not null.
    EXPECT_FALSE(JsonReport(state, nullptr).contains("page"));
}

class StagedFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("staged_file_test_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Content(const std::string& name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path m_folder;
};

TEST_F(StagedFileTest, AppearsOnlyOnCommitAndReplacesTheOldFile) {
    std::ofstream(m_folder / "page.svg") << "old";
    {
        // The length is given because a plain literal would end at the zero byte: 3 + 1 + 7 = 11
        // bytes. The content has to survive that byte, as binary formats need.
        StagedFile file((m_folder / "page.svg").string(), std::string("new\0content", 11));
        // Beside its target the temporary file is on the same file system, which a rename needs.
        EXPECT_EQ(std::filesystem::path(file.TemporaryPath()).parent_path(), m_folder);
        EXPECT_EQ(Content("page.svg"), "old");
        file.Commit();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"page.svg"});
    EXPECT_EQ(Content("page.svg"), std::string("new\0content", 11));
}

TEST_F(StagedFileTest, LeavesNothingBehindWithoutCommit) {
    std::ofstream(m_folder / "page.svg") << "old";
    { StagedFile file((m_folder / "page.svg").string(), "new"); }
    { StagedFile file((m_folder / "page.png").string(), "new"); }
    // Each StagedFile above ends with its own block, so its destructor has run by now. The old
    // page is untouched, and the page that never existed has not appeared.
    EXPECT_EQ(Names(), std::vector<std::string>{"page.svg"});
    EXPECT_EQ(Content("page.svg"), "old");
}

TEST_F(StagedFileTest, RefusesAFolderAndAMissingFolder) {
    const std::string folderPath = m_folder.string();
    // The constructor itself has to refuse, before any Commit, so a bad path shows up early.
    EXPECT_THROW(StagedFile(folderPath, "x"), ReportError);
    EXPECT_THROW(StagedFile((m_folder / "missing" / "page.svg").string(), "x"), ReportError);
    // Neither refusal may leave a temporary file or create the missing folder.
    EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace torvanel
