/*
 * Carries out the window's file, export, print, copy and report commands and keeps track of which
 * design file the controls belong to. A design comes in through ReadDesignFile and ShowDesign and
 * goes out through SaveFile; both ways end in SetCurrentFile, which sets the baseline that
 * IsModified compares against. Pages, pictures and tables come from a run of m_calculatedForm, the
 * report from a run of m_enteredForm, both on separate program states. File outputs other than the
 * design itself are refused when they name the current design file. Failures reach the user
 * through Fail.
 */
#include "app/design_document.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrl>
#include <exception>

#include "app/file_access.h"
#include "app/form_history.h"
#include "app/page_output.h"
#include "app/torvanel_app.h"
#include "app/torvanel_dlg.h"
#include "design/design_file.h"
#include "model/read_inputs.h"
#include "report/calculation_report.h"
#include "report/report_pdf.h"

namespace torvanel {
namespace {

// Puts the path in German quotation marks with the platform's separators, so it is for messages
// only and not for opening files.
QString Quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

// The failure of a print into a file, with its name and the reason still to fill in.
QString PrintIntoFileFailure() {
    return QStringLiteral("Die Seite kann nicht in %1 gedruckt werden.\n\n%2");
}

}  // namespace

DesignDocument::DesignDocument(CTorvanelDlg& window)
    : m_window(window), m_dialogs(std::make_unique<StandardDocumentDialogs>()) {}

DesignDocument::~DesignDocument() = default;

// The commands and dialogs() use m_dialogs without a null check, so the replacement must be a real
// object.
void DesignDocument::SetDialogs(std::unique_ptr<DocumentDialogs> dialogs) {
    m_dialogs = std::move(dialogs);
}

// Compares the texts instead of keeping a flag: an entry typed back to its saved value makes the
// design unmodified again. Until the first SetCurrentFile there is no saved form to compare with,
// and the answer is false, so MaybeSave does not ask.
bool DesignDocument::IsModified() const {
    return m_tracking && m_window.ControlsForm() != m_savedForm;
}

// Keeps the form and the time together, since the report prints that time as the time of its
// calculation. The marker is refreshed as well, because a run can replace entries in the controls.
void DesignDocument::FormCalculated(const InputForm& form) {
    m_calculatedForm = form;
    m_calculatedAt = m_clock ? m_clock() : QDateTime::currentDateTime();
    FormEdited();
}

void DesignDocument::FormEdited() {
    if (m_tracking) m_window.setWindowModified(IsModified());
}

// The saved form is read back from the controls, so they must already show the design that belongs
// to `path`. An empty path stays empty, because Save, ProposedPath and the title take that as "no
// file".
void DesignDocument::SetCurrentFile(const QString& path) {
    m_currentFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_savedForm = m_window.ControlsForm();
    // Taken after the read or write, so this window's own save is not mistaken for a foreign
    // change at the next SaveFile.
    m_savedStamp = FileStamp::Of(QFile::encodeName(m_currentFile).toStdString());
    m_tracking = true;
    m_window.setWindowFilePath(m_currentFile);
    // The file's name first, as desktop programs show a document; "[*]" becomes the marker.
    m_window.setWindowTitle(
        m_currentFile.isEmpty()
            ? QStringLiteral("Torvanel[*]")
            : QStringLiteral("%1[*] — Torvanel").arg(QFileInfo(m_currentFile).fileName()));
    m_window.setWindowModified(false);
}

// Both ways to fail, reading the bytes and understanding them, only fill in `reason` and meet in
// the one message at the end.
std::optional<InputForm> DesignDocument::ReadDesignFile(const QString& path) {
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, reason);
    if (bytes) {
        // Members the file does not give keep their start-up entries.
        InputForm form = StartupForm();
        // ReadDesign reports a bad design by throwing. The form is a local one, so whatever was
        // filled in before the exception is dropped with it.
        try {
            ReadDesign(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())),
                form);
            return form;
        } catch (const std::exception& error) {
            reason = QString::fromUtf8(error.what());
        }
    }
    // Both texts go into one arg call, which fills the placeholders in a single pass. With two
    // chained calls, a file named "100%2.json" would have its own "%2" replaced by the reason.
    Fail(QStringLiteral("Der Entwurf %1 kann nicht geöffnet werden.\n\n%2")
             .arg(Quoted(path), reason));
    return std::nullopt;
}

// The file is read completely before the window is touched, which is why a failure leaves the
// shown design alone.
bool DesignDocument::LoadFile(const QString& path) {
    const std::optional<InputForm> form = ReadDesignFile(path);
    if (!form) return false;
    ShowDesign(*form, path);
    return true;
}

// Steps of the design before would bring its form back into this one: the history starts anew.
void DesignDocument::ShowDesign(const InputForm& form, const QString& path) {
    // The order matters: the controls get the form, the run may replace entries in them, and only
    // then does SetCurrentFile take them as the saved form. With SetCurrentFile before the run, a
    // design could count as modified right after opening.
    m_window.history().Reset([&] {
        m_window.ShowForm(form);
        m_window.RunCalculation();
        SetCurrentFile(path);
    });
}

bool DesignDocument::SaveFile(const QString& path) {
    // An editor or a second window may have written the file since; their change is not
    // overwritten without a word. Deleted meanwhile: nothing there to lose.
    if (IsSameFile(path, m_currentFile)) {
        // Compares the file as it is now with the stamp from the last read or write. Saving under
        // another name skips this check.
        const FileStamp now = FileStamp::Of(QFile::encodeName(m_currentFile).toStdString());
        if (now.exists && now != m_savedStamp &&
            !m_dialogs->AskSaveOverChangedFile(&m_window, DesignName())) {
            return false;
        }
    }
    // What the user sees, also where it has not been calculated yet.
    const std::string text = WriteDesign(m_window.ControlsForm());
    QString reason;
    // On failure SetCurrentFile is not reached, so the design keeps its old file and its unsaved
    // changes stay marked.
    if (!WriteFileAtomically(path, QByteArray::fromStdString(text), reason)) {
        Fail(QStringLiteral("Der Entwurf kann nicht als %1 gespeichert werden.\n\n%2")
                 .arg(Quoted(path), reason));
        return false;
    }
    SetCurrentFile(path);
    return true;
}

bool DesignDocument::MaybeSave() {
    if (!IsModified()) return true;
    switch (m_dialogs->AskSaveChanges(&m_window, DesignName())) {
        case SaveChangesAnswer::Save:
            // For a design without a file this leads to SaveAs; cancelling its file dialog gives
            // false, which stops the caller just as Cancel does here.
            return Save();
        case SaveChangesAnswer::Discard:
            return true;
        case SaveChangesAnswer::Cancel:
            break;
    }
    return false;
}

CalculatedCopy DesignDocument::RunCalculatedCopy() const {
    CalculatedCopy copy{std::make_unique<ProgramState>(m_window.state()), {}};
    // The copied state carries the window's form; it is replaced so the run starts from the
    // calculated form.
    copy.state->form = m_calculatedForm;
    HeadlessHost host;  // the report tool's 1024 × 768 page, wherever the window's edge is
    copy.page = RunCalculation(*copy.state, host);
    return copy;
}

// The empty path leaves the new design without a file, so its first Save asks for a name.
void DesignDocument::NewDesign() {
    if (MaybeSave()) ShowDesign(StartupForm(), QString());
}

// The unsaved changes are settled before the file dialog appears. An empty name means the dialog
// was cancelled, and the design stays.
void DesignDocument::Open() {
    if (!MaybeSave()) return;
    const QString path = m_dialogs->OpenFileName(&m_window, ProposedPath(QString()));
    if (!path.isEmpty()) LoadFile(path);
}

bool DesignDocument::Save() { return m_currentFile.isEmpty() ? SaveAs() : SaveFile(m_currentFile); }

// Goes through SaveFile, so choosing the current file again still gets the question about changes
// made by another program.
bool DesignDocument::SaveAs() {
    const ChosenFile chosen =
        m_dialogs->SaveFileName(&m_window, QStringLiteral("Entwurf speichern unter"),
                                ProposedPath(QStringLiteral("json")), {DesignFileFilter()});
    return !chosen.fileName.isEmpty() && SaveFile(chosen.fileName);
}

void DesignDocument::ExportPage() {
    const ChosenFile chosen =
        m_dialogs->SaveFileName(&m_window, QStringLiteral("Seite exportieren"),
                                ProposedPath(QStringLiteral("png")), PageExportFilters());
    if (chosen.fileName.isEmpty()) return;
    const QString failure = QStringLiteral("Die Seite kann nicht als %1 exportiert werden.\n\n%2");
    // Checked before the calculation and before anything is written, so the picture cannot replace
    // the design it shows.
    if (RefuseDesignFile(chosen.fileName, failure)) return;
    const CalculatedCopy copy = RunCalculatedCopy();
    const QByteArray bytes =
        EncodePage(copy.page, ChoosePageFormat(chosen.fileName, chosen.filter));
    // Preset for the case of empty bytes: the || then skips the write, and this text is what the
    // user reads. A failed write is reported through the same variable.
    QString reason = QStringLiteral("Das Bild kann nicht angelegt werden: zu wenig Speicher.");
    if (bytes.isEmpty() || !WriteFileAtomically(chosen.fileName, bytes, reason)) {
        Fail(failure.arg(Quoted(chosen.fileName), reason));
    }
}

void DesignDocument::PrintPage() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);  // the page is wider than high
    printer.setDocName(m_currentFile.isEmpty() ? QStringLiteral("Torvanel") : DesignName());
    if (!m_dialogs->SetUpPrinter(&m_window, printer, QStringLiteral("Seite drucken"))) return;
    // A printer with an output file name prints into that file. That needs the design file check
    // and the detour through PrintIntoFile; a real printer is painted on directly.
    const bool intoFile = !printer.outputFileName().isEmpty();
    if (intoFile && RefuseDesignFile(printer.outputFileName(), PrintIntoFileFailure())) return;
    const CalculatedCopy copy = RunCalculatedCopy();
    const auto paint = [&copy](QPrinter& target) { return PrintResultPage(target, copy.page); };
    if (intoFile) {
        PrintIntoFile(printer, paint, PrintIntoFileFailure());
    } else if (!paint(printer)) {
        Fail(QStringLiteral("Die Seite kann nicht gedruckt werden: „%1“ lässt sich nicht "
                            "öffnen.")
                 .arg(printer.printerName()));
    }
}

// Printed into a temporary file first and then written by the one output writer, so a printed
// file replaces its target as every other output does: whole, or not at all.
void DesignDocument::PrintIntoFile(QPrinter& printer, const std::function<bool(QPrinter&)>& paint,
                                   const QString& failure) {
    // Remembered here because the printer's own file name is pointed at the temporary file below.
    const QString target = printer.outputFileName();
    // The folder is deleted with this object, so the printed bytes have to be read and written to
    // the target before the method returns.
    QTemporaryDir scratch;
    // Stands for the failures before the write: no temporary folder, painting failed, or the
    // printed file cannot be opened.
    QString reason = QStringLiteral("Die Seite kann nicht zwischengespeichert werden.");
    bool ok = false;
    if (scratch.isValid()) {
        // Qt chooses PDF output for a name ending in .pdf, so the format does not depend on the
        // suffix of the target.
        printer.setOutputFileName(scratch.filePath(QStringLiteral("seite.pdf")));
        if (paint(printer)) {
            QFile printed(printer.outputFileName());
            ok = printed.open(QIODevice::ReadOnly) &&
                 WriteFileAtomically(target, printed.readAll(), reason);
        }
        // Gives the caller's printer its own file name back, after success and failure alike.
        printer.setOutputFileName(target);
    }
    if (!ok) Fail(failure.arg(Quoted(target), reason));
}

void DesignDocument::CopyResults() {
    const CalculatedCopy copy = RunCalculatedCopy();
    // The clipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(ResultsMimeData(*copy.state, copy.page).release());
}

std::vector<ResultPage> DesignDocument::ReportPages() const {
    ReportSource source;
    source.fileName = DesignName().toStdString();
    source.calculatedAt = m_calculatedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
    source.programVersion = CTorvanelApp::version;
    // The report's own run of the form as entered, on a fresh state as the report tool makes
    // it; it takes over the window's Campbell diagram where the inputs are the same.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    state->form = m_enteredForm;
    state->campbell = m_window.state().campbell;
    HeadlessHost host;
    RunCalculation(*state, host);
    // ShowDesign leaves m_reportStudy as it is, so the study may have been set up for another
    // design. It is checked against this form's section count, and the report is built without it
    // if it does not fit.
    if (!m_reportStudy || StudyProblem(*m_reportStudy, SectionCount(m_enteredForm))) {
        return BuildCalculationReport(m_enteredForm, *state, source);
    }
    // Passed by pointer below, so it has to live until BuildCalculationReport returns.
    const ReportStudy study{*m_reportStudy, RunStudy(m_enteredForm, *m_reportStudy)};
    return BuildCalculationReport(m_enteredForm, *state, source, &study);
}

void DesignDocument::CreateReport() {
    const ChosenFile chosen = m_dialogs->SaveFileName(
        &m_window, QStringLiteral("Bericht erstellen"), ProposedPath(QStringLiteral("pdf")),
        {QStringLiteral("PDF-Dokument (*.pdf)")});
    if (chosen.fileName.isEmpty()) return;
    const QString failure =
        QStringLiteral("Der Bericht kann nicht als %1 gespeichert werden.\n\n%2");
    if (RefuseDesignFile(chosen.fileName, failure)) return;
    const QByteArray bytes = CalculationReportPdf(ReportPages());
    QString reason = QStringLiteral("Der Bericht kann nicht angelegt werden: zu wenig Speicher.");
    if (bytes.isEmpty() || !WriteFileAtomically(chosen.fileName, bytes, reason)) {
        Fail(failure.arg(Quoted(chosen.fileName), reason));
        // Without a written report there is nothing to offer for opening.
        return;
    }
    if (m_dialogs->AskOpenReport(&m_window, chosen.fileName)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(chosen.fileName));
    }
}

void DesignDocument::PrintReport() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog, so the user starts from A4 portrait and can still change it there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Torvanel – Berechnungsbericht"));
    if (!m_dialogs->SetUpPrinter(&m_window, printer, QStringLiteral("Bericht drucken"))) return;
    const QString failure = QStringLiteral("Der Bericht kann nicht in %1 gedruckt werden.\n\n%2");
    const bool intoFile = !printer.outputFileName().isEmpty();
    if (intoFile && RefuseDesignFile(printer.outputFileName(), failure)) return;
    // Calculated only after the dialog is confirmed and the target accepted, so cancelling costs
    // no run and no study.
    const std::vector<ResultPage> pages = ReportPages();
    const auto paint = [&pages](QPrinter& target) { return PaintReportPages(target, pages); };
    if (intoFile) {
        PrintIntoFile(printer, paint, failure);
    } else if (!paint(printer)) {
        Fail(QStringLiteral("Der Bericht kann nicht gedruckt werden: „%1“ lässt sich nicht "
                            "öffnen.")
                 .arg(printer.printerName()));
    }
}

void DesignDocument::OpenDropped(const QString& path) {
    if (MaybeSave()) LoadFile(path);
}

// Judges by name only: "welle.v2.JSON" passes, since the suffix is what follows the last dot and
// case does not count. Two files at once, or data without URLs, give nothing. Whether the content
// is a design shows when it is read.
std::optional<QString> DesignDocument::DroppedDesign(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    if (QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return path;
}

// Empty for a design without a file; PrintPage puts the program's name in its place.
QString DesignDocument::DesignName() const { return QFileInfo(m_currentFile).fileName(); }

// Beside the current design and named after it; without one, "Entwurf" in the working folder.
QString DesignDocument::ProposedPath(const QString& suffix) const {
    const QFileInfo current(m_currentFile);
    const QString folder = m_currentFile.isEmpty() ? QDir::currentPath() : current.absolutePath();
    if (suffix.isEmpty()) return folder;
    // Only the last suffix is cut off: "welle.v2.json" with "pdf" proposes "welle.v2.pdf" in the
    // same folder. An empty suffix, as Open passes it, has already returned the folder alone.
    const QString base =
        m_currentFile.isEmpty() ? QStringLiteral("Entwurf") : current.completeBaseName();
    return QDir(folder).filePath(base + QLatin1Char('.') + suffix);
}

// `failure` must hold %1 for the path and %2 for the reason. The commands call this before they
// calculate, and return when it gives true.
bool DesignDocument::RefuseDesignFile(const QString& path, const QString& failure) {
    if (!IsSameFile(path, m_currentFile)) return false;
    Fail(failure.arg(Quoted(path), DesignFileRefusal()));
    return true;
}

void DesignDocument::Fail(const QString& message) { m_dialogs->ShowFailure(&m_window, message); }

}  // namespace torvanel
