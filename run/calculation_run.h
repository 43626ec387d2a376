#pragma once

#include "fem/analysis.h"
#include "fem/extended_analysis.h"
#include "model/beam_model.h"
#include "model/input_form.h"
#include "model/model_options.h"
#include "render/extended_page.h"
#include "render/result_canvas.h"
#include "render/result_drawing.h"

namespace torvanel {

// All program state, one instance for the life of the program (fresh ones in tests): the
// beam model, the form's input members, the analysis arrays and the sketch scales.
struct ProgramState {
    BeamModel model;
    InputForm form;
    AnalysisState analysis;
    SketchScale sketch;
    ExtendedModel extended;
    ExtendedAnalysis extendedAnalysis;
    RunModes modes;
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

// One calculation run: the sixteen steps in their fixed order, from the form's content to a
// fresh result page. Never fails; bad inputs are normalised on the way.
ResultPage RunCalculation(ProgramState& state, RunHost& host);

}  // namespace torvanel
