#include <string>
#include <vector>

#include "render/result_drawing.h"

namespace torvanel {
namespace {

// Lower ends of the leader lines: the input columns of the form, 46.5 pixels apart from x = 52.
constexpr int leaderFirstX = 52;
constexpr double leaderPitch = 46.5;

int LeaderEndX(int k) { return leaderFirstX + ToPixel(k * leaderPitch); }

// The page font advances 7.2 pixels a character; node numbers keep 4 pixels between them.
constexpr double characterAdvancePx = 7.2;
constexpr int labelGapPx = 4;

int LabelWidth(const std::string& label) {
    return ToPixel(static_cast<double>(label.size()) * characterAdvancePx + 0.999);
}

}  // namespace

std::vector<int> NodesToNumber(const std::vector<int>& x, double characterAdvance, int gap) {
    const int count = static_cast<int>(x.size());
    const auto width = [&](int j) {
        return ToPixel(static_cast<double>(std::to_string(j + 1).size()) * characterAdvance +
                       0.999);
    };
    const auto left = [&](int j) { return x[static_cast<std::size_t>(j)] - width(j) / 2; };
    const auto apart = [&](int a, int b) { return left(a) + width(a) + gap <= left(b); };
    std::vector<int> chosen;
    for (const int k : {1, 2, 5, 10, 20, 25, 50}) {
        chosen.clear();
        bool allApart = true;
        for (int j = 0; j < count; ++j) {
            const bool last = j + 1 == count;
            if (j != 0 && (j + 1) % k != 0 && !last) continue;
            if (last) {
                while (chosen.size() > 1 && !apart(chosen.back(), j)) chosen.pop_back();
            }
            if (!chosen.empty() && !apart(chosen.back(), j)) {
                allApart = false;
                continue;
            }
            chosen.push_back(j);
        }
        if (allApart) break;
    }
    return chosen;
}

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
    // The leaders run down to the form's columns only where all of them stand on the page, as
    // they do for ten sections and fewer; a longer shaft's form scrolls, and its nodes carry
    // their numbers instead (below).
    const bool leaders = LeaderEndX(2 * model.elementCount) < canvas.pageWidth;

    // 3. Outlines and leaders. X(s) follows the same running sum as beamLength, so the last
    // element ends exactly at the beam's right end and neighbouring outlines share an edge.
    double s = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        canvas.SelectPen(canvas.whitePen);
        if (e > 0 && leaders) {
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

        if (!leaders) continue;
        canvas.SelectPen(canvas.whitePen);
        const int xm = sketchLeft + ToPixel((sketchLength * (s - model.elementLength[e] / 2.0)) /
                                            scale.beamLength);
        canvas.MoveTo(xm, bottom + 15);
        canvas.LineTo(xm, y1);
        canvas.LineTo(LeaderEndX(2 * e + 1), y2);
        canvas.LineTo(LeaderEndX(2 * e + 1), y3);
    }

    // 4. Without leaders: a white tick under every node, down to the numbers of the labelled
    // ones. The numbers stand just under the thickest section: the window's scroll bar for the
    // form's columns lies where the leaders would end.
    if (!leaders) {
        const int numbersTop = sketchAxisY + half + 8;
        std::vector<int> x(static_cast<std::size_t>(model.nodeCount));
        s = 0.0;
        for (int j = 0; j < model.nodeCount; ++j) {
            if (j > 0) s = s + model.elementLength[j - 1];
            x[static_cast<std::size_t>(j)] = X(s);
        }
        const std::vector<int> labelled = NodesToNumber(x, characterAdvancePx, labelGapPx);
        canvas.SelectPen(canvas.whitePen);
        std::size_t next = 0;
        for (int j = 0; j < model.nodeCount; ++j) {
            double thicker = 0.0;
            if (j > 0) thicker = model.elementDiameter[j - 1];
            if (j < model.elementCount && model.elementDiameter[j] > thicker) {
                thicker = model.elementDiameter[j];
            }
            const bool label = next < labelled.size() && labelled[next] == j;
            const int xj = x[static_cast<std::size_t>(j)];
            canvas.MoveTo(xj, sketchAxisY + h(thicker) + 2);
            canvas.LineTo(xj, numbersTop - (label ? 1 : 4));
            if (label) ++next;
        }
        canvas.SetTextColor({0, 0, 0});
        canvas.SetBkMode(BkMode::Transparent);
        for (const int j : labelled) {
            const std::string number = std::to_string(j + 1);
            canvas.TextOut(x[static_cast<std::size_t>(j)] - LabelWidth(number) / 2, numbersTop,
                           number);
        }
    }

    // 5.
    canvas.SelectPen(canvas.blackPen);
}

}  // namespace torvanel
