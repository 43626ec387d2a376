// The report's pictures of the shaft: the sketch to scale with its supports and the small plot of
// each mode shape.

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/number_text.h"
#include "render/result_canvas.h"
#include "render/result_drawing.h"
#include "report/calculation_report.h"
#include "study/study_chart.h"

namespace torvanel {
namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb grey{150, 150, 150};
constexpr Rgb lightGrey{210, 210, 210};
constexpr Rgb discFill{225, 225, 225};
constexpr Rgb springColor{0, 90, 160};

// Positions along the shaft (metres from the left end) of the eleven section nodes, and the
// whole length.
std::vector<double> NodePositions(const BeamModel& model) {
    std::vector<double> s(static_cast<std::size_t>(model.nodeCount), 0.0);
    for (int e = 0; e < model.elementCount; ++e) s[e + 1] = s[e] + model.elementLength[e];
    return s;
}

double LargestDiameter(const BeamModel& model) {
    double d = 0.0;
    for (int e = 0; e < model.elementCount; ++e) d = std::max(d, model.elementDiameter[e]);
    return d;
}

// The thicker of the elements that meet at node j, metres.
double DiameterAtNode(const BeamModel& model, int j) {
    double d = 0.0;
    if (j > 0) d = model.elementDiameter[j - 1];
    if (j < model.elementCount) d = std::max(d, model.elementDiameter[j]);
    return d;
}

// Short slanted strokes below a ground line from x1 to x2 at y.
void Ground(BlockWriter& w, int x1, int x2, int y) {
    w.Line(x1, y, x2, y);
    for (int x = x1 + 8; x <= x2; x += 10) w.Line(x, y, x - 8, y + 10);
}

void SupportSymbol(BlockWriter& w, int code, int x, int shaftTop, int shaftBottom, int groundY,
                   bool leftEnd) {
    switch (static_cast<SupportType>(code)) {
        case SupportType::ZeroDeflection:
            // A pin on the ground: deflection held, slope free.
            w.Line(x, shaftBottom, x - 20, groundY);
            w.Line(x - 20, groundY, x + 20, groundY);
            w.Line(x + 20, groundY, x, shaftBottom);
            Ground(w, x - 30, x + 30, groundY);
            break;
        case SupportType::ZeroSlope:
            // A sleeve on the shaft that slides up and down: slope held, deflection free.
            w.Line(x - 14, shaftTop - 25, x - 14, shaftBottom + 25);
            w.Line(x + 14, shaftTop - 25, x + 14, shaftBottom + 25);
            w.Line(x - 24, shaftBottom + 25, x + 24, shaftBottom + 25);
            break;
        case SupportType::Fixed: {
            // A wall the shaft is built into, hatched on its far side.
            const int side = leftEnd ? -1 : 1;
            w.Line(x, shaftTop - 40, x, shaftBottom + 40);
            for (int y = shaftTop - 30; y <= shaftBottom + 40; y += 10) {
                w.Line(x, y, x + side * 10, y - 10);
            }
            break;
        }
        case SupportType::Free:
            break;
    }
}

void RadialSpring(BlockWriter& w, int x, int top, int groundY) {
    const int coil = std::max((groundY - top) / 6, 2);
    w.Line(x, top, x, top + coil, springColor);
    int y = top + coil;
    for (int k = 0; k < 4; ++k) {
        const int next = y + coil;
        const int dx = (k % 2 == 0) ? 10 : -10;
        w.Line(x, y, x + dx, (y + next) / 2, springColor);
        w.Line(x + dx, (y + next) / 2, x, next, springColor);
        y = next;
    }
    w.Line(x, y, x, groundY, springColor);
    Ground(w, x - 20, x + 20, groundY);
}

// A coil around the node on the axis with its end held on the ground: a spring on the slope.
void TiltingSpring(BlockWriter& w, int x, int axisY, int groundY) {
    constexpr int radius = 18;
    constexpr int segments = 16;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < segments; ++k) {
        const double a = 2 * pi * k / segments;
        const double b = 2 * pi * (k + 1) / segments;
        w.Line(x + ToPixel(std::lround(radius * std::cos(a))),
               axisY + ToPixel(std::lround(radius * std::sin(a))),
               x + ToPixel(std::lround(radius * std::cos(b))),
               axisY + ToPixel(std::lround(radius * std::sin(b))), springColor);
    }
    w.Line(x + radius, axisY, x + radius + 12, groundY, springColor);
    Ground(w, x + radius, x + radius + 30, groundY);
}

// A dash-dot centre line.
void CentreLine(BlockWriter& w, int x1, int x2, int y) {
    for (int x = x1; x < x2; x += 60) {
        w.Line(x, y, std::min(x + 40, x2), y, grey);
        if (x + 48 < x2) w.Line(x + 47, y, x + 50, y, grey);
    }
}

// Deflection inside piece e (of length L) of a shape `phi` of deflections and slopes at the
// pieces' ends, at the local coordinate t (0 … 1): the cubic Hermite interpolation.
double HermiteAt(const double* phi, int e, double L, double t) {
    const double h1 = 1 - 3 * t * t + 2 * t * t * t;
    const double h2 = (t - 2 * t * t + t * t * t) * L;
    const double h3 = 3 * t * t - 2 * t * t * t;
    const double h4 = (t * t * t - t * t) * L;
    return h1 * phi[2 * e] + h2 * phi[2 * e + 1] + h3 * phi[2 * e + 2] + h4 * phi[2 * e + 3];
}

}  // namespace

// The modes' one palette, the same as the Campbell chart's and the study's.
Rgb ReportModeColor(int m) { return ModeColor(m + 1); }

ReportBlock ShaftSketchBlock(const ProgramState& state, int width, int maxHeight) {
    const BeamModel& model = state.model;
    const ExtendedModel& extended = state.extended;
    ReportBlock block;
    BlockWriter w(block);
    const std::vector<double> s = NodePositions(model);
    const double length = s.back();
    const double largest = LargestDiameter(model);
    if (!(length > 0) || !(largest > 0)) return block;

    bool anyDisc = false;
    for (int j = 0; j < model.nodeCount; ++j) {
        anyDisc = anyDisc || model.nodeMass[j] > 0 || model.nodeInertia[j] > 0;
    }

    // 1. One scale for lengths and diameters, as large as width and height allow.
    constexpr int endRoom = 80;      // for walls and the centre line beyond the ends
    constexpr int labelRoom = 50;    // node numbers above
    constexpr int symbolRoom = 100;  // supports and springs below
    const int usable = width - 2 * endRoom;
    const double heightScale = (maxHeight - labelRoom - symbolRoom - 20) / (1.6 * largest);
    const double scale = std::min(usable / length, heightScale);  // report units per metre
    const int drawn = ToPixel(length * scale);
    const int x0 = reportContentLeft + (width - drawn) / 2;
    const auto X = [&](double position) { return x0 + ToPixel(position * scale); };
    const auto H = [&](double diameter) { return ToPixel(diameter * scale / 2); };
    const int halfShaft = H(largest);
    const int discHalf = anyDisc ? std::max(ToPixel(halfShaft * 1.6), 45) : 0;
    const int reach = std::max({halfShaft, discHalf, 45});
    const int axisY = labelRoom + reach;
    const int groundY = axisY + reach + 70;

    // 2. Node numbers above: the first, the last and every k-th between, apart from each other.
    std::vector<int> nodeX;
    for (int j = 0; j < model.nodeCount; ++j) nodeX.push_back(X(s[j]));
    for (const int j : NodesToNumber(nodeX, reportGlyphAdvance, 10)) {
        const std::string label = std::to_string(j + 1);
        w.Text(nodeX[static_cast<std::size_t>(j)] - ReportTextWidth(label) / 2, 0, label, grey);
    }

    // 3. Outline of every element, its bore as a grey inner contour.
    CentreLine(w, x0 - 50, x0 + drawn + 50, axisY);
    for (int e = 0; e < model.elementCount; ++e) {
        const int xa = X(s[e]);
        const int xb = X(s[e + 1]);
        const int h = H(model.elementDiameter[e]);
        w.Line(xa, axisY - h, xb, axisY - h);
        w.Line(xa, axisY + h, xb, axisY + h);
        w.Line(xa, axisY - h, xa, axisY + h);
        w.Line(xb, axisY - h, xb, axisY + h);
        const double bore = extended.inUse ? extended.boreDiameter[e] : 0.0;
        if (bore > 0) {
            const int hb = H(bore);
            w.Line(xa, axisY - hb, xb, axisY - hb, grey);
            w.Line(xa, axisY + hb, xb, axisY + hb, grey);
        }
    }

    // 4. Added masses as discs, then supports and springs.
    for (int j = 0; j < model.nodeCount; ++j) {
        const int x = X(s[j]);
        if (model.nodeMass[j] > 0 || model.nodeInertia[j] > 0) {
            w.Rect(x - 7, axisY - discHalf, x + 8, axisY + discHalf + 1, black, discFill);
        }
        const int h = H(DiameterAtNode(model, j));
        SupportSymbol(w, model.supportType[j], x, axisY - h, axisY + h, groundY, j == 0);
        if (extended.inUse && extended.radialStiffness[j] > 0) {
            const bool pinned =
                model.supportType[j] == static_cast<int>(SupportType::ZeroDeflection);
            RadialSpring(w, pinned ? x + 35 : x, axisY + h, groundY);
        }
        if (extended.inUse && extended.tiltingStiffness[j] > 0) TiltingSpring(w, x, axisY, groundY);
    }
    block.height = groundY + 20;
    return block;
}

ReportBlock ModePlotBlock(const ProgramState& state, int m, int width, int height) {
    const BeamModel& model = state.model;
    ReportBlock block;
    block.height = height;
    BlockWriter w(block);
    const int left = reportContentLeft;
    w.Rect(left, 0, left + width, height, lightGrey, {255, 255, 255});
    const std::vector<double> s = NodePositions(model);
    const double length = s.back();
    const double largest = LargestDiameter(model);
    if (!(length > 0) || !(largest > 0)) return block;

    const int x0 = left + 30;
    const int drawn = width - 60;
    const int axisY = height / 2;
    const auto X = [&](double position) { return x0 + ToPixel(drawn * position / length); };

    // 1. The shaft's outline, faint, and its nodes on the axis.
    const double outline = height * 0.12 / largest;
    for (int e = 0; e < model.elementCount; ++e) {
        const int h = ToPixel(outline * model.elementDiameter[e]);
        w.Line(X(s[e]), axisY - h, X(s[e + 1]), axisY - h, lightGrey);
        w.Line(X(s[e]), axisY + h, X(s[e + 1]), axisY + h, lightGrey);
    }
    w.Line(x0, axisY, x0 + drawn, axisY, grey);
    for (int j = 0; j < model.nodeCount; ++j) w.Line(X(s[j]), axisY - 6, X(s[j]), axisY + 7, grey);
    // Where the deflection is held the curve must pass through the axis: a small pin marks it.
    for (int j = 0; j < model.nodeCount; ++j) {
        const auto type = static_cast<SupportType>(model.supportType[j]);
        if (type != SupportType::ZeroDeflection && type != SupportType::Fixed) continue;
        const int x = X(s[j]);
        w.Line(x, axisY, x - 10, axisY + 18, grey);
        w.Line(x - 10, axisY + 18, x + 10, axisY + 18, grey);
        w.Line(x + 10, axisY + 18, x, axisY, grey);
    }

    // 2. The curve, 40 segments per element, its largest deflection at 40 % of the box; through
    // every node of the run's mesh where the page draws it so (CurveMesh), since a shaft of few
    // long sections bends between them.
    const ExtendedAnalysis* mesh = CurveMesh(model, state.extended, state.extendedAnalysis);
    if (mesh != nullptr && mesh->modeCount <= m) mesh = nullptr;
    std::vector<double> at = s;  // where each piece of the curve starts, and the shaft's end
    const double* phi = state.modes.sectionShape[m];
    int samples = 40;
    if (mesh != nullptr) {
        at = mesh->meshPosition;
        phi = mesh->meshShape.data() +
              static_cast<std::size_t>(m) * static_cast<std::size_t>(mesh->meshDofCount);
        samples = std::max(2, samples / mesh->subdivision);
    }
    const int pieces = static_cast<int>(at.size()) - 1;
    const auto pieceLength = [&](int e) {
        return mesh != nullptr
                   ? at[static_cast<std::size_t>(e) + 1] - at[static_cast<std::size_t>(e)]
                   : model.elementLength[e];
    };
    const auto shapeAt = [&](int e, double t) { return HermiteAt(phi, e, pieceLength(e), t); };
    double largestDeflection = 0.0;
    for (int e = 0; e < pieces; ++e) {
        for (int k = 0; k <= samples; ++k) {
            largestDeflection =
                std::max(largestDeflection, std::fabs(shapeAt(e, double(k) / samples)));
        }
    }
    if (!(largestDeflection > 0) || !std::isfinite(largestDeflection)) return block;
    const double amplitude = height * 0.4 / largestDeflection;
    const Rgb color = ReportModeColor(m);
    for (int e = 0; e < pieces; ++e) {
        const double L = pieceLength(e);
        const auto point = [&](int k, int& x, int& y) {
            const double t = double(k) / samples;
            x = X(at[static_cast<std::size_t>(e)] + t * L);
            y = axisY - ToPixel(std::lround(amplitude * shapeAt(e, t)));
        };
        for (int k = 0; k < samples; ++k) {
            int px = 0, py = 0, qx = 0, qy = 0;
            point(k, px, py);
            point(k + 1, qx, qy);
            w.Line(px, py, qx, qy, color);
        }
    }
    return block;
}

}  // namespace torvanel
