#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/input_form.h"
#include "results/result_export.h"  // CriticalSpeedRpm, shared with the modes' CSV

namespace torvanel {

// The numeric fields of the form a study can vary.
enum class StudyMember { Length, Diameter, Mass, Inertia };

inline constexpr int minStudyPoints = 2;
inline constexpr int maxStudyPoints = 100000;

// One field of the form taking `count` evenly spaced values from `from` to `to`, in the field's
// unit (mm for lengths and diameters, kg, kg·m²). `index` counts from 1, as the user sees
// elements and nodes. from > to is allowed: the values then fall.
struct StudyDefinition {
    StudyMember member = StudyMember::Length;
    int index = 1;
    double from = 0.0;
    double to = 0.0;
    int count = minStudyPoints;
};

// What a calculation run of one study design shows: the value as it was typed, the field's text
// after the run has normalised it, and the three modes' frequencies and iteration counts.
// `valueReplaced`: the input rules refused the value, so the run used the entry's start-up value
// (the field text reads as another number).
struct StudyPoint {
    double value = 0.0;
    std::string fieldText;
    bool valueReplaced = false;
    std::array<double, 3> frequencyHz{};
    std::array<int, 3> iterationCount{};
};

// "length", "diameter", "mass", "inertia": the member's name in the report tool and its files.
std::string_view StudyMemberName(StudyMember member);
std::optional<StudyMember> StudyMemberFromName(std::string_view name);

// 10 elements for lengths and diameters, 11 nodes for masses and inertias.
int StudyMemberCount(StudyMember member);

// The varied field in German, UTF-8: its name ("Durchmesser Element 3", "Zusatzmasse Knoten 6"),
// its unit ("mm", "kg", "kg·m²") and the axis label of both ("Durchmesser Element 3 [mm]").
std::string StudyFieldName(StudyMember member, int index);
std::string StudyFieldUnit(StudyMember member);
std::string StudyFieldLabel(StudyMember member, int index);

// The text of the field the study varies, inside `form`. `index` counts from 1 and must be
// within StudyMemberCount.
std::string& StudyField(InputForm& form, StudyMember member, int index);

// Why a study cannot be made, as one German sentence fragment, or nothing when it can: index or
// count out of range, a bound that is not a finite number, or bounds so far apart that their
// difference overflows.
std::optional<std::string> StudyProblem(const StudyDefinition& study);

// Value i = from + i·(to − from)/(count − 1), and exactly `to` for the last point. Needs a study
// without a StudyProblem and 0 ≤ i < count.
double StudyValue(const StudyDefinition& study, int i);

// The value the design's own calculation run uses for the varied field, in the field's unit: the
// number read from the field where the input rules accept it, otherwise the entry's default.
double CurrentStudyValue(const InputForm& design, StudyMember member, int index);

// The study a user most likely wants for a field: 50 % to 150 % of the design's value, or from 0
// to 10 kg or 0.1 kg·m² where an added mass or inertia is zero; 101 points. The bounds are
// rounded to 12 significant digits, so 1.5 × 0.004 is offered as 0.006.
StudyDefinition PresetStudy(const InputForm& design, StudyMember member, int index);

// The study's points in value order. Point i is what a calculation run shows for `design` with
// the varied field's text replaced by ShortestText(StudyValue(study, i)): the same input rules
// and analysis, only the page is not drawn. `threads` states how many threads may share the
// points (0: one per processor); each has a program state of its own, and the result does not
// depend on their number, bit for bit. Needs a study without a StudyProblem.
std::vector<StudyPoint> RunStudy(const InputForm& design, const StudyDefinition& study,
                                 int threads = 0);

}  // namespace torvanel
