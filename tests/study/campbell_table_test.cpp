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
