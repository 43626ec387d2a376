#include "study/campbell_chart.h"

#include <algorithm>
#include <cmath>
#include <string>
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

// Backward whirls are dashed: this many pixels drawn, then this many left out, along the line.
constexpr double dashOn = 7.0;
constexpr double dashOff = 5.0;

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
    Polyline(ResultPage& page, Rgb color, bool dashed)
        : m_page(page), m_color(color), m_dashed(dashed) {}

    void Break() { m_down = false; }
    void To(double x, double y) {
        if (m_down) Segment(m_x, m_y, x, y);
        m_down = true;
        m_x = x;
        m_y = y;
    }

private:
    void Segment(double x1, double y1, double x2, double y2) {
        if (!m_dashed) {
            Emit(x1, y1, x2, y2);
            return;
        }
        const double length = std::hypot(x2 - x1, y2 - y1);
        double at = 0.0;
        while (at < length) {
            const double period = dashOn + dashOff;
            const double inPeriod = std::fmod(m_phase, period);
            const double left = inPeriod < dashOn ? dashOn - inPeriod : period - inPeriod;
            const double step = std::min(left, length - at);
            if (inPeriod < dashOn) {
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
    bool m_dashed;
    bool m_down = false;
    double m_x = 0.0, m_y = 0.0;
    double m_phase = 0.0;
};

double PixelX(const ChartFrame& f, double rpm) {
    return f.left + (rpm - f.xMin) * (f.right - f.left) / (f.xMax - f.xMin);
}
double PixelY(const ChartFrame& f, double hz) {
    return f.bottom - (hz - f.yMin) * (f.bottom - f.top) / (f.yMax - f.yMin);
}

std::string SpeedText(double rpm) { return FormatFixed(rpm, 0, 0) + " 1/min"; }

}  // namespace

CampbellChart BuildCampbellChart(const CampbellDiagram& diagram, int width, int height) {
    CampbellChart chart;
    ResultPage& page = chart.page;
    page = ChartPage(width, height, "Torvanel – Campbell-Diagramm");
    ChartFrame& frame = chart.frame;
    const SpeedRange& range = diagram.range;

    // 1. Ranges: the speeds across; from zero to the highest finite frequency up, out to round
    // ticks, and at least to the running speed's frequency at the range's start.
    double highest = range.fromRpm / 60;
    for (const CampbellLine& line : diagram.lines)
        for (const double f : line.frequencyHz)
            if (std::isfinite(f)) highest = std::max(highest, f);
    if (!(highest > 0)) highest = 1.0;
    frame.top = 4 * fontPx + 24;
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

    // 2. Background, the operating range with its margin, frame and grid.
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

    // 3. The running speed (1×), clipped to the frame.
    {
        const double endRpm = std::min(frame.xMax, 60 * frame.yMax);
        if (endRpm > frame.xMin) {
            Line(page, ToPixel(PixelX(frame, frame.xMin)), ToPixel(PixelY(frame, frame.xMin / 60)),
                 ToPixel(PixelX(frame, endRpm)), ToPixel(PixelY(frame, endRpm / 60)), black);
        }
    }

    // 4. The lines: forward solid, backward dashed, in their mode's colour; a frequency that is
    // not finite interrupts its line.
    for (const CampbellLine& line : diagram.lines) {
        const Rgb color =
            campbellModeColors[static_cast<std::size_t>(std::clamp(line.mode, 1, maxModes) - 1)];
        Polyline path(page, color, line.whirl == Whirl::Backward);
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

    // 5. The critical speeds on the 1× line, each labelled with its speed and whirl, the labels
    // alternately above left and below right of their marks; those above the range lie off the
    // chart.
    int k = 0;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!c.reachable || c.aboveRange || c.frequencyHz > frame.yMax) continue;
        const int x = ToPixel(PixelX(frame, c.speedRpm));
        const int y = ToPixel(PixelY(frame, c.frequencyHz));
        const Rgb color =
            campbellModeColors[static_cast<std::size_t>(std::clamp(c.mode, 1, maxModes) - 1)];
        page.ops.emplace_back(PageRect{x - 3, y - 3, x + 4, y + 4, black, color});
        const std::string label = SpeedText(c.speedRpm) + " " + std::string(WhirlTitle(c.whirl));
        const int labelWidth = ChartTextWidth(label);
        int textX = k % 2 == 0 ? x - 6 - labelWidth : x + 6;
        int textY = k % 2 == 0 ? y - fontPx - 4 : y + 4;
        textX = std::clamp(textX, frame.left + 2,
                           std::max(frame.right - 2 - labelWidth, frame.left + 2));
        textY =
            std::clamp(textY, frame.top + 2, std::max(frame.bottom - 2 - fontPx, frame.top + 2));
        Text(page, textX, textY, label);
        ++k;
    }

    // 6. Ticks and labels: Hz on the left, the same frequency in 1/min on the right, the speed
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
    Text(page, std::max(frame.left - ChartTextWidth(hzTitle) / 2, 4), frame.top - fontPx - 6,
         hzTitle);
    Text(page,
         std::min(frame.right - ChartTextWidth(rpmTitle) / 2, width - 4 - ChartTextWidth(rpmTitle)),
         frame.top - fontPx - 6, rpmTitle);

    // 7. Legend in two rows: the modes' colours; then the whirls' line styles, 1× and the
    // operating range.
    constexpr int swatch = 24;
    const auto row = [&](const std::vector<std::string>& names, int y, auto drawSwatch) {
        int total = 0;
        for (const std::string& n : names) total += swatch + chartLabelGap + ChartTextWidth(n) + 20;
        int x = std::max((frame.left + frame.right - total + 20) / 2, 4);
        for (std::size_t i = 0; i < names.size(); ++i) {
            drawSwatch(i, x, y + textRise);
            Text(page, x + swatch + chartLabelGap, y, names[i]);
            x += swatch + chartLabelGap + ChartTextWidth(names[i]) + 20;
        }
    };
    std::vector<std::string> modeNames;
    for (const CampbellLine& line : diagram.lines)
        if (line.whirl == Whirl::Forward)
            modeNames.push_back(std::to_string(line.mode) + ". Eigenform");
    row(modeNames, 4, [&](std::size_t i, int x, int y) {
        const Rgb color = campbellModeColors[std::min<std::size_t>(i, maxModes - 1)];
        Line(page, x, y, x + swatch, y, color);
        Line(page, x, y + 1, x + swatch, y + 1, color);
    });
    std::vector<std::string> styles{"Gleichlauf", "Gegenlauf", "Drehzahl (1x)"};
    if (range.hasOperatingRange) styles.push_back("Betriebsbereich");
    row(styles, 4 + fontPx + 6, [&](std::size_t i, int x, int y) {
        if (i == 3) {
            page.ops.emplace_back(
                PageRect{x, y - 4, x + swatch, y + 5, operatingFill, operatingFill});
            return;
        }
        Polyline sample(page, black, i == 1);
        sample.To(x, y);
        sample.To(x + swatch, y);
    });
    return chart;
}

int NearestSpeedIndex(const CampbellDiagram& diagram, const ChartFrame& frame, int x) {
    if (diagram.speedRpm.empty()) return -1;
    const double rpm = frame.xMin + (x - frame.left) * (frame.xMax - frame.xMin) /
                                        std::max(frame.right - frame.left, 1);
    int nearest = 0;
    for (std::size_t i = 1; i < diagram.speedRpm.size(); ++i) {
        if (std::fabs(diagram.speedRpm[i] - rpm) <
            std::fabs(diagram.speedRpm[static_cast<std::size_t>(nearest)] - rpm))
            nearest = static_cast<int>(i);
    }
    return nearest;
}

}  // namespace torvanel
