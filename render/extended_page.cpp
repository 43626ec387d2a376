/*
 * Adds the extended shaft model to the result page: the material in use, dashed bores and spring
 * symbols in the sketch, and a centred block of text at the bottom. Functions that build strings
 * are kept apart from those that draw, and the drawing ones, like the one that rewrites the
 * material line, do nothing unless the extended model is in use. The bores and springs need the
 * scale that drawing the beam sketch fills in, so they come after it. The bottom block is laid out
 * upwards from the client height, so its line and row counts must be known before anything is
 * written.
 */
#include "render/extended_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "model/material_presets.h"
#include "model/number_text.h"
#include "render/critical_speed_line.h"

namespace torvanel {
namespace {

// The page font is monospaced at 12 pixels, 0.6 em a character.
constexpr double characterAdvancePx = 7.2;

int CodePoints(std::string_view text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "ä" is one
    // character of two bytes. Counting bytes would push centred German text to the left.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

int CentredX(const ResultCanvas& canvas, std::string_view text) {
    // A hundred characters take 720 pixels, so on a page 1024 wide they start at 152. Text wider
    // than the page starts at 0 and runs off at the right only.
    return std::max(0, (canvas.pageWidth - ToPixel(CodePoints(text) * characterAdvancePx)) / 2);
}

// A value in the units of the surface as the fields write it, without the zeros after the
// point: "70000", "0.33".
std::string Plain(double value) {
    std::string text = FormatFixed(value, 0, 2);
    // Without a point the zeros belong to the number itself and must stay.
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    // "70000.00" has become "70000." by now and loses its point too; "0.30" stopped at "0.3".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

bool HoldsDeflection(int supportType) {
    return supportType == static_cast<int>(SupportType::ZeroDeflection) ||
           supportType == static_cast<int>(SupportType::Fixed);
}
bool HoldsSlope(int supportType) {
    return supportType == static_cast<int>(SupportType::ZeroSlope) ||
           supportType == static_cast<int>(SupportType::Fixed);
}

// A spring acts only on a degree of freedom its node's support leaves free.
bool RadialSpringActs(const BeamModel& model, const ExtendedModel& extended, int node) {
    return extended.radialStiffness[node] > 0 && !HoldsDeflection(model.supportType[node]);
}
bool TiltingSpringActs(const BeamModel& model, const ExtendedModel& extended, int node) {
    return extended.tiltingStiffness[node] > 0 && !HoldsSlope(model.supportType[node]);
}

// Callers pass at least one number; an empty list would leave the plural words with nothing after
// them.
std::string Places(const char* one, const char* many, const std::vector<int>& numbers) {
    std::string text = numbers.size() == 1 ? one : many;
    text += NumberList(numbers);
    return text;
}

// Width is counted in bytes, which equals characters only for ASCII text such as the table labels
// passed here.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Dashes of 4 pixels every 7 along a level line from x1 to x2.
void DashedLevelLine(ResultCanvas& canvas, int x1, int x2, int y) {
    // The last dash is cut at x2: from 10 to 20 the dashes run 10 to 14 and 17 to 20. Nothing is
    // drawn where x1 is not below x2.
    for (int x = x1; x < x2; x += 7) {
        canvas.MoveTo(x, y);
        canvas.LineTo(std::min(x + 4, x2), y);
    }
}

// Offsets are relative to (x, y), with positive y downwards. The first point is read unchecked, so
// count must be at least 1.
void DrawPolyline(ResultCanvas& canvas, int x, int y, const int (*offsets)[2], std::size_t count) {
    canvas.MoveTo(x + offsets[0][0], y + offsets[0][1]);
    for (std::size_t k = 1; k < count; ++k) canvas.LineTo(x + offsets[k][0], y + offsets[k][1]);
}

// From the outline's lower edge at (x, y): a zig-zag of 12 pixels and a ground line under it,
// clear of the leader line that starts 15 pixels below the outline.
void DrawRadialSpring(ResultCanvas& canvas, int x, int y) {
    // The last offset ends on the ground line, 13 pixels down, which leaves 2 pixels to the
    // leader.
    constexpr int zigZag[][2] = {{0, 0},  {0, 2},  {-4, 4}, {4, 6},
                                 {-4, 8}, {4, 10}, {0, 11}, {0, 13}};
    DrawPolyline(canvas, x, y, zigZag, std::size(zigZag));
    canvas.MoveTo(x - 7, y + 13);
    canvas.LineTo(x + 8, y + 13);
}

// From the outline's upper edge at (x, y): a stub and a coil of one and a half turns above it.
void DrawTiltingSpring(ResultCanvas& canvas, int x, int y) {
    constexpr int coil[][2] = {{0, 0},  {0, -3}, {0, -6},  {2, -8},  {0, -10},  {-3, -8}, {-2, -5},
                               {2, -4}, {5, -7}, {4, -11}, {0, -13}, {-5, -11}, {-6, -7}};
    DrawPolyline(canvas, x, y, coil, std::size(coil));
}

}  // namespace

std::string MaterialLine(const ExtendedModel& extended) {
    // From Pa to N/mm²: 7e10 becomes 70000.
    const double youngsModulusNPerMm2 = extended.youngsModulus / 1e6;
    std::string line = "Der E-Modul beträgt ";
    line += Plain(youngsModulusNPerMm2);
    line += " N/mm^2, die Dichte ";
    line += Plain(extended.density);
    line += " kg/m^3, die Querkontraktionszahl ";
    line += Plain(extended.poissonRatio);
    for (const MaterialPreset& p : materialPresets) {
        // Exact comparison: the modulus matches only if it came from the same product, 1e6 times
        // the preset's value, so keep this form of the conversion. A material that differs in one
        // of the three values gets no name.
        if (1e6 * p.youngsModulusNPerMm2 == extended.youngsModulus &&
            p.densityKgPerM3 == extended.density && p.poissonRatio == extended.poissonRatio) {
            line += " (";
            line += p.name;
            line += ')';
        }
    }
    return line;
}

void StateMaterialInUse(ResultCanvas& canvas, const ExtendedModel& extended) {
    // materialLineOp is the index of the page operation that holds the line; an index past the end
    // means there is none to rewrite.
    if (!extended.inUse || canvas.materialLineOp >= canvas.page.ops.size()) return;
    auto* line = std::get_if<PageText>(&canvas.page.ops[canvas.materialLineOp]);
    if (line == nullptr) return;
    line->text = MaterialLine(extended);
    // The new text has another length, so the old position would no longer centre it.
    line->x = CentredX(canvas, line->text);
}

// Runs of three or more consecutive numbers are joined, shorter ones listed singly: 1, 2, 3, 5, 6
// gives "1-3, 5 und 6". Runs are found only in increasing numbers, and an empty list gives empty
// text.
std::string NumberList(const std::vector<int>& numbers) {
    std::vector<std::string> items;
    for (std::size_t k = 0; k < numbers.size();) {
        std::size_t end = k;
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
        if (end >= k + 2) {
            items.push_back(std::to_string(numbers[k]) + "-" + std::to_string(numbers[end]));
        } else {
            for (std::size_t i = k; i <= end; ++i) items.push_back(std::to_string(numbers[i]));
        }
        k = end + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // "und" stands before the last item, which may itself be a run: "1 und 4-6".
        if (i > 0) text += i + 1 == items.size() ? " und " : ", ";
        text += items[i];
    }
    return text;
}

// Returns two lines: theory, section count, subdivision and modes in the first, bores and elastic
// supports in the second. Elements and nodes are numbered from 1 in the text.
std::vector<std::string> ModelLines(const BeamModel& model, const ExtendedModel& extended) {
    std::string first = "Wellenmodell: ";
    first += extended.theory == BeamTheory::Timoshenko
                 ? "Timoshenko mit Schubverformung und Drehträgheit"
                 : "Euler-Bernoulli";
    first += ", ";
    // Ten sections are the shaft of the form as it always was; any other count is named.
    if (model.elementCount != startupSections) {
        first += std::to_string(model.elementCount);
        first += model.elementCount == 1 ? " Wellenabschnitt, " : " Wellenabschnitte, ";
    }
    first += std::to_string(extended.subdivision);
    first += extended.subdivision == 1 ? " Teilelement je Element, " : " Teilelemente je Element, ";
    first += std::to_string(extended.modes);
    first += extended.modes == 1 ? " Eigenform" : " Eigenformen";

    std::vector<int> bores;
    for (int e = 0; e < model.elementCount; ++e) {
        if (extended.boreDiameter[e] > 0) bores.push_back(e + 1);
    }
    std::string second;
    if (bores.empty()) {
        second = "ohne Bohrungen";
    } else if (static_cast<int>(bores.size()) == model.elementCount) {
        second = "Bohrungen in allen Elementen";
    } else {
        second = Places("Bohrung in Element ", "Bohrungen in Element ", bores);
    }
    second += "; ";
    std::vector<int> radial;
    std::vector<int> tilting;
    std::vector<int> bearings;
    for (int j = 0; j < model.nodeCount; ++j) {
        if (RadialSpringActs(model, extended, j)) radial.push_back(j + 1);
        if (TiltingSpringActs(model, extended, j)) tilting.push_back(j + 1);
        // Unlike the springs, a bearing is listed for any rest stiffness other than 0, a negative
        // one included. It too is left out where the support holds the deflection.
        if (extended.bearingRestStiffness[j] != 0 && !HoldsDeflection(model.supportType[j]))
            bearings.push_back(j + 1);
    }
    if (radial.empty() && tilting.empty() && bearings.empty()) second += "keine elastischen Lager";
    if (!radial.empty()) {
        second += Places("radiale Feder an Knoten ", "radiale Federn an Knoten ", radial);
    }
    if (!tilting.empty()) {
        if (!radial.empty()) second += ", ";
        second += Places("Kippfeder an Knoten ", "Kippfedern an Knoten ", tilting);
    }
    // The modes at rest take a bearing as the spring it is there, which says nothing of its
    // damping, cross-coupling or anisotropy: the page says so.
    if (!bearings.empty()) {
        if (!radial.empty() || !tilting.empty()) second += ", ";
        second += Places("Lager an Knoten ", "Lager an Knoten ", bearings);
        second += " (hier als Feder (kxx + kyy)/2 bei Drehzahl 0)";
    }
    return {first, second};
}

// States a relative accuracy as one digit and a power of ten, rounded up so that the figure never
// claims more than was reached: 0.00023 gives "3·10⁻⁴". Zero, negative, infinite and NaN values
// give empty text.
std::string AccuracyFigure(double relative) {
    if (!(relative > 0) || !std::isfinite(relative)) return "";
    int exponent = static_cast<int>(std::floor(std::log10(relative)));
    // The factor just below 1 takes off rounding noise, so that a quotient a hair above 2 stays 2
    // instead of becoming 3.
    int digit = static_cast<int>(std::ceil(relative / std::pow(10.0, exponent) * (1 - 1e-12)));
    if (digit < 1) digit = 1;
    // Rounding up can reach 10: 0.00096 gives 9.6, then 10, and is written as "1·10⁻³".
    if (digit >= 10) {
        digit = 1;
        ++exponent;
    }
    static const char* const superscript[10] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string power;
    // The sign is written separately, so to_string yields digits only and each one indexes the
    // table.
    for (const char c : std::to_string(std::abs(exponent))) power += superscript[c - '0'];
    return std::to_string(digit) + "·10" + (exponent < 0 ? "⁻" : "") + power;
}

std::string AccuracyText(const RunModes& modes) {
    if (!modes.solvedDirectly) return "";
    // Keeps the index inside the per-mode arrays, whatever count the run holds.
    const int count = std::clamp(modes.modeCount, 0, maxModes);
    std::vector<int> concerned;
    double worst = 0.0;
    bool unproven = false;
    for (int m = 0; m < count; ++m) {
        const double accuracy = modes.modeRelativeAccuracy[static_cast<std::size_t>(m)];
        // NaN counts as unproven, as infinity does.
        if (!(accuracy <= accuracyStatedAbove)) {
            concerned.push_back(m + 1);
            if (std::isfinite(accuracy)) {
                // The largest finite value stands for the whole list. A single unproven mode takes
                // precedence below, and then no figure is given.
                worst = std::max(worst, accuracy);
            } else {
                unproven = true;
            }
        }
    }
    if (concerned.empty()) return "";
    std::string text = concerned.size() == 1 ? "Eigenfrequenz " : "Eigenfrequenzen ";
    text += NumberList(concerned);
    text += unproven ? " nicht gesichert" : " nur auf " + AccuracyFigure(worst) + " genau";
    return text + " (sehr unterschiedliche Steifigkeiten)";
}

std::string AccuracyLine(const RunModes& modes) {
    const std::string text = AccuracyText(modes);
    return text.empty() ? text : "Genauigkeit: " + text;
}

void DrawBoresAndSprings(ResultCanvas& canvas, const BeamModel& model,
                         const ExtendedModel& extended, const SketchScale& scale) {
    // Both scales are divisors below. Written as negated comparisons, the tests stop on NaN as
    // well as on 0.
    if (!extended.inUse || !(scale.beamLength > 0) || !(scale.maxDiameter > 0)) return;
    // X and h repeat the beam sketch's formulas, rounding included; a change in one place only
    // would move bores and springs off the outlines.
    const auto X = [&](double s) {
        return canvas.sketchLeft + ToPixel((canvas.sketchLength * s) / scale.beamLength);
    };
    const auto h = [&](double d) {
        return ToPixel((canvas.sketchHeight * d) / (2.0 * scale.maxDiameter));
    };
    const int axis = canvas.sketchAxisY;

    // 1. Bores: the inner contour, dashed, in the outline's scale; a bore too small to leave the
    // axis draws nothing.
    canvas.SelectPen(canvas.darkGreyPen);
    double s = 0.0;
    for (int e = 0; e < model.elementCount; ++e) {
        const int xa = X(s);
        // Summed in the same order as in the sketch, so xa and xb fall on the outline's own edges.
        s = s + model.elementLength[e];
        const int xb = X(s);
        const int inner = h(extended.boreDiameter[e]);
        // The dashes start one pixel inside the left edge, and an element at most 2 pixels wide
        // gets none.
        if (extended.boreDiameter[e] > 0 && inner > 0 && xb - xa > 2) {
            DashedLevelLine(canvas, xa + 1, xb, axis - inner);
            DashedLevelLine(canvas, xa + 1, xb, axis + inner);
        }
    }

    // 2. Springs at the nodes, on the outline of the thicker neighbouring element.
    canvas.SelectPen(canvas.blackPen);
    s = 0.0;
    for (int j = 0; j < model.nodeCount; ++j) {
        if (j > 0) s = s + model.elementLength[j - 1];
        // Node j lies between elements j - 1 and j; each end node has only one of them. The larger
        // diameter keeps the symbol outside both outlines.
        double thicker = 0.0;
        if (j > 0) thicker = model.elementDiameter[j - 1];
        if (j < model.elementCount) thicker = std::max(thicker, model.elementDiameter[j]);
        const int x = X(s);
        // Radial springs hang below the outline and tilting springs stand above it, so a node can
        // show both.
        if (RadialSpringActs(model, extended, j)) DrawRadialSpring(canvas, x, axis + h(thicker));
        if (TiltingSpringActs(model, extended, j)) {
            DrawTiltingSpring(canvas, x, axis - h(thicker));
        }
    }
}

std::vector<std::string> FurtherModeRows(const RunModes& modes) {
    const int count = std::clamp(modes.modeCount, 0, maxModes);
    // Up to modeCapacity modes there is nothing further to list, and no rows means no table.
    if (count <= modeCapacity) return {};
    // The length of the longest label, so the number columns start at the same place in each row.
    constexpr std::size_t labelWidth = 27;
    std::vector<std::string> rows{Padded("Eigenform", labelWidth),
                                  Padded("Eigenfrequenz [Hz]:", labelWidth),
                                  Padded("kritische Drehzahl [1/min]:", labelWidth)};
    for (int m = modeCapacity; m < count; ++m) {
        rows[0] += FormatInt(m + 1, 10);
        rows[1] += FormatFixed(modes.frequencyHz[m], 10, 2);
        // The bending critical speed of the shaft at rest: 60 revolutions a minute per hertz.
        rows[2] += FormatFixed(60.0 * modes.frequencyHz[m], 10, 0);
    }
    return rows;
}

std::string FurtherModesSpeedNote() {
    return "Tabelle: kritische Drehzahl = 60 × Eigenfrequenz der stehenden Welle; die der "
           "drehenden Welle nennt die Zeile über der Skizze";
}

void DrawExtendedModelBlock(ResultCanvas& canvas, const BeamModel& model,
                            const ExtendedModel& extended, const RunModes& modes,
                            const SpeedOptions& speeds) {
    if (!extended.inUse) return;
    canvas.SetTextColor({0, 0, 0});
    canvas.SetBkMode(BkMode::Transparent);
    // 12 pixels apart, the tables' pitch, and clear of the highest information line at
    // clientHeight − 36; the table of further modes a line above them. Written top down.
    std::vector<std::string> lines = ModelLines(model, extended);
    // An empty accuracy line is not added, so it takes no height in the layout below.
    if (std::string accuracy = AccuracyLine(modes); !accuracy.empty()) {
        lines.push_back(std::move(accuracy));
    }
    const std::vector<std::string> rows = FurtherModeRows(modes);
    // The note points to the line above the sketch, which is not drawn without an operating range,
    // so the note depends on the same condition. The options are read on a copy and stay
    // unchanged.
    if (!rows.empty() && RunSpeedRange(modes, speeds).hasOperatingRange) {
        lines.push_back(FurtherModesSpeedNote());
    }
    // With a client height of 700, three lines start at 626 and end at 662, 2 pixels above 664.
    // Three table rows then start at 578 and end at 614, leaving one line free.
    const int linesTop = canvas.clientHeight - 36 - 12 * static_cast<int>(lines.size()) - 2;
    const int tableTop = linesTop - 12 - 12 * static_cast<int>(rows.size());
    // All rows share one x, since centring each by itself could shift the columns against each
    // other. The test keeps rows[1] from being read in an empty table.
    const int tableX = rows.empty() ? 0 : CentredX(canvas, rows[1]);
    // From here to bottomBandEnd, which is one past the last, the page operations are this block's
    // text. Whatever else is drawn must stay outside the two assignments.
    canvas.page.bottomBandBegin = canvas.page.ops.size();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        canvas.TextOut(tableX, tableTop + 12 * static_cast<int>(k), rows[k]);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        canvas.TextOut(CentredX(canvas, lines[k]), linesTop + 12 * static_cast<int>(k), lines[k]);
    }
    canvas.page.bottomBandEnd = canvas.page.ops.size();
}

}  // namespace torvanel
