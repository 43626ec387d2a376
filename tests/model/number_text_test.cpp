/*
 * Pins down how numbers are turned into text and back: a reader that takes the longest number at
 * the start of a text, and writers for fixed decimals, plain decimals and padded integers. The
 * larger sets are tables of cases fed to one parameterized test each, while smaller ones loop over
 * a local table or check values directly. Reader and writers meet in the plain-number test, where
 * finite values must survive the round trip exactly. The tests share no state, so they can run in
 * any order.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace torvanel {
namespace {

// One text and the double it must read as. The name becomes part of the GoogleTest test name, so
// it must be unique in its list and hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    const char* text;
    double expected;
};

class ReadNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsLongestValidPrefix) {
    const ReadCase& c = GetParam();
    const double v = ReadNumber(c.text);
    // Exact: the reader must round correctly, like the C library in the "C" locale; the sign
    // check tells -0 from 0.
    EXPECT_EQ(v, c.expected) << "text \"" << c.text << "\"";
    EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << "text \"" << c.text << "\"";
}

// Expected where a text exceeds the range of double. Infinity equals itself, so the exact
// comparison works for it; a NaN expectation could never pass.
constexpr double inf = std::numeric_limits<double>::infinity();

// The number ends where the grammar stops fitting: "1e" falls back to 1 because no digit follows
// the e, and "0x1p3" gives the 0 before the x. D and d mark an exponent as E does, so "25D-1" is
// 25 × 10^-1 = 2.5. A text without a number gives 0, and so do "inf" and "nan".
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReadNumberTest,
    testing::Values(
        ReadCase{"plain", "250", 250.0}, ReadCase{"unit_suffix", "250mm", 250.0},
        ReadCase{"exponent", "2.5e2", 250.0}, ReadCase{"leading_blanks", "  250", 250.0},
        ReadCase{"tabs_and_breaks", "\t\n\v\f\r 7", 7.0}, ReadCase{"comma_is_no_point", "2,5", 2.0},
        ReadCase{"d_exponent", "1d1", 10.0}, ReadCase{"D_exponent_signed", "25D-1", 2.5},
        ReadCase{"E_exponent", "1E3", 1000.0}, ReadCase{"small", "0.01", 0.01},
        ReadCase{"small_accepted", "0.012", 0.012}, ReadCase{"zero", "0", 0.0},
        ReadCase{"negative", "-5", -5.0}, ReadCase{"negative_zero", "-0", -0.0},
        ReadCase{"letters", "abc", 0.0}, ReadCase{"empty", "", 0.0},
        ReadCase{"plus_sign", "+3e1", 30.0}, ReadCase{"overflow", "1e400", inf},
        ReadCase{"negative_overflow", "-1e400", -inf}, ReadCase{"underflow", "1e-400", 0.0},
        ReadCase{"leading_point", ".5", 0.5}, ReadCase{"trailing_point", "5.", 5.0},
        ReadCase{"point_alone", ".", 0.0}, ReadCase{"sign_alone", "-", 0.0},
        ReadCase{"incomplete_exponent", "1e", 1.0}, ReadCase{"exponent_sign_only", "1e+", 1.0},
        ReadCase{"exponent_then_text", "2e3x", 2000.0}, ReadCase{"second_point_ends", "1.2.3", 1.2},
        ReadCase{"infinity_not_read", "inf", 0.0}, ReadCase{"nan_not_read", "nan", 0.0},
        ReadCase{"hex_not_read", "0x1p3", 0.0}, ReadCase{"space_after_sign", "- 5", 0.0},
        ReadCase{"long_mantissa", "0.1000000000000000055511151231257827", 0.1},
        ReadCase{"huge_exponent_digits", "1e0000000000000000000002", 100.0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The width is a minimum: shorter texts get blanks on the left, longer ones are never cut, as
// 123456 in width 4 shows.
struct FormatCase {
    const char* name;
    double value;
    int width;
    int decimals;
    const char* expected;
};

class FormatFixedTest : public testing::TestWithParam<FormatCase> {};

// Two roundings follow each other: first to 17 significant digits, then half away from zero at the
// wanted decimal.
TEST_P(FormatFixedTest, RoundsHalfUpAfterSeventeenDigits) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.expected);
}

// The first rounding decides the near halves. The double for 100.005 lies just below it, but its
// 17 digits are 100.00500000000000, so the result is 100.01. The double for 9.995 still reads
// 9.9949999999999992 at 17 digits and becomes 9.99. A negative value that rounds to zero keeps its
// sign.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatFixedTest,
    testing::Values(FormatCase{"half_rounds_up", 0.125, 4, 2, "0.13"},
                    FormatCase{"above_half", 0.126, 4, 2, "0.13"},
                    FormatCase{"below_half", 0.124, 4, 2, "0.12"},
                    FormatCase{"hair_below_half", 100.005, 4, 2, "100.01"},
                    FormatCase{"negative_half", -0.125, 4, 2, "-0.13"},
                    FormatCase{"negative", -0.5, 4, 2, "-0.50"},
                    FormatCase{"negative_to_zero", -0.001, 4, 2, "-0.00"},
                    FormatCase{"negative_zero", -0.0, 4, 2, "-0.00"},
                    FormatCase{"zero_padded", 0.0, 7, 2, "   0.00"},
                    FormatCase{"startup_length", 100.0, 7, 2, " 100.00"},
                    FormatCase{"carry_into_new_digit", 0.995, 4, 2, "1.00"},
                    FormatCase{"seventeen_digits_below_half", 9.995, 4, 2, "9.99"},
                    FormatCase{"carry_through_nines", 999.999, 4, 2, "1000.00"},
                    FormatCase{"wider_than_field", 123456.0, 4, 2, "123456.00"},
                    FormatCase{"four_decimals", -0.5, 11, 4, "    -0.5000"},
                    FormatCase{"four_decimals_half", 0.00005, 11, 4, "     0.0001"},
                    FormatCase{"tiny", 1e-300, 8, 2, "    0.00"},
                    FormatCase{"millimetre_round_trip", 1000 * (0.001 * 0.012), 4, 2, "0.01"},
                    FormatCase{"inf", std::numeric_limits<double>::infinity(), 4, 2, " inf"},
                    FormatCase{"minus_inf", -std::numeric_limits<double>::infinity(), 7, 2,
                               "   -inf"},
                    FormatCase{"nan", std::numeric_limits<double>::quiet_NaN(), 2, 2, "nan"},
                    FormatCase{"frequency", 40.622577, 8, 2, "   40.62"},
                    FormatCase{"area", 314.15926535897933, 12, 2, "      314.16"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(FormatFixed, WritesTheWholeNumberWithZerosBeyondSeventeenDigits) {
    // The double nearest 1e200 is 9.9999999999999997e199: 200 digits, of which only the
    // first 17 come from the value.
    const std::string text = FormatFixed(1e200, 4, 2);
    // 200 digits, the point and two decimals. The assertion stops the test on a shorter text,
    // before substr could throw for a start past its end.
    ASSERT_EQ(text.size(), 200u + 3u);
    EXPECT_EQ(text.substr(0, 17), "99999999999999997");
    // 200 - 17 = 183 places are filled with zeros.
    EXPECT_EQ(text.substr(17), std::string(183, '0') + ".00");
}

// Plain decimals where they are short, the exponent only where they would be long; every text
// reads back as exactly its value.
TEST(PlainNumberText, WritesDecimalsAsPeopleDoWhereTheyFit) {
    struct Case {
        double value;
        const char* text;
    };
    // The cases fix plain decimals from 1e-7 up to 1e11 and the exponent form at 1.5e-12 and 1e20;
    // where between them the form changes is left open.
    for (const Case& c :
         {Case{1e5, "100000"}, Case{2e5, "200000"}, Case{102000, "102000"}, Case{6e-4, "0.0006"},
          Case{-6e-4, "-0.0006"}, Case{62.5, "62.5"}, Case{1e-7, "0.0000001"},
          Case{1e11, "100000000000"}, Case{0.1, "0.1"}, Case{1e20, "1e+20"},
          Case{1.5e-12, "1.5e-12"}, Case{123456789.125, "123456789.125"}, Case{-0.0, "-0"},
          Case{INFINITY, "inf"}}) {
        EXPECT_EQ(PlainNumberText(c.value), c.text) << c.text;
        // Infinity is written as "inf", which the reader takes as no number and turns into 0, so
        // only finite values can make the round trip.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(ReadNumber(PlainNumberText(c.value)), c.value) << c.text;
        }
    }
}

// What the reading leaves unread, for the marks of partly read fields: the rest after the
// number, without the blanks around it; all of a text without a number; nothing of one read whole.
TEST(UnreadText, IsWhatFollowsTheNumberRead) {
    // The flag separates a text without a number from one that reads as zero, since both have the
    // value 0.
    struct Case {
        const char* text;
        const char* unread;
        bool found;
    };
    // An incomplete exponent counts as unread: "1e" reads 1 and leaves "e". In "1d1" the d belongs
    // to the number, so nothing is left.
    for (const Case& c :
         {Case{"12,5", ",5", true}, Case{"250mm", "mm", true}, Case{" 250 mm ", "mm", true},
          Case{"1d1", "", true}, Case{" 7850\t", "", true}, Case{"1e", "e", true},
          Case{"1e+", "e+", true}, Case{"2.5e2x", "x", true}, Case{"-.5", "", true},
          Case{"abc", "abc", false}, Case{" . ", ".", false}, Case{"-", "-", false},
          Case{"", "", false}, Case{"   ", "", false}}) {
        EXPECT_EQ(UnreadText(c.text), c.unread) << '"' << c.text << '"';
        const NumberReading reading = ReadLeadingNumber(c.text);
        EXPECT_EQ(reading.found, c.found) << '"' << c.text << '"';
        // Both ways of reading must agree, also where no number is found.
        EXPECT_EQ(reading.value, ReadNumber(c.text)) << '"' << c.text << '"';
    }
}

// The sign counts towards the width: -1 in width 7 gets five blanks. A number longer than its
// width is written whole.
TEST(FormatInt, PadsLikePrintf) {
    EXPECT_EQ(FormatInt(1, 3), "  1");
    EXPECT_EQ(FormatInt(100, 3), "100");
    EXPECT_EQ(FormatInt(-1, 7), "     -1");
    EXPECT_EQ(FormatInt(12345, 3), "12345");
}

}  // namespace
}  // namespace torvanel
