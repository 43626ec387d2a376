#pragma once

#include <string>
#include <vector>

#include "fem/analysis.h"
#include "model/beam_model.h"
#include "model/model_options.h"
#include "render/result_canvas.h"
#include "render/result_drawing.h"

namespace torvanel {

// What the page adds while the extended model is in use (ExtendedModel::inUse); with the
// original model none of these steps draws anything, so its page stays as it was.

// The material line of the frame, for the material the run used: "Der E-Modul beträgt 70000
// N/mm^2, die Dichte 2700 kg/m^3, die Querkontraktionszahl 0.33 (Aluminium)".
std::string MaterialLine(const ExtendedModel& extended);

// After the inputs are read (the frame is drawn before them): the frame's material line states
// the material in use, centred on the page.
void StateMaterialInUse(ResultCanvas& canvas, const ExtendedModel& extended);

// The two lines that name the model, e.g. "Wellenmodell: Timoshenko mit Schubverformung und
// Drehträgheit, 8 Teilelemente je Element, 8 Eigenformen" (with "17 Wellenabschnitte, " before
// the sub-elements where the shaft has other than ten sections) and "Bohrungen in allen Elementen;
// radiale Federn an Knoten 1 und 11". A spring on a degree of freedom that its node's support
// holds has no effect and is not named (nor drawn).
std::vector<std::string> ModelLines(const BeamModel& model, const ExtendedModel& extended);

// Above this relative accuracy (RunModes::modeRelativeAccuracy) the outputs say how far the
// frequencies hold; at or below it they say nothing, since every digit they print holds.
inline constexpr double accuracyStatedAbove = 1e-8;

// How far the frequencies hold where some mode's accuracy exceeds accuracyStatedAbove, e.g.
// "Eigenfrequenzen 1 und 2 nur auf 3·10⁻⁶ genau (sehr unterschiedliche Steifigkeiten)": the
// modes concerned and the largest of their accuracies, rounded up to one digit; "nicht gesichert"
// where it is not finite. Empty otherwise, and always on the original model's path.
std::string AccuracyText(const RunModes& modes);

// "Genauigkeit: " and AccuracyText, the model line the page adds; empty where that is.
std::string AccuracyLine(const RunModes& modes);

// 3·10⁻⁶ for 2.1e-6: one digit, rounded up, and the power of ten in superscript digits.
std::string AccuracyFigure(double relative);

// "3", "1 und 11", "2, 4 und 6", "1-4 und 9": numbers from 1, runs of three or more as a range.
std::string NumberList(const std::vector<int>& numbers);

// After DrawBeamSketch, before the curves: each bore as a dashed inner contour at the sketch's
// scale, each radial spring as a zig-zag from the node down to a ground line, each tilting
// spring as a coil above the node.
void DrawBoresAndSprings(ResultCanvas& canvas, const BeamModel& model,
                         const ExtendedModel& extended, const SketchScale& scale);

// Between the sketch and the information lines, where the report tool's page is empty: the
// modes beyond the third in a table of three rows (mode, frequency in Hz with two decimals as
// in the frequency blocks, critical speed in 1/min), and under it the two model lines and, where
// some frequency holds to less than accuracyStatedAbove, AccuracyLine. Placed
// from the bottom edge, like the information lines, as the page's bottom band. Where `speeds`
// give an operating range, so that the page also states the spinning shaft's critical speeds,
// a third model line (FurtherModesSpeedNote) says what the table's critical speed is.
void DrawExtendedModelBlock(ResultCanvas& canvas, const BeamModel& model,
                            const ExtendedModel& extended, const RunModes& modes,
                            const SpeedOptions& speeds = {});

// "Tabelle: kritische Drehzahl = 60 × Eigenfrequenz der stehenden Welle; …": the table's column
// is the shaft at rest, the line above the sketch the spinning shaft.
std::string FurtherModesSpeedNote();

// The rows of the table of further modes as the block writes them; empty without such modes.
std::vector<std::string> FurtherModeRows(const RunModes& modes);

}  // namespace torvanel
