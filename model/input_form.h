#pragma once

#include <array>
#include <string>

#include "model/model_options.h"

namespace torvanel {

// The form's state between its controls and the beam model: the main dialog's five input
// members. Texts are the raw field texts (millimetres for lengths and diameters, kg and kg·m²
// for the node fields); a choice is the row 0 … 3 of the checked radio button, -1 for none.
// A fresh form is what the dialog's constructor makes: empty texts, no button checked.
// Beside them the extended model's options, which start as the original model, and the spinning
// shaft's speeds, which a run does not read (the Campbell diagram does).
struct InputForm {
    std::array<std::string, 10> m_lengthText;
    std::array<std::string, 10> m_diameterText;
    std::array<int, 11> m_supportChoice{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, 11> m_massText;
    std::array<std::string, 11> m_inertiaText;
    ModelOptions m_modelOptions;
    SpeedOptions m_speedOptions;
    friend bool operator==(const InputForm&, const InputForm&) = default;
};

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
