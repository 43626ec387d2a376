/*
 * Checks how the basic entry form becomes a beam model: ReadInputs turns the typed texts into
 * numbers in the model and writes normalised texts back into the same form. A test typically types
 * into the form, calls Read and compares both sides exactly. CheckInputs is asked separately, on a
 * form not yet read, which entries a run would replace. The parameterised suites derive from the
 * Form fixture, so one table row describes one kind of entry. Support choices are judged together
 * as one set, not node by node.
 */
#include "model/read_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/number_text.h"

namespace torvanel {
namespace {

// A fresh model and form with the dialog's start-up values, read as a run reads them.
struct Form : testing::Test {
    BeamModel model;
    InputForm form;
    // Tests type straight into the form's members, so their expectations hold only while this host
    // leaves those members alone.
    NoControls host;

    // GoogleTest builds a new fixture object and calls this before each test, so an edit made by
    // one table row cannot reach the next.
    void SetUp() override {
        SetStartupValues(model, form);
        SetRunConstants(model);
    }
    // Changes the form as well as the model; whatever needs the texts as typed has to look at them
    // before this call.
    void Read() { ReadInputs(host, form, model); }
};

TEST_F(Form, StartupTextsAreRightAlignedInSevenCharacters) {
    for (int i = 0; i < 10; ++i) {
        // Seven characters in total: one blank before the six of "100.00", two before the five of
        // "20.00".
        EXPECT_EQ(form.m_lengthText[i], " 100.00");
        EXPECT_EQ(form.m_diameterText[i], "  20.00");
    }
    for (int j = 0; j < 11; ++j) {
        EXPECT_EQ(form.m_massText[j], "   0.00");
        EXPECT_EQ(form.m_inertiaText[j], "   0.00");
    }
    // Ten elements have eleven nodes; the choice is 1 at both end nodes and 0 at the nine between.
    EXPECT_EQ(form.m_supportChoice, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

// The blank padding lasts only until the first run, so even an unedited form no longer has its
// start-up texts after one Read.
TEST_F(Form, FirstRunRewritesTheTextsWithoutPadding) {
    Read();
    EXPECT_EQ(form.m_lengthText[0], "100.00");
    EXPECT_EQ(form.m_diameterText[9], "20.00");
    EXPECT_EQ(form.m_massText[10], "0.00");
    // Entries are in millimetres and the model is in metres: 100 becomes 0.1 and 20 becomes 0.02.
    EXPECT_EQ(model.elementLength[3], 0.1);
    EXPECT_EQ(model.elementDiameter[3], 0.02);
    EXPECT_EQ(model.supportType[0], 1);
    EXPECT_EQ(model.supportType[10], 1);
}

struct ElementCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and use only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    // Zero can mark a replaced entry because no accepted length is zero; even a typed 0.01 is
    // rejected.
    double metres;
    const char* shown;
};

class LengthField : public Form, public testing::WithParamInterface<ElementCase> {};

TEST_P(LengthField, ReadsConvertsAndWritesBack) {
    const ElementCase& c = GetParam();
    form.m_lengthText[2] = c.text;
    form.m_diameterText[4] = c.text;
    Read();
    // One row serves two fields whose defaults differ, 100 mm and 20 mm, so the row only marks the
    // replacement and the default is filled in here. The comparison is exact, which is why the
    // table spells metres as a product such as 0.001 * 33.333333 and not as a rounded literal.
    EXPECT_EQ(model.elementLength[2], c.metres == 0 ? 0.1 : c.metres);
    EXPECT_EQ(form.m_lengthText[2], c.shown == nullptr ? "100.00" : c.shown);
    EXPECT_EQ(model.elementDiameter[4], c.metres == 0 ? 0.02 : c.metres);
    EXPECT_EQ(form.m_diameterText[4], c.shown == nullptr ? "20.00" : c.shown);
    // Each field is read on its own: the neighbours keep their defaults.
    EXPECT_EQ(model.elementLength[1], 0.1);
    EXPECT_EQ(model.elementDiameter[3], 0.02);
}

// The verdict the window shows must name exactly the fields whose entry took its default.
TEST_P(LengthField, CheckInputsNamesTheReplacedFields) {
    const ElementCase& c = GetParam();
    form.m_lengthText[2] = c.text;
    form.m_diameterText[4] = c.text;
    // Asked without a Read before it: a Read would already have put the default text in place of a
    // rejected one, and the verdict would then be true.
    const InputAcceptance accepted = CheckInputs(form);
    EXPECT_EQ(accepted.length[2], c.metres != 0);
    EXPECT_EQ(accepted.diameter[4], c.metres != 0);
    EXPECT_TRUE(accepted.length[1]);
    EXPECT_TRUE(accepted.diameter[3]);
}

// metres 0 and shown nullptr: the entry takes its own default.
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthField,
    testing::Values(
        ElementCase{"plain", "250", 0.001 * 250, "250.00"},
        ElementCase{"unit_suffix", "250mm", 0.001 * 250, "250.00"},
        ElementCase{"exponent", "2.5e2", 0.001 * 250, "250.00"},
        ElementCase{"leading_blanks", "   250", 0.001 * 250, "250.00"},
        ElementCase{"comma", "2,5", 0.001 * 2, "2.00"},
        ElementCase{"d_exponent", "1d1", 0.001 * 10, "10.00"},
        // Two decimals would lose these values: they are written back as typed, shortest form.
        ElementCase{"just_above_limit", "0.012", 0.001 * 0.012, "0.012"},
        ElementCase{"limit_itself", "0.01", 0, nullptr}, ElementCase{"zero", "0", 0, nullptr},
        ElementCase{"negative", "-5", 0, nullptr}, ElementCase{"letters", "abc", 0, nullptr},
        ElementCase{"empty", "", 0, nullptr},
        ElementCase{"three_decimals", "0.125", 0.001 * 0.125, "0.125"},
        ElementCase{"many_decimals", "33.333333", 0.001 * 33.333333, "33.333333"},
        ElementCase{"exponent_kept_short", "1.5e-2", 0.001 * 0.015, "0.015"},
        // Infinity would only give "nan" everywhere: implausible, takes the default.
        ElementCase{"overflow", "1e400", 0, nullptr}),
    [](const testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

TEST_F(Form, HugeFiniteLengthIsAcceptedAndWrittenInFull) {
    form.m_lengthText[0] = "1e200";
    Read();
    EXPECT_EQ(model.elementLength[0], 0.001 * 1e200);
    const std::string& shown = form.m_lengthText[0];
    // The expected text comes from the stored metres scaled back to millimetres, not from the
    // typed 1e200, because the two multiplications may shift the last bits.
    EXPECT_EQ(shown, FormatFixed(1000 * (0.001 * 1e200), 4, 2));
    // At least 200 digits before the point, then the point and two decimals.
    EXPECT_GE(shown.size(), 200u + 3u);
    // The first character that is not a digit is the decimal point, three from the end; a sign, a
    // blank or an exponent would turn up earlier.
    EXPECT_EQ(shown.find_first_not_of("0123456789"), shown.size() - 3);
}

TEST_F(Form, InvalidTextFallsBackToTheDefaultNotThePreviousValue) {
    form.m_lengthText[0] = "250";
    Read();
    // The model must really hold 0.25 before the bad text arrives, otherwise the result 0.1 could
    // not tell the default from a value left unchanged.
    ASSERT_EQ(model.elementLength[0], 0.25);
    form.m_lengthText[0] = "abc";
    Read();
    EXPECT_EQ(model.elementLength[0], 0.1);
    EXPECT_EQ(form.m_lengthText[0], "100.00");
}

// The written-back form is the user's record: a second run on it, without any edit, must
// read the same model bit for bit and write the same texts.
TEST_F(Form, SecondRunOnTheWrittenBackTextsChangesNothing) {
    // Mixes texts that are accepted, replaced or only partly read with values that two decimals
    // cannot hold.
    const std::array<const char*, 21> awkward{
        "0.012", "0.0125", "33.333333", "0.125", "1e-5",  "2,5",    "1d1",
        "abc",   "",       "-5",        "1e200", "1e400", "0.0025", "-0",
        "-0.0",  " 7 ",    "0.01",      "0.005", "1e308", "9.995",  "100.005"};
    // Lengths take entries 0 to 9 and diameters 10 to 19; below, masses take 0 to 10 and inertias
    // 10 to 20. A shorter list would be read past its end.
    for (int i = 0; i < 10; ++i) {
        form.m_lengthText[i] = awkward[i];
        form.m_diameterText[i] = awkward[i + 10];
    }
    for (int j = 0; j < 11; ++j) {
        form.m_massText[j] = awkward[j];
        form.m_inertiaText[j] = awkward[j + 10];
    }
    Read();
    // The snapshot is taken after the first run, since that run may still rewrite the texts; only
    // the second must change nothing.
    const BeamModel first = model;
    const InputForm written = form;
    Read();
    // Compares bytes because == treats 0.0 and -0.0 as equal. Using sizeof requires containers
    // that hold their elements inside the object, as std::array does; for a std::vector it would
    // measure only the handle.
    const auto sameBits = [](const auto& a, const auto& b) {
        return std::memcmp(a.data(), b.data(), sizeof a) == 0;
    };
    EXPECT_TRUE(sameBits(first.elementLength, model.elementLength));
    EXPECT_TRUE(sameBits(first.elementDiameter, model.elementDiameter));
    EXPECT_TRUE(sameBits(first.nodeMass, model.nodeMass));
    EXPECT_TRUE(sameBits(first.nodeInertia, model.nodeInertia));
    EXPECT_EQ(form.m_lengthText, written.m_lengthText);
    EXPECT_EQ(form.m_diameterText, written.m_diameterText);
    EXPECT_EQ(form.m_massText, written.m_massText);
    EXPECT_EQ(form.m_inertiaText, written.m_inertiaText);
}

struct NodeCase {
    const char* name;
    const char* text;
    double value;       // negative: the default 0
    const char* shown;  // nullptr: the value written in full
};

class NodeField : public Form, public testing::WithParamInterface<NodeCase> {};

TEST_P(NodeField, AcceptsZeroAndPositiveOnly) {
    const NodeCase& c = GetParam();
    form.m_massText[3] = c.text;
    form.m_inertiaText[7] = c.text;
    Read();
    // Minus zero is not below zero, so the rows with -0.0 count as accepted and keep their own
    // value.
    const double expected = c.value < 0 ? 0.0 : c.value;
    EXPECT_EQ(model.nodeMass[3], expected);
    EXPECT_EQ(model.nodeInertia[7], expected);
    // The equality above also passes for 0.0 against -0.0; only the sign bit shows that a typed
    // "-0" survives.
    EXPECT_EQ(std::signbit(model.nodeMass[3]), std::signbit(expected));
    const std::string shown = c.shown != nullptr ? c.shown : FormatFixed(expected, 4, 2);
    EXPECT_EQ(form.m_massText[3], shown);
    EXPECT_EQ(form.m_inertiaText[7], shown);
}

TEST_P(NodeField, CheckInputsNamesTheReplacedFields) {
    const NodeCase& c = GetParam();
    form.m_massText[3] = c.text;
    form.m_inertiaText[7] = c.text;
    const InputAcceptance accepted = CheckInputs(form);
    EXPECT_EQ(accepted.mass[3], c.value >= 0);
    EXPECT_EQ(accepted.inertia[7], c.value >= 0);
    // The untouched counterparts are checked crosswise, mass at 7 and inertia at 3, so verdicts
    // stored in the wrong array would show up.
    EXPECT_TRUE(accepted.mass[7]);
    EXPECT_TRUE(accepted.inertia[3]);
}

// An empty text counts as 0 and is accepted here, whereas a length of 0 is replaced. Two decimals
// are written only where they lose nothing: 2.5 gives "2.50", but 0.126 stays "0.126" and 1e-5
// becomes "1e-05".
INSTANTIATE_TEST_SUITE_P(Cases, NodeField,
                         testing::Values(NodeCase{"empty", "", 0.0, "0.00"},
                                         NodeCase{"zero", "0", 0.0, "0.00"},
                                         NodeCase{"negative", "-1", -1, "0.00"},
                                         NodeCase{"three_decimals", "0.126", 0.126, "0.126"},
                                         NodeCase{"disc_inertia", "0.0025", 0.0025, "0.0025"},
                                         NodeCase{"tiny", "1e-5", 1e-5, "1e-05"},
                                         NodeCase{"two_decimals", "2.50", 2.5, "2.50"},
                                         NodeCase{"negative_zero", "-0", -0.0, "-0.00"},
                                         NodeCase{"negative_zero_point", "-0.0", -0.0, "-0.00"},
                                         NodeCase{"mass", "5", 5.0, "5.00"},
                                         NodeCase{"huge_positive", "1e300", 1e300, nullptr},
                                         NodeCase{"negative_overflow", "-1e400", -1, "0.00"},
                                         NodeCase{"positive_overflow", "1e400", -1, "0.00"}),
                         [](const testing::TestParamInfo<NodeCase>& info) {
                             return std::string(info.param.name);
                         });

struct SupportCase {
    const char* name;
    // One code per node: 1 holds the deflection, 2 the slope, 3 both, 0 neither, and -1 means that
    // no choice is made.
    std::array<int, 11> chosen;
    bool kept;
};

class SupportRule : public Form, public testing::WithParamInterface<SupportCase> {};

TEST_P(SupportRule, TooWeakSupportsAreReplacedAsAWhole) {
    const SupportCase& c = GetParam();
    form.m_supportChoice.assign(c.chosen.begin(), c.chosen.end());
    Read();
    // A rejected set is replaced at all eleven nodes, so no single choice from it survives, not
    // even a valid one.
    const std::vector<int> expected =
        c.kept ? std::vector<int>(c.chosen.begin(), c.chosen.end()) : DefaultSupportChoice(10);
    EXPECT_EQ(form.m_supportChoice, expected);
    for (int j = 0; j < 11; ++j) EXPECT_EQ(model.supportType[j], expected[j]) << "node " << j;
}

TEST_P(SupportRule, CheckInputsNamesTheReset) {
    const SupportCase& c = GetParam();
    form.m_supportChoice.assign(c.chosen.begin(), c.chosen.end());
    const InputAcceptance accepted = CheckInputs(form);
    EXPECT_EQ(accepted.supports, c.kept);
    EXPECT_EQ(form.m_supportChoice, std::vector<int>(c.chosen.begin(), c.chosen.end()));  // only looked at
    // A reset concerns the choices alone: every field still stands.
    for (int j = 0; j < 11; ++j) EXPECT_TRUE(accepted.mass[j] && accepted.inertia[j]);
}

// The rows fit a rule that wants one node with code 3 or two nodes with code 1. A 1 at one end and
// a 2 at the other is not enough and becomes 1 at both ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportRule,
    testing::Values(SupportCase{"single_deflection", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                    SupportCase{"fixed_alone", {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, true},
                    SupportCase{"two_inner_deflections", {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}, true},
                    SupportCase{"deflection_and_slope", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, false},
                    SupportCase{"free_beam", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                    SupportCase{"slopes_only", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, false},
                    SupportCase{
                        "none_checked", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, false},
                    // -1 counts nothing but stands where the rest holds the beam.
                    SupportCase{"unchecked_node_kept", {3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
                    SupportCase{"cantilever_with_slopes", {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2}, true}),
    [](const testing::TestParamInfo<SupportCase>& info) { return std::string(info.param.name); });

// Records the exchanges and what the members held at each.
class RecordingHost final : public FormExchange {
public:
    // Keeps a reference, so the form has to outlive the host.
    explicit RecordingHost(InputForm& form) : m_form(form) {}
    // True moves the controls' contents into the members, false shows the members in the controls.
    void UpdateData(bool saveAndValidate) override {
        calls.push_back(saveAndValidate);
        // Recorded before the typed text is stored, so each entry is what the member held when the
        // call arrived.
        firstLengthAtCall.push_back(m_form.m_lengthText[0]);
        if (saveAndValidate) m_form.m_lengthText[0] = typedText;  // what the control holds
    }
    std::string typedText = "300";
    std::vector<bool> calls;
    std::vector<std::string> firstLengthAtCall;

private:
    InputForm& m_form;
};

// The first call finds the start-up text and replaces it by "300"; the run reads 0.3 from it and
// writes "300.00", which the second call then finds. Showing before the write-back would record
// "300" instead.
TEST_F(Form, FetchesControlsFirstAndShowsNormalisedTextsLast) {
    RecordingHost recording(form);
    ReadInputs(recording, form, model);
    EXPECT_EQ(recording.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(model.elementLength[0], 0.3);
    EXPECT_EQ(recording.firstLengthAtCall.back(), "300.00");
}

}  // namespace
}  // namespace torvanel
