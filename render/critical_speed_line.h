#pragma once

#include <string>

#include "fem/analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"
#include "render/result_canvas.h"
#include "rotor/campbell.h"

namespace torvanel {

// The spinning shaft's line of the result page: the forward critical speeds inside the speed
// range and the verdict, whether every forward critical speed keeps its margin from the operating
// range, e.g. "Kritische Drehzahlen im Gleichlauf: 2437 und 9750 1/min; Betrieb 2900 bis 3100
// 1/min, Mindestabstand 15 %: eingehalten". Where the margin is not kept, the forward critical
// speed nearest to the operating range is among the speeds (also when it lies above the range)
// and, where that fits the page, named with its margin ("nicht eingehalten (2. Gleichlauf: 6.5
// %)"); the highest other speeds give way to the page's width after that. Backward critical
// speeds are not part of the verdict and the line does not list them (the window, the report and
// the report tool name those too near). Empty without an operating range: then the diagram has
// no verdict to state.
std::string CriticalSpeedLine(const CampbellDiagram& diagram);

// After the mode curves: the line above, centred in the free band between the mode tables and the
// highest point of the mode curves, where the window's form leaves it visible too; black where the
// margin is kept, dark red where it is not. Draws the run's diagram as it is given and computes
// nothing; a diagram without an operating range draws nothing, so the pages of every other
// design stay as they were.
void DrawCriticalSpeedLine(ResultCanvas& canvas, const CampbellDiagram& diagram);

// The speeds a Campbell diagram of a run's results uses: `speeds` read by their input rules (on
// a copy), the range's default end following the highest frequency at rest the run found.
SpeedRange RunSpeedRange(const RunModes& modes, SpeedOptions speeds);

}  // namespace torvanel
