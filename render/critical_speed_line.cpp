#include "render/critical_speed_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/number_text.h"
#include "model/read_model_options.h"

namespace torvanel {
namespace {

// The page font is monospaced at 12 pixels, 0.6 em a character.
constexpr double characterAdvancePx = 7.2;
// The band between the mode tables (their rules end at y = 365) and the highest point a mode
// curve reaches (the sketch's axis at y = 437 less 0.75 of the sketch's height of 76: y = 380).
constexpr int lineTop = 367;
constexpr int maxLineCharacters = 140;  // 1008 pixels of the page's 1024
constexpr Rgb keptColor{0, 0, 0};
constexpr Rgb violatedColor{160, 0, 0};

int CodePoints(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Rpm(double rpm) { return FormatFixed(rpm, 0, 0); }

// "2437", "2437 und 9750", "812, 2437 und 9750"; the first `shown` of them followed by "..."
// where that is fewer.
std::string SpeedList(const std::vector<double>& speeds, std::size_t shown) {
    std::string list;
    for (std::size_t k = 0; k < shown; ++k) {
        if (k > 0) list += k + 1 == speeds.size() ? " und " : ", ";
        list += Rpm(speeds[k]);
    }
    return shown < speeds.size() ? list + ", ..." : list;
}

}  // namespace

std::string CriticalSpeedLine(const CampbellDiagram& diagram) {
    const SpeedRange& speeds = diagram.range;
    if (!speeds.hasOperatingRange || !diagram.clear) return {};
    std::vector<double> forward;
    const CriticalSpeed* nearest = nullptr;  // the offender with the smallest margin
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!c.reachable) continue;
        if (c.whirl == Whirl::Forward) forward.push_back(c.speedRpm);
        if (c.clear == false && c.marginPercent &&
            (nearest == nullptr || *c.marginPercent < *nearest->marginPercent)) {
            nearest = &c;
        }
    }
    const std::string operating = "; Betrieb " + ShortestText(speeds.operatingFromRpm) + " bis " +
                                  ShortestText(speeds.operatingToRpm) + " 1/min, Mindestabstand " +
                                  ShortestText(speeds.marginPercent) + " %: ";
    const std::string verdict = *diagram.clear ? "eingehalten" : "nicht eingehalten";
    std::string offender;
    if (nearest != nullptr) {
        offender = " (" + std::to_string(nearest->mode) + ". " +
                   std::string(WhirlTitle(nearest->whirl)) + ": " +
                   FormatFixed(*nearest->marginPercent, 0, 1) + " %)";
    }
    if (forward.empty()) {
        const std::string none = "Keine kritische Drehzahl im Gleichlauf bis " + Rpm(speeds.toRpm) +
                                 " 1/min" + operating + verdict;
        return CodePoints(none + offender) <= maxLineCharacters ? none + offender : none;
    }
    // What does not fit the page goes first: the offender's details, then the highest speeds
    // (ten modes' speeds would run off the page), while the lowest, which matter most, stay.
    const std::string title = forward.size() == 1 ? "Kritische Drehzahl im Gleichlauf: "
                                                  : "Kritische Drehzahlen im Gleichlauf: ";
    std::string line = title + SpeedList(forward, forward.size()) + " 1/min" + operating + verdict;
    if (CodePoints(line + offender) <= maxLineCharacters) return line + offender;
    for (std::size_t shown = forward.size() - 1; CodePoints(line) > maxLineCharacters && shown > 0;
         --shown) {
        line = title + SpeedList(forward, shown) + " 1/min" + operating + verdict;
    }
    return line;
}

SpeedRange RunSpeedRange(const RunModes& modes, SpeedOptions speeds) {
    const double highestHz = modes.modeCount > 0
                                 ? modes.frequencyHz[static_cast<std::size_t>(modes.modeCount - 1)]
                                 : 0.0;
    SpeedRange range;
    ReadSpeedOptions(speeds, highestHz, range);
    return range;
}

void DrawCriticalSpeedLine(ResultCanvas& canvas, const CampbellDiagram& diagram) {
    if (!diagram.range.hasOperatingRange) return;
    const std::string line = CriticalSpeedLine(diagram);
    if (line.empty()) return;
    canvas.SetTextColor(diagram.clear == true ? keptColor : violatedColor);
    const int width = static_cast<int>(std::lround(CodePoints(line) * characterAdvancePx));
    canvas.TextOut(std::max(0, (canvas.pageWidth - width) / 2), lineTop, line);
    canvas.SetTextColor({0, 0, 0});
}

}  // namespace torvanel
