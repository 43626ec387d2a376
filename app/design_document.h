#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/document_dialogs.h"
#include "files/file_identity.h"
#include "model/input_form.h"
#include "render/result_page.h"
#include "run/calculation_run.h"
#include "study/parameter_study.h"

class QMimeData;
class QPrinter;

namespace torvanel {

class CTorvanelDlg;

// A run of the calculated form on a copy of the program state, as the report tool makes it:
// what leaves the window as a page, a picture or tables. Owns both for its lifetime.
struct CalculatedCopy {
    std::unique_ptr<ProgramState> state;
    ResultPage page;
};

// The design behind the main window: its current file, the form as it stood when that file was
// last read or written (so unsaved changes are seen), and the form as the latest run
// calculated it. It carries out the file, export, print and copy commands for the window it is
// made for, and asks the user through its DocumentDialogs. Lives as long as that window.
class DesignDocument : public QObject {
    Q_OBJECT

public:
    explicit DesignDocument(CTorvanelDlg& window);
    ~DesignDocument() override;

    // Replaces the dialogs the commands ask through (tests answer without showing anything).
    void SetDialogs(std::unique_ptr<DocumentDialogs> dialogs);
    DocumentDialogs& dialogs() { return *m_dialogs; }

    // The current design file; empty before the first open or save.
    const QString& currentFile() const { return m_currentFile; }
    // The form as the latest run calculated it: its normalised texts and choices. Pages, tables
    // and pictures that leave the window come from it, whatever has been typed since.
    const InputForm& calculatedForm() const { return m_calculatedForm; }
    // The controls differ from the form as it stood after the last open or save.
    bool IsModified() const;

    // Told by the window after every run, and whenever a field or support changes.
    void FormCalculated(const InputForm& form);
    // Told by the window right before a run: the form as entered, which the report shows with
    // the entries the run replaces.
    void FormEntered(const InputForm& form) { m_enteredForm = form; }
    // Where the date and time of a calculation come from (tests fix it); the system clock
    // otherwise.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void FormEdited();

    // The current design file is `path` (empty: none), its form what the controls show now.
    // The one place that sets the window's file path, title and modification marker.
    void SetCurrentFile(const QString& path);
    // Reads a design file over the start-up form; on failure tells the user and returns nothing.
    std::optional<InputForm> ReadDesignFile(const QString& path);
    // Opens a design: reads it, shows it, runs it, and makes it the current file. On failure
    // the form, the page and the current file stay as they were.
    bool LoadFile(const QString& path);
    // Writes the controls' texts and choices to `path`, which becomes the current file. Over
    // the current file changed by another program since it was read or written, asks first.
    bool SaveFile(const QString& path);
    // With unsaved changes, asks whether to save them. False if the user cancels (or the save
    // fails): what was about to happen must not.
    bool MaybeSave();

    // The page, results and picture of the calculated form on a 1024 × 768 client area, on a
    // copy of the window's program state; the window's state and page stay as they are.
    CalculatedCopy RunCalculatedCopy() const;

    // The calculation report of the latest run as A4 pages: the form as entered then, the design
    // file's name and the run's date and time, and the study the report is to carry, run on
    // that form.
    std::vector<ResultPage> ReportPages() const;
    // The study the report carries ("Im Bericht zeigen" in the study window); none by default.
    const std::optional<StudyDefinition>& reportStudy() const { return m_reportStudy; }
    void SetReportStudy(std::optional<StudyDefinition> study) { m_reportStudy = std::move(study); }

    // The commands.
    // "Neuer Entwurf": after the unsaved-changes question, the start-up shaft without a file,
    // shown and run as an opened design.
    void NewDesign();
    void Open();
    bool Save();
    bool SaveAs();
    void ExportPage();
    void PrintPage();
    void CopyResults();
    // "Bericht erstellen": the report as PDF under a chosen name, then offered for opening.
    void CreateReport();
    // "Bericht drucken": the report's pages on a printer, or into a file like PrintPage.
    void PrintReport();
    // Opens a design dropped on the window, after the unsaved-changes question.
    void OpenDropped(const QString& path);

    // The design file named by a drag, if it carries exactly one local .json file.
    static std::optional<QString> DroppedDesign(const QMimeData& data);

private:
    // `form` becomes the window's design, from `path` (empty: none): shown, run, current, and
    // the start of a new history.
    void ShowDesign(const InputForm& form, const QString& path);
    QString DesignName() const;
    QString ProposedPath(const QString& suffix) const;
    void Fail(const QString& message);
    // The output `path` is the current design file: says so and returns true.
    bool RefuseDesignFile(const QString& path, const QString& failure);
    // Prints through `paint` into a temporary file that the one output writer then puts in place.
    void PrintIntoFile(QPrinter& printer, const std::function<bool(QPrinter&)>& paint,
                       const QString& failure);

    CTorvanelDlg& m_window;
    std::unique_ptr<DocumentDialogs> m_dialogs;
    QString m_currentFile;
    bool m_tracking = false;  // the saved form is known: after the start's first run
    InputForm m_savedForm;
    FileStamp m_savedStamp;  // the current file as this window last read or wrote it
    InputForm m_calculatedForm;
    InputForm m_enteredForm;
    QDateTime m_calculatedAt;
    std::function<QDateTime()> m_clock;
    std::optional<StudyDefinition> m_reportStudy;
};

}  // namespace torvanel
