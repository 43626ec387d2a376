#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace torvanel {

enum class SaveChangesAnswer { Save, Discard, Cancel };

// A file name chosen in a save dialog, with the filter that was selected beside it.
struct ChosenFile {
    QString fileName;  // empty when the user cancelled
    QString filter;
};

// Every question the design commands put to the user: file names, the unsaved-changes
// question, the printer and the failure messages. The window asks through Qt's standard
// dialogs; tests answer without showing anything.
class DocumentDialogs {
public:
    virtual ~DocumentDialogs() = default;

    // A design file to open; empty when the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& startPath) = 0;
    // A name to write to, offered with `filters` (the first is preselected).
    virtual ChosenFile SaveFileName(QWidget* parent, const QString& caption,
                                    const QString& proposal, const QStringList& filters) = 0;
    // "Änderungen am Entwurf speichern?" for the design called `designName`.
    virtual SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& designName) = 0;
    // "Die Datei wurde außerhalb von Torvanel geändert. Trotzdem speichern?" before a save over
    // the design file `designName` that another program has changed; true to save.
    virtual bool AskSaveOverChangedFile(QWidget* parent, const QString& designName) = 0;
    // The print dialog on `printer`, titled by what it prints; false when the user cancelled.
    virtual bool SetUpPrinter(QWidget* parent, QPrinter& printer, const QString& title) = 0;
    // One message box that says what failed and why.
    virtual void ShowFailure(QWidget* parent, const QString& message) = 0;
    // After a report was written to `path`: whether to open it in the desktop's viewer.
    virtual bool AskOpenReport(QWidget* parent, const QString& path) = 0;
};

// The dialogs a user sees: QFileDialog, QMessageBox and QPrintDialog, modal to the window.
class StandardDocumentDialogs final : public DocumentDialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& startPath) override;
    ChosenFile SaveFileName(QWidget* parent, const QString& caption, const QString& proposal,
                            const QStringList& filters) override;
    SaveChangesAnswer AskSaveChanges(QWidget* parent, const QString& designName) override;
    bool AskSaveOverChangedFile(QWidget* parent, const QString& designName) override;
    bool SetUpPrinter(QWidget* parent, QPrinter& printer, const QString& title) override;
    void ShowFailure(QWidget* parent, const QString& message) override;
    bool AskOpenReport(QWidget* parent, const QString& path) override;
};

// The filter of design files in the open and save dialogs.
QString DesignFileFilter();

}  // namespace torvanel
