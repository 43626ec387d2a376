#pragma once

#include "fem/analysis.h"
#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/input_form.h"
#include "model/model_options.h"
#include "render/extended_page.h"
#include "render/result_canvas.h"
#include "render/result_drawing.h"
#include "rotor/campbell.h"

namespace torvanel {

// The spinning shaft of the latest run: its Campbell diagram and the inputs it was computed from
// (the normalised model, its extended options and the speeds), so that a later run or a caller
// with equal inputs takes it over rather than computing it again. A plain value: copied with the
// state, handed from a window's background computation to the window's run.
struct RunCampbell {
    bool computed = false;  // false: the run needed no diagram, and the rest is empty
    CampbellDiagram diagram;
    BeamModel model;
    ExtendedModel extended;
    SpeedRange range;
    long long analysisMs = 0;  // how long its analysis took, wall clock
};

// All program state, one instance for the life of the program (fresh ones in tests): the
// beam model, the form's input members, the analysis arrays and the sketch scales, and the
// spinning shaft's diagram with the number of rotor analyses this state's steps have made (every
// run at most one; the outputs read the diagram and compute nothing).
struct ProgramState {
    BeamModel model;
    InputForm form;
    AnalysisState analysis;
    SketchScale sketch;
    ExtendedModel extended;
    ExtendedAnalysis extendedAnalysis;
    RunModes modes;
    RunCampbell campbell;
    int rotorAnalysisCount = 0;
};

// What a run needs from the window it belongs to: the exchange between controls and the
// form's members, and the real client rectangle.
class RunHost : public FormExchange {
public:
    virtual ClientRect GetClientRect() const = 0;

protected:
    ~RunHost() = default;
};

// A host without a window: no controls, a client area of the given size.
class HeadlessHost final : public RunHost {
public:
    explicit HeadlessHost(int width = 1024, int height = 768) : m_width(width), m_height(height) {}
    void UpdateData(bool) override {}
    ClientRect GetClientRect() const override { return {0, 0, m_width, m_height}; }

private:
    int m_width;
    int m_height;
};

// The dialog's start-up: the model's defaults and the form's start-up texts and choices.
void InitialiseProgram(ProgramState& state);

// Steps 4 to 11 of a run on the normalised model: the original model's analysis, or the extended
// one where state.extended is in use; either way state.modes holds every mode found afterwards
// (and model.modeCount the number the page shows, at most three).
void SolveModes(ProgramState& state);

// Whether a run computes the Campbell diagram of its design: where the page states the critical
// speeds (an operating range), or the design says anything of a spinning shaft (its speeds differ
// from the start-up ones, or a node has a polar inertia), which the report and the report tool
// then show.
bool RunNeedsCampbell(const InputForm& form, const ExtendedModel& extended,
                      const SpeedRange& range);

// The step after SolveModes where the run needs it, and for a caller who shows the diagram where
// the run did not (the Campbell window, --campbell): state.campbell becomes the diagram of the
// normalised model over `range`. Inputs equal to those of the diagram state.campbell holds reuse
// it; otherwise one rotor analysis, counted in state.rotorAnalysisCount.
void SolveCampbell(ProgramState& state, const SpeedRange& range);

// One calculation run: the sixteen steps in their fixed order, from the form's content to a
// fresh result page. Never fails; bad inputs are normalised on the way.
ResultPage RunCalculation(ProgramState& state, RunHost& host);

}  // namespace torvanel
