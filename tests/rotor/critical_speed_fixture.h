#pragma once

#include <cmath>

#include "rotor/campbell.h"

// Critical speeds and diagrams built by hand, for the tests of what the outputs say about them.
namespace torvanel::test {

// A critical speed with its margin, clear at the 15 % the fan diagram requires.
inline CriticalSpeed Speed(int mode, Whirl whirl, double rpm, double marginPercent,
                           bool inside = false) {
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

// A forward line that meets the running speed only above the range.
inline CriticalSpeed Above(int mode, double rpm, double marginPercent) {
    CriticalSpeed c = Speed(mode, Whirl::Forward, rpm, marginPercent);
    c.aboveRange = true;
    return c;
}

// A forward line that never meets the running speed.
inline CriticalSpeed Never(int mode) {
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
inline CampbellDiagram FanDiagram(bool clear) {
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

}  // namespace torvanel::test
