#pragma once

#include <span>

class QWidget;

namespace torvanel {

struct DialogTemplate;

// The main form's tab order by control id: the two buttons, then along the beam from left to
// right — node 1 (support group, added mass, added inertia), element 1 (length, diameter),
// node 2, …, element 10, node 11. A radio button's id stands for its whole group.
std::span<const int> MainTabOrder();

// Moves the focus to the next (or previous) stop of `order`, counting from the control that has
// the focus (a radio button counts as its group), round from the end to the start. A radio group
// is entered at its checked button, or at its first where none is checked, as the platform's
// convention for radio groups is. Returns false if no stop can take the focus.
bool FocusNextInOrder(QWidget& dialog, const DialogTemplate& tmpl, std::span<const int> order,
                      bool next);

// The arrow keys within the template's radio groups: up and left check the previous button of
// the group, down and right the next, round from one end to the other; the focus moves with
// the check. The key handling belongs to `dialog`.
void InstallRadioGroupKeys(QWidget& dialog, const DialogTemplate& tmpl);

}  // namespace torvanel
