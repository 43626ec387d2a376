#include "run/calculation_run.h"

#include <algorithm>

#include "fem/beam_elements.h"
#include "model/read_inputs.h"
#include "render/critical_speed_line.h"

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

// The extended model's sections as the element table shows them: the annulus where a bore is.
void ExtendedSectionProperties(const BeamModel& model, const ExtendedModel& extended,
                               AnalysisState& fem) {
    for (int e = 0; e < model.elementCount; ++e) {
        const BeamSection section = AnnulusSection(
            model.elementDiameter[e], extended.boreDiameter[e], extended.youngsModulus,
            extended.density, extended.poissonRatio, model.pi);
        fem.elementArea[e] = section.area;
        fem.elementAreaMoment[e] = section.areaMoment;
    }
}

}  // namespace

void InitialiseProgram(ProgramState& state) { SetStartupValues(state.model, state.form); }

void SolveModes(ProgramState& state) {
    BeamModel& model = state.model;
    if (state.extended.inUse) {
        ExtendedSectionProperties(model, state.extended, state.analysis);
        RunExtendedAnalysis(model, state.extended, state.extendedAnalysis, state.modes);
        model.modeCount = std::min(state.modes.modeCount, modeCapacity);
    } else {
        RunAnalysis(model, state.analysis);
        CollectModes(model, state.analysis, state.modes);
    }
}

ResultPage RunCalculation(ProgramState& state, RunHost& host) {
    BeamModel& model = state.model;
    AnalysisState& fem = state.analysis;
    ResultCanvas canvas;

    BeginResultPage(canvas, host.GetClientRect());        // 1
    SetRunConstants(model);                               // 2
    ReadInputs(host, state.form, model, state.extended);  // 3
    StateMaterialInUse(canvas, state.extended);  // the frame was drawn before the inputs were read
    // 4.-11. The original model: ComputeSectionProperties, AssembleBandMatrices, AddNodeMasses,
    // ApplySupports, FactorStiffnessBand, BuildReducedMatrix, IterateModes, TransformModeShapes;
    // or, where an extended option is in use, the extended analysis in their place.
    SolveModes(state);
    DrawTableRules(canvas);                             // 12
    DrawResultTables(canvas, model, fem, state.modes);  // 13
    DrawBeamSketch(canvas, model, state.sketch);        // 14
    // The extended model's additions draw nothing for the original model.
    DrawBoresAndSprings(canvas, model, state.extended, state.sketch);
    DrawModeShapes(canvas, model, state.modes, state.sketch);  // 15
    DrawExtendedModelBlock(canvas, model, state.extended, state.modes, state.form.m_speedOptions);
    // The spinning shaft's critical speeds, only where the design gives an operating range.
    DrawCriticalSpeedLine(canvas, model, state.extended, state.modes, state.form.m_speedOptions);
    return EndResultPage(canvas);  // 16
}

}  // namespace torvanel
