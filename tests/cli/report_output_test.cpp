#include "cli/report_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "cli/report_error.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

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
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << value;
    }
}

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
    EXPECT_EQ(PlainReport(SmallPage()), "Kopf  \n  1    100.00\nFlächenmoment\n");
}

// A mode's "relativeAccuracy" only where its frequency holds to less than 1e-8 ("inf" where
// not proven), so that the JSON of every design whose digits all hold stays as it was.
TEST(JsonReport, StatesAModesAccuracyOnlyWhereItHoldsToLessThan1e8) {
    auto state = std::make_unique<ProgramState>();
    RunModes& modes = state->modes;
    modes.solvedDirectly = true;
    modes.modeCount = 3;
    modes.frequencyHz = {7.2311492, 42.5, 327.0};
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
    const Json expected = Json::parse(R"([
        {"text": "Rahmen", "at": [300, 752], "color": "#000000", "opaque": false},
        {"rect": [0, 370, 1024, 515], "pen": "#c0c0c0", "brush": "#c0c0c0"},
        {"line": [30, 164, 994, 164], "color": "#000000"},
        {"text": "Kopf  ", "at": [140, 2], "color": "#000000", "opaque": false},
        {"text": "  1    100.00", "at": [150, 27], "color": "#008080", "opaque": true},
        {"line": [102, 399, 187, 399], "color": "#0000ff"},
        {"text": "Flächenmoment", "at": [1, 2], "color": "#ff0000", "opaque": false}])");
    EXPECT_EQ(json["ops"], expected);
    EXPECT_FALSE(JsonReport(state, nullptr).contains("page"));
}

class StagedFileTest : public testing::Test {
protected:
    void SetUp() override {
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
        StagedFile file((m_folder / "page.svg").string(), std::string("new\0content", 11));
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
    EXPECT_EQ(Names(), std::vector<std::string>{"page.svg"});
    EXPECT_EQ(Content("page.svg"), "old");
}

TEST_F(StagedFileTest, RefusesAFolderAndAMissingFolder) {
    const std::string folderPath = m_folder.string();
    EXPECT_THROW(StagedFile(folderPath, "x"), ReportError);
    EXPECT_THROW(StagedFile((m_folder / "missing" / "page.svg").string(), "x"), ReportError);
    EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace torvanel
