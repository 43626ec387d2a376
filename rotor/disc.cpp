#include "rotor/disc.h"

#include <cmath>

namespace torvanel {

// A hollow cylinder about its centre: the polar moment of an annulus of mass m is m(D² + d²)/8;
// across the shaft it is half of that plus the m·b²/12 of a rod of length b (e.g. Gross, Hauger,
// Schröder, Wall, Technische Mechanik 3, Massenträgheitsmomente).
DiscInertia ThickDisc(double outerDiameter, double boreDiameter, double width, double density) {
    const double D = outerDiameter;
    const double d = boreDiameter;
    const double b = width;
    const bool valid = std::isfinite(D) && std::isfinite(d) && std::isfinite(b) &&
                       std::isfinite(density) && d >= 0 && d < D && b >= 0 && density >= 0;
    if (!valid) return {};
    const double pi = std::atan(1.0) * 4.0;
    DiscInertia disc;
    disc.mass = density * pi * (D * D - d * d) * b / 4;
    disc.polarInertia = disc.mass * (D * D + d * d) / 8;
    disc.diametralInertia = disc.polarInertia / 2 + disc.mass * b * b / 12;
    return disc;
}

}  // namespace torvanel
