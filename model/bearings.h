#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvanel {

// A bearing as engineers specify it: at one node of the shaft it exerts
//   f_x = −(kxx·x + kxy·y + cxx·ẋ + cxy·ẏ),   f_y = −(kyx·x + kyy·y + cyx·ẋ + cyy·ẏ),
// x horizontal, y vertical; the coefficients constant or a table over the spin speed.

// The eight coefficients in this order, everywhere (texts, SI values, files).
inline constexpr int bearingCoefficientCount = 8;
enum class BearingCoefficient : int { Kxx, Kxy, Kyx, Kyy, Cxx, Cxy, Cyx, Cyy };
inline constexpr std::array<std::string_view, bearingCoefficientCount> bearingCoefficientNames = {
    "kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};
inline constexpr int minBearingRows = 1;
inline constexpr int maxBearingRows = 50;

// One row of a bearing as the user gives it: the speed (1/min, read only in a table) and the
// coefficients as field texts, stiffnesses in N/mm and dampings in N·s/mm.
struct BearingRowText {
    std::string speedText = "0.00";
    std::array<std::string, bearingCoefficientCount> coefficientText{
        "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    friend bool operator==(const BearingRowText&, const BearingRowText&) = default;
};

// A bearing's texts: its node (counted from 1, as the surface counts nodes) and either one row
// of constant coefficients (`table` false, the row's speed unused) or 1 … maxBearingRows rows at
// ascending speeds.
struct BearingText {
    int node = 1;
    bool table = false;
    std::vector<BearingRowText> rows = std::vector<BearingRowText>(1);
    friend bool operator==(const BearingText&, const BearingText&) = default;
};

// A bearing's row in SI: speed in 1/min (the unit of every speed table), coefficients in N/m and
// N·s/m in the order of BearingCoefficient.
struct BearingRow {
    double speedRpm = 0.0;
    std::array<double, bearingCoefficientCount> coefficient{};
    friend bool operator==(const BearingRow&, const BearingRow&) = default;
};

// A bearing as an analysis uses it: its node counted from 0, at least one row, the speeds of a
// table strictly ascending.
struct Bearing {
    int node = 0;
    bool table = false;
    std::vector<BearingRow> rows;
    friend bool operator==(const Bearing&, const Bearing&) = default;
};

// The bearings of a design after the input rules: `bearings` in ascending node order and, per
// node of the design, the index of its bearing there or −1. Empty for a design without bearings.
struct BearingModel {
    std::vector<Bearing> bearings;
    std::vector<int> atNode;
    friend bool operator==(const BearingModel&, const BearingModel&) = default;
};

// Which texts of a bearing a run keeps as entered (true) and which it replaces (false): per row
// the speed (always kept in a bearing of constant coefficients) and the eight coefficients.
struct BearingRowAcceptance {
    bool speed = true;
    std::array<bool, bearingCoefficientCount> coefficient{};
};
using BearingAcceptance = std::vector<BearingRowAcceptance>;

// A coefficient is kept when its text starts with a number and that is finite, of either sign (an oil film's cross
// terms are negative, its direct stiffness can be); a speed of a table when it is finite and ≥ 0
// and above the row before it.
bool AcceptBearingCoefficient(double value);

// The verdicts of ReadBearings on `texts`, one entry per bearing and row, without changing
// anything.
std::vector<BearingAcceptance> CheckBearings(const std::vector<BearingText>& texts);

// Reads the bearings of a design of `nodeCount` nodes: each text that does not read as a kept
// number takes 0 (a speed that is not above its row before takes that row's speed and the row is
// left out), and is written back in the fields' normal form. A bearing at a node outside the
// design or at a node that already has one is left out (only a program can give one; the design
// file refuses both). Never fails.
void ReadBearings(std::vector<BearingText>& texts, int nodeCount, BearingModel& model);

// The coefficients of `bearing` at `speedRpm` (SI, the order of BearingCoefficient): linear
// between the rows of a table, the end row's values outside it, where `outsideTable` is set
// (cleared otherwise; never set for constant coefficients).
std::array<double, bearingCoefficientCount> BearingCoefficientsAt(const Bearing& bearing,
                                                                  double speedRpm,
                                                                  bool& outsideTable);

// Whether the bearing restrains its node's deflection: kxx > 0 and kyy > 0 in every row.
bool BearingHoldsDeflection(const Bearing& bearing);

// SupportsHoldShaft's rule with the bearings: a bearing that holds its node's deflection counts
// as a radial spring there.
bool SupportsHoldShaftWithBearings(std::span<const int> choice,
                                   std::span<const double> radialStiffness,
                                   std::span<const double> tiltingStiffness,
                                   const BearingModel& bearings);

}  // namespace torvanel
