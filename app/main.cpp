#include <QCoreApplication>
#include <clocale>

#include "app/command_line.h"
#include "app/torvanel_app.h"

int main(int argc, char** argv) {
    // The C library's messages (the reasons of failed reads and writes) in the user's language.
    // Qt's application object takes the whole locale from the environment as well; the
    // program's numbers do not depend on it.
    std::setlocale(LC_MESSAGES, "");
    // The command line is read before the window's application exists, so that --help,
    // --version and a wrong argument are answered without a display, as the report tool does.
    torvanel::CommandLine command;
    {
        QCoreApplication reader(argc, argv);
        torvanel::CTorvanelApp::LoadQtTranslations(reader);
        command = torvanel::ParseCommandLine(QCoreApplication::arguments());
    }
    if (command.action != torvanel::CommandLine::Action::Run) {
        return torvanel::AnswerCommandLine(command);
    }
    torvanel::CTorvanelApp app(argc, argv);
    return app.InitInstance(command.designFile);
}
