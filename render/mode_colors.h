#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "model/model_options.h"
#include "render/result_page.h"

namespace torvanel {

// The one colour of each mode, wherever a mode's curve or line is drawn (the page, the study's
// curves, the Campbell lines, the report's mode plots), so a mode is known by its colour: the
// result page's three mode colours first (ResultCanvas::bluePen, redPen, greenPen), then seven
// more that stay apart from them and from each other on white.
inline constexpr std::array<Rgb, maxModes> modeColors{{{0, 0, 255},
                                                       {255, 0, 0},
                                                       {0, 128, 0},
                                                       {255, 140, 0},
                                                       {128, 0, 128},
                                                       {0, 139, 139},
                                                       {139, 69, 19},
                                                       {255, 0, 255},
                                                       {85, 107, 47},
                                                       {70, 130, 180}}};

// The colour of mode `mode` (counted from 1); a number outside 1 … maxModes takes the nearest.
constexpr Rgb ModeColor(int mode) {
    return modeColors[static_cast<std::size_t>(std::clamp(mode, 1, maxModes) - 1)];
}

}  // namespace torvanel
