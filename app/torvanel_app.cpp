/*
 * Gives the application its identity, icon and German Qt texts on construction, then sets its look
 * and runs the main dialog in InitInstance. The look is applied before the dialog is created, and
 * the return value is 0 however the dialog ends.
 */
#include "app/torvanel_app.h"

#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "app/app_icon.h"
#include "app/torvanel_dlg.h"

namespace torvanel {

const char* const CTorvanelApp::version = TORVANEL_VERSION;

CTorvanelApp::CTorvanelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setDesktopFileName(QStringLiteral(TORVANEL_APP_ID));
    setApplicationVersion(QString::fromLatin1(version));
    setWindowIcon(Icon128());
    LoadQtTranslations(*this);
}

int CTorvanelApp::InitInstance(const QString& designFile) {
    // The style comes first because the colours are laid over the palette then in force, whose
    // remaining entries are kept.
    Enable3dControlsStatic();
    SetDialogBkColor(QColor(192, 192, 192), QColor(0, 0, 0));
    CTorvanelDlg dlg;
    dlg.SetStartupDesign(designFile);
    dlg.DoModal();  // how the dialog ended changes nothing
    return 0;
}

// On failure the translator is deleted at once instead of staying with the application as its
// parent, and Qt's own texts remain untranslated.
bool CTorvanelApp::LoadQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void CTorvanelApp::Enable3dControlsStatic() {
    // An unavailable style gives null, and the present one stays; otherwise the application takes
    // ownership.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) setStyle(style);
}

void CTorvanelApp::SetDialogBkColor(QColor background, QColor text) {
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
        palette.setColor(role, background);
    }
    // Disabled text keeps the style's grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(group, role, text);
        }
    }
    QApplication::setPalette(palette);
}

}  // namespace torvanel
