#pragma once

// What the tests of the main form share: its control ids in the order of the beam, and the
// ways a test types, finds a text on the page and opens the dialog as the program does.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/torvanel_dlg.h"

namespace torvanel::test {

inline constexpr std::array<int, 10> lengthIds{1001, 1002, 1004, 1005, 1006,
                                               1007, 1008, 1009, 1010, 1011};
inline constexpr std::array<int, 10> diameterIds{1013, 1015, 1017, 1018, 1019,
                                                 1020, 1021, 1022, 1023, 1024};
inline constexpr std::array<int, 11> massIds{1032, 1081, 1083, 1084, 1086, 1087,
                                             1092, 1093, 1094, 1095, 1096};
inline constexpr std::array<int, 11> inertiaIds{1082, 1085, 1088, 1089, 1090, 1091,
                                                1097, 1098, 1099, 1100, 1102};
// Radio buttons of each node, support codes 0 … 3 (rows "Typ0:" … "Typ3:").
inline constexpr std::array<std::array<int, 4>, 11> radioIds{{{1016, 1025, 1026, 1027},
                                                              {1031, 1033, 1034, 1035},
                                                              {1036, 1037, 1038, 1039},
                                                              {1044, 1045, 1046, 1047},
                                                              {1048, 1049, 1050, 1051},
                                                              {1052, 1053, 1054, 1055},
                                                              {1056, 1057, 1058, 1059},
                                                              {1065, 1066, 1067, 1068},
                                                              {1069, 1070, 1071, 1072},
                                                              {1073, 1074, 1075, 1076},
                                                              {1077, 1078, 1079, 1080}}};

inline bool PageShowsText(const ResultPage& page, const std::string& text) {
    for (const PagePrimitive& op : page.ops) {
        if (const auto* t = std::get_if<PageText>(&op);
            t && t->text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Replaces a field's text by typing, as a user would.
inline void TypeInto(QWidget& dialog, int id, const QString& text) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The dialog as the program starts it: maximised, with the first results, active. Null if it
// never became active.
inline std::unique_ptr<CTorvanelDlg> StartDialog() {
    auto dialog = std::make_unique<CTorvanelDlg>();
    dialog->OnInitDialog();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get())) return nullptr;
    return dialog;
}

// Runs `act` on the next modal window of type T that opens while `open` runs; closes whatever
// is left open after five seconds, so no window hangs the test.
template <typename T>
inline bool WhileModal(const std::function<void()>& open, const std::function<void(T&)>& act) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && !seen) {
            seen = true;
            act(*w);
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        while (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    guard.start(5000);
    poll.start();
    open();
    return seen;
}

}  // namespace torvanel::test
