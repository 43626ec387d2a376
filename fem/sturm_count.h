#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "fem/extended_precision.h"

namespace torvanel {

struct SturmCount {
    int above = 0;        // eigenvalues of A·x = λ·B·x above the shift
    int zeros = 0;        // exact zero pivots: the shift is an eigenvalue to every digit
    double growth = 0.0;  // max over the pivots of (|A| + |σ||B| + |V|ᵀ|D||V|)ᵢᵢ / |dᵢ|
    // max over the pivots of (|A| + |σ||B| + |V|ᵀ|D||V|)ᵢᵢ / (|A| + |σ||B|)ᵢᵢ: how far the
    // elimination's rounding exceeds that of the entries themselves.
    double diagonalGrowth = 0.0;
    // The count is exact for matrices whose eigenvalues lie within about this relative distance
    // of the given ones: countSafety × growth × the unit roundoff (infinite after a zero pivot),
    // or as the caller estimates it from the eigenvalues' condition.
    double error = 0.0;
    enum class Precision { Double, Extended, Quadruple } precision = Precision::Double;
};

// The growth says how many digits the elimination cancelled away, so that its rounding moves the
// eigenvalues by about growth × unit roundoff, relative (measured on shafts with a 1 mm element
// beside 460 mm ones: a count in extended precision at growth 8.5e14 placed an eigenvalue 3.4e-5
// off, the estimate 4.6e-5). It is only an estimate from below, since it sees the leading
// minors alone; where eigenvectors are at hand, their condition gives a bound (the solver's
// counts).
inline constexpr double countSafety = 4.0;

// Sylvester's law of inertia: A − σ·B = Vᵀ·D·V with V unit upper triangular has as many positive
// pivots in D as A·x = λ·B·x has eigenvalues above σ (B positive definite, A symmetric). The
// factorisation without pivoting keeps the band, and it is exact for a matrix perturbed by about
// the unit roundoff times |A| + |σ||B| + |V|ᵀ|D||V|; a pivot that is small against that (a
// shift close to an eigenvalue, or elimination through a stiff element beside soft ones, whose
// huge entries cancel) has lost as many digits as the ratio says, so the ratio tells which
// precision the count needs. a and b in LAPACK's upper band layout (kd super-diagonals), v holds
// (kd + 1)·n entries, column kd + 1. aLow and bLow (nullptr: none) hold what the doubles of a
// and b leave of the matrices, as the extended analysis assembles them; a count in extended or
// quadruple precision adds them, one in double reads a and b alone (they differ from the sums by
// half a unit in the last place, which its error estimate covers).
template <typename Real>
SturmCount CountAboveIn(const double* a, const double* aLow, const double* b, const double* bLow,
                        int n, int kd, double shift, Real* v, Real* column) {
    constexpr bool paired = !std::is_same_v<Real, double>;
    const auto at = [kd](int i, int j) {
        return static_cast<std::size_t>(kd + i - j) +
               static_cast<std::size_t>(j) * static_cast<std::size_t>(kd + 1);
    };
    const Real s = shift;
    SturmCount count;
    double growth = 0.0;
    double diagonalGrowth = 1.0;
    for (int j = 0; j < n; ++j) {
        const int top = std::max(0, j - kd);
        for (int i = top; i <= j; ++i) {
            Real aij = a[at(i, j)];
            Real bij = b[at(i, j)];
            if constexpr (paired) {
                if (aLow != nullptr) aij += Real(aLow[at(i, j)]);
                if (bLow != nullptr) bij += Real(bLow[at(i, j)]);
            }
            const Real sbij = s * bij;
            Real sum = aij - sbij;
            if (i < j) {
                for (int k = top; k < i; ++k) sum -= v[at(k, i)] * column[k - top];
                column[i - top] = sum;
                v[at(i, j)] = sum / v[at(i, i)];
                continue;
            }
            const Real entries = Abs(aij) + Abs(sbij);
            Real size = entries;
            for (int k = top; k < j; ++k) {
                const Real term = v[at(k, j)] * column[k - top];
                sum -= term;
                size += Abs(term);
            }
            v[at(j, j)] = sum;  // D on the diagonal
            if (entries > 0)
                diagonalGrowth = std::max(diagonalGrowth, static_cast<double>(size / entries));
            if (sum == Real(0)) {
                ++count.zeros;
                v[at(j, j)] = Real(size) * Real(UnitRoundoff<Real>());
                growth = std::numeric_limits<double>::infinity();
            } else {
                if (sum > 0) ++count.above;
                growth = std::max(growth, static_cast<double>(size / Abs(sum)));
            }
        }
    }
    count.growth = growth;
    count.diagonalGrowth = diagonalGrowth;
    count.error = countSafety * growth * UnitRoundoff<Real>();
    return count;
}

// |x|ᵀ(|A| + |λ||B|)|x| / |λ·xᵀBx| for an eigenpair (λ, x) (at least 1, 0 when not finite):
// how much componentwise relative changes of the matrices' entries move the eigenvalue,
// relative.
double EigenvalueCondition(const double* a, const double* b, int order, int superDiagonals,
                           double value, const double* x);

// The count in the precision it needs, with its workspace (allocated by reserve() only).
class SturmCounter {
public:
    void reserve(int order, int superDiagonals);

    // The count of the eigenvalues of A·x = λ·B·x above `shift` in double, extended or
    // quadruple precision: the first whose error, countSafety × its unit roundoff × the
    // diagonal growth × `condition`, stays within `resolution` (relative to the shift). The
    // rounding of the elimination is that of a componentwise relative change of the entries by
    // the unit roundoff times its diagonal growth, which moves an eigenvalue by that times its
    // condition |x|ᵀ(|A| + |λ||B|)|x| / |λ·xᵀBx|. `condition` 0 (not known) counts in
    // quadruple precision at once, its error estimated from the pivot growth. An exact zero
    // pivot (a leading block singular at this very shift: matrices of small integers, binary
    // shifts) moves the shift a few units of its last place; `shift` says where it was made.
    SturmCount count(const double* a, const double* b, int order, int superDiagonals,
                     double& shift, double resolution, double condition);
    // The same for A = a + aLow and B = b + bLow (CountAboveIn; either low part may be nullptr).
    SturmCount count(const double* a, const double* aLow, const double* b, const double* bLow,
                     int order, int superDiagonals, double& shift, double resolution,
                     double condition);

private:
    SturmCount once(const double* a, const double* aLow, const double* b, const double* bLow,
                    int order, int kd, double shift, double resolution, double condition);
    std::vector<double> m_double;
    std::vector<long double> m_extended;
    std::vector<Quad> m_quad;
};

}  // namespace torvanel
