// libFuzzer target: any bytes are read as a design file into the start-up form. Either the reader
// rejects them with one German line and leaves the form exactly as it was, or the form it gives
// writes and reads back identically and a whole headless run on it completes: every mode it
// reports lies within the number asked for, and a second run on the written-back form changes
// nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "design/design_file.h"
#include "fuzz/fuzz_failure.h"
#include "model/read_model_options.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

using fuzzing::Fail;

// Well-formed UTF-8: the message goes to a message box and to a terminal as it is.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80             ? 1
                                   : (c & 0xE0) == 0xC0 ? 2
                                   : (c & 0xF0) == 0xE0 ? 3
                                   : (c & 0xF8) == 0xF0 ? 4
                                                        : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// The reader's only way to fail: one non-empty line of UTF-8, the form as it was.
void CheckRejection(const DesignError& error, const InputForm& form, const InputForm& before) {
    const std::string_view message = error.what();
    if (message.empty()) Fail("empty message");
    if (message.find_first_of("\r\n") != std::string_view::npos) Fail("message of two lines");
    if (!IsUtf8(message)) Fail("message is not UTF-8");
    // A syntax error's message is built from the library's English one; it quotes nothing of the
    // file, so any English word in it was left untranslated.
    if (message.starts_with("fehlerhaftes JSON")) {
        for (const char* english : {"syntax error", "unexpected", "expected", "last read"}) {
            if (message.find(english) != std::string_view::npos) Fail("English in:", message);
        }
    }
    if (!(form == before)) Fail("a rejected file changed the form");
}

void CheckRoundTrip(const InputForm& form) {
    const std::string file = WriteDesign(form);
    auto fresh = std::make_unique<ProgramState>();
    InitialiseProgram(*fresh);
    try {
        ReadDesign(file, fresh->form);
    } catch (const DesignError& error) {
        Fail("a written design does not read back:", error.what());
    }
    if (!(fresh->form == form)) Fail("the design read back is another form");
    if (WriteDesign(fresh->form) != file) Fail("the design is written differently the second time");
}

void CheckRun(ProgramState& state) {
    HeadlessHost host;
    const ResultPage page = RunCalculation(state, host);
    if (page.ops.empty()) Fail("a run drew nothing");
    const RunModes& modes = state.modes;
    const int asked = state.extended.inUse ? state.extended.modes : 3;
    if (modes.modeCount < 0 || modes.modeCount > asked) Fail("more modes than asked for");
    if (modes.solvedDirectly != state.extended.inUse) Fail("the run took the wrong path");

    // The written-back form is the record of the run: a second run on it changes nothing.
    const InputForm written = state.form;
    const RunModes found = modes;
    const ResultPage again = RunCalculation(state, host);
    if (!(state.form == written)) Fail("second run wrote other texts");
    if (std::memcmp(&found, &state.modes, sizeof found) != 0) Fail("second run found other modes");
    if (!(again.ops == page.ops)) Fail("second run drew another page");

    // The speeds' texts, written back by their rules, read as the same range a second time.
    const double highest = modes.modeCount > 0 ? modes.frequencyHz[modes.modeCount - 1] : 0.0;
    SpeedRange range;
    ReadSpeedOptions(state.form.m_speedOptions, highest, range);
    const SpeedOptions speeds = state.form.m_speedOptions;
    SpeedRange second;
    ReadSpeedOptions(state.form.m_speedOptions, highest, second);
    if (!(state.form.m_speedOptions == speeds)) Fail("second reading wrote other speed texts");
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!same(range.fromRpm, second.fromRpm) || !same(range.toRpm, second.toRpm) ||
        range.count != second.count || range.hasOperatingRange != second.hasOperatingRange ||
        !same(range.operatingFromRpm, second.operatingFromRpm) ||
        !same(range.operatingToRpm, second.operatingToRpm) ||
        !same(range.marginPercent, second.marginPercent))
        Fail("second reading gave other speeds");
}

}  // namespace
}  // namespace torvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvanel;
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    const InputForm before = state->form;
    try {
        ReadDesign(std::string_view(reinterpret_cast<const char*>(data), size), state->form);
    } catch (const DesignError& error) {
        CheckRejection(error, state->form, before);
        return 0;
    }
    CheckRoundTrip(state->form);
    CheckRun(*state);
    return 0;
}
