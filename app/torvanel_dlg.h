#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <functional>
#include <memory>
#include <string>

#include "render/result_page.h"
#include "run/calculation_run.h"
#include "study/parameter_study.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace torvanel {

class CCampbellDlg;
class DesignDocument;
class FormHistory;
class FormColumns;
class FormScaling;
class InputMarkers;

// The direction of one exchange between the dialog's controls and its input members.
struct DataExchange {
    QWidget& dialog;
    bool saveAndValidate;  // true: controls into members; false: members into controls
    // The dialog's controls by id, where it keeps them: a form of a hundred sections has too
    // many controls to look each up by name at every exchange. Null: looked up by name.
    const QHash<int, QWidget*>* controls = nullptr;
};

// Text of the edit field `id` to or from `value` (UTF-8), the whole text either way.
void DDX_Text(DataExchange& dx, int id, std::string& value);
// Radio group starting at button `firstId`: towards the members the index of its checked
// button, -1 for none; towards the controls that index checked and every other button cleared
// (all of them for an index outside the group).
void DDX_Radio(DataExchange& dx, int firstId, int& value);

// The main dialog: the input form of template 102, the host of every calculation run, and the
// painter of the latest result page. It owns the program state (beam model, form members,
// analysis) and the page for its whole lifetime; the calculation itself is the core's.
class CTorvanelDlg : public QDialog, public RunHost {
    Q_OBJECT

public:
    explicit CTorvanelDlg(QWidget* parent = nullptr);
    ~CTorvanelDlg() override;

    // Everything before the dialog waits for the user: first exchange of the empty members,
    // icons, the maximised window, the start-up values and the first run.
    void OnInitDialog();
    // OnInitDialog, then the dialog runs modally until it ends; returns its result.
    int DoModal();

    // RunHost: the exchange of every control with the form's members, and the client area.
    void UpdateData(bool saveAndValidate) override;
    ClientRect GetClientRect() const override;

    // One calculation run; its page replaces the one shown. The texts it writes back are one
    // step of the form's history ("Berechnung"), so that undo brings back what was typed.
    void RunCalculation();

    // Handlers.
    void OnCalculate();
    void OnExit();
    void OnSysCommand(unsigned id);

    const InputForm& form() const { return m_state.form; }
    const ResultPage& resultPage() const { return m_page; }
    // The page as the window paints it: without its bottom band where the form covers it.
    ResultPage shownPage() const;

    // Command of the about entry, and the entry's text.
    static constexpr unsigned idmAboutBox = 0x0010;
    static const char* const aboutMenuText;

    // The design behind the form: its file, its commands and the form as last calculated.
    DesignDocument& document() { return *m_document; }
    const ProgramState& state() const { return m_state; }
    // The form as the controls show it now; the members stay as the latest run left them.
    InputForm ControlsForm() const;
    // The members become `form` and the controls show it; nothing is calculated.
    void ShowForm(const InputForm& form);
    // A design file to open before the first run (the one named on the command line).
    void SetStartupDesign(const QString& path) { m_startupDesign = path; }
    // The commands, in the context menu's order above the about entry; their shortcuts work
    // wherever the focus is in the window.
    const QList<QAction*>& commands() const { return m_commands; }
    // The form's one undo history ("Rückgängig" Ctrl+Z, "Wiederholen" Ctrl+Shift+Z and Ctrl+Y);
    // a design opened or a new design starts it anew.
    FormHistory& history() { return *m_history; }

public slots:
    // Every way of ending (button, Alt+B, Escape, close box) passes here: unsaved changes are
    // offered for saving first, and cancelling that keeps the dialog open.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DoDataExchange(DataExchange& dx);
    bool BottomBandShown() const;
    void WaitUntilExposed();
    void CreateCommands();
    // The context menu: the commands, "An Fenstergröße anpassen", the about entry. Opened by a
    // right click on the background, Shift+F10 or the menu key wherever the focus is.
    void OpenCommandMenu(const QPoint& globalPos);
    QAction* AddCommand(const char* name, const char* text, const QKeySequence& shortcut,
                        const std::function<void()>& handler);
    // The run itself, outside the history.
    void RunAndDraw();
    // Shows a form of the history: the controls and the members take it, nothing is calculated.
    void RestoreForm(const InputForm& form);
    // The field's own edit menu, with the form's undo and redo in place of the field's own.
    void OpenFieldMenu(QLineEdit& edit, const QPoint& globalPos);

    // --- Sections: inserted, deleted, pasted from a table ---
public:
    // The section (from 0) the focused control belongs to: an element's fields, or a node's, the
    // section that starts there (the last node's the last section); the first where the focus is
    // in none of them.
    int FocusedSection() const;
    // Each of these changes the form in one go: the controls' texts as they stand with the
    // sections changed, the columns built anew for the new count, then calculated as opening a
    // design calculates. They return false and change nothing where the command cannot be done.
    // A copy of the focused section beside it, before or after, the new node between the two
    // free and bare ("Abschnitt davor einfügen", "Abschnitt danach einfügen"); not at 100.
    bool InsertSectionAtFocus(bool before);
    // The focused section and its node towards the next one ("Abschnitt löschen"); one stays.
    bool DeleteFocusedSection();
    // The sections replaced by a table's rows (see ReadSectionTable; a decimal comma under a
    // German locale). Rows that do not read are named in one message, and nothing changes.
    bool PasteSectionTable(const QString& text);
    // "Abschnitte aus Tabelle einfügen…": the table dialog, prefilled from the clipboard, until
    // a table reads or the user cancels.
    void OnPasteSectionTable();
    // The columns the form shows now.
    const FormColumns& columns() const { return *m_columns; }

private:
    // Takes the controls of the current columns apart and builds those of `sections` sections
    // with everything that hangs on them (signals, keys, scaling, markers); texts are empty.
    void RebuildForm(int sections);
    // The document and the keyboard follow every field and radio button of the columns.
    void WireFormControls();
    // Insert stops at 100 sections, delete at one.
    void UpdateSectionCommands();
    // The form `form` (of any count) shown, calculated, and the focus on section `focus`.
    void TakeSections(const InputForm& form, int focus, bool onDiameter);
    std::unique_ptr<FormColumns> m_columns;
    QHash<int, QWidget*> m_controlsById;  // the columns' controls, children of the dialog
    QAction* m_insertBeforeAction = nullptr;
    QAction* m_insertAfterAction = nullptr;
    QAction* m_deleteSectionAction = nullptr;
    // --- end of sections ---

    // --- Parameter study (app/study_dialog.*) ---
public:
    // Ctrl+T and the context menu's "&Parameterstudie...": the study dialog on the field that
    // has the focus (the length of element 1 where no field has it), modal.
    void OnParameterStudy();
    QAction* studyAction() const { return m_studyAction; }

private:
    // Writes a point's value into the form's field and performs a calculation run, one step of
    // the history.
    void TakeStudyValue(StudyMember member, int index, const QString& text);
    void TakeStudyValueUnrecorded(StudyMember member, int index, const QString& text);
    QAction* m_studyAction = nullptr;
    // --- end of parameter study ---

    // --- Extended shaft model (app/model_dialog.*) ---
public:
    // Ctrl+M and the context menu's "&Wellenmodell...": the model dialog on the design's options,
    // modal; its OK and "Übernehmen" write them into the form and calculate.
    void OnModelOptions();

private:
    // The line under the buttons that names the extended options in use, hidden without any.
    void UpdateModelNotice();
    void PlaceModelNotice();
    QLabel* m_modelNotice = nullptr;  // child of the dialog
    QString m_modelNoticeText;        // in full; the label may show it shortened
    // --- end of extended shaft model ---

    // --- Campbell diagram (app/campbell_dialog.*) ---
public:
    // Ctrl+D and the context menu's "&Campbell-Diagramm...": the spinning shaft's dialog on the
    // design as last calculated. It stays open beside the window (not modal) and follows every
    // run; a second call brings it to the front. Its speeds are the design's: each change goes
    // into the form and calculates, so that the page's line of critical speeds follows too.
    void OnCampbellDiagram();
    CCampbellDlg* campbellDialog() const { return m_campbell; }

private:
    CCampbellDlg* m_campbell = nullptr;  // child of the dialog, made on first use
    // --- end of Campbell diagram ---

    // --- Mode selector: every mode of the run in the page's three frequency blocks ---
public:
    // The first mode (from 0) that the window's frequency blocks and curves show; 0 shows the
    // page as the run drew it. Exported, printed and copied pages always start at mode 1.
    int firstShownMode() const { return m_firstShownMode; }
    void ShowModesFrom(int firstMode);

private:
    // Beside the first frequency block, one button per three modes ("1–3", "4–6", …), shown
    // while the run found more modes than the blocks hold.
    void UpdateModeSelector();
    void PlaceModeSelector();
    QLabel* m_modeGroupLabel = nullptr;      // child of the dialog
    QList<QToolButton*> m_modeGroupButtons;  // children of the dialog
    int m_firstShownMode = 0;
    // --- end of mode selector ---

    ProgramState m_state;
    QIcon m_hIcon;
    ResultPage m_page;
    std::unique_ptr<DesignDocument> m_document;
    QList<QAction*> m_commands;
    QString m_startupDesign;
    FormHistory* m_history = nullptr;  // child of the dialog
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;

    // Scaling to fit: controls, fonts and page at one factor that follows the window's size.
    FormScaling* m_scaling = nullptr;  // child of the dialog
    // Stale results and replaced inputs marked on the form.
    InputMarkers* m_markers = nullptr;  // child of the dialog
};

}  // namespace torvanel
