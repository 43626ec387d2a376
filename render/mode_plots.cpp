#include <algorithm>
#include <cmath>

#include "render/result_drawing.h"

namespace torvanel {
namespace {

// Deflection inside element e at the local coordinate t, from the cubic Hermite functions,
// each evaluated and accumulated in the order written.
double Deflection(const double* phi, int e, double L, double t) {
    const double n1 = 1 - ((3 - 2 * t) * t) * t;
    const double n2 = ((1 - (2 - t) * t) * t) * L;
    const double n3 = (t * t) * (3 - 2 * t);
    const double n4 = ((t * t) * (t - 1)) * L;
    double w = 0.0;
    w += n1 * phi[2 * e];
    w += n2 * phi[2 * e + 1];
    w += n3 * phi[2 * e + 2];
    w += n4 * phi[2 * e + 3];
    return w;
}

constexpr int samplesPerElement = 40;
constexpr double sampleStep = 0.025;

}  // namespace

const ExtendedAnalysis* CurveMesh(const BeamModel& model, const ExtendedModel& extended,
                                  const ExtendedAnalysis& analysis) {
    if (!extended.inUse || model.elementCount == startupSections || analysis.subdivision <= 1 ||
        analysis.meshNodeCount != model.elementCount * analysis.subdivision + 1 ||
        analysis.meshDofCount != 2 * analysis.meshNodeCount ||
        analysis.meshPosition.size() != static_cast<std::size_t>(analysis.meshNodeCount) ||
        analysis.meshShape.size() <
            static_cast<std::size_t>(analysis.modeCount) * analysis.meshDofCount) {
        return nullptr;
    }
    return &analysis;
}

void DrawModeShapes(ResultCanvas& canvas, const BeamModel& model, const RunModes& modes,
                    SketchScale& scale, int firstMode, const ExtendedAnalysis* mesh) {
    const int shown = firstMode + PageModeCount(modes, firstMode);
    canvas.page.modeCurvesBegin = canvas.page.ops.size();
    if (mesh != nullptr && mesh->modeCount < shown) mesh = nullptr;
    // The pieces a curve is drawn over: the section elements, or the mesh's sub-elements with
    // samplesPerElement over each section in all; each piece's shape and where it starts.
    const int pieceCount = mesh != nullptr ? mesh->meshNodeCount - 1 : model.elementCount;
    const int samples =
        mesh != nullptr ? std::max(2, samplesPerElement / mesh->subdivision) : samplesPerElement;
    const auto shapeOf = [&](int m) {
        return mesh != nullptr
                   ? mesh->meshShape.data() +
                         static_cast<std::size_t>(m) * static_cast<std::size_t>(mesh->meshDofCount)
                   : modes.sectionShape[m];
    };
    const auto pieceLength = [&](int e) {
        return mesh != nullptr ? mesh->meshPosition[static_cast<std::size_t>(e) + 1] -
                                     mesh->meshPosition[static_cast<std::size_t>(e)]
                               : model.elementLength[e];
    };
    const double step = mesh != nullptr ? 1.0 / samples : sampleStep;

    // 1. One amplitude for all three curves, over exactly the points they pass through.
    scale.maxAmplitude = 0.0;
    for (int m = firstMode; m < shown; ++m) {
        for (int e = 0; e < pieceCount; ++e) {
            for (int k = 0; k <= samples; ++k) {
                const double w = Deflection(shapeOf(m), e, pieceLength(e), k * step);
                if (std::fabs(w) > scale.maxAmplitude) scale.maxAmplitude = std::fabs(w);
            }
        }
    }

    // 2. Curves, 40 segments per element; a positive deflection lies above the axis.
    const Pen* pens[3] = {&canvas.bluePen, &canvas.redPen, &canvas.greenPen};
    // The extended page (whose modes are solved directly) carries the critical-speed line above
    // the sketch (y = 367, its glyphs down to y = 381): its curves reach 0.7 of the sketch's
    // height (to y = 384), not the original page's 0.75 (to y = 380), so they stay below it.
    const double amplitudePx = canvas.sketchHeight * (modes.solvedDirectly ? 0.7 : 0.75);
    for (int m = firstMode; m < shown; ++m) {
        canvas.SelectPen(*pens[m - firstMode]);
        double s0 = 0.0;
        for (int e = 0; e < pieceCount; ++e) {
            const double L = pieceLength(e);
            // The mesh's own positions, so that the curve ends where the sketch does.
            if (mesh != nullptr) s0 = mesh->meshPosition[static_cast<std::size_t>(e)];
            const auto point = [&](int k, int& x, int& y) {
                const double t = k * step;
                const double w = Deflection(shapeOf(m), e, L, t);
                x = canvas.sketchLeft +
                    ToPixel((canvas.sketchLength * (t * L + s0)) / scale.beamLength);
                y = canvas.sketchAxisY - ToPixel((amplitudePx * w) / scale.maxAmplitude);
            };
            for (int k = 0; k < samples; ++k) {
                int px = 0, py = 0, qx = 0, qy = 0;
                point(k, px, py);
                point(k + 1, qx, qy);
                canvas.MoveTo(px, py);
                canvas.LineTo(qx, qy);
            }
            s0 = s0 + L;
        }
    }
    canvas.page.modeCurvesEnd = canvas.page.ops.size();
}

}  // namespace torvanel
