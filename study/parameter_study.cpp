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
#include "run/calculation_run.h"

namespace torvanel {
namespace {

// Points are handed out in blocks: small enough that two threads finish together, large enough
// that they rarely meet at the counter.
constexpr int pointsPerBlock = 64;

// Steps 2, 3 and 4 to 11 of a calculation run on the design with one field replaced. The drawing
// steps read these results but change none of them, so they are left out.
void ComputePoint(ProgramState& state, const InputForm& design, const StudyDefinition& study, int i,
                  StudyPoint& point) {
    point.value = StudyValue(study, i);
    // Assignment keeps the strings' buffers: no allocation once the first point has run.
    state.form = design;
    std::string& field = StudyField(state.form, study.member, study.index);
    field = ShortestText(point.value);

    NoControls controls;
    SetRunConstants(state.model);
    ReadInputs(controls, state.form, state.model);
    RunAnalysis(state.model, state.analysis);

    point.fieldText = field;
    // The run writes back the number it used; a text that reads back exactly is the rule.
    point.valueReplaced = ReadNumber(field) != point.value;
    for (int m = 0; m < 3; ++m) {
        point.frequencyHz[m] = state.analysis.frequencyHz[m];
        point.iterationCount[m] = state.analysis.iterationCount[m];
    }
}

}  // namespace

std::string_view StudyMemberName(StudyMember member) {
    switch (member) {
        case StudyMember::Length:
            return "length";
        case StudyMember::Diameter:
            return "diameter";
        case StudyMember::Mass:
            return "mass";
        case StudyMember::Inertia:
            return "inertia";
    }
    return "";
}

std::optional<StudyMember> StudyMemberFromName(std::string_view name) {
    for (StudyMember m :
         {StudyMember::Length, StudyMember::Diameter, StudyMember::Mass, StudyMember::Inertia}) {
        if (StudyMemberName(m) == name) return m;
    }
    return std::nullopt;
}

int StudyMemberCount(StudyMember member) {
    return member == StudyMember::Length || member == StudyMember::Diameter ? 10 : 11;
}

std::string StudyFieldName(StudyMember member, int index) {
    const std::string n = std::to_string(index);
    switch (member) {
        case StudyMember::Length:
            return "Länge Element " + n;
        case StudyMember::Diameter:
            return "Durchmesser Element " + n;
        case StudyMember::Mass:
            return "Zusatzmasse Knoten " + n;
        case StudyMember::Inertia:
            break;
    }
    return "Drehträgheit Knoten " + n;
}

std::string StudyFieldUnit(StudyMember member) {
    switch (member) {
        case StudyMember::Length:
        case StudyMember::Diameter:
            return "mm";
        case StudyMember::Mass:
            return "kg";
        case StudyMember::Inertia:
            break;
    }
    return "kg·m²";
}

std::string StudyFieldLabel(StudyMember member, int index) {
    return StudyFieldName(member, index) + " [" + StudyFieldUnit(member) + "]";
}

std::string& StudyField(InputForm& form, StudyMember member, int index) {
    const auto i = static_cast<std::size_t>(index - 1);
    switch (member) {
        case StudyMember::Length:
            return form.m_lengthText.at(i);
        case StudyMember::Diameter:
            return form.m_diameterText.at(i);
        case StudyMember::Mass:
            return form.m_massText.at(i);
        case StudyMember::Inertia:
            break;
    }
    return form.m_inertiaText.at(i);
}

std::optional<std::string> StudyProblem(const StudyDefinition& study) {
    const int fields = StudyMemberCount(study.member);
    const bool element = fields == 10;
    if (study.index < 1 || study.index > fields) {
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
    return std::nullopt;
}

double StudyValue(const StudyDefinition& study, int i) {
    if (i == study.count - 1) return study.to;
    return study.from + (i * (study.to - study.from)) / (study.count - 1);
}

double CurrentStudyValue(const InputForm& design, StudyMember member, int index) {
    BeamModel model;
    SetStartupDefaults(model);
    SetRunConstants(model);
    InputForm form = design;
    const double typed = ReadNumber(StudyField(form, member, index));
    NoControls controls;
    ReadInputs(controls, form, model);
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
            break;
    }
    return model.nodeInertia[i];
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
    if (current > 0 && std::isfinite(1.5 * current)) {
        study.from = rounded(0.5 * current);
        study.to = rounded(1.5 * current);
    } else {
        // Only an added mass or inertia can be zero; the input rules replace any other value
        // that is not positive.
        study.from = 0.0;
        study.to = member == StudyMember::Mass      ? 10.0
                   : member == StudyMember::Inertia ? 0.1
                                                    : 100.0;
    }
    return study;
}

std::vector<StudyPoint> RunStudy(const InputForm& design, const StudyDefinition& study,
                                 int threads) {
    const int count = study.count;
    std::vector<StudyPoint> points(static_cast<std::size_t>(count));
    std::atomic<int> nextPoint{0};
    std::exception_ptr failure;
    std::mutex failureMutex;

    const auto work = [&] {
        try {
            auto state = std::make_unique<ProgramState>();
            InitialiseProgram(*state);
            for (;;) {
                const int begin = nextPoint.fetch_add(pointsPerBlock);
                if (begin >= count) break;
                const int end = std::min(begin + pointsPerBlock, count);
                for (int i = begin; i < end; ++i) {
                    ComputePoint(*state, design, study, i, points[static_cast<std::size_t>(i)]);
                }
            }
        } catch (...) {
            // Only memory can run out here; the first failure is rethrown to the caller, and the
            // other threads stop once the points are handed out.
            nextPoint.store(count);
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };

    int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    wanted = std::clamp(wanted, 1, (count + pointsPerBlock - 1) / pointsPerBlock);
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(wanted));
    for (int t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // No further thread: the ones there share the rest.
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    return points;
}

}  // namespace torvanel
