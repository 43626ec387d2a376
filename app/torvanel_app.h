#pragma once

#include <QApplication>
#include <QColor>
#include <QString>

namespace torvanel {

// The application object: exactly one, made by main before anything else. It gives every
// dialog of the program the 3-D control look, the grey background and black text, and runs the
// main dialog; the program ends when that dialog ends.
class CTorvanelApp : public QApplication {
    Q_OBJECT

public:
    CTorvanelApp(int& argc, char** argv);

    // Sets the look, runs the main dialog modally and returns the process's exit status.
    // `designFile`, if given, is opened before the first run.
    int InitInstance(const QString& designFile = QString());

    // The 3-D control look: the classic bevelled style where the platform has it.
    static void Enable3dControlsStatic();
    // Background and text colour of every dialog and its static controls.
    static void SetDialogBkColor(QColor background = QColor(192, 192, 192),
                                 QColor text = QColor(0, 0, 0));
    // Qt's own texts (file, print and message dialogs, shortcut names, the command line's
    // help) in German, whatever the system's locale: Debian's qt6-translations-l10n. The
    // translator belongs to `app`. False if the translations are not installed.
    static bool LoadQtTranslations(QCoreApplication& app);

    static const char* const version;
};

}  // namespace torvanel
