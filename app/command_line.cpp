/*
 * Turns the program's arguments into a CommandLine value and answers those requests that need no
 * window. ParseCommandLine neither prints nor exits, it only fills in the action and its text.
 * AnswerCommandLine writes that text and returns the status; Run and a successful help both give
 * 0, so a caller has to look at the action to tell them apart.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QUrl>
#include <cstdio>

namespace torvanel {

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Torvanel berechnet die Biegeeigenschwingungen einer abgesetzten Welle."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("DATEI"),
        QStringLiteral("Torvanel-Entwurf (.json), der vor der ersten Berechnung geöffnet wird"),
        QStringLiteral("[DATEI]"));

    CommandLine command;
    // Errors are tested first, then help, version and the number of files. An unknown option
    // therefore beats --help, while --version with two files still gives the version.
    if (!parser.parse(arguments)) {
        command.action = CommandLine::Action::Error;
        command.text = parser.errorText();
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        command.action = CommandLine::Action::Help;
        command.text = parser.helpText();
    } else if (parser.isSet(version)) {
        command.action = CommandLine::Action::Version;
        command.text = QStringLiteral("torvanel %1\n").arg(QStringLiteral(TORVANEL_VERSION));
    } else if (parser.positionalArguments().size() > 1) {
        command.action = CommandLine::Action::Error;
        command.text = QStringLiteral("Es kann nur eine DATEI geöffnet werden, nicht %1.")
                           .arg(parser.positionalArguments().size());
    } else if (!parser.positionalArguments().isEmpty()) {
        const QString file = parser.positionalArguments().front();
        // A desktop environment may hand over a file:// address instead of a path.
        const QUrl url(file);
        command.designFile = url.isLocalFile() ? url.toLocalFile() : file;
    }
    return command;
}

int AnswerCommandLine(const CommandLine& command) {
    switch (command.action) {
        case CommandLine::Action::Run:
            return 0;
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            std::fputs(command.text.toUtf8().constData(), stdout);
            // fputs may only fill the buffer, so a failed write can show up as late as the flush;
            // it then gives status 2.
            return std::fflush(stdout) == 0 ? 0 : 2;
        case CommandLine::Action::Error:
            break;
    }
    std::fprintf(stderr, "torvanel: %s\n", command.text.toUtf8().constData());
    return 2;
}

}  // namespace torvanel
