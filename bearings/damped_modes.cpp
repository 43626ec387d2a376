#include "bearings/damped_modes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <mutex>
#include <span>

#include "fem/extended_analysis.h"
#include "model/read_model_options.h"

// LAPACK: the real and complex band LU, the dense generalized eigen-solver.
extern "C" void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab,
                        const int* ldab, int* ipiv, int* info);
extern "C" void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku,
                        const int* nrhs, const double* ab, const int* ldab, const int* ipiv,
                        double* b, const int* ldb, int* info, std::size_t transLength);
extern "C" void zgbtrf_(const int* m, const int* n, const int* kl, const int* ku,
                        std::complex<double>* ab, const int* ldab, int* ipiv, int* info);
extern "C" void zgbtrs_(const char* trans, const int* n, const int* kl, const int* ku,
                        const int* nrhs, const std::complex<double>* ab, const int* ldab,
                        const int* ipiv, std::complex<double>* b, const int* ldb, int* info,
                        std::size_t transLength);
extern "C" void dggev_(const char* jobvl, const char* jobvr, const int* n, double* a,
                       const int* lda, double* b, const int* ldb, double* alphar, double* alphai,
                       double* beta, double* vl, const int* ldvl, double* vr, const int* ldvr,
                       double* work, const int* lwork, int* info, std::size_t jobvlLength,
                       std::size_t jobvrLength);
// ARPACK's implicitly restarted Arnoldi iteration for real nonsymmetric operators, through its
// ISO C binding (arpack-ng).
extern "C" void dnaupd_c(int* ido, const char* bmat, int n, const char* which, int nev, double tol,
                         double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr,
                         double* workd, double* workl, int lworkl, int* info);
extern "C" void dneupd_c(int rvec, const char* howmny, const int* select, double* dr, double* di,
                         double* z, int ldz, double sigmar, double sigmai, double* workev,
                         const char* bmat, int n, const char* which, int nev, double tol,
                         double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr,
                         double* workd, double* workl, int lworkl, int* info);

namespace torvanel {

namespace {

using Complex = std::complex<double>;
using ComplexLong = std::complex<long double>;

constexpr int w = DampedProblem::bandWidth;
constexpr int bandRows = 2 * w + 1;
constexpr int luRows = 3 * w + 1;  // LAPACK's band LU: room for the fill of the row exchanges
constexpr int planeKd = extendedSuperDiagonals;

std::size_t Size(int a) { return static_cast<std::size_t>(a); }

std::size_t BandIndex(int i, int j) { return Size(w + i - j) + Size(j) * Size(bandRows); }
std::size_t LuIndex(int i, int j) { return Size(2 * w + i - j) + Size(j) * Size(luRows); }
// The plane's upper band (ExtendedAnalysis's layout), i ≤ j.
std::size_t PlaneIndex(int i, int j) { return Size(planeKd + i - j) + Size(j) * Size(planeKd + 1); }

double Pi() { return std::atan(1.0) * 4.0; }

// Below this order of the linearised problem the dense solver is as fast as the iteration and
// has nothing to converge.
constexpr int denseOrder = 160;
// Above this order the dense solver is no fallback: its matrices would take 100 MB and its QZ
// minutes (the largest mesh has 8000 unknowns in both planes).
constexpr int maxDenseOrder = 2500;

// A mode is unstable where its decay rate is negative beyond this part of |λ|: an undamped
// mode's real part is round-off of that size.
constexpr double unstableRatio = 1e-9;
// A node's orbit is a straight line where its minor semi-axis is below this part of its major:
// the planes of an undamped anisotropic rotor at rest are coupled only by round-off.
constexpr double linearOrbit = 1e-8;
// Nodes whose major semi-axis is below this part of the mode's largest do not name the whirl.
constexpr double whirlNodes = 1e-3;

// A double real eigenvalue (two equal overdamped motions, one per plane) comes out of the
// solvers as a pair split by about the square root of the precision; a mode this close to the
// real axis has a damping ratio within 1e-12 of 1, and is counted as overdamped.
constexpr double realAxis = 1e-6;
bool IsReal(Complex lambda) { return std::fabs(lambda.imag()) <= realAxis * std::abs(lambda); }

// ARPACK keeps its state between the calls of one iteration in static variables: one iteration
// at a time in the process.
std::mutex arpackMutex;

template <typename T>
T Entry(const std::vector<double>& band, int order, int i, int j) {
    if (i < 0 || j < 0 || i >= order || j >= order || std::abs(i - j) > w) return T(0);
    return T(band[BandIndex(i, j)]);
}

// y = A·x for one of the problem's bands.
void BandMultiply(const std::vector<double>& band, int order, const double* x, double* y) {
    for (int i = 0; i < order; ++i) {
        double sum = 0.0;
        const int last = std::min(order - 1, i + w);
        for (int j = std::max(0, i - w); j <= last; ++j) sum += band[BandIndex(i, j)] * x[j];
        y[i] = sum;
    }
}

double InfinityNorm(const std::vector<double>& band, int order) {
    double norm = 0.0;
    for (int i = 0; i < order; ++i) {
        double sum = 0.0;
        const int last = std::min(order - 1, i + w);
        for (int j = std::max(0, i - w); j <= last; ++j) sum += std::fabs(band[BandIndex(i, j)]);
        norm = std::max(norm, sum);
    }
    return norm;
}

// The residual Q(λ)·q = (λ²M + λ(C + ΩG) + K)·q in extended precision, K and M of the plane
// as the pairs of doubles the assembly left (band + low band), the gyroscopic matrix and the
// bearings as stored.
void Residual(const DampedProblem& p, ComplexLong lambda, const std::vector<ComplexLong>& q,
              std::vector<ComplexLong>& r) {
    const std::vector<double>& g = p.rotor.gyroscopicBand;
    const int n = p.order / 2;
    const long double spin = p.spin;
    const ComplexLong lambda2 = lambda * lambda;
    for (int i = 0; i < n; ++i) {
        ComplexLong kq[2];
        ComplexLong mq[2];
        ComplexLong gq[2];
        for (int j = std::max(0, i - planeKd); j <= std::min(n - 1, i + planeKd); ++j) {
            const std::size_t cell = i <= j ? PlaneIndex(i, j) : PlaneIndex(j, i);
            const long double k = p.planeStiffness[cell];
            const long double m = p.planeMass[cell];
            const long double gyro = g[cell];
            for (int a = 0; a < 2; ++a) {
                kq[a] += k * q[Size(2 * j + a)];
                mq[a] += m * q[Size(2 * j + a)];
            }
            gq[0] += gyro * q[Size(2 * j + 1)];
            gq[1] -= gyro * q[Size(2 * j)];
        }
        for (int a = 0; a < 2; ++a) {
            r[Size(2 * i + a)] = lambda2 * mq[a] + lambda * (spin * gq[a]) + kq[a];
        }
    }
    for (std::size_t b = 0; b < p.bearingDof.size(); ++b) {
        const int dof = p.bearingDof[b];
        if (dof < 0) continue;
        const auto& c = p.bearingCoefficient[b];
        const ComplexLong x = q[Size(2 * dof)];
        const ComplexLong y = q[Size(2 * dof + 1)];
        r[Size(2 * dof)] += static_cast<long double>(c[0]) * x +
                            static_cast<long double>(c[1]) * y +
                            lambda * (static_cast<long double>(c[4]) * x +
                                      static_cast<long double>(c[5]) * y);
        r[Size(2 * dof + 1)] += static_cast<long double>(c[2]) * x +
                                static_cast<long double>(c[3]) * y +
                                lambda * (static_cast<long double>(c[6]) * x +
                                          static_cast<long double>(c[7]) * y);
    }
}

long double Norm(const std::vector<ComplexLong>& v) {
    // The largest modulus from the largest square: one root instead of one per entry.
    long double square = 0;
    for (const ComplexLong& x : v) square = std::max(square, std::norm(x));
    return std::sqrt(square);
}

// An eigenvalue and its vector from a solver, before the refinement.
struct Candidate {
    Complex lambda;
    std::vector<Complex> q;
};

// The damping matrix of the speed, C + Ω·G.
void DampingAtSpeed(const DampedProblem& p, std::vector<double>& d) {
    d.resize(p.damping.size());
    for (std::size_t c = 0; c < d.size(); ++c) d[c] = p.damping[c] + p.spin * p.gyroscopic[c];
}

// 1. The dense solver: LAPACK's QZ on the linearised problem A·z = λ·B·z, z = (q, λq),
// A = [0 I; −K −D], B = [I 0; 0 M]. Its eigenvalues are good to 1e-8 … 1e-6 on such problems,
// enough to start the refinement.
bool SolveDense(const DampedProblem& p, const std::vector<double>& d,
                std::vector<Candidate>& candidates) {
    const int n = p.order;
    const int big = 2 * n;
    std::vector<double> a(Size(big) * Size(big), 0.0);
    std::vector<double> b(Size(big) * Size(big), 0.0);
    const auto at = [big](int i, int j) { return Size(i) + Size(j) * Size(big); };
    for (int i = 0; i < n; ++i) {
        a[at(i, n + i)] = 1.0;
        b[at(i, i)] = 1.0;
        for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); ++j) {
            a[at(n + i, j)] = -p.stiffness[BandIndex(i, j)];
            a[at(n + i, n + j)] = -d[BandIndex(i, j)];
            b[at(n + i, n + j)] = p.mass[BandIndex(i, j)];
        }
    }
    std::vector<double> alphar(Size(big));
    std::vector<double> alphai(Size(big));
    std::vector<double> beta(Size(big));
    std::vector<double> vr(Size(big) * Size(big));
    double vl = 0.0;
    const int one = 1;
    int info = 0;
    int lwork = -1;
    double query = 0.0;
    dggev_("N", "V", &big, a.data(), &big, b.data(), &big, alphar.data(), alphai.data(),
           beta.data(), &vl, &one, vr.data(), &big, &query, &lwork, &info, 1, 1);
    if (info != 0) return false;
    lwork = static_cast<int>(query);
    std::vector<double> work(Size(std::max(lwork, 1)));
    dggev_("N", "V", &big, a.data(), &big, b.data(), &big, alphar.data(), alphai.data(),
           beta.data(), &vl, &one, vr.data(), &big, work.data(), &lwork, &info, 1, 1);
    if (info != 0) return false;
    candidates.clear();
    for (int k = 0; k < big; ++k) {
        if (!(beta[Size(k)] != 0.0)) continue;  // an infinite eigenvalue: no mass on the motion
        const Complex lambda(alphar[Size(k)] / beta[Size(k)], alphai[Size(k)] / beta[Size(k)]);
        if (!std::isfinite(lambda.real()) || !std::isfinite(lambda.imag())) continue;
        Candidate c;
        c.lambda = lambda;
        c.q.resize(Size(n));
        if (alphai[Size(k)] == 0.0) {
            for (int i = 0; i < n; ++i) c.q[Size(i)] = vr[at(i, k)];
        } else {
            // A pair: columns k and k + 1 hold the real and imaginary parts of the first one.
            const bool first = alphai[Size(k)] > 0;
            const int re = first ? k : k - 1;
            const double sign = first ? 1.0 : -1.0;
            for (int i = 0; i < n; ++i)
                c.q[Size(i)] = Complex(vr[at(i, re)], sign * vr[at(i, re + 1)]);
        }
        candidates.push_back(std::move(c));
    }
    return true;
}

// 2. The Arnoldi iteration. ARPACK was chosen for the nonsymmetric problem: it is made for
// operators known only by their action, so the band structure is kept whole, and its implicit
// restarts find the few eigenvalues nearest a shift in a few dozen factor solves, where the
// dense QZ costs the cube of the problem's order. It runs in shift-invert form on the
// linearised problem, the operator (A − σB)⁻¹·B applied through the band LU of the quadratic
// problem's K + σD + σ²M of half the order (LAPACK's dgbtrf/dgbtrs): its largest eigenvalues
// ν = 1/(λ − σ) are the λ nearest σ. The shift σ = 0 keeps the operator real, so the iteration
// runs in real arithmetic and meets each pair of modes as a pair; the held shaft gives K a
// factor. Returns false where K has none or the iteration does not converge.
bool SolveArnoldi(const DampedProblem& p, const std::vector<double>& d, int nev,
                  std::vector<Candidate>& candidates, double& reach) {
    const int n = p.order;
    const int big = 2 * n;
    if (nev > big - 2) return false;
    const int ncv = std::min(big, nev + 24);
    std::vector<double> lu(Size(luRows) * Size(n), 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - w); i <= std::min(n - 1, j + w); ++i)
            lu[LuIndex(i, j)] = p.stiffness[BandIndex(i, j)];
    }
    std::vector<int> pivot(Size(n));
    const int kl = w;
    int info = 0;
    const int ldab = luRows;
    dgbtrf_(&n, &n, &kl, &kl, lu.data(), &ldab, pivot.data(), &info);
    if (info != 0) return false;

    std::vector<double> resid(Size(big));
    // A fixed start, so that every call gives the same digits (ARPACK's own random start goes on
    // from call to call).
    for (int i = 0; i < big; ++i) resid[Size(i)] = 1.0 + 0.1 * std::sin(1.0 + i);
    std::vector<double> v(Size(big) * Size(ncv));
    std::vector<double> workd(3 * Size(big));
    const int lworkl = 3 * ncv * ncv + 6 * ncv;
    std::vector<double> workl(Size(lworkl));
    int iparam[11] = {1, 0, 1000, 1, 0, 0, 1, 0, 0, 0, 0};
    int ipntr[14] = {};
    int ido = 0;
    info = 1;
    const double tol = 1e-10;
    std::vector<double> t(Size(n));
    const int nrhs = 1;
    const std::lock_guard<std::mutex> lock(arpackMutex);
    for (;;) {
        dnaupd_c(&ido, "I", big, "LM", nev, tol, resid.data(), ncv, v.data(), big, iparam, ipntr,
                 workd.data(), workl.data(), lworkl, &info);
        if (ido != -1 && ido != 1) break;
        // z = (A − 0·B)⁻¹·B·x: z₁ = −K⁻¹(M x₂ + D x₁), z₂ = x₁.
        const double* x = workd.data() + ipntr[0] - 1;
        double* z = workd.data() + ipntr[1] - 1;
        BandMultiply(p.mass, n, x + n, t.data());
        BandMultiply(d, n, x, z);
        for (int i = 0; i < n; ++i) z[i] += t[Size(i)];
        int solveInfo = 0;
        dgbtrs_("N", &n, &kl, &kl, &nrhs, lu.data(), &ldab, pivot.data(), z, &n, &solveInfo, 1);
        for (int i = 0; i < n; ++i) {
            z[i] = -z[i];
            z[n + i] = x[i];
        }
    }
    if (info < 0 || info == 1 || iparam[4] < nev) return false;
    std::vector<int> select(Size(ncv), 0);
    std::vector<double> dr(Size(nev + 1));
    std::vector<double> di(Size(nev + 1));
    std::vector<double> z(Size(big) * Size(nev + 1));
    std::vector<double> workev(3 * Size(ncv));
    dneupd_c(1, "A", select.data(), dr.data(), di.data(), z.data(), big, 0.0, 0.0, workev.data(),
             "I", big, "LM", nev, tol, resid.data(), ncv, v.data(), big, iparam, ipntr,
             workd.data(), workl.data(), lworkl, &info);
    if (info != 0) return false;
    const int converged = iparam[4];
    candidates.clear();
    reach = 0.0;
    for (int k = 0; k < converged; ++k) {
        const Complex nu(dr[Size(k)], di[Size(k)]);
        if (nu == Complex(0.0)) continue;
        Candidate c;
        c.lambda = 1.0 / nu;
        reach = std::max(reach, std::abs(c.lambda));
        c.q.resize(Size(n));
        if (di[Size(k)] == 0.0) {
            for (int i = 0; i < n; ++i) c.q[Size(i)] = z[Size(i) + Size(k) * Size(big)];
        } else {
            // A pair: columns k and k + 1 hold the real and imaginary parts of the one with
            // di > 0; its conjugate is the next.
            const bool first = di[Size(k)] > 0;
            const int re = first ? k : k - 1;
            if (re + 1 >= converged) continue;
            const double sign = first ? 1.0 : -1.0;
            for (int i = 0; i < n; ++i)
                c.q[Size(i)] = Complex(z[Size(i) + Size(re) * Size(big)],
                                       sign * z[Size(i) + Size(re + 1) * Size(big)]);
        }
        candidates.push_back(std::move(c));
    }
    return true;
}

// 3. The refinement of one eigenpair on the quadratic problem Q(λ)·q = 0, Newton's method with
// the normalisation vᴴq = 1 and the Jacobian held at the starting λ₀ (its complex band LU,
// LAPACK's zgbtrf, once per mode): the residual in extended precision, the corrections in
// double. Each step multiplies the error by about |λ − λ₀| over the distance to the next
// eigenvalue, so a start good to 1e-6 settles in a few steps at the accuracy the residual's
// precision allows. Returns the backward error of the result.
double Refine(const DampedProblem& p, const std::vector<double>& d, const std::vector<double>& norms,
              Complex& lambdaOut, std::vector<Complex>& qOut, long double reach = 1e-3L,
              int steps = 20, double enough = 0.0, const Complex* heldLu = nullptr,
              const int* heldPivot = nullptr) {
    const int n = p.order;
    const Complex lambda0 = lambdaOut;
    // The work arrays stay from call to call on each thread: once sized, a call allocates
    // nothing (the damped diagram refines every line at every speed).
    thread_local std::vector<Complex> lu;
    thread_local std::vector<int> pivot;
    const int kl = w;
    const int ldab = luRows;
    if (heldLu == nullptr || heldPivot == nullptr) {
        lu.assign(Size(luRows) * Size(n), Complex(0.0));
        const Complex lambda0Squared = lambda0 * lambda0;
        for (int j = 0; j < n; ++j) {
            for (int i = std::max(0, j - w); i <= std::min(n - 1, j + w); ++i) {
                const std::size_t cell = BandIndex(i, j);
                lu[LuIndex(i, j)] =
                    lambda0Squared * p.mass[cell] + lambda0 * d[cell] + p.stiffness[cell];
            }
        }
        pivot.resize(Size(n));
        int info = 0;
        zgbtrf_(&n, &n, &kl, &kl, lu.data(), &ldab, pivot.data(), &info);
        // An exact zero pivot: λ₀ is an eigenvalue to every digit of the factorisation; a tiny
        // pivot in its place still gives the corrections.
        if (info > 0) {
            lu[LuIndex(info - 1, info - 1)] = std::numeric_limits<double>::epsilon() *
                                              (norms[0] + std::abs(lambda0) * norms[1] +
                                               std::norm(lambda0) * norms[2]);
        }
        heldLu = lu.data();
        heldPivot = pivot.data();
    }
    const auto solve = [&](std::vector<Complex>& rhs) {
        const int nrhs = 1;
        int solveInfo = 0;
        zgbtrs_("N", &n, &kl, &kl, &nrhs, heldLu, &ldab, heldPivot, rhs.data(), &n, &solveInfo,
                1);
    };

    // q scaled so that vᴴq = 1 with v = q₀.
    thread_local std::vector<ComplexLong> q;
    thread_local std::vector<Complex> v;
    thread_local std::vector<ComplexLong> r;
    thread_local std::vector<Complex> a;
    thread_local std::vector<Complex> b;
    thread_local std::vector<ComplexLong> bestQ;
    q.assign(Size(n), ComplexLong(0));
    v.assign(qOut.begin(), qOut.end());
    long double vq = 0;
    for (const Complex& x : v) vq += std::norm(ComplexLong(x));
    for (int i = 0; i < n; ++i) q[Size(i)] = ComplexLong(v[Size(i)]) / vq;
    ComplexLong lambda(lambda0);
    r.assign(Size(n), ComplexLong(0));
    a.assign(Size(n), Complex(0.0));
    b.assign(Size(n), Complex(0.0));
    const auto backward = [&]() {
        Residual(p, lambda, q, r);
        const long double scale = (norms[0] + std::abs(lambda) * norms[1] +
                                   std::norm(lambda) * norms[2]) *
                                  Norm(q);
        return scale > 0 ? static_cast<double>(Norm(r) / scale) : 0.0;
    };
    double error = backward();
    ComplexLong bestLambda = lambda;
    bestQ = q;
    double bestError = error;
    for (int step = 0; step < steps && error > 0; ++step) {
        // a = Q₀⁻¹·r, b = Q₀⁻¹·Q′(λ)·q with Q′(λ) = 2λM + D.
        for (int i = 0; i < n; ++i) a[Size(i)] = Complex(r[Size(i)]);
        solve(a);
        // The real matrices times the real and imaginary parts apart: no complex product in
        // the band's loop.
        const Complex lambdaD(lambda);
        for (int i = 0; i < n; ++i) {
            double mRe = 0.0, mIm = 0.0, dRe = 0.0, dIm = 0.0;
            for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); ++j) {
                const std::size_t cell = BandIndex(i, j);
                const auto qRe = static_cast<double>(q[Size(j)].real());
                const auto qIm = static_cast<double>(q[Size(j)].imag());
                mRe += p.mass[cell] * qRe;
                mIm += p.mass[cell] * qIm;
                dRe += d[cell] * qRe;
                dIm += d[cell] * qIm;
            }
            b[Size(i)] = 2.0 * lambdaD * Complex(mRe, mIm) + Complex(dRe, dIm);
        }
        solve(b);
        Complex va = 0.0;
        Complex vb = 0.0;
        for (int i = 0; i < n; ++i) {
            va += std::conj(v[Size(i)]) * a[Size(i)];
            vb += std::conj(v[Size(i)]) * b[Size(i)];
        }
        if (!(std::abs(vb) > 0)) break;
        const Complex delta = -va / vb;
        lambda += ComplexLong(delta);
        for (int i = 0; i < n; ++i) q[Size(i)] -= ComplexLong(a[Size(i)] + delta * b[Size(i)]);
        error = backward();
        if (!std::isfinite(error)) break;
        // A start good to 1e-6 moves by about that much: a step far beyond `reach` has left for
        // another eigenvalue (the iteration's start was not near enough to tell them apart) and
        // is not taken.
        if (std::abs(lambda - ComplexLong(lambda0)) > reach * std::abs(ComplexLong(lambda0))) break;
        // Settled once a step no longer halves the residual: it stands at what the precision
        // of the residual allows.
        const bool settled = !(error < 0.5 * bestError) || error <= enough;
        if (error < bestError) {
            bestError = error;
            bestLambda = lambda;
            bestQ = q;
        }
        if (settled) break;
    }
    lambdaOut = Complex(bestLambda);
    long double length = 0;
    for (const ComplexLong& x : bestQ) length += std::norm(x);
    length = std::sqrt(length);
    // Unit length, and the largest entry real and positive, so that the shape is one.
    std::size_t largest = 0;
    for (std::size_t i = 0; i < bestQ.size(); ++i)
        if (std::abs(bestQ[i]) > std::abs(bestQ[largest])) largest = i;
    const ComplexLong phase =
        bestQ.empty() || std::abs(bestQ[largest]) == 0 ? ComplexLong(1)
                                                       : std::conj(bestQ[largest]) /
                                                             std::abs(bestQ[largest]);
    qOut.resize(bestQ.size());
    for (std::size_t i = 0; i < bestQ.size(); ++i)
        qOut[i] = Complex(bestQ[i] * phase / (length > 0 ? length : 1));
    return bestError;
}

// The orbit of a node whose deflection (x, y) = Re((X, Y)·e^{iωt}): the sum of a forward circle
// of radius |X + iY|/2 and a backward one of |X − iY|/2.
void NodeOrbit(Complex x, Complex y, double& major, double& minor, double& forward) {
    const Complex i(0.0, 1.0);
    const double f = std::abs(x + i * y) / 2;
    const double b = std::abs(x - i * y) / 2;
    major = f + b;
    minor = std::fabs(f - b);
    forward = f - b;
}

// The shape's array is swapped into the mode: `q` takes the mode's array before.
void FillMode(const DampedProblem& p, Complex lambda, double error, std::vector<Complex>& q,
              DampedMode& mode) {
    const double pi = Pi();
    mode.eigenvalue = lambda;
    mode.frequencyHz = lambda.imag() / (2 * pi);
    mode.dampingRatio = -lambda.real() / std::abs(lambda);
    mode.logDecrement = -2 * pi * lambda.real() / lambda.imag();
    mode.stable = !(lambda.real() > unstableRatio * std::abs(lambda));
    mode.backwardError = error;
    mode.orbits.assign(p.sectionDeflection.size(), Orbit{});
    thread_local std::vector<double> forward;
    forward.assign(p.sectionDeflection.size(), 0.0);
    double largest = 0.0;
    for (std::size_t node = 0; node < p.sectionDeflection.size(); ++node) {
        Orbit& orbit = mode.orbits[node];
        orbit.node = static_cast<int>(node);
        const int dof = p.sectionDeflection[node];
        if (dof < 0) continue;
        NodeOrbit(q[Size(dof)], q[Size(dof + 1)], orbit.major, orbit.minor, forward[node]);
        largest = std::max(largest, orbit.major);
    }
    bool anyForward = false;
    bool anyBackward = false;
    for (std::size_t node = 0; node < mode.orbits.size(); ++node) {
        Orbit& orbit = mode.orbits[node];
        const bool linear = !(orbit.minor > linearOrbit * orbit.major);
        orbit.sense = linear           ? OrbitSense::Linear
                      : forward[node] > 0 ? OrbitSense::Forward
                                          : OrbitSense::Backward;
        if (largest > 0 && orbit.major > whirlNodes * largest) {
            anyForward = anyForward || orbit.sense == OrbitSense::Forward;
            anyBackward = anyBackward || orbit.sense == OrbitSense::Backward;
        }
        if (largest > 0) {
            orbit.major /= largest;
            orbit.minor /= largest;
        }
    }
    mode.whirl = anyForward && anyBackward ? ModeWhirl::Mixed
                 : anyForward              ? ModeWhirl::Forward
                 : anyBackward             ? ModeWhirl::Backward
                                           : ModeWhirl::Linear;
    mode.shape.swap(q);
}

}  // namespace

std::string_view OrbitSenseName(OrbitSense sense) {
    switch (sense) {
        case OrbitSense::Forward:
            return "forward";
        case OrbitSense::Backward:
            return "backward";
        default:
            return "linear";
    }
}

std::string_view ModeWhirlName(ModeWhirl whirl) {
    switch (whirl) {
        case ModeWhirl::Forward:
            return "forward";
        case ModeWhirl::Backward:
            return "backward";
        case ModeWhirl::Mixed:
            return "mixed";
        default:
            return "linear";
    }
}

double DampedBandEntry(const std::vector<double>& band, int order, int i, int j) {
    return Entry<double>(band, order, i, j);
}

bool PrepareDampedProblem(const BeamModel& model, const ExtendedModel& extended,
                          const BearingModel& bearings, DampedProblem& problem) {
    problem.order = 0;
    problem.bearings = bearings;
    const auto nodes = Size(std::max(model.nodeCount, 0));
    if (!SupportsHoldShaftWithBearings(std::span<const int>(model.supportType.data(), nodes),
                                       extended.radialStiffness, extended.tiltingStiffness,
                                       bearings))
        return false;

    // 1. The plane: its mesh, K and M as the extended analysis builds them (without its solve
    // at rest), G as the Campbell diagram does.
    RotorAnalysis& rotor = problem.rotor;
    // The bearings enter below with all their coefficients, not as the springs they are at rest.
    ExtendedModel shaftAlone = extended;
    shaftAlone.bearingRestStiffness.fill(0.0);
    AssembleExtendedModel(model, shaftAlone, rotor.extended);
    AssembleGyroscopicMatrix(model, extended, rotor);
    const ExtendedAnalysis& plane = rotor.extended;
    const int n = plane.freeDofCount;
    if (n < 1) return false;

    // 2. Both planes: free degree of freedom i of the plane is 2i (x) and 2i + 1 (y). The
    // spinning shaft's moments couple the planes' slopes: in x, +Ω·G·(y velocities); in y,
    // −Ω·G·(x velocities), so that a forward whirl of ω meets K − ω²M + ωΩG as in one plane.
    const int order = 2 * n;
    problem.order = order;
    const std::size_t cells = Size(bandRows) * Size(order);
    problem.shaftStiffness.assign(cells, 0.0);
    problem.mass.assign(cells, 0.0);
    problem.gyroscopic.assign(cells, 0.0);
    problem.damping.assign(cells, 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = std::max(0, j - planeKd); i <= j; ++i) {
            const std::size_t cell = PlaneIndex(i, j);
            for (int a = 0; a < 2; ++a) {
                problem.shaftStiffness[BandIndex(2 * i + a, 2 * j + a)] = plane.stiffnessBand[cell];
                problem.shaftStiffness[BandIndex(2 * j + a, 2 * i + a)] = plane.stiffnessBand[cell];
                problem.mass[BandIndex(2 * i + a, 2 * j + a)] = plane.massBand[cell];
                problem.mass[BandIndex(2 * j + a, 2 * i + a)] = plane.massBand[cell];
            }
            const double g = rotor.gyroscopicBand[cell];
            problem.gyroscopic[BandIndex(2 * i, 2 * j + 1)] = g;
            problem.gyroscopic[BandIndex(2 * j, 2 * i + 1)] = g;
            problem.gyroscopic[BandIndex(2 * i + 1, 2 * j)] = -g;
            problem.gyroscopic[BandIndex(2 * j + 1, 2 * i)] = -g;
        }
    }
    problem.stiffness = problem.shaftStiffness;
    problem.planeStiffness.resize(plane.stiffnessBand.size());
    problem.planeMass.resize(plane.massBand.size());
    for (std::size_t c = 0; c < plane.stiffnessBand.size(); ++c) {
        problem.planeStiffness[c] = static_cast<long double>(plane.stiffnessBand[c]) +
                                    static_cast<long double>(plane.stiffnessLow[c]);
        problem.planeMass[c] = static_cast<long double>(plane.massBand[c]) +
                               static_cast<long double>(plane.massLow[c]);
    }

    // 3. The section nodes' deflections and the bearings' nodes.
    problem.sectionDeflection.assign(nodes, -1);
    for (std::size_t node = 0; node < nodes; ++node) {
        const int dof = plane.freeIndex[2 * node * Size(plane.subdivision)];
        problem.sectionDeflection[node] = dof < 0 ? -1 : 2 * dof;
    }
    problem.bearingDof.assign(bearings.bearings.size(), -1);
    problem.bearingCoefficient.assign(bearings.bearings.size(), {});
    for (std::size_t b = 0; b < bearings.bearings.size(); ++b) {
        const int node = bearings.bearings[b].node;
        if (node >= 0 && Size(node) < nodes) {
            const int dof = problem.sectionDeflection[Size(node)];
            problem.bearingDof[b] = dof < 0 ? -1 : dof / 2;
        }
    }
    problem.spin = 0.0;
    return true;
}

void AssembleDampedProblem(double speedRpm, DampedProblem& problem,
                           std::vector<OutsideTable>& outsideTable) {
    outsideTable.clear();
    problem.spin = speedRpm * Pi() / 30;
    std::copy(problem.shaftStiffness.begin(), problem.shaftStiffness.end(),
              problem.stiffness.begin());
    std::fill(problem.damping.begin(), problem.damping.end(), 0.0);
    for (std::size_t b = 0; b < problem.bearings.bearings.size(); ++b) {
        const Bearing& bearing = problem.bearings.bearings[b];
        bool outside = false;
        problem.bearingCoefficient[b] = BearingCoefficientsAt(bearing, speedRpm, outside);
        if (outside) outsideTable.push_back({bearing.node, speedRpm});
        const int dof = problem.bearingDof[b];
        if (dof < 0) continue;
        const auto& c = problem.bearingCoefficient[b];
        for (int a = 0; a < 2; ++a) {
            for (int e = 0; e < 2; ++e) {
                problem.stiffness[BandIndex(2 * dof + a, 2 * dof + e)] += c[Size(2 * a + e)];
                problem.damping[BandIndex(2 * dof + a, 2 * dof + e)] += c[Size(4 + 2 * a + e)];
            }
        }
    }
}

void ComputeDampedModes(const BeamModel& model, const ExtendedModel& extended,
                        const BearingModel& bearings, double speedRpm, int count,
                        DampedProblem& problem, DampedModes& result, DampedSolver solver) {
    if (!PrepareDampedProblem(model, extended, bearings, problem)) {
        result = DampedModes{};
        result.speedRpm = speedRpm;
        AssembleDampedProblem(speedRpm, problem, result.outsideTable);
        return;
    }
    ComputeDampedModesAt(speedRpm, count, problem, result, solver);
}

void ComputeDampedModesAt(double speedRpm, int count, DampedProblem& problem, DampedModes& result,
                          DampedSolver solver) {
    result = DampedModes{};
    result.speedRpm = speedRpm;
    AssembleDampedProblem(speedRpm, problem, result.outsideTable);
    if (problem.order < 1) return;
    result.held = true;
    count = std::max(count, 0);
    std::vector<double> d;
    DampingAtSpeed(problem, d);
    const int order = problem.order;

    // 1. Starting eigenvalues: the iteration on the larger problems, asking for more until the
    // eigenvalues it finds reach twice the last damped frequency wanted (a mode of lower
    // frequency it missed would have a damping ratio above 0.87), the dense solver on small ones
    // and where the iteration fails. Each pair of modes takes two eigenvalues, and the real ones
    // and the pairs just above take some more: 3·count + 6 reach that far in one run on the
    // rotors measured (count 10 on the benchmark's rotor: 15 pairs, twice the 10th frequency).
    std::vector<Candidate> candidates;
    bool solved = false;
    const bool dense = solver == DampedSolver::Dense ||
                       (solver == DampedSolver::Automatic && 2 * order <= denseOrder);
    if (!dense) {
        for (int nev = 3 * count + 6; !solved && nev <= 2 * order - 2; nev = nev * 3 / 2) {
            double reach = 0.0;
            if (!SolveArnoldi(problem, d, nev, candidates, reach)) break;
            std::vector<double> frequencies;
            for (const Candidate& c : candidates)
                if (!IsReal(c.lambda) && c.lambda.imag() > 0) frequencies.push_back(c.lambda.imag());
            std::sort(frequencies.begin(), frequencies.end());
            solved = static_cast<int>(frequencies.size()) >= count &&
                     (count == 0 || 2 * frequencies[Size(count - 1)] <= reach);
        }
    }
    if (!solved) {
        if (solver == DampedSolver::Arnoldi || (solver == DampedSolver::Automatic &&
                                                2 * order > maxDenseOrder) ||
            !SolveDense(problem, d, candidates))
            return;
        result.dense = true;
    }

    // 2. The modes, lowest damped frequency first; the real eigenvalues counted.
    std::vector<const Candidate*> modes;
    std::vector<double> real;
    for (const Candidate& c : candidates) {
        if (IsReal(c.lambda)) {
            real.push_back(std::abs(c.lambda));
        } else if (c.lambda.imag() > 0) {
            modes.push_back(&c);
        }
    }
    std::sort(modes.begin(), modes.end(), [](const Candidate* a, const Candidate* b) {
        return a->lambda.imag() < b->lambda.imag();
    });
    const std::vector<double> norms = {InfinityNorm(problem.stiffness, order),
                                       InfinityNorm(d, order), InfinityNorm(problem.mass, order)};
    const std::size_t shown = std::min(modes.size(), Size(count));
    result.modes.resize(shown);
    for (std::size_t m = 0; m < shown; ++m) {
        Complex lambda = modes[m]->lambda;
        std::vector<Complex> q = modes[m]->q;
        const double error = Refine(problem, d, norms, lambda, q);
        FillMode(problem, lambda, error, q, result.modes[m]);
    }
    // The refinement may swap two close frequencies.
    std::stable_sort(result.modes.begin(), result.modes.end(),
                     [](const DampedMode& a, const DampedMode& b) {
                         return a.frequencyHz < b.frequencyHz;
                     });
    const double last = shown < Size(count) || shown == 0
                            ? std::numeric_limits<double>::infinity()
                            : std::abs(result.modes.back().eigenvalue);
    result.overdamped = static_cast<int>(
        std::count_if(real.begin(), real.end(), [last](double r) { return r <= last; }));
}

double FollowDampedMode(const DampedProblem& problem, std::complex<double> lambda,
                        const std::vector<std::complex<double>>& shape, DampedMode& mode) {
    // Work arrays kept on each thread, as Refine's: a followed mode allocates nothing once
    // they have their size (its shape's array is swapped with the mode's).
    thread_local std::vector<double> d;
    thread_local std::vector<double> norms;
    thread_local std::vector<Complex> q;
    thread_local std::vector<Complex> lu;
    thread_local std::vector<int> pivot;
    thread_local std::vector<Complex> a;
    thread_local std::vector<Complex> b;
    thread_local std::vector<Complex> v;
    DampingAtSpeed(problem, d);
    const int order = problem.order;
    norms.assign({InfinityNorm(problem.stiffness, order), InfinityNorm(d, order),
                  InfinityNorm(problem.mass, order)});
    q.assign(shape.begin(), shape.end());
    // From the neighbouring speed the eigenvalue has moved far beyond what Refine's held
    // Jacobian converges fast from: Newton's method in double precision first, the Jacobian
    // taken anew at every step (quadratic convergence, a few steps), then Refine polishes with
    // the residual in extended precision from there.
    const int n = order;
    lu.assign(Size(luRows) * Size(n), Complex(0.0));
    pivot.assign(Size(n), 0);
    a.assign(Size(n), Complex(0.0));
    b.assign(Size(n), Complex(0.0));
    v = q;
    Complex vq = 0.0;
    for (int i = 0; i < n; ++i) vq += std::conj(v[Size(i)]) * q[Size(i)];
    if (std::abs(vq) > 0) {
        for (Complex& x : q) x /= vq;
    }
    const int kl = w;
    const int ldab = luRows;
    const int nrhs = 1;
    bool factored = false;  // lu holds Q's factors at an eigenvalue of the steps, near enough
    for (int step = 0; step < 8; ++step) {
        factored = false;
        std::fill(lu.begin(), lu.end(), Complex(0.0));
        const Complex lambda2 = lambda * lambda;
        for (int j = 0; j < n; ++j) {
            for (int i = std::max(0, j - w); i <= std::min(n - 1, j + w); ++i) {
                const std::size_t cell = BandIndex(i, j);
                lu[LuIndex(i, j)] = lambda2 * problem.mass[cell] + lambda * d[cell] +
                                    problem.stiffness[cell];
            }
        }
        for (int i = 0; i < n; ++i) {
            Complex r = 0.0;
            Complex t = 0.0;
            for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); ++j) {
                const std::size_t cell = BandIndex(i, j);
                r += lu[LuIndex(i, j)] * q[Size(j)];
                t += (2.0 * lambda * problem.mass[cell] + d[cell]) * q[Size(j)];
            }
            a[Size(i)] = r;
            b[Size(i)] = t;
        }
        int info = 0;
        zgbtrf_(&n, &n, &kl, &kl, lu.data(), &ldab, pivot.data(), &info);
        if (info != 0) break;  // λ is an eigenvalue to every digit of the factorisation
        factored = true;
        int solveInfo = 0;
        zgbtrs_("N", &n, &kl, &kl, &nrhs, lu.data(), &ldab, pivot.data(), a.data(), &n,
                &solveInfo, 1);
        zgbtrs_("N", &n, &kl, &kl, &nrhs, lu.data(), &ldab, pivot.data(), b.data(), &n,
                &solveInfo, 1);
        Complex va = 0.0;
        Complex vb = 0.0;
        for (int i = 0; i < n; ++i) {
            va += std::conj(v[Size(i)]) * a[Size(i)];
            vb += std::conj(v[Size(i)]) * b[Size(i)];
        }
        if (!(std::abs(vb) > 0)) break;
        const Complex delta = -va / vb;
        if (!std::isfinite(delta.real()) || !std::isfinite(delta.imag())) {
            factored = false;
            break;
        }
        lambda += delta;
        for (int i = 0; i < n; ++i) q[Size(i)] -= a[Size(i)] + delta * b[Size(i)];
        // Near enough for Refine's held Jacobian: each of its steps then gains eight digits.
        if (std::abs(delta) <= 1e-8 * std::abs(lambda)) break;
    }
    double error = HUGE_VAL;
    for (int pass = 0; pass < 4; ++pass) {
        const double before = error;
        // A residual at the rounding of double precision is as good as the result can hold.
        // The first pass holds the last factors of the steps above (at an eigenvalue within
        // 1e-8 of this one); a further pass factors anew.
        const bool held = pass == 0 && factored;
        error = Refine(problem, d, norms, lambda, q, 0.5L, 3, 2.2e-16, held ? lu.data() : nullptr,
                       held ? pivot.data() : nullptr);
        if (!(error < 0.5 * before) || error <= 2.2e-16) break;
    }
    FillMode(problem, lambda, error, q, mode);
    return error;
}

}  // namespace torvanel
