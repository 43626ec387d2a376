// torvanel-report: the window's calculation run without a window. Reads a design file, runs the
// same sixteen steps as the dialog and writes what the result page shows.

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/replaced_speeds.h"
#include "cli/report_campbell.h"
#include "cli/report_damped.h"
#include "cli/report_static.h"
#include "cli/report_error.h"
#include "cli/report_input.h"
#include "cli/report_options.h"
#include "cli/report_output.h"
#include "cli/report_sweep.h"
#include "design/design_file.h"
#include "model/read_model_options.h"
#include "render/critical_speed_line.h"
#include "render/page_document.h"
#include "render/qt_page_painter.h"
#include "render/svg_writer.h"
#include "report/calculation_report.h"
#include "report/report_pdf.h"
#include "results/result_export.h"
#include "rotor/campbell.h"
#include "run/calculation_run.h"
#include "study/campbell_chart.h"
#include "study/study_chart.h"
#include "study/study_table.h"

namespace {

using namespace torvanel;

// Qt's messages, minus one that only says the offscreen platform has no session runtime folder;
// the tool never uses that folder, and a successful call should leave standard error empty.
void FilterQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    std::cerr << "torvanel-report: Qt: " << message.toStdString() << '\n';
}

// The Qt painters need a QGuiApplication for their fonts. It is made only when a picture or PDF
// is asked for, so the other outputs work where Qt has no platform at all. Returns none when
// one runs already: the caller owns what it gets and keeps it for as long as it paints.
std::unique_ptr<QGuiApplication> StartQt() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    // Without a display the default platform plugin would abort; a caller's choice still wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(FilterQtMessages);
    static int qtArgc = 1;
    static char qtName[] = "torvanel-report";
    static char* qtArgv[] = {qtName, nullptr};
    return std::make_unique<QGuiApplication>(qtArgc, qtArgv);
}

// The page through the raster painter, PNG-encoded.
std::string RenderPng(const ResultPage& page) {
    const std::unique_ptr<QGuiApplication> application = StartQt();
    const QImage image = RenderResultPage(page);
    if (image.isNull()) {
        throw ReportError("das Bild (" + std::to_string(page.width) + " x " +
                          std::to_string(page.height) +
                          " Pixel) kann nicht angelegt werden: zu wenig Speicher");
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw ReportError("das Bild kann nicht als PNG kodiert werden");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The page as a one-page vector PDF.
std::string RenderPdf(const ResultPage& page) {
    const std::unique_ptr<QGuiApplication> application = StartQt();
    const QByteArray bytes = ResultPagePdf(page);
    if (bytes.isEmpty()) throw ReportError("die Seite kann nicht als PDF geschrieben werden");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The calculation report of the form as entered, as an A4 PDF; of the finished run `ran` of it
// where given, otherwise on a run of its own; with a study when given. Dated by
// SOURCE_DATE_EPOCH (seconds since 1970, shown in UTC) where that is set, so a report can be
// made again identically, otherwise by the local time now.
std::string RenderReport(const InputForm& entered, const ProgramState* ran,
                         const ReportOptions& options, const ReportStudy* study) {
    ReportSource source;
    if (options.inputPath) {
        source.fileName = *options.inputPath == "-"
                              ? std::string("Standardeingabe")
                              : std::filesystem::path(*options.inputPath).filename().string();
    }
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (*end != '\0' || seconds < 0) {
            throw ReportError("SOURCE_DATE_EPOCH \"" + std::string(epoch) +
                              "\" ist keine Anzahl von Sekunden");
        }
        now = static_cast<std::time_t>(seconds);
        gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    char date[32];
    std::strftime(date, sizeof date, "%d.%m.%Y %H:%M", &parts);
    source.calculatedAt = date;
    source.programVersion = TORVANEL_VERSION;
    const std::vector<ResultPage> pages = ran != nullptr
                                              ? BuildCalculationReport(entered, *ran, source, study)
                                              : BuildCalculationReport(entered, source, study);
    const std::unique_ptr<QGuiApplication> application = StartQt();
    const QByteArray bytes = CalculationReportPdf(pages);
    if (bytes.isEmpty()) throw ReportError("der Bericht kann nicht als PDF geschrieben werden");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Every output file is staged first, then standard output written, and only then are the files
// put in place: a failure on the way, standard output's included, leaves no output behind.
using OutputFiles = std::vector<std::pair<std::string, std::string>>;  // path, content

int Deliver(const std::string& standardOutput, OutputFiles files) {
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (auto& [path, content] : files) {
        staged.push_back(std::make_unique<StagedFile>(path, content));
        std::string().swap(content);  // on the disk now; the memory goes back
    }
    std::cout << standardOutput << std::flush;
    if (!std::cout) throw ReportError("die Standardausgabe kann nicht geschrieben werden");
    for (const auto& file : staged) file->Commit();
    return 0;
}

// A chart (study or Campbell diagram) in the format --plot asks for.
std::string RenderChart(const ResultPage& chart, PlotFormat format) {
    switch (format) {
        case PlotFormat::Svg:
            return WriteSvg(chart);
        case PlotFormat::Pdf:
            return RenderPdf(chart);
        case PlotFormat::Png:
            break;
    }
    return RenderPng(chart);
}

// --- Parameter study (--sweep, --plot; options and outputs in cli/report_sweep.*) ---
// The study of `form` instead of one run: its table (CSV, or JSON with --json) on standard
// output and its chart in the file --plot names, delivered like the page's outputs.
int RunSweepReport(const SweepRequest& sweep, const ReportOptions& options, const InputForm& form) {
    const StudyDefinition& study = *sweep.study;
    const std::vector<StudyPoint> points = RunStudy(form, study);
    const std::string table =
        options.json ? SweepJson(study, points) : StudyCsv(points, study.criticalSpeeds);
    OutputFiles files;
    if (sweep.plotPath) {
        const double current = CurrentStudyValue(form, study.member, study.index);
        const ResultPage chart = BuildStudyChart(study, points, current).page;
        files.emplace_back(*sweep.plotPath, RenderChart(chart, sweep.plotFormat));
    }
    if (options.reportPath) {
        const ReportStudy withStudy{study, points};
        std::string report =
            RenderReport(form, nullptr, options, options.reportStudy ? &withStudy : nullptr);
        if (*options.reportPath == "-") return Deliver(report, std::move(files));
        files.emplace_back(*options.reportPath, std::move(report));
    }
    return Deliver(table, std::move(files));
}
// --- end of parameter study ---

// --- Spinning shaft (--campbell; options and outputs in cli/report_campbell.*) ---
// The Campbell diagram of a finished run over the design's speeds or the call's: the run's own
// where it made one over those speeds, otherwise the run's step over them now.
const CampbellDiagram& Campbell(ProgramState& state, const CampbellRequest& request) {
    SolveCampbell(state,
                  RequestedRange(request, RunSpeedRange(state.modes, state.form.m_speedOptions)));
    return state.campbell.diagram;
}

// Whether the plain report lists the critical speeds: where the design says something of the
// spinning shaft (a polar inertia or its speeds), so that every other design's text stays as it
// was.
bool DesignSpins(const InputForm& typed, const ExtendedModel& extended) {
    return typed.m_speedOptions != SpeedOptions{} ||
           std::any_of(extended.polarInertia.begin(), extended.polarInertia.end(),
                       [](double v) { return v != 0.0; });
}

// The design's speed texts that the run replaced, with what it uses instead; the range and its
// count only where the call does not give its own.
std::vector<ReplacedSpeed> ReplacedSpeedsOf(const ProgramState& state, const SpeedOptions& typed,
                                            const CampbellRequest& request = {}) {
    return ReplacedSpeeds(typed, RunSpeedRange(state.modes, typed), !request.fromRpm);
}

// With bearings: the damped diagram, its critical speeds and stability.
int RunDampedCampbellReport(const ProgramState& state, const CampbellRequest& request,
                            const SweepRequest& plot, const ReportOptions& options,
                            const std::vector<ReplacedSpeed>& replaced) {
    const DampedCampbell diagram = SolveDampedCampbell(
        state, RequestedRange(request, RunSpeedRange(state.modes, state.form.m_speedOptions)));
    std::string table = options.json ? DampedCampbellJson(diagram) : DampedCampbellCsv(diagram);
    if (options.json && !replaced.empty()) {
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(table);
        document["campbell"]["replacedSpeeds"] = ReplacedSpeedsJson(replaced);
        table =
            document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    if (!options.json) std::cerr << OutsideTableText(diagram.outsideTable);
    OutputFiles files;
    if (plot.plotPath) {
        files.emplace_back(*plot.plotPath,
                           RenderChart(BuildCampbellChart(ChartLines(diagram)).page, plot.plotFormat));
    }
    return Deliver(table, std::move(files));
}

int RunCampbellReport(ProgramState& state, const CampbellRequest& request, const SweepRequest& plot,
                      const ReportOptions& options) {
    const std::vector<ReplacedSpeed> replaced =
        ReplacedSpeedsOf(state, state.form.m_speedOptions, request);
    if (HasBearings(state)) return RunDampedCampbellReport(state, request, plot, options, replaced);
    const CampbellDiagram& diagram = Campbell(state, request);
    std::string table = options.json ? CampbellJson(diagram) : CampbellCsv(diagram);
    if (options.json && !replaced.empty()) {
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(table);
        document["campbell"]["replacedSpeeds"] = ReplacedSpeedsJson(replaced);
        table =
            document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    OutputFiles files;
    if (plot.plotPath) {
        files.emplace_back(*plot.plotPath,
                           RenderChart(BuildCampbellChart(diagram).page, plot.plotFormat));
    }
    return Deliver(table, std::move(files));
}
// --- end of spinning shaft ---

// --- Damped modes (--modes; options and outputs in cli/report_damped.*) ---
int RunDampedReport(const ProgramState& state, double speedRpm, const ReportOptions& options) {
    const DampedModes modes = SolveDampedModes(state, speedRpm);
    if (options.json) return Deliver(DampedModesJson(modes), {});
    // A table read outside its speeds is said beside the CSV, which has no place for it.
    std::cerr << OutsideTableText(modes.outsideTable);
    return Deliver(DampedModesCsv(modes), {});
}

int RunStabilityReport(const ProgramState& state, const ReportOptions& options) {
    const DampedCampbell diagram =
        SolveDampedCampbell(state, RunSpeedRange(state.modes, state.form.m_speedOptions));
    if (options.json) return Deliver(StabilityJson(diagram), {});
    return Deliver(StabilityText(diagram) + OutsideTableText(diagram.outsideTable), {});
}
// --- end of damped modes ---

// --- Static deflection (--static; options and outputs in cli/report_static.*) ---
int RunStaticReport(const ProgramState& state, const ReportOptions& options) {
    const StaticReport report = SolveStaticReport(state);
    OutputFiles files;
    std::string out = options.json ? StaticJson(report) : StaticText(report);
    if (options.json) std::cerr << ReplacedLoadText(report.replaced);
    if (options.csvPath) {
        if (*options.csvPath == "-") {
            std::cerr << ReplacedLoadText(report.replaced);
            return Deliver(StaticCsv(report), {});
        }
        files.emplace_back(*options.csvPath, StaticCsv(report));
    }
    return Deliver(out, std::move(files));
}
// --- end of static deflection ---

int Run(std::vector<std::string> args) {
    const DampedRequest damped = ExtractDampedOptions(args);        // damped modes
    const StaticRequest statics = ExtractStaticOptions(args);       // static deflection
    const CampbellRequest campbell = ExtractCampbellOptions(args);  // spinning shaft
    const SweepRequest sweep = ExtractSweepOptions(args);           // parameter study
    const ReportOptions options = ParseArguments(args);
    CheckDampedCombination(damped, campbell, sweep, options);
    CheckStaticCombination(statics, damped, campbell, sweep, options);
    CheckCampbellCombination(campbell, sweep, options);
    // No output may replace the design it is made from, nor another output.
    std::vector<std::pair<std::string, std::string>> outputs = GivenOutputs(options);
    if (sweep.plotPath) outputs.emplace_back("--plot", *sweep.plotPath);
    CheckOutputFiles(options.inputPath, outputs);
    if (options.help) {
        std::cout << HelpText() << SweepHelpText() << CampbellHelpText() << DampedHelpText()
                  << StaticHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << VersionText() << '\n';
        return 0;
    }

    // 1. The form as the dialog starts, then the entries the description gives.
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    if (options.inputPath) {
        const std::string source =
            *options.inputPath == "-" ? std::string("Standardeingabe") : *options.inputPath;
        const std::string text = ReadInputText(*options.inputPath);
        try {
            ReadDesign(text, state->form);
        } catch (const DesignError& error) {
            throw ReportError(source + ": " + error.what());
        }
    }

    CheckSweepOnDesign(sweep, state->form);
    if (sweep.study) return RunSweepReport(sweep, options, state->form);  // parameter study

    // 2. The run, exactly as the window performs it.
    const InputForm typed = state->form;  // the report marks what the run replaces
    HeadlessHost host;
    const ResultPage page = RunCalculation(*state, host);
    if (campbell.campbell) return RunCampbellReport(*state, campbell, sweep, options);
    if (damped.speedRpm) return RunDampedReport(*state, *damped.speedRpm, options);
    if (damped.stability) return RunStabilityReport(*state, options);
    if (statics.statics) return RunStaticReport(*state, options);

    // 3. Every output in memory first, then delivered together. An output named "-" takes the
    // text's place.
    std::string standardOutput;
    if (!StandardOutputOption(options)) {
        // A speed text the rules replaced is named, as the window marks its field.
        const std::vector<ReplacedSpeed> replaced = ReplacedSpeedsOf(*state, typed.m_speedOptions);
        if (options.json) {
            nlohmann::ordered_json report = JsonReport(*state, options.page ? &page : nullptr);
            if (!replaced.empty()) report["replacedSpeeds"] = ReplacedSpeedsJson(replaced);
            standardOutput =
                report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        } else {
            standardOutput = PlainReport(*state, page);
        }
        if (!options.json && DesignSpins(typed, state->extended)) {
            standardOutput += ReplacedSpeedText(replaced);
            standardOutput += CriticalSpeedText(Campbell(*state, campbell));
        }
    }
    std::optional<std::string> svg, csv, png, pdf, report;
    if (options.svgPath) svg = WriteSvg(page);
    if (options.csvPath) csv = ModesCsv(*state);
    // The Qt outputs last: their QGuiApplication sets the process locale from the environment.
    std::unique_ptr<QGuiApplication> qt;
    if (options.pngPath || options.pdfPath || options.reportPath) qt = StartQt();
    if (options.pngPath) png = RenderPng(page);
    if (options.pdfPath) pdf = RenderPdf(page);
    if (options.reportPath) report = RenderReport(typed, state.get(), options, nullptr);

    // In the order of the help text.
    OutputFiles files;
    for (const auto& [path, content] :
         {std::pair{&options.pngPath, &png}, std::pair{&options.svgPath, &svg},
          std::pair{&options.pdfPath, &pdf}, std::pair{&options.csvPath, &csv},
          std::pair{&options.reportPath, &report}}) {
        if (!*path) continue;
        if (**path == "-") {
            standardOutput = std::move(**content);
        } else {
            files.emplace_back(**path, std::move(**content));
        }
    }
    return Deliver(standardOutput, std::move(files));
}

}  // namespace

int main(int argc, char** argv) {
    // The C library's messages in the user's language (German with libc-l10n), as the window
    // shows them. Only the messages: numbers keep their decimal point whatever the locale.
    std::setlocale(LC_MESSAGES, "");
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ReportError& error) {
        std::cerr << "torvanel-report: " << error.what() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "torvanel-report: zu wenig Speicher\n";
        return 2;
    } catch (const std::exception& error) {
        // Anything else (a library failure) still ends with one line and status 2.
        std::cerr << "torvanel-report: interner Fehler: " << error.what() << '\n';
        return 2;
    }
}
