/*
 * Keeps two records of the last run, the texts the controls held before it and the model it
 * computed with, and turns differences from them into colours and tooltips. RunStarting must take
 * its snapshot before the run writes defaults into the controls; RunFinished then judges that
 * snapshot and reads the substituted values from the controls. Afterwards every edit goes through
 * the connections made in the constructor: it clears the mark on its own control and has
 * UpdateStale repeat the read on a copy of the model. The free marking functions keep their state
 * in dynamic properties of the widget, so they also serve widgets outside the form.
 */
#include "app/input_markers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>

#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"

namespace torvanel {

const QColor InputMarkers::replacedColor(255, 200, 200);
const QColor InputMarkers::partlyReadColor(255, 224, 170);
const QColor InputMarkers::staleColor(255, 240, 150);
const char* const InputMarkers::staleToolTip = "Die Ergebnisse gehören nicht mehr zu den Eingaben";

namespace {

// Selects only the unit and the rule named in a tooltip; whether an entry is accepted is decided
// elsewhere.
enum class FieldKind { Length, Diameter, Mass, Inertia };

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text as typed, in German quotes, cut short where it would fill the screen.
QString Quoted(const std::string& text) {
    // The limit counts UTF-16 units and includes the ellipsis: 24 units stay whole, 25 become the
    // first 23 plus the ellipsis.
    constexpr qsizetype longest = 24;
    QString shown = FromUtf8(text);
    if (shown.size() > longest) shown = shown.left(longest - 1) + QChar(0x2026);
    return QStringLiteral("„%1“").arg(shown);
}

QString ReplacedFieldToolTip(FieldKind kind, const std::string& entered, const std::string& shown) {
    switch (kind) {
        case FieldKind::Length:
            return ReplacedTextToolTip(entered, shown, "mm",
                                       "eine Länge muss aber größer als 0.01 mm sein");
        case FieldKind::Diameter:
            return ReplacedTextToolTip(entered, shown, "mm",
                                       "ein Durchmesser muss aber größer als 0.01 mm sein");
        case FieldKind::Mass:
            return ReplacedTextToolTip(entered, shown, "kg",
                                       "eine Zusatzmasse darf aber nicht negativ sein");
        // Inertia leaves the switch for the return below it, so that the function ends in a return
        // whatever value comes in.
        case FieldKind::Inertia:
            break;
    }
    return ReplacedTextToolTip(entered, shown, "kg·m²",
                               "ein Zusatzmassenträgheitsmoment darf aber nicht negativ sein");
}

// "Knoten 1 und 11 Typ1, alle anderen Typ0", from the default arrangement itself.
QString DefaultSupportsText(int sections) {
    const std::vector<int> choice = DefaultSupportChoice(sections);
    QStringList parts;
    // Type 0 is not listed by node; the closing phrase covers it.
    for (int code = 1; code <= 3; ++code) {
        QStringList nodes;
        for (std::size_t j = 0; j < choice.size(); ++j) {
            if (choice[j] == code) nodes << QString::number(j + 1);
        }
        // Types nobody has are skipped, and takeLast below needs a list that is not empty.
        if (nodes.isEmpty()) continue;
        // The last number is split off because "und" stands before it: nodes 1, 5 and 11 give "1,
        // 5 und 11", a single node just its number.
        const QString last = nodes.takeLast();
        const QString list =
            nodes.isEmpty() ? last
                            : nodes.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
        parts << QStringLiteral("Knoten %1 Typ%2").arg(list).arg(code);
    }
    parts << QStringLiteral("alle anderen Typ0");
    return parts.join(QStringLiteral(", "));
}

// The two model paths accept different arrangements, so the tooltip must quote the rule of the
// path the run took; both texts name the default arrangement for this number of sections.
QString ReplacedSupportsToolTip(bool extendedPath, int sections) {
    if (extendedPath) {
        return QStringLiteral(
                   "Ersetzt durch die Vorgabe (%1): im erweiterten Wellenmodell muss die "
                   "Durchsenkung an mindestens zwei Knoten festgehalten sein (Typ1, Typ3 oder eine "
                   "radiale Feder) oder an einem Knoten, während der Biegewinkel an einem Knoten "
                   "festgehalten ist (Typ2, Typ3 oder eine Kippfeder).")
            .arg(DefaultSupportsText(sections));
    }
    // The rule counts held deflections only; an arrangement it refuses may still hold the shaft
    // (deflection held at one end, slope at the other), so the text states the rule, no more.
    return QStringLiteral(
               "Ersetzt durch die Vorgabe (%1): die Eingaberegel verlangt, dass an mindestens "
               "zwei Knoten die Durchsenkung festgehalten ist (Typ1 oder Typ3; ein Knoten mit "
               "Typ3 zählt doppelt).")
        .arg(DefaultSupportsText(sections));
}

// The group box whose frame surrounds a radio button.
QGroupBox* BoxAround(QAbstractButton* radio) {
    // QButtonGroup::button returns null for an id the group does not have, so a missing radio
    // button ends here.
    if (radio == nullptr || radio->parentWidget() == nullptr) return nullptr;
    // Box and radio button are children of the same widget, so both geometries are in its
    // coordinates and can be compared directly.
    const QPoint centre = radio->geometry().center();
    for (QGroupBox* box :
         radio->parentWidget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        // A form built anew leaves its old frames, nameless, until they are deleted.
        if (!box->objectName().isEmpty() && box->geometry().contains(centre)) return box;
    }
    // Without a box the group is still marked, on its radio buttons alone.
    return nullptr;
}

// Compares only the entries in use, up to the element and node counts; whatever the arrays hold
// beyond them is ignored. The comparison is exact, with no tolerance, so any change of a value
// that survives reading counts.
bool SameWorkingArrays(const BeamModel& a, const BeamModel& b) {
    const auto same = [](const auto& x, const auto& y, int count) {
        return std::equal(x.begin(), x.begin() + count, y.begin());
    };
    // The counts come first because a's counts bound the ranges read from both models.
    if (a.elementCount != b.elementCount || a.nodeCount != b.nodeCount) return false;
    const int elements = a.elementCount;
    const int nodes = a.nodeCount;
    return same(a.elementLength, b.elementLength, elements) &&
           same(a.elementDiameter, b.elementDiameter, elements) &&
           same(a.supportType, b.supportType, nodes) && same(a.nodeMass, b.nodeMass, nodes) &&
           same(a.nodeInertia, b.nodeInertia, nodes);
}

}  // namespace

// "Ersetzt durch den Vorgabewert 100.00 mm: „abc“ wird als 0 gelesen, eine Länge muss aber
// größer als 0.01 mm sein."
QString ReplacedTextToolTip(const std::string& entered, const std::string& shown, const char* unit,
                            const char* rule) {
    const double value = ReadNumber(entered);
    // A blank text would show as an empty pair of quotes, so the sentence names it as the empty
    // field instead.
    const bool blank = entered.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
    QString reason;
    // Infinity cannot be quoted as the value read, so the reason names the number range and leaves
    // the rule out.
    if (std::isinf(value)) {
        reason = QStringLiteral("%1 liegt außerhalb des Zahlenbereichs").arg(Quoted(entered));
    } else {
        // All three texts go into one arg call, which substitutes in a single pass: a "%2" typed
        // by the user stays as typed. Chained calls would replace it with the next argument.
        reason = QStringLiteral("%1 wird als %2 gelesen, %3")
                     .arg(blank ? QStringLiteral("das leere Feld") : Quoted(entered),
                          FromUtf8(ShortestText(value)), QString::fromUtf8(rule));
    }
    // Padding around the written value would show as a gap in the middle of the sentence.
    QString defaultText = FromUtf8(shown).trimmed();
    return QStringLiteral("Ersetzt durch den Vorgabewert %1 %2: %3.")
        .arg(defaultText, QString::fromUtf8(unit), reason);
}

QString PartlyReadToolTip(const std::string& entered) {
    // This is a view into `entered`, not a copy, so it may be used only while that string lives;
    // Quoted gets its own copy below.
    const std::string_view unread = UnreadText(entered);
    if (unread.empty()) return {};
    const NumberReading reading = ReadLeadingNumber(entered);
    const QString rest = Quoted(std::string(unread));
    // With no number at the start there is no value to report beside the text, hence the shorter
    // sentence.
    if (!reading.found) {
        return QStringLiteral(
                   "%1 wurde nicht gelesen: der Text beginnt mit keiner Zahl und wird "
                   "als 0 gelesen.")
            .arg(rest);
    }
    // The first unread character decides the explanation: "12,5" leaves ",5" and gets the hint
    // about the decimal point, "12abc" leaves "abc" and gets the general one. The early return
    // above guarantees that there is a first character.
    const QString why = unread.front() == ','
                            ? QStringLiteral("das Dezimalzeichen ist der Punkt")
                            : QStringLiteral("gelesen wird nur die Zahl am Anfang des Textes");
    return QStringLiteral("%1 wurde nicht gelesen: %2. Eingegeben: %3, gelesen: %4.")
        .arg(rest, why, Quoted(entered), FromUtf8(ShortestText(reading.value)));
}

// Copies the control pointers but keeps a reference to the model options, so ReadControls sees
// later changes to them without being told. No signal reports such a change, however: the stale
// state is worked out again at the next edit or run.
InputMarkers::InputMarkers(const FormControls& controls, QPushButton& calculate, QWidget& dialog,
                           const ModelOptions& modelOptions)
    : QObject(&dialog),
      m_controls(controls),
      m_modelOptions(modelOptions),
      m_calculate(&calculate) {
    setObjectName(QStringLiteral("inputMarkers"));
    const auto watch = [this](QLineEdit* edit) {
        if (edit == nullptr) return;
        // textChanged also fires for setText, so values a run writes back clear old marks on their
        // way in. That is why RunFinished sets its marks only after the writing is done.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            UnmarkReplaced(edit);
            UpdateStale();
        });
    };
    for (QLineEdit* edit : m_controls.length) watch(edit);
    for (QLineEdit* edit : m_controls.diameter) watch(edit);
    for (QLineEdit* edit : m_controls.mass) watch(edit);
    for (QLineEdit* edit : m_controls.inertia) watch(edit);
    // Sized for every node, with null entries where no box is found, so a node number is a valid
    // index even where the group is missing.
    m_supportBoxes.resize(m_controls.support.size());
    for (int j = 0; j < static_cast<int>(m_controls.support.size()); ++j) {
        QButtonGroup* group = m_controls.support[static_cast<std::size_t>(j)];
        if (group == nullptr) continue;
        m_supportBoxes[static_cast<std::size_t>(j)] = BoxAround(group->button(0));
        // Switching from one type to another toggles two buttons, one off and one on. Only the one
        // switched on is handled, so the check runs once and sees the new choice.
        connect(group, &QButtonGroup::idToggled, this, [this, j](int, bool checked) {
            if (!checked) return;
            UnmarkSupportGroup(j);
            UpdateStale();
        });
    }
}

InputForm InputMarkers::ReadControls() const {
    // Every entry is set below, the extended options as a whole.
    InputForm form;
    // The sizes follow the controls, so the form has as many sections and nodes as there are
    // widgets. The loops below take length and diameter to be equally long, and likewise support,
    // mass and inertia.
    form.m_lengthText.resize(m_controls.length.size());
    form.m_diameterText.resize(m_controls.diameter.size());
    form.m_supportChoice.resize(m_controls.support.size());
    form.m_massText.resize(m_controls.mass.size());
    form.m_inertiaText.resize(m_controls.inertia.size());
    const auto text = [](const QLineEdit* edit) {
        // A missing field reads as an empty text, which keeps its place in the list.
        return edit != nullptr ? edit->text().toStdString() : std::string();
    };
    for (std::size_t i = 0; i < m_controls.length.size(); ++i) {
        form.m_lengthText[i] = text(m_controls.length[i]);
        form.m_diameterText[i] = text(m_controls.diameter[i]);
    }
    for (std::size_t j = 0; j < m_controls.support.size(); ++j) {
        // A missing group gives -1, the same value checkedId returns when no button is checked.
        form.m_supportChoice[j] = m_controls.support[j] ? m_controls.support[j]->checkedId() : -1;
        form.m_massText[j] = text(m_controls.mass[j]);
        form.m_inertiaText[j] = text(m_controls.inertia[j]);
    }
    // Springs may hold a shaft that the original rule would not let stand.
    form.m_modelOptions = m_modelOptions;
    return form;
}

// The snapshot is the only record of what was typed: once the run has put "100.00" in place of
// "abc", the control can no longer tell.
void InputMarkers::RunStarting() { m_entered = ReadControls(); }

// Judges the texts from before the run and takes the substituted values from the controls as they
// are now. Called without RunStarting before it, it would judge the entries of an earlier run.
void InputMarkers::RunFinished(const BeamModel& calculated) {
    // Stored before UpdateStale at the end, which compares against this copy. The edits made by
    // the run itself were still compared with the previous model.
    m_calculated = calculated;
    m_haveRun = true;
    const InputForm shown = ReadControls();
    const InputAcceptance accepted = CheckInputs(m_entered);
    const auto markFields = [&](const auto& edits, const auto& acceptedEntries, const auto& entered,
                                const auto& written, FieldKind kind) {
        // Controls, verdicts, typed texts and written texts are matched by index, so the four
        // lists must be equally long.
        for (std::size_t k = 0; k < edits.size(); ++k) {
            if (acceptedEntries[k]) {
                // The old mark goes first, since an entry that was red may now be accepted in
                // full. An accepted "12,5" is then marked again, in orange, because only 12 was
                // read.
                UnmarkReplaced(edits[k]);
                const QString partly = PartlyReadToolTip(entered[k]);
                if (!partly.isEmpty()) MarkPartlyReadField(edits[k], partly);
            } else {
                MarkReplacedField(edits[k], ReplacedFieldToolTip(kind, entered[k], written[k]));
            }
        }
    };
    markFields(m_controls.length, accepted.length, m_entered.m_lengthText, shown.m_lengthText,
               FieldKind::Length);
    markFields(m_controls.diameter, accepted.diameter, m_entered.m_diameterText,
               shown.m_diameterText, FieldKind::Diameter);
    markFields(m_controls.mass, accepted.mass, m_entered.m_massText, shown.m_massText,
               FieldKind::Mass);
    markFields(m_controls.inertia, accepted.inertia, m_entered.m_inertiaText, shown.m_inertiaText,
               FieldKind::Inertia);
    // The rule replaces the choices as a whole, so every group carries the mark.
    ModelOptions options = m_entered.m_modelOptions;
    ExtendedModel extended;
    // Needed only to learn which path was in use, for the wording of the tooltip. It works on a
    // copy of the options, so the snapshot keeps the texts as entered.
    ReadModelOptions(options, DiametersInUse(m_entered), extended);
    const bool extendedPath = extended.inUse;
    for (int j = 0; j < static_cast<int>(m_controls.support.size()); ++j) {
        if (accepted.supports) {
            UnmarkSupportGroup(j);
        } else {
            MarkSupportGroup(j, ReplacedSupportsToolTip(extendedPath, SectionCount(m_entered)));
        }
    }
    UpdateStale();
}

// Stale where a run now would compute with other values than the page was calculated with, or
// would replace something the form shows: "250" after "250.00" changes nothing, "abc" for a
// length does, although the run would fall back to the length of the page.
void InputMarkers::UpdateStale() {
    // Before the first run there is nothing to compare with, so the form does not count as stale.
    bool stale = false;
    if (m_haveRun) {
        InputForm now = ReadControls();
        // The verdicts are taken before ReadInputs gets the same form, so they apply to the texts
        // as the controls hold them.
        const InputAcceptance accepted = CheckInputs(now);
        const auto all = [](const auto& entries) {
            return std::all_of(entries.begin(), entries.end(), [](bool b) { return b; });
        };
        // The trial starts from the last model because a refused text falls back to the values
        // held there. Working on a copy leaves m_calculated as the reference.
        BeamModel wouldCalculate = m_calculated;
        NoControls noControls;
        ReadInputs(noControls, now, wouldCalculate);
        // Both tests are needed. With "abc" typed for a length the trial may end with exactly the
        // old length, and then only the verdict shows that a run would replace something.
        stale = !SameWorkingArrays(wouldCalculate, m_calculated) || !accepted.supports ||
                !all(accepted.length) || !all(accepted.diameter) || !all(accepted.mass) ||
                !all(accepted.inertia);
    }
    // This runs at every keystroke; the button is touched only when the state flips.
    if (stale == m_stale) return;
    m_stale = stale;
    if (m_calculate) {
        // The default button's frame alone is easily overlooked; a coloured face is not. Bold
        // text would no longer fit the button.
        QPalette palette;
        // Starting from an empty palette serves both directions: with no role set, the button
        // inherits all its colours again.
        if (stale) palette.setColor(QPalette::Button, staleColor);
        m_calculate->setPalette(palette);
        m_calculate->setDefault(stale);
        m_calculate->setToolTip(stale ? QString::fromUtf8(staleToolTip) : QString());
    }
}

void MarkReplacedField(QLineEdit* edit, const QString& toolTip) {
    if (edit == nullptr) return;
    // Starts from the field's present palette and changes only Base, the fill behind the text, so
    // its other colours stay.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, InputMarkers::replacedColor);
    edit->setPalette(palette);
    edit->setToolTip(toolTip);
    // The property is what UnmarkReplaced goes by; a colour set without it would never be taken
    // back.
    edit->setProperty(InputMarkers::replacedProperty, true);
}

void InputMarkers::MarkSupportGroup(int node, const QString& toolTip) {
    if (QGroupBox* box = m_supportBoxes[static_cast<std::size_t>(node)]) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, replacedColor);
        box->setPalette(palette);
        // A group box does not fill its background by itself, so the Window colour would stay
        // unseen without this.
        box->setAutoFillBackground(true);
        box->setToolTip(toolTip);
        box->setProperty(replacedProperty, true);
    }
    if (QButtonGroup* group = m_controls.support[static_cast<std::size_t>(node)]) {
        // The radio buttons are siblings of the box, not its children, so they would not pick up
        // its tooltip and need their own.
        for (QAbstractButton* radio : group->buttons()) {
            radio->setToolTip(toolTip);
            radio->setProperty(replacedProperty, true);
        }
    }
}

// Uses the same palette role and tooltip as the red mark, so the mark set last is the one that
// shows.
void MarkPartlyReadField(QLineEdit* edit, const QString& toolTip) {
    if (edit == nullptr) return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, InputMarkers::partlyReadColor);
    edit->setPalette(palette);
    edit->setToolTip(toolTip);
    edit->setProperty(InputMarkers::partlyReadProperty, true);
}

void UnmarkReplaced(QWidget* widget) {
    // Unmarked widgets are left alone because the reset below is total: it would wipe a palette or
    // tooltip set for another purpose.
    if (widget == nullptr || !(widget->property(InputMarkers::replacedProperty).toBool() ||
                               widget->property(InputMarkers::partlyReadProperty).toBool()))
        return;
    widget->setPalette(QPalette());  // inherited again
    // Takes back the fill that MarkSupportGroup switches on for a box.
    widget->setAutoFillBackground(false);
    widget->setToolTip(QString());
    widget->setProperty(InputMarkers::replacedProperty, false);
    widget->setProperty(InputMarkers::partlyReadProperty, false);
}

void InputMarkers::UnmarkSupportGroup(int node) {
    // Box and radio buttons each carry their own mark and are cleared one by one; a null box is
    // accepted.
    UnmarkReplaced(m_supportBoxes[static_cast<std::size_t>(node)]);
    if (QButtonGroup* group = m_controls.support[static_cast<std::size_t>(node)]) {
        for (QAbstractButton* radio : group->buttons()) UnmarkReplaced(radio);
    }
}

}  // namespace torvanel
