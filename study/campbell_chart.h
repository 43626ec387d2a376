#pragma once

#include <array>

#include "render/result_page.h"
#include "rotor/campbell.h"
#include "study/study_chart.h"

namespace torvanel {

// The modes' lines take the modes' one palette.
inline constexpr const std::array<Rgb, maxModes>& campbellModeColors = modeColors;

struct CampbellChart {
    ResultPage page;
    ChartFrame frame;  // speed in 1/min across, frequency in Hz up
};

// The Campbell diagram as drawing operations on a width × height page, antialiased, in the manner
// of the study's chart: white background, framed plot with a light grid, the speed in 1/min below
// and the frequency in Hz on the left (1/min on the right); every line in its mode's colour,
// forward solid and backward dashed, a not-a-number frequency interrupting it; the running speed
// (1×) as a black line; the operating range as a light band with its margin lighter still on
// either side; each critical speed as a mark on the 1× line labelled with its speed and whirl;
// a legend above. Without lines it says so in the middle of the frame.
CampbellChart BuildCampbellChart(const CampbellDiagram& diagram, int width = studyChartWidth,
                                 int height = studyChartHeight);

// Index of the speed nearest to pixel column x (the first of equally near ones), or -1 without
// speeds.
int NearestSpeedIndex(const CampbellDiagram& diagram, const ChartFrame& frame, int x);

}  // namespace torvanel
