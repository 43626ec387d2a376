#include "app/info_dlg.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include "app/dialog_template.h"

namespace torvanel {

CInfoDlg::CInfoDlg(QWidget* parent) : QDialog(parent) {
    // Caption and close box only: a fixed frame, nothing to minimise or maximise. A window
    // manager that honours these hints shows neither button; the fixed size makes others
    // (openbox) offer no maximising either.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    CreateControls(*this, InfoTemplate());
    setFixedSize(ClientSizePixels(InfoTemplate()));
    connect(findChild<QPushButton*>(QStringLiteral("button1")), &QPushButton::clicked, this,
            &QDialog::accept);
}

bool CInfoDlg::focusNextPrevChild(bool next) {
    return FocusNextTabStop(*this, InfoTemplate(), next);
}

// Openbox offers minimising every dialog whatever its hints say. A minimised modal box would
// leave the main window blocked with nothing visible to close, so the box comes straight back.
void CInfoDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            raise();
            activateWindow();
        });
    }
}

}  // namespace torvanel
