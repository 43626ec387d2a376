/*
 * Counts how many eigenvalues of a banded symmetric pencil lie above a shift, climbing from double
 * through extended to quadruple precision until the estimated error is small enough.
 * EigenvalueCondition turns a known eigenpair into the factor that scales this estimate. The
 * workspace grows first, then each attempt factorises at one shift, and an exact zero pivot that
 * survives quadruple precision makes the next attempt use a nudged shift.
 */
#include "fem/sturm_count.h"

#include <cmath>

namespace torvanel {

double EigenvalueCondition(const double* a, const double* b, int order, int kd, double value,
                           const double* x) {
    const auto at = [kd](int i, int j) {
        return static_cast<std::size_t>(kd + i - j) +
               static_cast<std::size_t>(j) * static_cast<std::size_t>(kd + 1);
    };
    const double magnitude = std::fabs(value);
    double size = 0.0;
    double energy = 0.0;
    for (int j = 0; j < order; ++j) {
        for (int i = std::max(0, j - kd); i <= j; ++i) {
            // Only the upper triangle is stored, so an off-diagonal entry stands for its mirror
            // image too.
            const double factor = i == j ? 1.0 : 2.0;
            const double aij = a[at(i, j)];
            const double bij = b[at(i, j)];
            size += factor * std::fabs(x[i] * x[j]) * (std::fabs(aij) + magnitude * std::fabs(bij));
            energy += factor * x[i] * x[j] * bij;
        }
    }
    const double condition = size / (magnitude * std::fabs(energy));
    // A zero value or zero energy gives infinity or NaN here; the 0 returned instead sends a count
    // straight to quadruple precision.
    return std::isfinite(condition) ? std::max(condition, 1.0) : 0.0;
}

void SturmCounter::reserve(int order, int superDiagonals) {
    const std::size_t cells = static_cast<std::size_t>(superDiagonals + 1) *
                              static_cast<std::size_t>(order + 1);
    // The three buffers always grow together, so one size speaks for all. Old contents may stay,
    // since the elimination writes each cell before reading it.
    if (m_double.size() >= cells) return;
    m_double.assign(cells, 0.0);
    m_extended.assign(cells, 0.0L);
    m_quad.assign(cells, Quad(0));
}

SturmCount SturmCounter::count(const double* a, const double* b, int order, int superDiagonals,
                               double& shift, double resolution, double condition) {
    return count(a, nullptr, b, nullptr, order, superDiagonals, shift, resolution, condition);
}

SturmCount SturmCounter::count(const double* a, const double* aLow, const double* b,
                               const double* bLow, int order, int superDiagonals, double& shift,
                               double resolution, double condition) {
    reserve(order, superDiagonals);
    SturmCount result;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        result = once(a, aLow, b, bLow, order, superDiagonals, shift, resolution, condition);
        if (result.zeros == 0) break;
        // The floor of 1e-300 lets a shift of 0 move as well. From 1.0 the first step is 2^-50,
        // four units in the last place, and later steps are longer.
        shift += std::max(std::fabs(shift), 1e-300) * 0x1.0p-50 * attempt;
    }
    return result;
}

SturmCount SturmCounter::once(const double* a, const double* aLow, const double* b,
                              const double* bLow, int order, int kd, double shift,
                              double resolution, double condition) {
    // The factor fills the first (kd + 1) × order cells; the scratch column takes the kd + 1 after
    // them.
    const std::size_t column = static_cast<std::size_t>(kd + 1) * static_cast<std::size_t>(order);
    if (condition > 0) {
        // Double first: on a shaft of ordinary proportions it resolves the shifts that confirm
        // a set, at a third of the cost of extended precision.
        SturmCount result =
            CountAboveIn(a, aLow, b, bLow, order, kd, shift, m_double.data(), m_double.data() + column);
        // With diagonal growth 1 and condition 1000 this gives about 4.4e-13; at a resolution of
        // 1e-14 double fails and extended, at about 2.2e-16, passes.
        result.error = countSafety * UnitRoundoff<double>() * result.diagonalGrowth * condition;
        result.precision = SturmCount::Precision::Double;
        if (result.zeros == 0 && result.error <= resolution) return result;
        result =
            CountAboveIn(a, aLow, b, bLow, order, kd, shift, m_extended.data(), m_extended.data() + column);
        result.error =
            countSafety * UnitRoundoff<long double>() * result.diagonalGrowth * condition;
        result.precision = SturmCount::Precision::Extended;
        if (result.zeros == 0 && result.error <= resolution) return result;
    }
    SturmCount result =
        CountAboveIn(a, aLow, b, bLow, order, kd, shift, m_quad.data(), m_quad.data() + column);
    // After a zero pivot the infinite error stands. This last result is returned even when its
    // error exceeds the resolution.
    if (condition > 0 && result.zeros == 0)
        result.error = countSafety * UnitRoundoff<Quad>() * result.diagonalGrowth * condition;
    result.precision = SturmCount::Precision::Quadruple;
    return result;
}

}  // namespace torvanel
