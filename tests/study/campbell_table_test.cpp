// The window's words for a Campbell diagram: the table of critical speeds as a file, the verdict
// of each row and the hover text of one speed.

#include "study/campbell_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace torvanel {
namespace {

CriticalSpeed Speed(int mode, Whirl whirl, double rpm) {
    CriticalSpeed c;
    c.mode = mode;
    c.whirl = whirl;
    c.speedRpm = rpm;
    c.frequencyHz = rpm / 60;
    return c;
}

// A row per entry in the diagram's order; what an entry lacks is an empty cell, never a number:
// a reader must not take an unreachable mode for a speed of 0.
TEST(CriticalSpeedCsv, OneRowPerEntryInShortestForm) {
    CampbellDiagram diagram;
    CriticalSpeed below = Speed(1, Whirl::Backward, 2450.5);
    below.marginPercent = 100 * (2900 - 2450.5) / 2900;
    below.clear = true;
    CriticalSpeed inside = Speed(1, Whirl::Forward, 3000);
    inside.marginPercent = 0;
    inside.clear = false;
    inside.insideOperatingRange = true;
    CriticalSpeed never = Speed(2, Whirl::Forward, NAN);
    never.reachable = false;
    never.frequencyHz = NAN;
    diagram.criticalSpeeds = {below, inside, never};
    EXPECT_EQ(CriticalSpeedCsv(diagram),
              "mode,whirl,reachable,speedRpm,frequencyHz,marginPercent,clear\r\n"
              "1,backward,true,2450.5,40.84166666666667,15.5,true\r\n"
              "1,forward,true,3000,50,0,false\r\n"
              "2,forward,false,,,,\r\n");
    // Without an operating range neither margin nor verdict.
    diagram.criticalSpeeds = {Speed(3, Whirl::Forward, 12000)};
    EXPECT_EQ(CriticalSpeedCsv(diagram),
              "mode,whirl,reachable,speedRpm,frequencyHz,marginPercent,clear\r\n"
              "3,forward,true,12000,200,,\r\n");
}

TEST(CriticalSpeedVerdict, EachCase) {
    CriticalSpeed c = Speed(1, Whirl::Forward, 3000);
    EXPECT_EQ(CriticalSpeedVerdict(c), "");  // no operating range
    c.clear = true;
    EXPECT_EQ(CriticalSpeedVerdict(c), "ausreichend");
    c.clear = false;
    EXPECT_EQ(CriticalSpeedVerdict(c), "zu gering");
    c.insideOperatingRange = true;
    EXPECT_EQ(CriticalSpeedVerdict(c), "im Betriebsbereich");
    c.reachable = false;
    EXPECT_EQ(CriticalSpeedVerdict(c), "erreicht die Drehzahl nie");
    // A forward line that meets the running speed above the range says so and is judged too; one
    // whose line could not be brought onto it says that.
    CriticalSpeed above = Speed(4, Whirl::Forward, 103730);
    above.aboveRange = true;
    EXPECT_EQ(CriticalSpeedVerdict(above), "oberhalb des Bereichs");
    above.clear = true;
    EXPECT_EQ(CriticalSpeedVerdict(above), "oberhalb des Bereichs, ausreichend");
    above.lineAgrees = false;
    EXPECT_EQ(CriticalSpeedVerdict(above),
              "oberhalb des Bereichs, ausreichend, Linie dort nicht bestätigt");
    CriticalSpeed unconfirmed = Speed(1, Whirl::Forward, 7354.47);
    unconfirmed.lineAgrees = false;
    EXPECT_EQ(CriticalSpeedVerdict(unconfirmed), "Linie dort nicht bestätigt");
    unconfirmed.clear = false;
    unconfirmed.insideOperatingRange = true;
    EXPECT_EQ(CriticalSpeedVerdict(unconfirmed), "im Betriebsbereich, Linie dort nicht bestätigt");
}

// The window's verdict follows the diagram's, which is over the forward critical speeds; the
// backward ones too near follow it as a warning that names them.
TEST(CampbellVerdictText, ForwardVerdictAndBackwardWarnings) {
    CampbellDiagram diagram;
    EXPECT_EQ(CampbellVerdictText(diagram), "Ohne Betriebsbereich keine Bewertung.");
    diagram.range.hasOperatingRange = true;
    diagram.range.operatingFromRpm = 1500;
    diagram.range.operatingToRpm = 3000;
    diagram.range.marginPercent = 15;
    CriticalSpeed first = Speed(1, Whirl::Backward, 2457.4);
    first.marginPercent = 0;
    first.clear = false;
    first.insideOperatingRange = true;
    CriticalSpeed second = Speed(2, Whirl::Backward, 3300);
    second.marginPercent = 10;
    second.clear = false;
    CriticalSpeed forward = Speed(1, Whirl::Forward, 6445.1);
    forward.marginPercent = 114.8;
    forward.clear = true;
    diagram.criticalSpeeds = {first, second, forward};
    diagram.clear = true;
    EXPECT_EQ(CampbellVerdictText(diagram),
              "Mindestabstand 15 % zum Betriebsbereich 1500 bis 3000 1/min: eingehalten. Gegenlauf "
              "– durch Unwucht nicht angeregt: 1. Eigenform bei 2457.4 1/min; 2. Eigenform bei "
              "3300.0 1/min.");
    diagram.criticalSpeeds = {forward};
    diagram.clear = false;
    EXPECT_EQ(CampbellVerdictText(diagram),
              "Mindestabstand 15 % zum Betriebsbereich 1500 bis 3000 1/min: nicht eingehalten.");
}

// Every line's frequency at the speed, in the diagram's order; a frequency that could not be
// followed is a dash; an index outside the speeds gives nothing.
TEST(CampbellSpeedSummary, EveryLineAtTheSpeed) {
    CampbellDiagram diagram;
    diagram.speedRpm = {0, 1500, 3000};
    diagram.lines = {{1, Whirl::Forward, {40.62, 41.5, 42.125}},
                     {1, Whirl::Backward, {40.62, 39.75, NAN}},
                     {2, Whirl::Forward, {162.51, 170, 180}}};
    EXPECT_EQ(CampbellSpeedSummary(diagram, 2),
              "Drehzahl: 3000.0 1/min (50.00 Hz)\n"
              "1. Gleichlauf: 42.13 Hz\n"
              "1. Gegenlauf: –\n"
              "2. Gleichlauf: 180.00 Hz");
    EXPECT_EQ(CampbellSpeedSummary(diagram, 3), "");
    EXPECT_EQ(CampbellSpeedSummary(diagram, -1), "");
}

}  // namespace
}  // namespace torvanel
