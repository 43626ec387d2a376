#pragma once

#include <array>
#include <string>
#include <vector>

namespace torvanel {

// A static load at a section node as the user gives it: its node (counted from 1, as the surface
// counts nodes) and field texts of the forces in x and y (N) and of the bending moments about the
// x and y axes (N·m), x horizontal, y up, z along the shaft from node 1 (right-handed).
inline constexpr int staticLoadComponents = 4;
struct StaticLoadText {
    int node = 1;
    std::array<std::string, staticLoadComponents> componentText{"0.00", "0.00", "0.00", "0.00"};
    friend bool operator==(const StaticLoadText&, const StaticLoadText&) = default;
};
// The components' names in the design file, in componentText's order.
inline constexpr std::array<const char*, staticLoadComponents> staticLoadNames = {"fx", "fy", "mx",
                                                                                  "my"};

// A static load as the analysis uses it: node counted from 0, SI. A positive mx turns the shaft's
// y deflection down along z (−θy), a positive my turns its x deflection up along z (+θx).
struct StaticLoad {
    int node = 0;
    double fx = 0.0;
    double fy = 0.0;
    double mx = 0.0;
    double my = 0.0;
};

// Which of a load's four texts a run keeps (true) and which it replaces by 0 (false).
using StaticLoadAcceptance = std::array<bool, staticLoadComponents>;

// The verdicts of ReadStaticLoads on `texts`, one entry per load, without changing anything: a
// text is kept when it starts with a number and that is finite.
std::vector<StaticLoadAcceptance> CheckStaticLoads(const std::vector<StaticLoadText>& texts);

// Reads the static loads of a design of `nodeCount` nodes: a text that does not read as a kept
// number takes 0 and is written back in the fields' normal form. A load at a node outside the
// design, or at a node that has one already, is left out (only a program can give one; the design
// file refuses both). Never fails.
std::vector<StaticLoad> ReadStaticLoads(std::vector<StaticLoadText>& texts, int nodeCount);

}  // namespace torvanel
