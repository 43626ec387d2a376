/*
 * Builds the dialog for the extended shaft options and moves them between a ModelOptions value and
 * the controls. SetOptions fills the controls, options() reads them back as typed, and OK and the
 * apply button emit that value through `applied`. The numbers are not judged on the way out: the
 * receiver's verdicts come back through MarkReplaced, which needs the controls to hold the
 * replaced values already. Two flags, m_showingMaterial and m_marking, keep changes made by the
 * dialog itself from being handled as edits. ExtendedModelNotice stands apart from the dialog and
 * puts the options that differ from the defaults into one sentence.
 */
#include "app/model_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/disc_dialog.h"
#include "app/form_scaling.h"
#include "app/input_markers.h"
#include "model/material_presets.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/read_model_options.h"
#include "render/extended_page.h"

namespace torvanel {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The preset whose values the three texts read as, -1 for none.
int PresetIndexOf(const std::string& youngsModulusText, const std::string& densityText,
                  const std::string& poissonRatioText) {
    // The texts are compared as numbers, so "0.3" and "0.30" name the same preset and spelling
    // does not matter.
    const double e = ReadNumber(youngsModulusText);
    const double rho = ReadNumber(densityText);
    const double nu = ReadNumber(poissonRatioText);
    for (std::size_t k = 0; k < materialPresets.size(); ++k) {
        const MaterialPreset& p = materialPresets[k];
        // All three values must be equal exactly; one that is off makes the material a free one.
        // If two presets had the same values, the first in the list would be named.
        if (p.youngsModulusNPerMm2 == e && p.densityKgPerM3 == rho && p.poissonRatio == nu) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Compares whole names exactly. SetOptions uses it to keep a preset's name from becoming the name
// of a free material.
bool IsPresetName(const std::string& name) {
    return std::any_of(materialPresets.begin(), materialPresets.end(),
                       [&name](const MaterialPreset& p) { return p.name == name; });
}

// "3", "1 und 11", "2, 3 und 5".
// "Bohrung in Element 3", "Federn an Knoten 1 und 11", "Bohrungen in Element 21-80": what stands
// where, by number from 1, as the page names it.
QString Places(const char* one, const char* many, const char* where,
               const std::vector<int>& numbers) {
    // Callers test for an empty list first, since it would take the plural with no place to name.
    // The numbers must already count from 1.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(numbers.size() == 1 ? one : many), QString::fromUtf8(where),
             Utf8(NumberList(numbers)));
}

QString Trimmed(const std::string& text) { return Utf8(text).trimmed(); }

// A field's text in the tables, right-aligned as numbers are.
QTableWidgetItem* TextItem(const std::string& text) {
    // The item is created without an owner; setItem hands it to the table, which deletes it when
    // the cell gets another item or the table goes.
    auto* item = new QTableWidgetItem(Utf8(text));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

std::string CellText(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    // A cell that was never filled has no item and reads as an empty text.
    return item != nullptr ? item->text().toStdString() : std::string();
}

// A table of `rows` fields per column, rows named "<rowName> 1" …, that Tab leaves at once and
// that a key typed into a cell edits. Compact rows, so that eleven fit an 800 × 600 screen; a
// longer shaft's rows scroll within those eleven.
constexpr int shownRows = 11;

// Sets up both tables alike. Row height, scroll bars and the height limits at the end depend on
// each other, so a change to one has to be carried into the others.
QTableWidget* FieldTable(const char* objectName, int rows, const char* rowName,
                         const QStringList& columns, QWidget* parent) {
    auto* table = new QTableWidget(rows, static_cast<int>(columns.size()), parent);
    table->setObjectName(QString::fromLatin1(objectName));
    table->setHorizontalHeaderLabels(columns);
    QStringList rowLabels;
    for (int r = 1; r <= rows; ++r) rowLabels << QStringLiteral("%1 %2").arg(Utf8(rowName)).arg(r);
    table->setVerticalHeaderLabels(rowLabels);
    // Without this Tab would walk through every cell before it reached the next control.
    table->setTabKeyNavigation(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single-item table ignores a click on a row's header ("Knoten 11"); the row it names
    // becomes the current one, as a helper working on "the chosen node" expects.
    QObject::connect(
        table->verticalHeader(), &QHeaderView::sectionPressed, table,
        [table](int row) { table->setCurrentCell(row, std::max(table->currentColumn(), 0)); });
    table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Fixed rows keep the height computed below valid: it multiplies one row size by the number of
    // rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 5);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The columns fit their contents and the table's size hint follows them, so the width needs no
    // scrolling.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ten sections make tables of ten and eleven rows, both without a bar; from the twelfth row on
    // the bar is always there, so it takes its width from the start.
    table->setVerticalScrollBarPolicy(rows > shownRows ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Every row whole under a header of two lines, which the table's own size hint leaves out.
    const int height = table->horizontalHeader()->sizeHint().height() +
                       std::min(rows, shownRows) * table->verticalHeader()->defaultSectionSize() +
                       2 * table->frameWidth();
    // With a font 15 pixels high a row is 20, so eleven rows need 220 pixels plus the header and
    // the frame on both sides.
    table->setMinimumHeight(height);
    // A long table is pinned to exactly eleven rows. A short one gets no upper limit, since it has
    // no hidden rows.
    if (rows > shownRows) table->setMaximumHeight(height);
    return table;
}

// The ampersand in the text marks the key that moves the focus to `buddy`, which must therefore
// exist before its label.
QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Collects one phrase for each group of options that departs from the defaults, in a fixed order,
// and joins them with commas. Numeric texts are compared by value, so one that is only written
// differently does not bring up the notice.
QString ExtendedModelNotice(const ModelOptions& options) {
    // A default-constructed value is the reference for everything below, including the number of
    // sections.
    const ModelOptions original;
    QStringList parts;
    // Every count but ten takes the extended model, even with every option at its default.
    if (const std::size_t sections = options.boreText.size(); sections != original.boreText.size()) {
        parts << (sections == 1 ? QStringLiteral("1 Wellenabschnitt")
                                : QStringLiteral("%1 Wellenabschnitte").arg(sections));
    }
    if (options.theory == BeamTheory::Timoshenko) parts << QStringLiteral("Timoshenko");
    const auto differs = [](const std::string& text, const std::string& originalText) {
        return ReadNumber(text) != ReadNumber(originalText);
    };
    // One differing value is enough to name the material. The name comes from the three values,
    // not from options.materialName, which may not fit them.
    if (differs(options.youngsModulusText, original.youngsModulusText) ||
        differs(options.densityText, original.densityText) ||
        differs(options.poissonRatioText, original.poissonRatioText)) {
        const int preset =
            PresetIndexOf(options.youngsModulusText, options.densityText, options.poissonRatioText);
        parts << (preset >= 0
                      ? Utf8(materialPresets[static_cast<std::size_t>(preset)].name)
                      : QString::fromUtf8("E %1 N/mm², ρ %2 kg/m³, ν %3")
                            .arg(Trimmed(options.youngsModulusText), Trimmed(options.densityText),
                                 Trimmed(options.poissonRatioText)));
    }
    if (options.subdivision != original.subdivision) {
        parts << QStringLiteral("%1 Teilelemente").arg(options.subdivision);
    }
    if (options.modes != original.modes) {
        parts << (options.modes == 1 ? QStringLiteral("1 Eigenform")
                                     : QStringLiteral("%1 Eigenformen").arg(options.modes));
    }
    // Positions are turned into numbers from 1 here, as the form counts elements and nodes.
    std::vector<int> bores;
    for (std::size_t i = 0; i < options.boreText.size(); ++i) {
        if (ReadNumber(options.boreText[i]) != 0.0) bores.push_back(static_cast<int>(i) + 1);
    }
    // A bore in every element gets its own phrase instead of a full list. With a single section
    // one bore already meets this.
    if (bores.size() == options.boreText.size()) {
        parts << QStringLiteral("Bohrungen in allen Elementen");
    } else if (!bores.empty()) {
        parts << Places("Bohrung", "Bohrungen", "in Element", bores);
    }
    std::vector<int> springs;
    for (std::size_t j = 0; j < options.radialStiffnessText.size(); ++j) {
        // A node with both a radial and a tilting stiffness is listed once.
        if (ReadNumber(options.radialStiffnessText[j]) != 0.0 ||
            ReadNumber(options.tiltingStiffnessText[j]) != 0.0) {
            springs.push_back(static_cast<int>(j) + 1);
        }
    }
    if (!springs.empty()) parts << Places("Feder", "Federn", "an Knoten", springs);
    std::vector<int> discs;
    for (std::size_t j = 0; j < options.polarInertiaText.size(); ++j) {
        if (ReadNumber(options.polarInertiaText[j]) != 0.0) discs.push_back(static_cast<int>(j) + 1);
    }
    if (!discs.empty()) {
        parts << Places("polares Trägheitsmoment", "polare Trägheitsmomente", "an Knoten", discs);
    }
    // An empty text means that nothing departs from the defaults, so the prefix must not be added.
    if (parts.isEmpty()) return {};
    return QStringLiteral("Erweitertes Wellenmodell: ") + parts.join(QStringLiteral(", "));
}

// Creates the controls, lays them out, connects them and only then fills them, because the size at
// the end is taken from the filled contents. The number of bore texts in `options` fixes the
// number of table rows for the dialog's whole life.
ModelDialog::ModelDialog(const ModelOptions& options, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Wellenmodell"));
    setObjectName(QStringLiteral("modelDialog"));
    // Has no parent yet; the scroll area takes ownership in setWidget.
    auto* content = new QWidget;

    // 1. The theory.
    auto* theoryBox = new QGroupBox(QStringLiteral("Balkentheorie"), content);
    auto* eulerBernoulli = new QRadioButton(QString::fromUtf8("&Euler–Bernoulli"), theoryBox);
    eulerBernoulli->setObjectName(QStringLiteral("eulerBernoulliRadio"));
    auto* timoshenko = new QRadioButton(
        QString::fromUtf8("&Timoshenko mit Schubverformung und Drehträgheit"), theoryBox);
    timoshenko->setObjectName(QStringLiteral("timoshenkoRadio"));
    m_theory = new QButtonGroup(this);
    // The ids are the enum's own values, so options() can compare checkedId with them and
    // SetOptions can find the button by them.
    m_theory->addButton(eulerBernoulli, static_cast<int>(BeamTheory::EulerBernoulli));
    m_theory->addButton(timoshenko, static_cast<int>(BeamTheory::Timoshenko));
    auto* theoryLayout = new QVBoxLayout(theoryBox);
    theoryLayout->addWidget(eulerBernoulli);
    theoryLayout->addWidget(timoshenko);

    // 2. Mesh and modes.
    auto* meshBox = new QGroupBox(QStringLiteral("Netz und Eigenformen"), content);
    m_subdivisionBox = new QSpinBox(meshBox);
    m_subdivisionBox->setObjectName(QStringLiteral("subdivisionBox"));
    // Within the finite elements a design may have in all.
    m_subdivisionBox->setRange(minSubdivision, MaxSubdivision(options.boreText.size()));
    m_modesBox = new QSpinBox(meshBox);
    m_modesBox->setObjectName(QStringLiteral("modesBox"));
    // The spin box clamps what SetOptions passes in, so the value read back lies within the range
    // and MarkReplaced has nothing to mark here.
    m_modesBox->setRange(minModes, maxModes);
    auto* meshLayout = new QFormLayout(meshBox);
    meshLayout->addRow(BuddyLabel("Teilelemente je E&lement:", m_subdivisionBox, meshBox),
                       m_subdivisionBox);
    meshLayout->addRow(BuddyLabel("Anzahl der Eigen&formen:", m_modesBox, meshBox), m_modesBox);

    // 3. The material: a preset or free values.
    auto* materialBox = new QGroupBox(QStringLiteral("Werkstoff"), content);
    m_materialBox = new QComboBox(materialBox);
    m_materialBox->setObjectName(QStringLiteral("materialBox"));
    // Entries are added in the order of materialPresets, so an index in the box is also an index
    // into the array. The handlers rely on this.
    for (const MaterialPreset& p : materialPresets) m_materialBox->addItem(Utf8(p.name));
    // The free material comes last, at index materialPresets.size(); options() and
    // OnMaterialEdited recognise it by that position.
    m_materialBox->addItem(Utf8(customMaterialName));
    const auto field = [materialBox](const char* name) {
        auto* edit = new QLineEdit(materialBox);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    m_youngsModulusEdit = field("youngsModulusEdit");
    m_densityEdit = field("densityEdit");
    m_poissonRatioEdit = field("poissonRatioEdit");
    auto* materialLayout = new QFormLayout(materialBox);
    materialLayout->addRow(BuddyLabel("&Werkstoff:", m_materialBox, materialBox), m_materialBox);
    materialLayout->addRow(BuddyLabel("E-&Modul [N/mm²]:", m_youngsModulusEdit, materialBox),
                           m_youngsModulusEdit);
    materialLayout->addRow(BuddyLabel("D&ichte [kg/m³]:", m_densityEdit, materialBox),
                           m_densityEdit);
    materialLayout->addRow(BuddyLabel("&Querkontraktionszahl:", m_poissonRatioEdit, materialBox),
                           m_poissonRatioEdit);

    // 4. Bores per element and springs per node, numbered as on the main form.
    const int sections = static_cast<int>(options.boreText.size());
    // One place per node, and a shaft has one node more than elements: ten sections make eleven.
    m_placedDiscs.resize(static_cast<std::size_t>(sections) + 1);
    m_boreTable = FieldTable("boreTable", sections, "Element",
                             {QString::fromUtf8("Innendurch-\nmesser [mm]")}, content);
    m_stiffnessTable =
        FieldTable("stiffnessTable", sections + 1, "Knoten",
                   {QString::fromUtf8("Radial\n[N/mm]"), QString::fromUtf8("Kippen\n[N·m/rad]"),
                    QString::fromUtf8("Polares Massenträg-\nheitsmoment [kg·m²]")},
                   content);
    // A child of the dialog, not of the scrolled content: it sits in the button row and stays
    // visible while the content scrolls.
    auto* discButton = new QPushButton(QString::fromUtf8("Sc&heibe..."), this);
    discButton->setObjectName(QStringLiteral("discButton"));
    discButton->setToolTip(QString::fromUtf8(
        "Masse, Massenträgheitsmoment und polares Massenträgheitsmoment des gewählten Knotens "
        "aus den Maßen einer Scheibe"));
    auto* boreBox = new QVBoxLayout;
    boreBox->addWidget(BuddyLabel("B&ohrungen:", m_boreTable, content));
    boreBox->addWidget(m_boreTable);
    boreBox->addStretch(1);
    auto* springBox = new QVBoxLayout;
    springBox->addWidget(BuddyLabel(
        "Elastische La&ger (Federsteifigkeiten) und Scheiben:", m_stiffnessTable, content));
    springBox->addWidget(m_stiffnessTable);
    springBox->addStretch(1);

    // 5. Laid out in two rows of two; the whole inside a scroll area, for a screen even smaller
    // than the one it is made for.
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(theoryBox);
    leftColumn->addWidget(meshBox);
    leftColumn->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addLayout(leftColumn);
    upper->addWidget(materialBox, 1, Qt::AlignTop);
    auto* lower = new QHBoxLayout;
    lower->addLayout(boreBox);
    lower->addLayout(springBox);
    lower->addStretch(1);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(upper);
    contentLayout->addLayout(lower);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("modelScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the controls in it take the focus, not the area
    // Lets the content widen with the dialog; it scrolls only where the window is smaller than the
    // content needs.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // 6. The commands: Enter is OK, Escape cancels; "Standard" only fills the controls.
    const auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* standard = button("&Standard", "standardButton");
    QPushButton* ok = button("OK", "okButton");
    QPushButton* cancel = button("Abbrechen", "cancelButton");
    QPushButton* apply = button("Ü&bernehmen", "applyButton");
    // Makes Enter trigger OK from the text fields too, where no button has the focus.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(discButton);
    buttons->addWidget(standard);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // 7. Tab order: from the theory down the left column, through the material, the two
    // tables, then the buttons.
    QWidget* order[] = {eulerBernoulli,
                        timoshenko,
                        m_subdivisionBox,
                        m_modesBox,
                        m_materialBox,
                        m_youngsModulusEdit,
                        m_densityEdit,
                        m_poissonRatioEdit,
                        m_boreTable,
                        m_stiffnessTable,
                        discButton,
                        standard,
                        ok,
                        cancel,
                        apply};
    // Each call puts one widget right behind the previous one, so the pairs must be linked from
    // front to back to form a single chain.
    for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);

    // `activated` reports only a choice by the user. OnMaterialEdited can therefore move the list
    // by code without the preset's values being written over what was typed.
    connect(m_materialBox, &QComboBox::activated, this, &ModelDialog::OnMaterialChosen);
    for (QLineEdit* edit : {m_youngsModulusEdit, m_densityEdit, m_poissonRatioEdit}) {
        // textEdited fires for typing but not for setText, which is why SetOptions calls
        // OnMaterialEdited itself.
        connect(edit, &QLineEdit::textEdited, this, &ModelDialog::OnMaterialEdited);
    }
    for (QLineEdit* edit : {m_youngsModulusEdit, m_densityEdit, m_poissonRatioEdit}) {
        // textChanged also covers texts set by code, so choosing a preset clears the marks on the
        // three fields as typing does.
        connect(edit, &QLineEdit::textChanged, this, [edit] { UnmarkReplaced(edit); });
    }
    for (QTableWidget* table : {m_boreTable, m_stiffnessTable}) {
        connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            // A change of colour, tooltip or data also counts as an item change. Without the flag
            // MarkCell would set off the removal of the mark it is just setting.
            if (!m_marking) UnmarkCell(item);
        });
    }
    connect(discButton, &QPushButton::clicked, this, &ModelDialog::OnDisc);
    connect(standard, &QPushButton::clicked, this, &ModelDialog::RestoreDefaults);
    // The dialog stays open after applying, so the receiver can fill in the values used and mark
    // them.
    connect(apply, &QPushButton::clicked, this, [this] { emit applied(this->options()); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // Emitted before accept, so a directly connected receiver has the options before the
        // dialog reports that it is finished.
        emit applied(this->options());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    SetOptions(options);

    // As large as the whole content wants (a scroll area alone would ask for less), within the
    // screen: KeepWithinScreen leaves room for the frame and centres the dialog.
    const QMargins margins = layout->contentsMargins();
    // Asked for only after SetOptions, because the table columns take their width from the texts
    // in them.
    const QSize inner = content->sizeHint();
    // The wider of content and button row decides: 700 and 500 pixels give 700 plus the margins.
    // Heights add up, with the layout's spacing between the two.
    resize(std::max(inner.width(), buttons->sizeHint().width()) + margins.left() + margins.right(),
           inner.height() + layout->spacing() + buttons->sizeHint().height() + margins.top() +
               margins.bottom());
    KeepWithinScreen(*this);
    eulerBernoulli->setFocus();
}

ModelDialog::~ModelDialog() = default;

ModelOptions ModelDialog::options() const {
    // Starting from the startup options for the same number of sections gives every list its right
    // length, and anything without a control here keeps its default.
    ModelOptions o = StartupForm(m_boreTable->rowCount()).m_modelOptions;
    o.theory = m_theory->checkedId() == static_cast<int>(BeamTheory::Timoshenko)
                   ? BeamTheory::Timoshenko
                   : BeamTheory::EulerBernoulli;
    const int material = m_materialBox->currentIndex();
    // An index below the number of presets names that preset; the last entry gives back the custom
    // name remembered by SetOptions, so a free material's own name survives the dialog.
    o.materialName = material < static_cast<int>(materialPresets.size())
                         ? std::string(materialPresets[static_cast<std::size_t>(material)].name)
                         : m_customName;
    // Handed over exactly as typed, unreadable or out of range though they may be; the acceptance
    // rules are applied by whoever receives them.
    o.youngsModulusText = m_youngsModulusEdit->text().toStdString();
    o.densityText = m_densityEdit->text().toStdString();
    o.poissonRatioText = m_poissonRatioEdit->text().toStdString();
    for (std::size_t i = 0; i < o.boreText.size(); ++i) {
        o.boreText[i] = CellText(*m_boreTable, static_cast<int>(i), 0);
    }
    // The three columns of a row belong to the same node, so one index serves all three lists.
    for (std::size_t j = 0; j < o.radialStiffnessText.size(); ++j) {
        o.radialStiffnessText[j] = CellText(*m_stiffnessTable, static_cast<int>(j), 0);
        o.tiltingStiffnessText[j] = CellText(*m_stiffnessTable, static_cast<int>(j), 1);
        o.polarInertiaText[j] = CellText(*m_stiffnessTable, static_cast<int>(j), 2);
    }
    o.subdivision = m_subdivisionBox->value();
    o.modes = m_modesBox->value();
    return o;
}

// Fills every control but sends nothing. `options` must have the number of sections the dialog was
// built with, since the tables get no new rows. Remembered discs are left as they are.
void ModelDialog::SetOptions(const ModelOptions& options) {
    m_theory
        ->button(options.theory == BeamTheory::Timoshenko
                     ? static_cast<int>(BeamTheory::Timoshenko)
                     : static_cast<int>(BeamTheory::EulerBernoulli))
        ->setChecked(true);
    // A preset's name is not kept as a custom one: if its values were then changed, the free
    // material would go on carrying the preset's name.
    m_customName =
        IsPresetName(options.materialName) ? std::string(customMaterialName) : options.materialName;
    // While the flag is up OnMaterialEdited returns at once, so no mix of old and new values is
    // matched against the presets.
    m_showingMaterial = true;
    m_youngsModulusEdit->setText(Utf8(options.youngsModulusText));
    m_densityEdit->setText(Utf8(options.densityText));
    m_poissonRatioEdit->setText(Utf8(options.poissonRatioText));
    // Must be lowered before the direct call below, which would otherwise return without choosing
    // an entry.
    m_showingMaterial = false;
    // The list names the preset whose values the fields hold, whatever name came with them.
    OnMaterialEdited();
    for (std::size_t i = 0; i < options.boreText.size(); ++i) {
        // The new item replaces the old one along with its colour and tooltip, so a mark does not
        // outlast the value it was about.
        m_boreTable->setItem(static_cast<int>(i), 0, TextItem(options.boreText[i]));
    }
    for (std::size_t j = 0; j < options.radialStiffnessText.size(); ++j) {
        m_stiffnessTable->setItem(static_cast<int>(j), 0, TextItem(options.radialStiffnessText[j]));
        m_stiffnessTable->setItem(static_cast<int>(j), 1,
                                  TextItem(options.tiltingStiffnessText[j]));
        m_stiffnessTable->setItem(static_cast<int>(j), 2, TextItem(options.polarInertiaText[j]));
    }
    m_subdivisionBox->setValue(options.subdivision);
    m_modesBox->setValue(options.modes);
}

void ModelDialog::RestoreDefaults() {
    // The row count gives back the number of sections, so the shaft keeps its length and only the
    // options return to their defaults.
    SetOptions(StartupForm(m_boreTable->rowCount()).m_modelOptions);
    // The remembered masses and inertias belong to discs whose polar inertia has just left the
    // table, so they go with it.
    std::fill(m_placedDiscs.begin(), m_placedDiscs.end(), std::nullopt);
}

// Gives the disc helper a density it can work with even while the field holds something unusable:
// a refused entry such as -5 is passed over for the default density, and the field itself is not
// changed.
double ModelDialog::DiscDensity() const {
    const double typed = ReadNumber(m_densityEdit->text().toStdString());
    return AcceptDensity(typed) ? typed : ReadNumber(ModelOptions{}.densityText);
}

void ModelDialog::PlaceDisc(int node, const DiscInertia& disc) {
    // Nodes count from 0 here, unlike in the disc dialog; one outside the table is ignored and
    // nothing is remembered.
    if (node < 0 || node >= m_stiffnessTable->rowCount()) return;
    m_stiffnessTable->setItem(node, 2, TextItem(DiscValueText(disc.polarInertia).toStdString()));
    // The table has a column only for the polar inertia, so the disc's other two values are kept
    // here as texts, one set per node. A second disc on the same node replaces the first.
    m_placedDiscs[static_cast<std::size_t>(node)] =
        DiscTexts{DiscValueText(disc.mass), DiscValueText(disc.diametralInertia)};
}

// The disc helper on the node of the table's current row.
void ModelDialog::OnDisc() {
    // Without a current cell the row is -1, which max turns into the first node. Adding 1 makes it
    // the number shown to the user: row 10 is node 11.
    DiscDialog dialog(DiscDensity(), std::max(m_stiffnessTable->currentRow(), 0) + 1, this,
                      m_stiffnessTable->rowCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // The node is read back from the dialog, not taken from the row passed in, and turned into a
    // row again.
    PlaceDisc(dialog.node() - 1, dialog.disc());
    // The current cell follows the disc, so the user sees where its value went and the next call
    // starts from that node.
    m_stiffnessTable->setCurrentCell(dialog.node() - 1, 2);
}

// `entered` holds the texts as typed and `accepted` the verdict on each. The values used instead
// are read from the controls, so SetOptions with the replaced options has to come first; otherwise
// the tooltips would name the refused text as the default.
void ModelDialog::MarkReplaced(const ModelOptions& entered,
                               const ModelOptionsAcceptance& accepted) {
    const ModelOptions shown = options();
    const auto markEdit = [](QLineEdit* edit, bool kept, const std::string& typed, const char* unit,
                             const char* rule) {
        // An accepted value may still have been read only in part, so the old mark is cleared
        // first and the orange one set where something was left unread.
        if (kept) {
            UnmarkReplaced(edit);
            const QString partly = PartlyReadToolTip(typed);
            if (!partly.isEmpty()) MarkPartlyReadField(edit, partly);
        } else {
            MarkReplacedField(edit,
                              ReplacedTextToolTip(typed, edit->text().toStdString(), unit, rule));
        }
    };
    markEdit(m_youngsModulusEdit, accepted.youngsModulus, entered.youngsModulusText, "N/mm²",
             "ein E-Modul muss aber größer als 0 sein");
    markEdit(m_densityEdit, accepted.density, entered.densityText, "kg/m³",
             "eine Dichte muss aber größer als 0 sein");
    markEdit(m_poissonRatioEdit, accepted.poissonRatio, entered.poissonRatioText, "",
             "eine Querkontraktionszahl muss aber größer als -1 und kleiner als 0.5 sein");
    const auto markCells = [this](QTableWidget& table, int column, const auto& kept,
                                  const auto& typed, const auto& used, const char* unit,
                                  const char* rule) {
        // Verdicts, typed texts and used texts are matched with the rows by index; row 0 is
        // element or node 1.
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const int row = static_cast<int>(k);
            if (kept[k]) {
                // Clearing and marking work on the same item, so a cell that was red turns plain
                // or orange without its text being touched.
                UnmarkCell(table.item(row, column));
                const QString partly = PartlyReadToolTip(typed[k]);
                if (!partly.isEmpty()) {
                    MarkCell(table, row, column, partly, InputMarkers::partlyReadColor);
                }
            } else {
                MarkCell(table, row, column, ReplacedTextToolTip(typed[k], used[k], unit, rule),
                         InputMarkers::replacedColor);
            }
        }
    };
    // The rule also involves the element's diameter, which this dialog does not hold; the verdict
    // therefore has to come from outside.
    markCells(*m_boreTable, 0, accepted.bore, entered.boreText, shown.boreText, "mm",
              "eine Bohrung darf aber nicht negativ sein und muss kleiner als der Durchmesser "
              "sein");
    markCells(*m_stiffnessTable, 0, accepted.radialStiffness, entered.radialStiffnessText,
              shown.radialStiffnessText, "N/mm",
              "eine Federsteifigkeit darf aber nicht negativ sein");
    markCells(*m_stiffnessTable, 1, accepted.tiltingStiffness, entered.tiltingStiffnessText,
              shown.tiltingStiffnessText, "N·m/rad",
              "eine Federsteifigkeit darf aber nicht negativ sein");
    markCells(*m_stiffnessTable, 2, accepted.polarInertia, entered.polarInertiaText,
              shown.polarInertiaText, "kg·m²",
              "ein Massenträgheitsmoment darf aber nicht negativ sein");
}

void ModelDialog::MarkCell(QTableWidget& table, int row, int column, const QString& toolTip,
                           const QColor& color) {
    QTableWidgetItem* item = table.item(row, column);
    // A cell without an item has nothing to carry the mark and is skipped.
    if (item == nullptr) return;
    // Each of the three setters below reports an item change; the flag tells the handler that they
    // are not an edit.
    m_marking = true;
    item->setBackground(color);
    item->setToolTip(toolTip);
    // One role serves both colours, so UnmarkCell clears a red and an orange mark alike.
    item->setData(replacedRole, true);
    m_marking = false;
}

void ModelDialog::UnmarkCell(QTableWidgetItem* item) {
    // Only marked items are reset; with no item or no mark there is nothing to take back. This
    // also makes an ordinary edit cheap.
    if (item == nullptr || !item->data(replacedRole).toBool()) return;
    m_marking = true;
    // An empty brush hands the background back to the table's own colours.
    item->setBackground(QBrush());
    item->setToolTip(QString());
    item->setData(replacedRole, false);
    m_marking = false;
}

// A preset chosen from the list writes its values into the fields; "Benutzerdefiniert" keeps
// whatever the fields hold, for the user to change.
void ModelDialog::OnMaterialChosen(int index) {
    // The free entry's index equals the number of presets, so it ends here with the fields
    // untouched.
    if (index < 0 || index >= static_cast<int>(materialPresets.size())) return;
    const MaterialPreset& p = materialPresets[static_cast<std::size_t>(index)];
    // Keeps OnMaterialEdited out until all three fields belong to the chosen preset; in between
    // they would be a mix of two materials.
    m_showingMaterial = true;
    m_youngsModulusEdit->setText(Utf8(FormatFixed(p.youngsModulusNPerMm2, 4, 2)));
    m_densityEdit->setText(Utf8(FormatFixed(p.densityKgPerM3, 4, 2)));
    m_poissonRatioEdit->setText(Utf8(FormatFixed(p.poissonRatio, 4, 2)));
    m_showingMaterial = false;
}

// Values typed into the fields name their preset where they are one, else the material is free.
void ModelDialog::OnMaterialEdited() {
    if (m_showingMaterial) return;
    // All three fields are read again at each edit, so typing the last digit of a preset's value
    // selects it and the next change leaves it again.
    const int preset = PresetIndexOf(m_youngsModulusEdit->text().toStdString(),
                                     m_densityEdit->text().toStdString(),
                                     m_poissonRatioEdit->text().toStdString());
    // With no match the index is the number of presets, the free entry at the end. The typed texts
    // stay as they are; only the list moves.
    m_materialBox->setCurrentIndex(preset >= 0 ? preset : static_cast<int>(materialPresets.size()));
}

}  // namespace torvanel
