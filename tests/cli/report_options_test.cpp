/*
 * Checks how command line arguments become ReportOptions, with two tables of cases, each run by
 * one parameterised test. Accepted lines go through ParseArguments; the result is compared field
 * by field and then handed to StandardOutputOption, which names the option that writes to standard
 * output. Rejected lines must throw a ReportError with the exact message. A new case is one more
 * row, but a new field in ReportOptions also needs its own comparison, or a wrong value goes
 * unnoticed.
 */
#include "cli/report_options.h"

#include <gtest/gtest.h>

#include "cli/report_error.h"

namespace torvanel {
namespace {

struct GoodCommandLine {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    ReportOptions expected;
    // Rows that leave this out expect no value. An input of "-" does not count as an output, and
    // neither does --json, as the row {"-", "--json"} shows.
    std::optional<std::string> standardOutput{};  // the output that replaces the text
};

class GoodCommandLines : public testing::TestWithParam<GoodCommandLine> {};

TEST_P(GoodCommandLines, GiveTheseOptions) {
    const ReportOptions got = ParseArguments(GetParam().args);
    const ReportOptions& want = GetParam().expected;
    // EXPECT rather than ASSERT, so one run reports every field that differs.
    EXPECT_EQ(got.inputPath, want.inputPath);
    EXPECT_EQ(got.json, want.json);
    EXPECT_EQ(got.page, want.page);
    EXPECT_EQ(got.pngPath, want.pngPath);
    EXPECT_EQ(got.svgPath, want.svgPath);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(got.pdfPath, want.pdfPath);
    EXPECT_EQ(got.csvPath, want.csvPath);
    // Help lifts the rules on combinations but not the parsing: two outputs to "-" are an error in
    // the second table, yet with -h both paths stay "-" and the answer is "--png".
    EXPECT_EQ(StandardOutputOption(got), GetParam().standardOutput);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReportOptions, GoodCommandLines, testing::Values(
    GoodCommandLine{"nothing",          {},                                {}},
    GoodCommandLine{"file",             {"beam.json"},                     {.inputPath = "beam.json"}},
    GoodCommandLine{"standard_input",   {"-", "--json"},                   {.inputPath = "-", .json = true}},
    GoodCommandLine{"json_and_page",    {"--page", "--json"},              {.json = true, .page = true}},
    GoodCommandLine{"pictures",         {"--png", "a.png", "--svg=b.svg"}, {.pngPath = "a.png", .svgPath = "b.svg"}},
    GoodCommandLine{"file_like_option", {"--", "--json"},                  {.inputPath = "--json"}},
    GoodCommandLine{"help_wins_page",   {"--page", "--help"},              {.page = true, .help = true}},
    GoodCommandLine{"version",          {"--version"},                     {.version = true}},
    GoodCommandLine{"documents",        {"--pdf", "a.pdf", "--csv=b.csv"}, {.pdfPath = "a.pdf", .csvPath = "b.csv"}},
    GoodCommandLine{"svg_to_stdout",    {"--svg", "-", "--png", "a.png"},  {.pngPath = "a.png", .svgPath = "-"}, "--svg"},
    GoodCommandLine{"csv_to_stdout",    {"-", "--csv=-"},                  {.inputPath = "-", .csvPath = "-"}, "--csv"},
    GoodCommandLine{"pdf_to_stdout",    {"--pdf", "-", "b.json"},          {.inputPath = "b.json", .pdfPath = "-"}, "--pdf"},
    GoodCommandLine{"help_wins_two",    {"--png", "-", "--svg", "-", "-h"}, {.pngPath = "-", .svgPath = "-", .help = true}, "--png"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct BadCommandLine {
    const char* name;
    std::vector<std::string> args;
    // The complete text, compared exactly. Both spellings of a value count as the same option, so
    // {"--csv=a", "--csv", "b"} is a repetition, and "-" counts as an input file, so {"a.json",
    // "-"} names two.
    const char* message;
};

class BadCommandLines : public testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLines, AreRejectedWithOneClearLine) {
    try {
        ParseArguments(GetParam().args);
        // Reached only if nothing was thrown. An exception of another type passes the handler
        // below and GoogleTest reports it as a failure.
        FAIL() << "accepted";
    } catch (const ReportError& error) {
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReportOptions, BadCommandLines, testing::Values(
    BadCommandLine{"unknown_option",  {"--jsn"},                     "unbekannte Option \"--jsn\" (siehe --help)"},
    BadCommandLine{"single_dash",     {"-j"},                        "unbekannte Option \"-j\" (siehe --help)"},
    BadCommandLine{"missing_value",   {"--png"},                     "Option --png erwartet einen Dateinamen"},
    BadCommandLine{"empty_value",     {"--svg="},                    "Option --svg erwartet einen Dateinamen"},
    BadCommandLine{"repeated_value",  {"--svg", "a", "--svg", "b"},  "Option --svg ist doppelt angegeben"},
    BadCommandLine{"two_inputs",      {"a.json", "-"},               "mehr als eine Eingabedatei angegeben: \"a.json\" und \"-\""},
    BadCommandLine{"page_alone",      {"--page"},                    "--page ist nur zusammen mit --json möglich"},
    BadCommandLine{"pdf_no_value",    {"--pdf"},                     "Option --pdf erwartet einen Dateinamen"},
    BadCommandLine{"csv_empty",       {"--csv="},                    "Option --csv erwartet einen Dateinamen"},
    BadCommandLine{"csv_repeated",    {"--csv=a", "--csv", "b"},     "Option --csv ist doppelt angegeben"},
    BadCommandLine{"two_to_stdout",   {"--svg", "-", "--pdf=-"},     "nur eine Ausgabe kann auf die Standardausgabe gehen, nicht --svg - und --pdf -"},
    BadCommandLine{"json_and_stdout", {"--json", "--csv", "-"},      "--json und --csv - schreiben beide auf die Standardausgabe"},
    BadCommandLine{"same_file_twice", {"--png", "a", "--pdf", "a"},  "--png und --pdf nennen dieselbe Datei \"a\""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace torvanel
