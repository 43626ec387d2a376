#pragma once

#include <vector>

#include "fem/sturm_count.h"

namespace torvanel {

// Selected eigenpairs of the symmetric-definite band problem A·x = λ·B·x, in the manner of
// Eigen's solvers: compute(), info() and accessors.
//
// The largest eigenvalues (the lowest frequencies of M·x = μ·K·x) are found by Lanczos
// iteration on U⁻ᵀ·A·U⁻¹ with B = UᵀU (band Cholesky), every new vector orthogonalised against
// all earlier ones: for a few pairs of a band matrix this costs a fraction of a full reduction
// to tridiagonal form. Every pair is then brought to what the given matrices themselves determine
// (B's Cholesky factor in double loses up to 1e-7 of the smallest eigenvalues once B's condition
// reaches 10¹⁰, as on a finely meshed shaft): its Rayleigh quotient in extended precision (long
// double) where a residual bound shows it exact to 1e-15, else Rayleigh-quotient iteration in
// extended precision.
// Sturm counts then prove every pair: the inertia of A − σ·B says how many eigenvalues lie above
// σ, and at shifts just below and just above each eigenvalue found (a relative distance of
// confirmTolerance) the counts must say that exactly the pairs found lie above each, none
// skipped, none twice (equal eigenvalues confirmed together). Each count is made in double,
// extended (long double) or quadruple precision, the first that its error estimate (the
// elimination's growth times the pair's condition, SturmCounter) shows exact enough: a stiff
// short element beside long slender ones and soft springs make the matrices so ill-conditioned
// that a factorisation in double loses the lowest eigenvalues altogether. Where the counts
// needed more than double, Lanczos runs again with B factored and solved in quadruple
// precision, and the counts judge its pairs. When that does not converge or is not confirmed
// either, the solver falls back on LAPACK's dsbgvx (split Cholesky factorisation of B,
// reduction to tridiagonal form, bisection and inverse iteration), refines and counts the same
// way; and when those pairs are not confirmed either, on bisection with the counts themselves
// (each eigenvalue to 1e-12 of itself) and inverse iteration for its vector, in the precision the
// counts needed. relativeAccuracy() says how far the eigenvalues returned are proven.
//
// The solver owns its workspace: reserve() sizes it, and compute() reuses it without allocating
// as long as the problem fits. Matrices are given in LAPACK's upper band layout with
// kd = superDiagonals: entry A(i, j), j − kd ≤ i ≤ j, at a[(kd + i − j) + j·(kd + 1)].
class BandEigenSolver {
public:
    enum class Status {
        Success,
        NotPositiveDefinite,  // B has no Cholesky factor: nothing was computed
        NoConvergence,        // some eigenvectors did not converge; the eigenvalues stand
        InvalidInput,         // sizes out of range or a matrix entry not finite
    };
    enum class Which { Smallest, Largest };
    // How the latest successful compute() found its pairs.
    enum class Method {
        Lanczos,  // Lanczos, refinement and a Sturm count that confirmed the set
        Driver,   // dsbgvx, refinement and a Sturm count that confirmed the set
        Bisection,  // bisection on Sturm counts and inverse iteration
    };
    // Relative distance from a shift to the eigenvalue it brackets in the counts that confirm a
    // set: eigenvalues proven this close give frequencies within half of it.
    static constexpr double confirmTolerance = 2e-9;

    // Sizes the workspace for up to maxOrder unknowns, superDiagonals off-diagonals and maxPairs
    // eigenpairs. Allocates only when one of them grows beyond what is reserved.
    void reserve(int maxOrder, int superDiagonals, int maxPairs);

    // The `count` smallest or largest eigenvalues λ and their eigenvectors, ascending in λ.
    // Reads a and b (the caller's arrays stay as they are); count is cut to order.
    BandEigenSolver& compute(const double* a, const double* b, int order, int superDiagonals,
                             int count, Which which);
    // The same for A = a + aLow and B = b + bLow, each given as a band of doubles and the band
    // of what they leave of the exact entries (nullptr: none), in the same layout. The stages in
    // double read a and b; the refinement, the counts in extended and quadruple precision, the
    // quadruple-precision factor and the inverse iteration read the sums, so that the pairs
    // returned and relativeAccuracy() are those of A and B.
    BandEigenSolver& compute(const double* a, const double* aLow, const double* b,
                             const double* bLow, int order, int superDiagonals, int count,
                             Which which);

    // The same eigenpairs by the last resort alone: bisection on Sturm counts and inverse
    // iteration (Method::Bisection), slower by a factor of ten to a hundred; what compute()
    // falls back on where nothing faster is confirmed.
    BandEigenSolver& computeByBisection(const double* a, const double* b, int order,
                                        int superDiagonals, int count, Which which);
    BandEigenSolver& computeByBisection(const double* a, const double* aLow, const double* b,
                                        const double* bLow, int order, int superDiagonals,
                                        int count, Which which);

    Status info() const noexcept { return m_status; }
    int order() const noexcept { return m_order; }
    Method method() const noexcept { return m_method; }
    int eigenvalueCount() const noexcept { return m_found; }
    double eigenvalue(int i) const { return m_values[static_cast<std::size_t>(i)]; }
    // Every eigenvalue returned lies within this relative distance of the given matrices' own,
    // as Sturm counts proved; infinite where even quadruple precision could not make a count
    // trustworthy (the eigenvalues are then the best the counts could place).
    double relativeAccuracy() const noexcept { return m_accuracy; }
    // order() entries, scaled so that xᵀ·B·x = 1; valid until the next compute().
    const double* eigenvector(int i) const {
        return m_vectors.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(m_order);
    }

private:
    Status m_status = Status::InvalidInput;
    Method m_method = Method::Driver;
    int m_order = 0;
    int m_found = 0;
    int m_maxOrder = 0;
    int m_superDiagonals = 0;
    int m_maxPairs = 0;
    int m_maxSteps = 0;       // Lanczos steps at most
    double m_below = 0.0;     // Lanczos: estimate from above of the eigenvalue below those found
    double m_accuracy = 0.0;
    double m_conditionSeen = 0.0;  // largest condition of a pair the counts met so far
    // The low parts of the matrices of the compute() running (nullptr: none); not owned.
    const double* m_aLow = nullptr;
    const double* m_bLow = nullptr;
    std::vector<double> m_a;  // copies, overwritten by LAPACK
    std::vector<double> m_b;
    std::vector<double> m_q;  // order × order transformation to tridiagonal form
    std::vector<double> m_values;
    std::vector<double> m_vectors;  // column-major, order × maxPairs
    std::vector<double> m_work;
    std::vector<int> m_iwork;
    std::vector<int> m_fail;
    // Refinement: LU factors of A − σ·B with row pivots (LAPACK's general band layout, 3·kd + 1
    // rows), both matrices as full band rows, and three vectors, in extended precision.
    std::vector<long double> m_lu;
    std::vector<int> m_pivot;
    std::vector<long double> m_rhs;
    std::vector<long double> m_y;
    std::vector<long double> m_t;
    std::vector<long double> m_fullA;
    std::vector<long double> m_fullB;
    // Lanczos: B's Cholesky factor U (upper band), the orthonormal basis (order × (m_maxSteps +
    // 1)), the tridiagonal matrix and its eigenvectors, and two vectors.
    std::vector<double> m_factor;
    std::vector<double> m_basis;
    std::vector<double> m_alpha;
    std::vector<double> m_beta;
    std::vector<double> m_diagonal;
    std::vector<double> m_offDiagonal;
    std::vector<double> m_ritzVectors;
    std::vector<double> m_tridiagonalWork;
    std::vector<double> m_u;
    std::vector<double> m_w;
    // Counts and bisection: the counts' workspace, the brackets and whether a count near each
    // needed quadruple precision, and the quadruple-precision factors and vectors.
    SturmCounter m_counter;
    std::vector<double> m_low;
    std::vector<double> m_high;
    std::vector<bool> m_quadNeeded;
    std::vector<Quad> m_luQuad;
    std::vector<Quad> m_factorQuad;
    std::vector<Quad> m_yQuad;
    std::vector<Quad> m_xQuad;

    int CallDriver(bool vectors, int order, int kd, int il, int iu, const double* a,
                   const double* b);
    // `precise`: B factored and its solves in quadruple precision.
    bool Lanczos(const double* a, const double* b, int kd, int count, bool precise);
    // The count at `shift` in double, extended or quadruple precision, the first whose error
    // stays within `resolution` (relative to the shift); `quad` says whether it took quadruple. `condition` is that of the
    // eigenvalues near the shift (Condition()), 0 where unknown: then quadruple precision.
    // (SturmCounter::count.)
    SturmCount CountAbove(const double* a, const double* b, int kd, double& shift,
                          double resolution, double condition, bool* quad = nullptr);
    // EigenvalueCondition of pair r.
    double Condition(const double* a, const double* b, int kd, int r) const;
    // True when counts confirm the m_found pairs as the wanted ones (see the class comment).
    bool Confirm(const double* a, const double* b, int kd, int count, Which which);
    bool Bisect(const double* a, const double* b, int kd, int count, Which which);
    template <typename Real>
    void InverseIteration(const double* a, const double* b, int kd, int r, Real* lu, Real* y,
                          Real* x);
    // `exact` tells whether every pair was refined to a small residual.
    bool refine(const double* a, const double* b, int kd, bool fromVectors, bool& exact);
    bool settledAsGiven(int r, int kd, long double* y, long double* x, long double* t);
};

}  // namespace torvanel
