#include "study/campbell_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/number_text.h"
#include "render/result_canvas.h"

namespace torvanel {
namespace {

constexpr int fontPx = chartFontPx;
constexpr int textRise = fontPx / 2 + 1;  // from a text's top to its middle
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb operatingFill{255, 214, 170};
constexpr Rgb marginFill{255, 238, 218};

// Line patterns, in pixels along the line: drawn, then left out. Backward whirls are dashed;
// the running speed (1×) is dotted and grey, apart from every mode's line of either whirl.
struct Dashes {
    double on = 0.0;  // 0: solid
    double off = 0.0;
};
constexpr Dashes solid{};
constexpr Dashes backwardDashes{7.0, 5.0};
constexpr Dashes runningSpeedDots{2.0, 3.0};
constexpr Rgb runningSpeedGrey{96, 96, 96};
constexpr Rgb leaderGrey{128, 128, 128};

void Line(ResultPage& page, int x1, int y1, int x2, int y2, Rgb color) {
    page.ops.emplace_back(PageLine{x1, y1, x2, y2, color});
}
void Text(ResultPage& page, int x, int y, std::string text, Rgb color = black) {
    page.ops.emplace_back(PageText{x, y, std::move(text), color, false});
}

// A polyline drawn solid or dashed; the dash pattern runs on across its vertices, so a dense
// line stays dashed however short its segments.
class Polyline {
public:
    Polyline(ResultPage& page, Rgb color, Dashes dashes)
        : m_page(page), m_color(color), m_dashes(dashes) {}

    // Lifts the pen: the next To only sets the start of a new stretch. The dash phase is kept, so
    // the pattern resumes where it stopped.
    void Break() { m_down = false; }
    void To(double x, double y) {
        if (m_down) Segment(m_x, m_y, x, y);
        m_down = true;
        m_x = x;
        m_y = y;
    }

private:
    void Segment(double x1, double y1, double x2, double y2) {
        if (!(m_dashes.on > 0)) {
            Emit(x1, y1, x2, y2);
            return;
        }
        const double length = std::hypot(x2 - x1, y2 - y1);
        double at = 0.0;
        while (at < length) {
            const double period = m_dashes.on + m_dashes.off;
            const double inPeriod = std::fmod(m_phase, period);
            const double left = inPeriod < m_dashes.on ? m_dashes.on - inPeriod : period - inPeriod;
            const double step = std::min(left, length - at);
            if (inPeriod < m_dashes.on) {
                const double a = at / length, b = (at + step) / length;
                Emit(x1 + a * (x2 - x1), y1 + a * (y2 - y1), x1 + b * (x2 - x1),
                     y1 + b * (y2 - y1));
            }
            at += step;
            m_phase += step;
        }
    }
    void Emit(double x1, double y1, double x2, double y2) {
        const int a = ToPixel(x1), b = ToPixel(y1), c = ToPixel(x2), d = ToPixel(y2);
        if (a != c || b != d) Line(m_page, a, b, c, d, m_color);
    }

    ResultPage& m_page;
    Rgb m_color;
    Dashes m_dashes;
    bool m_down = false;
    double m_x = 0.0, m_y = 0.0;
    double m_phase = 0.0;
};

// Linear map from speed to column; xMax must differ from xMin. With left 60, right 760 and speeds
// 0 to 7000, 3500 1/min lands on 410.
double PixelX(const ChartFrame& f, double rpm) {
    return f.left + (rpm - f.xMin) * (f.right - f.left) / (f.xMax - f.xMin);
}
double PixelY(const ChartFrame& f, double hz) {
    return f.bottom - (hz - f.yMin) * (f.bottom - f.top) / (f.yMax - f.yMin);
}

std::string SpeedText(double rpm) { return FormatFixed(rpm, 0, 0) + " 1/min"; }

// The box a text takes where the layout keeps texts apart: its glyphs with a few pixels to spare
// on either side, so that two labels side by side read as two, and a line of the report's font
// high. The report draws the chart 2.5 times as
// wide and 2.7 times as high in a font whose glyph is then as wide as this one's and whose line
// is 13 of these pixels, so what lies apart here lies apart there too.
struct Box {
    int x1, y1, x2, y2;
};
constexpr int textBoxHeight = fontPx + 1;
Box TextBoxAt(int x, int y, const std::string& text) {
    return {x - 4, y, x + ChartTextWidth(text) + 4, y + textBoxHeight};
}
bool Overlap(const Box& a, const Box& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Whether a drawn line piece passes through a box: its part within the box's columns, a straight
// piece, spans rows that meet the box's.
bool Crosses(const PageLine& l, const Box& b) {
    if (std::max(l.x1, l.x2) < b.x1 || std::min(l.x1, l.x2) >= b.x2) return false;
    double yA = l.y1, yB = l.y2;
    if (l.x1 != l.x2) {
        const auto yAt = [&l](double x) {
            return l.y1 + (l.y2 - l.y1) * (x - l.x1) / static_cast<double>(l.x2 - l.x1);
        };
        const double lo = std::min(l.x1, l.x2), hi = std::max(l.x1, l.x2);
        yA = yAt(std::clamp<double>(b.x1, lo, hi));
        yB = yAt(std::clamp<double>(b.x2 - 1, lo, hi));
    }
    return std::max(yA, yB) >= b.y1 && std::min(yA, yB) < b.y2;
}

constexpr int legendSpacing = 20;  // between one entry's text and the next entry's swatch

// Where the labels of the critical speeds go: each as near its mark as it can stand without
// covering another label or a mark, and where possible without crossing a line; a label that
// had to move away from its mark is tied to it by a leader line.
class LabelPlacer {
public:
    LabelPlacer(const ChartFrame& frame, std::vector<PageLine> lines)
        : m_frame(frame), m_lines(std::move(lines)) {}

    void AddMark(int x, int y) { m_marks.push_back({x - 4, y - 4, x + 5, y + 5}); }

    // The label's top left corner for a mark at (x, y), clear of the labels placed before and
    // of the marks, and with `avoidLines` of the lines too; `k` alternates the first choice
    // between above left and below right, so labels of neighbouring marks start apart. Empty
    // where no place is free.
    std::optional<std::pair<int, int>> Place(int x, int y, const std::string& label, int k,
                                             bool avoidLines, bool& leader) {
        const int w = ChartTextWidth(label);
        const int minX = m_frame.left + 3, maxX = std::max(m_frame.right - 3 - w, minX);
        const int minY = m_frame.top + 2, maxY = std::max(m_frame.bottom - 2 - textBoxHeight, minY);
        const int reach = m_frame.bottom - m_frame.top;
        for (int dy = 0; dy <= reach; ++dy) {
            const int above = y - 4 - textBoxHeight - dy, below = y + 4 + dy;
            const int left = x - 6 - w, right = x + 6;
            using Spots = std::array<std::pair<int, int>, 4>;
            const Spots order =
                k % 2 == 0 ? Spots{{{left, above}, {right, below}, {right, above}, {left, below}}}
                           : Spots{{{right, below}, {left, above}, {left, below}, {right, above}}};
            for (const auto& [cx, cy] : order) {
                if (cy < minY || cy > maxY) continue;
                const int px = std::clamp(cx, minX, maxX);
                const Box box = TextBoxAt(px, cy, label);
                if (!Free(box, avoidLines)) continue;
                m_labels.push_back(box);
                leader = dy > 0 || std::abs(px - cx) > 4;
                return std::pair{px, cy};
            }
        }
        return std::nullopt;
    }

private:
    bool Free(const Box& box, bool ofLines) const {
        const auto hits = [&box](const Box& b) { return Overlap(box, b); };
        if (std::any_of(m_labels.begin(), m_labels.end(), hits)) return false;
        if (std::any_of(m_marks.begin(), m_marks.end(), hits)) return false;
        if (ofLines) {
            const Box inner{box.x1, box.y1 - 1, box.x2, box.y2 + 1};
            for (const PageLine& l : m_lines)
                if (Crosses(l, inner)) return false;
        }
        return true;
    }

    const ChartFrame& m_frame;
    std::vector<PageLine> m_lines;
    std::vector<Box> m_marks;
    std::vector<Box> m_labels;
};

}  // namespace

CampbellChart BuildCampbellChart(const CampbellDiagram& diagram, int width, int height) {
    CampbellChart chart;
    ResultPage& page = chart.page;
    page = ChartPage(width, height, "Torvanel – Campbell-Diagramm");
    ChartFrame& frame = chart.frame;
    const SpeedRange& range = diagram.range;

    // 1. The legend's rows above the plot: the modes' colours, then the line styles, 1× and the
    // operating range, as many rows as the width needs.
    // Every line's mode, in the lines' order (a damped line may whirl backward alone).
    std::vector<int> legendModes;
    for (const CampbellLine& line : diagram.lines)
        if (std::find(legendModes.begin(), legendModes.end(), line.mode) == legendModes.end())
            legendModes.push_back(line.mode);
    std::vector<std::string> modeNames;
    for (const int mode : legendModes) modeNames.push_back(std::to_string(mode) + ". Eigenform");
    std::vector<std::string> styles{"Gleichlauf", "Gegenlauf", "Drehzahl (1x)"};
    if (range.hasOperatingRange) styles.push_back("Betriebsbereich");
    constexpr int legendTop = 4;
    constexpr int legendPitch = fontPx + 6;
    const std::vector<LegendPlace> modePlaces =
        FlowLegend(modeNames, width - 8, width / 2, legendSpacing);
    const int modeRows = modePlaces.empty() ? 0 : modePlaces.back().row + 1;
    const std::vector<LegendPlace> stylePlaces =
        FlowLegend(styles, width - 8, width / 2, legendSpacing);
    const int legendRows = modeRows + stylePlaces.back().row + 1;
    const int titleY = legendTop + (legendRows - 1) * legendPitch + textBoxHeight + 6;

    // 2. Ranges: the speeds across; from zero to the highest finite frequency up, out to round
    // ticks, and at least to the running speed's frequency at the range's start.
    double highest = range.fromRpm / 60;
    for (const CampbellLine& line : diagram.lines)
        for (const double f : line.frequencyHz)
            if (std::isfinite(f)) highest = std::max(highest, f);
    if (!(highest > 0)) highest = 1.0;
    frame.top = titleY + textBoxHeight + textRise + 3;
    frame.bottom = std::max(height - (3 * fontPx + 12), frame.top + 1);
    const int yTarget = std::clamp((frame.bottom - frame.top) / 60, 2, 10);
    const AxisTicks hz = RoundTicks(0.0, highest, yTarget, TickSpan::Covering);
    frame.yMin = 0.0;
    frame.yMax = hz.values.empty() ? highest : hz.values.back();
    const AxisTicks perMinute = RoundTicks(0.0, 60 * frame.yMax, yTarget, TickSpan::Inside);
    int leftLabels = 0, rightLabels = 0;
    for (const std::string& l : hz.labels) leftLabels = std::max(leftLabels, ChartTextWidth(l));
    for (const std::string& l : perMinute.labels)
        rightLabels = std::max(rightLabels, ChartTextWidth(l));
    frame.left = std::max(12 + chartTickLength + chartLabelGap + leftLabels, 60);
    frame.right =
        std::max(std::min(width - (12 + chartTickLength + chartLabelGap + rightLabels), width - 60),
                 frame.left + 1);
    frame.xMin = range.fromRpm;
    frame.xMax = range.toRpm > range.fromRpm ? range.toRpm : range.fromRpm + 1;
    const int xTarget = std::clamp((frame.right - frame.left) / 110, 2, 10);
    const AxisTicks speeds = RoundTicks(frame.xMin, frame.xMax, xTarget, TickSpan::Inside);

    // 3. Background, the operating range with its margin, frame and grid.
    page.ops.emplace_back(PageRect{0, 0, width, height, white, white});
    page.ops.emplace_back(
        PageRect{frame.left, frame.top, frame.right + 1, frame.bottom + 1, black, white});
    if (range.hasOperatingRange) {
        const double margin = range.marginPercent / 100;
        const auto band = [&](double from, double to, Rgb fill) {
            const int x1 = std::clamp(ToPixel(PixelX(frame, from)), frame.left + 1, frame.right);
            const int x2 = std::clamp(ToPixel(PixelX(frame, to)), frame.left + 1, frame.right);
            if (x2 > x1 || (x2 == x1 && from == to && from >= frame.xMin && from <= frame.xMax))
                page.ops.emplace_back(
                    PageRect{x1, frame.top + 1, std::max(x2, x1 + 1), frame.bottom, fill, fill});
        };
        band(range.operatingFromRpm * (1 - margin), range.operatingToRpm * (1 + margin),
             marginFill);
        band(range.operatingFromRpm, range.operatingToRpm, operatingFill);
    }
    for (const double v : speeds.values) {
        const int x = ToPixel(PixelX(frame, v));
        if (x > frame.left && x < frame.right)
            Line(page, x, frame.top + 1, x, frame.bottom, chartGridGrey);
    }
    for (const double f : hz.values) {
        const int y = ToPixel(PixelY(frame, f));
        if (y > frame.top && y < frame.bottom)
            Line(page, frame.left + 1, y, frame.right, y, chartGridGrey);
    }
    const std::size_t firstLine = page.ops.size();

    // 4. The running speed (1×), dotted grey, clipped to the frame.
    {
        const double endRpm = std::min(frame.xMax, 60 * frame.yMax);
        if (endRpm > frame.xMin) {
            Polyline oneTimes(page, runningSpeedGrey, runningSpeedDots);
            oneTimes.To(PixelX(frame, frame.xMin), PixelY(frame, frame.xMin / 60));
            oneTimes.To(PixelX(frame, endRpm), PixelY(frame, endRpm / 60));
        }
    }

    // 5. The lines: forward solid, backward dashed, in their mode's colour; a frequency that is
    // not finite interrupts its line.
    for (const CampbellLine& line : diagram.lines) {
        Polyline path(page, ModeColor(line.mode),
                      line.whirl == Whirl::Backward ? backwardDashes : solid);
        for (std::size_t i = 0; i < line.frequencyHz.size() && i < diagram.speedRpm.size(); ++i) {
            const double f = line.frequencyHz[i];
            if (!std::isfinite(f)) {
                path.Break();
                continue;
            }
            path.To(PixelX(frame, diagram.speedRpm[i]), PixelY(frame, f));
        }
    }
    if (diagram.lines.empty()) {
        const std::string text = "keine Eigenformen";
        Text(page, (frame.left + frame.right - ChartTextWidth(text)) / 2,
             (frame.top + frame.bottom) / 2 - textRise, text);
    }

    // 6. The critical speeds on the 1× line, each a mark labelled with its speed and whirl, the
    // labels placed apart from each other, the marks and where possible the lines.
    std::vector<PageLine> drawn;
    for (std::size_t i = firstLine; i < page.ops.size(); ++i)
        if (const auto* l = std::get_if<PageLine>(&page.ops[i])) drawn.push_back(*l);
    struct Mark {
        int x, y;
        const CriticalSpeed* speed;
        std::string label;
    };
    std::vector<Mark> marks;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!c.reachable || c.aboveRange || c.frequencyHz > frame.yMax || c.speedRpm < frame.xMin ||
            c.speedRpm > frame.xMax)
            continue;
        marks.push_back({ToPixel(PixelX(frame, c.speedRpm)), ToPixel(PixelY(frame, c.frequencyHz)),
                         &c, SpeedText(c.speedRpm) + " " + std::string(WhirlTitle(c.whirl))});
    }
    // Clear of the lines where every label finds such a place, else clear of labels and marks
    // only; where even that fails (more labels than the plot holds) the rest stand beside their
    // marks.
    std::vector<PagePrimitive> labels;
    for (const bool avoidLines : {true, false}) {
        LabelPlacer placer(frame, drawn);
        for (const Mark& m : marks) placer.AddMark(m.x, m.y);
        labels.clear();
        std::vector<PagePrimitive> leaders;
        bool all = true;
        int k = 0;
        for (const Mark& m : marks) {
            bool leader = false;
            std::optional<std::pair<int, int>> at =
                placer.Place(m.x, m.y, m.label, k++, avoidLines, leader);
            if (!at) {
                all = false;
                if (avoidLines) break;
                const int w = ChartTextWidth(m.label);
                at = std::pair{
                    std::clamp(m.x + 6, frame.left + 3,
                               std::max(frame.right - 3 - w, frame.left + 3)),
                    std::clamp(m.y + 4, frame.top + 2,
                               std::max(frame.bottom - 2 - textBoxHeight, frame.top + 2))};
            }
            const auto [textX, textY] = *at;
            if (leader) {
                const int w = ChartTextWidth(m.label);
                const int toX = std::clamp(m.x, textX - 1, textX + w + 1);
                const int toY = std::clamp(m.y, textY - 1, textY + textBoxHeight);
                leaders.emplace_back(PageLine{m.x, m.y, toX, toY, leaderGrey});
            }
            labels.emplace_back(PageText{textX, textY, m.label, black, false});
        }
        if (all || !avoidLines) {
            page.ops.insert(page.ops.end(), leaders.begin(), leaders.end());
            break;
        }
    }
    for (const Mark& m : marks)
        page.ops.emplace_back(
            PageRect{m.x - 3, m.y - 3, m.x + 4, m.y + 4, black, ModeColor(m.speed->mode)});
    page.ops.insert(page.ops.end(), labels.begin(), labels.end());

    // 7. Ticks and labels: Hz on the left, the same frequency in 1/min on the right, the speed
    // below; titles.
    for (std::size_t i = 0; i < hz.values.size(); ++i) {
        const int y = ToPixel(PixelY(frame, hz.values[i]));
        Line(page, frame.left - chartTickLength, y, frame.left, y, black);
        Text(page, frame.left - chartTickLength - chartLabelGap - ChartTextWidth(hz.labels[i]),
             y - textRise, hz.labels[i]);
    }
    for (std::size_t i = 0; i < perMinute.values.size(); ++i) {
        const int y = ToPixel(PixelY(frame, perMinute.values[i] / 60));
        Line(page, frame.right + 1, y, frame.right + 1 + chartTickLength, y, black);
        Text(page, frame.right + 1 + chartTickLength + chartLabelGap, y - textRise,
             perMinute.labels[i]);
    }
    for (std::size_t i = 0; i < speeds.values.size(); ++i) {
        const int x = ToPixel(PixelX(frame, speeds.values[i]));
        Line(page, x, frame.bottom + 1, x, frame.bottom + 1 + chartTickLength, black);
        Text(page, x - ChartTextWidth(speeds.labels[i]) / 2,
             frame.bottom + chartTickLength + chartLabelGap, speeds.labels[i]);
    }
    const std::string xTitle = "Drehzahl [1/min]";
    Text(page, (frame.left + frame.right - ChartTextWidth(xTitle)) / 2,
         frame.bottom + chartTickLength + chartLabelGap + fontPx + 8, xTitle);
    const std::string hzTitle = "Frequenz [Hz]";
    const std::string rpmTitle = "Frequenz [1/min]";
    Text(page, std::max(frame.left - ChartTextWidth(hzTitle) / 2, 4), titleY, hzTitle);
    Text(page,
         std::min(frame.right - ChartTextWidth(rpmTitle) / 2, width - 4 - ChartTextWidth(rpmTitle)),
         titleY, rpmTitle);

    // 8. The legend, each style drawn as the chart draws it.
    for (std::size_t i = 0; i < modeNames.size(); ++i) {
        const int x = modePlaces[i].x, y = legendTop + modePlaces[i].row * legendPitch;
        const Rgb color = ModeColor(legendModes[i]);
        Line(page, x, y + textRise, x + legendSwatch, y + textRise, color);
        Line(page, x, y + textRise + 1, x + legendSwatch, y + textRise + 1, color);
        Text(page, x + legendSwatch + chartLabelGap, y, modeNames[i]);
    }
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const int x = stylePlaces[i].x;
        const int y = legendTop + (modeRows + stylePlaces[i].row) * legendPitch;
        if (i == 3) {
            page.ops.emplace_back(PageRect{x, y + textRise - 4, x + legendSwatch, y + textRise + 5,
                                           operatingFill, operatingFill});
        } else {
            const Dashes dashes[3] = {solid, backwardDashes, runningSpeedDots};
            Polyline sample(page, i == 2 ? runningSpeedGrey : black, dashes[i]);
            sample.To(x, y + textRise);
            sample.To(x + legendSwatch, y + textRise);
        }
        Text(page, x + legendSwatch + chartLabelGap, y, styles[i]);
    }
    return chart;
}

int NearestSpeedIndex(const CampbellDiagram& diagram, const ChartFrame& frame, int x) {
    if (diagram.speedRpm.empty()) return -1;
    // Inverts PixelX, with a guard against dividing by a plot of no width. A column outside the
    // frame may give a speed beyond the axis, and the search still returns the closest one.
    const double rpm = frame.xMin + (x - frame.left) * (frame.xMax - frame.xMin) /
                                        std::max(frame.right - frame.left, 1);
    int nearest = 0;
    for (std::size_t i = 1; i < diagram.speedRpm.size(); ++i) {
        // The strict comparison keeps the earlier index on a tie: with 1000 and 1100, a column at
        // 1050 gives index 0. The speeds need not be sorted.
        if (std::fabs(diagram.speedRpm[i] - rpm) <
            std::fabs(diagram.speedRpm[static_cast<std::size_t>(nearest)] - rpm))
            nearest = static_cast<int>(i);
    }
    return nearest;
}

}  // namespace torvanel
