#include "app/torvanel_dlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <array>
#include <optional>
#include <utility>

#include "app/app_icon.h"
#include "app/dialog_template.h"
#include "app/info_dlg.h"
#include "app/study_dialog.h"
#include "render/qt_page_painter.h"

namespace torvanel {
namespace {

constexpr std::array<int, 10> lengthIds{1001, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011};
constexpr std::array<int, 10> diameterIds{1013, 1015, 1017, 1018, 1019,
                                          1020, 1021, 1022, 1023, 1024};
// Each node's radio group, named by its first button.
constexpr std::array<int, 11> supportGroupIds{1016, 1031, 1036, 1044, 1048, 1052,
                                              1056, 1065, 1069, 1073, 1077};

// The node fields in the order the form exchanges them.
enum class NodeField { Mass, Inertia };
struct NodeFieldExchange {
    int id;
    NodeField field;
    int node;
};
constexpr std::array<NodeFieldExchange, 22> nodeFieldOrder{{
    {1082, NodeField::Inertia, 0}, {1085, NodeField::Inertia, 1},  {1032, NodeField::Mass, 0},
    {1081, NodeField::Mass, 1},    {1102, NodeField::Inertia, 10}, {1088, NodeField::Inertia, 2},
    {1089, NodeField::Inertia, 3}, {1090, NodeField::Inertia, 4},  {1091, NodeField::Inertia, 5},
    {1097, NodeField::Inertia, 6}, {1098, NodeField::Inertia, 7},  {1099, NodeField::Inertia, 8},
    {1100, NodeField::Inertia, 9}, {1096, NodeField::Mass, 10},    {1083, NodeField::Mass, 2},
    {1084, NodeField::Mass, 3},    {1086, NodeField::Mass, 4},     {1087, NodeField::Mass, 5},
    {1092, NodeField::Mass, 6},    {1093, NodeField::Mass, 7},     {1094, NodeField::Mass, 8},
    {1095, NodeField::Mass, 9},
}};

}  // namespace

const char* const CTorvanelDlg::aboutMenuText = "Inf&o über Torvanel...";

void DDX_Text(DataExchange& dx, int id, std::string& value) {
    auto* edit = dx.dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id),
                                                 Qt::FindDirectChildrenOnly);
    if (edit == nullptr) return;
    if (dx.saveAndValidate) {
        value = edit->text().toStdString();
    } else {
        edit->setText(QString::fromStdString(value));
    }
}

void DDX_Radio(DataExchange& dx, int firstId, int& value) {
    auto* first = dx.dialog.findChild<QRadioButton*>(QStringLiteral("radio%1").arg(firstId),
                                                     Qt::FindDirectChildrenOnly);
    QButtonGroup* group = first != nullptr ? first->group() : nullptr;
    if (group == nullptr) return;
    if (dx.saveAndValidate) {
        value = group->checkedId();
        return;
    }
    // An exclusive group refuses to clear its last checked button, so exclusivity is lifted
    // while the checks are set.
    group->setExclusive(false);
    const int count = static_cast<int>(group->buttons().size());
    for (int index = 0; index < count; ++index) group->button(index)->setChecked(index == value);
    group->setExclusive(true);
}

CTorvanelDlg::CTorvanelDlg(QWidget* parent) : QDialog(parent), m_hIcon(Icon128()) {
    // A main window of its own in the task bar. The maximise function must be offered, or a
    // window manager may refuse to show the window maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    CreateControls(*this, MainTemplate());
    connect(findChild<QPushButton*>(QStringLiteral("button1003")), &QPushButton::clicked, this,
            &CTorvanelDlg::OnCalculate);
    connect(findChild<QPushButton*>(QStringLiteral("button1000")), &QPushButton::clicked, this,
            &CTorvanelDlg::OnExit);

    // Parameter study: one action for the shortcut and the context menu.
    m_studyAction = new QAction(QStringLiteral("&Parameterstudie..."), this);
    m_studyAction->setObjectName(QStringLiteral("actionParameterStudy"));
    m_studyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_studyAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_studyAction);
    connect(m_studyAction, &QAction::triggered, this, &CTorvanelDlg::OnParameterStudy);
}

CTorvanelDlg::~CTorvanelDlg() = default;

void CTorvanelDlg::OnInitDialog() {
    // 1. The still empty members: empty fields, no radio button checked.
    UpdateData(false);
    // 2. The about entry lives in the background's context menu (contextMenuEvent).
    // 3. Large and small icon.
    setWindowIcon(m_hIcon);
    // 4. Visible and maximised before the first run draws, so that it sees the real client area.
    // The template is larger than a 1024 × 768 screen; bounded by the screen, the window also
    // fits where no window manager maximises it, and when it is restored.
    if (QScreen* s = screen()) resize(size().boundedTo(s->availableGeometry().size()));
    showMaximized();
    WaitUntilExposed();
    // 5. Start-up values of the model and the form.
    InitialiseProgram(m_state);
    // 6. The form shows them.
    UpdateData(false);
    // 7. The first results appear without any user action.
    RunCalculation();
}

int CTorvanelDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// The window manager maximises the window asynchronously; the run reads the client size, so it
// waits until the window is on screen, for a second at most.
void CTorvanelDlg::WaitUntilExposed() {
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CTorvanelDlg::UpdateData(bool saveAndValidate) {
    DataExchange dx{*this, saveAndValidate};
    DoDataExchange(dx);
}

void CTorvanelDlg::DoDataExchange(DataExchange& dx) {
    InputForm& form = m_state.form;
    for (std::size_t i = 0; i < lengthIds.size(); ++i) {
        DDX_Text(dx, lengthIds[i], form.m_lengthText[i]);
    }
    for (std::size_t i = 0; i < diameterIds.size(); ++i) {
        DDX_Text(dx, diameterIds[i], form.m_diameterText[i]);
    }
    for (std::size_t j = 0; j < supportGroupIds.size(); ++j) {
        DDX_Radio(dx, supportGroupIds[j], form.m_supportChoice[j]);
    }
    for (const NodeFieldExchange& f : nodeFieldOrder) {
        auto& texts = f.field == NodeField::Mass ? form.m_massText : form.m_inertiaText;
        DDX_Text(dx, f.id, texts[static_cast<std::size_t>(f.node)]);
    }
}

ClientRect CTorvanelDlg::GetClientRect() const { return {0, 0, width(), height()}; }

void CTorvanelDlg::RunCalculation() {
    m_page = torvanel::RunCalculation(m_state, *this);
    update();
}

void CTorvanelDlg::OnCalculate() { RunCalculation(); }

void CTorvanelDlg::OnExit() {
    UpdateData(true);
    accept();
}

void CTorvanelDlg::OnSysCommand(unsigned id) {
    if ((id & 0xFFF0) == idmAboutBox) {
        CInfoDlg dlgAbout(this);
        dlgAbout.exec();
    }
}

// The page is kept and painted whenever the window needs it, not only once by the run.
void CTorvanelDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(pageBackground.r, pageBackground.g, pageBackground.b));
    PaintResultPage(painter, m_page);
}

void CTorvanelDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter =
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier);
    if (!enter) {
        QDialog::keyPressEvent(event);  // Escape rejects
        return;
    }
    // A push button with the focus takes Enter as a click. Anywhere else Enter calculates:
    // ending the program there would throw away every value typed.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
    } else {
        OnCalculate();
    }
}

// The tab key follows the template's tab stops. Qt's own chain would also visit a radio button
// once a click has checked it.
bool CTorvanelDlg::focusNextPrevChild(bool next) {
    return FocusNextTabStop(*this, MainTemplate(), next);
}

// The window manager's menu takes no entries of an application, so the about entry sits in
// the context menu of the window's background.
void CTorvanelDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contextMenu"));
    QAction* about = menu.addAction(QString::fromUtf8(aboutMenuText));
    about->setObjectName(QStringLiteral("actionAbout"));
    // Parameter study.
    menu.addSeparator();
    menu.addAction(m_studyAction);
    if (menu.exec(event->globalPos()) == about) OnSysCommand(idmAboutBox);
}

// --- Parameter study (app/study_dialog.*) ---

namespace {

// The form's field behind an edit control of the template, if it is one a study can vary.
std::optional<std::pair<StudyMember, int>> StudyFieldOfControl(int id) {
    for (std::size_t i = 0; i < lengthIds.size(); ++i) {
        if (lengthIds[i] == id) return std::pair{StudyMember::Length, static_cast<int>(i) + 1};
        if (diameterIds[i] == id) return std::pair{StudyMember::Diameter, static_cast<int>(i) + 1};
    }
    for (const NodeFieldExchange& f : nodeFieldOrder) {
        if (f.id == id) {
            return std::pair{f.field == NodeField::Mass ? StudyMember::Mass : StudyMember::Inertia,
                             f.node + 1};
        }
    }
    return std::nullopt;
}

int ControlOfStudyField(StudyMember member, int index) {
    const auto i = static_cast<std::size_t>(index - 1);
    if (member == StudyMember::Length) return lengthIds.at(i);
    if (member == StudyMember::Diameter) return diameterIds.at(i);
    const NodeField field = member == StudyMember::Mass ? NodeField::Mass : NodeField::Inertia;
    for (const NodeFieldExchange& f : nodeFieldOrder) {
        if (f.field == field && f.node == index - 1) return f.id;
    }
    return 0;
}

}  // namespace

void CTorvanelDlg::OnParameterStudy() {
    std::pair<StudyMember, int> field{StudyMember::Length, 1};
    if (QWidget* focused = focusWidget()) {
        const QString name = focused->objectName();
        if (name.startsWith(QLatin1String("edit"))) {
            if (const auto f = StudyFieldOfControl(name.mid(4).toInt())) field = *f;
        }
    }
    // The design as the fields stand, also where it has not been calculated yet.
    UpdateData(true);
    CStudyDlg study(m_state.form, field.first, field.second, this);
    connect(&study, &CStudyDlg::valueTaken, this,
            [this, &study](StudyMember member, int index, const QString& text) {
                TakeStudyValue(member, index, text);
                study.SetDesign(m_state.form);
            });
    study.exec();
}

void CTorvanelDlg::TakeStudyValue(StudyMember member, int index, const QString& text) {
    auto* edit =
        findChild<QLineEdit*>(QStringLiteral("edit%1").arg(ControlOfStudyField(member, index)),
                              Qt::FindDirectChildrenOnly);
    if (edit == nullptr) return;
    edit->setText(text);
    RunCalculation();
}

// --- end of parameter study ---

}  // namespace torvanel
