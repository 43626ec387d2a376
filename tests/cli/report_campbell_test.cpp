// The report tool's words on critical speeds, on diagrams built by hand: the plain text and the
// JSON say the same of every mode — inside the range, above it, never — give the verdict over the
// forward critical speeds and name the backward ones too near as a warning.

#include "cli/report_campbell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace torvanel {
namespace {

CriticalSpeed Speed(int mode, Whirl whirl, double rpm, double marginPercent, bool inside = false) {
    CriticalSpeed c;
    c.mode = mode;
    c.whirl = whirl;
    c.speedRpm = rpm;
    c.frequencyHz = rpm / 60;
    c.marginPercent = marginPercent;
    c.clear = marginPercent >= 15;
    c.insideOperatingRange = inside;
    return c;
}

CriticalSpeed Above(int mode, double rpm, double marginPercent) {
    CriticalSpeed c = Speed(mode, Whirl::Forward, rpm, marginPercent);
    c.aboveRange = true;
    return c;
}

CriticalSpeed Never(int mode) {
    CriticalSpeed c;
    c.mode = mode;
    c.reachable = false;
    c.speedRpm = NAN;
    c.frequencyHz = NAN;
    return c;
}

// The overhung fan rotor's diagram as the issue describes it: 0 … 30000 1/min, operating 1500 …
// 3000 1/min; its first backward critical speed inside the operating range, forward lines that
// meet the running speed above the range and one that never does.
CampbellDiagram Fan(bool clear) {
    CampbellDiagram d;
    d.range.fromRpm = 0;
    d.range.toRpm = 30000;
    d.range.count = 101;
    d.range.hasOperatingRange = true;
    d.range.operatingFromRpm = 1500;
    d.range.operatingToRpm = 3000;
    d.range.marginPercent = 15;
    d.criticalSpeeds = {Speed(1, Whirl::Backward, 2457.4, 0, true),
                        Speed(1, Whirl::Forward, 6445.1, 114.8),
                        Speed(2, Whirl::Forward, 17019.4, 467.3),
                        Above(4, 103730, 3357.7),
                        Above(8, 309179, 10205.9),
                        Never(9)};
    d.clear = clear;
    return d;
}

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
