/*
 * Turns study points into a CSV table and into a short German text for a single point. The widest
 * point sets the column count first, and the header and every row are then built from that one
 * number, so cells and column names stay aligned. Both outputs derive a critical speed from a
 * frequency through CriticalSpeedRpm, unless the table is asked for the forward speeds stored in
 * the points.
 */
#include "study/study_table.h"

#include <algorithm>

#include "model/number_text.h"

namespace torvanel {
namespace {

// Inner quotes are doubled, so a"b becomes "a""b" with the outer quotes added.
void AppendField(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char ch : text) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

}  // namespace

// Must stay equal to what StudyCsvHeader(3) returns.
const char* const studyCsvHeader =
    "value,fieldText,frequency1Hz,frequency2Hz,frequency3Hz,criticalSpeed1Rpm,"
    "criticalSpeed2Rpm,criticalSpeed3Rpm,iterations1,iterations2,iterations3";

std::string StudyCsvHeader(int modes) {
    std::string header = "value,fieldText";
    for (const char* column : {"frequency%Hz", "criticalSpeed%Rpm", "iterations%"}) {
        for (int m = 1; m <= modes; ++m) {
            std::string name(column);
            // The % marks where the mode number goes: for m = 2, frequency%Hz becomes
            // frequency2Hz.
            name.replace(name.find('%'), 1, std::to_string(m));
            header += ',';
            header += name;
        }
    }
    return header;
}

int StudyModeColumns(const std::vector<StudyPoint>& points) {
    int modes = 3;
    for (const StudyPoint& p : points) modes = std::max(modes, p.modeCount);
    return modes;
}

std::string StudyCsv(const std::vector<StudyPoint>& points, bool forwardCriticalSpeeds) {
    const int modes = StudyModeColumns(points);
    std::string out;
    // Only a size estimate, 170 bytes a row for three modes; longer rows still fit because the
    // string grows.
    out.reserve(static_cast<std::size_t>(50 * modes + 20) * (points.size() + 1));
    out += StudyCsvHeader(modes);
    out += "\r\n";
    for (const StudyPoint& p : points) {
        out += PlainNumberText(p.value);
        out += ',';
        AppendField(out, p.fieldText);
        for (int m = 0; m < modes; ++m) {
            // The comma precedes the check, so a missing mode still takes up its cell.
            out += ',';
            if (m < p.modeCount) out += ExportNumberText(p.frequencyHz[m]);
        }
        for (int m = 0; m < modes; ++m) {
            out += ',';
            if (forwardCriticalSpeeds) {
                // Forward speeds have their own count, which is checked here instead of modeCount.
                if (m < p.criticalSpeedCount) out += ExportNumberText(p.criticalSpeedRpm[m]);
            } else if (m < p.modeCount) {
                out += ExportNumberText(CriticalSpeedRpm(p.frequencyHz[m]));
            }
        }
        for (int m = 0; m < modes; ++m) {
            out += ',';
            if (m < p.modeCount && !p.solvedDirectly) out += std::to_string(p.iterationCount[m]);
        }
        out += "\r\n";
    }
    return out;
}

std::string StudyPointSummary(const StudyDefinition& study, const StudyPoint& point) {
    const std::string unit = StudyFieldUnit(study.member);
    std::string text = StudyFieldName(study.member, study.index) + ": " +
                       PlainNumberText(point.value) + (unit.empty() ? "" : " " + unit);
    for (int m = 0; m < point.modeCount; ++m) {
        const double f = point.frequencyHz[static_cast<std::size_t>(m)];
        text += '\n';
        text += std::to_string(m + 1);
        text += ". Eigenfrequenz: ";
        text += FormatFixed(f, 0, 2);
        text += " Hz = ";
        text += FormatFixed(CriticalSpeedRpm(f), 0, 1);
        text += " 1/min";
    }
    return text;
}

}  // namespace torvanel
