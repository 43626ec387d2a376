#include "app/info_dlg.h"

#include <QPushButton>

#include "app/dialog_template.h"

namespace torvanel {

CInfoDlg::CInfoDlg(QWidget* parent) : QDialog(parent) {
    // Caption and close box only: a fixed frame, nothing to minimise or maximise.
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

}  // namespace torvanel
