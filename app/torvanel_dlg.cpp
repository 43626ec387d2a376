#include "app/torvanel_dlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "app/app_icon.h"
#include "app/campbell_dialog.h"
#include "app/design_document.h"
#include "app/dialog_template.h"
#include "app/form_columns.h"
#include "app/form_history.h"
#include "app/form_keyboard.h"
#include "app/form_scaling.h"
#include "app/info_dlg.h"
#include "app/input_markers.h"
#include "app/model_dialog.h"
#include "app/section_table_dialog.h"
#include "app/study_dialog.h"
#include "model/number_text.h"
#include "model/read_inputs.h"
#include "model/section_table.h"
#include "render/qt_page_painter.h"

namespace torvanel {
namespace {

// The form's lowest row ends where the highest information line starts when the window has
// just the room the form needs; the bottom band shows only under it, from this page y on.
constexpr int bottomBandLowestTop = formRoomHeight - 36 + 4;

// Every control with its entry of `form`, in the columns' exchange order.
void ExchangeForm(DataExchange& dx, InputForm& form, const FormColumns& columns);

// The design file a drag or drop carries, if any.
std::optional<QString> DraggedDesign(const QDropEvent& event) {
    const QMimeData* data = event.mimeData();
    return data != nullptr ? DesignDocument::DroppedDesign(*data) : std::nullopt;
}

// The form's controls entry by entry, for the markers.
FormControls FindFormControls(const QHash<int, QWidget*>& byId, const FormColumns& columns) {
    const auto edit = [&byId](int id) { return qobject_cast<QLineEdit*>(byId.value(id)); };
    FormControls controls;
    for (int i = 0; i < columns.sections(); ++i) {
        controls.length.push_back(edit(columns.lengthId(i)));
        controls.diameter.push_back(edit(columns.diameterId(i)));
    }
    for (int j = 0; j <= columns.sections(); ++j) {
        auto* first = qobject_cast<QRadioButton*>(byId.value(columns.supportGroupId(j)));
        controls.support.push_back(first != nullptr ? first->group() : nullptr);
        controls.mass.push_back(edit(columns.massId(j)));
        controls.inertia.push_back(edit(columns.inertiaId(j)));
    }
    return controls;
}

}  // namespace

const char* const CTorvanelDlg::aboutMenuText = "Inf&o über Torvanel...";

void DDX_Text(DataExchange& dx, int id, std::string& value) {
    auto* edit = dx.controls != nullptr
                     ? qobject_cast<QLineEdit*>(dx.controls->value(id))
                     : dx.dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id),
                                                       Qt::FindDirectChildrenOnly);
    if (edit == nullptr) return;
    if (dx.saveAndValidate) {
        value = edit->text().toStdString();
    } else {
        edit->setText(QString::fromStdString(value));
    }
}

void DDX_Radio(DataExchange& dx, int firstId, int& value) {
    auto* first = dx.controls != nullptr
                      ? qobject_cast<QRadioButton*>(dx.controls->value(firstId))
                      : dx.dialog.findChild<QRadioButton*>(QStringLiteral("radio%1").arg(firstId),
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
    m_columns = std::make_unique<FormColumns>(startupSections);
    CreateControls(*this, m_columns->tmpl());
    connect(findChild<QPushButton*>(QStringLiteral("button1003")), &QPushButton::clicked, this,
            &CTorvanelDlg::OnCalculate);
    connect(findChild<QPushButton*>(QStringLiteral("button1000")), &QPushButton::clicked, this,
            &CTorvanelDlg::OnExit);

    // The design: every change of a field or a support may set or clear the title's marker,
    // and is a step of the form's history.
    m_document = std::make_unique<DesignDocument>(*this);
    m_history = new FormHistory([this] { return ControlsForm(); },
                                [this](const InputForm& form) { RestoreForm(form); }, this);
    WireFormControls();
    setAcceptDrops(true);
    CreateCommands();

    // Scaling to fit. The kept page's frame follows every change of size or factor, so that a
    // resize leaves no information line at an earlier bottom edge.
    m_scaling = new FormScaling(*this, m_columns->tmpl(), m_columns->bandWidth());
    connect(m_scaling, &FormScaling::changed, this, [this] {
        m_page = FitPageToClient(std::move(m_page), GetClientRect());
        PlaceModelNotice();
        update();
    });

    // The arrow keys move the check within a support group.
    InstallRadioGroupKeys(*this, m_columns->tmpl());

    // What the page shows belongs to the fields, or the form says otherwise.
    m_markers = new InputMarkers(FindFormControls(m_controlsById, *m_columns),
                                 *findChild<QPushButton*>(QStringLiteral("button1003")), *this,
                                 m_state.form.m_modelOptions);

    m_modelNotice = new QLabel(this);
    m_modelNotice->setObjectName(QStringLiteral("modelNotice"));
    // In the colour of the page's first mode, so that it stands out from the black tables.
    QPalette noticePalette = m_modelNotice->palette();
    noticePalette.setColor(QPalette::WindowText, QColor(0, 0, 160));
    m_modelNotice->setPalette(noticePalette);
    m_modelNotice->hide();
    PlaceModelNotice();

    // The modes beyond the page's three blocks, a group of three at a time.
    m_modeGroupLabel = new QLabel(QString::fromUtf8("Eigen-\nformen:"), this);
    m_modeGroupLabel->setObjectName(QStringLiteral("modeGroupLabel"));
    m_modeGroupLabel->hide();
    for (int group = 0; group * modeCapacity < maxModes; ++group) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("modeGroup%1").arg(group + 1));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Out of the form's tab chain, which follows the shaft; Ctrl+PgDown and Ctrl+PgUp
        // step through the groups from anywhere.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        connect(button, &QToolButton::clicked, this,
                [this, group] { ShowModesFrom(group * modeCapacity); });
        m_modeGroupButtons.append(button);
    }
    for (const auto& [key, step] :
         {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, step = step] { ShowModesFrom(m_firstShownMode + step * modeCapacity); });
    }
    connect(m_scaling, &FormScaling::changed, this, &CTorvanelDlg::PlaceModeSelector);
    PlaceModeSelector();
}

CTorvanelDlg::~CTorvanelDlg() = default;

// One line per command, in the context menu's order: object name, text, shortcut, handler.
void CTorvanelDlg::CreateCommands() {
    DesignDocument& doc = *m_document;
    // Undo and redo name the step they take back or make again.
    QUndoStack& steps = m_history->stack();
    m_undoAction =
        AddCommand("actionUndo", "Rückgän&gig", Qt::CTRL | Qt::Key_Z, [&steps] { steps.undo(); });
    m_redoAction = AddCommand("actionRedo", "Wieder&holen", Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
                              [&steps] { steps.redo(); });
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (auto [action, text, enabled, changed] :
         {std::tuple{m_undoAction, "Rückgän&gig", &QUndoStack::canUndoChanged,
                     &QUndoStack::undoTextChanged},
          std::tuple{m_redoAction, "Wieder&holen", &QUndoStack::canRedoChanged,
                     &QUndoStack::redoTextChanged}}) {
        action->setEnabled(false);
        connect(&steps, enabled, action, &QAction::setEnabled);
        connect(&steps, changed, action, [action, text](const QString& step) {
            const QString plain = QString::fromUtf8(text);
            action->setText(step.isEmpty() ? plain : plain + QStringLiteral(": ") + step);
        });
    }
    AddCommand("actionNew", "&Neuer Entwurf", Qt::CTRL | Qt::Key_N, [&doc] { doc.NewDesign(); });
    AddCommand("actionOpen", "Entwurf &öffnen...", Qt::CTRL | Qt::Key_O, [&doc] { doc.Open(); });
    AddCommand("actionSave", "Entwurf &speichern", Qt::CTRL | Qt::Key_S, [&doc] { doc.Save(); });
    AddCommand("actionSaveAs", "Entwurf speichern &unter...", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
               [&doc] { doc.SaveAs(); });
    AddCommand("actionModel", "&Wellenmodell...", Qt::CTRL | Qt::Key_M,
               [this] { OnModelOptions(); });
    AddCommand("actionExport", "Seite &exportieren...", Qt::CTRL | Qt::Key_E,
               [&doc] { doc.ExportPage(); });
    AddCommand("actionPrint", "Seite &drucken...", Qt::CTRL | Qt::Key_P,
               [&doc] { doc.PrintPage(); });
    AddCommand("actionCopy", "Ergebnisse &kopieren", Qt::CTRL | Qt::SHIFT | Qt::Key_C,
               [&doc] { doc.CopyResults(); });
    AddCommand("actionReport", "&Bericht erstellen...", Qt::CTRL | Qt::Key_R,
               [&doc] { doc.CreateReport(); });
    AddCommand("actionPrintReport", "Bericht d&rucken...", Qt::CTRL | Qt::SHIFT | Qt::Key_P,
               [&doc] { doc.PrintReport(); });
    m_studyAction = AddCommand("actionParameterStudy", "&Parameterstudie...", Qt::CTRL | Qt::Key_T,
                               [this] { OnParameterStudy(); });
    AddCommand("actionCampbell", "&Campbell-Diagramm...", Qt::CTRL | Qt::Key_D,
               [this] { OnCampbellDiagram(); });
    m_insertBeforeAction = AddCommand("actionInsertSectionBefore", "Abschnitt da&vor einfügen",
                                      Qt::CTRL | Qt::SHIFT | Qt::Key_Insert,
                                      [this] { InsertSectionAtFocus(true); });
    m_insertAfterAction = AddCommand("actionInsertSectionAfter", "Abschnitt danac&h einfügen",
                                     Qt::CTRL | Qt::Key_Insert,
                                     [this] { InsertSectionAtFocus(false); });
    // Not Ctrl+Del, which deletes a word in a field: a slip there would take a section away.
    m_deleteSectionAction =
        AddCommand("actionDeleteSection", "Abschnitt &löschen", Qt::CTRL | Qt::SHIFT | Qt::Key_Delete,
                   [this] { DeleteFocusedSection(); });
    AddCommand("actionPasteSections", "Abschnitte aus &Tabelle einfügen…",
               Qt::CTRL | Qt::SHIFT | Qt::Key_V, [this] { OnPasteSectionTable(); });
    UpdateSectionCommands();

    // Shift+F10 opens the menu wherever the focus is, beside the focused control, as on the
    // desktops whose keyboard conventions users bring along.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("commandMenuShortcut"));
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
        OpenCommandMenu(at->mapToGlobal(at == this ? QPoint(0, 0) : at->rect().center()));
    });
}

QAction* CTorvanelDlg::AddCommand(const char* name, const char* text, const QKeySequence& shortcut,
                                  const std::function<void()>& handler) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);  // the shortcut lives as long as the window, menu or not
    m_commands.append(action);
    return action;
}

void CTorvanelDlg::OnInitDialog() {
    // 1. The still empty members: empty fields, no radio button checked.
    UpdateData(false);
    // 2. The about entry lives in the background's context menu (contextMenuEvent).
    // 3. Large and small icon.
    setWindowIcon(m_hIcon);
    // 4. Visible and maximised before the first run draws, so that it sees the real client area.
    // The template is larger than a 1024 × 768 screen; within the screen's available area, the
    // window also fits where no window manager maximises it, and when it is restored.
    KeepWithinScreen(*this);
    showMaximized();
    WaitUntilExposed();
    // 5. Start-up values of the model and the form.
    InitialiseProgram(m_state);
    // 6. The form shows them.
    UpdateData(false);
    // 7. The first results appear without any user action.
    RunCalculation();
    // 8. The run has written back the normalised texts: that form counts as saved, and the
    // history starts on it.
    m_document->SetCurrentFile(QString());
    m_history->Reset();
    // 9. The design named on the command line is opened as "Entwurf öffnen" opens one, over the
    // finished window: a message about a file that cannot be read stands over the start-up
    // shaft, not over a half-built window.
    if (!m_startupDesign.isEmpty()) m_document->LoadFile(m_startupDesign);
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
    DataExchange dx{*this, saveAndValidate, &m_controlsById};
    DoDataExchange(dx);
}

void CTorvanelDlg::DoDataExchange(DataExchange& dx) { ExchangeForm(dx, m_state.form, *m_columns); }

InputForm CTorvanelDlg::ControlsForm() const {
    // Every entry is overwritten below; the members' copy has the columns' count already and is
    // much quicker to make than a form resized entry by entry.
    InputForm form = m_state.form;
    if (SectionCount(form) != m_columns->sections()) ResizeSections(form, m_columns->sections());
    // Towards the form only: the controls are read, not changed.
    DataExchange dx{const_cast<CTorvanelDlg&>(*this), true, &m_controlsById};
    ExchangeForm(dx, form, *m_columns);
    // The model's options and the speeds have no controls on the form: they are what their
    // dialogs last handed over, or the design brought.
    form.m_modelOptions = m_state.form.m_modelOptions;
    form.m_speedOptions = m_state.form.m_speedOptions;
    return form;
}

void CTorvanelDlg::ShowForm(const InputForm& form) {
    m_state.form = form;
    if (SectionCount(form) != m_columns->sections()) RebuildForm(SectionCount(form));
    UpdateData(false);
    UpdateModelNotice();
}

namespace {

void ExchangeForm(DataExchange& dx, InputForm& form, const FormColumns& columns) {
    for (int i = 0; i < columns.sections(); ++i) {
        DDX_Text(dx, columns.lengthId(i), form.m_lengthText[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < columns.sections(); ++i) {
        DDX_Text(dx, columns.diameterId(i), form.m_diameterText[static_cast<std::size_t>(i)]);
    }
    for (int j = 0; j <= columns.sections(); ++j) {
        DDX_Radio(dx, columns.supportGroupId(j), form.m_supportChoice[static_cast<std::size_t>(j)]);
    }
    for (const FormColumns::NodeField& f : columns.nodeFields()) {
        auto& texts = f.mass ? form.m_massText : form.m_inertiaText;
        DDX_Text(dx, f.id, texts[static_cast<std::size_t>(f.node)]);
    }
}

}  // namespace

// The client area in the page's coordinates: the real one where the form is shown unscaled.
ClientRect CTorvanelDlg::GetClientRect() const { return m_scaling->pageClientRect(); }

void CTorvanelDlg::RunCalculation() {
    m_history->Record(QString::fromUtf8("Berechnung"), [this] { RunAndDraw(); });
}

void CTorvanelDlg::RunAndDraw() {
    m_markers->RunStarting();
    m_document->FormEntered(ControlsForm());
    m_page = torvanel::RunCalculation(m_state, *this);
    m_document->FormCalculated(m_state.form);
    m_markers->RunFinished(m_state.model);
    UpdateModelNotice();
    UpdateModeSelector();
    // Filling the window leaves room for the bottom band under the form, as a tall window does.
    const int band = BottomBandTop(m_page);
    m_scaling->setFillRoomHeight(band == std::numeric_limits<int>::max()
                                     ? formRoomHeight
                                     : bottomBandLowestTop + (m_page.height - band));
    if (m_campbell != nullptr) m_campbell->SetDesign(m_state.form, &m_state);
    update();
}

void CTorvanelDlg::OnCalculate() { RunCalculation(); }

// Undo shows the form and leaves the page as it is: as after typing, the page is the latest
// run's until the next one, and the markers say where the fields differ from it.
void CTorvanelDlg::RestoreForm(const InputForm& form) {
    const bool speedsChanged = form.m_speedOptions != m_state.form.m_speedOptions;
    ShowForm(form);
    // The model's options and the speeds have no controls whose change would tell the document.
    m_document->FormEdited();
    if (m_campbell != nullptr && speedsChanged) m_campbell->SetDesign(m_state.form);
}

void CTorvanelDlg::OnExit() {
    UpdateData(true);
    accept();
}

void CTorvanelDlg::done(int result) {
    if (!m_document->MaybeSave()) return;
    QDialog::done(result);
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
    // Under columns that scroll, the page's lines would run to the wrong ones and its texts show
    // between the fields: the band shows the background only. Ten sections keep today's window.
    if (m_columns->sections() != startupSections) {
        painter.setClipRegion(QRegion(rect()) - QRegion(m_scaling->bandClientRect()));
    }
    // The same operations at the form's factor: the pens are cosmetic and stay one pixel wide.
    painter.setTransform(m_scaling->pageTransform());
    PaintResultPage(painter, shownPage());
}

// The bottom band shows only under the form.
bool CTorvanelDlg::BottomBandShown() const { return BottomBandTop(m_page) >= bottomBandLowestTop; }

ResultPage CTorvanelDlg::shownPage() const {
    ResultPage page =
        WithModeGroup(m_page, m_state.model, m_state.modes, m_state.sketch, m_firstShownMode,
                      CurveMesh(m_state.model, m_state.extended, m_state.extendedAnalysis));
    return BottomBandShown() ? page : WithoutBottomBand(std::move(page));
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

// The tab key follows the beam from left to right and enters each support group at its checked
// button. Qt's own chain would visit every radio button once a click has checked it.
bool CTorvanelDlg::focusNextPrevChild(bool next) {
    return FocusNextInOrder(*this, m_columns->tmpl(), m_columns->tabOrder(), next);
}

// The window manager's menu takes no entries of an application, so the about entry sits in
// the context menu of the window's background.
void CTorvanelDlg::contextMenuEvent(QContextMenuEvent* event) {
    OpenCommandMenu(event->globalPos());
}

void CTorvanelDlg::OpenCommandMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contextMenu"));
    for (QAction* command : std::as_const(m_commands)) {
        menu.addAction(command);
        if (command == m_redoAction) menu.addSeparator();  // the history apart from the design
    }
    // Scaling up to fill a large window, on request; not remembered. This entry and the about
    // entry belong to the menu and go with it when the event returns; the filling's state is
    // FormScaling's, so each new entry shows it as it stands.
    QAction* fit = menu.addAction(QString::fromUtf8("An &Fenstergröße anpassen"));
    fit->setObjectName(QStringLiteral("actionFitToWindow"));
    fit->setCheckable(true);
    fit->setChecked(m_scaling->fill());
    connect(fit, &QAction::toggled, m_scaling, &FormScaling::setFill);
    menu.addSeparator();
    QAction* about = menu.addAction(QString::fromUtf8(aboutMenuText));
    about->setObjectName(QStringLiteral("actionAbout"));
    if (menu.exec(globalPos) == about) OnSysCommand(idmAboutBox);
}

void CTorvanelDlg::OpenFieldMenu(QLineEdit& edit, const QPoint& globalPos) {
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    menu->setObjectName(QStringLiteral("fieldMenu"));
    // Qt names the field's entries from 6.5 on; before, an editable field's menu starts with
    // its undo and redo.
    const QList<QAction*> entries = menu->actions();
    const auto fieldEntry = [&entries, &edit](const char* name, int position) -> QAction* {
        for (QAction* entry : entries) {
            if (entry->objectName() == QLatin1String(name)) return entry;
        }
        return !edit.isReadOnly() && entries.size() > position ? entries[position] : nullptr;
    };
    for (auto [entry, form] : {std::pair{fieldEntry("edit-undo", 0), m_undoAction},
                               std::pair{fieldEntry("edit-redo", 1), m_redoAction}}) {
        if (entry == nullptr) continue;
        menu->insertAction(entry, form);
        menu->removeAction(entry);
    }
    menu->exec(globalPos);
}

void CTorvanelDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedDesign(*event)) event->acceptProposedAction();
}

void CTorvanelDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (DraggedDesign(*event)) event->acceptProposedAction();
}

void CTorvanelDlg::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = DraggedDesign(*event);
    if (!path) return;
    event->acceptProposedAction();
    m_document->OpenDropped(*path);
}

bool CTorvanelDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // A field claims some keys for itself (under X11 Ctrl+E moves to the line's end);
            // a command's shortcut works wherever the focus is.
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* command : std::as_const(m_commands)) {
                if (command->shortcuts().contains(pressed)) {
                    event->ignore();
                    return true;
                }
            }
            break;
        }
        // A command's key that reaches the field is one of a disabled command (undo with
        // nothing to undo): the field's own undo must not take it, the form has one history.
        case QEvent::KeyPress: {
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* command : std::as_const(m_commands)) {
                if (command->shortcuts().contains(pressed)) return true;
            }
            break;
        }
        // The menu key (which the platform turns into a keyboard context menu) opens the
        // commands in a field too; a right click there keeps the field's own edit menu.
        case QEvent::ContextMenu:
            if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                OpenCommandMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                OpenFieldMenu(*edit, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            break;
        // A field would take a dropped file's name as text; a design is for the window.
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (DraggedDesign(*static_cast<QDropEvent*>(event))) {
                static_cast<QDropEvent*>(event)->acceptProposedAction();
                return true;
            }
            break;
        case QEvent::Drop:
            if (DraggedDesign(*static_cast<QDropEvent*>(event))) {
                dropEvent(static_cast<QDropEvent*>(event));
                return true;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Sections ---

void CTorvanelDlg::WireFormControls() {
    m_controlsById.clear();
    const QHash<QString, QWidget*> children = ChildrenByName(*this);
    for (const ControlTemplate& c : m_columns->tmpl().controls) {
        QWidget* w = children.value(ControlObjectName(c));
        if (w != nullptr && c.id != noControlId) m_controlsById.insert(c.id, w);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, m_history, &FormHistory::FormEdited);
            connect(edit, &QLineEdit::textChanged, m_document.get(), &DesignDocument::FormEdited);
            edit->installEventFilter(this);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            connect(radio, &QRadioButton::toggled, m_history, &FormHistory::FormEdited);
            connect(radio, &QRadioButton::toggled, m_document.get(), &DesignDocument::FormEdited);
        }
    }
}

void CTorvanelDlg::RebuildForm(int sections) {
    // 1. The old columns go, the buttons above them stay. Deleted later: a command may have
    // come from one of them; nameless at once, so that nothing finds them meanwhile.
    delete m_markers;
    m_markers = nullptr;
    // Out of the band first: a hidden focus field would hand the focus on along the whole
    // shaft, one old control to the next, as they are hidden.
    const bool focusInBand = focusWidget() != nullptr &&
                             m_controlsById.key(focusWidget(), 0) != 0 &&
                             !qobject_cast<QPushButton*>(focusWidget());
    if (focusInBand) focusWidget()->clearFocus();
    const QHash<QString, QWidget*> children = ChildrenByName(*this);
    for (const ControlTemplate& c : m_columns->tmpl().controls) {
        if (c.kind == ControlKind::PushButton) continue;
        if (QWidget* w = children.value(ControlObjectName(c))) {
            w->disconnect(m_document.get());
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
    }
    for (QButtonGroup* group : findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly)) {
        if (group->objectName().startsWith(QLatin1String("radioGroup"))) delete group;
    }
    delete findChild<QObject*>(QStringLiteral("radioGroupKeys"), Qt::FindDirectChildrenOnly);

    // 2. The new columns, and everything that hangs on their controls.
    auto columns = std::make_unique<FormColumns>(sections);
    CreateMissingControls(*this, columns->tmpl());
    m_columns = std::move(columns);
    WireFormControls();
    InstallRadioGroupKeys(*this, m_columns->tmpl());
    m_scaling->SetTemplate(m_columns->tmpl(), m_columns->bandWidth());
    m_markers = new InputMarkers(FindFormControls(m_controlsById, *m_columns),
                                 *findChild<QPushButton*>(QStringLiteral("button1003")), *this,
                                 m_state.form.m_modelOptions);
    UpdateSectionCommands();
    if (focusInBand) {
        if (QWidget* first = m_controlsById.value(m_columns->lengthId(0))) first->setFocus();
    }
}

void CTorvanelDlg::UpdateSectionCommands() {
    if (m_insertBeforeAction == nullptr || m_columns == nullptr) return;
    const int sections = m_columns->sections();
    m_insertBeforeAction->setEnabled(sections < maxSections);
    m_insertAfterAction->setEnabled(sections < maxSections);
    m_deleteSectionAction->setEnabled(sections > minSections);
}

int CTorvanelDlg::FocusedSection() const {
    const QWidget* focused = focusWidget();
    if (focused == nullptr) return 0;
    const QString name = focused->objectName();
    const QString number = name.startsWith(QLatin1String("edit"))    ? name.mid(4)
                           : name.startsWith(QLatin1String("radio")) ? name.mid(5)
                                                                     : QString();
    bool ok = false;
    const int id = number.toInt(&ok);
    const int section = ok ? m_columns->SectionOfControl(id) : -1;
    return section >= 0 ? section : 0;
}

void CTorvanelDlg::TakeSections(const InputForm& form, int focus, bool onDiameter) {
    ShowForm(form);
    RunCalculation();
    const int section = std::clamp(focus, 0, m_columns->sections() - 1);
    const int id =
        onDiameter ? m_columns->diameterId(section) : m_columns->lengthId(section);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id),
                                           Qt::FindDirectChildrenOnly)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

namespace {

bool FocusOnDiameter(const QWidget* focused, const FormColumns& columns) {
    if (focused == nullptr) return false;
    for (int i = 0; i < columns.sections(); ++i) {
        if (focused->objectName() == QStringLiteral("edit%1").arg(columns.diameterId(i))) {
            return true;
        }
    }
    return false;
}

// "3", "3 und 5", "2–4, 7 und 9": row numbers in increasing order, runs joined.
QString RowList(const std::vector<int>& rows) {
    QStringList parts;
    for (std::size_t k = 0; k < rows.size();) {
        std::size_t end = k;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        parts << (end >= k + 2 ? QString::fromUtf8("%1–%2").arg(rows[k]).arg(rows[end])
                               : QString::number(rows[k]));
        if (end == k + 1) parts << QString::number(rows[end]);
        k = end + 1;
    }
    if (parts.size() < 2) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

bool LocaleHasDecimalComma() { return QLocale().decimalPoint() == QLatin1String(","); }

}  // namespace

bool CTorvanelDlg::InsertSectionAtFocus(bool before) {
    const int section = FocusedSection();
    const bool diameter = FocusOnDiameter(focusWidget(), *m_columns);
    InputForm form = ControlsForm();
    if (!InsertSection(form, section, before)) return false;
    // The copy takes the focus: it is what the user goes on to change.
    m_history->Record(QString::fromUtf8("Abschnitt einfügen"),
                      [&] { TakeSections(form, before ? section : section + 1, diameter); });
    return true;
}

bool CTorvanelDlg::DeleteFocusedSection() {
    const int section = FocusedSection();
    const bool diameter = FocusOnDiameter(focusWidget(), *m_columns);
    InputForm form = ControlsForm();
    if (!DeleteSection(form, section)) return false;
    m_history->Record(QString::fromUtf8("Abschnitt löschen"),
                      [&] { TakeSections(form, section, diameter); });
    return true;
}

bool CTorvanelDlg::PasteSectionTable(const QString& text) {
    const bool decimalComma = LocaleHasDecimalComma();
    const SectionTable table = ReadSectionTable(text.toStdString(), decimalComma);
    QString message;
    if (!table.badRows.empty()) {
        message =
            QString::fromUtf8(
                "%1 %2 der Tabelle %3 sich nicht als Abschnitt lesen; die Abschnitte bleiben, "
                "wie sie sind.\n\nJede Zeile braucht Länge und Außendurchmesser, wahlweise "
                "auch eine Bohrung, in mm und getrennt durch Tabulator oder Semikolon (%4). "
                "Länge und Durchmesser müssen größer als 0.01 mm sein, eine Bohrung kleiner als "
                "der Durchmesser.")
                .arg(table.badRows.size() == 1 ? QStringLiteral("Zeile") : QStringLiteral("Die Zeilen"),
                     RowList(table.badRows),
                     table.badRows.size() == 1 ? QString::fromUtf8("lässt") : QStringLiteral("lassen"),
                     decimalComma ? QString::fromUtf8("Dezimalzeichen Komma oder Punkt")
                                  : QString::fromUtf8("Dezimalzeichen Punkt"));
    } else if (table.rows.empty()) {
        message = QString::fromUtf8("Die Tabelle enthält keinen Abschnitt.");
    } else if (table.rows.size() > static_cast<std::size_t>(maxSections)) {
        message = QString::fromUtf8(
                      "Die Tabelle hat %1 Abschnitte; ein Entwurf hat höchstens %2. Die "
                      "Abschnitte bleiben, wie sie sind.")
                      .arg(table.rows.size())
                      .arg(maxSections);
    }
    if (!message.isEmpty()) {
        m_document->dialogs().ShowFailure(this, message);
        return false;
    }
    InputForm form = ControlsForm();
    ReplaceSections(form, table.rows);
    m_history->Record(QString::fromUtf8("Abschnitte aus Tabelle"),
                      [&] { TakeSections(form, 0, false); });
    return true;
}

void CTorvanelDlg::OnPasteSectionTable() {
    SectionTableDialog dialog(QGuiApplication::clipboard()->text(), LocaleHasDecimalComma(), this);
    // Kept open with its text until the table reads: the message says which rows to mend.
    while (dialog.exec() == QDialog::Accepted) {
        if (PasteSectionTable(dialog.text())) return;
    }
}

// --- end of sections ---

// --- Parameter study (app/study_dialog.*) ---

namespace {

// The form's field behind an edit control of the columns, if it is one a study can vary.
std::optional<std::pair<StudyMember, int>> StudyFieldOfControl(const FormColumns& columns, int id) {
    for (int i = 0; i < columns.sections(); ++i) {
        if (columns.lengthId(i) == id) return std::pair{StudyMember::Length, i + 1};
        if (columns.diameterId(i) == id) return std::pair{StudyMember::Diameter, i + 1};
    }
    for (const FormColumns::NodeField& f : columns.nodeFields()) {
        if (f.id == id) {
            return std::pair{f.mass ? StudyMember::Mass : StudyMember::Inertia, f.node + 1};
        }
    }
    return std::nullopt;
}

// The edit control of a study's field, or 0 for the extended model's options, which the window
// has no controls for yet, and for an index the columns do not have.
int ControlOfStudyField(const FormColumns& columns, StudyMember member, int index) {
    const int i = index - 1;
    if (member == StudyMember::Length || member == StudyMember::Diameter) {
        if (i < 0 || i >= columns.sections()) return 0;
        return member == StudyMember::Length ? columns.lengthId(i) : columns.diameterId(i);
    }
    if (member != StudyMember::Mass && member != StudyMember::Inertia) return 0;
    if (i < 0 || i > columns.sections()) return 0;
    return member == StudyMember::Mass ? columns.massId(i) : columns.inertiaId(i);
}

}  // namespace

void CTorvanelDlg::OnParameterStudy() {
    std::pair<StudyMember, int> field{StudyMember::Length, 1};
    if (QWidget* focused = focusWidget()) {
        const QString name = focused->objectName();
        if (name.startsWith(QLatin1String("edit"))) {
            if (const auto f = StudyFieldOfControl(*m_columns, name.mid(4).toInt())) field = *f;
        }
    }
    // The design as the fields stand, also where it has not been calculated yet.
    UpdateData(true);
    CStudyDlg study(m_state.form, field.first, field.second, this);
    study.SetDesignFile(m_document->currentFile());
    study.SetInReport(m_document->reportStudy().has_value());
    connect(&study, &CStudyDlg::valueTaken, this,
            [this, &study](StudyMember member, int index, const QString& text) {
                TakeStudyValue(member, index, text);
                study.SetDesign(m_state.form);
            });
    study.exec();
    m_document->SetReportStudy(study.inReport() && !study.points().empty()
                                   ? std::optional<StudyDefinition>(study.study())
                                   : std::nullopt);
}

void CTorvanelDlg::TakeStudyValue(StudyMember member, int index, const QString& text) {
    m_history->Record(QString::fromUtf8("Parameterstudie"),
                      [&] { TakeStudyValueUnrecorded(member, index, text); });
}

void CTorvanelDlg::TakeStudyValueUnrecorded(StudyMember member, int index, const QString& text) {
    // A study of another design's field may name an element or node this one lacks.
    const int sections = m_columns->sections();
    const int fields = StudyMemberCount(member, sections);
    if (index < 1 || index > fields) return;
    const int control = ControlOfStudyField(*m_columns, member, index);
    if (control == 0) {
        // An extended option lives in the form only; the run reads it from there.
        SetStudyValue(m_state.form, member, index, ReadNumber(text.toStdString()));
        RunCalculation();
        return;
    }
    auto* edit =
        findChild<QLineEdit*>(QStringLiteral("edit%1").arg(control), Qt::FindDirectChildrenOnly);
    if (edit == nullptr) return;
    edit->setText(text);
    RunCalculation();
}

// --- end of parameter study ---

// --- Extended shaft model (app/model_dialog.*) ---

namespace {

// Where the notice lies on the page: right under the calculate and exit buttons, from their
// left edge to the rule between the two input tables, in the free band above the rule under
// them (the element table's last row ends at y = 147, the rule runs at y = 164).
constexpr QRect modelNoticeRect(11, 148, 541, 15);

// The discs the model dialog's helper placed: their masses and diametral inertias go into the
// form's node fields, as if typed there.
void WriteDiscsIntoForm(QWidget& window, const FormColumns& columns, const ModelDialog& dialog) {
    for (std::size_t j = 0; j < dialog.placedDiscs().size(); ++j) {
        const auto& disc = dialog.placedDiscs()[j];
        if (!disc) continue;
        const int node = static_cast<int>(j) + 1;
        for (const auto& [member, text] : {std::pair{StudyMember::Mass, disc->massText},
                                           std::pair{StudyMember::Inertia, disc->inertiaText}}) {
            if (auto* edit = window.findChild<QLineEdit*>(
                    QStringLiteral("edit%1").arg(ControlOfStudyField(columns, member, node)),
                    Qt::FindDirectChildrenOnly)) {
                edit->setText(text);
            }
        }
    }
}

}  // namespace

void CTorvanelDlg::OnModelOptions() {
    ModelDialog dialog(m_state.form.m_modelOptions, this);
    connect(&dialog, &ModelDialog::applied, this, [this, &dialog](const ModelOptions& options) {
        // The options, the discs' fields and the run's write-back are one step. The dialog does
        // not show the bearings and static loads; they stay as the design gives them.
        m_history->Record(QString::fromUtf8("Wellenmodell"), [&] {
            std::vector<BearingText> bearings = std::move(m_state.form.m_modelOptions.bearings);
            std::vector<StaticLoadText> loads = std::move(m_state.form.m_modelOptions.staticLoads);
            m_state.form.m_modelOptions = options;
            m_state.form.m_modelOptions.bearings = std::move(bearings);
            m_state.form.m_modelOptions.staticLoads = std::move(loads);
            WriteDiscsIntoForm(*this, *m_columns, dialog);
            RunCalculation();
        });
        dialog.SetOptions(m_state.form.m_modelOptions);  // as the run wrote them back
        // Judged on the diameters the run used, as the run judged the bores.
        dialog.MarkReplaced(options, CheckModelOptions(options, m_state.model.elementDiameter));
    });
    dialog.exec();
}

void CTorvanelDlg::UpdateModelNotice() {
    m_modelNoticeText = ExtendedModelNotice(m_state.form.m_modelOptions);
    m_modelNotice->setToolTip(m_modelNoticeText.isEmpty()
                                  ? QString()
                                  : m_modelNoticeText + QString::fromUtf8(" (ändern: Strg+M)"));
    PlaceModelNotice();
    m_modelNotice->setVisible(!m_modelNoticeText.isEmpty());
}

// At the form's factor, in its font; a notice too long for the band ends in "…" and the tool
// tip says it all.
void CTorvanelDlg::PlaceModelNotice() {
    if (m_modelNotice == nullptr) return;
    const QRect rect = m_scaling->pageTransform().mapRect(modelNoticeRect);
    m_modelNotice->setGeometry(rect);
    m_modelNotice->setText(
        m_modelNotice->fontMetrics().elidedText(m_modelNoticeText, Qt::ElideRight, rect.width()));
}

// --- end of extended shaft model ---

// --- Mode selector ---

namespace {

// Where the selector lies on the page: left of the first mode table (from x = 80), under the
// first block's heading lines (to y = 192), in the page's otherwise empty margin.
constexpr QRect modeGroupLabelRect(4, 196, 70, 30);
constexpr int modeGroupButtonTop = 230;
constexpr int modeGroupButtonPitch = 28;
constexpr QSize modeGroupButtonSize(70, 24);

int ModeGroupCount(const RunModes& modes) {
    const int count = std::clamp(modes.modeCount, 0, maxModes);
    return count > modeCapacity ? (count + modeCapacity - 1) / modeCapacity : 0;
}

}  // namespace

void CTorvanelDlg::ShowModesFrom(int firstMode) {
    const int groups = ModeGroupCount(m_state.modes);
    const int group = groups > 0 ? std::clamp(firstMode / modeCapacity, 0, groups - 1) : 0;
    m_firstShownMode = group * modeCapacity;
    if (group < m_modeGroupButtons.size()) m_modeGroupButtons[group]->setChecked(true);
    update();
}

// After each run: a button for each group of the modes found, the chosen group kept where the
// run still has it.
void CTorvanelDlg::UpdateModeSelector() {
    const int groups = ModeGroupCount(m_state.modes);
    const int count = std::clamp(m_state.modes.modeCount, 0, maxModes);
    for (int group = 0; group < m_modeGroupButtons.size(); ++group) {
        QToolButton* button = m_modeGroupButtons[group];
        const int first = group * modeCapacity + 1;
        const int last = std::min(first + modeCapacity - 1, count);
        button->setText(first == last ? QString::number(first)
                                      : QString::fromUtf8("%1–%2").arg(first).arg(last));
        button->setToolTip(QString::fromUtf8("Eigenformen %1 in den drei Frequenzblöcken und "
                                             "als Kurven zeigen (Strg+Bild ab/auf: nächste, "
                                             "vorige)")
                               .arg(button->text()));
        button->setVisible(group < groups);
    }
    m_modeGroupLabel->setVisible(groups > 0);
    ShowModesFrom(m_firstShownMode);
}

// At the form's factor, as the template's controls: the dialog's font is already scaled.
void CTorvanelDlg::PlaceModeSelector() {
    if (m_modeGroupLabel == nullptr) return;
    const QTransform page = m_scaling->pageTransform();
    m_modeGroupLabel->setGeometry(page.mapRect(modeGroupLabelRect));
    for (int group = 0; group < m_modeGroupButtons.size(); ++group) {
        const QRect rect(
            QPoint(modeGroupLabelRect.left(), modeGroupButtonTop + group * modeGroupButtonPitch),
            modeGroupButtonSize);
        m_modeGroupButtons[group]->setGeometry(page.mapRect(rect));
    }
}

// --- end of mode selector ---

// --- Campbell diagram (app/campbell_dialog.*) ---

void CTorvanelDlg::OnCampbellDiagram() {
    if (m_campbell == nullptr) {
        m_campbell = new CCampbellDlg(m_state.form, this, &m_state);
        // The speeds are the design's at once (saved with it, marking it changed); the page
        // follows when the Campbell window has their diagram, which the run then takes over
        // rather than computing it again while the user types.
        connect(m_campbell, &CCampbellDlg::speedsEdited, this, [this](const SpeedOptions& speeds) {
            m_state.form.m_speedOptions = speeds;
            m_history->FormEdited();
            m_document->FormEdited();
        });
        connect(m_campbell, &CCampbellDlg::diagramComputed, this,
                [this](const RunCampbell& campbell) {
                    m_state.campbell = campbell;
                    RunCalculation();
                });
    } else {
        m_campbell->SetDesign(m_state.form, &m_state);
    }
    m_campbell->show();
    m_campbell->raise();
    m_campbell->activateWindow();
}

// --- end of Campbell diagram ---

}  // namespace torvanel
