#include "study/study_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/number_text.h"
#include "render/result_canvas.h"

namespace torvanel {
namespace {

// The page's font: a Courier metric, every glyph 0.6 of the character height wide, so texts can
// be centred and right-aligned without measuring them.
constexpr int fontPx = chartFontPx;
constexpr double glyphAdvance = 0.6;

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb gridGrey = chartGridGrey;
constexpr Rgb markGrey{96, 96, 96};
constexpr Rgb replacedGrey{168, 168, 168};

constexpr int tickLength = chartTickLength;
constexpr int labelGap = chartLabelGap;  // between a tick's end and its label

int TextWidth(const std::string& text) { return ChartTextWidth(text); }

// A tick's text: as many decimals as the step needs for everyday steps; where the step's decade
// `exponent` is very large or very small, plain decimals as long as they fit.
std::string TickLabel(double value, int exponent, int decimals) {
    if (exponent >= 6 || exponent <= -5) return PlainNumberText(value);
    return FormatFixed(value, 0, decimals);
}

class ChartPainter {
public:
    explicit ChartPainter(ResultPage& page) : m_page(page) {}
    void Line(int x1, int y1, int x2, int y2, Rgb color) {
        m_page.ops.emplace_back(PageLine{x1, y1, x2, y2, color});
    }
    void Rect(int x1, int y1, int x2, int y2, Rgb pen, Rgb brush) {
        m_page.ops.emplace_back(PageRect{x1, y1, x2, y2, pen, brush});
    }
    void Text(int x, int y, std::string text, Rgb color = black) {
        m_page.ops.emplace_back(PageText{x, y, std::move(text), color, false});
    }

private:
    ResultPage& m_page;
};

// The range of the horizontal axis: the study's values, widened where they are all the same.
void HorizontalRange(const StudyDefinition& study, double& lo, double& hi) {
    lo = std::min(study.from, study.to);
    hi = std::max(study.from, study.to);
    if (lo == hi && study.logarithmic) {
        lo /= 2;
        hi *= 2;
    } else if (lo == hi) {
        const double widen = lo == 0 ? 1.0 : std::fabs(lo) / 10;
        lo -= widen;
        hi += widen;
    }
}

// A segment of a curve as drawn, in page pixels; `replaced`: it runs to or from a point whose
// value the input rules replaced.
struct CurveSegment {
    int x1, y1, x2, y2;
    bool replaced;
};

// Whether a segment passes through the box of columns [left, right] and rows [top, bottom]: its
// part within those columns, a straight piece, spans rows that meet the box's.
bool Crosses(const CurveSegment& s, int left, int right, int top, int bottom) {
    if (std::max(s.x1, s.x2) < left || std::min(s.x1, s.x2) > right) return false;
    double yA = s.y1, yB = s.y2;
    if (s.x1 != s.x2) {
        const auto yAt = [&s](double x) {
            return s.y1 + (s.y2 - s.y1) * (x - s.x1) / static_cast<double>(s.x2 - s.x1);
        };
        yA = yAt(std::clamp<double>(left, std::min(s.x1, s.x2), std::max(s.x1, s.x2)));
        yB = yAt(std::clamp<double>(right, std::min(s.x1, s.x2), std::max(s.x1, s.x2)));
    }
    return std::max(yA, yB) >= top && std::min(yA, yB) <= bottom;
}

}  // namespace

int ChartTextWidth(const std::string& text) {
    int glyphs = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) != 0x80) ++glyphs;
    }
    return ToPixel(glyphs * glyphAdvance * fontPx);
}

std::vector<LegendPlace> FlowLegend(const std::vector<std::string>& names, int available,
                                    int centre, int spacing) {
    std::vector<LegendPlace> places(names.size());
    const auto entryWidth = [&](std::size_t i) {
        return legendSwatch + chartLabelGap + ChartTextWidth(names[i]);
    };
    std::size_t first = 0;
    int row = 0;
    while (first < names.size()) {
        std::size_t end = first + 1;
        int total = entryWidth(first);
        while (end < names.size() && total + spacing + entryWidth(end) <= available) {
            total += spacing + entryWidth(end);
            ++end;
        }
        int x = std::max(centre - total / 2, 0);
        for (std::size_t i = first; i < end; ++i) {
            places[i] = {x, row};
            x += entryWidth(i) + spacing;
        }
        first = end;
        ++row;
    }
    return places;
}

ResultPage ChartPage(int width, int height, std::string title) {
    ResultPage page;
    page.width = width;
    page.height = height;
    page.fontFamily = "Courier New";
    page.fontHeightPx = fontPx;
    page.antialiased = true;
    page.title = std::move(title);
    return page;
}

AxisTicks RoundTicks(double lo, double hi, int target, TickSpan span) {
    AxisTicks ticks;
    const double rawStep = (hi - lo) / std::max(target, 1);
    if (!(rawStep > 0) || !std::isfinite(rawStep)) return ticks;
    int exponent = static_cast<int>(std::floor(std::log10(rawStep)));
    const double scaled = rawStep / std::pow(10.0, exponent);
    // Mantissa in tenths: 10, 20, 25, 50, or 100 for the next decade.
    int mantissaTenths = 100;
    for (int m : {10, 20, 25, 50}) {
        if (scaled <= m / 10.0 * (1 + 1e-9)) {
            mantissaTenths = m;
            break;
        }
    }
    if (mantissaTenths == 100) {
        mantissaTenths = 10;
        ++exponent;
    }
    // Step = mantissaTenths · 10^(exponent − 1); a tick k steps from zero is the decimal
    // k · mantissaTenths · 10^(exponent − 1), read as the nearest double.
    const double step = mantissaTenths * std::pow(10.0, exponent - 1);
    const int decimals = std::max(0, (mantissaTenths == 25 ? 1 : 0) - exponent);
    ticks.step = step;
    // A bound within a billionth of a step of a tick counts as lying on it: the quotient of two
    // rounded doubles may miss the whole number by an ulp.
    constexpr double onTick = 1e-9;
    const double first =
        span == TickSpan::Inside ? std::ceil(lo / step - onTick) : std::floor(lo / step + onTick);
    const double last =
        span == TickSpan::Inside ? std::floor(hi / step + onTick) : std::ceil(hi / step - onTick);
    // A range so narrow for its distance from zero that a tick would need more than 15 digits
    // gets no ticks rather than wrong ones.
    if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return ticks;
    for (double k = first; k <= last; ++k) {
        const std::string decimal = std::to_string(static_cast<std::int64_t>(k) * mantissaTenths) +
                                    "e" + std::to_string(exponent - 1);
        const double value = ReadNumber(decimal);
        ticks.values.push_back(value);
        ticks.labels.push_back(TickLabel(value, exponent, decimals));
    }
    return ticks;
}

AxisTicks LogTicks(double lo, double hi) {
    AxisTicks ticks;
    if (!(lo > 0 && hi > lo) || !std::isfinite(hi)) return ticks;
    const int first = static_cast<int>(std::floor(std::log10(lo)));
    const int last = static_cast<int>(std::ceil(std::log10(hi)));
    for (const bool fine : {false, true}) {
        ticks.values.clear();
        ticks.labels.clear();
        for (int e = first; e <= last; ++e) {
            for (const char* mantissa : {"1", "2", "5"}) {
                if (!fine && mantissa[0] != '1') continue;
                // Read from its decimal text: the double nearest to the round value.
                const double value = ReadNumber(std::string(mantissa) + "e" + std::to_string(e));
                if (value < lo || value > hi) continue;
                ticks.values.push_back(value);
                ticks.labels.push_back(PlainNumberText(value));
            }
        }
        if (ticks.values.size() >= 2) break;
    }
    return ticks;
}

int ChartX(const ChartFrame& frame, double value) {
    if (frame.logarithmic) {
        return frame.left + ToPixel((std::log(value / frame.xMin) * (frame.right - frame.left)) /
                                    std::log(frame.xMax / frame.xMin));
    }
    return frame.left +
           ToPixel(((value - frame.xMin) * (frame.right - frame.left)) / (frame.xMax - frame.xMin));
}

int ChartY(const ChartFrame& frame, double frequencyHz) {
    return frame.bottom - ToPixel(((frequencyHz - frame.yMin) * (frame.bottom - frame.top)) /
                                  (frame.yMax - frame.yMin));
}

double ChartValueAt(const ChartFrame& frame, int x) {
    if (frame.logarithmic) {
        return frame.xMin * std::exp((x - frame.left) * std::log(frame.xMax / frame.xMin) /
                                     std::max(frame.right - frame.left, 1));
    }
    return frame.xMin +
           ((x - frame.left) * (frame.xMax - frame.xMin)) / std::max(frame.right - frame.left, 1);
}

StudyChart BuildStudyChart(const StudyDefinition& study, const std::vector<StudyPoint>& points,
                           std::optional<double> currentValue, int width, int height) {
    StudyChart chart;
    ResultPage& page = chart.page;
    page = ChartPage(width, height,
                     "Torvanel – Parameterstudie " + StudyFieldName(study.member, study.index));
    ChartPainter paint(page);
    ChartFrame& frame = chart.frame;

    // What the curves show: the frequencies at rest, or for a study of critical speeds the
    // forward critical speeds of the spinning shaft as frequencies (1/min over 60), which the
    // right-hand axis then reads in 1/min.
    const auto curveCount = [&study](const StudyPoint& p) {
        return study.criticalSpeeds ? p.criticalSpeedCount : p.modeCount;
    };
    const auto curveValue = [&study](const StudyPoint& p, int m) {
        return study.criticalSpeeds ? p.criticalSpeedRpm[static_cast<std::size_t>(m)] / 60
                                    : p.frequencyHz[static_cast<std::size_t>(m)];
    };

    // 1. Vertical range: from zero to the highest finite frequency, out to round ticks.
    double highest = 0.0;
    for (const StudyPoint& p : points) {
        for (int m = 0; m < std::min(curveCount(p), 3); ++m) {
            const double f = curveValue(p, m);
            if (std::isfinite(f)) highest = std::max(highest, f);
        }
    }
    if (highest == 0.0) highest = 1.0;
    // The legend above takes as many rows as the width needs.
    const char* const frequencyNames[4] = {"1. Eigenfrequenz", "2. Eigenfrequenz",
                                           "3. Eigenfrequenz", "Wert ersetzt"};
    const char* const criticalNames[4] = {"1. krit. Drehzahl", "2. krit. Drehzahl",
                                          "3. krit. Drehzahl", "Wert ersetzt"};
    const bool anyReplaced = std::any_of(points.begin(), points.end(),
                                         [](const StudyPoint& p) { return p.valueReplaced; });
    const std::vector<std::string> names(
        study.criticalSpeeds ? criticalNames : frequencyNames,
        (study.criticalSpeeds ? criticalNames : frequencyNames) + (anyReplaced ? 4 : 3));
    constexpr int legendSpacing = 24;
    constexpr int legendPitch = fontPx + 6;
    const int legendRows = FlowLegend(names, width - 8, width / 2, legendSpacing).back().row + 1;
    frame.top = 3 * fontPx + 12 + (legendRows - 1) * legendPitch;
    frame.bottom = std::max(height - (3 * fontPx + 12), frame.top + 1);
    const int hzTarget = std::clamp((frame.bottom - frame.top) / 60, 2, 10);
    const AxisTicks hz = RoundTicks(0.0, highest, hzTarget, TickSpan::Covering);
    frame.yMin = 0.0;
    frame.yMax = hz.values.empty() ? highest : hz.values.back();
    const AxisTicks rpm = RoundTicks(CriticalSpeedRpm(frame.yMin), CriticalSpeedRpm(frame.yMax),
                                     hzTarget, TickSpan::Inside);

    // 2. Side margins wide enough for the tick labels; the horizontal range and its ticks.
    int hzLabelWidth = 0;
    for (const std::string& l : hz.labels) hzLabelWidth = std::max(hzLabelWidth, TextWidth(l));
    int rpmLabelWidth = 0;
    for (const std::string& l : rpm.labels) rpmLabelWidth = std::max(rpmLabelWidth, TextWidth(l));
    frame.left = std::max(12 + tickLength + labelGap + hzLabelWidth, 60);
    frame.right = std::min(width - (12 + tickLength + labelGap + rpmLabelWidth), width - 60);
    frame.right = std::max(frame.right, frame.left + 1);
    HorizontalRange(study, frame.xMin, frame.xMax);
    frame.logarithmic = study.logarithmic;
    const int xTarget = std::clamp((frame.right - frame.left) / 110, 2, 10);
    const AxisTicks xs = frame.logarithmic
                             ? LogTicks(frame.xMin, frame.xMax)
                             : RoundTicks(frame.xMin, frame.xMax, xTarget, TickSpan::Inside);

    // 3. White background, the framed plot area, the grid.
    paint.Rect(0, 0, width, height, white, white);
    paint.Rect(frame.left, frame.top, frame.right + 1, frame.bottom + 1, black, white);
    for (double v : xs.values) {
        const int x = ChartX(frame, v);
        if (x > frame.left && x < frame.right)
            paint.Line(x, frame.top + 1, x, frame.bottom, gridGrey);
    }
    for (double f : hz.values) {
        const int y = ChartY(frame, f);
        if (y > frame.top && y < frame.bottom)
            paint.Line(frame.left + 1, y, frame.right, y, gridGrey);
    }

    // 4. The curves, point to point in study order. A segment whose end falls on the pixel where
    // the curve already is draws nothing, so a dense study gives about one segment per pixel
    // the curve passes instead of one per point. A segment to or from a point whose value the
    // input rules replaced is grey: it shows the start-up value's results, not the study's.
    std::vector<CurveSegment> segments[3];
    for (int m = 0; m < 3; ++m) {
        bool penDown = false;
        bool atReplaced = false;
        int atX = 0, atY = 0;
        for (const StudyPoint& p : points) {
            if (m >= curveCount(p) || !std::isfinite(curveValue(p, m))) {
                penDown = false;
                continue;
            }
            const double f = curveValue(p, m);
            if (!std::isfinite(f)) {
                penDown = false;
                continue;
            }
            const int x = ChartX(frame, p.value);
            const int y = ChartY(frame, f);
            if (penDown && (x != atX || y != atY)) {
                segments[m].push_back(CurveSegment{atX, atY, x, y, atReplaced || p.valueReplaced});
            }
            penDown = true;
            atX = x;
            atY = y;
            atReplaced = p.valueReplaced;
        }
    }

    // 5. The design's own value, its label in the first place from the top, right of the mark or
    // else left of it, where no curve passes; then the curves over the mark.
    if (currentValue && *currentValue >= frame.xMin && *currentValue <= frame.xMax) {
        const int x = ChartX(frame, *currentValue);
        paint.Line(x, frame.top + 1, x, frame.bottom, markGrey);
        const std::string text = "Entwurf: " + PlainNumberText(*currentValue);
        const int textWidth = TextWidth(text);
        const int rightX = x + 4, leftX = x - 4 - textWidth;
        const bool rightFits = rightX + textWidth < frame.right;
        const bool leftFits = leftX > frame.left;
        const auto clear = [&](int textX, int textY) {
            constexpr int margin = 2;
            for (const auto& curve : segments) {
                for (const CurveSegment& segment : curve) {
                    if (Crosses(segment, textX - margin, textX + textWidth + margin, textY - margin,
                                textY + fontPx + margin))
                        return false;
                }
            }
            return true;
        };
        int textX = rightFits ? rightX : leftX;
        int textY = frame.top + 4;
        bool placed = false;
        for (int y = frame.top + 4; !placed && y + fontPx + 4 <= frame.bottom; y += 2) {
            for (const int candidate : {rightX, leftX}) {
                if ((candidate == rightX ? rightFits : leftFits) && clear(candidate, y)) {
                    textX = candidate;
                    textY = y;
                    placed = true;
                    break;
                }
            }
        }
        paint.Text(textX, textY, text, markGrey);
    }
    for (int m = 0; m < 3; ++m) {
        for (const CurveSegment& l : segments[m]) {
            paint.Line(l.x1, l.y1, l.x2, l.y2, l.replaced ? replacedGrey : studyModeColors[m]);
        }
    }

    // 6. Ticks and their labels: Hz on the left, 1/min on the right, the value below.
    const int textRise = fontPx / 2 + 1;  // from a text's top to its middle
    for (std::size_t k = 0; k < hz.values.size(); ++k) {
        const int y = ChartY(frame, hz.values[k]);
        paint.Line(frame.left - tickLength, y, frame.left, y, black);
        paint.Text(frame.left - tickLength - labelGap - TextWidth(hz.labels[k]), y - textRise,
                   hz.labels[k]);
    }
    for (std::size_t k = 0; k < rpm.values.size(); ++k) {
        const int y = ChartY(frame, rpm.values[k] / 60);
        paint.Line(frame.right + 1, y, frame.right + 1 + tickLength, y, black);
        paint.Text(frame.right + 1 + tickLength + labelGap, y - textRise, rpm.labels[k]);
    }
    for (std::size_t k = 0; k < xs.values.size(); ++k) {
        const int x = ChartX(frame, xs.values[k]);
        paint.Line(x, frame.bottom + 1, x, frame.bottom + 1 + tickLength, black);
        paint.Text(x - TextWidth(xs.labels[k]) / 2, frame.bottom + tickLength + labelGap,
                   xs.labels[k]);
    }

    // 7. Axis titles and the legend.
    const std::string xTitle = StudyFieldLabel(study.member, study.index);
    paint.Text((frame.left + frame.right - TextWidth(xTitle)) / 2,
               frame.bottom + tickLength + labelGap + fontPx + 8, xTitle);
    // The left axis reads the curves in Hz: the frequencies at rest, or the critical speeds as
    // revolutions per second, which the right axis reads in 1/min.
    const std::string hzTitle =
        study.criticalSpeeds ? "kritische Drehzahl [Hz]" : "Eigenfrequenz [Hz]";
    const std::string rpmTitle = "kritische Drehzahl [1/min]";
    paint.Text(std::max(frame.left - TextWidth(hzTitle) / 2, 4), frame.top - fontPx - 8, hzTitle);
    paint.Text(std::min(frame.right - TextWidth(rpmTitle) / 2, width - 4 - TextWidth(rpmTitle)),
               frame.top - fontPx - 8, rpmTitle);

    const Rgb colors[4] = {studyModeColors[0], studyModeColors[1], studyModeColors[2],
                           replacedGrey};
    const std::vector<LegendPlace> legend =
        FlowLegend(names, width - 8, (frame.left + frame.right) / 2, legendSpacing);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int x = legend[k].x, legendY = 8 + legend[k].row * legendPitch;
        const int midY = legendY + textRise;
        paint.Line(x, midY, x + legendSwatch, midY, colors[k]);
        paint.Line(x, midY + 1, x + legendSwatch, midY + 1, colors[k]);
        paint.Text(x + legendSwatch + labelGap, legendY, names[k]);
    }
    return chart;
}

int NearestPointIndex(const std::vector<StudyPoint>& points, const ChartFrame& frame, int x) {
    const double value = ChartValueAt(frame, x);
    int nearest = -1;
    double distance = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = frame.logarithmic ? std::fabs(std::log(points[i].value / value))
                                           : std::fabs(points[i].value - value);
        if (nearest < 0 || d < distance) {
            nearest = static_cast<int>(i);
            distance = d;
        }
    }
    return nearest;
}

}  // namespace torvanel
