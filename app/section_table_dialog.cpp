/*
 * Lets the user paste or type a table of sections and gives it back as plain text. The constructor
 * builds hint, editor and buttons, and text() returns whatever the editor holds. The lines are
 * neither split nor checked here, so OK closes the dialog on any text, an empty one included.
 */
#include "app/section_table_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/form_scaling.h"

namespace torvanel {

SectionTableDialog::SectionTableDialog(const QString& text, bool decimalComma, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("sectionTableDialog"));
    setWindowTitle(QString::fromUtf8("Abschnitte aus Tabelle einfügen"));
    auto* hint = new QLabel(
        QString::fromUtf8(
            "Je Zeile ein Abschnitt, von links nach rechts: Länge, Außendurchmesser und "
            "wahlweise Bohrung in mm, getrennt durch Tabulator oder Semikolon (wie aus einer "
            "Tabellenkalkulation kopiert). %1 Die Tabelle ersetzt alle Abschnitte; die Knoten "
            "an beiden Enden behalten ihre Eingaben.")
            .arg(decimalComma ? QString::fromUtf8("Dezimalzeichen: Komma oder Punkt.")
                              : QString::fromUtf8("Dezimalzeichen: Punkt.")),
        this);
    hint->setWordWrap(true);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("sectionTableEdit"));
    m_edit->setPlainText(text);
    // Each line stands for one section, so a wrapped line would look like two; long lines scroll
    // sideways instead.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Columns line up in a fixed-width face, as in the spreadsheet they came from.
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setTabChangesFocus(false);  // a table typed by hand needs its tabs
    hint->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    // Stretch 1 gives the editor the height gained when the dialog grows.
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(560, 420);
    // Comes after resize, which would otherwise overwrite the size with 560 × 420 again.
    KeepWithinScreen(*this);
    m_edit->setFocus();
}

// toPlainText separates lines with "\n", whatever line ends the pasted text had.
QString SectionTableDialog::text() const { return m_edit->toPlainText(); }

}  // namespace torvanel
