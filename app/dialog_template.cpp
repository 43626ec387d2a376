/*
 * Describes two dialogs as constant tables and builds Qt widgets from them. CreateControls sets
 * title, font and size, then CreateMissingControls walks the table, makes each child that the
 * dialog lacks and joins the radio buttons into groups. Positions are stored in dialog units and
 * turned into pixels by one rounding rule. Widgets are tied to their table entries by object name
 * alone, and FocusNextTabStop finds them again the same way. The order of the entries carries
 * meaning: it sets the focus chain, the stacking and the end of each radio group.
 */
#include "app/dialog_template.h"

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <limits>

#include "app/app_icon.h"

namespace torvanel {
namespace {

// Shared by the entry fields: CreateControl reads the border and centring from it, FocusPolicyOf
// the tab stop.
constexpr unsigned editStyle = styleBorder | styleTabStop | styleCenter | styleAutoHScroll;

// Template 102. Creation order is tab order and decides where each radio group ends.
constexpr std::array<ControlTemplate, 108> mainControls{{
    {ControlKind::PushButton, 1003, 7, 17, 79, 35, styleTabStop, "Berechnung &ausführen", {}},
    {ControlKind::PushButton, 1000, 7, 53, 79, 35, styleTabStop, "Programm &beenden", {}},
    // Lengths, then diameters, in element order.
    {ControlKind::Edit, 1001, 44, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1002, 106, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1004, 168, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1005, 230, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1006, 292, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1007, 353, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1008, 416, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1009, 477, 340, 43, 12, editStyle, {}, {}},
    {ControlKind::Edit, 1010, 540, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1011, 602, 340, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1013, 44, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1015, 106, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1017, 168, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1018, 230, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1019, 292, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1020, 353, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1021, 416, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1022, 477, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1023, 540, 368, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1024, 602, 368, 43, 13, editStyle, {}, {}},
    // Masses, then inertias, in node order.
    {ControlKind::Edit, 1032, 13, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1081, 75, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1083, 137, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1084, 199, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1086, 261, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1087, 323, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1092, 385, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1093, 447, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1094, 509, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1095, 571, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1096, 633, 398, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1082, 13, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1085, 75, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1088, 137, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1089, 199, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1090, 261, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1091, 324, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1097, 386, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1098, 447, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1099, 509, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1100, 571, 422, 43, 13, editStyle, {}, {}},
    {ControlKind::Edit, 1102, 633, 422, 43, 13, editStyle, {}, {}},
    // Node columns: group boxes, the radio groups of the support codes 0 … 3 from the top,
    // and the row labels, interleaved as the form was drawn.
    {ControlKind::GroupBox, 1028, 28, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1016, 30, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1025, 30, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1026, 30, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1027, 30, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::Static, 1012, 47, 331, 22, 8, styleGroup, "Breite:", {}},
    {ControlKind::Static, 1014, 44, 359, 43, 9, styleGroup, "Durchmesser:", {}},
    {ControlKind::GroupBox, 1029, 90, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1030, 152, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1031, 92, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1033, 92, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1034, 92, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1035, 92, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1036, 154, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1037, 154, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1038, 154, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1039, 154, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::GroupBox, 1040, 214, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1041, 276, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1042, 338, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1043, 400, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1044, 216, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1045, 216, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1046, 216, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1047, 216, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1048, 278, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1049, 278, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1050, 278, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1051, 278, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1052, 340, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1053, 340, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1054, 340, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1055, 340, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1056, 402, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1057, 402, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1058, 402, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1059, 402, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::GroupBox, 1060, 462, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1061, 524, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1062, 586, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::GroupBox, 1063, 648, 324, 13, 65, styleNone, {}, {}},
    {ControlKind::Static, 1064, 15, 318, 39, 10, styleGroup, "Bindungen:", {}},
    {ControlKind::AutoRadio, 1065, 464, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1066, 464, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1067, 464, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1068, 464, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1069, 526, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1070, 526, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1071, 526, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1072, 526, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1073, 588, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1074, 588, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1075, 588, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1076, 588, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1077, 650, 334, 8, 8, styleGroup, {}, {}},
    {ControlKind::AutoRadio, 1078, 650, 348, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1079, 650, 362, 8, 8, styleNone, {}, {}},
    {ControlKind::AutoRadio, 1080, 650, 376, 8, 8, styleNone, {}, {}},
    {ControlKind::Static, noControlId, 9, 389, 50, 10, styleGroup,
     "Zusatzmasse:", "staticAddedMass"},
    {ControlKind::Static, noControlId, 9, 413, 104, 9, styleGroup,
     "Zusatzmassenträgheitsmoment:", "staticAddedInertia"},
    {ControlKind::Static, 1101, 8, 333, 19, 10, styleGroup, "Typ0:", {}},
    {ControlKind::Static, 1103, 8, 347, 19, 10, styleGroup, "Typ1:", {}},
    {ControlKind::Static, 1104, 8, 361, 19, 10, styleGroup, "Typ2:", {}},
    {ControlKind::Static, 1105, 8, 375, 19, 10, styleGroup, "Typ3:", {}},
}};

// Template 100.
constexpr std::array<ControlTemplate, 4> infoControls{{
    {ControlKind::Icon, noControlId, 11, 17, 20, 20, styleNone, {}, "iconInfo"},
    {ControlKind::Static, noControlId, 40, 10, 119, 8, styleNoPrefix | styleGroup,
     "Torvanel Version 1.0", "staticVersion"},
    {ControlKind::Static, noControlId, 40, 25, 137, 8, styleGroup,
     "Biegeschwingungen abgesetzter Wellen", "staticDescription"},
    {ControlKind::DefPushButton, 1, 178, 7, 50, 14, styleGroup | styleTabStop, "OK", {}},
}};

// 710 × 478 dialog units make a client area of 1065 × 777 pixels: 710 · 6 / 4 = 1065, and 478 · 13
// / 8 = 776.75, rounded up.
constexpr DialogTemplate mainTemplate{710, 478, "Torvanel", "MS Sans Serif", 8, mainControls};
// 235 × 55 dialog units become 353 × 89 pixels: 352.5 is a half and goes up, 89.375 goes down.
constexpr DialogTemplate infoTemplate{235, 55,          "Info über Torvanel", "MS Sans Serif",
                                      8,   infoControls};

// The dialog manager's scaling: a × b / c rounded to the nearest integer, halves away from zero.
int ScaleRounded(int a, int b, int c) {
    // The product is formed in 64 bits, so two large int factors cannot overflow before the
    // division.
    const long long p = static_cast<long long>(a) * b;
    // Integer division cuts towards zero, so half the divisor is added first, and a negative
    // product is rounded as its positive mirror image. For 13 · 6 / 4 = 19.5 this is (78 + 2) / 4
    // = 20, and for -13 it is -20. The divisor must be positive.
    const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(q);
}

// The length is passed along because a string_view need not end in a zero byte. Entries without a
// text have length 0 and give an empty string.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tab stop style decides first. The main form's radio buttons do not carry it, so they can be
// clicked into but the tab key skips them; labels, group boxes and icons get no focus at all.
Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& c) {
    if (c.style & styleTabStop) return Qt::StrongFocus;
    // Buttons and radio buttons take the focus when clicked, even where the tab key passes
    // them by.
    if (c.kind == ControlKind::AutoRadio || c.kind == ControlKind::PushButton ||
        c.kind == ControlKind::DefPushButton)
        return Qt::ClickFocus;
    return Qt::NoFocus;
}

// Makes the bare widget with the dialog as parent, which therefore owns it. Name, rectangle and
// focus policy are the same work for every kind and are left to CreateMissingControls.
QWidget* CreateControl(QWidget& dialog, const ControlTemplate& c) {
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(FromUtf8(c.text), &dialog);
            // Enter goes to the dialog, which decides what it means; only a default button
            // takes it without having the focus.
            button->setAutoDefault(false);
            button->setDefault(c.kind == ControlKind::DefPushButton);
            return button;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&dialog);
            edit->setFrame((c.style & styleBorder) != 0);
            edit->setAlignment((c.style & styleCenter) ? Qt::AlignCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
            // Any text of any length may be typed; reading it is the input rules' business.
            edit->setMaxLength(std::numeric_limits<int>::max());
            return edit;
        }
        case ControlKind::AutoRadio: {
            auto* radio = new QRadioButton(&dialog);
            // Exclusivity comes from the template's groups, not from sharing a parent.
            radio->setAutoExclusive(false);
            return radio;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(FromUtf8(c.text), &dialog);
        case ControlKind::Static: {
            auto* label = new QLabel(FromUtf8(c.text), &dialog);
            // Without this Qt would guess the format, and a text that looks like markup would be
            // shown as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            return label;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(&dialog);
            // The same 32 × 32 pixels that ControlRectPixels gives an icon control; change both
            // together.
            label->setPixmap(Icon128().pixmap(32, 32));
            return label;
        }
    }
    return nullptr;
}

}  // namespace

const DialogTemplate& InfoTemplate() { return infoTemplate; }
const DialogTemplate& MainTemplate() { return mainTemplate; }

// A horizontal unit is a quarter of 6 pixels and a vertical one an eighth of 13, fixed numbers
// that do not follow the font actually found. The button at (7, 17) with 79 × 35 units lands at
// (11, 28) with 119 × 57 pixels.
int DialogUnitsToPixelsX(int dialogUnits) { return ScaleRounded(dialogUnits, 6, 4); }
int DialogUnitsToPixelsY(int dialogUnits) { return ScaleRounded(dialogUnits, 13, 8); }

// Position and size are rounded separately, so a right edge can differ by a pixel from the rounded
// sum: x = 7 and width 79 end at 11 + 119 = 130, while 86 units alone would be 129.
QRect ControlRectPixels(const ControlTemplate& c) {
    QRect r(DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y), DialogUnitsToPixelsX(c.cx),
            DialogUnitsToPixelsY(c.cy));
    // An icon control takes the size of its icon.
    if (c.kind == ControlKind::Icon) r.setSize(QSize(32, 32));
    return r;
}

// Uses the same scaling as the control rectangles; the dialog has no layout that could make up for
// a difference between the two.
QSize ClientSizePixels(const DialogTemplate& dialog) {
    return {DialogUnitsToPixelsX(dialog.cx), DialogUnitsToPixelsY(dialog.cy)};
}

QFont TemplateFont(const DialogTemplate& dialog) {
    const QString family = FromUtf8(dialog.fontFamily);
    // Where the requested face is missing, a face with Arial's metrics comes closest to its
    // widths; the system's default sans-serif face is wider and cuts the labels off.
    if (QFont::substitutes(family).isEmpty()) {
        // Font substitutions belong to the whole process, not to this dialog. They are added only
        // while the family has none, so a list registered elsewhere stays as it is.
        QFont::insertSubstitutions(family, {QStringLiteral("Liberation Sans"),
                                            QStringLiteral("Arimo"), QStringLiteral("Arial")});
    }
    QFont font(family);
    // Tells Qt which kind of face to look for if neither the family nor its substitutes are
    // installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialog.fontPointSize);
    return font;
}

// Collects the radio buttons from `firstId` up to the next control of any kind that carries
// styleGroup. An id that is not a radio button of the table gives an empty list, and one from the
// middle of a group gives only the rest of it.
std::vector<int> RadioGroupIds(const DialogTemplate& dialog, int firstId) {
    std::vector<int> ids;
    bool inGroup = false;
    for (const ControlTemplate& c : dialog.controls) {
        // Tested before the group is entered: the first button carries styleGroup itself and would
        // otherwise end its own group at once.
        if (inGroup && (c.style & styleGroup)) break;
        if (c.id == firstId && c.kind == ControlKind::AutoRadio) inGroup = true;
        // The kind is checked because other controls may lie inside the range. After 1056 to 1059
        // come four group boxes without styleGroup; they are passed over, and the label 1064 ends
        // the group.
        if (inGroup && c.kind == ControlKind::AutoRadio) ids.push_back(c.id);
    }
    return ids;
}

// The name is the key by which widgets are found again, so it must be unique within a dialog. Kind
// and id make it, as in "edit1001" or "radio1016"; entries without an id need a name in the table,
// such as "staticAddedMass".
QString ControlObjectName(const ControlTemplate& c) {
    if (c.id == noControlId) return FromUtf8(c.name);
    const char* prefix = "static";
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            prefix = "button";
            break;
        case ControlKind::Edit:
            prefix = "edit";
            break;
        case ControlKind::AutoRadio:
            prefix = "radio";
            break;
        case ControlKind::GroupBox:
            prefix = "group";
            break;
        case ControlKind::Static:
        case ControlKind::Icon:
            prefix = "static";
            break;
    }
    return QString::fromLatin1(prefix) + QString::number(c.id);
}

// Moves the focus by the table's order and styles, wrapping around at the ends. Table entries
// whose widget is not there, hidden or disabled are passed over; false means there was no stop to
// go to.
bool FocusNextTabStop(QWidget& dialog, const DialogTemplate& tmpl, bool next) {
    const int count = static_cast<int>(tmpl.controls.size());
    std::vector<QWidget*> widgets(tmpl.controls.size());
    int current = next ? count - 1 : 0;  // without a focus control, start at the first stop
    for (int i = 0; i < count; ++i) {
        widgets[i] = dialog.findChild<QWidget*>(ControlObjectName(tmpl.controls[i]),
                                                Qt::FindDirectChildrenOnly);
        // The null check keeps a missing widget from matching a dialog without a focus widget. The
        // focus may also sit on a radio button that is no tab stop; the search then goes on from
        // its place, so from radio1016 forwards it wraps to button1003.
        if (widgets[i] != nullptr && widgets[i] == dialog.focusWidget()) current = i;
    }
    // Runs up to and including `count`, so the last candidate is the current control itself and a
    // single tab stop gets the focus back.
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, so `count` is added before the
        // second one. With 108 controls and no focus, forwards gives 107 + 1 = 108, thus 0;
        // backwards gives 0 - 1 = -1, thus 107, from where the search runs up to edit1102.
        const int i = ((next ? current + step : current - step) % count + count) % count;
        QWidget* w = widgets[i];
        if ((tmpl.controls[i].style & styleTabStop) && w != nullptr && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Prepares a dialog completely. CreateMissingControls alone leaves title, font and size as they
// are and only adds children.
void CreateControls(QWidget& dialog, const DialogTemplate& tmpl) {
    dialog.setWindowTitle(FromUtf8(tmpl.caption));
    dialog.setFont(TemplateFont(tmpl));
    dialog.resize(ClientSizePixels(tmpl));
    CreateMissingControls(dialog, tmpl);
}

// Lists direct children only, so widgets that Qt nests inside a control stay out. Unnamed ones are
// skipped, as they would all share the empty key; of two children with the same name the later one
// is kept.
QHash<QString, QWidget*> ChildrenByName(const QWidget& dialog) {
    QHash<QString, QWidget*> children;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->objectName().isEmpty()) children.insert(w->objectName(), w);
    }
    return children;
}

void CreateMissingControls(QWidget& dialog, const DialogTemplate& tmpl) {
    QHash<QString, QWidget*> children = ChildrenByName(dialog);
    // Created in template order: that order is the focus chain, and later controls lie on top
    // of earlier ones (the radio buttons over their group boxes).
    for (const ControlTemplate& c : tmpl.controls) {
        const QString name = ControlObjectName(c);
        // A child that is already there keeps its geometry, focus policy and place in the
        // stacking; only its name counts.
        if (children.contains(name)) continue;
        QWidget* widget = CreateControl(dialog, c);
        widget->setObjectName(name);
        widget->setGeometry(ControlRectPixels(c));
        widget->setFocusPolicy(FocusPolicyOf(c));
        // A child added to a shown widget stays hidden until told.
        if (dialog.isVisible()) widget->show();
        // Entered at once, so that the grouping below finds new and existing buttons in the same
        // table.
        children.insert(name, widget);
    }

    // A second pass, because a group can only be filled once all its buttons exist. A radio button
    // with styleGroup opens a group; all other controls are skipped here.
    for (std::size_t k = 0; k < tmpl.controls.size(); ++k) {
        const ControlTemplate& c = tmpl.controls[k];
        if (c.kind != ControlKind::AutoRadio || !(c.style & styleGroup)) continue;
        auto* group = new QButtonGroup(&dialog);
        group->setObjectName(QStringLiteral("radioGroup%1").arg(c.id));
        // Takes over the exclusivity that CreateControl switched off on the single buttons, so
        // that a choice in one node column leaves the other columns alone.
        group->setExclusive(true);
        int index = 0;
        // The group's buttons as RadioGroupIds finds them, from its first on.
        for (std::size_t r = k; r < tmpl.controls.size(); ++r) {
            const ControlTemplate& b = tmpl.controls[r];
            // The first button's own styleGroup is let through by r > k; the next control that
            // carries the style closes the group.
            if (r > k && (b.style & styleGroup)) break;
            if (b.kind != ControlKind::AutoRadio) continue;
            // The running index becomes the button's id in the group: radio1016, 1025, 1026 and
            // 1027 get 0 to 3, which are the support codes from top to bottom. Reordering the
            // table entries would change the codes. A child that already bears such a name must be
            // a QRadioButton, or the cast yields null.
            group->addButton(qobject_cast<QRadioButton*>(children.value(ControlObjectName(b))),
                             index++);
        }
    }
}

}  // namespace torvanel
