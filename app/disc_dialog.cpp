/*
 * Turns typed millimetre sizes and a fixed material density into a disc's mass and moments of
 * inertia, previewed on every edit. The constructor builds the widgets, wires the three size
 * fields to OnFieldsEdited and calls it once for the starting state. Both that preview and the
 * caller's result come from disc(), which reads the fields afresh, so no computed value is stored
 * that could go stale. The node choice stays separate, since it does not enter the calculation.
 */
#include "app/disc_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/chart_dialog_support.h"

namespace torvanel {
namespace {

constexpr double metresPerMillimetre = 0.001;

// A millimetre field read as the chart dialogs read numbers, in metres; not-a-number for none.
double Metres(const QLineEdit& edit) {
    // "250" becomes 0.25 m. Text that gives no number becomes not-a-number rather than 0, because
    // 0 is a valid bore.
    const std::optional<double> mm = ReadTypedNumber(edit.text());
    return mm ? *mm * metresPerMillimetre : NAN;
}

}  // namespace

// Six significant digits, not decimals: 12.34567 gives "12.3457", while 1234567 switches to the
// exponent form "1.23457e+06".
QString DiscValueText(double value) { return QString::number(value, 'g', 6); }

DiscDialog::DiscDialog(double densityKgPerM3, int node, QWidget* parent, int nodes)
    : QDialog(parent), m_density(densityKgPerM3) {
    setWindowTitle(QStringLiteral("Scheibe"));
    setObjectName(QStringLiteral("discDialog"));

    m_nodeBox = new QSpinBox(this);
    m_nodeBox->setObjectName(QStringLiteral("nodeBox"));
    // The range goes in before the value because the spin box clamps to it: node 12 with 11 nodes
    // ends up as 11.
    m_nodeBox->setRange(1, nodes);
    m_nodeBox->setValue(node);
    const auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_outerEdit = field("outerDiameterEdit");
    m_boreEdit = field("boreDiameterEdit");
    // A bore of 0 means a solid disc, so only the outer diameter and the width must be typed.
    m_boreEdit->setText(QStringLiteral("0"));
    m_widthEdit = field("widthEdit");
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label("&Knoten:", m_nodeBox), m_nodeBox);
    form->addRow(label("&Außendurchmesser [mm]:", m_outerEdit), m_outerEdit);
    form->addRow(label("&Innendurchmesser [mm]:", m_boreEdit), m_boreEdit);
    form->addRow(label("&Breite [mm]:", m_widthEdit), m_widthEdit);

    auto* densityLabel =
        new QLabel(QString::fromUtf8("Dichte des Werkstoffs: %1 kg/m³").arg(m_density), this);
    densityLabel->setObjectName(QStringLiteral("densityLabel"));
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("discResultLabel"));
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(densityLabel);
    layout->addWidget(m_resultLabel);
    layout->addLayout(buttons);
    // Connected only now because the slot writes to m_okButton and m_resultLabel, which must exist
    // by then.
    for (QLineEdit* e : {m_outerEdit, m_boreEdit, m_widthEdit}) {
        connect(e, &QLineEdit::textChanged, this, &DiscDialog::OnFieldsEdited);
    }
    // Nothing has been edited yet, so this call disables OK and shows the hint for the empty
    // fields.
    OnFieldsEdited();
    m_outerEdit->setFocus();
}

int DiscDialog::node() const { return m_nodeBox->value(); }

DiscInertia DiscDialog::disc() const {
    return ThickDisc(Metres(*m_outerEdit), Metres(*m_boreEdit), Metres(*m_widthEdit), m_density);
}

// What OK would hand over, as the user types; OK only for a disc that has a mass.
void DiscDialog::OnFieldsEdited() {
    const DiscInertia d = disc();
    // False for a zero mass and for not-a-number alike, since comparisons with the latter fail.
    const bool valid = d.mass > 0;
    m_okButton->setEnabled(valid);
    // The hint's two trailing line breaks give it three lines like the result, which keeps the
    // label's height steady when validity changes.
    m_resultLabel->setText(
        valid ? QString::fromUtf8("Masse: %1 kg\nMassenträgheitsmoment: %2 kg·m²\n"
                                  "Polares Massenträgheitsmoment: %3 kg·m²")
                    .arg(DiscValueText(d.mass), DiscValueText(d.diametralInertia),
                         DiscValueText(d.polarInertia))
              : QString::fromUtf8("Innendurchmesser unter dem Außendurchmesser und eine Breite "
                                  "über 0 angeben.\n\n"));
}

}  // namespace torvanel
