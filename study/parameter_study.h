#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fem/analysis.h"
#include "model/input_form.h"
#include "results/result_export.h"  // CriticalSpeedRpm, shared with the modes' CSV

namespace torvanel {

// The numeric fields of the form a study can vary: the form's own, then the extended model's
// options. Subdivision and Modes take whole numbers.
enum class StudyMember {
    Length,
    Diameter,
    Mass,
    Inertia,
    Bore,
    RadialStiffness,
    TiltingStiffness,
    PolarInertia,
    YoungsModulus,
    Density,
    PoissonRatio,
    Subdivision,
    Modes
};
inline constexpr StudyMember allStudyMembers[] = {StudyMember::Length,
                                                  StudyMember::Diameter,
                                                  StudyMember::Mass,
                                                  StudyMember::Inertia,
                                                  StudyMember::Bore,
                                                  StudyMember::RadialStiffness,
                                                  StudyMember::TiltingStiffness,
                                                  StudyMember::PolarInertia,
                                                  StudyMember::YoungsModulus,
                                                  StudyMember::Density,
                                                  StudyMember::PoissonRatio,
                                                  StudyMember::Subdivision,
                                                  StudyMember::Modes};

inline constexpr int minStudyPoints = 2;
inline constexpr int maxStudyPoints = 100000;

// One field of the form taking `count` values from `from` to `to`, in the field's unit (mm for
// lengths, diameters and bores, kg, kg·m², N/mm, N·m/rad, N/mm², kg/m³), evenly spaced or, when
// `logarithmic`, in a constant ratio. `index` counts from 1, as the user sees elements and
// nodes; a field the form has once (the material, the mesh, the modes) has only index 1.
// from > to is allowed: the values then fall.
struct StudyDefinition {
    StudyMember member = StudyMember::Length;
    int index = 1;
    double from = 0.0;
    double to = 0.0;
    int count = minStudyPoints;
    bool logarithmic = false;
    // Also each point's forward critical speeds of the spinning shaft (ForwardCriticalSpeeds, as
    // many as the modes asked for), the map of critical speeds of rotordynamics practice.
    bool criticalSpeeds = false;
};

// What a calculation run of one study design shows: the value the field took, its text after
// the run has normalised it, and every mode the run found (three on the original model, up to
// ten on the extended one) with its iteration count, none where the modes were solved directly.
// `valueReplaced`: the input rules refused the value, so the run used another one (the field text
// reads as another number).
struct StudyPoint {
    double value = 0.0;
    std::string fieldText;
    bool valueReplaced = false;
    int modeCount = 0;
    bool solvedDirectly = false;
    std::array<double, maxModes> frequencyHz{};
    std::array<int, maxModes> iterationCount{};
    // Only for a study of critical speeds: the point's forward critical speeds in 1/min,
    // increasing.
    int criticalSpeedCount = 0;
    std::array<double, maxModes> criticalSpeedRpm{};
};

// "length", "diameter", "mass", "inertia", "bore", "radialStiffness", "tiltingStiffness",
// "youngsModulus", "density", "poissonRatio", "subdivision", "modes": the member's name in the
// report tool and its files.
std::string_view StudyMemberName(StudyMember member);
std::optional<StudyMember> StudyMemberFromName(std::string_view name);

// The member's German name without a number ("Länge", "Dichte"), as a list of fields shows it.
std::string StudyMemberTitle(StudyMember member);

// How many fields of the member a design of `sections` sections has: one per element for
// lengths, diameters and bores, one per node (sections + 1) for masses, inertias and springs, 1
// for the fields the form has once.
int StudyMemberCount(StudyMember member, int sections);

// Whether the member's fields belong to the elements (lengths, diameters, bores), and whether it
// has a field per element or node at all, chosen by its number (the material, the mesh and the
// modes are the form's once).
bool StudyMemberIsPerElement(StudyMember member);
bool StudyMemberIsNumbered(StudyMember member);

// Whether the member takes whole numbers (subdivision, modes), and their range.
bool StudyMemberIsWhole(StudyMember member);

// The varied field in German, UTF-8: its name ("Durchmesser Element 3", "Zusatzmasse Knoten 6",
// "Dichte"), its unit ("mm", "kg", "kg·m²"; empty for a pure number) and the axis label of both
// ("Durchmesser Element 3 [mm]", "Querkontraktionszahl").
std::string StudyFieldName(StudyMember member, int index);
std::string StudyFieldUnit(StudyMember member);
std::string StudyFieldLabel(StudyMember member, int index);

// The text of the field the study varies, inside `form`, for the members that are texts (all but
// Subdivision and Modes). `index` counts from 1 and must be within StudyMemberCount of the
// form's count of sections.
std::string& StudyField(InputForm& form, StudyMember member, int index);

// Puts a study value into the form as a run reads it: a field's shortest text, or the whole
// number. And the field's content as text, as the table shows it after a run.
void SetStudyValue(InputForm& form, StudyMember member, int index, double value);
std::string StudyFieldText(const InputForm& form, StudyMember member, int index);

// Why a study cannot be made on a design of `sections` sections, as one German sentence
// fragment, or nothing when it can: an index beyond the design's elements or nodes, a count of
// points out of range, a bound that is not a finite number, bounds so far apart that their
// difference overflows, a logarithmic range without positive bounds, or whole-number bounds
// outside their range (the subdivision's up to MaxSubdivision of the count).
std::optional<std::string> StudyProblem(const StudyDefinition& study, int sections);

// The same as far as it holds whatever the design: everything but the element's or node's
// number, the subdivision up to maxSubdivision. Where this finds nothing, StudyProblem of a
// design can still find its index or subdivision out of range.
std::optional<std::string> StudyProblemOfAnyDesign(const StudyDefinition& study);

// Value i = from + i·(to − from)/(count − 1), or from·(to/from)^(i/(count − 1)) when logarithmic,
// and exactly `to` for the last point; rounded to the nearest whole number for Subdivision and
// Modes. Needs a study without a StudyProblem and 0 ≤ i < count.
double StudyValue(const StudyDefinition& study, int i);

// The value the design's own calculation run uses for the varied field, in the field's unit: the
// number read from the field where the input rules accept it, otherwise the entry's default.
double CurrentStudyValue(const InputForm& design, StudyMember member, int index);

// The study a user most likely wants for a field: 50 % to 150 % of the design's value, or from 0
// to 10 kg or 0.1 kg·m² where an added mass or inertia is zero, a bore from 0 to 80 % of its
// element's diameter, and for a spring without stiffness the logarithmic map of rotordynamics,
// 10 to 10⁷ N/mm (radial) or 1 to 10⁷ N·m/rad (tilting); 101 points. Subdivision and modes run
// over their whole range for the design, one point per number. The bounds are rounded to 12
// significant digits, so 1.5 × 0.004 is offered as 0.006.
StudyDefinition PresetStudy(const InputForm& design, StudyMember member, int index);

// The study's points in value order. Point i is what a calculation run shows for `design` with
// the varied field set by SetStudyValue(StudyValue(study, i)): the same input rules and analysis
// (the original model's or the extended one), only the page is not drawn. `threads` states how many
// threads may share the points (0: one per processor); each has a program state of its own, and the
// result does not depend on their number, bit for bit. Needs a study without a StudyProblem.
std::vector<StudyPoint> RunStudy(const InputForm& design, const StudyDefinition& study,
                                 int threads = 0);

}  // namespace torvanel
