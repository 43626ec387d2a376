// Complete records of chosen runs, compared exactly: one changed bit of a result or one pixel of
// the page fails. The records were made by the program itself and checked in part by hand
// (KnownValues below); after a deliberate change, remake them with scripts/update-golden.sh
// and read the diff before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "golden/golden_record.h"
#include "model/number_text.h"

namespace torvanel::golden {
namespace {

const std::filesystem::path folder = TORVANEL_GOLDEN_DIR;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> RecordNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".golden") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenRun : public testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesItsRecordExactly) {
    const std::filesystem::path path = folder / (GetParam() + ".golden");
    const std::string record = ReadFile(path);
    const std::string actual = TypedPart(record) + RecordRun(ReadTypedForm(record));
    if (std::getenv("TORVANEL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    const std::vector<std::string> expected = Lines(record);
    const std::vector<std::string> got = Lines(actual);
    const std::size_t common = std::min(expected.size(), got.size());
    for (std::size_t i = 0; i < common; ++i) {
        ASSERT_EQ(got[i], expected[i]) << path.string() << ':' << i + 1;
    }
    ASSERT_EQ(got.size(), expected.size()) << path.string();
}

INSTANTIATE_TEST_SUITE_P(Records, GoldenRun, testing::ValuesIn(RecordNames()),
                         [](const auto& info) { return info.param; });

// Values of the records that are known independently of the program.
std::string Entry(const std::string& name, const std::string& key) {
    for (const std::string& line : Lines(ReadFile(folder / (name + ".golden")))) {
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return "(missing)";
}

// The decimal form beside the hexadecimal one, read whatever the process locale.
double Decimal(const std::string& exactValue) {
    return ReadNumber(exactValue.substr(exactValue.find(' ') + 1));
}

struct Known {
    const char* record;
    int iterations[3];
    double frequencyHz[3];  // as the page shows them, two decimals
};

class KnownValues : public testing::TestWithParam<Known> {};

TEST_P(KnownValues, FrequenciesAndCounts) {
    const Known& k = GetParam();
    for (int m = 0; m < 3; ++m) {
        const std::string mode = "mode " + std::to_string(m + 1);
        EXPECT_EQ(Entry(k.record, mode + " iterations "), std::to_string(k.iterations[m]));
        EXPECT_NEAR(Decimal(Entry(k.record, mode + " frequencyHz ")), k.frequencyHz[m], 0.005);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, KnownValues,
    testing::Values(Known{"startup", {7, 10, 14}, {40.62, 162.51, 365.80}},
                    Known{"cantilever", {6, 9, 11}, {36.18, 226.74, 635.01}},
                    // Two independent halves: every frequency twice.
                    Known{"twin_cantilevers", {6, 14, 9}, {57.89, 57.89, 362.95}}),
    [](const auto& info) { return std::string(info.param.record); });

// The leader lines end above the form's input columns, 46.5 pixels apart from x = 52:
// 98, 145, 191, 238, …, 889, 935. Their feet are the lowest white vertical lines of the page.
TEST(KnownValues, LeaderLinesEndAboveTheInputColumns) {
    struct Vertical {
        int x, bottom;
    };
    std::vector<Vertical> verticals;
    const std::regex whiteLine(R"(line (\d+) (\d+) (\d+) (\d+) #ffffff)");
    for (const std::string& line : Lines(ReadFile(folder / "startup.golden"))) {
        std::smatch m;
        if (std::regex_match(line, m, whiteLine) && m[1] == m[3]) {
            verticals.push_back({std::stoi(m[1]), std::max(std::stoi(m[2]), std::stoi(m[4]))});
        }
    }
    int lowest = 0;
    for (const Vertical& v : verticals) lowest = std::max(lowest, v.bottom);
    std::vector<int> feet;
    for (const Vertical& v : verticals) {
        if (v.bottom == lowest) feet.push_back(v.x);
    }
    const std::vector<int> expected{98,  145, 191, 238, 284, 331, 377, 424, 470, 517,
                                    563, 610, 656, 703, 749, 796, 842, 889, 935};
    EXPECT_EQ(feet, expected);
}

}  // namespace
}  // namespace torvanel::golden
