#include "model/bearings.h"

#include "model/read_inputs.h"
#include "model/read_model_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvanel {
namespace {

constexpr std::size_t kxx = 0;
constexpr std::size_t kyy = 3;
constexpr std::size_t cyx = 6;

BearingRowText Row(const std::string& speed, const std::string& kxxText,
                   const std::string& kyyText) {
    BearingRowText row;
    row.speedText = speed;
    row.coefficientText[kxx] = kxxText;
    row.coefficientText[kyy] = kyyText;
    return row;
}

BearingText Table(int node, std::vector<BearingRowText> rows) {
    BearingText bearing;
    bearing.node = node;
    bearing.table = true;
    bearing.rows = std::move(rows);
    return bearing;
}

// A table over 1000 … 3000 1/min: linear between its rows, its end rows held outside, and only a
// speed outside flagged. The rows' ends are exact; the value between them the straight line.
struct SpeedCase {
    const char* name;
    double speedRpm;
    double kxxNPerM;
    bool outside;
};

class BearingTableTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(BearingTableTest, InterpolatesWithinAndHoldsOutside) {
    std::vector<BearingText> texts = {
        Table(2, {Row("1000", "100", "1"), Row("2000", "300", "1"), Row("3000", "200", "1")})};
    BearingModel model;
    ReadBearings(texts, 11, model);
    ASSERT_EQ(model.bearings.size(), 1U);
    bool outside = !GetParam().outside;
    const auto value = BearingCoefficientsAt(model.bearings[0], GetParam().speedRpm, outside);
    // Interpolated in double between values of 1e5 … 3e5 N/m: a few units in the last place.
    EXPECT_NEAR(value[kxx], GetParam().kxxNPerM, 1e-9);
    EXPECT_EQ(outside, GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BearingTableTest, testing::Values(
    //        name           speed   kxx (N/m)  outside
    SpeedCase{"below",        500.0, 100000.0,  true},
    SpeedCase{"at rest",        0.0, 100000.0,  true},
    SpeedCase{"first row",   1000.0, 100000.0,  false},
    SpeedCase{"between",     1250.0, 150000.0,  false},
    SpeedCase{"inner row",   2000.0, 300000.0,  false},
    SpeedCase{"falling",     2500.0, 250000.0,  false},
    SpeedCase{"last row",    3000.0, 200000.0,  false},
    SpeedCase{"above",       9000.0, 200000.0,  true}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) if (c == ' ') c = '_';
        return name;
    });

TEST(BearingsTest, ConstantCoefficientsAreNeverOutside) {
    BearingText bearing;
    bearing.node = 1;
    bearing.rows[0].coefficientText[cyx] = "-2.5";
    std::vector<BearingText> texts = {bearing};
    BearingModel model;
    ReadBearings(texts, 3, model);
    bool outside = true;
    const auto value = BearingCoefficientsAt(model.bearings[0], 12345.0, outside);
    EXPECT_FALSE(outside);
    EXPECT_EQ(value[cyx], -2500.0);  // N·s/mm to N·s/m, a negative cross term kept
}

// Texts that do not read as finite numbers take 0 and are marked replaced; kept ones are
// written back in the fields' form. A speed that does not rise above its row before is
// replaced and its row left out.
TEST(BearingsTest, BadTextsTakeZeroAndAreMarkedReplaced) {
    std::vector<BearingText> texts = {
        Table(3, {Row("1000", "abc", "50000"), Row("900", "1e400", "7"), Row("x", "1", "1"),
                  Row("2000", "0.125", "-3")})};
    const std::vector<BearingAcceptance> accepted = CheckBearings(texts);
    ASSERT_EQ(accepted.size(), 1U);
    ASSERT_EQ(accepted[0].size(), 4U);
    EXPECT_TRUE(accepted[0][0].speed);
    EXPECT_FALSE(accepted[0][0].coefficient[kxx]);
    EXPECT_TRUE(accepted[0][0].coefficient[kyy]);
    EXPECT_FALSE(accepted[0][1].speed);  // below the row before
    EXPECT_FALSE(accepted[0][1].coefficient[kxx]);
    EXPECT_FALSE(accepted[0][2].speed);  // not a number
    EXPECT_TRUE(accepted[0][3].speed);
    EXPECT_TRUE(accepted[0][3].coefficient[kyy]);

    BearingModel model;
    ReadBearings(texts, 11, model);
    EXPECT_EQ(texts[0].rows[0].coefficientText[kxx], "0.00");
    EXPECT_EQ(texts[0].rows[0].coefficientText[kyy], "50000.00");
    EXPECT_EQ(texts[0].rows[3].coefficientText[kxx], "0.125");
    ASSERT_EQ(model.bearings.size(), 1U);
    const Bearing& bearing = model.bearings[0];
    EXPECT_EQ(bearing.node, 2);
    ASSERT_EQ(bearing.rows.size(), 2U);  // the rows at 900 and "x" leave the table
    EXPECT_EQ(bearing.rows[0].speedRpm, 1000.0);
    EXPECT_EQ(bearing.rows[0].coefficient[kxx], 0.0);
    EXPECT_EQ(bearing.rows[1].speedRpm, 2000.0);
    EXPECT_EQ(bearing.rows[1].coefficient[kxx], 125.0);
    EXPECT_EQ(bearing.rows[1].coefficient[kyy], -3000.0);
    // Read again, the written-back texts give the same bearing.
    BearingModel again;
    ReadBearings(texts, 11, again);
    EXPECT_EQ(again, model);
}

// The design's node count sizes the bearings: one outside it, or a second one on a node, is
// left out (only a program can give them), and each node finds its bearing.
TEST(BearingsTest, SizedByTheDesignsNodes) {
    BearingText a;
    a.node = 4;
    BearingText b;
    b.node = 2;
    BearingText c;
    c.node = 4;
    BearingText d;
    d.node = 7;
    std::vector<BearingText> texts = {a, b, c, d};
    BearingModel model;
    ReadBearings(texts, 5, model);
    ASSERT_EQ(model.atNode.size(), 5U);
    ASSERT_EQ(model.bearings.size(), 2U);
    EXPECT_EQ(model.bearings[0].node, 1);
    EXPECT_EQ(model.bearings[1].node, 3);
    EXPECT_EQ(model.atNode, (std::vector<int>{-1, 0, -1, 1, -1}));

    std::vector<BearingText> none;
    ReadBearings(none, 5, model);
    EXPECT_TRUE(model.bearings.empty());
    EXPECT_TRUE(model.atNode.empty());
}

// A bearing holds its node's deflection only where both direct stiffnesses are positive at
// every row: one soft row (an oil film at rest) is enough to leave a rigid-body motion.
TEST(BearingsTest, SupportRuleNeedsBothDirectStiffnessesAtEveryRow) {
    struct Case {
        const char* name;
        std::vector<BearingRowText> rows;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"both positive", {Row("0", "10", "20"), Row("100", "1", "2")}, true},
        {"one row soft", {Row("0", "10", "0"), Row("100", "1", "2")}, false},
        {"negative x", {Row("0", "-10", "20")}, false},
    };
    const std::vector<int> choice = {-1, 1, -1};  // one support in the middle
    const std::vector<double> radial(3, 0.0);
    const std::vector<double> tilting(3, 0.0);
    for (const Case& c : cases) {
        std::vector<BearingText> texts = {Table(1, c.rows)};
        BearingModel model;
        ReadBearings(texts, 3, model);
        EXPECT_EQ(BearingHoldsDeflection(model.bearings[0]), c.holds) << c.name;
        EXPECT_EQ(SupportsHoldShaftWithBearings(choice, radial, tilting, model), c.holds)
            << c.name;
    }
}

// Editing the sections keeps each bearing on its node: a node inserted before it moves it on,
// a node deleted before it moves it back, and the node that goes takes its bearing along (also
// when the form shrinks), so that the design file always reads back.
TEST(BearingsTest, StayOnTheirNodesWhenSectionsChange) {
    const auto nodes = [](const InputForm& form) {
        std::vector<int> n;
        for (const BearingText& b : form.m_modelOptions.bearings) n.push_back(b.node);
        return n;
    };
    InputForm form = StartupForm(4);  // nodes 1 … 5
    for (const int node : {1, 3, 5}) {
        BearingText bearing;
        bearing.node = node;
        form.m_modelOptions.bearings.push_back(bearing);
    }
    ASSERT_TRUE(InsertSection(form, 1, false));  // a new node 3
    EXPECT_EQ(nodes(form), (std::vector<int>{1, 4, 6}));
    ASSERT_TRUE(DeleteSection(form, 2));  // section 3 and node 4 go
    EXPECT_EQ(nodes(form), (std::vector<int>{1, 5}));
    ResizeSections(form, 3);  // node 5 goes
    EXPECT_EQ(nodes(form), (std::vector<int>{1}));
    ResizeSections(form, 6);
    EXPECT_EQ(nodes(form), (std::vector<int>{1}));
}

// A run writes the bearings' texts back by their rules, as it writes the fields', and takes the
// extended path for a design with bearings.
TEST(BearingsTest, ARunWritesTheirTextsBack) {
    InputForm form = StartupForm();
    BearingText bearing;
    bearing.node = 2;
    bearing.rows[0].coefficientText[kxx] = "abc";
    bearing.rows[0].coefficientText[kyy] = "12.5";
    form.m_modelOptions.bearings = {bearing};
    ExtendedModel extended;
    ReadModelOptions(form.m_modelOptions, DiametersInUse(form), extended);
    EXPECT_EQ(form.m_modelOptions.bearings[0].rows[0].coefficientText[kxx], "0.00");
    EXPECT_EQ(form.m_modelOptions.bearings[0].rows[0].coefficientText[kyy], "12.50");
    EXPECT_TRUE(extended.inUse);
}

}  // namespace
}  // namespace torvanel
