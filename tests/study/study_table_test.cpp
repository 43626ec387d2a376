/*
 * Pins the exact text that StudyCsv and StudyPointSummary produce from hand-filled StudyPoints, so
 * a change of number format, column order or line ending fails here. One CSV test compares the
 * whole table. The other two search for rows, starting each pattern with the preceding line break
 * so that it matches only from the start of a row. Members a test leaves unset show up as 0.
 */
#include "study/study_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace torvanel {
namespace {

// Critical speeds are the frequencies times 60: 40.5 Hz gives 2430 and 1/3 Hz gives 20. The value
// -2.5e-7 must come out without an exponent, while fieldText is copied even where it reads 0.00.
TEST(StudyCsv, WritesTheHeaderAndOneRowPerPointInShortestForm) {
    StudyPoint first;
    first.value = 0.1;
    first.fieldText = "0.10";
    first.modeCount = 3;
    first.frequencyHz = {40.5, 163.25, 1.0 / 3};
    first.iterationCount = {7, 10, 14};
    StudyPoint second;
    second.value = -2.5e-7;
    second.fieldText = "0.00";
    second.modeCount = 3;
    second.frequencyHz = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1000.5};
    second.iterationCount = {100, 100, 3};

    EXPECT_EQ(StudyCsv({first, second}),
              "value,fieldText,frequency1Hz,frequency2Hz,frequency3Hz,criticalSpeed1Rpm,"
              "criticalSpeed2Rpm,criticalSpeed3Rpm,iterations1,iterations2,iterations3\r\n"
              "0.1,0.10,40.5,163.25,0.3333333333333333,2430,9795,20,7,10,14\r\n"
              "-0.00000025,0.00,nan,inf,1000.5,nan,inf,60030,100,100,3\r\n");
}

// The arithmetic that gives up on a point may leave a not-a-number with its sign set, which the
// standard library writes "-nan"; a reader that knows "nan" would take that for text.
TEST(StudyCsv, ANotANumberIsNanWhateverItsSign) {
    StudyPoint point;
    point.fieldText = "20.00";
    point.modeCount = 3;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the not-a-number loses its sign; minus infinity keeps it, in the frequency and in the
    // speed derived from it.
    point.frequencyHz = {std::copysign(nan, -1.0), nan, -std::numeric_limits<double>::infinity()};
    const std::string csv = StudyCsv({point});
    EXPECT_NE(csv.find("\r\n0,20.00,nan,nan,-inf,nan,nan,-inf,0,0,0\r\n"), std::string::npos)
        << csv;
}

TEST(StudyCsv, QuotesATextThatHoldsACommaAQuoteOrALineBreak) {
    std::vector<StudyPoint> points(4);
    points[0].fieldText = "1,5";
    points[1].fieldText = "2\"";
    points[2].fieldText = "a\nb";
    points[3].fieldText = "plain";
    for (StudyPoint& p : points) p.modeCount = 3;
    const std::string csv = StudyCsv(points);
    // A quote inside a quoted field is doubled, so 2" becomes "2""", and a line break stays as it
    // is between the quotes.
    EXPECT_NE(csv.find("\r\n0,\"1,5\",0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n0,\"2\"\"\",0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n0,\"a\nb\",0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n0,plain,0,"), std::string::npos) << csv;
}

// The speed comes from the unrounded frequency: 40.614 × 60 = 2436.84 prints as 2436.8, whereas
// 40.61 would give 2436.6. The exact tie 366.125 rounds up to 366.13.
TEST(StudyPointSummary, NamesTheValueAndEachModesFrequencyAndCriticalSpeed) {
    StudyPoint p;
    p.value = 0.05;
    p.modeCount = 3;
    p.frequencyHz = {40.614, 163.25, 366.125};
    EXPECT_EQ(StudyPointSummary({StudyMember::Inertia, 2, 0, 0.1, 3}, p),
              "Drehträgheit Knoten 2: 0.05 kg·m²\n"
              "1. Eigenfrequenz: 40.61 Hz = 2436.8 1/min\n"
              "2. Eigenfrequenz: 163.25 Hz = 9795.0 1/min\n"
              "3. Eigenfrequenz: 366.13 Hz = 21967.5 1/min");
}

}  // namespace
}  // namespace torvanel
