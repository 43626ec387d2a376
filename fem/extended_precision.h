#pragma once

namespace torvanel {

// GCC's quadruple precision: + − × ÷ and comparisons are compiled to libgcc's routines, so no
// other library is needed as long as nothing takes a square root or a logarithm in it.
using Quad = __float128;

template <typename Real>
constexpr Real Abs(Real x) {
    return x < 0 ? -x : x;
}

// The unit roundoff of the precisions the counts and the refinement work in.
template <typename Real>
constexpr double UnitRoundoff();
template <>
constexpr double UnitRoundoff<double>() {
    return 0x1.0p-53;
}
template <>
constexpr double UnitRoundoff<long double>() {
    return 0x1.0p-64;
}
template <>
constexpr double UnitRoundoff<Quad>() {
    return 0x1.0p-113;
}

}  // namespace torvanel
