#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <span>
#include <string_view>
#include <vector>

class QFont;
class QWidget;

namespace torvanel {

// The kinds of control a dialog template can hold.
enum class ControlKind { PushButton, DefPushButton, Edit, AutoRadio, GroupBox, Static, Icon };

// Style bits of a template control, as the dialog manager reads them.
enum ControlStyle : unsigned {
    styleNone = 0,
    styleGroup = 1u << 0,        // starts a group: radio groups and arrow-key groups end here
    styleTabStop = 1u << 1,      // the tab key stops here
    styleBorder = 1u << 2,       // framed edit field
    styleCenter = 1u << 3,       // centred edit text
    styleAutoHScroll = 1u << 4,  // edit text scrolls horizontally instead of stopping at the edge
    styleNoPrefix = 1u << 5,     // static text shows "&" literally
};

// A control id of -1 marks a control the program never addresses (a label).
inline constexpr int noControlId = -1;

// One control of a template: id, position and size in dialog units, style, text. The text is
// UTF-8; an "&" marks the mnemonic of a button.
struct ControlTemplate {
    ControlKind kind;
    int id;
    int x, y, cx, cy;
    unsigned style;
    std::string_view text;
    std::string_view name;  // object name of a control without an id
};

// A dialog template: client size in dialog units, caption, font and the controls in creation
// order, which is also the tab order and the grouping order. Static data, lives for the program.
struct DialogTemplate {
    int cx, cy;
    std::string_view caption;
    std::string_view fontFamily;
    int fontPointSize;
    std::span<const ControlTemplate> controls;
};

// Template 100: the about box.
const DialogTemplate& InfoTemplate();
// Template 102: the main form.
const DialogTemplate& MainTemplate();

// Dialog units to pixels at the form font's base units (6 × 13 pixels per 4 × 8 dialog units),
// rounded to the nearest pixel, halves away from zero, each coordinate on its own.
int DialogUnitsToPixelsX(int dialogUnits);
int DialogUnitsToPixelsY(int dialogUnits);
QRect ControlRectPixels(const ControlTemplate& control);
QSize ClientSizePixels(const DialogTemplate& dialog);

// The template font: the requested family at the point size, a sans-serif face where the
// system has no face of that name.
QFont TemplateFont(const DialogTemplate& dialog);

// The radio buttons of the group that starts at `firstId`: that button and every radio button
// after it in template order up to the next control that starts a group. Other controls in
// between (group boxes) are passed over.
std::vector<int> RadioGroupIds(const DialogTemplate& dialog, int firstId);

// The object name a template control's widget carries: its kind and id ("edit1001",
// "radio1016", "button1003", "static1064", "group1028"), or its own name without an id.
QString ControlObjectName(const ControlTemplate& control);

// The dialog's direct children that have a name, by name: one pass, for looking up many
// controls at once (a form of a hundred sections has about a thousand).
QHash<QString, QWidget*> ChildrenByName(const QWidget& dialog);

// Creates the template's controls as children of `dialog`, in template order, at their pixel
// positions, with their styles; sets the dialog's caption, font and client size. The widgets
// belong to `dialog`.
void CreateControls(QWidget& dialog, const DialogTemplate& tmpl);
// Creates those of the template's controls that `dialog` has no child of that name for yet, and
// the radio groups, as CreateControls does; where the dialog is shown already, they are shown.
// The dialog's caption, font and size stay.
void CreateMissingControls(QWidget& dialog, const DialogTemplate& tmpl);

// Moves the focus to the next (or previous) control of the template that is a tab stop,
// counting from the control that has the focus, round from the end to the start. Radio
// buttons without the tab-stop style are passed over even after a click has checked them.
// Returns false if the template has no control that can take the focus.
bool FocusNextTabStop(QWidget& dialog, const DialogTemplate& tmpl, bool next);

}  // namespace torvanel
