#include "run/calculation_run.h"

#include <algorithm>
#include <chrono>
#include <memory>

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

bool RunNeedsCampbell(const InputForm& form, const ExtendedModel& extended,
                      const SpeedRange& range) {
    return range.hasOperatingRange || form.m_speedOptions != SpeedOptions{} ||
           std::any_of(extended.polarInertia.begin(), extended.polarInertia.end(),
                       [](double v) { return v != 0.0; });
}

void SolveCampbell(ProgramState& state, const SpeedRange& range) {
    RunCampbell& campbell = state.campbell;
    if (campbell.computed && campbell.range == range && campbell.model == state.model &&
        campbell.extended == state.extended) {
        return;
    }
    // The analysis's work arrays live only as long as this step: a held state stays small.
    auto work = std::make_unique<RotorAnalysis>();
    const auto start = std::chrono::steady_clock::now();
    ComputeCampbell(state.model, state.extended, range, *work, campbell.diagram);
    campbell.analysisMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    ++state.rotorAnalysisCount;
    campbell.computed = true;
    campbell.model = state.model;
    campbell.extended = state.extended;
    campbell.range = range;
}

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
    // The spinning shaft, where the page, the report or the report tool show it; the page's
    // drawing reads it and computes nothing.
    if (const SpeedRange range = RunSpeedRange(state.modes, state.form.m_speedOptions);
        RunNeedsCampbell(state.form, state.extended, range)) {
        SolveCampbell(state, range);
    } else {
        state.campbell = RunCampbell{};
    }
    DrawTableRules(canvas);                             // 12
    DrawResultTables(canvas, model, fem, state.modes);  // 13
    DrawBeamSketch(canvas, model, state.sketch);        // 14
    // The extended model's additions draw nothing for the original model.
    DrawBoresAndSprings(canvas, model, state.extended, state.sketch);
    DrawModeShapes(canvas, model, state.modes, state.sketch, 0,
                   CurveMesh(model, state.extended, state.extendedAnalysis));  // 15
    DrawExtendedModelBlock(canvas, model, state.extended, state.modes, state.form.m_speedOptions);
    // The spinning shaft's critical speeds, only where the design gives an operating range.
    if (state.campbell.computed) DrawCriticalSpeedLine(canvas, state.campbell.diagram);
    return EndResultPage(canvas);  // 16
}

}  // namespace torvanel
