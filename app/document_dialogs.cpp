/*
 * Puts the design commands' questions to the user through Qt's own dialogs and turns the answers
 * into plain return values. The class keeps no state: the dialogs live for one call, block in a
 * nested event loop until the user answers, and are gone when the method returns. Closing a
 * question by Escape or the window frame counts as its cautious answer, so a dismissed box neither
 * discards nor overwrites a design.
 */
#include "app/document_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace torvanel {
namespace {

// "png" of "PNG-Bild (*.png)": the suffix a name without one gets in the save dialog.
QString SuffixOfFilter(const QString& filter) {
    // The capture stops at a blank or a bracket, so a filter with several patterns yields its
    // first suffix: "(*.jpg *.jpeg)" gives "jpg". A filter such as "(*)" does not match and yields
    // an empty suffix, with which the dialog appends nothing.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ )]+)"));
    return pattern.match(filter).captured(1);
}

}  // namespace

QString DesignFileFilter() { return QStringLiteral("Torvanel-Entwurf (*.json)"); }

QString StandardDocumentDialogs::OpenFileName(QWidget* parent, const QString& startPath) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Entwurf öffnen"), startPath,
                                        DesignFileFilter());
}

ChosenFile StandardDocumentDialogs::SaveFileName(QWidget* parent, const QString& caption,
                                                 const QString& proposal,
                                                 const QStringList& filters) {
    // A dialog object is used instead of the static getSaveFileName, because the default suffix
    // has to change while the dialog is open.
    QFileDialog dialog(parent, caption, proposal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // The suffix follows the filter, so the dialog asks before overwriting the file that will
    // really be written, not one without the suffix.
    dialog.setDefaultSuffix(SuffixOfFilter(filters.value(0)));
    // Keeps the suffix in step when the user picks another filter. The first filter was selected
    // before this connection, which is why its suffix is set separately above. The lambda's
    // reference holds because the connection ends with the dialog.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOfFilter(filter)); });
    // A cancelled dialog gives back both strings empty; callers tell it by the empty file name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().front(), dialog.selectedNameFilter()};
}

SaveChangesAnswer StandardDocumentDialogs::AskSaveChanges(QWidget* parent,
                                                          const QString& designName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Torvanel"),
                    QStringLiteral("Änderungen am Entwurf speichern?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("saveChangesQuestion"));
    // An unsaved design has no name to quote, so it gets a sentence of its own.
    box.setInformativeText(
        designName.isEmpty()
            ? QStringLiteral("Der geänderte Entwurf ist noch in keiner Datei gespeichert.")
            : QStringLiteral("Der Entwurf „%1“ wurde seit dem letzten Speichern geändert.")
                  .arg(designName));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChangesAnswer::Save;
        case QMessageBox::Discard:
            return SaveChangesAnswer::Discard;
        // Cancel, Escape and the closed window all arrive here, so an unclear answer stops the
        // command rather than losing changes.
        default:
            return SaveChangesAnswer::Cancel;
    }
}

bool StandardDocumentDialogs::AskSaveOverChangedFile(QWidget* parent, const QString& designName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Torvanel"),
                    QStringLiteral("Die Datei wurde außerhalb von Torvanel geändert. Trotzdem "
                                   "speichern?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("changedOnDiskQuestion"));
    box.setInformativeText(
        QStringLiteral("Ein anderes Programm hat „%1“ geändert, seit Torvanel die Datei geöffnet "
                       "oder gespeichert hat. Beim Speichern gehen diese Änderungen verloren.")
            .arg(designName));
    // Keeping the other program's change is the safe choice.
    box.setDefaultButton(QMessageBox::No);
    // Escape and the window's close button count as No, so the file is overwritten on an explicit
    // Yes alone.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool StandardDocumentDialogs::SetUpPrinter(QWidget* parent, QPrinter& printer,
                                           const QString& title) {
    // The dialog works on the caller's printer and writes the chosen settings into it on
    // acceptance; the printer must outlive this call and stays the caller's.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

void StandardDocumentDialogs::ShowFailure(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Torvanel"), message, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("failureMessage"));
    box.exec();
}

bool StandardDocumentDialogs::AskOpenReport(QWidget* parent, const QString& path) {
    // Starts without standard buttons, because the two answers added below carry their own German
    // captions.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Torvanel"),
                    QStringLiteral("Der Bericht wurde als „%1“ gespeichert. Jetzt öffnen?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("openReportQuestion"));
    QPushButton* open = box.addButton(QStringLiteral("Ö&ffnen"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Nicht öffnen"), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(keep);
    box.exec();
    // With buttons added by hand, the value of exec() is no standard button code, so the clicked
    // button itself is compared.
    return box.clickedButton() == open;
}

}  // namespace torvanel
