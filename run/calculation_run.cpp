#include "run/calculation_run.h"

#include "model/read_inputs.h"

namespace torvanel {

namespace {

// The original model's three modes in the form every output reads.
void CollectModes(const BeamModel& model, const AnalysisState& fem, RunModes& modes) {
    modes.solvedDirectly = false;
    modes.modeCount = model.modeCount;
    for (int m = 0; m < model.modeCount; ++m) {
        modes.frequencyHz[m] = fem.frequencyHz[m];
        modes.iterationCount[m] = fem.iterationCount[m];
        for (int i = 0; i < model.dofCount; ++i) modes.sectionShape[m][i] = fem.modeShape[m][i];
    }
}

}  // namespace

void InitialiseProgram(ProgramState& state) { SetStartupValues(state.model, state.form); }

ResultPage RunCalculation(ProgramState& state, RunHost& host) {
    BeamModel& model = state.model;
    AnalysisState& fem = state.analysis;
    ResultCanvas canvas;

    BeginResultPage(canvas, host.GetClientRect());  // 1
    SetRunConstants(model);                         // 2
    ReadInputs(host, state.form, model, state.extended);  // 3
    // 4. ComputeSectionProperties  5. AssembleBandMatrices  6. AddNodeMasses
    // 7. ApplySupports  8. FactorStiffnessBand  9. BuildReducedMatrix  10. IterateModes
    // 11. TransformModeShapes
    RunAnalysis(model, fem);
    CollectModes(model, fem, state.modes);
    DrawTableRules(canvas);                            // 12
    DrawResultTables(canvas, model, fem);              // 13
    DrawBeamSketch(canvas, model, state.sketch);       // 14
    DrawModeShapes(canvas, model, fem, state.sketch);  // 15
    return EndResultPage(canvas);                      // 16
}

}  // namespace torvanel
