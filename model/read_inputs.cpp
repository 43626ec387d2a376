/*
 * Reads the input form into the beam model and edits the form's sections and nodes. ReadInputs
 * pulls the controls into the form, replaces what it cannot accept with defaults, fills the model
 * in SI units and pushes the normalised texts back; CheckInputs reports verdicts by the same tests
 * and leaves the form as it was. The editing functions go through a few insert and erase helpers,
 * which must be called in pairs because a shaft has one node more than it has sections. Diameters
 * are settled before the extended options, and those before the supports, since each step uses the
 * result of the one before.
 */
#include "model/read_inputs.h"

#include <algorithm>
#include <cmath>

#include "model/bearings.h"
#include "model/field_text.h"
#include "model/number_text.h"
#include "model/read_model_options.h"

namespace torvanel {

// A length or diameter in millimetres is plausible above 0.01 mm. Infinity is not: it would
// only turn every result into "nan".
bool AcceptElementValue(double v) { return v > 0.01 && !std::isinf(v); }

// Added masses and inertias may be zero, never negative or infinite.
bool AcceptNodeValue(double v) { return !(v < 0.0) && !std::isinf(v); }

// Only the sum of the weights counts, not where along the beam the supports sit. An empty choice
// scores 0 and does not hold.
bool SupportsHoldBeam(std::span<const int> choice) {
    int constraintScore = 0;
    for (const int c : choice) constraintScore += supportWeight(c);
    return constraintScore >= 2;
}

namespace {

double Identity(double v) { return v; }
// Has to stay the inverse of MToMm, because ReadFieldText converts the stored value back to write
// the field: "250" becomes 0.25 m and returns as "250.00".
double MmToM(double v) { return 0.001 * v; }
double MToMm(double v) { return 1000 * v; }

// The fallback is in metres already and is not converted. A typed "0.005" is rejected, so the
// value becomes the fallback and the text shows that fallback in millimetres.
void ReadElementField(std::string& text, double& value, double fallback) {
    ReadFieldText(text, value, fallback, AcceptElementValue, MmToM, MToMm, ShortestText);
}

// An empty field reads as 0, which is accepted here, so it gives 0 and "0.00" rather than the
// fallback.
void ReadNodeField(std::string& text, double& value, double fallback) {
    ReadFieldText(text, value, fallback, AcceptNodeValue, Identity, Identity, ShortestText);
}

}  // namespace

// The form's lists must already have their final size, since the texts are written by index. The
// model's defaults are set first because the texts are printed from them, converted from metres to
// millimetres for lengths and diameters. The extended options are not touched.
void SetStartupValues(BeamModel& model, InputForm& form) {
    const int sections = SectionCount(form);
    SetStartupDefaults(model, sections);
    for (int i = 0; i < sections; ++i) {
        form.m_lengthText[i] = FormatFixed(1000 * model.defaultLength[i], 7, 2);
        form.m_diameterText[i] = FormatFixed(1000 * model.defaultDiameter[i], 7, 2);
    }
    form.m_supportChoice = DefaultSupportChoice(sections);
    for (int j = 0; j <= sections; ++j) {
        form.m_massText[j] = FormatFixed(model.defaultNodeMass[j], 7, 2);
        form.m_inertiaText[j] = FormatFixed(model.defaultNodeInertia[j], 7, 2);
    }
}

// Resizing comes first because SetStartupValues takes the section count from the form. A count
// outside the permitted range is clamped there.
InputForm StartupForm(int sections) {
    InputForm form;
    ResizeSections(form, sections);
    BeamModel model;
    SetStartupValues(model, form);
    return form;
}

namespace {

// The start-up texts of one section's and one node's fields, as SetStartupValues writes them.
struct SectionEntries {
    std::string length;
    std::string diameter;
    std::string bore;
};
struct NodeEntries {
    int support = static_cast<int>(SupportType::Free);
    std::string mass;
    std::string inertia;
    std::string radialStiffness;
    std::string tiltingStiffness;
    std::string polarInertia;
};

// The bore comes from freshly constructed options, so a changed default there carries over to new
// sections.
SectionEntries StartupSection() {
    const ModelOptions options;
    return {FormatFixed(100.0, 7, 2), FormatFixed(20.0, 7, 2), options.boreText.front()};
}

// The values must follow the field order of NodeEntries: five of them are strings, so a swapped
// pair would still compile and fill the wrong fields.
NodeEntries StartupNode() {
    const ModelOptions options;
    return {static_cast<int>(SupportType::Free),   FormatFixed(0.0, 7, 2),
            FormatFixed(0.0, 7, 2),                options.radialStiffnessText.front(),
            options.tiltingStiffnessText.front(), options.polarInertiaText.front()};
}

// Returns copies, so the entries stay valid while the lists they came from grow and move their
// storage.
SectionEntries SectionAt(const InputForm& form, std::size_t i) {
    return {form.m_lengthText[i], form.m_diameterText[i], form.m_modelOptions.boreText[i]};
}

// An index equal to the section count appends. This touches the section lists only; the caller
// must also insert a node to keep the lists in step.
void InsertSectionAt(InputForm& form, std::size_t i, const SectionEntries& entries) {
    const auto at = static_cast<std::ptrdiff_t>(i);
    form.m_lengthText.insert(form.m_lengthText.begin() + at, entries.length);
    form.m_diameterText.insert(form.m_diameterText.begin() + at, entries.diameter);
    auto& bore = form.m_modelOptions.boreText;
    bore.insert(bore.begin() + at, entries.bore);
}

void EraseSectionAt(InputForm& form, std::size_t i) {
    const auto at = static_cast<std::ptrdiff_t>(i);
    form.m_lengthText.erase(form.m_lengthText.begin() + at);
    form.m_diameterText.erase(form.m_diameterText.begin() + at);
    auto& bore = form.m_modelOptions.boreText;
    bore.erase(bore.begin() + at);
}

void InsertNodeAt(InputForm& form, std::size_t j, const NodeEntries& entries) {
    const auto at = static_cast<std::ptrdiff_t>(j);
    ModelOptions& options = form.m_modelOptions;
    form.m_supportChoice.insert(form.m_supportChoice.begin() + at, entries.support);
    form.m_massText.insert(form.m_massText.begin() + at, entries.mass);
    form.m_inertiaText.insert(form.m_inertiaText.begin() + at, entries.inertia);
    options.radialStiffnessText.insert(options.radialStiffnessText.begin() + at,
                                       entries.radialStiffness);
    options.tiltingStiffnessText.insert(options.tiltingStiffnessText.begin() + at,
                                        entries.tiltingStiffness);
    options.polarInertiaText.insert(options.polarInertiaText.begin() + at, entries.polarInertia);
    // Bearings and loads stay on their nodes (counted from 1); the new node has none.
    ForEachNodeNamedList(options, [j](auto& list) {
        // Index j is node j + 1 counted from 1, so entries at or behind the insertion point have a
        // number above j. Inserting at j = 2 moves a bearing from node 3 to 4 and leaves one at
        // node 2 alone.
        for (auto& entry : list) {
            if (entry.node > static_cast<int>(j)) ++entry.node;
        }
    });
}

void EraseNodeAt(InputForm& form, std::size_t j) {
    const auto at = static_cast<std::ptrdiff_t>(j);
    ModelOptions& options = form.m_modelOptions;
    form.m_supportChoice.erase(form.m_supportChoice.begin() + at);
    form.m_massText.erase(form.m_massText.begin() + at);
    form.m_inertiaText.erase(form.m_inertiaText.begin() + at);
    options.radialStiffnessText.erase(options.radialStiffnessText.begin() + at);
    options.tiltingStiffnessText.erase(options.tiltingStiffnessText.begin() + at);
    options.polarInertiaText.erase(options.polarInertiaText.begin() + at);
    // The node's bearing and load go with it; the others stay on their nodes (counted from 1).
    const int node = static_cast<int>(j) + 1;
    // Removal has to come before renumbering. When node 3 goes, its entries are erased and those
    // of node 4 become 3; in the other order the renumbered ones would be erased as well.
    ForEachNodeNamedList(options, [node](auto& list) {
        std::erase_if(list, [node](const auto& entry) { return entry.node == node; });
        for (auto& entry : list) {
            if (entry.node > node) --entry.node;
        }
    });
}

}  // namespace

// Grows and shrinks at the end of the shaft only, so the remaining sections keep their entries.
// Going from 10 to 12 sections appends two sections and nodes 12 and 13. Shrinking also drops the
// bearings and loads of the removed nodes.
void ResizeSections(InputForm& form, int sections) {
    const int count = std::clamp(sections, minSections, maxSections);
    while (SectionCount(form) > count) {
        EraseSectionAt(form, form.m_lengthText.size() - 1);
        EraseNodeAt(form, form.m_supportChoice.size() - 1);
    }
    while (SectionCount(form) < count) {
        InsertSectionAt(form, form.m_lengthText.size(), StartupSection());
        InsertNodeAt(form, form.m_supportChoice.size(), StartupNode());
    }
}

// Duplicates the section at `index` and returns false with the form unchanged if the index is out
// of range or the shaft is full. The copy has the same texts as its source, so both values of
// `before` lead to the same lists, and the new node goes to i + 1 either way.
bool InsertSection(InputForm& form, int index, bool before) {
    const int sections = SectionCount(form);
    if (sections >= maxSections || index < 0 || index >= sections) return false;
    const auto i = static_cast<std::size_t>(index);
    InsertSectionAt(form, before ? i : i + 1, SectionAt(form, i));
    // The new node lies between the section and its copy.
    InsertNodeAt(form, i + 1, StartupNode());
    return true;
}

// Refuses, without changing the form, an index out of range or a shaft already at minSections.
bool DeleteSection(InputForm& form, int index) {
    const int sections = SectionCount(form);
    if (sections <= minSections || index < 0 || index >= sections) return false;
    const auto i = static_cast<std::size_t>(index);
    EraseSectionAt(form, i);
    // A section normally takes its right-hand node with it. The last one takes its left-hand node
    // instead, so the end node keeps its support, masses and bearing: of 10 sections, deleting
    // index 9 removes node index 9, and the end node moves from index 10 to 9.
    EraseNodeAt(form, index == sections - 1 ? i : i + 1);
    return true;
}

// Gives the diameters ReadInputs would store, in metres, without rewriting the form. Entries past
// the section count stay 0.
std::array<double, maxSections> DiametersInUse(const InputForm& form) {
    BeamModel model;
    const int sections = SectionCount(form);
    SetStartupDefaults(model, sections);
    std::array<double, maxSections> diameter{};
    for (int i = 0; i < sections; ++i) {
        const double v = ReadNumber(form.m_diameterText[i]);
        diameter[i] = AcceptElementValue(v) ? MmToM(v) : model.defaultDiameter[i];
    }
    return diameter;
}

// Plain beams are judged by support weights alone. Once an extended option is in use, springs
// count too, and bearings if there are any.
bool SupportsHold(std::span<const int> choice, const ExtendedModel& extended,
                  const std::vector<BearingText>& bearings) {
    if (!extended.inUse) return SupportsHoldBeam(choice);
    if (bearings.empty())
        return SupportsHoldShaft(choice, extended.radialStiffness, extended.tiltingStiffness);
    // ReadBearings rewrites the texts it is given, so it works on a copy. The choice has one entry
    // per node and so supplies the node count.
    std::vector<BearingText> texts = bearings;
    BearingModel model;
    ReadBearings(texts, static_cast<int>(choice.size()), model);
    return SupportsHoldShaftWithBearings(choice, extended.radialStiffness,
                                         extended.tiltingStiffness, model);
}

// Sizes its lists from the section count, with one more entry for the nodes, and gives a single
// verdict for all supports, as they are replaced only as a whole.
InputAcceptance CheckInputs(const InputForm& form) {
    InputAcceptance accepted;
    const std::size_t sections = form.m_lengthText.size();
    accepted.length.resize(sections);
    accepted.diameter.resize(sections);
    accepted.mass.resize(sections + 1);
    accepted.inertia.resize(sections + 1);
    for (std::size_t i = 0; i < sections; ++i) {
        accepted.length[i] = AcceptElementValue(ReadNumber(form.m_lengthText[i]));
        accepted.diameter[i] = AcceptElementValue(ReadNumber(form.m_diameterText[i]));
    }
    // Reading the options normalises them in place, hence the copy. It has to happen before the
    // support verdict, which depends on whether any option is in use.
    ModelOptions options = form.m_modelOptions;
    ExtendedModel extended;
    ReadModelOptions(options, DiametersInUse(form), extended);
    accepted.supports = SupportsHold(form.m_supportChoice, extended, options.bearings);
    for (std::size_t j = 0; j <= sections; ++j) {
        accepted.mass[j] = AcceptNodeValue(ReadNumber(form.m_massText[j]));
        accepted.inertia[j] = AcceptNodeValue(ReadNumber(form.m_inertiaText[j]));
    }
    return accepted;
}

// Rejected entries do not stop the read: each takes its default, and the user sees the replacement
// once the controls are updated at the end.
void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model, ExtendedModel& extended) {
    // 1. Controls into the members.
    host.UpdateData(true);

    // A design of another count of sections brings that count's defaults.
    const int sections = SectionCount(form);
    // The defaults must match the new count before any field is read, because a rejected field
    // takes its fallback from them by index.
    if (sections != model.elementCount) {
        SetStartupDefaults(model, sections);
        model.dofCount = 2 * model.nodeCount;  // step 2 counted those of the previous design
    }

    // 2.-3. Lengths, then diameters, millimetres to metres.
    for (int i = 0; i < sections; ++i) {
        ReadElementField(form.m_lengthText[i], model.elementLength[i], model.defaultLength[i]);
    }
    for (int i = 0; i < sections; ++i) {
        ReadElementField(form.m_diameterText[i], model.elementDiameter[i],
                         model.defaultDiameter[i]);
    }

    // 4. The extended options, whose bores need the diameters just read; whether any is in use
    // decides the support rule.
    ReadModelOptions(form.m_modelOptions, model.elementDiameter, extended);

    // 5. Supports that cannot hold the beam are replaced as a whole, not node by node.
    if (!SupportsHold(form.m_supportChoice, extended, form.m_modelOptions.bearings))
        form.m_supportChoice = DefaultSupportChoice(sections);
    // Copied after the possible replacement, so the model and the form hold the same supports.
    for (int j = 0; j <= sections; ++j) model.supportType[j] = form.m_supportChoice[j];

    // 6.-7. Added masses, then inertias, unchanged units.
    for (int j = 0; j <= sections; ++j) {
        ReadNodeField(form.m_massText[j], model.nodeMass[j], model.defaultNodeMass[j]);
    }
    for (int j = 0; j <= sections; ++j) {
        ReadNodeField(form.m_inertiaText[j], model.nodeInertia[j], model.defaultNodeInertia[j]);
    }

    // 8. Normalised texts and choices back into the controls.
    host.UpdateData(false);
}

// For callers that need only the beam model: the form's options are still read and normalised, but
// their SI values are discarded.
void ReadInputs(FormExchange& host, InputForm& form, BeamModel& model) {
    ExtendedModel extended;
    ReadInputs(host, form, model, extended);
}

}  // namespace torvanel
