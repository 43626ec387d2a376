#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "model/read_inputs.h"
#include "perf/counted_allocations.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

struct BeamCase {
    const char* name;
    void (*edit)(InputForm&);
};

void StartupBeam(InputForm&) {}

void SteppedShaftWithMasses(InputForm& form) {
    form.m_lengthText = {"80", "120", "100", "150", "100", "100", "150", "100", "120", "80"};
    form.m_diameterText = {"30", "40", "50", "60", "60", "60", "60", "50", "40", "30"};
    form.m_supportChoice = {0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 3};
    form.m_massText[5] = "12.5";
    form.m_inertiaText[5] = "0.05";
}

// Lengths this large are accepted and turn the results into nan: the slow paths of the
// arithmetic must not allocate either.
void HugeLengths(InputForm& form) { for (auto& text : form.m_lengthText) text = std::string("1e300"); }

class AnalysisAllocation : public testing::TestWithParam<BeamCase> {};

// Every analysis step on a state that has never run one, so first-call effects count too.
TEST_P(AnalysisAllocation, NoStepAllocates) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    GetParam().edit(state->form);
    NoControls controls;
    SetRunConstants(state->model);
    ReadInputs(controls, state->form, state->model);

    BeamModel& model = state->model;
    AnalysisState& fem = state->analysis;
    struct Step {
        const char* name;
        void (*run)(BeamModel&, AnalysisState&);
    };
    const Step steps[] = {
        {"ComputeSectionProperties",
         [](BeamModel& m, AnalysisState& f) { ComputeSectionProperties(m, f); }},
        {"AssembleBandMatrices",
         [](BeamModel& m, AnalysisState& f) { AssembleBandMatrices(m, f); }},
        {"AddNodeMasses", [](BeamModel& m, AnalysisState& f) { AddNodeMasses(m, f); }},
        {"ApplySupports", [](BeamModel& m, AnalysisState& f) { ApplySupports(m, f); }},
        {"FactorStiffnessBand", [](BeamModel& m, AnalysisState& f) { FactorStiffnessBand(m, f); }},
        {"BuildReducedMatrix", [](BeamModel& m, AnalysisState& f) { BuildReducedMatrix(m, f); }},
        {"IterateModes", [](BeamModel& m, AnalysisState& f) { IterateModes(m, f); }},
        {"TransformModeShapes", [](BeamModel& m, AnalysisState& f) { TransformModeShapes(m, f); }},
        {"RunAnalysis", [](BeamModel& m, AnalysisState& f) { RunAnalysis(m, f); }},
    };
    long counts[std::size(steps)];
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        const long before = allocationCount.load();
        steps[s].run(model, fem);
        counts[s] = allocationCount.load() - before;
    }
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        EXPECT_EQ(counts[s], 0) << steps[s].name;
    }
    // The steps did their work: three modes were iterated.
    EXPECT_EQ(model.modeCount, 3);
    EXPECT_GT(fem.iterationCount[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Beams, AnalysisAllocation,
                         testing::Values(BeamCase{"StartupBeam", StartupBeam},
                                         BeamCase{"SteppedShaftWithMasses", SteppedShaftWithMasses},
                                         BeamCase{"HugeLengths", HugeLengths}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program state that has never run an analysis, with the stepped shaft's inputs read.
std::unique_ptr<ProgramState> SteppedShaftReadIn() {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    SteppedShaftWithMasses(state->form);
    NoControls controls;
    SetRunConstants(state->model);
    ReadInputs(controls, state->form, state->model);
    return state;
}

// Each variant of the vector units on its own, on a program state that has never run one.
TEST(AnalysisAllocationPerVectorUnit, NoVariantAllocates) {
    for (VectorUnit unit : {VectorUnit::Portable, VectorUnit::Avx2, VectorUnit::Avx512}) {
        if (!VectorUnitAvailable(unit)) continue;
        auto state = SteppedShaftReadIn();
        state->analysis.vectorUnit = unit;
        const long before = allocationCount.load();
        RunAnalysis(state->model, state->analysis);
        EXPECT_EQ(allocationCount.load() - before, 0) << "vector unit " << static_cast<int>(unit);
        EXPECT_GT(state->analysis.iterationCount[0], 0);
    }
}

// The extended analysis sizes its arrays and the solver's workspace on the first run on a mesh;
// later runs on a mesh of that size, whatever their theory, supports, springs or modes, allocate
// nothing.
TEST(ExtendedAnalysisAllocation, OnlyTheFirstRunOnAMeshAllocates) {
    auto state = SteppedShaftReadIn();
    ExtendedModel extended;
    extended.youngsModulus = 2.1e11;
    extended.density = 7850;
    extended.poissonRatio = 0.3;
    extended.subdivision = 8;
    extended.modes = 10;

    long before = allocationCount.load();
    RunExtendedAnalysis(state->model, extended, state->extendedAnalysis, state->modes);
    EXPECT_GT(allocationCount.load() - before, 0);

    extended.theory = BeamTheory::Timoshenko;
    extended.radialStiffness[1] = 1e8;
    extended.tiltingStiffness[5] = 1e4;
    state->model.supportType[1] = 0;
    before = allocationCount.load();
    RunExtendedAnalysis(state->model, extended, state->extendedAnalysis, state->modes);
    RunExtendedAnalysis(state->model, extended, state->extendedAnalysis, state->modes);
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_EQ(state->modes.modeCount, 10);
}

// The same on the largest design: 100 sections of 8 sub-elements (1602 degrees of freedom), ten
// modes, Timoshenko, on springs. After the first run on that count, later analyses of any
// content on it allocate nothing, nor does reading the form of that count again.
TEST(ExtendedAnalysisAllocation, HundredSectionsAllocateOnlyOnTheFirstRun) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = StartupForm(maxSections);
    for (int e = 0; e < maxSections; ++e)
        state->form.m_diameterText[e] = std::to_string(30 + e % 7);
    for (int& choice : state->form.m_supportChoice) choice = 0;
    ModelOptions& options = state->form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.subdivision = 8;
    options.modes = 10;
    options.radialStiffnessText[5] = "1e5";
    options.radialStiffnessText[95] = "1e5";
    NoControls controls;
    SetRunConstants(state->model);
    ReadInputs(controls, state->form, state->model, state->extended);
    ASSERT_EQ(state->model.elementCount, maxSections);
    ASSERT_TRUE(state->extended.inUse);

    long before = allocationCount.load();
    SolveModes(*state);
    EXPECT_GT(allocationCount.load() - before, 0);
    ASSERT_EQ(state->extendedAnalysis.freeDofCount, 1602);
    ASSERT_EQ(state->modes.modeCount, 10);

    // Other springs, a disc, the other theory and fewer modes: the same mesh.
    state->extended.radialStiffness[5] = 3e7;
    state->extended.tiltingStiffness[50] = 1e4;
    state->model.nodeMass[50] = 12.0;
    before = allocationCount.load();
    SolveModes(*state);
    state->extended.theory = BeamTheory::EulerBernoulli;
    state->extended.modes = 4;
    SolveModes(*state);
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_EQ(state->modes.modeCount, 4);

    // The form read again, as the next press of the button does, and analysed.
    before = allocationCount.load();
    SetRunConstants(state->model);
    ReadInputs(controls, state->form, state->model, state->extended);
    SolveModes(*state);
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_EQ(state->modes.modeCount, 10);
}

// The counter itself works: a run that builds a page does allocate, so a zero above means
// something.
TEST(AllocationCounter, SeesTheAllocationsOfAWholeRun) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    HeadlessHost host;
    const long before = allocationCount.load();
    const ResultPage page = RunCalculation(*state, host);
    EXPECT_GT(allocationCount.load() - before, 0);
    EXPECT_FALSE(page.ops.empty());
}

}  // namespace
}  // namespace torvanel
