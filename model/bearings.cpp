/*
 * Turns the field texts of a shaft's bearings into a sorted SI model and evaluates that model.
 * CheckBearings and ReadBearings apply the same acceptance tests: the first only reports verdicts,
 * the second also rewrites the texts and drops rows and bearings that cannot be used. The
 * interpolation and the support check then work on what ReadBearings builds, where table speeds
 * strictly ascend and a node has at most one bearing.
 */
#include "model/bearings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/field_text.h"
#include "model/number_text.h"
#include "model/read_model_options.h"

namespace torvanel {
namespace {

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

double Identity(double v) { return v; }
// N/mm to N/m and N·s/mm to N·s/m alike.
double PerMmToPerM(double v) { return 1000 * v; }
double PerMToPerMm(double v) { return v / 1000; }

// Equal speeds are refused as well as falling ones, so the interpolation between two kept rows
// does not divide by zero. The first row may stand at 0 because nothing precedes it.
bool AcceptTableSpeed(double rpm, double previousRpm, bool first) {
    return std::isfinite(rpm) && rpm >= 0 && (first || rpm > previousRpm);
}

}  // namespace

bool AcceptBearingCoefficient(double value) { return std::isfinite(value); }

std::vector<BearingAcceptance> CheckBearings(const std::vector<BearingText>& texts) {
    std::vector<BearingAcceptance> accepted(texts.size());
    for (std::size_t b = 0; b < texts.size(); ++b) {
        const BearingText& bearing = texts[b];
        accepted[b].resize(bearing.rows.size());
        double previous = 0.0;
        for (std::size_t r = 0; r < bearing.rows.size(); ++r) {
            const BearingRowText& row = bearing.rows[r];
            if (bearing.table) {
                const double speed = ReadNumber(row.speedText);
                // A text without a number reads as 0, which would pass the range test in a first
                // row, so whether a number was found is asked separately.
                accepted[b][r].speed =
                    ReadLeadingNumber(row.speedText).found && AcceptTableSpeed(speed, previous, r == 0);
                // Only an accepted speed raises the bar, in step with ReadBearings, which compares
                // with the last row it kept.
                if (accepted[b][r].speed) previous = speed;
            }
            for (int c = 0; c < bearingCoefficientCount; ++c) {
                const std::string& text = row.coefficientText[Size(c)];
                accepted[b][r].coefficient[Size(c)] =
                    ReadLeadingNumber(text).found && AcceptBearingCoefficient(ReadNumber(text));
            }
        }
    }
    return accepted;
}

void ReadBearings(std::vector<BearingText>& texts, int nodeCount, BearingModel& model) {
    model.bearings.clear();
    // -1 marks a node without a bearing. The clamp keeps a negative count from turning into a huge
    // unsigned size.
    model.atNode.assign(texts.empty() ? 0 : Size(std::max(nodeCount, 0)), -1);
    std::vector<Bearing> read;
    for (BearingText& text : texts) {
        Bearing bearing;
        bearing.node = text.node - 1;
        bearing.table = text.table;
        // A bearing without rows has the constant coefficients 0, as one of empty texts.
        if (text.rows.empty()) text.rows.resize(1);
        // Surplus rows go from the caller's texts too, not just from the model: a constant bearing
        // keeps its first row, a table its first maxBearingRows.
        if (!text.table) text.rows.resize(1);
        if (text.rows.size() > Size(maxBearingRows)) text.rows.resize(Size(maxBearingRows));
        for (std::size_t r = 0; r < text.rows.size(); ++r) {
            BearingRowText& rowText = text.rows[r];
            BearingRow row;
            bool keepRow = true;
            if (text.table) {
                const bool first = bearing.rows.empty();
                // With speeds 1000, 3000, 2000, 4000 the third row falls back to 3000, is not
                // above it and is left out, while 4000 is kept. A rejected first speed becomes 0
                // and its row stays.
                const double previous = first ? 0.0 : bearing.rows.back().speedRpm;
                const bool reads = ReadLeadingNumber(rowText.speedText).found;
                ReadFieldText(
                    rowText.speedText, row.speedRpm, previous,
                    [&](double v) { return reads && AcceptTableSpeed(v, previous, first); },
                    Identity, Identity);
                // A speed that does not follow its row before leaves no row of its own.
                keepRow = first || row.speedRpm > previous;
            }
            for (int c = 0; c < bearingCoefficientCount; ++c) {
                std::string& coefficient = rowText.coefficientText[Size(c)];
                // "abc" is no 0 but a text that does not read, replaced by 0.
                const bool reads = ReadLeadingNumber(coefficient).found;
                // Runs for a row about to be left out as well, so its texts are still normalised.
                // "250" is stored as 250000 N/m and written back as "250.00".
                ReadFieldText(
                    coefficient, row.coefficient[Size(c)], 0.0,
                    [reads](double v) { return reads && AcceptBearingCoefficient(v); },
                    PerMmToPerM, PerMToPerMm);
            }
            if (keepRow) bearing.rows.push_back(row);
        }
        const bool inDesign = bearing.node >= 0 && bearing.node < nodeCount;
        // The first bearing given for a node wins. Later ones there, and those outside the design,
        // have had their texts normalised but do not enter the model.
        if (inDesign && model.atNode[Size(bearing.node)] < 0) {
            model.atNode[Size(bearing.node)] = 0;  // taken; numbered below
            read.push_back(std::move(bearing));
        }
    }
    // Ascending node order, so that every reader meets the bearings along the shaft.
    std::sort(read.begin(), read.end(),
              [](const Bearing& a, const Bearing& b) { return a.node < b.node; });
    // Indices are handed out after the sort because sorting moves the bearings. Each node occurs
    // once here, so the order is unambiguous.
    for (std::size_t b = 0; b < read.size(); ++b) {
        model.atNode[Size(read[b].node)] = static_cast<int>(b);
    }
    model.bearings = std::move(read);
}

std::array<double, bearingCoefficientCount> BearingCoefficientsAt(const Bearing& bearing,
                                                                  double speedRpm,
                                                                  bool& outsideTable) {
    outsideTable = false;
    const std::vector<BearingRow>& rows = bearing.rows;
    if (rows.empty()) return {};
    if (!bearing.table) return rows.front().coefficient;
    // The negated comparison also catches a NaN speed, which takes the first row and is flagged as
    // outside.
    if (!(speedRpm >= rows.front().speedRpm)) {
        outsideTable = speedRpm != rows.front().speedRpm;
        return rows.front().coefficient;
    }
    // A speed exactly on the last row takes that row without being flagged.
    if (speedRpm >= rows.back().speedRpm) {
        outsideTable = speedRpm != rows.back().speedRpm;
        return rows.back().coefficient;
    }
    // The speed now lies strictly between the first and last rows, so there are at least two and
    // the search stops at the last one at the latest.
    std::size_t r = 1;
    while (rows[r].speedRpm < speedRpm) ++r;
    const BearingRow& low = rows[r - 1];
    const BearingRow& high = rows[r];
    // A speed on a row returns its coefficients exactly, without interpolation rounding.
    if (speedRpm == high.speedRpm) return high.coefficient;
    // At 1500 between rows at 1000 and 2000, t is 0.5, so stiffnesses of 4e6 and 8e6 give 6e6.
    const double t = (speedRpm - low.speedRpm) / (high.speedRpm - low.speedRpm);
    std::array<double, bearingCoefficientCount> value{};
    for (std::size_t c = 0; c < value.size(); ++c) {
        value[c] = low.coefficient[c] + t * (high.coefficient[c] - low.coefficient[c]);
    }
    return value;
}

bool BearingHoldsDeflection(const Bearing& bearing) {
    // Without this test the loop would find no failing row and report a bearing without rows as
    // holding.
    if (bearing.rows.empty()) return false;
    for (const BearingRow& row : bearing.rows) {
        if (!(row.coefficient[static_cast<std::size_t>(BearingCoefficient::Kxx)] > 0 &&
              row.coefficient[static_cast<std::size_t>(BearingCoefficient::Kyy)] > 0))
            return false;
    }
    return true;
}

bool SupportsHoldShaftWithBearings(std::span<const int> choice,
                                   std::span<const double> radialStiffness,
                                   std::span<const double> tiltingStiffness,
                                   const BearingModel& bearings) {
    std::vector<double> radial(radialStiffness.begin(), radialStiffness.end());
    for (const Bearing& bearing : bearings.bearings) {
        // A negative node would convert to a huge index and fail the bound test. The 1.0 replaces
        // the node's own stiffness in this local copy only, so the bearing's actual stiffness does
        // not enter the rule.
        if (Size(bearing.node) < radial.size() && BearingHoldsDeflection(bearing))
            radial[Size(bearing.node)] = 1.0;
    }
    return SupportsHoldShaft(choice, radial, tiltingStiffness);
}

}  // namespace torvanel
