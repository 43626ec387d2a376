#include "app/form_columns.h"

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <array>

#include "app/form_keyboard.h"

namespace torvanel {
namespace {

// Template 102's entries.
constexpr std::array<int, 10> tenLengthIds{1001, 1002, 1004, 1005, 1006,
                                           1007, 1008, 1009, 1010, 1011};
constexpr std::array<int, 10> tenDiameterIds{1013, 1015, 1017, 1018, 1019,
                                             1020, 1021, 1022, 1023, 1024};
constexpr std::array<int, 11> tenMassIds{1032, 1081, 1083, 1084, 1086, 1087,
                                         1092, 1093, 1094, 1095, 1096};
constexpr std::array<int, 11> tenInertiaIds{1082, 1085, 1088, 1089, 1090, 1091,
                                            1097, 1098, 1099, 1100, 1102};
constexpr std::array<int, 11> tenSupportGroupIds{1016, 1031, 1036, 1044, 1048, 1052,
                                                 1056, 1065, 1069, 1073, 1077};
// The order in which the ten-section form has always exchanged its node fields.
constexpr std::array<FormColumns::NodeField, 22> tenNodeFields{{
    {1082, false, 0}, {1085, false, 1}, {1032, true, 0},  {1081, true, 1},  {1102, false, 10},
    {1088, false, 2}, {1089, false, 3}, {1090, false, 4}, {1091, false, 5}, {1097, false, 6},
    {1098, false, 7}, {1099, false, 8}, {1100, false, 9}, {1096, true, 10}, {1083, true, 2},
    {1084, true, 3},  {1086, true, 4},  {1087, true, 5},  {1092, true, 6},  {1093, true, 7},
    {1094, true, 8},  {1095, true, 9},
}};

// The ten-section form's columns, in dialog units: where the first element's and the first
// node's controls lie, and the pitch from one column to the next.
constexpr int columnPitch = 62;
constexpr int lengthX = 44, lengthY = 340, diameterY = 368, editWidth = 43, editHeight = 13;
constexpr int nodeFieldX = 13, massY = 398, inertiaY = 422;
constexpr int groupX = 28, groupY = 324, groupWidth = 13, groupHeight = 65;
constexpr int radioX = 30, radioWidth = 8;
constexpr std::array<int, 4> radioY{334, 348, 362, 376};
// The row of the label above the first length field; the other elements' numbers stand there.
constexpr int numberY = 331, numberHeight = 8;

// Generated ids, clear of the template's 1000 … 1105.
constexpr int lengthBase = 2001, diameterBase = 2201, massBase = 2401, inertiaBase = 2601,
              groupBase = 2801, radioBase = 3001, numberBase = 3501;

// The last node's fields end here, with a margin that keeps ten sections within 1024 pixels.
constexpr int BandWidth(int sections) {
    return nodeFieldX + sections * columnPitch + editWidth + 4;
}

constexpr unsigned editStyle = styleBorder | styleTabStop | styleCenter | styleAutoHScroll;

}  // namespace

FormColumns::FormColumns(int sections) : m_sections(sections) {
    const int nodes = sections + 1;
    if (sections == 10) {
        m_tmpl = &MainTemplate();
        m_lengthIds.assign(tenLengthIds.begin(), tenLengthIds.end());
        m_diameterIds.assign(tenDiameterIds.begin(), tenDiameterIds.end());
        m_massIds.assign(tenMassIds.begin(), tenMassIds.end());
        m_inertiaIds.assign(tenInertiaIds.begin(), tenInertiaIds.end());
        m_supportGroupIds.assign(tenSupportGroupIds.begin(), tenSupportGroupIds.end());
        m_nodeFields.assign(tenNodeFields.begin(), tenNodeFields.end());
        const std::span<const int> order = MainTabOrder();
        m_tabOrder.assign(order.begin(), order.end());
        m_bandWidth = BandWidth(sections);
        return;
    }

    const DialogTemplate& main = MainTemplate();
    // Texts first, so that the controls' views into them stay put.
    m_texts.reserve(static_cast<std::size_t>(sections));
    for (int i = 1; i < sections; ++i) m_texts.push_back(std::to_string(i + 1));

    // 1. The buttons, as the template has them.
    for (const ControlTemplate& c : main.controls) {
        if (c.kind == ControlKind::PushButton) m_controls.push_back(c);
    }
    // A generated control: its kind, id, place and size in dialog units, style and text.
    const auto add = [this](ControlKind kind, int id, QPoint at, QSize size, unsigned style,
                            std::string_view text) {
        m_controls.push_back(
            {kind, id, at.x(), at.y(), size.width(), size.height(), style, text, {}});
    };
    const QSize editSize(editWidth, editHeight);
    // 2. The fields, lengths, diameters, masses, inertias, each along the shaft.
    for (int i = 0; i < sections; ++i) {
        m_lengthIds.push_back(lengthBase + i);
        add(ControlKind::Edit, lengthBase + i, {lengthX + i * columnPitch, lengthY}, editSize,
            editStyle, {});
    }
    for (int i = 0; i < sections; ++i) {
        m_diameterIds.push_back(diameterBase + i);
        add(ControlKind::Edit, diameterBase + i, {lengthX + i * columnPitch, diameterY}, editSize,
            editStyle, {});
    }
    for (int j = 0; j < nodes; ++j) {
        m_massIds.push_back(massBase + j);
        add(ControlKind::Edit, massBase + j, {nodeFieldX + j * columnPitch, massY}, editSize,
            editStyle, {});
    }
    for (int j = 0; j < nodes; ++j) {
        m_inertiaIds.push_back(inertiaBase + j);
        add(ControlKind::Edit, inertiaBase + j, {nodeFieldX + j * columnPitch, inertiaY}, editSize,
            editStyle, {});
    }
    for (int j = 0; j < nodes; ++j) m_nodeFields.push_back({massBase + j, true, j});
    for (int j = 0; j < nodes; ++j) m_nodeFields.push_back({inertiaBase + j, false, j});
    // 3. Each node's frame and its radio group; the first button starts the group.
    for (int j = 0; j < nodes; ++j) {
        add(ControlKind::GroupBox, groupBase + j, {groupX + j * columnPitch, groupY},
            {groupWidth, groupHeight}, styleNone, {});
        m_supportGroupIds.push_back(radioBase + 4 * j);
        for (int row = 0; row < 4; ++row) {
            add(ControlKind::AutoRadio, radioBase + 4 * j + row,
                {radioX + j * columnPitch, radioY[static_cast<std::size_t>(row)]},
                {radioWidth, radioWidth}, row == 0 ? styleGroup : styleNone, {});
        }
    }
    // 4. The template's labels where they were, and the numbers of the elements after the
    // first above their length fields, so that a long shaft's columns can be told apart.
    for (const ControlTemplate& c : main.controls) {
        if (c.kind == ControlKind::Static) m_controls.push_back(c);
    }
    for (int i = 1; i < sections; ++i) {
        add(ControlKind::Static, numberBase + i, {lengthX + i * columnPitch, numberY},
            {editWidth, numberHeight}, styleGroup, m_texts[static_cast<std::size_t>(i - 1)]);
    }

    // Tab order: the buttons, then along the shaft.
    m_tabOrder = {1003, 1000};
    for (int j = 0; j < nodes; ++j) {
        m_tabOrder.insert(m_tabOrder.end(), {radioBase + 4 * j, massBase + j, inertiaBase + j});
        if (j < sections) m_tabOrder.insert(m_tabOrder.end(), {lengthBase + j, diameterBase + j});
    }
    m_bandWidth = BandWidth(sections);
    m_generated = std::make_unique<DialogTemplate>(
        DialogTemplate{std::max(main.cx, m_bandWidth), main.cy, main.caption, main.fontFamily,
                       main.fontPointSize, m_controls});
    m_tmpl = m_generated.get();
}

FormColumns::~FormColumns() = default;

int FormColumns::SectionOfControl(int id) const {
    const auto find = [id](const std::vector<int>& ids) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    };
    const auto nodeSection = [this](int node) {
        return node < 0 ? -1 : std::min(node, m_sections - 1);
    };
    if (const int i = find(m_lengthIds); i >= 0) return i;
    if (const int i = find(m_diameterIds); i >= 0) return i;
    if (const int j = find(m_massIds); j >= 0) return nodeSection(j);
    if (const int j = find(m_inertiaIds); j >= 0) return nodeSection(j);
    // A radio button stands for its node's group: its id lies within the group's four.
    for (std::size_t j = 0; j < m_supportGroupIds.size(); ++j) {
        for (int radio : RadioGroupIds(*m_tmpl, m_supportGroupIds[j])) {
            if (radio == id) return nodeSection(static_cast<int>(j));
        }
    }
    return -1;
}

}  // namespace torvanel
