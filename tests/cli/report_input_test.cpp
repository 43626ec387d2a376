#include "cli/report_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/report_error.h"
#include "model/read_inputs.h"

namespace torvanel {
namespace {

InputForm StartupForm() {
    BeamModel model;
    InputForm form;
    SetStartupValues(model, form);
    return form;
}

TEST(ApplyBeamDescription, TakesStringsAsGivenAndNumbersAsTheirShortestText) {
    InputForm form = StartupForm();
    ApplyBeamDescription(R"({"length": [" 250mm", 250, 2.5e2, 0.1, 1e-7, -0.0, 1e21,
                                        12345678901234567891, 18446744073709551616, "2,5"]})",
                         form);
    const std::array<std::string, 10> expected{
        " 250mm",
        "250",  // a string is never touched
        "250",
        "0.1",
        "1e-07",
        "-0",  // shortest texts that read back as the same double
        "1e+21",
        "12345678901234567891",  // an integer keeps every digit
        "18446744073709551616",  // beyond 64 bits: a double, written out whole
        "2,5"};
    EXPECT_EQ(form.m_lengthText, expected);
}

TEST(ApplyBeamDescription, EntriesNotGivenKeepTheirTexts) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    ApplyBeamDescription(R"({"mass": ["1.5", "abc"], "support": [3], "inertia": []})", form);
    EXPECT_EQ(form.m_massText[0], "1.5");
    EXPECT_EQ(form.m_massText[1], "abc");
    for (int j = 2; j < 11; ++j) EXPECT_EQ(form.m_massText[j], startup.m_massText[j]) << j;
    EXPECT_EQ(form.m_supportChoice[0], 3);
    for (int j = 1; j < 11; ++j)
        EXPECT_EQ(form.m_supportChoice[j], startup.m_supportChoice[j]) << j;
    EXPECT_EQ(form.m_lengthText, startup.m_lengthText);
    EXPECT_EQ(form.m_diameterText, startup.m_diameterText);
    EXPECT_EQ(form.m_inertiaText, startup.m_inertiaText);
}

TEST(ApplyBeamDescription, AcceptsFullArraysAndEverySupportCode) {
    InputForm form = StartupForm();
    ApplyBeamDescription(R"({"support": [-1, 0, 1, 2, 3, 3, 2, 1, 0, -1, 1],
                            "diameter": ["1","2","3","4","5","6","7","8","9","10"]})",
                         form);
    EXPECT_EQ(form.m_supportChoice, (std::array<int, 11>{-1, 0, 1, 2, 3, 3, 2, 1, 0, -1, 1}));
    EXPECT_EQ(form.m_diameterText[9], "10");
}

struct BadDescription {
    const char* name;
    const char* json;
    const char* message;
};

class BadDescriptions : public testing::TestWithParam<BadDescription> {};

TEST_P(BadDescriptions, AreRejectedAndLeaveTheFormAlone) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    try {
        ApplyBeamDescription(GetParam().json, form);
        FAIL() << "accepted";
    } catch (const ReportError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(form.m_lengthText, startup.m_lengthText);
    EXPECT_EQ(form.m_supportChoice, startup.m_supportChoice);
}

// Each bad member follows a good "length", which must not reach the form either.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ApplyBeamDescription, BadDescriptions, testing::Values(
    BadDescription{"syntax",            "{\"length\": [\"1\",\n  \"2\",]}",
                   "fehlerhaftes JSON in Zeile 2, Spalte 7: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
    BadDescription{"empty",             "",
                   "fehlerhaftes JSON in Zeile 1, Spalte 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    BadDescription{"trailing_text",     "{} x",
                   "fehlerhaftes JSON in Zeile 1, Spalte 4: syntax error while parsing value - invalid literal; last read: '{} x'; expected end of input"},
    BadDescription{"number_overflow",   "{\"length\": [\"1\"],\n \"mass\": [1e400]}",
                   "fehlerhaftes JSON in Zeile 2, Spalte 11: die Zahl 1e400 liegt außerhalb des Bereichs einer double-Zahl (als Zeichenkette angeben)"},
    BadDescription{"not_an_object",     "[\"100\"]",
                   "die Balkenbeschreibung muss ein JSON-Objekt sein, gefunden: Array"},
    BadDescription{"member_not_array",  R"({"length": ["1"], "mass": "100"})",
                   "mass: Array erwartet, Zeichenkette gefunden"},
    BadDescription{"entry_boolean",     R"({"length": ["1"], "diameter": ["1", true]})",
                   "diameter[1]: Zeichenkette oder Zahl erwartet, Wahrheitswert gefunden"},
    BadDescription{"entry_null",        R"({"length": ["1"], "inertia": [null]})",
                   "inertia[0]: Zeichenkette oder Zahl erwartet, null gefunden"},
    BadDescription{"entry_nested",      R"({"length": ["1"], "mass": [["1"]]})",
                   "mass[0]: Zeichenkette oder Zahl erwartet, Array gefunden"},
    BadDescription{"too_long_element",  R"({"length": ["1","1","1","1","1","1","1","1","1","1","1"]})",
                   "length: höchstens 10 Einträge erlaubt, 11 gefunden"},
    BadDescription{"too_long_node",     R"({"length": ["1"], "mass": [0,0,0,0,0,0,0,0,0,0,0,0]})",
                   "mass: höchstens 11 Einträge erlaubt, 12 gefunden"},
    BadDescription{"support_above",     R"({"length": ["1"], "support": [1, 4]})",
                   "support[1]: ganze Zahl von -1 bis 3 erwartet, Zahl 4 gefunden"},
    BadDescription{"support_below",     R"({"length": ["1"], "support": [-2]})",
                   "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl -2 gefunden"},
    BadDescription{"support_huge",      R"({"length": ["1"], "support": [18446744073709551615]})",
                   "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl 18446744073709551615 gefunden"},
    BadDescription{"support_fraction",  R"({"length": ["1"], "support": [1.5]})",
                   "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl 1.5 gefunden"},
    BadDescription{"support_text",      R"({"length": ["1"], "support": ["1"]})",
                   "support[0]: ganze Zahl von -1 bis 3 erwartet, Zeichenkette gefunden"},
    BadDescription{"unknown_member",    R"({"length": ["1"], "lenght": []})",
                   "unbekannter Schlüssel \"lenght\" (erlaubt: length, diameter, support, mass, inertia)"},
    BadDescription{"repeated_member",   R"({"length": ["1"], "length": ["2"]})",
                   "Schlüssel \"length\" ist doppelt angegeben"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReadInputText, ReadsAFileWholeAndNamesOneItCannotRead) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("report_input_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string content("{\"mass\": [\"1\"]}\n\0tail", 21);
    std::ofstream(folder / "beam.json", std::ios::binary) << content;

    EXPECT_EQ(ReadInputText((folder / "beam.json").string()), content);
    const std::string missing = (folder / "missing.json").string();
    try {
        ReadInputText(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + missing + "\" kann nicht gelesen werden (" + std::strerror(ENOENT) + ")");
    }
    try {
        ReadInputText(folder.string());
        ADD_FAILURE() << "a folder was read";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()), "\"" + folder.string() +
                                                 "\" kann nicht gelesen werden (" +
                                                 std::strerror(EISDIR) + ")");
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace torvanel
