// libFuzzer target: any bytes become the form's 11 support choices and 42 field texts, and one
// whole headless run is made from them. A run must never crash, hang or trip a sanitizer, and
// it must always finish its sixteen steps: the page holds every primitive a run draws and the
// form holds normalised texts and an arrangement of supports that holds the beam. A second run
// on the written-back form must calculate the same beam: same model, texts, results and page.
//
// Input layout, line by line ('\n' ends a line):
//   line 1      support choices of nodes 0 … 10, one byte each: '-' is no button checked,
//               '0' … '3' the button, any other byte (byte mod 5) − 1;
//   lines 2 …   the texts of the 10 lengths, 10 diameters, 11 masses and 11 inertias, in this
//               order. Choices and texts the input does not reach keep their start-up values.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using fuzzing::Fail;

int ChoiceFromByte(unsigned char b) {
    if (b == '-') return -1;
    if (b >= '0' && b <= '3') return b - '0';
    return b % 5 - 1;
}

void FillForm(std::string_view input, InputForm& form) {
    std::vector<std::string*> fields;
    for (auto& t : form.m_lengthText) fields.push_back(&t);
    for (auto& t : form.m_diameterText) fields.push_back(&t);
    for (auto& t : form.m_massText) fields.push_back(&t);
    for (auto& t : form.m_inertiaText) fields.push_back(&t);

    std::size_t line = 0;
    while (!input.empty() || line == 0) {
        const std::size_t end = input.find('\n');
        const std::string_view text = input.substr(0, end);
        if (line == 0) {
            for (std::size_t j = 0; j < text.size() && j < form.m_supportChoice.size(); ++j) {
                form.m_supportChoice[j] = ChoiceFromByte(static_cast<unsigned char>(text[j]));
            }
        } else if (line <= fields.size()) {
            fields[line - 1]->assign(text);
        }
        ++line;
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
}

// A normalised text: what "%4.2f" writes for a finite value ([-]digits.dd, right-aligned in
// four characters at least), or, where two decimals would not read back as the value used, the
// shortest text of that value.
bool IsNormalisedText(const std::string& text) {
    if (text == ShortestText(ReadNumber(text))) return true;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digitsStart || i + 3 != text.size() || text[i] != '.') return false;
    return text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] >= '0' && text[i + 2] <= '9' &&
           text.size() >= 4;
}

template <typename Array>
bool SameBits(const Array& a, const Array& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The written-back form is the user's record of the input: pressing the button again without
// an edit must not change anything.
void CheckSecondRun(const ProgramState& first, const ResultPage& firstPage) {
    auto again = std::make_unique<ProgramState>(first);
    HeadlessHost host;
    const ResultPage page = RunCalculation(*again, host);
    const BeamModel& a = first.model;
    const BeamModel& b = again->model;
    if (!SameBits(a.elementLength, b.elementLength) ||
        !SameBits(a.elementDiameter, b.elementDiameter) || !SameBits(a.nodeMass, b.nodeMass) ||
        !SameBits(a.nodeInertia, b.nodeInertia) || !SameBits(a.supportType, b.supportType)) {
        Fail("second run read another model");
    }
    const InputForm& f = first.form;
    const InputForm& g = again->form;
    if (f.m_lengthText != g.m_lengthText || f.m_diameterText != g.m_diameterText ||
        f.m_massText != g.m_massText || f.m_inertiaText != g.m_inertiaText ||
        f.m_supportChoice != g.m_supportChoice) {
        Fail("second run wrote other texts");
    }
    const AnalysisState& x = first.analysis;
    const AnalysisState& y = again->analysis;
    if (!SameBits(x.frequencyHz, y.frequencyHz) || !SameBits(x.iterationCount, y.iterationCount) ||
        !SameBits(x.modeShape, y.modeShape)) {
        Fail("second run gave other results");
    }
    if (!(page.ops == firstPage.ops)) Fail("second run drew another page");
}

// What every run draws whatever the inputs: steps 1 and 12 on an empty analysis. Steps 2 to 11
// draw nothing, so these primitives open every page in this order.
const std::vector<PagePrimitive>& FixedPrimitives() {
    static const std::vector<PagePrimitive> fixed = [] {
        HeadlessHost host;
        ResultCanvas canvas;
        BeginResultPage(canvas, host.GetClientRect());
        DrawTableRules(canvas);
        return EndResultPage(canvas).ops;
    }();
    return fixed;
}

// The number of primitives of a run does not depend on the inputs: every table row, outline
// and curve segment is drawn, whatever its numbers are.
std::size_t PrimitiveCount() {
    static const std::size_t count = [] {
        auto state = std::make_unique<ProgramState>();
        InitialiseProgram(*state);
        HeadlessHost host;
        return RunCalculation(*state, host).ops.size();
    }();
    return count;
}

void CheckRun(const ProgramState& state, const ResultPage& page) {
    if (page.width != 1024 || page.height != 768) Fail("page size changed");
    if (page.ops.size() != PrimitiveCount()) Fail("page misses primitives of a run's steps");
    const auto& fixed = FixedPrimitives();
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (!(page.ops[i] == fixed[i])) Fail("fixed primitive differs at index", std::to_string(i));
    }

    const InputForm& form = state.form;
    for (const auto* texts : {&form.m_lengthText, &form.m_diameterText}) {
        for (const std::string& t : *texts) {
            if (!IsNormalisedText(t)) Fail("element text not normalised:", t);
        }
    }
    for (const auto* texts : {&form.m_massText, &form.m_inertiaText}) {
        for (const std::string& t : *texts) {
            if (!IsNormalisedText(t)) Fail("node text not normalised:", t);
        }
    }
    int score = 0;
    for (int j = 0; j < 11; ++j) {
        const int c = form.m_supportChoice[j];
        if (c < -1 || c > 3) Fail("support choice out of range");
        if (state.model.supportType[j] != c) Fail("support code differs from the form");
        score += supportWeight(c);
    }
    if (score < 2) Fail("supports too weak to hold the beam survived the run");

    if (state.model.modeCount != 3) Fail("mode count is not 3");
    for (int m = 0; m < 3; ++m) {
        const int steps = state.analysis.iterationCount[m];
        if (steps < 1 || steps > state.model.maxIterations) Fail("iteration count out of range");
    }
}

}  // namespace
}  // namespace torvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvanel;
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    FillForm(std::string_view(reinterpret_cast<const char*>(data), size), state->form);
    HeadlessHost host;
    const ResultPage page = RunCalculation(*state, host);
    CheckRun(*state, page);
    CheckSecondRun(*state, page);
    return 0;
}
