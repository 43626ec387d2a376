#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace torvanel {

// The dialog of "Abschnitte aus Tabelle einfügen…": a text field for a table copied from a
// spreadsheet or a drawing, prefilled with the clipboard's text, with OK and "Abbrechen". What
// the table means is the caller's business.
class SectionTableDialog : public QDialog {
    Q_OBJECT

public:
    // `decimalComma`: the hint names the comma as a decimal separator too.
    SectionTableDialog(const QString& text, bool decimalComma, QWidget* parent = nullptr);

    QString text() const;

private:
    QPlainTextEdit* m_edit;
};

}  // namespace torvanel
