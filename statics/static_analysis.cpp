#include "statics/static_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "fem/beam_elements.h"
#include "fem/extended_assembly.h"
#include "fem/support_codes.h"

// LAPACK: the real band LU and its solve.
extern "C" void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab,
                        const int* ldab, int* ipiv, int* info);
extern "C" void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku,
                        const int* nrhs, const double* ab, const int* ldab, const int* ipiv,
                        double* b, const int* ldb, int* info, std::size_t transLength);

namespace torvanel {
namespace {

// Four degrees of freedom per mesh node (x, θx, y, θy): a sub-element couples two nodes, so the
// free degrees of freedom, numbered in mesh order, lie at most 7 apart; a bearing's cross terms
// (x with y of one node) lie within that.
constexpr int halfBand = 7;
constexpr int luRows = 3 * halfBand + 1;
constexpr int refinementSteps = 4;

std::size_t Size(int value) { return static_cast<std::size_t>(value); }

std::size_t LuIndex(int i, int j) { return Size(2 * halfBand + i - j) + Size(j) * Size(luRows); }

// The consistent nodal loads of a uniform line load q (N/m) on a sub-element of length h, for
// both theories: the deflection shape functions of either element sum to 1 on a translation
// and integrate to h/2 and ±h²/12, and the exact Timoshenko shape functions give a translation
// no rotation, so these are also M times the rigid acceleration −g: the weight of the consistent
// mass the modal model assembles.
std::array<long double, 4> LineLoad(double q, double h) {
    const long double lq = q;
    const long double lh = h;
    return {lq * lh / 2, lq * lh * lh / 12, lq * lh / 2, -lq * lh * lh / 12};
}

struct Mesh {
    int subdivision = 1;
    int nodes = 0;
    int dofs = 0;
    int free = 0;
};

// K·u over the whole mesh (held entries of u are 0), in extended precision: the sub-elements'
// stiffness, the springs and the bearings at speed 0.
void ApplyStiffness(const BeamModel& model, const ExtendedModel& extended, const Mesh& mesh,
                    const std::vector<std::array<double, 16>>& element,
                    const std::vector<std::array<double, bearingCoefficientCount>>& bearing,
                    const BearingModel& bearings, const std::vector<long double>& u,
                    std::vector<long double>& out) {
    std::fill(out.begin(), out.end(), 0.0L);
    for (int e = 0; e < model.elementCount; ++e) {
        const auto& k = element[Size(e)];
        for (int s = 0; s < mesh.subdivision; ++s) {
            const int first = 4 * (e * mesh.subdivision + s);
            for (int plane = 0; plane < 2; ++plane) {
                const int local[4] = {first + 2 * plane, first + 2 * plane + 1,
                                      first + 4 + 2 * plane, first + 5 + 2 * plane};
                for (int a = 0; a < 4; ++a) {
                    long double sum = 0.0L;
                    for (int b = 0; b < 4; ++b)
                        sum += static_cast<long double>(k[Size(4 * a + b)]) * u[Size(local[b])];
                    out[Size(local[a])] += sum;
                }
            }
        }
    }
    for (int node = 0; node < model.nodeCount; ++node) {
        const int first = 4 * node * mesh.subdivision;
        const long double radial = extended.radialStiffness[Size(node)];
        const long double tilting = extended.tiltingStiffness[Size(node)];
        for (int plane = 0; plane < 2; ++plane) {
            out[Size(first + 2 * plane)] += radial * u[Size(first + 2 * plane)];
            out[Size(first + 2 * plane + 1)] += tilting * u[Size(first + 2 * plane + 1)];
        }
    }
    for (std::size_t b = 0; b < bearings.bearings.size(); ++b) {
        const int node = bearings.bearings[b].node;
        if (node < 0 || node >= model.nodeCount) continue;
        const int first = 4 * node * mesh.subdivision;
        const auto& c = bearing[b];
        const long double x = u[Size(first)];
        const long double y = u[Size(first + 2)];
        out[Size(first)] += static_cast<long double>(c[0]) * x + static_cast<long double>(c[1]) * y;
        out[Size(first + 2)] +=
            static_cast<long double>(c[2]) * x + static_cast<long double>(c[3]) * y;
    }
}

// The resultant bending moment's largest value on one sub-element of length h, whose moment in
// each plane is m(s) = −M1 + s·F1 + q·s²/2 (F1, M1 the end actions at its first node, q the
// line load): at the ends or where the derivative of m_x² + m_y², a cubic, falls through zero.
void LargestMoment(const std::array<long double, 2>& f1, const std::array<long double, 2>& m1,
                   const std::array<long double, 2>& q, double h, double& moment, double& at) {
    const auto value = [&](long double s) {
        long double sum = 0.0L;
        for (int p = 0; p < 2; ++p) {
            const long double m = -m1[Size(p)] + s * f1[Size(p)] + q[Size(p)] * s * s / 2;
            sum += m * m;
        }
        return sum;
    };
    const auto slope = [&](long double s) {
        long double sum = 0.0L;
        for (int p = 0; p < 2; ++p) {
            const long double m = -m1[Size(p)] + s * f1[Size(p)] + q[Size(p)] * s * s / 2;
            sum += m * (f1[Size(p)] + q[Size(p)] * s);
        }
        return sum;
    };
    long double best = value(0.0L);
    long double bestAt = 0.0L;
    const auto consider = [&](long double s) {
        const long double v = value(s);
        if (v > best) {
            best = v;
            bestAt = s;
        }
    };
    consider(h);
    // A cubic has at most two maxima: eight intervals separate them on any sub-element whose
    // moment is not nearly flat, and there the maximum's value hardly depends on where it is.
    // Where the slope falls from positive to negative inside an interval, bisection finds it.
    constexpr int intervals = 8;
    long double a = 0.0L;
    long double da = slope(a);
    for (int i = 1; i <= intervals; ++i) {
        long double b = static_cast<long double>(h) * i / intervals;
        const long double db = slope(b);
        // A maximum on a grid point has a slope of exactly 0 there (the middle of a symmetric
        // span): it is one of the points considered.
        consider(b);
        if (da > 0 && db < 0) {
            long double lo = a;
            long double hi = b;
            for (int step = 0; step < 64; ++step) {
                const long double mid = (lo + hi) / 2;
                if (slope(mid) > 0)
                    lo = mid;
                else
                    hi = mid;
            }
            consider((lo + hi) / 2);
        }
        a = b;
        da = db;
    }
    moment = static_cast<double>(std::sqrt(best));
    at = static_cast<double>(bestAt);
}

}  // namespace

const char* ReactionKindName(ReactionKind kind) {
    switch (kind) {
        case ReactionKind::Bearing:
            return "bearing";
        case ReactionKind::Spring:
            return "spring";
        default:
            return "support";
    }
}

void ComputeStatics(const BeamModel& model, const ExtendedModel& extended,
                    const BearingModel& bearings, const std::vector<StaticLoad>& loads,
                    StaticWork& work, StaticResult& result) {
    result = StaticResult{};
    const int sections = model.nodeCount;
    if (model.elementCount < 1 || sections != model.elementCount + 1) return;
    if (!SupportsHoldShaftWithBearings(
            std::span<const int>(model.supportType.data(), Size(sections)),
            extended.radialStiffness, extended.tiltingStiffness, bearings))
        return;

    // 1. The mesh: the extended analysis's sub-elements, four degrees of freedom per node, the
    // held ones removed, the rest numbered in mesh order.
    Mesh mesh;
    mesh.subdivision = std::clamp(extended.subdivision, minSubdivision, maxSubdivision);
    mesh.nodes = model.elementCount * mesh.subdivision + 1;
    mesh.dofs = 4 * mesh.nodes;
    work.freeIndex.assign(Size(mesh.dofs), -1);
    work.position.assign(Size(mesh.nodes), 0.0);
    {
        double z = 0.0;
        for (int e = 0; e < model.elementCount; ++e) {
            const double h = model.elementLength[Size(e)] / mesh.subdivision;
            for (int s = 0; s < mesh.subdivision; ++s)
                work.position[Size(e * mesh.subdivision + s)] = z + s * h;
            z += model.elementLength[Size(e)];
        }
        work.position[Size(mesh.nodes - 1)] = z;
    }
    for (int k = 0; k < mesh.nodes; ++k) {
        const int code =
            k % mesh.subdivision == 0 ? model.supportType[Size(k / mesh.subdivision)] : -1;
        for (int plane = 0; plane < 2; ++plane) {
            if (!SupportHoldsDeflection(code))
                work.freeIndex[Size(4 * k + 2 * plane)] = mesh.free++;
            if (!SupportHoldsSlope(code)) work.freeIndex[Size(4 * k + 2 * plane + 1)] = mesh.free++;
        }
    }
    if (mesh.free < 1) return;

    // 2. The element matrices (one per model element, shared by its sub-elements), the bearings
    // at speed 0, and the loads.
    const double pi = std::atan(1.0) * 4.0;
    std::vector<std::array<double, 16>> element(Size(model.elementCount));
    std::vector<double> lineLoad(Size(model.elementCount));  // N/m along y
    long double weight = 0.0L;
    work.load.assign(Size(mesh.dofs), 0.0L);
    for (int e = 0; e < model.elementCount; ++e) {
        const BeamSection section = ExtendedElementSection(model, extended, e, pi);
        ElementMatrix k;
        ElementMatrix m;
        const double h = model.elementLength[Size(e)] / mesh.subdivision;
        if (extended.theory == BeamTheory::Timoshenko) {
            TimoshenkoElement(section, h, k, m);
        } else {
            EulerBernoulliElement(section, h, k, m);
        }
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) element[Size(e)][Size(4 * a + b)] = k[a][b];
        lineLoad[Size(e)] = -section.density * section.area * standardGravity;
        const auto f = LineLoad(lineLoad[Size(e)], h);
        for (int s = 0; s < mesh.subdivision; ++s) {
            const int first = 4 * (e * mesh.subdivision + s);
            work.load[Size(first + 2)] += f[0];
            work.load[Size(first + 3)] += f[1];
            work.load[Size(first + 6)] += f[2];
            work.load[Size(first + 7)] += f[3];
            weight -= static_cast<long double>(lineLoad[Size(e)]) * h;
        }
    }
    long double appliedFx = 0.0L;
    long double appliedFy = 0.0L;
    for (int node = 0; node < sections; ++node) {
        const long double w =
            static_cast<long double>(model.nodeMass[Size(node)]) * standardGravity;
        work.load[Size(4 * node * mesh.subdivision + 2)] -= w;
        weight += w;
    }
    for (const StaticLoad& load : loads) {
        if (load.node < 0 || load.node >= sections) continue;
        const int first = 4 * load.node * mesh.subdivision;
        work.load[Size(first)] += load.fx;
        work.load[Size(first + 1)] += load.my;
        work.load[Size(first + 2)] += load.fy;
        work.load[Size(first + 3)] -= load.mx;
        appliedFx += load.fx;
        appliedFy += load.fy;
    }
    appliedFy -= weight;
    std::vector<std::array<double, bearingCoefficientCount>> bearing(bearings.bearings.size());
    for (std::size_t b = 0; b < bearings.bearings.size(); ++b) {
        bool outside = false;
        bearing[b] = BearingCoefficientsAt(bearings.bearings[b], 0.0, outside);
        // A bearing on a held deflection has no effect, as in the modal model.
        const int node = bearings.bearings[b].node;
        if (node < 0 || node >= sections || work.freeIndex[Size(4 * node * mesh.subdivision)] < 0)
            bearing[b].fill(0.0);
    }

    // 3. K over the free degrees of freedom into the band, factored. Assembled here rather than
    // taken from the damped problem's bands: those hold only the free degrees of freedom (the
    // reactions need the unreduced element matrices) and their preparation, in quadruple
    // precision with the gyroscopic matrix, costs tens of milliseconds.
    work.band.assign(Size(luRows) * Size(mesh.free), 0.0);
    const auto add = [&](int fi, int fj, double value) {
        const int i = work.freeIndex[Size(fi)];
        const int j = work.freeIndex[Size(fj)];
        if (i >= 0 && j >= 0) work.band[LuIndex(i, j)] += value;
    };
    for (int e = 0; e < model.elementCount; ++e) {
        for (int s = 0; s < mesh.subdivision; ++s) {
            const int first = 4 * (e * mesh.subdivision + s);
            for (int plane = 0; plane < 2; ++plane) {
                const int local[4] = {first + 2 * plane, first + 2 * plane + 1,
                                      first + 4 + 2 * plane, first + 5 + 2 * plane};
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        add(local[a], local[b], element[Size(e)][Size(4 * a + b)]);
            }
        }
    }
    for (int node = 0; node < sections; ++node) {
        const int first = 4 * node * mesh.subdivision;
        for (int plane = 0; plane < 2; ++plane) {
            add(first + 2 * plane, first + 2 * plane, extended.radialStiffness[Size(node)]);
            add(first + 2 * plane + 1, first + 2 * plane + 1,
                extended.tiltingStiffness[Size(node)]);
        }
    }
    for (std::size_t b = 0; b < bearings.bearings.size(); ++b) {
        const int node = bearings.bearings[b].node;
        if (node < 0 || node >= sections) continue;
        const int first = 4 * node * mesh.subdivision;
        add(first, first, bearing[b][0]);
        add(first, first + 2, bearing[b][1]);
        add(first + 2, first, bearing[b][2]);
        add(first + 2, first + 2, bearing[b][3]);
    }
    work.pivot.assign(Size(mesh.free), 0);
    const int n = mesh.free;
    const int kl = halfBand;
    const int ldab = luRows;
    int info = 0;
    dgbtrf_(&n, &n, &kl, &kl, work.band.data(), &ldab, work.pivot.data(), &info);
    if (info != 0) return;

    // 4. K·u = F, refined with the residual in extended precision (of the same element
    // matrices the reactions are taken from) until it no longer shrinks.
    work.displacement.assign(Size(mesh.dofs), 0.0L);
    work.residual.assign(Size(mesh.dofs), 0.0L);
    work.correction.assign(Size(n), 0.0);
    long double previous = -1.0L;
    for (int step = 0; step <= refinementSteps; ++step) {
        ApplyStiffness(model, extended, mesh, element, bearing, bearings, work.displacement,
                       work.residual);
        long double size = 0.0L;
        for (int d = 0; d < mesh.dofs; ++d) {
            const int i = work.freeIndex[Size(d)];
            if (i < 0) continue;
            const long double r = work.load[Size(d)] - work.residual[Size(d)];
            work.correction[Size(i)] = static_cast<double>(r);
            size = std::max(size, std::fabs(r));
        }
        if (size == 0.0L || (previous >= 0 && size >= previous / 2) || !std::isfinite(size)) break;
        previous = size;
        const int nrhs = 1;
        int solveInfo = 0;
        dgbtrs_("N", &n, &kl, &kl, &nrhs, work.band.data(), &ldab, work.pivot.data(),
                work.correction.data(), &n, &solveInfo, 1);
        for (int d = 0; d < mesh.dofs; ++d) {
            const int i = work.freeIndex[Size(d)];
            if (i >= 0) work.displacement[Size(d)] += work.correction[Size(i)];
        }
    }

    // 5. The sub-elements' end actions P = K_e·u_e − f_e per plane (F1, M1, F2, M2), and from
    // them the largest bending moment along the shaft.
    const int subElements = model.elementCount * mesh.subdivision;
    work.endForce.assign(Size(8 * subElements), 0.0L);
    result.maxBendingMoment = 0.0;
    result.maxBendingMomentAt = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        const double h = model.elementLength[Size(e)] / mesh.subdivision;
        const auto f = LineLoad(lineLoad[Size(e)], h);
        for (int s = 0; s < mesh.subdivision; ++s) {
            const int sub = e * mesh.subdivision + s;
            const int first = 4 * sub;
            std::array<long double, 2> f1{};
            std::array<long double, 2> m1{};
            for (int plane = 0; plane < 2; ++plane) {
                const int local[4] = {first + 2 * plane, first + 2 * plane + 1,
                                      first + 4 + 2 * plane, first + 5 + 2 * plane};
                for (int a = 0; a < 4; ++a) {
                    long double sum = 0.0L;
                    for (int b = 0; b < 4; ++b)
                        sum += static_cast<long double>(element[Size(e)][Size(4 * a + b)]) *
                               work.displacement[Size(local[b])];
                    if (plane == 1) sum -= f[Size(a)];
                    work.endForce[Size(8 * sub + 4 * plane + a)] = sum;
                }
                f1[Size(plane)] = work.endForce[Size(8 * sub + 4 * plane)];
                m1[Size(plane)] = work.endForce[Size(8 * sub + 4 * plane + 1)];
            }
            double moment = 0.0;
            double at = 0.0;
            LargestMoment(f1, m1, {0.0L, static_cast<long double>(lineLoad[Size(e)])}, h, moment,
                          at);
            if (moment > result.maxBendingMoment) {
                result.maxBendingMoment = moment;
                result.maxBendingMomentAt = work.position[Size(sub)] + at;
            }
        }
    }

    // 6. The section nodes: deflections, rotations, and the moment and shear of both sides.
    result.nodes.resize(Size(sections));
    for (int node = 0; node < sections; ++node) {
        const int k = node * mesh.subdivision;
        StaticNode& out = result.nodes[Size(node)];
        out.node = node;
        out.x = static_cast<double>(work.displacement[Size(4 * k)]);
        out.slopeX = static_cast<double>(work.displacement[Size(4 * k + 1)]);
        out.y = static_cast<double>(work.displacement[Size(4 * k + 2)]);
        out.slopeY = static_cast<double>(work.displacement[Size(4 * k + 3)]);
        long double moment = 0.0L;
        long double shear = 0.0L;
        if (k > 0) {  // the sub-element ending here: m = M2, V = −F2
            const std::size_t at = Size(8 * (k - 1));
            moment = std::max(moment, std::hypot(work.endForce[at + 3], work.endForce[at + 7]));
            shear = std::max(shear, std::hypot(work.endForce[at + 2], work.endForce[at + 6]));
        }
        if (k < subElements) {  // the sub-element starting here: m = −M1, V = F1
            const std::size_t at = Size(8 * k);
            moment = std::max(moment, std::hypot(work.endForce[at + 1], work.endForce[at + 5]));
            shear = std::max(shear, std::hypot(work.endForce[at], work.endForce[at + 4]));
        }
        out.bendingMoment = static_cast<double>(moment);
        out.shearForce = static_cast<double>(shear);
        const double deflection = std::hypot(out.x, out.y);
        if (deflection > result.maxDeflection) {
            result.maxDeflection = deflection;
            result.maxDeflectionNode = node;
        }
    }

    // 7. Reactions, the forces on the shaft: at a held deflection the sum of the end actions of
    // the sub-elements meeting there less the loads applied at it; a spring's −k·u, a bearing's
    // −K_b·u.
    for (int node = 0; node < sections; ++node) {
        const int k = node * mesh.subdivision;
        const std::size_t dx = Size(4 * k);
        if (work.freeIndex[dx] < 0) {
            // The loads applied at the node itself: the element loads are in the end actions.
            long double fx = 0.0L;
            long double fy = static_cast<long double>(model.nodeMass[Size(node)]) * standardGravity;
            for (const StaticLoad& load : loads) {
                if (load.node != node) continue;
                fx -= load.fx;
                fy -= load.fy;
            }
            if (k > 0) {
                fx += work.endForce[Size(8 * (k - 1) + 2)];
                fy += work.endForce[Size(8 * (k - 1) + 6)];
            }
            if (k < subElements) {
                fx += work.endForce[Size(8 * k)];
                fy += work.endForce[Size(8 * k + 4)];
            }
            result.reactions.push_back(
                {node, ReactionKind::Support, static_cast<double>(fx), static_cast<double>(fy)});
            continue;
        }
        const long double x = work.displacement[dx];
        const long double y = work.displacement[dx + 2];
        const int b = Size(node) < bearings.atNode.size() ? bearings.atNode[Size(node)] : -1;
        if (b >= 0) {
            const auto& c = bearing[Size(b)];
            const long double fx =
                -(static_cast<long double>(c[0]) * x + static_cast<long double>(c[1]) * y);
            const long double fy =
                -(static_cast<long double>(c[2]) * x + static_cast<long double>(c[3]) * y);
            result.reactions.push_back(
                {node, ReactionKind::Bearing, static_cast<double>(fx), static_cast<double>(fy)});
        }
        const long double radial = extended.radialStiffness[Size(node)];
        if (radial != 0.0L) {
            result.reactions.push_back({node, ReactionKind::Spring,
                                        static_cast<double>(-radial * x),
                                        static_cast<double>(-radial * y)});
        }
    }
    result.appliedFx = static_cast<double>(appliedFx);
    result.appliedFy = static_cast<double>(appliedFy);
    result.weight = static_cast<double>(weight);
    result.held = true;
}

}  // namespace torvanel
