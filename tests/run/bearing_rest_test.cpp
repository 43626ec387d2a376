// The modes at rest of a shaft on bearings: each bearing acts as the spring it is at speed 0,
// and the page says so.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "run/calculation_run.h"
#include "run/run_result.h"

namespace torvanel {
namespace {

using test::RunResult;

// A shaft held by two bearings alone (no support type holds it), with the given direct
// stiffnesses in N/mm; cross terms and dampings as given too.
void OnBearings(InputForm& form, const char* kxx, const char* kyy, const char* cross = "0",
                const char* damping = "0") {
    for (int& choice : form.m_supportChoice) choice = 0;
    form.m_modelOptions.modes = 4;
    for (const int node : {2, 10}) {
        BearingText bearing;
        bearing.node = node;
        auto& c = bearing.rows[0].coefficientText;
        c[static_cast<std::size_t>(BearingCoefficient::Kxx)] = kxx;
        c[static_cast<std::size_t>(BearingCoefficient::Kyy)] = kyy;
        c[static_cast<std::size_t>(BearingCoefficient::Kxy)] = cross;
        c[static_cast<std::size_t>(BearingCoefficient::Cxx)] = damping;
        c[static_cast<std::size_t>(BearingCoefficient::Cyy)] = damping;
        form.m_modelOptions.bearings.push_back(bearing);
    }
}

bool PageShows(const ResultPage& page, const std::string& part) {
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op); t != nullptr &&
                                                        t->text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

TEST(BearingsAtRest, ActAsTheSpringsTheyAreAtSpeedZero) {
    // Isotropic: exactly the shaft on radial springs of that stiffness. Anisotropic, damped and
    // cross-coupled: the mean of the direct stiffnesses, the rest does not reach the modes at rest.
    const RunResult springs([](InputForm& form) {
        for (int& choice : form.m_supportChoice) choice = 0;
        form.m_modelOptions.modes = 4;
        form.m_modelOptions.radialStiffnessText[1] = "9e4";
        form.m_modelOptions.radialStiffnessText[9] = "9e4";
    });
    const RunResult isotropic([](InputForm& form) { OnBearings(form, "9e4", "9e4"); });
    const RunResult anisotropic([](InputForm& form) { OnBearings(form, "1e5", "8e4", "3e4", "25"); });
    ASSERT_EQ(springs.state->modes.modeCount, 4);
    for (const RunResult* run : {&isotropic, &anisotropic}) {
        ASSERT_EQ(run->state->modes.modeCount, 4);
        for (int m = 0; m < 4; ++m) {
            EXPECT_GT(run->state->modes.frequencyHz[m], 1.0);  // held, no rigid-body mode
            EXPECT_EQ(run->state->modes.frequencyHz[m], springs.state->modes.frequencyHz[m]);
        }
        EXPECT_TRUE(PageShows(run->page, "Lager an Knoten 2 und 10 (hier als Feder (kxx + kyy)/2"));
    }
    EXPECT_FALSE(PageShows(springs.page, "Lager an Knoten"));
}

}  // namespace
}  // namespace torvanel
