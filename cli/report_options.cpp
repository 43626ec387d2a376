#include "cli/report_options.h"

#include "cli/report_error.h"

namespace torvanel {
namespace {

void SetFileOption(std::optional<std::string>& target, const std::string& option,
                   const std::string& value) {
    if (target) throw ReportError("Option " + option + " ist doppelt angegeben");
    if (value.empty()) throw ReportError("Option " + option + " erwartet einen Dateinamen");
    target = value;
}

}  // namespace

ReportOptions ParseArguments(const std::vector<std::string>& args) {
    ReportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            if (options.inputPath) {
                throw ReportError("mehr als eine Eingabedatei angegeben: \"" + *options.inputPath +
                                  "\" und \"" + arg + "\"");
            }
            options.inputPath = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--page") {
            options.page = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--png" || arg == "--svg") {
            if (i + 1 == args.size())
                throw ReportError("Option " + arg + " erwartet einen Dateinamen");
            SetFileOption(arg == "--png" ? options.pngPath : options.svgPath, arg, args[++i]);
        } else if (arg.starts_with("--png=") || arg.starts_with("--svg=")) {
            const std::string option = arg.substr(0, 5);
            SetFileOption(option == "--png" ? options.pngPath : options.svgPath, option,
                          arg.substr(6));
        } else {
            throw ReportError("unbekannte Option \"" + arg + "\" (siehe --help)");
        }
    }
    if (options.page && !options.json && !options.help && !options.version) {
        throw ReportError("--page ist nur zusammen mit --json möglich");
    }
    return options;
}

std::string VersionText() { return "torvanel-report " TORVANEL_VERSION; }

std::string HelpText() {
    return "Aufruf: torvanel-report [OPTIONEN] [DATEI | -]\n"
           "\n"
           "Führt die Berechnung von Torvanel ohne Fenster aus und gibt aus, was die\n"
           "Ergebnisseite zeigt. DATEI ist eine Balkenbeschreibung in JSON, \"-\" liest sie\n"
           "von der Standardeingabe; ohne DATEI wird der Start-Balken berechnet.\n"
           "\n"
           "Balkenbeschreibung (alle Schlüssel optional, fehlende Einträge behalten die\n"
           "Startwerte):\n"
           "  \"length\", \"diameter\"  je bis zu 10 Feldtexte in mm (Zeichenketten oder Zahlen)\n"
           "  \"support\"             bis zu 11 Lagerungen, ganze Zahlen von -1 bis 3\n"
           "  \"mass\", \"inertia\"     je bis zu 11 Feldtexte in kg bzw. kg*m^2\n"
           "\n"
           "Optionen:\n"
           "  --json        ein JSON-Dokument mit Eingaben, Modell und Eigenformen statt der\n"
           "                Textzeilen der Tabellen\n"
           "  --page        mit --json: dazu alle Zeichenoperationen der Seite\n"
           "  --png DATEI   die Seite als PNG-Bild (1024 x 768)\n"
           "  --svg DATEI   die Seite als SVG-Bild (1024 x 768)\n"
           "  --help        diese Hilfe\n"
           "  --version     die Versionsnummer\n"
           "\n"
           "Rückgabewert: 0 bei Erfolg, 2 bei einem Fehler (eine Zeile auf der\n"
           "Standardfehlerausgabe; dann wird keine Ausgabedatei geschrieben).\n";
}

}  // namespace torvanel
