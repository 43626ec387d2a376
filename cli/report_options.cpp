/*
 * Turns the argument list into ReportOptions and supplies the help and version texts.
 * ParseArguments walks the arguments once, storing output paths through a lookup from option name
 * to member, and tests combinations only after the walk, when the order of the options no longer
 * matters. Problems leave as a ReportError at the first one found. The list of given outputs is
 * the common base for the check of the outputs and for finding the one that goes to standard
 * output.
 */
#include "cli/report_options.h"

#include <utility>

#include "cli/report_error.h"

namespace torvanel {
namespace {

// Both spellings, "--png a" and "--png=a", end here, so giving one of each is also a repetition.
// The target is assigned last and keeps its old value when this throws.
void SetFileOption(std::optional<std::string>& target, const std::string& option,
                   const std::string& value) {
    if (target) throw ReportError("Option " + option + " ist doppelt angegeben");
    if (value.empty()) throw ReportError("Option " + option + " erwartet einen Dateinamen");
    target = value;
}

// The member an output option names, or none for any other argument.
std::optional<std::string>* OutputTarget(ReportOptions& options, const std::string& option) {
    // The pointer leads into the caller's options, so it is valid only while that object lives,
    // and writing through it sets the member. A new output option needs an entry here and in
    // GivenOutputs, or it is parsed but never checked.
    if (option == "--png") return &options.pngPath;
    if (option == "--svg") return &options.svgPath;
    if (option == "--pdf") return &options.pdfPath;
    if (option == "--csv") return &options.csvPath;
    if (option == "--report") return &options.reportPath;
    return nullptr;
}

}  // namespace

// The order is the fixed one of the table below, not that of the command line, so messages built
// from it name the options in the same order each time.
std::vector<std::pair<std::string, std::string>> GivenOutputs(const ReportOptions& options) {
    std::vector<std::pair<std::string, std::string>> outputs;
    // std::pair deduces const char* for the names, which gives all entries one type although the
    // literals differ in length; the list needs that. The members are held by pointer so that
    // unset paths cost no copy.
    for (const auto& [option, path] :
         {std::pair{"--png", &options.pngPath}, std::pair{"--svg", &options.svgPath},
          std::pair{"--pdf", &options.pdfPath}, std::pair{"--csv", &options.csvPath},
          std::pair{"--report", &options.reportPath}}) {
        // The first star reaches the optional and tests whether it is set, the second in **path
        // reads the text inside.
        if (*path) outputs.emplace_back(option, **path);
    }
    return outputs;
}

namespace {

// One output at most on standard output, and then no text there; no file written twice.
void CheckOutputs(const ReportOptions& options) {
    // Works on the collected list, so outputs that were not given play no part.
    const auto outputs = GivenOutputs(options);
    std::vector<std::string> toStandardOutput;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // "-" is kept out of the comparison of file names. Otherwise two outputs to standard
        // output would be reported as naming the same file instead of by the message meant for
        // them.
        if (outputs[i].second == "-") {
            toStandardOutput.push_back(outputs[i].first);
            continue;
        }
        // Comparing only with earlier entries looks at each pair once. "--csv a --png a" is
        // reported as --png and --csv, in the order of the list.
        for (std::size_t k = 0; k < i; ++k) {
            if (outputs[k].second == outputs[i].second) {
                throw ReportError(outputs[k].first + " und " + outputs[i].first +
                                  " nennen dieselbe Datei \"" + outputs[i].second + "\"");
            }
        }
    }
    // With three or more the message still names just the first two.
    if (toStandardOutput.size() > 1) {
        throw ReportError("nur eine Ausgabe kann auf die Standardausgabe gehen, nicht " +
                          toStandardOutput[0] + " - und " + toStandardOutput[1] + " -");
    }
    // Tested after the count, so at this point there is at most one such output and element 0 is
    // the one in conflict.
    if (!toStandardOutput.empty() && options.json) {
        throw ReportError("--json und " + toStandardOutput[0] +
                          " - schreiben beide auf die Standardausgabe");
    }
}

}  // namespace

// Expects a list from which options of other parts, such as --modes, have already been removed,
// since a name not known here is an error. Flags may be repeated without effect, file options may
// not.
ReportOptions ParseArguments(const std::vector<std::string>& args) {
    ReportOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" has size 1 and so counts as the input, standard input, not as an option.
        // After "--" everything is a file name, even "--json" or a second "--".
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
        } else if (arg == "--report-study") {
            options.reportStudy = true;
        } else if (std::optional<std::string>* target = OutputTarget(options, arg)) {
            // The next argument is needed as the value and is taken as it stands, which is what
            // lets "--png -" mean standard output.
            if (i + 1 == args.size())
                throw ReportError("Option " + arg + " erwartet einen Dateinamen");
            SetFileOption(*target, arg, args[++i]);
        } else if (const std::string option = arg.substr(0, arg.find('='));
                   option.size() < arg.size() && OutputTarget(options, option) != nullptr) {
            // Splits at the first "=": "--png=a=b.png" gives the option "--png" and the name
            // "a=b.png". Without "=" the option is as long as arg, the size test fails and the
            // argument is unknown. "--png=" gets here with an empty name, which SetFileOption
            // refuses.
            SetFileOption(*OutputTarget(options, option), option, arg.substr(option.size() + 1));
        } else {
            throw ReportError("unbekannte Option \"" + arg + "\" (siehe --help)");
        }
    }
    // Tested after the loop so that "--page --json" works in either order. With --help or
    // --version this and the following checks are skipped, but unknown or repeated options have
    // already thrown in the loop.
    if (options.page && !options.json && !options.help && !options.version) {
        throw ReportError("--page ist nur zusammen mit --json möglich");
    }
    if (options.reportStudy && !options.reportPath && !options.help && !options.version) {
        throw ReportError("--report-study ist nur zusammen mit --report möglich");
    }
    if (!options.help && !options.version) CheckOutputs(options);
    return options;
}

// After a successful CheckOutputs at most one path is "-", so the first match is the only one.
// With --help or --version that check did not run, and the first in the order of GivenOutputs is
// returned.
std::optional<std::string> StandardOutputOption(const ReportOptions& options) {
    for (const auto& [option, path] : GivenOutputs(options)) {
        if (path == "-") return option;
    }
    return std::nullopt;
}

// The two texts are joined by the compiler, so TORVANEL_VERSION must be defined as a string
// literal.
std::string VersionText() { return "torvanel-report " TORVANEL_VERSION; }

std::string HelpText() {
    // One literal, aligned by hand with spaces; in UTF-8 an umlaut takes two bytes but one column,
    // so count characters when realigning. The options listed have to be kept in step with
    // ParseArguments.
    return "Aufruf: torvanel-report [OPTIONEN] [DATEI | -]\n"
           "\n"
           "Führt die Berechnung von Torvanel ohne Fenster aus und gibt aus, was die\n"
           "Ergebnisseite zeigt. DATEI ist ein Entwurf (JSON, wie ihn Torvanel speichert),\n"
           "\"-\" liest ihn von der Standardeingabe; ohne DATEI wird der Start-Balken\n"
           "berechnet.\n"
           "\n"
           "Entwurf (alle Schlüssel optional, fehlende Einträge behalten die Startwerte):\n"
           "  \"format\"              \"torvanel-design/1\", \"torvanel-design/2\" oder\n"
           "                        \"torvanel-design/3\" (ohne \"format\": Format 3)\n"
           "  \"sections\"            nur Format 3: die Anzahl der Abschnitte (Elemente),\n"
           "                        1 bis 100, ohne Angabe 10; die Welle hat einen Knoten\n"
           "                        mehr\n"
           "  \"length\", \"diameter\"  Feldtexte in mm (Zeichenketten oder Zahlen), bis zu\n"
           "                        einer je Element\n"
           "  \"support\"             Lagerungen, ganze Zahlen von -1 bis 3, bis zu einer je\n"
           "                        Knoten\n"
           "  \"mass\", \"inertia\"     Feldtexte in kg bzw. kg*m^2, bis zu einer je Knoten\n"
           "  \"model\"               ab Format 2: das erweiterte Wellenmodell, ein Objekt mit\n"
           "                        \"theory\" (\"euler-bernoulli\" oder \"timoshenko\"),\n"
           "                        \"material\" {\"name\", \"youngsModulus\" (N/mm^2),\n"
           "                        \"density\" (kg/m^3), \"poissonRatio\"}, \"bore\" (je\n"
           "                        Element ein Feldtext in mm), \"radialStiffness\" (je\n"
           "                        Knoten, N/mm), \"tiltingStiffness\" (je Knoten,\n"
           "                        N*m/rad), \"subdivision\" (1 bis 64; Abschnitte x\n"
           "                        subdivision höchstens 2000 finite Elemente)\n"
           "                        und \"modes\" (1 bis 10)\n"
           "\n"
           "Optionen:\n"
           "  --json        ein JSON-Dokument mit Eingaben (samt der Anzahl der Abschnitte,\n"
           "                \"sections\"), Modell und allen Eigenformen statt der Textzeilen\n"
           "                der Tabellen, die jedes Element und jeden Knoten auflisten\n"
           "  --page        mit --json: dazu alle Zeichenoperationen der Seite\n"
           "  --png DATEI   die Seite als PNG-Bild (1024 x 768)\n"
           "  --svg DATEI   die Seite als SVG-Bild (1024 x 768)\n"
           "  --pdf DATEI   die Seite als PDF (eine Seite, Vektorgrafik, Texte durchsuchbar)\n"
           "  --csv DATEI   alle Eigenformen als CSV-Tabelle: je Eigenform und Knoten eine\n"
           "                Zeile mit Frequenz, kritischer Drehzahl, Iterationsschritten\n"
           "                (leer, wo direkt gelöst), Lage des Knotens, Durchsenkung und\n"
           "                Biegewinkel\n"
           "  --report DATEI  der Berechnungsbericht als PDF (A4 hoch, mehrseitig): Modell,\n"
           "                Eingaben mit ersetzten Werten, alle Eigenformen mit Skizze,\n"
           "                Kurven und Tabellen; Datum und Uhrzeit der Berechnung nach\n"
           "                SOURCE_DATE_EPOCH (UTC), wo gesetzt, sonst jetzt\n"
           "  --report-study  mit --report und --sweep: dazu Diagramm und Tabelle der\n"
           "                Parameterstudie\n"
           "  --help        diese Hilfe\n"
           "  --version     die Versionsnummer\n"
           "\n"
           "\"-\" als DATEI einer Ausgabe (--png -, --svg -, --pdf -, --csv -, --report -)\n"
           "schreibt diese Ausgabe statt der Textzeilen auf die Standardausgabe (nur für\n"
           "eine Ausgabe).\n"
           "\n"
           "Rückgabewert: 0 bei Erfolg, 2 bei einem Fehler (eine Zeile auf der\n"
           "Standardfehlerausgabe; dann wird keine Ausgabedatei geschrieben).\n";
}

}  // namespace torvanel
