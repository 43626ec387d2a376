/*
 * Checks the extended options that sit beside the basic form: material, bores, springs, polar
 * inertias, subdivision, modes and beam theory. CheckModelOptions judges the typed values without
 * a run, while the four-argument ReadInputs stores them in an ExtendedModel, writes normalised
 * texts back and sets inUse. That flag also decides which support rule applies, the original one
 * or the physical one of SupportsHoldShaft, so the support tests set up a particular path first.
 * The speed options are tested at the end without the fixture, because CheckSpeedOptions and
 * ReadSpeedOptions need no form, only their own texts and a highest frequency at rest.
 */
#include "model/read_model_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "model/number_text.h"
#include "model/read_inputs.h"

namespace torvanel {
namespace {

// A form with the start-up values, read as a run reads it, with the extended options beside.
struct Options : testing::Test {
    BeamModel model;
    InputForm form;
    // Filled by Read; its inUse flag tells whether the run leaves the original model's path.
    ExtendedModel extended;
    NoControls host;

    void SetUp() override {
        SetStartupValues(model, form);
        SetRunConstants(model);
    }
    // Rewrites the option texts too, so a verdict on the typed values has to be taken before it.
    void Read() { ReadInputs(host, form, model, extended); }
};

// Which option a case types into; element 3 and node 7 stand for all of them.
enum class Field { YoungsModulus, Density, PoissonRatio, Bore, Radial, Tilting, Polar };

// Returns a reference, so one helper serves both to type a text and to look at what was written
// back. Index 2 is element 3 and index 6 is node 7. Tilting leaves the switch and is returned
// below it, which gives the function a return on each path; a new enumerator without its own case
// would end up there as well.
std::string& Text(ModelOptions& o, Field f) {
    switch (f) {
        case Field::YoungsModulus:
            return o.youngsModulusText;
        case Field::Density:
            return o.densityText;
        case Field::PoissonRatio:
            return o.poissonRatioText;
        case Field::Bore:
            return o.boreText[2];
        case Field::Radial:
            return o.radialStiffnessText[6];
        case Field::Polar:
            return o.polarInertiaText[6];
        case Field::Tilting:
            break;
    }
    return o.tiltingStiffnessText[6];
}

// Has to pick the same element and node as Text, otherwise a case would type into one slot and
// check another.
double Stored(const ExtendedModel& e, Field f) {
    switch (f) {
        case Field::YoungsModulus:
            return e.youngsModulus;
        case Field::Density:
            return e.density;
        case Field::PoissonRatio:
            return e.poissonRatio;
        case Field::Bore:
            return e.boreDiameter[2];
        case Field::Radial:
            return e.radialStiffness[6];
        case Field::Polar:
            return e.polarInertia[6];
        case Field::Tilting:
            break;
    }
    return e.tiltingStiffness[6];
}

// The verdict for the same slot as in Text and Stored; true means that the run keeps the entry.
bool Accepted(const ModelOptionsAcceptance& a, Field f) {
    switch (f) {
        case Field::YoungsModulus:
            return a.youngsModulus;
        case Field::Density:
            return a.density;
        case Field::PoissonRatio:
            return a.poissonRatio;
        case Field::Bore:
            return a.bore[2];
        case Field::Radial:
            return a.radialStiffness[6];
        case Field::Polar:
            return a.polarInertia[6];
        case Field::Tilting:
            break;
    }
    return a.tiltingStiffness[6];
}

struct OptionCase {
    const char* name;
    Field field;
    const char* text;
    double si;  // the value stored, in SI units
    // Also spelled out for replaced entries, because the defaults differ from field to field.
    const char* shown;
    bool kept;
};

class OptionField : public Options, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionField, ReadsConvertsWritesBackAndJudges) {
    const OptionCase& c = GetParam();
    // Only one option is edited; the others keep their start-up values, so the verdict and the
    // stored value concern this field alone.
    Text(form.m_modelOptions, c.field) = c.text;
    // A bore is limited by its element's diameter, so the check needs the diameters the run will
    // use and not just the options.
    const ModelOptionsAcceptance verdict =
        CheckModelOptions(form.m_modelOptions, DiametersInUse(form));
    EXPECT_EQ(Accepted(verdict, c.field), c.kept);
    Read();
    // An exact comparison; rows whose decimal literal might differ in the last bit give the
    // product instead, such as 0.001 * 19.9999999.
    EXPECT_EQ(Stored(extended, c.field), c.si);
    EXPECT_EQ(Text(form.m_modelOptions, c.field), c.shown);
    // The written-back text is the record of the run: read again, it gives the same bits and
    // stays as it is.
    const ExtendedModel first = extended;
    // Copied after the first Read, which may still change the spelling of any text in the form.
    const InputForm written = form;
    Read();
    const double again = Stored(extended, c.field);
    const double before = Stored(first, c.field);
    // Compares bytes, so a zero that changed its sign would count as a difference too.
    EXPECT_EQ(std::memcmp(&again, &before, sizeof again), 0);
    // Compares the whole form, so the second run may not touch the basic fields either.
    EXPECT_EQ(form, written);
    // What a run writes must pass the check itself. A bore of 19.9999999 written with two decimals
    // would read 20.00, equal to the diameter, and would be rejected next time.
    EXPECT_TRUE(Accepted(CheckModelOptions(form.m_modelOptions, DiametersInUse(form)), c.field));
}

// The modulus is scaled by 1e6 (70000 gives 7e10), the radial stiffness by 1000 (2e5 gives 2e8)
// and the bore by 0.001; the other fields are stored as typed. Text without a number acts as 0:
// "Stahl" is rejected because a modulus of 0 is not allowed, while "weich" is accepted because a
// radial stiffness of 0 is. Poisson's ratio must lie strictly between -1 and 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionField,
    testing::Values(
        OptionCase{"aluminium_modulus", Field::YoungsModulus, "70000", 7e10, "70000.00", true},
        OptionCase{"modulus_zero", Field::YoungsModulus, "0", 2.1e11, "210000.00", false},
        OptionCase{"modulus_negative", Field::YoungsModulus, "-2e5", 2.1e11, "210000.00", false},
        OptionCase{"modulus_overflow", Field::YoungsModulus, "1e400", 2.1e11, "210000.00", false},
        OptionCase{"modulus_letters", Field::YoungsModulus, "Stahl", 2.1e11, "210000.00", false},
        OptionCase{"modulus_fraction", Field::YoungsModulus, "0.125", 1e6 * 0.125, "0.125", true},
        OptionCase{"density_titanium", Field::Density, "4430", 4430, "4430.00", true},
        // An exact value the extended fields write back in plain decimals, not "1e-06".
        OptionCase{"density_tiny", Field::Density, "1e-6", 1e-6, "0.000001", true},
        OptionCase{"density_zero", Field::Density, "0", 7850, "7850.00", false},
        OptionCase{"poisson_aluminium", Field::PoissonRatio, "0.33", 0.33, "0.33", true},
        OptionCase{"poisson_negative", Field::PoissonRatio, "-0.99", -0.99, "-0.99", true},
        OptionCase{"poisson_half", Field::PoissonRatio, "0.5", 0.3, "0.30", false},
        OptionCase{"poisson_minus_one", Field::PoissonRatio, "-1", 0.3, "0.30", false},
        // Two decimals would round it to 0.50, which the rule rejects: written as typed.
        OptionCase{"poisson_near_half", Field::PoissonRatio, "0.499", 0.499, "0.499", true},
        OptionCase{"bore_half", Field::Bore, "10", 0.01, "10.00", true},
        OptionCase{"bore_equal_to_diameter", Field::Bore, "20", 0.0, "0.00", false},
        OptionCase{"bore_hair_below", Field::Bore, "19.9999999", 0.001 * 19.9999999, "19.9999999",
                   true},
        OptionCase{"bore_negative", Field::Bore, "-1", 0.0, "0.00", false},
        OptionCase{"bore_overflow", Field::Bore, "1e400", 0.0, "0.00", false},
        OptionCase{"radial_bearing", Field::Radial, "2e5", 2e8, "200000.00", true},
        OptionCase{"radial_stiff", Field::Radial, "1e12", 1e15, "1000000000000.00", true},
        OptionCase{"radial_negative", Field::Radial, "-1", 0.0, "0.00", false},
        OptionCase{"radial_overflow", Field::Radial, "1e400", 0.0, "0.00", false},
        OptionCase{"radial_letters", Field::Radial, "weich", 0.0, "0.00", true},
        OptionCase{"tilting_soft", Field::Tilting, "0.001", 0.001, "0.001", true},
        OptionCase{"tilting_negative", Field::Tilting, "-3", 0.0, "0.00", false},
        OptionCase{"polar_disc", Field::Polar, "0.025", 0.025, "0.025", true},
        OptionCase{"polar_small", Field::Polar, "0.0006", 0.0006, "0.0006", true},
        OptionCase{"polar_negative", Field::Polar, "-0.1", 0.0, "0.00", false},
        OptionCase{"polar_overflow", Field::Polar, "1e400", 0.0, "0.00", false}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST_F(Options, BoreIsJudgedAgainstTheDiameterTheRunUses) {
    form.m_modelOptions.boreText[2] = "25";
    // With a diameter of 30 mm the bore of 25 mm fits, although it would not fit the default of 20
    // mm.
    form.m_diameterText[2] = "30";
    EXPECT_TRUE(CheckModelOptions(form.m_modelOptions, DiametersInUse(form)).bore[2]);
    Read();
    EXPECT_EQ(extended.boreDiameter[2], 0.025);

    // A diameter the rules replace by its default of 20 mm no longer holds a 25 mm bore.
    form.m_diameterText[2] = "abc";
    // The bore text has not been edited since the first run; only the diameter behind it has
    // changed, and that alone reverses the verdict.
    EXPECT_FALSE(CheckModelOptions(form.m_modelOptions, DiametersInUse(form)).bore[2]);
    Read();
    // A rejected bore becomes 0, a solid element, and is not cut down to fit the diameter.
    EXPECT_EQ(extended.boreDiameter[2], 0.0);
    EXPECT_EQ(form.m_modelOptions.boreText[2], "0.00");
}

struct WholeCase {
    const char* name;
    // The numbers as typed; the next line holds what the run uses in their place.
    int subdivision, modes;
    int subdivisionUsed, modesUsed;
};

class WholeNumbers : public Options, public testing::WithParamInterface<WholeCase> {};

// Whole numbers go to the nearest limit and not to a default: a subdivision of 65 becomes 64 and
// -7 becomes 1, while 11 modes become 10.
TEST_P(WholeNumbers, AreHeldWithinTheirRanges) {
    const WholeCase& c = GetParam();
    form.m_modelOptions.subdivision = c.subdivision;
    form.m_modelOptions.modes = c.modes;
    const ModelOptionsAcceptance verdict =
        CheckModelOptions(form.m_modelOptions, DiametersInUse(form));
    // An entry is accepted exactly when the run uses it unchanged, so the row needs no separate
    // flag.
    EXPECT_EQ(verdict.subdivision, c.subdivision == c.subdivisionUsed);
    EXPECT_EQ(verdict.modes, c.modes == c.modesUsed);
    Read();
    EXPECT_EQ(extended.subdivision, c.subdivisionUsed);
    EXPECT_EQ(extended.modes, c.modesUsed);
    EXPECT_EQ(form.m_modelOptions.subdivision, c.subdivisionUsed);
    EXPECT_EQ(form.m_modelOptions.modes, c.modesUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumbers,
    testing::Values(WholeCase{"lowest", 1, 1, 1, 1}, WholeCase{"highest", 64, 10, 64, 10},
                    WholeCase{"zero", 0, 0, 1, 1}, WholeCase{"above", 65, 11, 64, 10},
                    WholeCase{"negative", -7, -1, 1, 1}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

TEST_F(Options, TheoryOutsideTheEnumerationIsEulerBernoulli) {
    // The cast produces a value that no enumerator names.
    form.m_modelOptions.theory = static_cast<BeamTheory>(7);
    EXPECT_FALSE(CheckModelOptions(form.m_modelOptions, DiametersInUse(form)).theory);
    Read();
    EXPECT_EQ(form.m_modelOptions.theory, BeamTheory::EulerBernoulli);
    // The replacement comes before the decision on the path, so an invalid theory does not switch
    // the extended path on.
    EXPECT_FALSE(extended.inUse);
}

// The extended path is taken exactly when one normalised value is not the original model's.
struct InUseCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*edit)(ModelOptions&);
    bool inUse;
};

class InUse : public Options, public testing::WithParamInterface<InUseCase> {};

TEST_P(InUse, FollowsTheNormalisedValues) {
    GetParam().edit(form.m_modelOptions);
    Read();
    // Judged after normalisation, which is why the table also holds edits that leave the flag
    // false.
    EXPECT_EQ(extended.inUse, GetParam().inUse);
}

// One row for each option that can switch the path, plus rows that must not. The material name is
// only a label and does not count, whereas a radial stiffness as small as 1e-9 does, since there
// is no threshold.
INSTANTIATE_TEST_SUITE_P(
    Cases, InUse,
    testing::Values(
        InUseCase{"defaults", [](ModelOptions&) {}, false},
        InUseCase{"other_spellings",
                  [](ModelOptions& o) {
                      // The same values in other spellings: 2.1e5 is 210000, .3 is 0.30 and an
                      // empty stiffness is 0. A comparison of texts would wrongly report a change.
                      o.youngsModulusText = "2.1e5";
                      o.densityText = " 7850";
                      o.poissonRatioText = ".3";
                      o.boreText[0] = "0";
                      o.radialStiffnessText[0] = "";
                  },
                  false},
        InUseCase{"replaced_texts",
                  [](ModelOptions& o) {
                      // Each of these is rejected and falls back to its default; the bore of 99 mm
                      // does not fit into the 20 mm element.
                      o.youngsModulusText = "-1";
                      o.boreText[4] = "99";
                      o.tiltingStiffnessText[3] = "-5";
                  },
                  false},
        InUseCase{"material_name_only", [](ModelOptions& o) { o.materialName = "Aluminium"; },
                  false},
        InUseCase{"timoshenko", [](ModelOptions& o) { o.theory = BeamTheory::Timoshenko; }, true},
        InUseCase{"modulus", [](ModelOptions& o) { o.youngsModulusText = "200000"; }, true},
        InUseCase{"density", [](ModelOptions& o) { o.densityText = "7900"; }, true},
        InUseCase{"poisson", [](ModelOptions& o) { o.poissonRatioText = "0.33"; }, true},
        InUseCase{"bore", [](ModelOptions& o) { o.boreText[9] = "5"; }, true},
        InUseCase{"radial", [](ModelOptions& o) { o.radialStiffnessText[10] = "1e-9"; }, true},
        InUseCase{"tilting", [](ModelOptions& o) { o.tiltingStiffnessText[0] = "3"; }, true},
        InUseCase{"polar_inertia", [](ModelOptions& o) { o.polarInertiaText[5] = "0.1"; }, true},
        InUseCase{"subdivision", [](ModelOptions& o) { o.subdivision = 2; }, true},
        InUseCase{"modes", [](ModelOptions& o) { o.modes = 10; }, true}),
    [](const testing::TestParamInfo<InUseCase>& info) { return std::string(info.param.name); });

// The physical rule: deflection restrained at two nodes, or at one with a slope anywhere.
struct HoldCase {
    const char* name;
    // Codes per node as in the form: 1 holds the deflection, 2 the slope, 3 both, and 0 or -1
    // nothing.
    std::array<int, 11> choice;
    int radialNode;   // -1: no radial spring
    int tiltingNode;  // -1: no tilting spring
    bool held;
};

// No node is held by a support, so whatever holds the shaft in a row using this has to come from
// its springs.
constexpr std::array<int, 11> none{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class ShaftHold : public Options, public testing::WithParamInterface<HoldCase> {};

TEST_P(ShaftHold, PhysicalRule) {
    const HoldCase& c = GetParam();
    // The empty braces set all eleven stiffnesses to zero; without them the values would be
    // indeterminate.
    std::array<double, 11> radial{}, tilting{};
    // A tiny stiffness is enough: the rule asks whether a spring exists, not how stiff it is.
    if (c.radialNode >= 0) radial[c.radialNode] = 1e-3;
    if (c.tiltingNode >= 0) tilting[c.tiltingNode] = 1e-3;
    EXPECT_EQ(SupportsHoldShaft(c.choice, radial, tilting), c.held);
}

// On the extended path the run keeps what the physical rule accepts and replaces the rest by
// the start-up arrangement, as the original rule does.
TEST_P(ShaftHold, DecidesTheRunsSupportsOnTheExtendedPath) {
    const HoldCase& c = GetParam();
    form.m_supportChoice.assign(c.choice.begin(), c.choice.end());
    // Puts the extended path in use even for rows without a spring. Without it the original rule
    // would judge those rows, and it rejects the pinned and guided shaft.
    form.m_modelOptions.modes = 4;
    if (c.radialNode >= 0) form.m_modelOptions.radialStiffnessText[c.radialNode] = "0.001";
    if (c.tiltingNode >= 0) form.m_modelOptions.tiltingStiffnessText[c.tiltingNode] = "0.001";
    // Asked before the run, because Read may replace the choices that are being judged.
    EXPECT_EQ(CheckInputs(form).supports, c.held);
    Read();
    // Stops here if the original path was taken, since the comparison below would then test the
    // other rule.
    ASSERT_TRUE(extended.inUse);
    EXPECT_EQ(form.m_supportChoice, c.held ? std::vector<int>(c.choice.begin(), c.choice.end())
                                          : DefaultSupportChoice(10));
}

// A spring on a node whose deflection is already held adds no second node, so a bearing and a
// radial spring both at node 0 fail. A tilting spring may share the bearing's node, because it
// restrains the slope. Slopes alone never suffice, however many there are.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaftHold,
    testing::Values(
        HoldCase{"two_bearings", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -1, -1, true},
        HoldCase{"one_fixed_end", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, -1, true},
        HoldCase{"pinned_guided", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, -1, -1, true},
        HoldCase{"springs_alone", none, 0, -1, false},
        HoldCase{"radial_and_bearing", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0, -1, true},
        HoldCase{"radial_and_tilting", none, 3, 8, true},
        HoldCase{"bearing_and_tilting", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, 1, true},
        HoldCase{"spring_on_held_node", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, -1, false},
        HoldCase{"slopes_only", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}, -1, 4, false},
        HoldCase{"one_bearing", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, -1, -1, false},
        HoldCase{"no_buttons", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1, -1, false}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// The springs themselves put the extended path in use, so no other option is needed. The choices
// must stay at 0, where a replacement would put 1 at both ends.
TEST_F(Options, TwoRadialSpringsAloneHoldTheShaft) {
    form.m_supportChoice.assign(none.begin(), none.end());
    form.m_modelOptions.radialStiffnessText[0] = "100";
    form.m_modelOptions.radialStiffnessText[10] = "100";
    Read();
    EXPECT_EQ(form.m_supportChoice, std::vector<int>(none.begin(), none.end()));
}

// The original model's rule stays where no option is in use: a pinned-guided shaft is replaced.
TEST_F(Options, OriginalPathKeepsTheOriginalRule) {
    // The same choices as the row pinned_guided above, which the physical rule accepts.
    const std::array<int, 11> pinnedGuided{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    form.m_supportChoice.assign(pinnedGuided.begin(), pinnedGuided.end());
    EXPECT_FALSE(CheckInputs(form).supports);
    Read();
    // Makes sure that the original rule was the one that decided.
    EXPECT_FALSE(extended.inUse);
    EXPECT_EQ(form.m_supportChoice, DefaultSupportChoice(10));
}

TEST_F(Options, DefaultsWriteBackUnchanged) {
    // Default-constructed options already have the normalised spelling, so unlike the padded
    // lengths they come through the first run unchanged.
    const ModelOptions defaults;
    Read();
    EXPECT_EQ(form.m_modelOptions, defaults);
    // Both paths start from the same material; otherwise switching on an unrelated option would
    // also change stiffness or mass.
    EXPECT_EQ(extended.youngsModulus, model.youngsModulus);
    EXPECT_EQ(extended.density, model.density);
}

// The speeds' rules: each text as typed, the texts written back, the range used and the verdicts
// of CheckSpeedOptions, with a highest frequency at rest of 100 Hz (default end 7200 1/min).
struct SpeedCase {
    const char* name;
    // The options as typed, followed by the texts expected after the run and the range it uses.
    SpeedOptions typed;
    SpeedOptions shown;
    SpeedRange used;
    // The operating range has one flag for its two ends, so a row does not say which of them was
    // rejected.
    bool fromKept, toKept, operatingKept;
    // Defaults to true, so only rows with a rejected margin need to name it.
    bool marginKept = true;
};

SpeedOptions Speeds(const char* from, const char* to, int count, const char* opFrom,
                    const char* opTo, const char* margin) {
    // Fills the members by position; reordering the members of SpeedOptions would mix up the texts
    // without a compile error.
    return {from, to, count, opFrom, opTo, margin};
}
// The defaults describe a row without an operating range: its speeds are 0 and the margin is 15
// percent.
SpeedRange Range(double from, double to, int count, bool operating = false, double opFrom = 0,
                 double opTo = 0, double margin = 15) {
    return {from, to, count, operating, opFrom, opTo, margin};
}

class SpeedRules : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedRules, ReadWriteBackAndJudge) {
    const SpeedCase& c = GetParam();
    // Works on a copy, because the test parameter is constant and ReadSpeedOptions rewrites the
    // texts.
    SpeedOptions options = c.typed;
    const SpeedOptionsAcceptance verdict = CheckSpeedOptions(options);
    EXPECT_EQ(verdict.from, c.fromKept);
    EXPECT_EQ(verdict.to, c.toKept);
    EXPECT_EQ(verdict.operatingFrom && verdict.operatingTo, c.operatingKept);
    EXPECT_EQ(verdict.margin, c.marginKept);
    SpeedRange range;
    // At 100 Hz the default end is 7200 1/min, which is 1.2 times the 6000 1/min that 100 Hz
    // corresponds to.
    ReadSpeedOptions(options, 100.0, range);
    EXPECT_EQ(options, c.shown);
    EXPECT_EQ(range.fromRpm, c.used.fromRpm);
    EXPECT_EQ(range.toRpm, c.used.toRpm);
    EXPECT_EQ(range.count, c.used.count);
    EXPECT_EQ(range.hasOperatingRange, c.used.hasOperatingRange);
    EXPECT_EQ(range.operatingFromRpm, c.used.operatingFromRpm);
    EXPECT_EQ(range.operatingToRpm, c.used.operatingToRpm);
    EXPECT_EQ(range.marginPercent, c.used.marginPercent);
    // Written back, the texts read as the same speeds and stay as they are.
    SpeedRange again;
    const SpeedOptions written = options;
    ReadSpeedOptions(options, 100.0, again);
    EXPECT_EQ(options, written);
    // Matters most where the end text stays blank: the second read has to arrive at the same
    // default end again.
    EXPECT_EQ(again.toRpm, range.toRpm);
}

// An end that is not above the start is blanked and the default end used. A start of 9000 without
// an end lies beyond 7200 and falls back to 0, yet its verdict stays true, because
// CheckSpeedOptions is not given the frequency. One operating speed alone is accepted but forms no
// range. A blank start is marked as replaced, while a blank end simply asks for the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedRules,
    testing::Values(
        SpeedCase{"defaults", Speeds("0.00", "", 201, "", "", "15.00"),
                  Speeds("0.00", "", 201, "", "", "15.00"), Range(0, 7200, 201), true, true, true},
        SpeedCase{"typed_range", Speeds("500", "9000", 2, "2900", "3100", "20"),
                  Speeds("500.00", "9000.00", 2, "2900.00", "3100.00", "20.00"),
                  Range(500, 9000, 2, true, 2900, 3100, 20), true, true, true},
        SpeedCase{"single_operating_speed", Speeds("0", "", 201, "3000", "3000", "10.5"),
                  Speeds("0.00", "", 201, "3000.00", "3000.00", "10.50"),
                  Range(0, 7200, 201, true, 3000, 3000, 10.5), true, true, true},
        SpeedCase{"end_not_above_start", Speeds("1000", "1000", 201, "", "", "15"),
                  Speeds("1000.00", "", 201, "", "", "15.00"), Range(1000, 7200, 201), true, false,
                  true},
        SpeedCase{"start_beyond_default_end", Speeds("9000", "", 201, "", "", "15"),
                  Speeds("0.00", "", 201, "", "", "15.00"), Range(0, 7200, 201), true, true, true},
        SpeedCase{"negative_start", Speeds("-5", "abc", 201, "", "", "15"),
                  Speeds("0.00", "", 201, "", "", "15.00"), Range(0, 7200, 201), false, false,
                  true},
        SpeedCase{"count_held", Speeds("0", "", 5000, "", "", "15"),
                  Speeds("0.00", "", 2000, "", "", "15.00"), Range(0, 7200, 2000), true, true,
                  true},
        SpeedCase{"operating_end_below_start", Speeds("0", "", 201, "3000", "2000", "15"),
                  Speeds("0.00", "", 201, "3000.00", "", "15.00"), Range(0, 7200, 201), true, true,
                  false},
        SpeedCase{"operating_one_end", Speeds("0", "", 201, "", "2000", "15"),
                  Speeds("0.00", "", 201, "", "2000.00", "15.00"), Range(0, 7200, 201), true, true,
                  true},
        SpeedCase{"operating_negative", Speeds("0", "", 201, "-1", "2000", "15"),
                  Speeds("0.00", "", 201, "", "2000.00", "15.00"), Range(0, 7200, 201), true, true,
                  false},
        SpeedCase{"margin_negative", Speeds("0", "", 201, "", "", "-3"),
                  Speeds("0.00", "", 201, "", "", "15.00"), Range(0, 7200, 201), true, true, true,
                  false},
        // A text that is no number at all is no margin of 0 % (which every rotor keeps): the
        // default, marked; a 0 typed as a number stays.
        SpeedCase{"margin_not_a_number", Speeds("0", "", 201, "2900", "3100", "abc"),
                  Speeds("0.00", "", 201, "2900.00", "3100.00", "15.00"),
                  Range(0, 7200, 201, true, 2900, 3100, 15), true, true, true, false},
        SpeedCase{"margin_blank", Speeds("0", "", 201, "2900", "3100", " "),
                  Speeds("0.00", "", 201, "2900.00", "3100.00", "15.00"),
                  Range(0, 7200, 201, true, 2900, 3100, 15), true, true, true, false},
        SpeedCase{"margin_zero_typed", Speeds("0", "", 201, "2900", "3100", "0"),
                  Speeds("0.00", "", 201, "2900.00", "3100.00", "0.00"),
                  Range(0, 7200, 201, true, 2900, 3100, 0), true, true, true},
        SpeedCase{"speeds_not_numbers", Speeds("abc", "x", 201, "abc", "3100", "15"),
                  Speeds("0.00", "", 201, "", "3100.00", "15.00"), Range(0, 7200, 201), false,
                  false, false},
        SpeedCase{"start_blank", Speeds("", "", 201, "", "", "15"),
                  Speeds("0.00", "", 201, "", "", "15.00"), Range(0, 7200, 201), false, true, true},
        SpeedCase{"margin_fraction", Speeds("0", "", 201, "", "", "12.125"),
                  Speeds("0.00", "", 201, "", "", "12.125"),
                  Range(0, 7200, 201, false, 0, 0, 12.125), true, true, true}),
    [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST(SpeedRules, WithoutAFrequencyAtRestTheDefaultRangeIsEmpty) {
    SpeedOptions options;
    SpeedRange range;
    ReadSpeedOptions(options, 0.0, range);
    // With 0 Hz the default end is not above the start at 0, so there is nothing to step through.
    EXPECT_EQ(range.count, 0);
    // A typed end does not depend on the frequency, so the same options now give a usable range.
    options.toText = "5000";
    ReadSpeedOptions(options, 0.0, range);
    // The count is still 201, which shows that the empty range before did not write its 0 back
    // into the options.
    EXPECT_EQ(range.count, 201);
    EXPECT_EQ(range.toRpm, 5000);
}

}  // namespace
}  // namespace torvanel
