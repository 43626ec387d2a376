#pragma once

#include <optional>
#include <string>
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
};

// Reads the command line without the program name. Throws ReportError for an unknown option, a
// missing or repeated value, a second input file or --page without --json.
ReportOptions ParseArguments(const std::vector<std::string>& args);

// "torvanel-report <project version>".
std::string VersionText();

// The text of --help.
std::string HelpText();

}  // namespace torvanel
