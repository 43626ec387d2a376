#include "render/critical_speed_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/number_text.h"
#include "model/read_model_options.h"
#include "render/critical_speed_words.h"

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
// where that is fewer, and then the one at `kept` where the first do not hold it.
std::string SpeedList(const std::vector<double>& speeds, std::size_t shown, std::size_t kept) {
    std::string list;
    for (std::size_t k = 0; k < shown; ++k) {
        if (k > 0) list += k + 1 == speeds.size() ? " und " : ", ";
        list += Rpm(speeds[k]);
    }
    if (shown == speeds.size()) return list;
    list += ", ...";
    return kept >= shown && kept < speeds.size() ? list + ", " + Rpm(speeds[kept]) : list;
}

}  // namespace

std::string CriticalSpeedLine(const CampbellDiagram& diagram) {
    const SpeedRange& speeds = diagram.range;
    if (!speeds.hasOperatingRange || !diagram.clear) return {};
    // The verdict is over the forward critical speeds: where it fails, the one too near with the
    // smallest margin is the offender. Should it fail with none of them too near, it is the
    // backward one it failed on. Either way the line names it: it never fails on a speed it does
    // not name.
    const CriticalSpeed* offender = nullptr;
    const CriticalSpeed* backward = nullptr;
    const auto nearer = [](const CriticalSpeed* a, const CriticalSpeed& c) {
        return a == nullptr || *c.marginPercent < *a->marginPercent;
    };
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (!c.marginPercent || *diagram.clear) continue;
        if (IsForwardViolation(c) && nearer(offender, c)) offender = &c;
        if (IsBackwardWarning(c) && nearer(backward, c)) backward = &c;
    }
    const bool backwardOffender = offender == nullptr && backward != nullptr;
    if (backwardOffender) offender = backward;
    // The forward critical speeds inside the range, increasing, and a forward offender above it.
    std::vector<double> forward;
    for (const CriticalSpeed& c : diagram.criticalSpeeds) {
        if (c.whirl == Whirl::Forward && (InsideSpeedRange(c) || &c == offender)) {
            forward.push_back(c.speedRpm);
        }
    }
    std::sort(forward.begin(), forward.end());
    const std::size_t kept =
        offender == nullptr || backwardOffender
            ? forward.size()
            : static_cast<std::size_t>(
                  std::find(forward.begin(), forward.end(), offender->speedRpm) - forward.begin());

    const std::string operating = "; Betrieb " + ShortestText(speeds.operatingFromRpm) + " bis " +
                                  ShortestText(speeds.operatingToRpm) + " 1/min, Mindestabstand " +
                                  ShortestText(speeds.marginPercent) + " %: ";
    const std::string verdict = *diagram.clear ? "eingehalten" : "nicht eingehalten";
    // The offender's details: its mode and whirl (what names a backward one), then its margin.
    std::string name;
    std::string margin;
    if (offender != nullptr) {
        name = std::to_string(offender->mode) + ". " + std::string(WhirlTitle(offender->whirl));
        margin = ": " + FormatFixed(*offender->marginPercent, 0, 1) + " %";
    }
    const auto build = [&](std::size_t shown, bool withName, bool withMargin) {
        std::string line =
            forward.empty()
                ? "Keine kritische Drehzahl im Gleichlauf bis " + Rpm(speeds.toRpm) + " 1/min"
                : std::string(forward.size() == 1 ? "Kritische Drehzahl im Gleichlauf: "
                                                  : "Kritische Drehzahlen im Gleichlauf: ") +
                      SpeedList(forward, shown, kept) + " 1/min";
        line += operating + verdict;
        if (offender != nullptr && withName) {
            line += " (" + name + (withMargin ? margin : std::string()) + ")";
        }
        return line;
    };
    // What does not fit the page goes first: the offender's details where the list names its
    // speed (a backward offender keeps its name, giving up its margin), then the highest speeds
    // (ten modes' speeds would run off the page) but the offender's, while the lowest, which
    // matter most, stay.
    std::string line = build(forward.size(), true, true);
    if (CodePoints(line) > maxLineCharacters && backwardOffender) {
        line = build(forward.size(), true, false);
    }
    for (std::size_t shown = forward.size(); CodePoints(line) > maxLineCharacters && shown > 0;
         --shown) {
        line = build(shown, backwardOffender, false);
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
