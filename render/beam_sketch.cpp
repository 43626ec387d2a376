#include "render/result_drawing.h"

namespace torvanel {
namespace {

// Lower ends of the leader lines: the input columns of the form, 46.5 pixels apart from x = 52.
constexpr int leaderFirstX = 52;
constexpr double leaderPitch = 46.5;

int LeaderEndX(int k) { return leaderFirstX + ToPixel(k * leaderPitch); }

}  // namespace

void DrawBeamSketch(ResultCanvas& canvas, const BeamModel& model, SketchScale& scale) {
    const int sketchLeft = canvas.sketchLeft;
    const int sketchAxisY = canvas.sketchAxisY;
    const int sketchLength = canvas.sketchLength;
    const int sketchHeight = canvas.sketchHeight;

    // 1. Axis, 0.3 units beyond each end of the beam.
    canvas.MoveTo(sketchLeft - ToPixel(canvas.sketchUnit * 0.3), sketchAxisY);
    canvas.LineTo(sketchLeft + ToPixel(canvas.sketchUnit * 0.3) + sketchLength, sketchAxisY);

    // 2. Horizontal and vertical scale.
    scale.beamLength = 0.0;
    for (int e = 0; e < model.elementCount; ++e) scale.beamLength += model.elementLength[e];
    scale.maxDiameter = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        if (model.elementDiameter[e] > scale.maxDiameter)
            scale.maxDiameter = model.elementDiameter[e];
    }
    const auto X = [&](double s) {
        return sketchLeft + ToPixel((sketchLength * s) / scale.beamLength);
    };
    const auto h = [&](double d) {
        return ToPixel((sketchHeight * d) / (2.0 * scale.maxDiameter));
    };
    const int half = ToPixel(sketchHeight * 0.5);
    const int y1 = sketchAxisY + half + 20;
    const int y2 = sketchAxisY + half + 50;
    const int y3 = sketchAxisY + half + 55;

    // 3. Outlines and leaders. X(s) follows the same running sum as beamLength, so the last
    // element ends exactly at the beam's right end and neighbouring outlines share an edge.
    double s = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        canvas.SelectPen(canvas.whitePen);
        if (e > 0) {
            const int x = X(s);
            double thicker = model.elementDiameter[e];
            if (model.elementDiameter[e - 1] > thicker) thicker = model.elementDiameter[e - 1];
            canvas.MoveTo(x, sketchAxisY + h(thicker) + 15);
            canvas.LineTo(x, y1);
            canvas.LineTo(LeaderEndX(2 * e), y2);
            canvas.LineTo(LeaderEndX(2 * e), y3);
        }

        canvas.SelectPen(canvas.blackPen);
        const int xa = X(s);
        s = s + model.elementLength[e];
        const int xb = X(s);
        const int top = sketchAxisY - h(model.elementDiameter[e]);
        const int bottom = sketchAxisY + h(model.elementDiameter[e]);
        canvas.MoveTo(xa, top);
        canvas.LineTo(xb, top);
        canvas.LineTo(xb, bottom);
        canvas.LineTo(xa, bottom);
        canvas.LineTo(xa, top);

        canvas.SelectPen(canvas.whitePen);
        const int xm = sketchLeft + ToPixel((sketchLength * (s - model.elementLength[e] / 2.0)) /
                                            scale.beamLength);
        canvas.MoveTo(xm, bottom + 15);
        canvas.LineTo(xm, y1);
        canvas.LineTo(LeaderEndX(2 * e + 1), y2);
        canvas.LineTo(LeaderEndX(2 * e + 1), y3);
    }

    // 4.
    canvas.SelectPen(canvas.blackPen);
}

}  // namespace torvanel
