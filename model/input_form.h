#pragma once

#include <string>
#include <vector>

#include "model/beam_model.h"
#include "model/model_options.h"

namespace torvanel {

// The form's state between its controls and the beam model: the main dialog's five input
// members. Texts are the raw field texts (millimetres for lengths and diameters, kg and kg·m²
// for the node fields); a choice is the row 0 … 3 of the checked radio button, -1 for none.
// A fresh form is what the dialog's constructor makes: ten sections, empty texts, no button
// checked. The element members hold one entry per section, the node members one more; every
// member and the extended options' per-section texts always hold the same count (ResizeSections).
// Beside them the extended model's options, which start as the original model, and the spinning
// shaft's speeds, which a run does not read (the Campbell diagram does).
struct InputForm {
    std::vector<std::string> m_lengthText = std::vector<std::string>(startupSections);
    std::vector<std::string> m_diameterText = std::vector<std::string>(startupSections);
    std::vector<int> m_supportChoice = std::vector<int>(startupSections + 1, -1);
    std::vector<std::string> m_massText = std::vector<std::string>(startupSections + 1);
    std::vector<std::string> m_inertiaText = std::vector<std::string>(startupSections + 1);
    ModelOptions m_modelOptions;
    SpeedOptions m_speedOptions;
    friend bool operator==(const InputForm&, const InputForm&) = default;
};

// The number of sections the form holds.
inline int SectionCount(const InputForm& form) { return static_cast<int>(form.m_lengthText.size()); }

// The host's side of the data exchange: UpdateData(true) copies the controls into the
// members, UpdateData(false) the members into the controls. A host without controls (the
// report tool, the tests) does nothing in either direction.
class FormExchange {
public:
    virtual void UpdateData(bool saveAndValidate) = 0;

protected:
    ~FormExchange() = default;
};

class NoControls final : public FormExchange {
public:
    void UpdateData(bool) override {}
};

}  // namespace torvanel
