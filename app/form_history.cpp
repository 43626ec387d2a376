#include "app/form_history.h"

#include <QUndoCommand>
#include <iterator>
#include <optional>
#include <utility>

namespace torvanel {
namespace {

// Merge ids: one block of numbers per kind of field, the entry's index inside it. Far apart, so
// that no count of sections lets two fields share an id.
constexpr int lengthMergeIds = 100000;
constexpr int diameterMergeIds = 200000;
constexpr int massMergeIds = 300000;
constexpr int inertiaMergeIds = 400000;
constexpr int speedMergeIds = 500000;

// The one entry in which `before` and `after` differ, or -1 where none or several do (or the
// arrays' lengths differ, as after a section was inserted).
template <typename Entries>
int OnlyChangedEntry(const Entries& before, const Entries& after) {
    if (before.size() != after.size()) return -1;
    int changed = -1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        if (changed >= 0) return -1;
        changed = static_cast<int>(i);
    }
    return changed;
}

// All other members equal: copies `after` with the member `member` taken from `before`, and
// compares with `before`.
template <typename Member>
bool OnlyMemberDiffers(const InputForm& before, const InputForm& after, Member InputForm::*member) {
    InputForm rest = after;
    rest.*member = before.*member;
    return rest == before;
}

// Edits while a recorded change runs are part of it, also when it ends early.
class RecordingScope {
public:
    explicit RecordingScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~RecordingScope() { --m_depth; }
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

FormChange DescribeFormChange(const InputForm& before, const InputForm& after) {
    const auto numbered = [](const char* german, const char* place, int index) {
        return QString::fromUtf8("%1 %2 %3")
            .arg(QString::fromUtf8(german), QString::fromUtf8(place))
            .arg(index + 1);
    };
    // The per-element and per-node texts: "Eingabe Länge Element 3", "Eingabe Zusatzmasse
    // Knoten 4".
    const auto text = [&](const auto& member, const char* german, const char* place,
                          int mergeIds) -> std::optional<FormChange> {
        if (!OnlyMemberDiffers(before, after, member)) return std::nullopt;
        const int i = OnlyChangedEntry(before.*member, after.*member);
        if (i < 0) return std::nullopt;
        return FormChange{QString::fromUtf8("Eingabe ") + numbered(german, place, i), mergeIds + i};
    };
    if (auto c = text(&InputForm::m_lengthText, "Länge", "Element", lengthMergeIds)) return *c;
    if (auto c = text(&InputForm::m_diameterText, "Durchmesser", "Element", diameterMergeIds)) {
        return *c;
    }
    if (auto c = text(&InputForm::m_massText, "Zusatzmasse", "Knoten", massMergeIds)) return *c;
    if (auto c = text(&InputForm::m_inertiaText, "Drehträgheit", "Knoten", inertiaMergeIds)) {
        return *c;
    }
    // A support is a choice, not typing: each is a step of its own.
    if (OnlyMemberDiffers(before, after, &InputForm::m_supportChoice)) {
        const int j = OnlyChangedEntry(before.m_supportChoice, after.m_supportChoice);
        if (j >= 0) return {QString::fromUtf8("Bindung Knoten %1").arg(j + 1), -1};
    }
    // The Campbell window's speed fields, each merged as a field of the form.
    if (OnlyMemberDiffers(before, after, &InputForm::m_speedOptions)) {
        const SpeedOptions& b = before.m_speedOptions;
        const SpeedOptions& a = after.m_speedOptions;
        const bool fields[] = {b.fromText != a.fromText,
                               b.toText != a.toText,
                               b.count != a.count,
                               b.operatingFromText != a.operatingFromText,
                               b.operatingToText != a.operatingToText,
                               b.marginText != a.marginText};
        int changed = -1;
        int changes = 0;
        for (int k = 0; k < static_cast<int>(std::size(fields)); ++k) {
            if (fields[k]) {
                changed = k;
                ++changes;
            }
        }
        if (changes == 1) {
            return {QString::fromUtf8("Eingabe Drehzahlen"), speedMergeIds + changed};
        }
    }
    return {QString::fromUtf8("Eingabe"), -1};
}

// One step: the whole form before and after. Pushed once its change is already shown, so its
// first redo (the stack's on push) changes nothing.
class FormStep final : public QUndoCommand {
public:
    FormStep(FormHistory& history, const QString& name, InputForm before, InputForm after,
             int mergeId)
        : QUndoCommand(name),
          m_history(history),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_mergeId(mergeId) {}

    void undo() override { m_history.Apply(m_before); }
    void redo() override {
        if (m_shown) {
            m_shown = false;
            return;
        }
        m_history.Apply(m_after);
    }
    int id() const override { return m_mergeId; }
    // The stack merges only steps of the same id, the newer one into the one on top.
    bool mergeWith(const QUndoCommand* other) override {
        m_after = static_cast<const FormStep*>(other)->m_after;
        // Typed and taken back: no step is left.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    FormHistory& m_history;
    InputForm m_before;
    InputForm m_after;
    int m_mergeId;
    bool m_shown = true;
};

FormHistory::FormHistory(std::function<InputForm()> read,
                         std::function<void(const InputForm&)> show, QObject* parent)
    : QObject(parent), m_read(std::move(read)), m_show(std::move(show)) {}

// The steps refer to the history: they go first.
FormHistory::~FormHistory() { m_stack.clear(); }

void FormHistory::FormEdited() {
    if (!m_started || m_recording > 0 || m_applying) return;
    InputForm after = m_read();
    if (after == m_current) return;
    const FormChange change = DescribeFormChange(m_current, after);
    InputForm before = std::exchange(m_current, after);
    m_stack.push(
        new FormStep(*this, change.name, std::move(before), std::move(after), change.mergeId));
}

void FormHistory::Record(const QString& name, const std::function<void()>& change) {
    if (!m_started || m_recording > 0 || m_applying) {
        change();
        return;
    }
    // Read anew rather than taken from the last step: the step brings back what the controls
    // showed, whatever reached them unrecorded.
    const InputForm before = m_read();
    {
        const RecordingScope scope(m_recording);
        change();
    }
    PushFormStep(name, before, m_read());
}

void FormHistory::PushFormStep(const QString& name, const InputForm& before, const InputForm& after,
                               int mergeId) {
    m_current = after;
    if (!m_started || before == after) return;
    m_stack.push(new FormStep(*this, name, before, after, mergeId));
}

void FormHistory::Reset(const std::function<void()>& change) {
    if (change) {
        const RecordingScope scope(m_recording);
        change();
    }
    m_stack.clear();
    m_current = m_read();
    m_started = true;
}

void FormHistory::Apply(const InputForm& form) {
    m_applying = true;
    m_show(form);
    m_applying = false;
    m_current = m_read();
}

}  // namespace torvanel
