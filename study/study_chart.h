#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/mode_colors.h"
#include "render/result_page.h"
#include "study/parameter_study.h"

namespace torvanel {

// Size of a chart written to a file, by the report tool and the study window alike.
inline constexpr int studyChartWidth = 1024;
inline constexpr int studyChartHeight = 640;

// The study's curves: the first three modes.
inline constexpr Rgb studyModeColors[3] = {modeColors[0], modeColors[1], modeColors[2]};

// What the charts share: their font's height (a Courier metric), the ticks' length, the gap
// between a tick and its label, the grid's colour.
inline constexpr int chartFontPx = 12;
inline constexpr int chartTickLength = 5;
inline constexpr int chartLabelGap = 4;
inline constexpr Rgb chartGridGrey{224, 224, 224};

// A legend's entries, each a swatch of legendSwatch pixels, a gap and its name, in rows no wider
// than `available` (a row holds one entry at least), each row centred on `centre`, `spacing`
// pixels between an entry's name and the next swatch: each entry's left edge and row.
inline constexpr int legendSwatch = 24;
struct LegendPlace {
    int x = 0;
    int row = 0;
};
std::vector<LegendPlace> FlowLegend(const std::vector<std::string>& names, int available,
                                    int centre, int spacing);

// An empty chart page: its size, the charts' font, antialiased, titled (the PDF's title).
ResultPage ChartPage(int width, int height, std::string title);

// Width in pixels of a text in the charts' font (every glyph 0.6 of the font's height).
int ChartTextWidth(const std::string& text);

// Round tick values of an axis: k · m · 10^e for a mantissa m of 1, 2, 2.5 or 5, each with the
// text the axis shows. `values` are the doubles nearest to those decimals, increasing.
struct AxisTicks {
    std::vector<double> values;
    std::vector<std::string> labels;
    double step = 0.0;
};

// About `target` round ticks for [lo, hi] (lo < hi, both finite). Inside: the ticks that lie in
// the range. Covering: one more tick on either side where a bound is not a tick itself, so the
// first and the last tick enclose the range.
enum class TickSpan { Inside, Covering };
AxisTicks RoundTicks(double lo, double hi, int target, TickSpan span);

// Where the chart put its plot: the frame's pixel edges (the frame lines lie on them) and the
// values at those edges. Frequencies in Hz on the vertical axis; 1/min is 60 × that. A
// logarithmic value axis (xMin > 0) gives equal ratios equal distances.
struct ChartFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    double xMin = 0.0, xMax = 1.0;
    double yMin = 0.0, yMax = 1.0;
    bool logarithmic = false;
};

// Ticks of a logarithmic axis over [lo, hi] (0 < lo < hi): the powers of ten inside, or where
// fewer than two lie inside, the values 1, 2 and 5 times a power of ten.
AxisTicks LogTicks(double lo, double hi);

// Pixel column of a value and pixel row of a frequency, truncated toward zero as on the page.
int ChartX(const ChartFrame& frame, double value);
int ChartY(const ChartFrame& frame, double frequencyHz);

// The value at a pixel column, the inverse of ChartX up to the truncation.
double ChartValueAt(const ChartFrame& frame, int x);

struct StudyChart {
    ResultPage page;
    ChartFrame frame;
};

// The study's chart as drawing operations on a width × height page, antialiased and titled
// after the varied field: white background, framed plot with a light grid, the first three modes'
// frequencies as curves in the mode colours (a point with fewer modes leaves the others out; a
// frequency that is not finite interrupts its curve; segments at a point whose value the input
// rules replaced are grey, with a legend entry "Wert ersetzt"), the frequency axis in Hz on the
// left and in 1/min on the right, the varied field's German label below, a legend above, and a
// vertical mark at `currentValue` (the design's own value) where it lies in the plotted range,
// labelled where no curve passes. The horizontal axis always rises to the right, also for a study
// from a larger to a smaller value, and is logarithmic for a logarithmic study.
StudyChart BuildStudyChart(const StudyDefinition& study, const std::vector<StudyPoint>& points,
                           std::optional<double> currentValue, int width = studyChartWidth,
                           int height = studyChartHeight);

// Index of the point whose value lies nearest to the value at pixel column x (the first of
// equally near ones), or -1 without points.
int NearestPointIndex(const std::vector<StudyPoint>& points, const ChartFrame& frame, int x);

}  // namespace torvanel
