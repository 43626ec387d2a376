#include "study/study_table.h"

#include "model/number_text.h"

namespace torvanel {
namespace {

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

const char* const studyCsvHeader =
    "value,fieldText,frequency1Hz,frequency2Hz,frequency3Hz,criticalSpeed1Rpm,"
    "criticalSpeed2Rpm,criticalSpeed3Rpm,iterations1,iterations2,iterations3";

std::string StudyCsv(const std::vector<StudyPoint>& points) {
    std::string out;
    out.reserve(160 * (points.size() + 1));
    out += studyCsvHeader;
    out += "\r\n";
    for (const StudyPoint& p : points) {
        out += ShortestText(p.value);
        out += ',';
        AppendField(out, p.fieldText);
        for (double f : p.frequencyHz) {
            out += ',';
            out += ExportNumberText(f);
        }
        for (double f : p.frequencyHz) {
            out += ',';
            out += ExportNumberText(CriticalSpeedRpm(f));
        }
        for (int n : p.iterationCount) {
            out += ',';
            out += std::to_string(n);
        }
        out += "\r\n";
    }
    return out;
}

std::string StudyPointSummary(const StudyDefinition& study, const StudyPoint& point) {
    std::string text = StudyFieldName(study.member, study.index) + ": " +
                       ShortestText(point.value) + " " + StudyFieldUnit(study.member);
    for (int m = 0; m < 3; ++m) {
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
