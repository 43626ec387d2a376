#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/input_form.h"
#include "render/result_page.h"
#include "report/report_layout.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"
#include "study/parameter_study.h"

namespace torvanel {

// Where a report's calculation comes from, as its title block states it. The caller supplies the
// date, so a report can be made again with the same one.
struct ReportSource {
    std::string fileName;        // the design file's name without its folder; empty: none
    std::string calculatedAt;    // date and time of the calculation, e.g. "16.12.2026 16:40"
    std::string programVersion;  // e.g. "1.0.0.1"
};

// A parameter study to add to a report: its definition and its points as RunStudy made them.
struct ReportStudy {
    StudyDefinition study;
    std::vector<StudyPoint> points;
};

inline constexpr const char* reportTitle = "Torvanel – Berechnungsbericht";

// The calculation report of a design as drawing operations: A4 portrait pages in tenths of a
// millimetre, each with the title block, in this order: the model, the inputs (replaced entries
// marked with what was entered), the results (modes, sketch, one plot and table per mode) and,
// when given, the parameter study. `entered` is the form as the user entered it, before any run
// normalised it; the report runs it on a state of its own, exactly as the window and the report
// tool do, so both make the same report of the same design.
std::vector<ResultPage> BuildCalculationReport(const InputForm& entered, const ReportSource& source,
                                               const ReportStudy* study = nullptr);
// The same of a finished calculation run of `entered` (RunCalculation on `ran` with that form):
// the report draws the run's results, its Campbell diagram included, and computes none again.
std::vector<ResultPage> BuildCalculationReport(const InputForm& entered, const ProgramState& ran,
                                               const ReportSource& source,
                                               const ReportStudy* study = nullptr);

// The sketch of the shaft to scale, `width` × at most `maxHeight` in report units, with its
// supports, springs and added masses as symbols; the block's height follows the shaft. Needs a
// finished run.
ReportBlock ShaftSketchBlock(const ProgramState& state, int width, int maxHeight);

// The part of the report's spinning section that speaks of the critical speeds of `diagram`, as
// blocks in their order: the table (those inside the speed range, then forward lines that meet
// the running speed only above it, "oberhalb des Bereichs", or never, "erreicht die Drehzahl
// nie"), the verdict over the forward critical speeds, the backward ones too near as a warning
// ("Gegenlauf – durch Unwucht nicht angeregt") and those whose line could not be brought onto
// them ("Linie dort nicht bestätigt").
std::vector<ReportBlock> CriticalSpeedBlocks(const CampbellDiagram& diagram);

// The colour of mode `m`'s curve (0-based): the modes' one palette (ModeColor).
Rgb ReportModeColor(int m);

// The curve of mode `m` (0-based) over the shaft's outline in a `width` × `height` box.
ReportBlock ModePlotBlock(const ProgramState& state, int m, int width, int height);

}  // namespace torvanel
