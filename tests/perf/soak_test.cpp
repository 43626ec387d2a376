#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "run/calculation_run.h"

namespace torvanel {
namespace {

// Resident set size in bytes, from the second field of /proc/self/statm.
long ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long sizePages = 0;
    long residentPages = -1;
    if (std::fscanf(f, "%ld %ld", &sizePages, &residentPages) != 2) residentPages = -1;
    std::fclose(f);
    return residentPages < 0 ? -1 : residentPages * sysconf(_SC_PAGESIZE);
}

long EnvOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::strtol(v, nullptr, 10) : fallback;
}

// Field texts of every kind the input rules meet: plain and exponent numbers from tiny to
// huge, negatives, zero, comma decimals, trailing garbage, empty and non-numeric texts, and
// values so large that the analysis yields nan.
class FormShaker {
public:
    explicit FormShaker(unsigned seed) : m_random(seed) {}

    std::string Text() {
        char buffer[48];
        const double magnitude = std::pow(10.0, Uniform(-4.0, 4.0));
        switch (Pick(12)) {
            case 0:
                return "";
            case 1:
                return "abc";
            case 2:
                return "1e300";
            case 3:
                return Number(-magnitude);
            case 4:
                return "0";
            case 5:
                return "0,5";
            case 6:
                std::snprintf(buffer, sizeof buffer, "  %.3e kg", magnitude);
                return buffer;
            case 7:
                return "1e-5";
            default:
                return Number(magnitude);
        }
    }

    int Choice() { return static_cast<int>(Pick(5)) - 1; }

    void Fill(InputForm& form) {
        for (auto& t : form.m_lengthText) t = Text();
        for (auto& t : form.m_diameterText) t = Text();
        for (auto& c : form.m_supportChoice) c = Choice();
        for (auto& t : form.m_massText) t = Text();
        for (auto& t : form.m_inertiaText) t = Text();
    }

private:
    static std::string Number(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
        return buffer;
    }
    unsigned Pick(unsigned n) {
        return std::uniform_int_distribution<unsigned>(0, n - 1)(m_random);
    }
    double Uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(m_random);
    }

    std::mt19937 m_random;
};

// Consecutive runs on one program state, as a long session with the window would make them.
// After a warm-up of a thousand runs (heap and page cache settled) the resident memory must
// stay flat. The slack of 256 KiB is twice glibc's default trim threshold (128 KiB of freed
// memory it keeps at the heap top) and far below what even the smallest leak (a 32-byte chunk
// per run, 3 MiB over 99,000 runs) would add.
TEST(Soak, ResidentMemoryStaysFlatOverManyRuns) {
    const long runs = EnvOr("TORVANEL_SOAK_RUNS", 100000);
    // Under AddressSanitizer freed blocks wait in a quarantine, so memory grows by design there.
    const bool checkResident = EnvOr("TORVANEL_SOAK_CHECK_RSS", 1) != 0;
    constexpr long warmUpRuns = 1000;
    constexpr long slackBytes = 256 * 1024;

    ProgramState state;
    InitialiseProgram(state);
    HeadlessHost host;
    FormShaker shaker(20261216);
    std::size_t firstOpCount = 0;
    long baseline = -1;
    long peakGrowth = 0;
    long incomplete = 0;

    for (long run = 1; run <= runs; ++run) {
        // Every tenth run leaves the form as the previous run normalised it.
        if (run % 10 != 0) shaker.Fill(state.form);
        const ResultPage page = RunCalculation(state, host);
        if (firstOpCount == 0) firstOpCount = page.ops.size();
        if (page.ops.size() != firstOpCount || page.width != 1024) ++incomplete;

        if (run == warmUpRuns) baseline = ResidentBytes();
        if (run > warmUpRuns && run % 1000 == 0) {
            const long growth = ResidentBytes() - baseline;
            if (growth > peakGrowth) peakGrowth = growth;
        }
    }

    EXPECT_EQ(incomplete, 0) << "runs whose page lacks primitives of the sixteen steps";
    std::printf("runs: %ld, resident after %ld runs: %ld KiB, largest growth after that: %ld KiB\n",
                runs, warmUpRuns, baseline / 1024, peakGrowth / 1024);
    if (checkResident && runs > warmUpRuns) {
        ASSERT_GT(baseline, 0) << "/proc/self/statm is not readable";
        EXPECT_LE(peakGrowth, slackBytes);
    }
}

}  // namespace
}  // namespace torvanel
