#include "model/read_inputs.h"

#include <cmath>

#include "model/field_text.h"
#include "model/number_text.h"
#include "model/read_model_options.h"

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

double Identity(double v) { return v; }
double MmToM(double v) { return 0.001 * v; }
double MToMm(double v) { return 1000 * v; }

void ReadElementField(std::string& text, double& value, double fallback) {
    ReadFieldText(text, value, fallback, AcceptElementValue, MmToM, MToMm, ShortestText);
}

void ReadNodeField(std::string& text, double& value, double fallback) {
    ReadFieldText(text, value, fallback, AcceptNodeValue, Identity, Identity, ShortestText);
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

std::array<double, elementCapacity> DiametersInUse(const InputForm& form) {
    BeamModel model;
    SetStartupDefaults(model);
    std::array<double, elementCapacity> diameter{};
    for (int i = 0; i < 10; ++i) {
        const double v = ReadNumber(form.m_diameterText[i]);
        diameter[i] = AcceptElementValue(v) ? MmToM(v) : model.defaultDiameter[i];
    }
    return diameter;
}

bool SupportsHold(const std::array<int, 11>& choice, const ExtendedModel& extended) {
    if (!extended.inUse) return SupportsHoldBeam(choice);
    return SupportsHoldShaft(choice, extended.radialStiffness, extended.tiltingStiffness);
}

InputAcceptance CheckInputs(const InputForm& form) {
    InputAcceptance accepted;
    for (int i = 0; i < 10; ++i) {
        accepted.length[i] = AcceptElementValue(ReadNumber(form.m_lengthText[i]));
        accepted.diameter[i] = AcceptElementValue(ReadNumber(form.m_diameterText[i]));
    }
    ModelOptions options = form.m_modelOptions;
    ExtendedModel extended;
    ReadModelOptions(options, DiametersInUse(form), extended);
    accepted.supports = SupportsHold(form.m_supportChoice, extended);
    for (int j = 0; j < 11; ++j) {
        accepted.mass[j] = AcceptNodeValue(ReadNumber(form.m_massText[j]));
        accepted.inertia[j] = AcceptNodeValue(ReadNumber(form.m_inertiaText[j]));
    }
    return accepted;
}

void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model, ExtendedModel& extended) {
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

    // 4. The extended options, whose bores need the diameters just read; whether any is in use
    // decides the support rule.
    ReadModelOptions(form.m_modelOptions, model.elementDiameter, extended);

    // 5. Supports that cannot hold the beam are replaced as a whole, not node by node.
    if (!SupportsHold(form.m_supportChoice, extended)) form.m_supportChoice = defaultSupportChoice;
    for (int j = 0; j < 11; ++j) model.supportType[j] = form.m_supportChoice[j];

    // 6.-7. Added masses, then inertias, unchanged units.
    for (int j = 0; j < 11; ++j) {
        ReadNodeField(form.m_massText[j], model.nodeMass[j], model.defaultNodeMass[j]);
    }
    for (int j = 0; j < 11; ++j) {
        ReadNodeField(form.m_inertiaText[j], model.nodeInertia[j], model.defaultNodeInertia[j]);
    }

    // 8. Normalised texts and choices back into the controls.
    host.UpdateData(false);
}

void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model) {
    ExtendedModel extended;
    ReadInputs(host, form, model, extended);
}

}  // namespace torvanel
