#pragma once

#include "model/beam_model.h"

namespace torvanel {

// Whether a support code holds the node's deflection, or its slope.
inline bool SupportHoldsDeflection(int code) {
    return code == static_cast<int>(SupportType::ZeroDeflection) ||
           code == static_cast<int>(SupportType::Fixed);
}
inline bool SupportHoldsSlope(int code) {
    return code == static_cast<int>(SupportType::ZeroSlope) ||
           code == static_cast<int>(SupportType::Fixed);
}

}  // namespace torvanel
