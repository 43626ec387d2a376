/*
 * Moves the keyboard focus through a form built from a dialog template: from stop to stop in a
 * given order, and by arrow keys inside a radio group. Stops are control ids, resolved through the
 * template to an object name and from that to the dialog's widget. FocusNextInOrder looks the
 * widgets up afresh on each call, while InstallRadioGroupKeys attaches its filter only to the
 * radio buttons present when it runs. The two share no state; the checked button, which the arrow
 * keys move, is where a group is entered next.
 */
#include "app/form_keyboard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <vector>

#include "app/dialog_template.h"

namespace torvanel {
namespace {

// The size must follow the list: 2 buttons + 10 rows of 5 + 3 for node 11 = 55. Too large a size
// would compile and pad the end with ids of 0.
constexpr std::array<int, 55> mainTabOrder{
    1003, 1000,                    // buttons
    1016, 1032, 1082, 1001, 1013,  // node 1, element 1
    1031, 1081, 1085, 1002, 1015,  // node 2, element 2
    1036, 1083, 1088, 1004, 1017,  // node 3, element 3
    1044, 1084, 1089, 1005, 1018,  // node 4, element 4
    1048, 1086, 1090, 1006, 1019,  // node 5, element 5
    1052, 1087, 1091, 1007, 1020,  // node 6, element 6
    1056, 1092, 1097, 1008, 1021,  // node 7, element 7
    1065, 1093, 1098, 1009, 1022,  // node 8, element 8
    1069, 1094, 1099, 1010, 1023,  // node 9, element 9
    1073, 1095, 1100, 1011, 1024,  // node 10, element 10
    1077, 1096, 1102,              // node 11
};

const ControlTemplate* FindControl(const DialogTemplate& tmpl, int id) {
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The widgets of one stop: a control, or every radio button of a group. `children` are the
// dialog's by name.
std::vector<QWidget*> StopWidgets(const QHash<QString, QWidget*>& children,
                                  const DialogTemplate& tmpl, int id) {
    std::vector<QWidget*> widgets;
    const ControlTemplate* c = FindControl(tmpl, id);
    if (c == nullptr) return widgets;
    if (c->kind != ControlKind::AutoRadio) {
        // A name without a widget gives null and so an empty stop, which keeps its place in the
        // order but is passed over.
        if (QWidget* w = children.value(ControlObjectName(*c))) widgets.push_back(w);
        return widgets;
    }
    for (int radioId : RadioGroupIds(tmpl, id)) {
        if (const ControlTemplate* r = FindControl(tmpl, radioId)) {
            if (QWidget* w = children.value(ControlObjectName(*r))) widgets.push_back(w);
        }
    }
    return widgets;
}

// Where the focus lands in a stop: a group's checked button, else its first.
QWidget* EntryOf(const std::vector<QWidget*>& widgets) {
    for (QWidget* w : widgets) {
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->isChecked()) return w;
    }
    return widgets.empty() ? nullptr : widgets.front();
}

// Moves the check and the focus within a radio group on the arrow keys.
class RadioGroupKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the keypad carry KeypadModifier, so it is let through; with Shift, Ctrl or
        // Alt the key goes on to the button.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        int step = 0;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                step = -1;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                step = 1;
                break;
            default:
                return false;
        }
        auto* radio = qobject_cast<QAbstractButton*>(watched);
        QButtonGroup* group = radio != nullptr ? radio->group() : nullptr;
        if (group == nullptr) return false;
        const int count = static_cast<int>(group->buttons().size());
        const int index = group->id(radio);
        if (count == 0 || index < 0) return false;
        // The remainder keeps the sign of a negative number, hence the added count: of 3 buttons,
        // from index 0 upwards, (-1 % 3 + 3) % 3 = 2. This needs group ids running from 0 to count
        // - 1.
        QAbstractButton* target = group->button(((index + step) % count + count) % count);
        // A disabled neighbour is not skipped: the key is consumed and check and focus stay.
        if (target == nullptr || !target->isEnabled()) return true;
        // click() rather than setChecked(), so that clicked is emitted as for a mouse click.
        target->click();
        target->setFocus(Qt::TabFocusReason);
        return true;
    }
};

}  // namespace

std::span<const int> MainTabOrder() { return mainTabOrder; }

bool FocusNextInOrder(QWidget& dialog, const DialogTemplate& tmpl, std::span<const int> order,
                      bool next) {
    const int count = static_cast<int>(order.size());
    std::vector<std::vector<QWidget*>> stops;
    stops.reserve(order.size());
    const QHash<QString, QWidget*> children = ChildrenByName(dialog);
    // Backwards, 0 makes the last stop the first one tried: with 55 stops, (0 - 1) % 55 + 55 = 54.
    int current = next ? count - 1 : 0;  // without a focus control, start at the first stop
    for (int i = 0; i < count; ++i) {
        stops.push_back(StopWidgets(children, tmpl, order[i]));
        for (QWidget* w : stops.back()) {
            if (w == dialog.focusWidget()) current = i;
        }
    }
    // Up to and including count: the last try is the current stop itself, so a sole usable stop
    // still returns true.
    for (int step = 1; step <= count; ++step) {
        const int i = ((next ? current + step : current - step) % count + count) % count;
        QWidget* w = EntryOf(stops[i]);
        if (w != nullptr && w->isVisible() && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void InstallRadioGroupKeys(QWidget& dialog, const DialogTemplate& tmpl) {
    // One filter serves every group, since it finds the group from the button that got the key.
    auto* keys = new RadioGroupKeys(&dialog);
    keys->setObjectName(QStringLiteral("radioGroupKeys"));
    const QHash<QString, QWidget*> children = ChildrenByName(dialog);
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.kind != ControlKind::AutoRadio) continue;
        if (QWidget* w = children.value(ControlObjectName(c))) w->installEventFilter(keys);
    }
}

}  // namespace torvanel
