#pragma once

#include <string>

#include "render/result_page.h"

namespace torvanel {

// The page as a standalone SVG document (UTF-8) for reports: a background rectangle, then one
// element per primitive in drawing order (an opaque text adds its white cell before it).
std::string WriteSvg(const ResultPage& page);

}  // namespace torvanel
