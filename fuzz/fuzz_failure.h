#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace torvanel::fuzzing {

// A check of a fuzz target failed: one line naming the target and the check, then abort(), so
// that libFuzzer stops and keeps the input under artifacts/.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: %s %.*s\n", program_invocation_short_name, what,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace torvanel::fuzzing
