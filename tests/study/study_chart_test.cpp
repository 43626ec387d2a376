#include "study/study_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "render/result_canvas.h"

namespace torvanel {
namespace {

constexpr Rgb blue{0, 0, 255};
constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 128, 0};
constexpr Rgb markGrey{96, 96, 96};

struct Tick {
    const char* name;
    double lo, hi;
    int target;
    TickSpan span;
    std::vector<const char*> labels;
};

class RoundTickValues : public testing::TestWithParam<Tick> {};

TEST_P(RoundTickValues, AreRoundAndReadBackAsTheirLabels) {
    const Tick& c = GetParam();
    const AxisTicks ticks = RoundTicks(c.lo, c.hi, c.target, c.span);
    ASSERT_EQ(ticks.labels.size(), c.labels.size());
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
        EXPECT_EQ(ticks.labels[k], c.labels[k]);
        // The value is the double nearest the decimal, not an accumulated k · step (which
        // gives 0.30000000000000004 for the third of 0.1).
        EXPECT_EQ(ticks.values[k], ReadNumber(c.labels[k])) << c.labels[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTickValues,
    testing::Values(
        Tick{"hz_covering", 0, 366.2, 6, TickSpan::Covering, {"0", "100", "200", "300", "400"}},
        Tick{"mm_inside",
             20,
             60,
             8,
             TickSpan::Inside,
             {"20", "25", "30", "35", "40", "45", "50", "55", "60"}},
        Tick{"tenths", 0.1, 0.3, 2, TickSpan::Inside, {"0.1", "0.2", "0.3"}},
        Tick{"hundredths",
             0,
             0.1,
             5,
             TickSpan::Inside,
             {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10"}},
        Tick{"two_and_a_half", 0, 10, 4, TickSpan::Inside, {"0.0", "2.5", "5.0", "7.5", "10.0"}},
        Tick{"negative", -1, 1, 4, TickSpan::Inside, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        Tick{"rpm_inside", 0, 21972, 5, TickSpan::Inside, {"0", "5000", "10000", "15000", "20000"}},
        Tick{"covering_both_ends", 13, 47, 3, TickSpan::Covering, {"0", "20", "40", "60"}},
        Tick{"large",
             0,
             1e7,
             5,
             TickSpan::Inside,
             {"0", "2000000", "4000000", "6000000", "8000000", "10000000"}},
        Tick{"small",
             0,
             4e-5,
             4,
             TickSpan::Inside,
             {"0", "0.00001", "0.00002", "0.00003", "0.00004"}},
        Tick{"huge", 0, 4e20, 4, TickSpan::Inside, {"0", "1e+20", "2e+20", "3e+20", "4e+20"}}),
    [](const testing::TestParamInfo<Tick>& info) { return info.param.name; });

// Diameter of element 3 from 0 to 10 mm in 11 points: f1 = 10·v, f2 = 100 + 5·v, f3 = 200 Hz.
// On the 1024 × 640 chart that puts the frame at x 60 … 964, y 48 … 592, the values 0 … 10
// across it and 0 … 200 Hz up it:
//   x = 60 + trunc(v · 904 / 10),  y = 592 − trunc(f · 544 / 200).
const StudyDefinition knownStudy{StudyMember::Diameter, 3, 0, 10, 11};

std::vector<StudyPoint> KnownPoints() {
    std::vector<StudyPoint> points;
    for (int i = 0; i <= 10; ++i) {
        StudyPoint p;
        p.value = i;
        p.modeCount = 3;
        p.frequencyHz = {10.0 * i, 100.0 + 5 * i, 200.0};
        points.push_back(p);
    }
    return points;
}

std::vector<PageLine> LinesIn(const ResultPage& page, Rgb color) {
    std::vector<PageLine> lines;
    for (const PagePrimitive& op : page.ops) {
        if (const auto* l = std::get_if<PageLine>(&op); l != nullptr && l->color == color) {
            lines.push_back(*l);
        }
    }
    return lines;
}

const PageText* TextOf(const ResultPage& page, const std::string& text) {
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op); t != nullptr && t->text == text) return t;
    }
    return nullptr;
}

// The curve's lines must join end to start; returns their vertices.
std::vector<std::pair<int, int>> Polyline(const std::vector<PageLine>& lines) {
    std::vector<std::pair<int, int>> vertices;
    for (const PageLine& l : lines) {
        if (vertices.empty()) {
            vertices.emplace_back(l.x1, l.y1);
        } else {
            EXPECT_EQ(vertices.back(), std::make_pair(l.x1, l.y1)) << "curve broken";
        }
        vertices.emplace_back(l.x2, l.y2);
    }
    return vertices;
}

TEST(StudyChartCurves, AreDrawnInTheResultPagesModeColours) {
    const ResultCanvas canvas;
    EXPECT_EQ(studyModeColors[0], canvas.bluePen.color);
    EXPECT_EQ(studyModeColors[1], canvas.redPen.color);
    EXPECT_EQ(studyModeColors[2], canvas.greenPen.color);
    EXPECT_EQ(studyModeColors[0], blue);
    EXPECT_EQ(studyModeColors[2], green);
}

// The critical speed map: stiffness over seven decades, one point per decade. Equal ratios lie
// equally far apart, the grid and the labels stand at the powers of ten, and a pixel column
// maps back to the value of its point.
TEST(StudyChartCurves, ALogarithmicStudyHasALogarithmicValueAxis) {
    const StudyDefinition map{StudyMember::RadialStiffness, 1, 10, 1e7, 7, true};
    std::vector<StudyPoint> points;
    for (int i = 0; i < 7; ++i) {
        StudyPoint p;
        p.value = StudyValue(map, i);
        p.modeCount = 1;
        p.frequencyHz[0] = 10.0 * i;
        points.push_back(p);
    }
    const StudyChart chart = BuildStudyChart(map, points, 1000.0);
    EXPECT_TRUE(chart.frame.logarithmic);
    std::vector<int> xs;
    for (const StudyPoint& p : points) xs.push_back(ChartX(chart.frame, p.value));
    EXPECT_EQ(xs.front(), chart.frame.left);
    EXPECT_EQ(xs.back(), chart.frame.right);
    for (std::size_t i = 1; i < xs.size(); ++i) {
        EXPECT_NEAR(xs[i] - xs[i - 1], (chart.frame.right - chart.frame.left) / 6.0, 1.0) << i;
        EXPECT_EQ(NearestPointIndex(points, chart.frame, xs[i]), static_cast<int>(i));
    }
    for (const char* label : {"10", "100", "1000", "10000", "100000", "1000000", "10000000"}) {
        EXPECT_NE(TextOf(chart.page, label), nullptr) << label;
    }
    EXPECT_NE(TextOf(chart.page, "Radialsteifigkeit Knoten 1 [N/mm]"), nullptr);
    // Only the first mode is there: one curve of six segments and its legend swatch.
    EXPECT_EQ(LinesIn(chart.page, blue).size(), 6u + 2u);
    EXPECT_EQ(LinesIn(chart.page, red).size(), 2u);

    const AxisTicks narrow = LogTicks(3, 40);
    EXPECT_EQ(narrow.values, (std::vector<double>{5, 10, 20}));
}

TEST(StudyChartCurves, PassThroughEveryPointAtItsPixel) {
    const StudyChart chart = BuildStudyChart(knownStudy, KnownPoints(), std::nullopt);
    EXPECT_EQ(chart.page.width, 1024);
    EXPECT_EQ(chart.page.height, 640);
    EXPECT_EQ(chart.frame.left, 60);
    EXPECT_EQ(chart.frame.right, 964);
    EXPECT_EQ(chart.frame.top, 48);
    EXPECT_EQ(chart.frame.bottom, 592);

    using V = std::vector<std::pair<int, int>>;
    const int xs[] = {60, 150, 240, 331, 421, 512, 602, 692, 783, 873, 964};
    V blue1, red2, green3;
    for (int i = 0; i <= 10; ++i) {
        const int x = xs[i];
        blue1.emplace_back(x, 592 - static_cast<int>(10.0 * i * 544 / 200));
        red2.emplace_back(x, 592 - static_cast<int>((100.0 + 5 * i) * 544 / 200));
        green3.emplace_back(x, 48);
    }
    EXPECT_EQ(blue1[1], std::make_pair(150, 565));
    EXPECT_EQ(red2[10], std::make_pair(964, 184));
    // Ten segments per curve, then the legend's swatch of two short lines in the same colour.
    const std::pair<Rgb, const V*> curves[] = {{blue, &blue1}, {red, &red2}, {green, &green3}};
    for (const auto& [color, expected] : curves) {
        const std::vector<PageLine> lines = LinesIn(chart.page, color);
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(Polyline({lines.begin(), lines.begin() + 10}), *expected);
    }
}

TEST(StudyChartCurves, AFallingStudyRunsFromRightToLeftOnARisingAxis) {
    const StudyDefinition falling{StudyMember::Diameter, 3, 10, 0, 11};
    std::vector<StudyPoint> points = KnownPoints();
    std::reverse(points.begin(), points.end());
    const StudyChart chart = BuildStudyChart(falling, points, std::nullopt);
    EXPECT_EQ(chart.frame.xMin, 0.0);
    EXPECT_EQ(chart.frame.xMax, 10.0);
    const std::vector<PageLine> curve = LinesIn(chart.page, blue);
    ASSERT_FALSE(curve.empty());
    EXPECT_EQ(curve.front().x1, 964);
    EXPECT_EQ(curve.front().y1, 320);
    EXPECT_EQ(curve[9].x2, 60);
    EXPECT_EQ(curve[9].y2, 592);
}

TEST(StudyChartCurves, AFrequencyThatIsNotFiniteInterruptsItsCurve) {
    std::vector<StudyPoint> points = KnownPoints();
    points[5].frequencyHz[0] = std::numeric_limits<double>::quiet_NaN();
    const StudyChart chart = BuildStudyChart(knownStudy, points, std::nullopt);
    std::vector<PageLine> curve = LinesIn(chart.page, blue);
    curve.resize(8);  // the legend's swatches follow
    for (const PageLine& l : curve) {
        EXPECT_NE(l.x1, 512);
        EXPECT_NE(l.x2, 512);
    }
    EXPECT_EQ(curve[3].x2, 421);  // point 4 ends the first part
    EXPECT_EQ(curve[4].x1, 602);  // point 6 starts the second
}

TEST(StudyChartCurves, ADenseStudyDrawsAboutOneSegmentPerPixelStep) {
    const StudyDefinition dense{StudyMember::Mass, 6, 0, 10, 100000};
    std::vector<StudyPoint> points(100000);
    for (int i = 0; i < 100000; ++i) {
        const double v = StudyValue(dense, i);
        points[static_cast<std::size_t>(i)].value = v;
        points[static_cast<std::size_t>(i)].modeCount = 3;
        points[static_cast<std::size_t>(i)].frequencyHz = {10 * v, 100 + 5 * v, 200};
    }
    const StudyChart chart = BuildStudyChart(dense, points, std::nullopt);
    const std::vector<PageLine> curve = LinesIn(chart.page, blue);
    // At most one segment per column plus one per row the curve climbs, and the two legend lines.
    EXPECT_LE(curve.size(), 904u + 272u + 2u);
    EXPECT_EQ(curve.front().x1, 60);
    EXPECT_EQ(curve.front().y1, 592);
    const std::vector<PageLine> body(curve.begin(), curve.end() - 2);
    EXPECT_EQ(Polyline(body).back(), std::make_pair(964, 320));
}

TEST(StudyChartAxes, LabelTheTicksInHzLeftAndPerMinuteRightAtTheSameHeights) {
    const StudyChart chart = BuildStudyChart(knownStudy, KnownPoints(), std::nullopt);
    // Hz: 0, 25, … 200 with the labels' middles on the ticks (text top 7 above).
    for (int hz = 0; hz <= 200; hz += 25) {
        const std::string label = std::to_string(hz);
        const int y = 592 - hz * 544 / 200;
        bool found = false;
        for (const PagePrimitive& op : chart.page.ops) {
            const auto* t = std::get_if<PageText>(&op);
            // Left of the frame and above the value axis' labels.
            if (t != nullptr && t->text == label && t->x < 60 && t->y < 592) {
                found = true;
                EXPECT_EQ(t->y, y - 7) << label;
                // Right-aligned against the tick: 7.2 pixels per glyph.
                EXPECT_EQ(t->x, 60 - 5 - 4 - static_cast<int>(label.size() * 7.2)) << label;
            }
        }
        EXPECT_TRUE(found) << label;
    }
    // 1/min: 0, 2000, … 12000; 6000/min is 100 Hz and sits at its height.
    for (int rpm = 0; rpm <= 12000; rpm += 2000) {
        const PageText* t = TextOf(chart.page, std::to_string(rpm));
        ASSERT_NE(t, nullptr) << rpm;
        if (rpm != 0) {
            EXPECT_EQ(t->x, 974) << rpm;
            EXPECT_EQ(t->y, 592 - static_cast<int>(rpm / 60.0 * 544 / 200) - 7) << rpm;
        }
    }
    EXPECT_EQ(TextOf(chart.page, "6000")->y, 313);
    EXPECT_EQ(TextOf(chart.page, "14000"), nullptr);
    // The varied value: 0, 2, … 10 below the frame, centred on their ticks.
    const PageText* ten = TextOf(chart.page, "10");
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(TextOf(chart.page, "8")->x, 60 + 723 - 3);
    EXPECT_EQ(TextOf(chart.page, "8")->y, 592 + 9);

    ASSERT_NE(TextOf(chart.page, "Durchmesser Element 3 [mm]"), nullptr);
    ASSERT_NE(TextOf(chart.page, "Eigenfrequenz [Hz]"), nullptr);
    ASSERT_NE(TextOf(chart.page, "kritische Drehzahl [1/min]"), nullptr);
    for (const char* legend : {"1. Eigenfrequenz", "2. Eigenfrequenz", "3. Eigenfrequenz"}) {
        EXPECT_NE(TextOf(chart.page, legend), nullptr) << legend;
    }
}

TEST(StudyChartMark, StandsAtTheDesignsValueOnlyInsideTheRange) {
    const StudyChart chart = BuildStudyChart(knownStudy, KnownPoints(), 4.0);
    const std::vector<PageLine> mark = LinesIn(chart.page, markGrey);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0], (PageLine{421, 49, 421, 592, markGrey}));
    const PageText* label = TextOf(chart.page, "Entwurf: 4");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, 425);
    // Drawn before the curves, so they stay visible where they cross it.
    std::size_t markAt = 0, firstCurve = 0;
    for (std::size_t i = 0; i < chart.page.ops.size(); ++i) {
        const auto* l = std::get_if<PageLine>(&chart.page.ops[i]);
        if (l == nullptr) continue;
        if (l->color == markGrey) markAt = i;
        if (l->color == blue && firstCurve == 0) firstCurve = i;
    }
    EXPECT_LT(markAt, firstCurve);

    // Near the right edge the label moves to the mark's left.
    const StudyChart right = BuildStudyChart(knownStudy, KnownPoints(), 9.9);
    EXPECT_LT(TextOf(right.page, "Entwurf: 9.9")->x, ChartX(right.frame, 9.9));

    for (double outside : {-0.5, 10.5}) {
        const StudyChart none = BuildStudyChart(knownStudy, KnownPoints(), outside);
        EXPECT_TRUE(LinesIn(none.page, markGrey).empty()) << outside;
    }
}

// Whether any curve line of the page passes through the box, sampled every quarter pixel.
bool CurveCrosses(const ResultPage& page, int left, int top, int right, int bottom) {
    for (const PagePrimitive& op : page.ops) {
        const auto* l = std::get_if<PageLine>(&op);
        if (l == nullptr || l->color == markGrey || l->color == Rgb{224, 224, 224} ||
            l->color == Rgb{0, 0, 0} || l->color == Rgb{255, 255, 255}) {
            continue;
        }
        const int steps = 4 * std::max(std::abs(l->x2 - l->x1), std::abs(l->y2 - l->y1)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double x = l->x1 + (l->x2 - l->x1) * double(k) / steps;
            const double y = l->y1 + (l->y2 - l->y1) * double(k) / steps;
            if (x >= left && x <= right && y >= top && y <= bottom) return true;
        }
    }
    return false;
}

// The label of the design's value stands where no curve passes, also where one runs along the
// top of the plot at the mark (f3 = 195 Hz lies at y = 62, through the label's first place),
// and where the curves cross the mark at every height right of it.
TEST(StudyChartMark, LabelStandsClearOfTheCurves) {
    struct Case {
        const char* name;
        double current;
        double f3;
    };
    for (const Case& c : {Case{"top", 4.0, 200.0}, Case{"along the top", 4.0, 195.0},
                          Case{"right edge", 9.9, 195.0}, Case{"left edge", 0.1, 195.0}}) {
        std::vector<StudyPoint> points = KnownPoints();
        for (StudyPoint& p : points) p.frequencyHz[2] = c.f3;
        // A steep second curve right at the mark.
        points[4].frequencyHz[1] = 10;
        points[5].frequencyHz[1] = 190;
        const StudyChart chart = BuildStudyChart(knownStudy, points, c.current);
        const std::string text = "Entwurf: " + ShortestText(c.current);
        const PageText* label = TextOf(chart.page, text);
        ASSERT_NE(label, nullptr) << c.name;
        const int width = static_cast<int>(text.size() * 0.6 * 12);
        EXPECT_FALSE(CurveCrosses(chart.page, label->x, label->y, label->x + width, label->y + 12))
            << c.name << ": label at " << label->x << "," << label->y;
        EXPECT_GT(label->y, chart.frame.top) << c.name;
        EXPECT_LT(label->y + 12, chart.frame.bottom) << c.name;
    }
}

// Points whose value the input rules replaced show the start-up value's results: their segments
// are grey and the legend says what grey means; without such points the legend has no entry.
TEST(StudyChartCurves, SegmentsAtReplacedValuesAreGreyWithALegendEntry) {
    constexpr Rgb replacedGrey{168, 168, 168};
    std::vector<StudyPoint> points = KnownPoints();
    const StudyChart plain = BuildStudyChart(knownStudy, points, std::nullopt);
    EXPECT_EQ(TextOf(plain.page, "Wert ersetzt"), nullptr);
    EXPECT_TRUE(LinesIn(plain.page, replacedGrey).empty());

    points[0].valueReplaced = true;  // 0 mm: the run used the start-up diameter
    const StudyChart marked = BuildStudyChart(knownStudy, points, std::nullopt);
    ASSERT_NE(TextOf(marked.page, "Wert ersetzt"), nullptr);
    // The first segment of each curve, and the legend's swatch of two lines.
    const std::vector<PageLine> grey = LinesIn(marked.page, replacedGrey);
    ASSERT_EQ(grey.size(), 3u + 2u);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(grey[static_cast<std::size_t>(m)].x1, 60) << m;
        EXPECT_EQ(grey[static_cast<std::size_t>(m)].x2, 150) << m;
    }
    // The rest of each curve keeps its colour: 9 of the 10 segments (f3 is one level line of
    // segments that all differ in x).
    EXPECT_EQ(LinesIn(marked.page, blue).size(), LinesIn(plain.page, blue).size() - 1);
}

// A study of critical speeds draws them as revolutions per second: its left axis says so, not
// "Eigenfrequenz".
TEST(StudyChartAxes, ACriticalSpeedStudyTitlesItsLeftAxisAsCriticalSpeeds) {
    StudyDefinition study = knownStudy;
    study.criticalSpeeds = true;
    std::vector<StudyPoint> points = KnownPoints();
    for (StudyPoint& p : points) {
        p.criticalSpeedCount = 3;
        for (int m = 0; m < 3; ++m) p.criticalSpeedRpm[m] = 60 * p.frequencyHz[m];
    }
    const StudyChart chart = BuildStudyChart(study, points, std::nullopt);
    EXPECT_NE(TextOf(chart.page, "kritische Drehzahl [Hz]"), nullptr);
    EXPECT_NE(TextOf(chart.page, "kritische Drehzahl [1/min]"), nullptr);
    EXPECT_EQ(TextOf(chart.page, "Eigenfrequenz [Hz]"), nullptr);
    EXPECT_NE(TextOf(chart.page, "1. krit. Drehzahl"), nullptr);
}

// From the window's narrowest chart to the exported file's, every text lies on the chart and clear
// of every other: the legend of four entries takes a second row where one is too narrow.
TEST(StudyChart, LegendAndTitlesStayOnTheChartAndApartAtEveryWidth) {
    StudyDefinition study = knownStudy;
    study.criticalSpeeds = true;
    std::vector<StudyPoint> points = KnownPoints();
    for (StudyPoint& p : points) {
        p.criticalSpeedCount = 3;
        for (int m = 0; m < 3; ++m) p.criticalSpeedRpm[m] = 60 * p.frequencyHz[m];
    }
    points[4].valueReplaced = true;
    for (const int width : {480, 560, 700, 1024}) {
        SCOPED_TRACE(width);
        const StudyChart chart = BuildStudyChart(study, points, 4.0, width, 320);
        struct Box {
            int x1, y1, x2, y2;
            std::string text;
        };
        std::vector<Box> boxes;
        for (const PagePrimitive& op : chart.page.ops)
            if (const auto* t = std::get_if<PageText>(&op))
                boxes.push_back(
                    {t->x, t->y, t->x + ChartTextWidth(t->text) + 1, t->y + 13, t->text});
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.x1 >= 0 && a.x2 <= width && a.y1 >= 0 && a.y2 <= 320) << a.text;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                    << a.text << " covers " << b.text;
            }
        }
        for (const char* name : {"1. krit. Drehzahl", "3. krit. Drehzahl", "Wert ersetzt"})
            EXPECT_NE(TextOf(chart.page, name), nullptr) << name;
    }
}

TEST(StudyChart, IsSmoothedAndTitledAfterTheField) {
    const StudyChart chart = BuildStudyChart(knownStudy, KnownPoints(), std::nullopt);
    EXPECT_TRUE(chart.page.antialiased);
    EXPECT_EQ(chart.page.title, "Torvanel – Parameterstudie Durchmesser Element 3");
}

TEST(StudyChartHover, FindsThePointNearestToAPixelColumn) {
    const std::vector<StudyPoint> points = KnownPoints();
    const StudyChart chart = BuildStudyChart(knownStudy, points, std::nullopt);
    EXPECT_EQ(NearestPointIndex(points, chart.frame, 0), 0);
    EXPECT_EQ(NearestPointIndex(points, chart.frame, 150), 1);
    EXPECT_EQ(NearestPointIndex(points, chart.frame, 150 + 44), 1);
    EXPECT_EQ(NearestPointIndex(points, chart.frame, 150 + 47), 2);
    EXPECT_EQ(NearestPointIndex(points, chart.frame, 2000), 10);
    EXPECT_EQ(NearestPointIndex({}, chart.frame, 150), -1);
}

}  // namespace
}  // namespace torvanel
