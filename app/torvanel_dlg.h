#pragma once

#include <QDialog>
#include <QIcon>
#include <string>

#include "app/calculation_run.h"
#include "render/result_page.h"
#include "study/parameter_study.h"

class QAction;

namespace torvanel {

// The direction of one exchange between the dialog's controls and its input members.
struct DataExchange {
    QWidget& dialog;
    bool saveAndValidate;  // true: controls into members; false: members into controls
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

    // One calculation run; its page replaces the one shown.
    void RunCalculation();

    // Handlers.
    void OnCalculate();
    void OnExit();
    void OnSysCommand(unsigned id);

    const InputForm& form() const { return m_state.form; }
    const ResultPage& resultPage() const { return m_page; }

    // Command of the about entry, and the entry's text.
    static constexpr unsigned idmAboutBox = 0x0010;
    static const char* const aboutMenuText;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void DoDataExchange(DataExchange& dx);
    void WaitUntilExposed();

    // --- Parameter study (app/study_dialog.*) ---
public:
    // Ctrl+T and the context menu's "&Parameterstudie...": the study dialog on the field that
    // has the focus (the length of element 1 where no field has it), modal.
    void OnParameterStudy();
    QAction* studyAction() const { return m_studyAction; }

private:
    // Writes a point's value into the form's field and performs a calculation run.
    void TakeStudyValue(StudyMember member, int index, const QString& text);
    QAction* m_studyAction = nullptr;
    // --- end of parameter study ---

    ProgramState m_state;
    QIcon m_hIcon;
    ResultPage m_page;
};

}  // namespace torvanel
