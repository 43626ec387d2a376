#pragma once

#include <QDialog>

namespace torvanel {

// The about box, template 100: icon, program name and version, one line on what it computes,
// and the "OK" default button. Ends with "OK", Enter, Escape or the close box.
class CInfoDlg : public QDialog {
    Q_OBJECT

public:
    explicit CInfoDlg(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace torvanel
