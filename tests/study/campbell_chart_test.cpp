// The Campbell chart's drawing operations: line styles by whirl, interruptions, the operating
// band with its margin, the critical speeds' labels.

#include "study/campbell_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace torvanel {
namespace {

// Speeds 0 … 6000 1/min in 13 steps; mode 1 forward rising, mode 2 backward falling with a gap,
// an operating range of 2000 … 3000 1/min with 20 % margin and a critical speed at 4000 1/min.
CampbellDiagram Diagram() {
    CampbellDiagram d;
    d.range = {0, 6000, 13, true, 2000, 3000, 20};
    for (int i = 0; i < 13; ++i) d.speedRpm.push_back(500.0 * i);
    CampbellLine forward{1, Whirl::Forward, {}};
    CampbellLine backward{2, Whirl::Backward, {}};
    for (int i = 0; i < 13; ++i) {
        forward.frequencyHz.push_back(50 + 2.0 * i);
        backward.frequencyHz.push_back(i == 6 ? NAN : 120 - 3.0 * i);
    }
    d.lines = {forward, backward};
    CriticalSpeed c;
    c.mode = 1;
    c.whirl = Whirl::Forward;
    c.speedRpm = 4000;
    c.frequencyHz = 4000.0 / 60;
    d.criticalSpeeds = {c};
    return d;
}

std::vector<PageLine> LinesOf(const ResultPage& page, Rgb color) {
    std::vector<PageLine> lines;
    for (const PagePrimitive& op : page.ops)
        if (const auto* l = std::get_if<PageLine>(&op); l && l->color == color) lines.push_back(*l);
    return lines;
}

// Pieces that do not continue where the previous one ended.
int Gaps(const std::vector<PageLine>& lines) {
    int gaps = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        gaps += lines[i].x1 != lines[i - 1].x2 || lines[i].y1 != lines[i - 1].y2;
    return gaps;
}

bool HasText(const ResultPage& page, const std::string& text) {
    for (const PagePrimitive& op : page.ops)
        if (const auto* t = std::get_if<PageText>(&op); t && t->text == text) return true;
    return false;
}

TEST(CampbellChart, ForwardSolidBackwardDashedAndInterrupted) {
    const CampbellChart chart = BuildCampbellChart(Diagram());
    EXPECT_EQ(chart.page.width, studyChartWidth);
    EXPECT_EQ(chart.page.title, "Torvanel – Campbell-Diagramm");
    // The legend draws two short strokes per mode; the rest is the line itself.
    std::vector<PageLine> blue = LinesOf(chart.page, campbellModeColors[0]);
    std::vector<PageLine> red = LinesOf(chart.page, campbellModeColors[1]);
    ASSERT_GE(blue.size(), 3u);
    ASSERT_GE(red.size(), 3u);
    blue.resize(blue.size() - 2);
    red.resize(red.size() - 2);
    EXPECT_EQ(Gaps(blue), 0);
    // Dashed: every dash is a piece of its own, about 12 pixels apart along the line.
    EXPECT_GT(Gaps(red), 20);
    // Nothing is drawn across the missing frequency at 3000 1/min.
    const int missing = ChartX(chart.frame, 3000);
    for (const PageLine& l : red)
        EXPECT_FALSE(std::min(l.x1, l.x2) < missing && std::max(l.x1, l.x2) > missing);
}

TEST(CampbellChart, OperatingBandMarginAndCriticalSpeedLabel) {
    const CampbellChart chart = BuildCampbellChart(Diagram());
    std::vector<PageRect> bands;
    for (const PagePrimitive& op : chart.page.ops)
        if (const auto* r = std::get_if<PageRect>(&op); r && r->brush != Rgb{255, 255, 255})
            bands.push_back(*r);
    // Margin band (1600 … 3600 1/min), operating band (2000 … 3000), the critical speed's mark,
    // the legend's swatch.
    ASSERT_GE(bands.size(), 3u);
    const auto near = [&](int x, double rpm) {
        return std::abs(x - ChartX(chart.frame, rpm)) <= 1;
    };
    EXPECT_TRUE(near(bands[0].x1, 1600) && near(bands[0].x2, 3600));
    EXPECT_TRUE(near(bands[1].x1, 2000) && near(bands[1].x2, 3000));
    EXPECT_TRUE(HasText(chart.page, "4000 1/min Gleichlauf"));
    EXPECT_TRUE(HasText(chart.page, "Betriebsbereich"));
    EXPECT_TRUE(HasText(chart.page, "Drehzahl [1/min]"));

    // A forward line that meets the running speed above the range does so off the chart: no
    // mark, no label.
    CampbellDiagram above = Diagram();
    CriticalSpeed high = above.criticalSpeeds[0];
    high.speedRpm = 7000;
    high.frequencyHz = 7000.0 / 60;
    high.aboveRange = true;
    above.criticalSpeeds.push_back(high);
    const CampbellChart aboveChart = BuildCampbellChart(above);
    EXPECT_TRUE(HasText(aboveChart.page, "4000 1/min Gleichlauf"));
    EXPECT_FALSE(HasText(aboveChart.page, "7000 1/min Gleichlauf"));

    CampbellDiagram empty = Diagram();
    empty.lines.clear();
    empty.criticalSpeeds.clear();
    EXPECT_TRUE(HasText(BuildCampbellChart(empty).page, "keine Eigenformen"));
    EXPECT_EQ(NearestSpeedIndex(Diagram(), chart.frame, ChartX(chart.frame, 2600)), 5);
}

}  // namespace
}  // namespace torvanel
