#pragma once

#include <string>
#include <vector>

#include "fem/analysis.h"
#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"
#include "render/result_canvas.h"

namespace torvanel {

// Scales of the sketch and the curves, recomputed by every run. beamLength (metres) is the
// horizontal scale shared by the sketch and the mode curves.
struct SketchScale {
    double beamLength = 0.0;
    double maxDiameter = 0.0;
    double maxAmplitude = 0.0;
};

// Step 13: element table, node table and the frequency blocks of the first three modes (as many
// as there are). A mode solved directly says so where an iterated one shows its step count.
void DrawResultTables(ResultCanvas& canvas, const BeamModel& model, const AnalysisState& fem,
                      const RunModes& modes);

// Step 14: axis, element outlines and leader lines; computes beamLength and maxDiameter.
void DrawBeamSketch(ResultCanvas& canvas, const BeamModel& model, SketchScale& scale);

// Which nodes (counted from 0) a sketch numbers, at their places `x` along it, for numbers of
// `characterAdvance` a digit, centred on their nodes and `gap` apart: node 1, every k-th and the
// last, with the smallest k of 1, 2, 5, 10, 20, 25 and 50 whose numbers all stand apart (a number
// too close to the last one gives way to it); where even k = 50 leaves some too close (very short
// sections among long ones), those are left out. Ascending.
std::vector<int> NodesToNumber(const std::vector<int>& x, double characterAdvance, int gap);

// Step 15: the curves of the first three modes (as many as there are) on a common scale; needs
// beamLength from DrawBeamSketch. From `firstMode` (counted from 0) on where a window shows
// later modes of the run instead. With `mesh` (CurveMesh) the curves pass through every node of
// the run's mesh, not only the section nodes: a shaft of few long sections bends between them.
void DrawModeShapes(ResultCanvas& canvas, const BeamModel& model, const RunModes& modes,
                    SketchScale& scale, int firstMode = 0, const ExtendedAnalysis* mesh = nullptr);

// The run's mesh where the curves are drawn through it: on the extended path of a shaft of other
// than ten sections (ten keep today's page) with sub-elements; nullptr otherwise. `analysis` must
// be the one that found the run's modes.
const ExtendedAnalysis* CurveMesh(const BeamModel& model, const ExtendedModel& extended,
                                  const ExtendedAnalysis& analysis);

// The frequency blocks of step 13, of up to three modes from `firstMode` (counted from 0) on,
// each in its place's colour and with its mode's number.
void DrawFrequencyBlocks(ResultCanvas& canvas, const BeamModel& model, const RunModes& modes,
                         int firstMode = 0);

// How many of a run's modes the page shows: the first three at most.
int PageModeCount(const RunModes& modes);
// How many a page shows from `firstMode` on: three at most, none beyond the run's modes.
int PageModeCount(const RunModes& modes, int firstMode);

// `page` as its run drew it, with the frequency blocks and the curves of the modes from
// `firstMode` on in place of the first three: the same results, drawn for a window that lets
// the user go through every mode of the run. `scale` is the run's sketch scale (beamLength);
// the curves take an amplitude of their own. firstMode 0 gives `page` unchanged.
ResultPage WithModeGroup(ResultPage page, const BeamModel& model, const RunModes& modes,
                         SketchScale scale, int firstMode, const ExtendedAnalysis* mesh = nullptr);

// What a row of the element table and of a mode table shows, before formatting. The rows
// format exactly these values, so an export that takes them shows what the page shows.
struct ElementTableValues {
    double lengthMm;
    double diameterMm;
    double areaMm2;
    double areaMomentMm4;
};
struct ModeTableValues {
    double deflection;  // the normalised shape's deflection component, as held
    double angleDeg;    // the normalised shape's angle component, in degrees
};
ElementTableValues ElementTableRow(int e, const BeamModel& model, const AnalysisState& fem);
ModeTableValues ModeTableRow(int m, int n, const BeamModel& model, const RunModes& modes);

// How many rows the tables' bands hold. The node tables' (y 27 … 158 above the rule at 164) and
// the mode tables' (y 230 … 361 above the sketch's area) hold eleven, as many as ten sections
// have nodes. The element table's holds ten: the line under it (y 148 … 162) is where the window
// shows its model notice, empty on the page of ten sections.
inline constexpr int elementBandRows = 10;
inline constexpr int nodeBandRows = 11;
// How many of a table's `rows` a band of `band` rows shows: all where they fit; else one fewer,
// and the band's last line says which are left out (LeftOutRowsNote).
int TableBandRows(int rows, int band);
// "… 7 Elemente (11 bis 17) im Bericht": how many of `rows` a band of `band` rows leaves out and
// which, for the calculation report lists them all; empty where every row is shown. `one` and
// `many` name a row.
std::string LeftOutRowsNote(int rows, int band, const char* one, const char* many);

// Table rows, as the tables write them.
std::string ElementRow(int e, const BeamModel& model, const AnalysisState& fem);
std::string NodeRow(int n, const BeamModel& model);
std::string ModeRow(int m, int n, const BeamModel& model, const RunModes& modes);

}  // namespace torvanel
