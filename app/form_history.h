#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>

#include "model/input_form.h"

namespace torvanel {

// What tells one change of the form from another in the history: the menu's German name of
// the step ("Eingabe Länge Element 3") and the id under which consecutive changes merge into
// one step (-1: never merged).
struct FormChange {
    QString name;
    int mergeId = -1;
};

// Names the change from `before` to `after` as a user made it in one control: a field typed in
// (merged per field, as editors merge typing), a support chosen, a speed of the Campbell window.
// Any other difference is a nameless "Eingabe" that never merges.
FormChange DescribeFormChange(const InputForm& before, const InputForm& after);

// The one undo history of the window's form. Every step holds the whole InputForm before and
// after its change, copied by value, so a step knows nothing of the controls or of how many
// sections the design has: undoing shows the `before` form, redoing the `after` form, as a
// design file is shown. Undo and redo only show a form; nothing is calculated, and the page
// keeps its results until the next run, as while typing.
//
// A command that changes the form is one step by wrapping its change, in one line:
//     m_history->Record(QString::fromUtf8("Abschnitt einfügen"), [&] { InsertSection(at); });
// Record snapshots the form before and after the change and pushes a step only where they
// differ. A caller that already holds both forms pushes them with PushFormStep. Direct edits in
// the controls reach the history through FormEdited, connected to every field's and support's
// change signal; while a recorded change runs, or while a step is shown, those are part of that
// step and push nothing of their own.
//
// Owns its QUndoStack and steps. The window the two functions it is given reach must outlive
// the history (it is the window's child).
class FormHistory : public QObject {
    Q_OBJECT

public:
    // `read` gives the form as the controls show it now; `show` puts a form into the controls
    // without calculating, whatever its count of sections (undoing an insert shows one fewer).
    // Nothing is recorded until the first Reset: before it the window fills its controls for the
    // first time.
    FormHistory(std::function<InputForm()> read, std::function<void(const InputForm&)> show,
                QObject* parent = nullptr);
    ~FormHistory() override;

    // A direct edit in a control (typing, a support clicked, a speed of the Campbell window):
    // the difference from the form as last recorded becomes a step, merged with the step
    // before it where that was the same field.
    void FormEdited();

    // The change `change` makes to the form as one step called `name`. A Record inside another
    // is part of the outer one (a run inside the "Wellenmodell" dialog's change).
    void Record(const QString& name, const std::function<void()>& change);

    // A step from `before` to `after`, which the controls show already; nothing where they are
    // equal. `mergeId` as in FormChange.
    void PushFormStep(const QString& name, const InputForm& before, const InputForm& after,
                      int mergeId = -1);

    // A new, empty history on the form the controls show once `change` (if any) has run: at
    // start, for a design opened, for a new design. Nothing of `change` is recorded.
    void Reset(const std::function<void()>& change = nullptr);

    QUndoStack& stack() { return m_stack; }
    const QUndoStack& stack() const { return m_stack; }

private:
    friend class FormStep;
    // Shows `form` as a step's undo or redo; nothing it changes is recorded.
    void Apply(const InputForm& form);

    std::function<InputForm()> m_read;
    std::function<void(const InputForm&)> m_show;
    QUndoStack m_stack;
    InputForm m_current;  // the form as last recorded: the `before` of the next direct edit
    int m_recording = 0;  // depth of Record calls under way
    bool m_applying = false;
    bool m_started = false;  // by the first Reset
};

}  // namespace torvanel
