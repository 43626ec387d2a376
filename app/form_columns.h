#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/dialog_template.h"

namespace torvanel {

// The main form's controls for a design of `sections` sections: a template with one column of
// fields per section and one column per node, in the layout of the ten-section form, with
// each entry's control id and the tab order along the shaft. Ten sections are template 102
// itself, ids and geometry alike; any other count repeats its columns at the same pitch. Owns
// the generated controls; its template lives as long as it.
class FormColumns {
public:
    explicit FormColumns(int sections);
    ~FormColumns();
    FormColumns(const FormColumns&) = delete;
    FormColumns& operator=(const FormColumns&) = delete;

    int sections() const { return m_sections; }
    const DialogTemplate& tmpl() const { return *m_tmpl; }
    // Element i and node j from 0.
    int lengthId(int i) const { return m_lengthIds[static_cast<std::size_t>(i)]; }
    int diameterId(int i) const { return m_diameterIds[static_cast<std::size_t>(i)]; }
    int massId(int j) const { return m_massIds[static_cast<std::size_t>(j)]; }
    int inertiaId(int j) const { return m_inertiaIds[static_cast<std::size_t>(j)]; }
    // A node's radio group, named by its first button.
    int supportGroupId(int j) const { return m_supportGroupIds[static_cast<std::size_t>(j)]; }
    // The section (from 0) a control of the form belongs to: an element's fields its own, a
    // node's the section that starts there (the last node's the last section); -1 for none.
    int SectionOfControl(int id) const;
    // The edit fields in the order they are exchanged with the form: lengths, diameters, then
    // the node fields (for ten sections the template's order).
    struct NodeField {
        int id;
        bool mass;  // else the inertia
        int node;
    };
    std::span<const NodeField> nodeFields() const { return m_nodeFields; }
    // Buttons, then node 1 (support group, mass, inertia), element 1 (length, diameter), …
    std::span<const int> tabOrder() const { return m_tabOrder; }
    // The form band's width in dialog units from the left edge: the last node's fields end
    // there, with the template's margin.
    int bandWidth() const { return m_bandWidth; }

private:
    int m_sections;
    std::vector<ControlTemplate> m_controls;  // generated; empty for ten sections
    std::vector<std::string> m_texts;         // the generated controls' texts
    std::unique_ptr<DialogTemplate> m_generated;
    const DialogTemplate* m_tmpl = nullptr;
    std::vector<int> m_lengthIds, m_diameterIds, m_massIds, m_inertiaIds, m_supportGroupIds;
    std::vector<NodeField> m_nodeFields;
    std::vector<int> m_tabOrder;
    int m_bandWidth = 0;
};

// The top of the form band in dialog units: every control from here down belongs to the
// columns (the two buttons lie above it).
inline constexpr int formBandTopDialogUnits = 300;

}  // namespace torvanel
