#include "sturm_judge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace torvanel::femtest {
namespace {

using Quad = __float128;

Quad Magnitude(Quad x) { return x < 0 ? -x : x; }

struct Count {
    int below = 0;
    double doubt = 0.0;
};

Count EigenvaluesBelow(const ExtendedAnalysis& work, Quad shift) {
    const int n = work.freeDofCount;
    constexpr int kd = extendedSuperDiagonals;
    std::vector<Quad> v(static_cast<std::size_t>(n) * (kd + 1));  // V, with D on the diagonal
    auto entry = [&](int i, int j) -> Quad& {
        return v[static_cast<std::size_t>(j) * (kd + 1) + static_cast<std::size_t>(kd + i - j)];
    };
    Quad column[kd + 1];  // D·V of the current column
    Count count;
    Quad worst = 0;
    for (int j = 0; j < n; ++j) {
        const int top = std::max(0, j - kd);
        for (int i = top; i <= j; ++i) {
            const Quad k = ExtendedBandEntry(work.stiffnessBand, i, j);
            const Quad m = shift * Quad(ExtendedBandEntry(work.massBand, i, j));
            Quad sum = k - m;
            Quad size = Magnitude(k) + Magnitude(m);
            for (int p = top; p < i; ++p) {
                const Quad term = entry(p, i) * column[p - top];
                sum -= term;
                if (i == j) size += Magnitude(term);
            }
            if (i < j) {
                column[i - top] = sum;
                entry(i, j) = sum / entry(i, i);
            } else {
                entry(j, j) = sum;
                if (sum < 0) ++count.below;
                const Quad growth = sum == 0 ? Quad(1e300) : size / Magnitude(sum);
                worst = std::max(worst, growth);
            }
        }
    }
    count.doubt = static_cast<double>(4 * worst * Quad(0x1.0p-113));
    return count;
}

}  // namespace

JudgedFrequency JudgeFrequency(const ExtendedAnalysis& work, int k, double guessHz) {
    const double guess = 2 * std::numbers::pi * guessHz;
    Quad low = Quad(guess * guess) * Quad(1 - 1e-7);
    Quad high = Quad(guess * guess) * Quad(1 + 1e-7);
    if (!(high > 0)) high = 1;
    while (EigenvaluesBelow(work, low).below >= k) low = low / 2;
    while (EigenvaluesBelow(work, high).below < k) high = high * 2;
    JudgedFrequency judged;
    while (high - low > Quad(1e-15) * high) {
        const Quad middle = (low + high) / 2;
        const Count count = EigenvaluesBelow(work, middle);
        // Only the counts near the end decide the digits that matter.
        if ((high - low) < Quad(1e-9) * high) judged.doubt = std::max(judged.doubt, count.doubt);
        (count.below >= k ? high : low) = middle;
    }
    const long double omegaSquared = static_cast<long double>((low + high) / 2);
    judged.hz = static_cast<double>(std::sqrt(omegaSquared) / (2 * std::numbers::pi_v<long double>));
    return judged;
}

}  // namespace torvanel::femtest
