#pragma once

// A calculation run without a window, from the start-up form changed by an edit, as the tests of
// the run and of its page use it.

#include <functional>
#include <memory>

#include "run/calculation_run.h"

namespace torvanel::test {

using Edit = std::function<void(InputForm&)>;

// The program state lives on the heap: its arrays are too large for a test's stack.
struct RunResult {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    ResultPage page;

    explicit RunResult(const Edit& edit, int clientHeight = 768) {
        InitialiseProgram(*state);
        edit(state->form);
        HeadlessHost host(1024, clientHeight);
        page = RunCalculation(*state, host);
    }
};

}  // namespace torvanel::test
