#include "model/read_inputs.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "model/number_text.h"

namespace torvanel {

// A length or diameter in millimetres is plausible above 0.01 mm. Infinity is not: it would
// only turn every result into "nan".
bool AcceptElementValue(double v) { return v > 0.01 && !std::isinf(v); }

// Added masses and inertias may be zero, never negative or infinite.
bool AcceptNodeValue(double v) { return !(v < 0.0) && !std::isinf(v); }

bool SupportsHoldBeam(const std::array<int, 11>& choice) {
    int constraintScore = 0;
    for (int j = 0; j < 11; ++j) constraintScore += supportWeight(choice[j]);
    return constraintScore >= 2;
}

namespace {

// The field is the user's only record of the input, so the text written back must read as
// exactly the value this run stored, or a second press of the button would calculate another
// beam. Two decimals stay the normal form (every default has it); a typed value they would
// change ("0.125", "0.0025", "33.333333") is written back as the shortest text that reads as
// the number typed. Compared bit for bit, so "-0" keeps its sign.
bool Same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ReadElementField(std::string& text, double& value, double fallback) {
    const double v = ReadNumber(text);
    const bool accepted = AcceptElementValue(v);
    value = accepted ? 0.001 * v : fallback;
    text = FormatFixed(1000 * value, 4, 2);
    const double again = ReadNumber(text);
    if (accepted && !(AcceptElementValue(again) && Same(0.001 * again, value))) {
        text = ShortestText(v);
    }
}

void ReadNodeField(std::string& text, double& value, double fallback) {
    const double v = ReadNumber(text);
    const bool accepted = AcceptNodeValue(v);
    value = accepted ? v : fallback;
    text = FormatFixed(value, 4, 2);
    const double again = ReadNumber(text);
    if (accepted && !(AcceptNodeValue(again) && Same(again, value))) text = ShortestText(v);
}

}  // namespace

void SetStartupValues(BeamModel& model, InputForm& form) {
    SetStartupDefaults(model);
    for (int i = 0; i < 10; ++i) {
        form.m_lengthText[i] = FormatFixed(1000 * model.defaultLength[i], 7, 2);
        form.m_diameterText[i] = FormatFixed(1000 * model.defaultDiameter[i], 7, 2);
    }
    form.m_supportChoice = defaultSupportChoice;
    for (int j = 0; j < 11; ++j) {
        form.m_massText[j] = FormatFixed(model.defaultNodeMass[j], 7, 2);
        form.m_inertiaText[j] = FormatFixed(model.defaultNodeInertia[j], 7, 2);
    }
}

InputAcceptance CheckInputs(const InputForm& form) {
    InputAcceptance accepted;
    for (int i = 0; i < 10; ++i) {
        accepted.length[i] = AcceptElementValue(ReadNumber(form.m_lengthText[i]));
        accepted.diameter[i] = AcceptElementValue(ReadNumber(form.m_diameterText[i]));
    }
    accepted.supports = SupportsHoldBeam(form.m_supportChoice);
    for (int j = 0; j < 11; ++j) {
        accepted.mass[j] = AcceptNodeValue(ReadNumber(form.m_massText[j]));
        accepted.inertia[j] = AcceptNodeValue(ReadNumber(form.m_inertiaText[j]));
    }
    return accepted;
}

void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model) {
    // 1. Controls into the members.
    host.UpdateData(true);

    // 2.-3. Lengths, then diameters, millimetres to metres.
    for (int i = 0; i < 10; ++i) {
        ReadElementField(form.m_lengthText[i], model.elementLength[i], model.defaultLength[i]);
    }
    for (int i = 0; i < 10; ++i) {
        ReadElementField(form.m_diameterText[i], model.elementDiameter[i],
                         model.defaultDiameter[i]);
    }

    // 4. Supports that cannot hold the beam are replaced as a whole, not node by node.
    if (!SupportsHoldBeam(form.m_supportChoice)) form.m_supportChoice = defaultSupportChoice;
    for (int j = 0; j < 11; ++j) model.supportType[j] = form.m_supportChoice[j];

    // 5.-6. Added masses, then inertias, unchanged units.
    for (int j = 0; j < 11; ++j) {
        ReadNodeField(form.m_massText[j], model.nodeMass[j], model.defaultNodeMass[j]);
    }
    for (int j = 0; j < 11; ++j) {
        ReadNodeField(form.m_inertiaText[j], model.nodeInertia[j], model.defaultNodeInertia[j]);
    }

    // 7. Normalised texts and choices back into the controls.
    host.UpdateData(false);
}

}  // namespace torvanel
