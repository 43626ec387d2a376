#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torvanel {

// What one call of torvanel-report asks for.
struct ReportOptions {
    std::optional<std::string> inputPath{};  // "-" is standard input; none is the start-up beam
    bool json = false;                       // JSON document instead of the page's text lines
    bool page = false;                       // the page's primitives in the JSON document
    std::optional<std::string> pngPath{};
    std::optional<std::string> svgPath{};
    bool help = false;
    bool version = false;

    // The page as PDF and the modes as CSV. For these and the pictures, "-" as the file name
    // writes that output to standard output instead of the text.
    std::optional<std::string> pdfPath{};
    std::optional<std::string> csvPath{};

    // The calculation report as an A4 PDF, written by the same rules; with a --sweep and
    // `reportStudy` it carries the study's chart and table.
    std::optional<std::string> reportPath{};
    bool reportStudy = false;
};

// Reads the command line without the program name. Throws ReportError for an unknown option, a
// missing or repeated value, a second input file, --page without --json, the same output file
// named twice, or more than one output (or --json) for standard output.
ReportOptions ParseArguments(const std::vector<std::string>& args);

// Every output option that was given, with its file name, in the order of the help text.
std::vector<std::pair<std::string, std::string>> GivenOutputs(const ReportOptions& options);

// The option whose output goes to standard output ("--svg" for "--svg -"), if any.
std::optional<std::string> StandardOutputOption(const ReportOptions& options);

// "torvanel-report <project version>".
std::string VersionText();

// The text of --help.
std::string HelpText();

}  // namespace torvanel
