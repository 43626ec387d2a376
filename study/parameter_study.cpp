#include "study/parameter_study.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// Points are handed out in blocks: small enough that two threads finish together, large enough
// that they rarely meet at the counter.
constexpr int pointsPerBlock = 64;

// Steps 2, 3 and 4 to 11 of a calculation run on the design with one field replaced. The drawing
// steps read these results but change none of them, so they are left out.
void ComputePoint(ProgramState& state, RotorAnalysis& rotor, const InputForm& design,
                  const StudyDefinition& study, int i, StudyPoint& point) {
    point.value = StudyValue(study, i);
    // Assignment keeps the strings' buffers: no allocation once the first point has run.
    state.form = design;
    // ReadInputs writes into the form, so each point starts from the fresh copy above; otherwise a
    // text replaced in one point would carry over to the next.
    SetStudyValue(state.form, study.member, study.index, point.value);

    NoControls controls;
    SetRunConstants(state.model);
    ReadInputs(controls, state.form, state.model, state.extended);
    SolveModes(state);

    point.fieldText = StudyFieldText(state.form, study.member, study.index);
    // The run writes back the number it used; a text that reads back exactly is the rule.
    point.valueReplaced = ReadNumber(point.fieldText) != point.value;
    const RunModes& modes = state.modes;
    point.modeCount = modes.modeCount;
    point.solvedDirectly = modes.solvedDirectly;
    point.frequencyHz = modes.frequencyHz;
    point.iterationCount = modes.iterationCount;
    if (study.criticalSpeeds) {
        const std::vector<double> speeds =
            ForwardCriticalSpeeds(state.model, state.extended, state.extended.modes, rotor);
        point.criticalSpeedCount = static_cast<int>(std::min<std::size_t>(speeds.size(), maxModes));
        std::copy_n(speeds.begin(), point.criticalSpeedCount, point.criticalSpeedRpm.begin());
    }
}

// Serves two conversions: lengths from metres (0.05 m is 50 mm) and stiffnesses between N/mm and
// N/m (5 N/mm is stored as 5000).
constexpr double millimetresPerMetre = 1000;

}  // namespace

namespace {

// Where a member's fields are: one per element, one per node, or one in the whole form.
enum class FieldsOf { Element, Node, Form };

// Everything a study needs to know of a member, in the order of StudyMember.
struct MemberInfo {
    StudyMember member;
    std::string_view name;
    std::string_view german;  // followed by " Element n" or " Knoten n"
    std::string_view unit;
    FieldsOf fields;
};
constexpr MemberInfo memberInfo[] = {
    {StudyMember::Length, "length", "Länge", "mm", FieldsOf::Element},
    {StudyMember::Diameter, "diameter", "Durchmesser", "mm", FieldsOf::Element},
    {StudyMember::Mass, "mass", "Zusatzmasse", "kg", FieldsOf::Node},
    {StudyMember::Inertia, "inertia", "Drehträgheit", "kg·m²", FieldsOf::Node},
    {StudyMember::Bore, "bore", "Bohrung", "mm", FieldsOf::Element},
    {StudyMember::RadialStiffness, "radialStiffness", "Radialsteifigkeit", "N/mm", FieldsOf::Node},
    {StudyMember::TiltingStiffness, "tiltingStiffness", "Kippsteifigkeit", "N·m/rad",
     FieldsOf::Node},
    {StudyMember::PolarInertia, "polarInertia", "polares Massenträgheitsmoment", "kg·m²",
     FieldsOf::Node},
    {StudyMember::YoungsModulus, "youngsModulus", "Elastizitätsmodul", "N/mm²", FieldsOf::Form},
    {StudyMember::Density, "density", "Dichte", "kg/m³", FieldsOf::Form},
    {StudyMember::PoissonRatio, "poissonRatio", "Querkontraktionszahl", "", FieldsOf::Form},
    {StudyMember::Subdivision, "subdivision", "Unterteilung je Element", "", FieldsOf::Form},
    {StudyMember::Modes, "modes", "Anzahl der Eigenformen", "", FieldsOf::Form},
};

// The enum's value is the row number, so a new member needs its row at the same position in the
// table.
const MemberInfo& Info(StudyMember member) { return memberInfo[static_cast<std::size_t>(member)]; }

// The range of a whole-number member on a design of `sections` sections: the subdivision is
// bounded by the design's mesh.
std::pair<int, int> WholeRange(StudyMember member, int sections) {
    return member == StudyMember::Subdivision
               ? std::pair{minSubdivision, MaxSubdivision(static_cast<std::size_t>(sections))}
               : std::pair{minModes, maxModes};
}

template <typename Form>
auto& WholeField(Form& form, StudyMember member) {
    return member == StudyMember::Subdivision ? form.m_modelOptions.subdivision
                                              : form.m_modelOptions.modes;
}

// The field's text in a form or a const form.
template <typename Form>
auto& TextField(Form& form, StudyMember member, int index) {
    const auto i = static_cast<std::size_t>(index - 1);
    auto& options = form.m_modelOptions;
    switch (member) {
        case StudyMember::Length:
            return form.m_lengthText.at(i);
        case StudyMember::Diameter:
            return form.m_diameterText.at(i);
        case StudyMember::Mass:
            return form.m_massText.at(i);
        case StudyMember::Inertia:
            return form.m_inertiaText.at(i);
        case StudyMember::Bore:
            return options.boreText.at(i);
        case StudyMember::RadialStiffness:
            return options.radialStiffnessText.at(i);
        case StudyMember::TiltingStiffness:
            return options.tiltingStiffnessText.at(i);
        case StudyMember::PolarInertia:
            return options.polarInertiaText.at(i);
        case StudyMember::YoungsModulus:
            return options.youngsModulusText;
        case StudyMember::Density:
            return options.densityText;
        case StudyMember::PoissonRatio:
        case StudyMember::Subdivision:
        case StudyMember::Modes:
            break;
    }
    return options.poissonRatioText;
}

}  // namespace

std::string_view StudyMemberName(StudyMember member) { return Info(member).name; }

std::optional<StudyMember> StudyMemberFromName(std::string_view name) {
    for (const MemberInfo& info : memberInfo) {
        if (info.name == name) return info.member;
    }
    return std::nullopt;
}

std::string StudyMemberTitle(StudyMember member) { return std::string(Info(member).german); }

int StudyMemberCount(StudyMember member, int sections) {
    switch (Info(member).fields) {
        case FieldsOf::Element:
            return sections;
        case FieldsOf::Node:
            return sections + 1;
        case FieldsOf::Form:
            break;
    }
    return 1;
}

bool StudyMemberIsPerElement(StudyMember member) {
    return Info(member).fields == FieldsOf::Element;
}

bool StudyMemberIsNumbered(StudyMember member) { return Info(member).fields != FieldsOf::Form; }

bool StudyMemberIsWhole(StudyMember member) {
    return member == StudyMember::Subdivision || member == StudyMember::Modes;
}

std::string StudyFieldName(StudyMember member, int index) {
    const MemberInfo& info = Info(member);
    std::string name = StudyMemberTitle(member);
    if (info.fields == FieldsOf::Element) name += " Element " + std::to_string(index);
    if (info.fields == FieldsOf::Node) name += " Knoten " + std::to_string(index);
    return name;
}

std::string StudyFieldUnit(StudyMember member) { return std::string(Info(member).unit); }

std::string StudyFieldLabel(StudyMember member, int index) {
    const std::string unit = StudyFieldUnit(member);
    return unit.empty() ? StudyFieldName(member, index)
                        : StudyFieldName(member, index) + " [" + unit + "]";
}

std::string& StudyField(InputForm& form, StudyMember member, int index) {
    return TextField(form, member, index);
}

void SetStudyValue(InputForm& form, StudyMember member, int index, double value) {
    if (StudyMemberIsWhole(member)) {
        WholeField(form, member) = static_cast<int>(value);
    } else {
        StudyField(form, member, index) = PlainNumberText(value);
    }
}

std::string StudyFieldText(const InputForm& form, StudyMember member, int index) {
    if (StudyMemberIsWhole(member)) return std::to_string(WholeField(form, member));
    return TextField(form, member, index);
}

namespace {

// StudyProblem of a design of `sections` sections, or where none is given of any design.
std::optional<std::string> Problem(const StudyDefinition& study, std::optional<int> sections) {
    const FieldsOf where = Info(study.member).fields;
    if (where == FieldsOf::Form && study.index != 1) {
        return StudyFieldName(study.member, 1) + " hat keine Nummer, nur 1 ist möglich";
    }
    if (const int fields = sections ? StudyMemberCount(study.member, *sections) : 1;
        where != FieldsOf::Form && sections && (study.index < 1 || study.index > fields)) {
        const bool element = where == FieldsOf::Element;
        return std::string(element ? "Element " : "Knoten ") + std::to_string(study.index) +
               " gibt es nicht, " + (element ? "die Elemente" : "die Knoten") + " sind von 1 bis " +
               std::to_string(fields) + " nummeriert";
    }
    if (study.count < minStudyPoints || study.count > maxStudyPoints) {
        return "die Anzahl der Punkte muss zwischen " + std::to_string(minStudyPoints) + " und " +
               std::to_string(maxStudyPoints) + " liegen, nicht " + std::to_string(study.count);
    }
    if (!std::isfinite(study.from)) return std::string("der Startwert ist keine endliche Zahl");
    if (!std::isfinite(study.to)) return std::string("der Endwert ist keine endliche Zahl");
    // The spacing needs the difference; beyond the range of a double it would make every value
    // infinite or undefined.
    if (!std::isfinite(study.to - study.from)) {
        return std::string("Start- und Endwert liegen zu weit auseinander");
    }
    if (study.logarithmic && !(study.from > 0 && study.to > 0)) {
        return std::string("eine logarithmische Reihe braucht positive Start- und Endwerte");
    }
    if (StudyMemberIsWhole(study.member)) {
        // The smallest design allows the finest subdivision.
        const auto [low, high] = WholeRange(study.member, sections.value_or(minSections));
        for (const double bound : {study.from, study.to}) {
            if (bound != std::floor(bound) || bound < low || bound > high) {
                return StudyFieldName(study.member, 1) + " nimmt ganze Zahlen von " +
                       std::to_string(low) + " bis " + std::to_string(high) + " an, nicht " +
                       PlainNumberText(bound);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> StudyProblem(const StudyDefinition& study, int sections) {
    return Problem(study, sections);
}

std::optional<std::string> StudyProblemOfAnyDesign(const StudyDefinition& study) {
    return Problem(study, std::nullopt);
}

double StudyValue(const StudyDefinition& study, int i) {
    // The end value is returned as given, so no rounding error can miss it. This also keeps a
    // study of one point from dividing by zero.
    if (i == study.count - 1) return study.to;
    // Equal ratios or equal steps: the middle one of three points from 10 to 1000 is 100
    // logarithmically and 505 linearly.
    const double value = study.logarithmic
                             ? study.from * std::pow(study.to / study.from,
                                                     static_cast<double>(i) / (study.count - 1))
                             : study.from + (i * (study.to - study.from)) / (study.count - 1);
    // Whole-number members repeat a value when there are more points than numbers: five points
    // from 1 to 3 give 1, 2, 2, 3, 3.
    return StudyMemberIsWhole(study.member) ? std::round(value) : value;
}

double CurrentStudyValue(const InputForm& design, StudyMember member, int index) {
    BeamModel model;
    SetStartupDefaults(model);
    SetRunConstants(model);
    InputForm form = design;
    const double typed =
        StudyMemberIsWhole(member) ? 0.0 : ReadNumber(StudyField(form, member, index));
    NoControls controls;
    ExtendedModel extended;
    ReadInputs(controls, form, model, extended);
    // The value in the field's unit from the one stored, `perUnit` stored units to one: the
    // typed number where it is what the run stored.
    const auto shown = [typed](double stored, double perUnit) {
        return stored == perUnit * typed ? typed : stored / perUnit;
    };
    // Where the rules accept the text the model holds exactly the typed number (times 0.001 for
    // millimetres); returning the typed number itself spares the user a round trip through
    // metres (1000 × (0.001 × 9) is 9.000000000000002).
    const auto i = static_cast<std::size_t>(index - 1);
    switch (member) {
        case StudyMember::Length:
            return model.elementLength[i] == 0.001 * typed ? typed : 1000 * model.elementLength[i];
        case StudyMember::Diameter:
            return model.elementDiameter[i] == 0.001 * typed ? typed
                                                             : 1000 * model.elementDiameter[i];
        case StudyMember::Mass:
            return model.nodeMass[i];
        case StudyMember::Inertia:
            return model.nodeInertia[i];
        case StudyMember::Bore:
            return shown(extended.boreDiameter[i], 0.001);
        case StudyMember::RadialStiffness:
            return shown(extended.radialStiffness[i], millimetresPerMetre);
        case StudyMember::TiltingStiffness:
            return extended.tiltingStiffness[i];
        case StudyMember::PolarInertia:
            return extended.polarInertia[i];
        case StudyMember::YoungsModulus:
            return shown(extended.youngsModulus, 1e6);
        case StudyMember::Density:
            return extended.density;
        case StudyMember::PoissonRatio:
            return extended.poissonRatio;
        case StudyMember::Subdivision:
            return extended.subdivision;
        case StudyMember::Modes:
            break;
    }
    return extended.modes;
}

StudyDefinition PresetStudy(const InputForm& design, StudyMember member, int index) {
    const auto rounded = [](double v) {
        char buffer[40];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 12).ptr;
        return ReadNumber(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    };
    StudyDefinition study;
    study.member = member;
    study.index = index;
    study.count = 101;
    const double current = CurrentStudyValue(design, member, index);
    if (StudyMemberIsWhole(member)) {
        const auto [low, high] = WholeRange(member, SectionCount(design));
        study.from = low;
        study.to = high;
        study.count = high - low + 1;
    } else if (member == StudyMember::Bore) {
        study.from = 0.0;
        study.to = rounded(0.8 * millimetresPerMetre * DiametersInUse(design)[index - 1]);
    } else if (current == 0 && (member == StudyMember::RadialStiffness ||
                                member == StudyMember::TiltingStiffness)) {
        study.from = member == StudyMember::RadialStiffness ? 10.0 : 1.0;
        study.to = 1e7;
        study.logarithmic = true;
    } else if (current > 0 && std::isfinite(1.5 * current)) {
        study.from = rounded(0.5 * current);
        study.to = rounded(1.5 * current);
    } else {
        // Only an added mass or an inertia can be zero; the input rules replace any other value
        // that is not positive.
        study.from = 0.0;
        study.to = member == StudyMember::Mass                                             ? 10.0
                   : member == StudyMember::Inertia || member == StudyMember::PolarInertia ? 0.1
                                                                                           : 100.0;
    }
    return study;
}

// Computes the points in parallel and returns them in the order of their index, whichever thread
// did them. A thread count of zero or less means as many as the hardware reports. The study must
// have at least one point.
std::vector<StudyPoint> RunStudy(const InputForm& design, const StudyDefinition& study,
                                 int threads) {
    const int count = study.count;
    std::vector<StudyPoint> points(static_cast<std::size_t>(count));
    std::atomic<int> nextPoint{0};
    std::exception_ptr failure;
    std::mutex failureMutex;

    const auto work = [&] {
        try {
            // Each thread has its own state and rotor analysis, reused from point to point; the
            // counter, the result slots and the failure are what the threads share.
            auto state = std::make_unique<ProgramState>();
            RotorAnalysis rotor;
            InitialiseProgram(*state);
            for (;;) {
                // fetch_add gives each block to one thread, so no two write the same slot and the
                // points need no lock. With 150 points the blocks start at 0, 64 and 128; the last
                // one ends at 150, and a start of 192 ends the loop.
                const int begin = nextPoint.fetch_add(pointsPerBlock);
                if (begin >= count) break;
                const int end = std::min(begin + pointsPerBlock, count);
                for (int i = begin; i < end; ++i) {
                    ComputePoint(*state, rotor, design, study, i,
                                 points[static_cast<std::size_t>(i)]);
                }
            }
        } catch (...) {
            // Only memory can run out here; the first failure is rethrown to the caller, and the
            // other threads stop once the points are handed out.
            nextPoint.store(count);
            // An exception leaving a thread's function would end the program, so it is caught and
            // kept; the lock lets one thread at a time store it.
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };

    int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which becomes 1 here. The upper limit is the number of
    // blocks, as a further thread would find no work: 101 points need 2.
    wanted = std::clamp(wanted, 1, (count + pointsPerBlock - 1) / pointsPerBlock);
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(wanted));
    // Starts at 1 because the calling thread works too.
    for (int t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // No further thread: the ones there share the rest.
        }
    }
    work();
    // The threads use this function's locals by reference, so they must be finished before it
    // returns or rethrows. Since work catches its own exceptions, the join is reached after a
    // failure as well.
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    return points;
}

}  // namespace torvanel
