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

// Ten modes, each forward and backward almost flat, and ten critical speeds on the 1× line one
// per cent apart: the most a legend and the labels have to hold.
CampbellDiagram Crowded() {
    CampbellDiagram d;
    d.range = {0, 30000, 101, true, 1500, 3000, 15};
    for (int i = 0; i < 101; ++i) d.speedRpm.push_back(300.0 * i);
    for (int mode = 1; mode <= 10; ++mode) {
        for (const Whirl whirl : {Whirl::Forward, Whirl::Backward}) {
            CampbellLine line{mode, whirl, {}};
            for (int i = 0; i < 101; ++i) {
                const double spread = (whirl == Whirl::Forward ? 1 : -1) * 1e-4 * i;
                line.frequencyHz.push_back(40.0 * mode * mode * (1 + spread));
            }
            d.lines.push_back(line);
        }
    }
    for (int k = 0; k < 10; ++k) {
        CriticalSpeed c;
        c.mode = 1 + k / 2;
        c.whirl = k % 2 == 0 ? Whirl::Backward : Whirl::Forward;
        c.speedRpm = 2400 * std::pow(1.01, k);
        c.frequencyHz = c.speedRpm / 60;
        d.criticalSpeeds.push_back(c);
    }
    return d;
}

// The chart's texts as the report measures them: 0.6 of the font's height a glyph, and 13 pixels
// a line (the report's line over its scale).
struct TextBox {
    int x1, y1, x2, y2;
    std::string text;
};
std::vector<TextBox> TextBoxes(const ResultPage& page) {
    std::vector<TextBox> boxes;
    for (const PagePrimitive& op : page.ops)
        if (const auto* t = std::get_if<PageText>(&op))
            boxes.push_back({t->x, t->y,
                             t->x + static_cast<int>(std::ceil(ChartTextWidth(t->text) + 0.5)),
                             t->y + 13, t->text});
    return boxes;
}

// At the report's size, the exported file's and the window's at 800 × 600 and 1366 × 768, every
// text of a crowded diagram lies on the chart and clear of every other; every mode is named in
// the legend and every critical speed labelled.
TEST(CampbellChart, CrowdedDiagramKeepsEveryTextOnTheChartAndApart) {
    struct Size {
        const char* name;
        int width, height;
    };
    for (const Size& size :
         {Size{"report", 700, 400}, Size{"file", 1024, 640}, Size{"window 800x600", 698, 308},
          Size{"window 1366x768", 1330, 480}, Size{"smallest view", 560, 320}}) {
        SCOPED_TRACE(size.name);
        const CampbellDiagram diagram = Crowded();
        const CampbellChart chart = BuildCampbellChart(diagram, size.width, size.height);
        const std::vector<TextBox> boxes = TextBoxes(chart.page);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const TextBox& a = boxes[i];
            EXPECT_TRUE(a.x1 >= 0 && a.y1 >= 0 && a.x2 <= size.width && a.y2 <= size.height)
                << a.text << " at " << a.x1 << ", " << a.y1;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const TextBox& b = boxes[j];
                EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
                    << a.text << " covers " << b.text;
            }
        }
        for (int mode = 1; mode <= 10; ++mode)
            EXPECT_TRUE(HasText(chart.page, std::to_string(mode) + ". Eigenform")) << mode;
        for (const CriticalSpeed& c : diagram.criticalSpeeds) {
            const std::string label = std::to_string(static_cast<int>(std::lround(c.speedRpm))) +
                                      " 1/min " +
                                      (c.whirl == Whirl::Forward ? "Gleichlauf" : "Gegenlauf");
            EXPECT_TRUE(HasText(chart.page, label)) << label;
        }
    }
}

// The lines drawn just left of a legend text: its sample.
std::vector<PageLine> Sample(const ResultPage& page, const std::string& name) {
    const PageText* text = nullptr;
    for (const PagePrimitive& op : page.ops)
        if (const auto* t = std::get_if<PageText>(&op); t && t->text == name) text = t;
    std::vector<PageLine> lines;
    if (text == nullptr) return lines;
    for (const PagePrimitive& op : page.ops)
        if (const auto* l = std::get_if<PageLine>(&op);
            l && l->y1 == l->y2 && l->y1 > text->y && l->y1 < text->y + 13 &&
            std::max(l->x1, l->x2) <= text->x && std::min(l->x1, l->x2) >= text->x - 30)
            lines.push_back(*l);
    return lines;
}

// The running speed (1×) is drawn apart from a forward line (grey and dotted), the legend shows
// it as drawn, and each mode's line and mark take the mode's one colour.
TEST(CampbellChart, RunningSpeedLineAndModeColoursAsTheLegendShowsThem) {
    const CampbellDiagram diagram = Diagram();
    const CampbellChart chart = BuildCampbellChart(diagram);
    const std::vector<PageLine> forward = Sample(chart.page, "Gleichlauf");
    const std::vector<PageLine> backward = Sample(chart.page, "Gegenlauf");
    const std::vector<PageLine> running = Sample(chart.page, "Drehzahl (1x)");
    ASSERT_EQ(forward.size(), 1u);
    ASSERT_GT(backward.size(), 1u);
    ASSERT_GT(running.size(), 1u);
    EXPECT_NE(running.front().color, forward.front().color);
    EXPECT_NE(running.size(), backward.size());  // dotted, not dashed like a backward whirl
    // The plot's 1× line: pieces of the sample's colour along frequency = speed / 60.
    int onLine = 0;
    for (const PageLine& l : LinesOf(chart.page, running.front().color)) {
        if (l.y1 == l.y2 && l.y1 < chart.frame.top) continue;  // the legend's sample
        const double rpm = chart.frame.xMin + (l.x1 - chart.frame.left) *
                                                  (chart.frame.xMax - chart.frame.xMin) /
                                                  (chart.frame.right - chart.frame.left);
        EXPECT_NEAR(l.y1, ChartY(chart.frame, rpm / 60), 2);
        ++onLine;
    }
    EXPECT_GT(onLine, 10);
    for (int mode = 1; mode <= maxModes; ++mode)
        EXPECT_EQ(campbellModeColors[static_cast<std::size_t>(mode - 1)], ModeColor(mode));
    EXPECT_EQ(studyModeColors[2], ModeColor(3));
    // A mode's legend entry takes its mode's colour even where a lower mode has no line.
    CampbellDiagram fourOnly = diagram;
    fourOnly.lines = {diagram.lines[0]};
    fourOnly.lines[0].mode = 4;
    const std::vector<PageLine> swatch = Sample(BuildCampbellChart(fourOnly).page, "4. Eigenform");
    ASSERT_FALSE(swatch.empty());
    EXPECT_EQ(swatch.front().color, ModeColor(4));
}

}  // namespace
}  // namespace torvanel
