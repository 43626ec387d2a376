#pragma once

#include <QString>
#include <QStringList>

namespace torvanel {

// What the program's command line asks for: `torvanel [DATEI]`, `--help`, `--version`.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString designFile;  // Run: the design to open before the first run; empty for none
    QString text;        // Help, Version: the text for standard output; Error: the message
};

// Reads the arguments, the program's name first. Needs a QCoreApplication (for the help's
// translated texts); answers in German when Qt's German translations are installed.
CommandLine ParseCommandLine(const QStringList& arguments);

// Everything but Run is answered on the terminal without a window, like the report tool:
// help and version on standard output with status 0, an error as one line on standard error
// with status 2. Returns that status.
int AnswerCommandLine(const CommandLine& command);

}  // namespace torvanel
