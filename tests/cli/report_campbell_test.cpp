// The report tool's words on critical speeds, on diagrams built by hand: the plain text and the
// JSON say the same of every mode — inside the range, above it, never — give the verdict over the
// forward critical speeds and name the backward ones too near as a warning.

#include "cli/report_campbell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rotor/critical_speed_fixture.h"

namespace torvanel {
namespace {

using test::Above;
using test::Never;
using test::Speed;

CampbellDiagram Fan(bool clear) { return test::FanDiagram(clear); }

TEST(CriticalSpeedText, AboveTheRangeNeverAndTheBackwardWarning) {
    EXPECT_EQ(CriticalSpeedText(Fan(true)),
              "Kritische Drehzahlen von 0 bis 30000 1/min, Betriebsbereich 1500 bis 3000 1/min, "
              "geforderter Abstand 15.0 %:\n"
              "  1. Eigenform, Gegenlauf: 2457.4 1/min (40.96 Hz), im Betriebsbereich, zu gering\n"
              "  1. Eigenform, Gleichlauf: 6445.1 1/min (107.42 Hz), Abstand 114.8 %, ausreichend\n"
              "  2. Eigenform, Gleichlauf: 17019.4 1/min (283.66 Hz), Abstand 467.3 %, "
              "ausreichend\n"
              "  4. Eigenform, Gleichlauf: oberhalb des Bereichs, 103730.0 1/min (1728.83 Hz), "
              "Abstand 3357.7 %, ausreichend\n"
              "  8. Eigenform, Gleichlauf: oberhalb des Bereichs, 309179.0 1/min (5152.98 Hz), "
              "Abstand 10205.9 %, ausreichend\n"
              "  9. Eigenform, Gleichlauf: kann die Drehzahl nicht erreichen\n"
              "Urteil: alle kritischen Drehzahlen im Gleichlauf halten den geforderten Abstand\n"
              "Warnung: 1. Eigenform, Gegenlauf – durch Unwucht nicht angeregt: 2457.4 1/min im "
              "Betriebsbereich\n");
}

TEST(CriticalSpeedText, VerdictWordsAndTheUnconfirmedLine) {
    // Without a backward one too near the verdict speaks of every critical speed, as it always
    // has; a failing one says "nicht alle", and the warning still follows.
    CampbellDiagram fan = Fan(true);
    fan.criticalSpeeds.erase(fan.criticalSpeeds.begin());
    EXPECT_NE(CriticalSpeedText(fan).find(
                  "\nUrteil: alle kritischen Drehzahlen halten den geforderten Abstand\n"),
              std::string::npos);
    CampbellDiagram failing = Fan(false);
    failing.criticalSpeeds[1] = Speed(1, Whirl::Forward, 3200, 6.7);
    failing.criticalSpeeds[1].lineAgrees = false;
    const std::string text = CriticalSpeedText(failing);
    EXPECT_NE(text.find("  1. Eigenform, Gleichlauf: 3200.0 1/min (53.33 Hz), Abstand 6.7 %, zu "
                        "gering, Linie dort nicht bestätigt\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nUrteil: nicht alle kritischen Drehzahlen halten den geforderten "
                        "Abstand\nWarnung: 1. Eigenform, Gegenlauf"),
              std::string::npos)
        << text;
    // None inside the range: said before those above it.
    CampbellDiagram empty = Fan(true);
    empty.criticalSpeeds = {Above(1, 40000, 1233.3), Never(2)};
    EXPECT_NE(CriticalSpeedText(empty).find(":\n  keine im Drehzahlbereich\n  1. Eigenform, "
                                            "Gleichlauf: oberhalb des Bereichs, 40000.0 1/min"),
              std::string::npos)
        << CriticalSpeedText(empty);
}

// Line values that could not be solved are an error the text and the JSON state, never a
// silent gap; a diagram without any says nothing of them in its text.
TEST(CriticalSpeedText, StatesUnsolvedLineValuesAsAnError) {
    CampbellDiagram fan = Fan(true);
    EXPECT_EQ(CriticalSpeedText(fan).find("Fehler"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(CampbellJson(fan)).at("campbell").at("unsolvedValues"), 0);
    fan.unsolvedValues = 3;
    EXPECT_NE(CriticalSpeedText(fan).find("\nFehler: 3 Werte der Campbell-Linien konnten nicht "
                                          "berechnet werden und fehlen im Diagramm.\n"),
              std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(CampbellJson(fan)).at("campbell").at("unsolvedValues"), 3);
}

TEST(CampbellJson, ListsAboveTheRangeNeverAndBackwardWarningsApart) {
    CampbellDiagram fan = Fan(true);
    fan.criticalSpeeds[2].lineAgrees = false;
    const nlohmann::json c = nlohmann::json::parse(CampbellJson(fan)).at("campbell");
    EXPECT_EQ(c.at("clear"), true);
    // Inside the range only, each with whether its line agrees.
    ASSERT_EQ(c.at("criticalSpeeds").size(), 3u);
    EXPECT_EQ(c["criticalSpeeds"][0].at("whirl"), "backward");
    EXPECT_EQ(c["criticalSpeeds"][0].at("clear"), false);
    EXPECT_EQ(c["criticalSpeeds"][0].at("lineAgrees"), true);
    EXPECT_EQ(c["criticalSpeeds"][2].at("speedRpm"), 17019.4);
    EXPECT_EQ(c["criticalSpeeds"][2].at("lineAgrees"), false);
    ASSERT_EQ(c.at("forwardCriticalSpeedsAbove").size(), 2u);
    EXPECT_EQ(c["forwardCriticalSpeedsAbove"][0].at("mode"), 4);
    EXPECT_EQ(c["forwardCriticalSpeedsAbove"][0].at("speedRpm"), 103730.0);
    EXPECT_EQ(c["forwardCriticalSpeedsAbove"][0].at("clear"), true);
    EXPECT_EQ(c["forwardCriticalSpeedsAbove"][1].at("mode"), 8);
    EXPECT_EQ(c["forwardCriticalSpeedsAbove"][1].at("speedRpm"), 309179.0);
    EXPECT_EQ(c.at("forwardModesNeverCritical"), nlohmann::json::parse("[9]"));
    EXPECT_EQ(c.at("backwardWarnings"),
              nlohmann::json::parse(R"([{"mode": 1, "speedRpm": 2457.4}])"));

    // Without an operating range: no verdict, no warnings.
    CampbellDiagram open = Fan(true);
    open.range.hasOperatingRange = false;
    open.clear.reset();
    for (CriticalSpeed& s : open.criticalSpeeds) {
        s.marginPercent.reset();
        s.clear.reset();
        s.insideOperatingRange = false;
    }
    const nlohmann::json o = nlohmann::json::parse(CampbellJson(open)).at("campbell");
    EXPECT_TRUE(o.at("clear").is_null());
    EXPECT_TRUE(o.at("backwardWarnings").empty());
    EXPECT_TRUE(o["forwardCriticalSpeedsAbove"][0].at("marginPercent").is_null());
}

}  // namespace
}  // namespace torvanel
