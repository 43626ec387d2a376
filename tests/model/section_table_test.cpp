/*
 * Checks that pasted table text becomes section rows or a list of bad line numbers, and that
 * replacing, inserting or deleting sections keeps what was entered at the surviving nodes. A form
 * holds one entry per section in some arrays and one more in the node arrays, so an edit has to
 * move both kinds in step. The edit tests start from forms whose entries are tagged with their
 * original position, then compare the outcome with a short text or list. Reading and inserting or
 * deleting run from case tables; the replacement tests are written out singly.
 */
#include "model/section_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "model/read_inputs.h"

namespace torvanel {
namespace {

// One text and the outcome expected of it. The cases fill either rows or badRows, or leave both
// empty for a blank text: a single bad line leaves no rows at all, even when other lines are good.
struct TableCase {
    const char* name;
    const char* text;
    bool decimalComma;
    std::vector<SectionRow> rows;
    // Line numbers counted from 1, in ascending order.
    std::vector<int> badRows;
};

class SectionTableReading : public testing::TestWithParam<TableCase> {};

TEST_P(SectionTableReading, GivesTheRowsOrNamesTheBadOnes) {
    const TableCase& c = GetParam();
    const SectionTable table = ReadSectionTable(c.text, c.decimalComma);
    EXPECT_EQ(table.badRows, c.badRows);
    // Stops the test on a mismatch, because the loop below indexes table.rows up to the expected
    // count.
    ASSERT_EQ(table.rows.size(), c.rows.size());
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        // Exact: the cells are decimal texts read as from_chars reads them.
        EXPECT_EQ(table.rows[k].lengthMm, c.rows[k].lengthMm) << "row " << k;
        EXPECT_EQ(table.rows[k].diameterMm, c.rows[k].diameterMm) << "row " << k;
        EXPECT_EQ(table.rows[k].boreMm, c.rows[k].boreMm) << "row " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionTableReading,
    testing::Values(
        TableCase{"tabs", "100\t20\n50\t30.5\n", false, {{100, 20, 0}, {50, 30.5, 0}}, {}},
        TableCase{
            "semicolonsWithBore", "100;40;10\n+25; 30 ;0", false, {{100, 40, 10}, {25, 30, 0}}, {}},
        TableCase{"germanDecimalComma", "12,5\t20,25\t4,5", true, {{12.5, 20.25, 4.5}}, {}},
        TableCase{"pointUnderGermanLocale", "12.5;20", true, {{12.5, 20, 0}}, {}},
        TableCase{"commaWithoutGermanLocale", "12,5;20", false, {}, {1}},
        TableCase{"thousandsSeparator", "1.234,5;20", true, {}, {1}},
        TableCase{"headingPassedOver",
                  "Länge [mm];Durchmesser [mm];Bohrung [mm]\n100;20;5",
                  false,
                  {{100, 20, 5}},
                  {}},
        TableCase{"blankLinesAndTrailingCells",
                  "\n100\t20\t\t\r\n\r\n  \n50\t20\t",
                  false,
                  {{100, 20, 0}, {50, 20, 0}},
                  {}},
        // Line numbers count every line, blank ones included, as an editor shows them; a line
        // without numbers after the first is no heading.
        TableCase{"badRowsNamed",
                  "100;20\n\nabc;20\n100\n50;30;30\n100;20;5;6\n0;20\n100;-20\nLänge;D\n1e400;20"
                  "\n100;20;-1\n100;20",
                  false,
                  {},
                  {3, 4, 5, 6, 7, 8, 9, 10, 11}},
        TableCase{"emptyText", " \n\t\n", false, {}, {}}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// Every entry of a fixture form carries its own tag, so that a test sees where each went.
InputForm TaggedForm(int sections) {
    InputForm form = StartupForm(sections);
    for (int i = 0; i < sections; ++i) form.m_lengthText[i] = "L" + std::to_string(i + 1);
    // Runs one step further than the loop above, since n sections have n + 1 nodes.
    for (int j = 0; j <= sections; ++j) {
        const std::string tag = std::to_string(j + 1);
        // Supports cycle through 1, 2, 3, so four nodes get 1 2 3 1. None gets 0, which sets the
        // tagged nodes apart from a newly added free one.
        form.m_supportChoice[j] = 1 + j % 3;
        form.m_massText[j] = "M" + tag;
        form.m_modelOptions.radialStiffnessText[j] = "R" + tag;
        form.m_modelOptions.polarInertiaText[j] = "P" + tag;
    }
    return form;
}

// "L1 L2 | 1:M1 … " with "+" for a node that starts free and bare.
std::string Layout(const InputForm& form) {
    // Reference for an untouched node: a one-section form has two nodes, and index 1 is its far
    // end.
    const InputForm startup = StartupForm(1);
    std::string s;
    for (const std::string& length : form.m_lengthText) s += length + " ";
    s += "|";
    for (std::size_t j = 0; j < form.m_massText.size(); ++j) {
        const ModelOptions& o = form.m_modelOptions;
        // The support is left out of this comparison and printed in front of the plus sign, so a
        // new node that wrongly took over a support would show as 2:+ instead of 0:+.
        if (form.m_massText[j] == startup.m_massText[1] &&
            o.radialStiffnessText[j] == startup.m_modelOptions.radialStiffnessText[1] &&
            o.polarInertiaText[j] == startup.m_modelOptions.polarInertiaText[1]) {
            s += " " + std::to_string(form.m_supportChoice[j]) + ":+";
            continue;
        }
        s += " " + std::to_string(form.m_supportChoice[j]) + ":" + form.m_massText[j] + "/" +
             o.radialStiffnessText[j] + "/" + o.polarInertiaText[j];
    }
    return s;
}

// Going from three sections to two, nodes 1 and 2 stay, node 4 becomes node 3 and the old node 3
// is dropped. Going from two to four, node 3 becomes node 5 and the new nodes 3 and 4 start free.
TEST(ReplaceSections, BothEndsKeepTheirNodesWhenTheShaftShrinksOrGrows) {
    InputForm shrunk = TaggedForm(3);
    ReplaceSections(shrunk, {{10, 20, 0}, {30, 40, 0}});
    EXPECT_EQ(Layout(shrunk), "10 30 | 1:M1/R1/P1 2:M2/R2/P2 1:M4/R4/P4");

    InputForm grown = TaggedForm(2);
    ReplaceSections(grown, {{10, 20, 0}, {30, 40, 0}, {50, 60, 0}, {70, 80, 0}});
    EXPECT_EQ(Layout(grown), "10 30 50 70 | 1:M1/R1/P1 2:M2/R2/P2 0:+ 0:+ 3:M3/R3/P3");

    InputForm same = TaggedForm(2);
    ReplaceSections(same, {{10, 20, 0}, {30, 40, 0}});
    EXPECT_EQ(Layout(same), "10 30 | 1:M1/R1/P1 2:M2/R2/P2 3:M3/R3/P3");
}

// The bearings go with their nodes as the other node entries do: the end's to the new end.
TEST(ReplaceSections, BearingsFollowTheirNodes) {
    // Each bearing tagged by the node it started on; "node:tag" in node order.
    const auto bearingAt = [](int node) {
        BearingText bearing{node};
        bearing.rows[0].coefficientText[0] = std::to_string(node);
        return bearing;
    };
    const auto layout = [](const InputForm& form) {
        std::vector<std::string> entries;
        for (const BearingText& b : form.m_modelOptions.bearings)
            entries.push_back(std::to_string(b.node) + ":" + b.rows[0].coefficientText[0]);
        // Sorted so that the order in which the form stores its bearings doesn't matter. Text
        // order equals node order here because the node numbers have one digit.
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    InputForm shrunk = StartupForm(3);
    for (const int node : {2, 3, 4}) shrunk.m_modelOptions.bearings.push_back(bearingAt(node));
    ReplaceSections(shrunk, {{10, 20, 0}, {30, 40, 0}});
    // The bearing of node 3 vanishes with its node, while that of node 4 arrives at node 3 with
    // its own tag, hence 3:4.
    EXPECT_EQ(layout(shrunk), (std::vector<std::string>{"2:2", "3:4"}));

    InputForm grown = StartupForm(2);
    for (const int node : {1, 3}) grown.m_modelOptions.bearings.push_back(bearingAt(node));
    ReplaceSections(grown, {{10, 20, 0}, {30, 40, 0}, {50, 60, 0}, {70, 80, 0}});
    EXPECT_EQ(layout(grown), (std::vector<std::string>{"1:1", "5:3"}));

    // A static load, the other entry that names its node, goes along alike.
    InputForm loaded = StartupForm(3);
    loaded.m_modelOptions.staticLoads.push_back(StaticLoadText{4});
    ReplaceSections(loaded, {{10, 20, 0}, {30, 40, 0}});
    ASSERT_EQ(loaded.m_modelOptions.staticLoads.size(), 1U);
    EXPECT_EQ(loaded.m_modelOptions.staticLoads[0].node, 3);
}

TEST(ReplaceSections, TakesDiametersAndBoresAndKeepsTheCountsTogether) {
    InputForm form = StartupForm(10);
    // Planted where the second row, which has bore 0, will land, so that a leftover value would
    // show.
    form.m_modelOptions.boreText[1] = "5";
    ReplaceSections(form, {{12.5, 20.25, 4.5}, {30, 40, 0}});
    EXPECT_EQ(form.m_diameterText, (std::vector<std::string>{"20.25", "40"}));
    // A row without a bore is solid, whatever the section there had before.
    EXPECT_EQ(form.m_modelOptions.boreText, (std::vector<std::string>{"4.5", "0.00"}));
    EXPECT_EQ(form.m_inertiaText.size(), 3u);
    EXPECT_EQ(form.m_modelOptions.tiltingStiffnessText.size(), 3u);
}

// Insert and delete: the sections' entries and the node entries follow their nodes.
struct EditCase {
    const char* name;
    bool insert;  // else delete
    int index;
    // Read for insertions; a deletion ignores it.
    bool before;
    bool changes;
    const char* layout;
};

class SectionEdit : public testing::TestWithParam<EditCase> {};

TEST_P(SectionEdit, NodeEntriesFollowTheirNodes) {
    const EditCase& c = GetParam();
    InputForm form = TaggedForm(3);
    // A full copy, so that a refused edit can be shown to have left the whole form alone, not just
    // the parts that Layout prints.
    const InputForm before = form;
    const bool changed =
        c.insert ? InsertSection(form, c.index, c.before) : DeleteSection(form, c.index);
    EXPECT_EQ(changed, c.changes);
    if (!c.changes) {
        EXPECT_EQ(form, before);
        return;
    }
    EXPECT_EQ(Layout(form), c.layout);
    // Layout doesn't show diameters, bores, inertias or tilting stiffnesses, so their counts are
    // checked against the new number of sections.
    const std::size_t sections = form.m_lengthText.size();
    EXPECT_EQ(form.m_diameterText.size(), sections);
    EXPECT_EQ(form.m_modelOptions.boreText.size(), sections);
    EXPECT_EQ(form.m_inertiaText.size(), sections + 1);
    EXPECT_EQ(form.m_modelOptions.tiltingStiffnessText.size(), sections + 1);
}

// Inserting after index 1 repeats L2 and puts the new node third, so the old nodes 3 and 4 move to
// 4 and 5. Deleting index 1 removes L2 together with node 3. Deleting index 2 also removes node 3,
// because the shaft's end node 4 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionEdit,
    testing::Values(
        // A copy beside the section, a free bare node between the two.
        EditCase{"insertBeforeFirst", true, 0, true, true,
                 "L1 L1 L2 L3 | 1:M1/R1/P1 0:+ 2:M2/R2/P2 3:M3/R3/P3 1:M4/R4/P4"},
        EditCase{"insertAfterMiddle", true, 1, false, true,
                 "L1 L2 L2 L3 | 1:M1/R1/P1 2:M2/R2/P2 0:+ 3:M3/R3/P3 1:M4/R4/P4"},
        EditCase{"insertAfterLast", true, 2, false, true,
                 "L1 L2 L3 L3 | 1:M1/R1/P1 2:M2/R2/P2 3:M3/R3/P3 0:+ 1:M4/R4/P4"},
        EditCase{"insertNoSection", true, 3, true, false, ""},
        // The node shared with the next section goes; at the far end the inner one.
        EditCase{"deleteFirst", false, 0, false, true, "L2 L3 | 1:M1/R1/P1 3:M3/R3/P3 1:M4/R4/P4"},
        EditCase{"deleteMiddle", false, 1, false, true, "L1 L3 | 1:M1/R1/P1 2:M2/R2/P2 1:M4/R4/P4"},
        EditCase{"deleteLast", false, 2, false, true, "L1 L2 | 1:M1/R1/P1 2:M2/R2/P2 1:M4/R4/P4"},
        EditCase{"deleteNoSection", false, -1, false, false, ""}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(SectionEdit, TheLastSectionStaysAndAFullShaftTakesNoMore) {
    InputForm single = StartupForm(1);
    EXPECT_FALSE(DeleteSection(single, 0));
    EXPECT_EQ(SectionCount(single), 1);
    InputForm full = StartupForm(maxSections);
    EXPECT_FALSE(InsertSection(full, 50, true));
    EXPECT_EQ(SectionCount(full), maxSections);
    // Deleting one section makes room, and the insertion refused above then succeeds with the same
    // arguments, which shows that the refusal came from the limit and not from the index.
    EXPECT_TRUE(DeleteSection(full, 50));
    EXPECT_TRUE(InsertSection(full, 50, true));
}

}  // namespace
}  // namespace torvanel
