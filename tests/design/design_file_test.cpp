/*
 * Pins down how a design's JSON text becomes an InputForm and back: ReadDesign, WriteDesign, the
 * exact German error texts and the choice between format versions 1, 2 and 3. A typical test takes
 * a start-up form, reads or writes it, and compares the result with an expected form or with
 * parsed JSON. Bad inputs sit in tables that one parameterised test runs, and awkward texts sit in
 * another table that two round-trip tests run. ExpectSameForm and IsUtf8 are the checks they
 * share. The tests make their own forms, so they can run in any order.
 */
#include "design/design_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/read_inputs.h"

namespace torvanel {
namespace {

using Json = nlohmann::ordered_json;

// Compares the form member by member, so that a failure names the one that differs. EXPECT rather
// than ASSERT lets the later members be reported too. A new member of InputForm that a design
// carries must be added here, or the tests built on this would not see it.
void ExpectSameForm(const InputForm& got, const InputForm& want) {
    EXPECT_EQ(got.m_lengthText, want.m_lengthText);
    EXPECT_EQ(got.m_diameterText, want.m_diameterText);
    EXPECT_EQ(got.m_supportChoice, want.m_supportChoice);
    EXPECT_EQ(got.m_massText, want.m_massText);
    EXPECT_EQ(got.m_inertiaText, want.m_inertiaText);
    EXPECT_EQ(got.m_modelOptions, want.m_modelOptions);
    EXPECT_EQ(got.m_speedOptions, want.m_speedOptions);
}

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsUtf8(const std::string& text) {
    // The header has no step: each pass reads one whole character and moves i past it at the end,
    // so i is on a lead byte whenever a pass begins in well-formed text.
    for (std::size_t i = 0; i < text.size();) {
        // As unsigned char, bytes from 0x80 up stay positive; with a signed char they would be
        // negative and pass the ASCII test below.
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte 110xxxxx leaves five bits of the code, and min is the first code that
            // needs two bytes. For C3 A4 the code starts at 3, and the loop makes it (3 << 6) |
            // 0x24 = 0xE4, the letter ä.
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            // The mask also lets F5 to F7 in; their codes start at 0x140000 and fail the upper
            // bound below.
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            // Reached by a continuation byte (80 to BF) where a character should begin, and by F8
            // to FF, which begin none.
            return false;
        }
        // Guards the reads of text[i + k] and rejects a sequence cut short by the end of the text.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // A single byte is left out because its code stays 0. C0 AF gives 0x2F, below min 0x80,
        // and is overlong; ED A0 80 gives 0xD800, a surrogate. Both have a well-formed bit
        // pattern, so only this check catches them.
        if (length > 1 && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            return false;
        i += length;
    }
    return true;
}

// The ten entries fill the ten sections a start-up form has, so each position shows one
// conversion. No format member is given, which a design may leave out.
TEST(ReadDesign, TakesStringsAsGivenAndNumbersAsTheirShortestText) {
    InputForm form = StartupForm();
    ReadDesign(R"({"length": [" 250mm", 250, 2.5e2, 0.1, 1e-7, -0.0, 1e21,
                             12345678901234567891, 18446744073709551616, "2,5"]})",
               form);
    // 2.5e2 and 250 end in the same text because the number, not its spelling, is kept; " 250mm"
    // and "2,5" are strings and pass unchecked, though neither is a plain number.
    const std::vector<std::string> expected{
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

// An array may be shorter than the form's: its entries replace the first ones and the rest stay.
// Here two masses, one support and no inertia are given, and "abc" is taken as it is, since
// reading a design does not judge whether a text is a number.
TEST(ReadDesign, EntriesNotGivenKeepTheirTexts) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    ReadDesign(R"({"mass": ["1.5", "abc"], "support": [3], "inertia": []})", form);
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

// Ten diameters and eleven supports are the most that ten sections take, so the limits themselves
// must be accepted. The codes run over the whole range from -1 to 3. The byte order mark stands in
// an ordinary literal, as a raw one would keep the backslashes.
TEST(ReadDesign, AcceptsFullArraysEverySupportCodeAndTheFormatAnywhere) {
    InputForm form = StartupForm();
    // A byte order mark, as some editors write one, and the format member last.
    ReadDesign(
        "\xEF\xBB\xBF"
        R"({"support": [-1, 0, 1, 2, 3, 3, 2, 1, 0, -1, 1],
                   "diameter": ["1","2","3","4","5","6","7","8","9","10"],
                   "format": "torvanel-design/1"})",
        form);
    EXPECT_EQ(form.m_supportChoice, (std::vector<int>{-1, 0, 1, 2, 3, 3, 2, 1, 0, -1, 1}));
    EXPECT_EQ(form.m_diameterText[9], "10");
}

// One rejected input: the name is the test's suffix, the message the complete expected text of the
// error.
struct BadDesign {
    const char* name;
    const char* json;
    const char* message;
};

// Four tables of cases are run through this fixture: general members, the model, the speeds and
// the count of sections. A new case needs only a row there, with a name unique in its table.
class BadDesigns : public testing::TestWithParam<BadDesign> {};

// Positions in syntax messages count lines and columns from 1: in the case named syntax, the
// second line is two blanks, "2", a comma and then the bracket, which is column 7. Indices in
// paths count from 0, so diameter[1] is the second diameter.
TEST_P(BadDesigns, AreRejectedWithOneGermanLineAndLeaveTheFormAlone) {
    const InputForm startup = StartupForm();
    InputForm form = startup;
    try {
        ReadDesign(GetParam().json, form);
        FAIL() << "accepted";
    } catch (const DesignError& error) {
        // The whole message is compared, so a changed word, quote or list of allowed keys in the
        // reader needs the same change in the tables.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    // Reading must be all or nothing: a reader that filled the form as it went would leave "1" as
    // the first length in the cases that give a good length first.
    ExpectSameForm(form, startup);
}

// Each bad member follows a good "length", which must not reach the form either.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ReadDesign, BadDesigns, testing::Values(
    BadDesign{"syntax",            "{\"length\": [\"1\",\n  \"2\",]}",
              "fehlerhaftes JSON in Zeile 2, Spalte 7: unerwartetes Zeichen ']', erwartet: ein Wert (Zeichenkette, Zahl, Array, Objekt, true, false oder null)"},
    BadDesign{"empty",             "",
              "fehlerhaftes JSON in Zeile 1, Spalte 1: unerwartetes Ende der Eingabe, erwartet: ein Wert (Zeichenkette, Zahl, Array, Objekt, true, false oder null)"},
    BadDesign{"trailing_text",     "{} x",
              "fehlerhaftes JSON in Zeile 1, Spalte 4: ungültiges Zeichen oder Wort, erwartet: das Ende der Eingabe"},
    BadDesign{"missing_comma",     "{\"length\": [\"1\"\n  \"2\"]}",
              "fehlerhaftes JSON in Zeile 2, Spalte 5: unerwartete Zeichenkette, erwartet: ',' oder ']'"},
    BadDesign{"missing_colon",     "{\"length\" [\"1\"]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 11: unerwartetes Zeichen '[', erwartet: ':'"},
    BadDesign{"unquoted_key",      "{length: [\"1\"]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 2: ungültiges Zeichen oder Wort, erwartet: ein Schlüssel in \"…\""},
    BadDesign{"unquoted_text",     "{\"length\": [abc]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 13: ungültiges Zeichen oder Wort (Zeichenketten stehen in \"…\")"},
    BadDesign{"unclosed_string",   "{\"length\": [\"1]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 17: Zeichenkette ohne schließendes Anführungszeichen"},
    BadDesign{"line_break_in_text", "{\"length\": [\"1\n\"]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 15: Steuerzeichen U+000A in einer Zeichenkette (als \\u000A oder \\n schreiben)"},
    BadDesign{"bad_escape",        "{\"length\": [\"\\q\"]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 15: unzulässiges Zeichen nach \\ in einer Zeichenkette"},
    BadDesign{"not_utf8",          "{\"length\": [\"ä\", \"\xE4\"]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 20: ungültiges UTF-8 in einer Zeichenkette (die Datei muss UTF-8 sein)"},
    BadDesign{"bad_number",        "{\"length\": [1.]}",
              "fehlerhaftes JSON in Zeile 1, Spalte 15: ungültige Zahl: nach '.' fehlt eine Ziffer"},
    BadDesign{"number_overflow",   "{\"length\": [\"1\"],\n \"mass\": [1e400]}",
              "fehlerhaftes JSON in Zeile 2, Spalte 11: die Zahl 1e400 liegt außerhalb des Bereichs einer double-Zahl (als Zeichenkette angeben)"},
    BadDesign{"not_an_object",     "[\"100\"]",
              "der Entwurf muss ein JSON-Objekt sein, gefunden: Array"},
    BadDesign{"member_not_array",  R"({"length": ["1"], "mass": "100"})",
              "mass: Array erwartet, Zeichenkette gefunden"},
    BadDesign{"entry_boolean",     R"({"length": ["1"], "diameter": ["1", true]})",
              "diameter[1]: Zeichenkette oder Zahl erwartet, Wahrheitswert gefunden"},
    BadDesign{"entry_null",        R"({"length": ["1"], "inertia": [null]})",
              "inertia[0]: Zeichenkette oder Zahl erwartet, null gefunden"},
    BadDesign{"entry_nested",      R"({"length": ["1"], "mass": [["1"]]})",
              "mass[0]: Zeichenkette oder Zahl erwartet, Array gefunden"},
    BadDesign{"too_long_element",  R"({"length": ["1","1","1","1","1","1","1","1","1","1","1"]})",
              "length: höchstens 10 Einträge erlaubt, 11 gefunden"},
    BadDesign{"too_long_node",     R"({"length": ["1"], "mass": [0,0,0,0,0,0,0,0,0,0,0,0]})",
              "mass: höchstens 11 Einträge erlaubt, 12 gefunden"},
    BadDesign{"support_above",     R"({"length": ["1"], "support": [1, 4]})",
              "support[1]: ganze Zahl von -1 bis 3 erwartet, Zahl 4 gefunden"},
    BadDesign{"support_below",     R"({"length": ["1"], "support": [-2]})",
              "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl -2 gefunden"},
    BadDesign{"support_huge",      R"({"length": ["1"], "support": [18446744073709551615]})",
              "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl 18446744073709551615 gefunden"},
    BadDesign{"support_fraction",  R"({"length": ["1"], "support": [1.5]})",
              "support[0]: ganze Zahl von -1 bis 3 erwartet, Zahl 1.5 gefunden"},
    BadDesign{"support_text",      R"({"length": ["1"], "support": ["1"]})",
              "support[0]: ganze Zahl von -1 bis 3 erwartet, Zeichenkette gefunden"},
    BadDesign{"unknown_member",    R"({"length": ["1"], "lenght": []})",
              "unbekannter Schlüssel \"lenght\" (erlaubt: format, sections, length, diameter, support, mass, inertia, model, speeds)"},
    BadDesign{"unknown_long_name", "{\"length\": [\"1\"], \"Länge\\nder Welle in Millimetern, wie gemessen\": []}",
              "unbekannter Schlüssel \"Länge\\nder Welle in Millimetern, wie geme…\" (erlaubt: format, sections, length, diameter, support, mass, inertia, model, speeds)"},
    BadDesign{"repeated_member",   R"({"length": ["1"], "length": ["2"]})",
              "Schlüssel \"length\" ist doppelt angegeben"},
    // The format is checked before any other member, wherever it stands.
    BadDesign{"format_newer",      R"({"length": ["1"], "material": "S355", "format": "torvanel-design/4"})",
              "das Format \"torvanel-design/4\" stammt von einer neueren Version von Torvanel; diese liest nur \"torvanel-design/1\", \"torvanel-design/2\" und \"torvanel-design/3\""},
    BadDesign{"format_much_newer", R"({"format": "torvanel-design/10", "length": ["1"]})",
              "das Format \"torvanel-design/10\" stammt von einer neueren Version von Torvanel; diese liest nur \"torvanel-design/1\", \"torvanel-design/2\" und \"torvanel-design/3\""},
    BadDesign{"format_other",      R"({"format": "beam-description/1", "length": ["1"]})",
              "unbekanntes Format \"beam-description/1\" (erwartet: \"torvanel-design/1\", \"torvanel-design/2\" oder \"torvanel-design/3\")"},
    BadDesign{"format_version_0",  R"({"format": "torvanel-design/0", "length": ["1"]})",
              "unbekanntes Format \"torvanel-design/0\" (erwartet: \"torvanel-design/1\", \"torvanel-design/2\" oder \"torvanel-design/3\")"},
    BadDesign{"format_padded",     R"({"format": "torvanel-design/01", "length": ["1"]})",
              "unbekanntes Format \"torvanel-design/01\" (erwartet: \"torvanel-design/1\", \"torvanel-design/2\" oder \"torvanel-design/3\")"},
    BadDesign{"format_no_version", R"({"format": "torvanel-design", "length": ["1"]})",
              "unbekanntes Format \"torvanel-design\" (erwartet: \"torvanel-design/1\", \"torvanel-design/2\" oder \"torvanel-design/3\")"},
    BadDesign{"format_number",     R"({"format": 1, "length": ["1"]})",
              "format: Zeichenkette erwartet, Zahl 1 gefunden"},
    BadDesign{"format_null",       R"({"format": null, "length": ["1"]})",
              "format: Zeichenkette erwartet, null gefunden"},
    BadDesign{"format_repeated",   R"({"format": "torvanel-design/1", "format": "torvanel-design/1"})",
              "Schlüssel \"format\" ist doppelt angegeben"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The extended model's members in a version-2 file (or one without a format): each bad one after a
// good "length" and a good "modes", neither of which may reach the form.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ModelMember, BadDesigns, testing::Values(
    BadDesign{"model_in_version_1", R"({"format": "torvanel-design/1", "model": {"modes": 5}})",
              "unbekannter Schlüssel \"model\" (erlaubt: format, length, diameter, support, mass, inertia)"},
    BadDesign{"model_not_object",   R"({"length": ["1"], "model": [5]})",
              "model: Objekt erwartet, Array gefunden"},
    BadDesign{"model_unknown",      R"({"length": ["1"], "model": {"modes": 5, "mesh": 4}})",
              "unbekannter Schlüssel \"mesh\" in model (erlaubt: theory, material, bore, radialStiffness, tiltingStiffness, polarInertia, subdivision, modes)"},
    BadDesign{"model_repeated",     R"({"length": ["1"], "model": {"modes": 5, "modes": 6}})",
              "Schlüssel \"model.modes\" ist doppelt angegeben"},
    BadDesign{"theory_unknown",     R"({"length": ["1"], "model": {"modes": 5, "theory": "Timoshenko"}})",
              "model.theory: \"euler-bernoulli\" oder \"timoshenko\" erwartet, \"Timoshenko\" gefunden"},
    BadDesign{"theory_number",      R"({"length": ["1"], "model": {"modes": 5, "theory": 1}})",
              "model.theory: \"euler-bernoulli\" oder \"timoshenko\" erwartet, Zahl 1 gefunden"},
    BadDesign{"material_not_object", R"({"length": ["1"], "model": {"modes": 5, "material": "Stahl"}})",
              "model.material: Objekt erwartet, Zeichenkette gefunden"},
    BadDesign{"material_unknown",   R"({"length": ["1"], "model": {"modes": 5, "material": {"density": 7850, "E": 1}}})",
              "unbekannter Schlüssel \"E\" in model.material (erlaubt: name, youngsModulus, density, poissonRatio)"},
    BadDesign{"material_repeated",  R"({"length": ["1"], "model": {"modes": 5, "material": {"name": "A", "name": "B"}}})",
              "Schlüssel \"model.material.name\" ist doppelt angegeben"},
    BadDesign{"material_name_number", R"({"length": ["1"], "model": {"modes": 5, "material": {"name": 4}}})",
              "model.material.name: Zeichenkette erwartet, Zahl 4 gefunden"},
    BadDesign{"modulus_wrong_type", R"({"length": ["1"], "model": {"modes": 5, "material": {"youngsModulus": true}}})",
              "model.material.youngsModulus: Zeichenkette oder Zahl erwartet, Wahrheitswert gefunden"},
    BadDesign{"bore_too_long",      R"({"length": ["1"], "model": {"modes": 5, "bore": [0,0,0,0,0,0,0,0,0,0,0]}})",
              "model.bore: höchstens 10 Einträge erlaubt, 11 gefunden"},
    BadDesign{"radial_wrong_entry", R"({"length": ["1"], "model": {"modes": 5, "radialStiffness": ["1", null]}})",
              "model.radialStiffness[1]: Zeichenkette oder Zahl erwartet, null gefunden"},
    BadDesign{"tilting_not_array",  R"({"length": ["1"], "model": {"modes": 5, "tiltingStiffness": "0"}})",
              "model.tiltingStiffness: Array erwartet, Zeichenkette gefunden"},
    BadDesign{"subdivision_zero",   R"({"length": ["1"], "model": {"modes": 5, "subdivision": 0}})",
              "model.subdivision: ganze Zahl von 1 bis 64 erwartet, Zahl 0 gefunden"},
    BadDesign{"subdivision_above",  R"({"length": ["1"], "model": {"modes": 5, "subdivision": 65}})",
              "model.subdivision: ganze Zahl von 1 bis 64 erwartet, Zahl 65 gefunden"},
    BadDesign{"subdivision_huge",   R"({"length": ["1"], "model": {"modes": 5, "subdivision": 18446744073709551615}})",
              "model.subdivision: ganze Zahl von 1 bis 64 erwartet, Zahl 18446744073709551615 gefunden"},
    BadDesign{"subdivision_fraction", R"({"length": ["1"], "model": {"modes": 5, "subdivision": 2.0}})",
              "model.subdivision: ganze Zahl von 1 bis 64 erwartet, Zahl 2 gefunden"},
    BadDesign{"modes_negative",     R"({"length": ["1"], "model": {"modes": -3}})",
              "model.modes: ganze Zahl von 1 bis 10 erwartet, Zahl -3 gefunden"},
    BadDesign{"modes_text",         R"({"length": ["1"], "model": {"modes": "5"}})",
              "model.modes: ganze Zahl von 1 bis 10 erwartet, Zeichenkette gefunden"},
    BadDesign{"modes_above",        R"({"length": ["1"], "model": {"modes": 11}})",
              "model.modes: ganze Zahl von 1 bis 10 erwartet, Zahl 11 gefunden"},
    BadDesign{"polar_too_long",     R"({"length": ["1"], "model": {"modes": 5, "polarInertia": [0,0,0,0,0,0,0,0,0,0,0,0]}})",
              "model.polarInertia: höchstens 11 Einträge erlaubt, 12 gefunden"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The spinning shaft's speeds, a top-level object of version 2.
// clang-format off
INSTANTIATE_TEST_SUITE_P(SpeedsMember, BadDesigns, testing::Values(
    BadDesign{"speeds_in_version_1", R"({"format": "torvanel-design/1", "speeds": {"count": 5}})",
              "unbekannter Schlüssel \"speeds\" (erlaubt: format, length, diameter, support, mass, inertia)"},
    BadDesign{"speeds_not_object",  R"({"length": ["1"], "speeds": [0, 1000]})",
              "speeds: Objekt erwartet, Array gefunden"},
    BadDesign{"speeds_unknown",     R"({"length": ["1"], "speeds": {"count": 5, "step": 10}})",
              "unbekannter Schlüssel \"step\" in speeds (erlaubt: from, to, count, operatingFrom, operatingTo, margin)"},
    BadDesign{"speeds_repeated",    R"({"length": ["1"], "speeds": {"to": "1", "to": "2"}})",
              "Schlüssel \"speeds.to\" ist doppelt angegeben"},
    BadDesign{"count_one",          R"({"length": ["1"], "speeds": {"count": 1}})",
              "speeds.count: ganze Zahl von 2 bis 2000 erwartet, Zahl 1 gefunden"},
    BadDesign{"count_above",        R"({"length": ["1"], "speeds": {"count": 2001}})",
              "speeds.count: ganze Zahl von 2 bis 2000 erwartet, Zahl 2001 gefunden"},
    BadDesign{"margin_wrong_type",  R"({"length": ["1"], "speeds": {"margin": [15]}})",
              "speeds.margin: Zeichenkette oder Zahl erwartet, Array gefunden"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The count of sections of a version-3 file: its range, the arrays it bounds and the bound on the
// mesh it sets with the subdivision.
// clang-format off
INSTANTIATE_TEST_SUITE_P(SectionCount, BadDesigns, testing::Values(
    BadDesign{"count_zero",         R"({"length": ["1"], "sections": 0})",
              "sections: ganze Zahl von 1 bis 100 erwartet, Zahl 0 gefunden"},
    BadDesign{"count_above",        R"({"length": ["1"], "sections": 101})",
              "sections: ganze Zahl von 1 bis 100 erwartet, Zahl 101 gefunden"},
    BadDesign{"count_text",         R"({"length": ["1"], "sections": "17"})",
              "sections: ganze Zahl von 1 bis 100 erwartet, Zeichenkette gefunden"},
    BadDesign{"count_in_version_2", R"({"format": "torvanel-design/2", "sections": 17})",
              "unbekannter Schlüssel \"sections\" (erlaubt: format, length, diameter, support, mass, inertia, model, speeds)"},
    BadDesign{"count_repeated",     R"({"sections": 3, "sections": 3})",
              "Schlüssel \"sections\" ist doppelt angegeben"},
    // The count bounds the arrays wherever it stands, also after them.
    BadDesign{"lengths_past_count", R"({"length": ["1", "2", "3"], "sections": 2})",
              "length: höchstens 2 Einträge erlaubt, 3 gefunden"},
    BadDesign{"nodes_past_count",   R"({"sections": 1, "mass": ["1", "2", "3"]})",
              "mass: höchstens 2 Einträge erlaubt, 3 gefunden"},
    BadDesign{"supports_past_count", R"({"sections": 17, "support": [1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0]})",
              "support: höchstens 18 Einträge erlaubt, 19 gefunden"},
    BadDesign{"bores_past_count",   R"({"sections": 100, "model": {"bore": [)" "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" R"(]}})",
              "model.bore: höchstens 100 Einträge erlaubt, 101 gefunden"},
    BadDesign{"springs_past_count", R"({"sections": 1, "model": {"radialStiffness": [0, 0, 0]}})",
              "model.radialStiffness: höchstens 2 Einträge erlaubt, 3 gefunden"},
    BadDesign{"elements_2001",      R"({"sections": 87, "model": {"subdivision": 23}})",
              "model.subdivision: 87 Abschnitte × 23 Teilelemente ergeben 2001 finite Elemente, höchstens 2000 erlaubt"},
    BadDesign{"elements_2100",      R"({"model": {"subdivision": 21}, "sections": 100})",
              "model.subdivision: 100 Abschnitte × 21 Teilelemente ergeben 2100 finite Elemente, höchstens 2000 erlaubt"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A form of `sections` sections whose every text and choice differs from its start-up value and
// from its neighbours', with options and speeds away from their defaults.
InputForm DistinctForm(int sections) {
    InputForm form = torvanel::StartupForm(sections);
    // Numbers count from 1, so index 0 of the lengths is "L1". The prefix keeps two arrays from
    // holding equal texts, which would hide a mix-up between them.
    const auto text = [](const char* prefix, std::size_t i) {
        std::string entry = prefix;
        entry += std::to_string(i + 1);
        return entry;
    };
    // Lengths, diameters and bores have one entry per section and share this index; the next loop
    // runs over the nodes, of which there is one more.
    for (std::size_t i = 0; i < form.m_lengthText.size(); ++i) {
        form.m_lengthText[i] = text("L", i);
        form.m_diameterText[i] = text("D", i);
        form.m_modelOptions.boreText[i] = text("B", i);
    }
    for (std::size_t j = 0; j < form.m_supportChoice.size(); ++j) {
        // Cycles through -1, 0, 1, 2, 3, so that neighbours differ and no choice is outside the
        // range, which the writer would replace. The cast comes before the subtraction because j
        // is unsigned and 0 - 1 would wrap.
        form.m_supportChoice[j] = static_cast<int>(j % 5) - 1;
        form.m_massText[j] = text("M", j);
        form.m_inertiaText[j] = text("J", j);
        form.m_modelOptions.radialStiffnessText[j] = text("R", j);
        form.m_modelOptions.tiltingStiffnessText[j] = text("T", j);
        form.m_modelOptions.polarInertiaText[j] = text("P", j);
    }
    form.m_modelOptions.theory = BeamTheory::Timoshenko;
    // Takes the finest mesh allowed for the count. With the limits 64 and 2000 that the messages
    // state, 1 and 17 sections get 64 and 100 sections get 2000 / 100 = 20. A larger value would
    // not come back as it was given.
    form.m_modelOptions.subdivision = std::min(maxSubdivision, maxFiniteElements / sections);
    form.m_modelOptions.modes = 7;
    form.m_speedOptions.toText = "9000";
    return form;
}

// Every entry of a version-3 file comes back in its place, whatever the form it is read into
// held before; the start-up form of that count is written with no "model" at all.
TEST(WriteDesign, VersionThreeRoundTripsAnyCountOfSections) {
    // The smallest and largest count and one between. Ten is left out because it does not by
    // itself call for version 3.
    for (const int sections : {1, 17, 100}) {
        SCOPED_TRACE(sections);
        const InputForm form = DistinctForm(sections);
        const std::string file = WriteDesign(form);
        const Json json = Json::parse(file);
        EXPECT_EQ(json["format"], "torvanel-design/3");
        EXPECT_EQ(json["sections"], sections);
        // The arrays are written in full at the form's own size: 17 lengths but 18 polar inertias
        // for 17 sections.
        EXPECT_EQ(json["length"].size(), static_cast<std::size_t>(sections));
        EXPECT_EQ(json["model"]["polarInertia"].size(), static_cast<std::size_t>(sections + 1));
        // The form read into is smaller, equal or larger than the design, so ReadDesign has to
        // resize it both ways. For 17 sections, 10 must grow and 100 must shrink.
        for (const int before : {10, sections, 100}) {
            InputForm back = torvanel::StartupForm(before);
            ReadDesign(file, back);
            ExpectSameForm(back, form);
            EXPECT_EQ(WriteDesign(back), file);
        }

        // The start-up form has only default options and speeds, so neither object is written,
        // while the count stays because it is not ten.
        const Json plain = Json::parse(WriteDesign(torvanel::StartupForm(sections)));
        std::vector<std::string> names;
        for (const auto& [name, value] : plain.items()) names.push_back(name);
        // ordered_json keeps the members in file order, so the list checks their sequence as well
        // as their presence.
        EXPECT_EQ(names, (std::vector<std::string>{"format", "sections", "length", "diameter",
                                                   "support", "mass", "inertia"}));
    }
}

// Entries a file leaves out take the start-up values of the file's count, not those the form
// held at its old count: a 17-section shaft rests on nodes 1 and 18, not on node 11.
TEST(ReadDesign, EntriesLeftOutTakeTheStartupValuesOfTheFilesCount) {
    struct Case {
        const char* json;
        int sections;
    };
    // Each design gives one length and one radial stiffness, so both a section array and a node
    // array are filled up from the start-up values.
    const Case cases[] = {
        {R"({"sections": 17, "length": ["5"], "model": {"radialStiffness": ["1e4"]}})", 17},
        {R"({"sections": 1, "length": ["5"], "model": {"radialStiffness": ["1e4"]}})", 1},
        {R"({"sections": 100, "length": ["5"], "model": {"radialStiffness": ["1e4"]}})", 100},
        // A version-3 file without a count is a shaft of ten sections.
        {R"({"format": "torvanel-design/3", "length": ["5"], "model": {"radialStiffness": ["1e4"]}})",
         10},
        {R"({"length": ["5"], "model": {"radialStiffness": ["1e4"]}})", 10},
    };
    for (const Case& c : cases) {
        // The form's old count must leave no trace; with 17 in the form and 1 in the file, for
        // example, leftover entries would show as arrays that are too long.
        for (const int before : {1, 10, 17}) {
            SCOPED_TRACE(std::string(c.json) + " into " + std::to_string(before));
            // want is built from the file's count, not from before, and then gets just the two
            // given texts.
            InputForm want = torvanel::StartupForm(c.sections);
            want.m_lengthText[0] = std::string("5");
            want.m_modelOptions.radialStiffnessText[0] = std::string("1e4");
            InputForm form = torvanel::StartupForm(before);
            ReadDesign(c.json, form);
            ExpectSameForm(form, want);
            // Checks the supports against the rule itself too, so that the result does not rest on
            // StartupForm alone.
            EXPECT_EQ(form.m_supportChoice, DefaultSupportChoice(c.sections));
        }
    }
}

// "sections": 10 and nothing else of version 3 is the ten-section design of today: written again
// as version 1, the form it was read from.
TEST(ReadDesign, TenSectionsStatedIsTheTenSectionDesign) {
    InputForm form = StartupForm();
    ReadDesign(R"({"format": "torvanel-design/3", "sections": 10, "mass": ["2"]})", form);
    InputForm want = StartupForm();
    want.m_massText[0] = "2";
    ExpectSameForm(form, want);
    // WriteDesign picks the version from what the form holds, not from the version it was read
    // from. The mass "2" fits version 1, and ten sections need no count.
    EXPECT_EQ(Json::parse(WriteDesign(form))["format"], "torvanel-design/1");
    EXPECT_FALSE(Json::parse(WriteDesign(form)).contains("sections"));
    // As many finite elements as allowed is a design.
    ReadDesign(R"({"sections": 100, "model": {"subdivision": 20}})", form);
    // 100 sections times 20 parts are 2000 elements, exactly the limit; 87 times 23 = 2001 is
    // refused in the table above. The form held ten sections before, so the count also shows that
    // it grew.
    EXPECT_EQ(SectionCount(form), 100);
}

TEST(ReadDesign, SpeedsTakeTheirTextsAndPolarInertiaItsArray) {
    InputForm form = StartupForm();
    // Numbers and strings are mixed: 12000 and 20 become text, while count is a whole number and
    // stays one. A text with a unit such as "3100 1/min" is kept unparsed.
    ReadDesign(R"({"speeds": {"to": 12000, "count": 2000, "operatingFrom": "2900",
                              "operatingTo": "3100 1/min", "margin": 20},
                   "model": {"polarInertia": ["0.5", 0.25]}})",
               form);
    // "from" is not given, so expected keeps the default of a new SpeedOptions there.
    SpeedOptions expected;
    expected.toText = "12000";
    expected.count = 2000;
    expected.operatingFromText = "2900";
    expected.operatingToText = "3100 1/min";
    expected.marginText = "20";
    EXPECT_EQ(form.m_speedOptions, expected);
    EXPECT_EQ(form.m_modelOptions.polarInertiaText[0], "0.5");
    EXPECT_EQ(form.m_modelOptions.polarInertiaText[1], "0.25");
    EXPECT_EQ(form.m_modelOptions.polarInertiaText[2], "0.00");

    // Speeds alone make a version-2 file without "model".
    InputForm speedsOnly = StartupForm();
    // The model options stay at their defaults here, so only the speeds can raise the version
    // above 1.
    speedsOnly.m_speedOptions = expected;
    const Json json = Json::parse(WriteDesign(speedsOnly));
    EXPECT_EQ(json["format"], "torvanel-design/2");
    EXPECT_FALSE(json.contains("model"));
    // The object is written whole once anything in it differs: "from" appears with its default
    // "0.00", and the margin, read as a number, is now the string "20".
    EXPECT_EQ(json["speeds"], Json::parse(R"({"from": "0.00", "to": "12000", "count": 2000,
        "operatingFrom": "2900", "operatingTo": "3100 1/min", "margin": "20"})"));
}

TEST(ReadDesign, ModelMembersTakeTheirTextsAndTheRestKeepsItsDefaults) {
    InputForm form = StartupForm();
    // An empty string is a given entry and replaces the start-up "0.00", unlike an entry that is
    // missing. The values 64 and 10 are the upper limits of subdivision and modes.
    ReadDesign(R"({"format": "torvanel-design/2",
                  "model": {"theory": "timoshenko",
                            "material": {"name": "Aluminium", "youngsModulus": 70000, "density": "2700"},
                            "bore": ["10", 5.5],
                            "radialStiffness": [1e5, "2e5 N/mm"],
                            "tiltingStiffness": ["", "", "3"],
                            "subdivision": 64, "modes": 10}})",
               form);
    // Starts from the defaults, so members the design leaves out, such as the Poisson ratio and
    // the third bore, are checked along with those it gives.
    ModelOptions expected;
    expected.theory = BeamTheory::Timoshenko;
    expected.materialName = "Aluminium";
    expected.youngsModulusText = "70000";
    expected.densityText = "2700";
    expected.boreText[0] = "10";
    expected.boreText[1] = "5.5";
    expected.radialStiffnessText[0] = "1e+05";  // a JSON number, as its shortest text
    expected.radialStiffnessText[1] = "2e5 N/mm";
    expected.tiltingStiffnessText[0] = "";
    expected.tiltingStiffnessText[1] = "";
    expected.tiltingStiffnessText[2] = "3";
    expected.subdivision = 64;
    expected.modes = 10;
    EXPECT_EQ(form.m_modelOptions, expected);
    EXPECT_EQ(form.m_lengthText, StartupForm().m_lengthText);

    InputForm partly = StartupForm();
    // An empty material object is valid and changes nothing, and euler-bernoulli is already the
    // default theory, so only modes should differ from a new ModelOptions.
    ReadDesign(R"({"model": {"theory": "euler-bernoulli", "material": {}, "modes": 1}})", partly);
    ModelOptions onlyModes;
    onlyModes.modes = 1;
    EXPECT_EQ(partly.m_modelOptions, onlyModes);
}

// Whatever breaks the syntax, the message is German and one line: none of the JSON library's
// English words and no line break, whichever of its messages lies underneath.
TEST(ReadDesign, SyntaxErrorsSpeakGerman) {
    const char* inputs[] = {
        "{\"length\": [-]}",
        "{\"length\": [1e]}",
        "{\"length\": [1e+]}",
        "{\"length\": [\"\\u12\"]}",
        "{\"length\": [\"\\ud800\"]}",
        "{\"length\": [\"\\udc00\"]}",
        "\xEF\xBB",
        "{\"length\": [1 2]}",
        "{\"length\": 1,}",
        "[1] [2]",
        "nul",
        "{\"length\":[1]}}",
        "{\"length\": [\"\t\"]}",
        "{\"a\": 1 \"b\": 2}",
        "{\"a\":",
        "\xC3\xA4",
        "{\"length\": [\"1\"] /* */}",
        "{,}",
    };
    for (const char* input : inputs) {
        InputForm form;
        try {
            ReadDesign(input, form);
            // ADD_FAILURE does not leave the test, so the remaining inputs are still tried.
            ADD_FAILURE() << "accepted: " << input;
        } catch (const DesignError& error) {
            const std::string message = error.what();
            // rfind from position 0 can match only at the start, which makes this a test of the
            // prefix without searching the rest.
            EXPECT_EQ(message.rfind("fehlerhaftes JSON in Zeile 1, Spalte ", 0), 0u) << message;
            // The search is case-sensitive and matches inside words, so a German wording must not
            // contain one of these fragments by chance either.
            for (const char* english : {"syntax", "unexpected", "expected", "invalid", "parsing",
                                        "last read", "Syntaxfehler", "\n"}) {
                EXPECT_EQ(message.find(english), std::string::npos) << message;
            }
            // Some inputs contain cut or non-ASCII bytes; they must not make the message itself
            // invalid.
            EXPECT_TRUE(IsUtf8(message)) << message;
        }
    }
}

TEST(WriteDesign, WritesTheFormatFirstAndAllFiveMembersComplete) {
    const std::string file = WriteDesign(StartupForm());
    // back() below needs at least one character, so an empty file ends the test here.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), '\n');
    // Fixes the layout too: the line breaks, the indentation by two blanks per level and the
    // padding of the start-up text " 100.00". A comparison of parsed JSON cannot see the white
    // space between members.
    EXPECT_EQ(
        file.rfind("{\n  \"format\": \"torvanel-design/1\",\n  \"length\": [\n    \" 100.00\",", 0),
        0u)
        << file;

    const Json json = Json::parse(file);
    std::vector<std::string> names;
    for (const auto& [name, value] : json.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"format", "length", "diameter", "support", "mass",
                                               "inertia"}));
    EXPECT_EQ(json["format"], "torvanel-design/1");
    EXPECT_EQ(json["length"], Json(std::vector<std::string>(10, " 100.00")));
    EXPECT_EQ(json["diameter"], Json(std::vector<std::string>(10, "  20.00")));
    // The start-up shaft is held at its first and last node, 1 and 11.
    EXPECT_EQ(json["support"], Json::parse("[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1]"));
    // The JSON library's comparison treats 1 and 1.0 as equal, so the type is checked on its own.
    EXPECT_TRUE(json["support"][0].is_number_integer());
    EXPECT_EQ(json["mass"], Json(std::vector<std::string>(11, "   0.00")));
    EXPECT_EQ(json["inertia"], Json(std::vector<std::string>(11, "   0.00")));
}

// Texts a user can type, or that a form can hold, which a writer could garble: each goes into
// every one of the 42 text fields, and the file must give back the same form, text for text.
struct AwkwardText {
    // The text is a std::string because it may hold a zero byte: control_chars passes its length
    // 8, which counts the zero after the a.
    const char* name;
    std::string text;
};

// Two tests use this fixture, so each text runs once through the basic fields and once through the
// options and speeds.
class DesignRoundTrip : public testing::TestWithParam<AwkwardText> {};

TEST_P(DesignRoundTrip, GivesBackTheSameForm) {
    InputForm form;
    for (auto& text : form.m_lengthText) text = GetParam().text;
    for (auto& text : form.m_diameterText) text = GetParam().text;
    for (auto& text : form.m_massText) text = GetParam().text;
    for (auto& text : form.m_inertiaText) text = GetParam().text;
    // The first five entries cover the codes from -1 to 3, and the whole differs from the start-up
    // choice, so an array lost on the way would show.
    form.m_supportChoice = {3, -1, 0, 1, 2, 0, 0, 0, 0, 0, 1};

    const std::string file = WriteDesign(form);
    EXPECT_TRUE(IsUtf8(file));
    // Reading into start-up texts rather than an empty form shows a field the file failed to
    // carry, above all for the empty text.
    InputForm back = StartupForm();
    ReadDesign(file, back);
    ExpectSameForm(back, form);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WriteDesign, DesignRoundTrip, testing::Values(
    AwkwardText{"empty",            ""},
    AwkwardText{"letters",          "abc"},
    AwkwardText{"comma",            "2,5"},
    AwkwardText{"d_exponent",       "1d1"},
    AwkwardText{"blanks_around",    " 7 "},
    AwkwardText{"normalised",       "   0.00"},
    AwkwardText{"umlauts",          "Länge ÄÖÜ äöü ß µm ½ €"},
    AwkwardText{"beyond_the_bmp",   "𝜋 ≈ 3.14 😀"},
    AwkwardText{"quotes",           "\"250\" 'mm'"},
    AwkwardText{"backslashes",      "C:\\temp\\ \\u00e4 \\n \\"},
    AwkwardText{"json_inside",      "{\"length\": [1]}, ]"},
    AwkwardText{"control_chars",    std::string("a\0b\t\n\r\x1f\x7f", 8)},
    AwkwardText{"chars_300",        std::string(150, '9') + std::string(150, '5')},
    AwkwardText{"umlauts_300",      [] { std::string s; for (int i = 0; i < 300; ++i) s += "ä"; return s; }()},
    AwkwardText{"long_number",      "12345678901234567890123456789012345678901234567890e-40"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The same texts in every text of the extended model, with the other options away from their
// defaults: the file is version 2 and gives back the same options.
TEST_P(DesignRoundTrip, GivesBackTheSameOptions) {
    InputForm form = StartupForm();
    ModelOptions& options = form.m_modelOptions;
    options.theory = BeamTheory::Timoshenko;
    options.materialName = GetParam().text;
    options.youngsModulusText = GetParam().text;
    options.densityText = GetParam().text;
    options.poissonRatioText = GetParam().text;
    for (auto& text : options.boreText) text = GetParam().text;
    for (auto& text : options.radialStiffnessText) text = GetParam().text;
    for (auto& text : options.tiltingStiffnessText) text = GetParam().text;
    for (auto& text : options.polarInertiaText) text = GetParam().text;
    SpeedOptions& speeds = form.m_speedOptions;
    speeds.fromText = speeds.toText = speeds.operatingFromText = speeds.operatingToText =
        speeds.marginText = GetParam().text;
    // The whole numbers take limits of their ranges: count 2000 and subdivision 64 at the top,
    // modes 1 at the bottom. Ten sections of 64 parts are 640 elements, well within the 2000.
    speeds.count = 2000;
    options.subdivision = 64;
    options.modes = 1;

    const std::string file = WriteDesign(form);
    EXPECT_TRUE(IsUtf8(file));
    // Options and speeds need version 2; version 3 is for a count other than ten or for bearings,
    // and this form has neither.
    EXPECT_EQ(Json::parse(file)["format"], "torvanel-design/2");
    InputForm back = StartupForm();
    ReadDesign(file, back);
    ExpectSameForm(back, form);
    EXPECT_EQ(WriteDesign(back), file);
}

TEST(WriteDesign, VersionTwoCarriesTheCompleteModelObjectLast) {
    InputForm form = StartupForm();
    // One changed text is enough to write the model, and then with all its members, defaults
    // included.
    form.m_modelOptions.radialStiffnessText[0] = "1e5";
    const Json json = Json::parse(WriteDesign(form));
    EXPECT_EQ(json["format"], "torvanel-design/2");
    std::vector<std::string> names;
    for (const auto& [name, value] : json.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"format", "length", "diameter", "support", "mass",
                                               "inertia", "model"}));
    // The material is an object of its own in the file, while the form holds its four texts side
    // by side. Subdivision and modes are numbers; the other values are texts.
    const Json expected = Json::parse(R"({
        "theory": "euler-bernoulli",
        "material": {"name": "Stahl", "youngsModulus": "210000.00", "density": "7850.00",
                     "poissonRatio": "0.30"},
        "bore": ["0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"],
        "radialStiffness": ["1e5", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                            "0.00", "0.00"],
        "tiltingStiffness": ["0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                             "0.00", "0.00", "0.00"],
        "polarInertia": ["0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                         "0.00", "0.00", "0.00"],
        "subdivision": 1, "modes": 3})");
    EXPECT_EQ(json["model"], expected);

    // A material's name alone is a change of the design, so it too is kept.
    InputForm named = StartupForm();
    named.m_modelOptions.materialName = "S355";
    // The theory and the numbers are as at start-up, so the name has to bring the model into the
    // file by itself.
    EXPECT_EQ(Json::parse(WriteDesign(named))["model"]["material"]["name"], "S355");
}

// Only a program can put these values into a form; the file holds what a run would use, so it
// still reads back.
TEST(WriteDesign, OptionsOutsideTheirRangesAreWrittenAsARunUsesThem) {
    InputForm form = StartupForm();
    // The cast gives a value that names no theory the file format knows; it is written as
    // euler-bernoulli. Subdivision 500 is cut to the upper limit 64, and modes 0 is raised to the
    // lower limit 1.
    form.m_modelOptions.theory = static_cast<BeamTheory>(9);
    form.m_modelOptions.subdivision = 500;
    form.m_modelOptions.modes = 0;
    InputForm back = StartupForm();
    // ReadDesign would throw on 500 or 0, so a plain copy of the values into the file could not be
    // read back.
    ReadDesign(WriteDesign(form), back);
    EXPECT_EQ(back.m_modelOptions.theory, BeamTheory::EulerBernoulli);
    EXPECT_EQ(back.m_modelOptions.subdivision, 64);
    EXPECT_EQ(back.m_modelOptions.modes, 1);
}

TEST(WriteDesign, FreshFormWithEmptyTextsAndNoChoices) {
    const InputForm fresh;
    // back begins with start-up texts, so the comparison holds only if the fresh form's values are
    // written out and replace them.
    InputForm back = StartupForm();
    ReadDesign(WriteDesign(fresh), back);
    ExpectSameForm(back, fresh);
}

// No field can hold bytes that are not UTF-8 (a Qt field's text always converts to valid UTF-8),
// but a form filled by a program can. The file must stay valid UTF-8 that reads back: each bad
// byte becomes U+FFFD, the rest of the text and the other fields stay.
TEST(WriteDesign, InvalidUtf8BecomesReplacementCharacters) {
    InputForm form = StartupForm();
    // The literal is split because a hex escape takes as many hex digits as follow, and b is one:
    // unsplit, it would become part of the escape.
    form.m_lengthText[0] =
        "a\xFF"
        "b";
    form.m_lengthText[1] = "2\xC3";           // a sequence cut short
    form.m_massText[3] = "\xC0\xAF";          // an overlong "/"
    form.m_inertiaText[10] = "\xED\xA0\x80";  // an encoded surrogate

    std::string file;
    // The JSON library's own dump throws on invalid UTF-8 by default, so it is part of the test
    // that this call succeeds.
    ASSERT_NO_THROW(file = WriteDesign(form));
    EXPECT_TRUE(IsUtf8(file));
    InputForm back = StartupForm();
    ASSERT_NO_THROW(ReadDesign(file, back));
    EXPECT_EQ(back.m_lengthText[0],
              "a\uFFFD"
              "b");
    // Only the start is fixed for the cut sequence, so the number of replacement characters is
    // left open; the next loop wants at least one in each of the three texts.
    EXPECT_EQ(back.m_lengthText[1].rfind("2\uFFFD", 0), 0u);
    for (const std::string* text :
         {&back.m_lengthText[1], &back.m_massText[3], &back.m_inertiaText[10]}) {
        EXPECT_TRUE(IsUtf8(*text));
        EXPECT_NE(text->find("\uFFFD"), std::string::npos);
    }
    // Neighbours of a bad text, in the same arrays, come back unchanged.
    EXPECT_EQ(back.m_lengthText[2], form.m_lengthText[2]);
    EXPECT_EQ(back.m_massText[2], form.m_massText[2]);
    // Once replaced, the texts are stable: writing them again gives the same file.
    EXPECT_EQ(WriteDesign(back), file);
}

// Only a program can put a choice outside -1 … 3 into a form. A run treats it as -1 (the node is
// not constrained); the file says so, so that it still reads back.
TEST(WriteDesign, ChoiceOutsideTheRadioGroupIsWrittenAsNone) {
    InputForm form = StartupForm();
    // Both sides of the range are tried, 7 above 3 and -5 below -1, at nodes 5 and 6.
    form.m_supportChoice[4] = 7;
    form.m_supportChoice[5] = -5;
    InputForm back = StartupForm();
    ReadDesign(WriteDesign(form), back);
    // Indices 4 and 5 become -1, not the start-up 0, which is another choice; the rest keeps its
    // values.
    EXPECT_EQ(back.m_supportChoice, (std::vector<int>{1, 0, 0, 0, -1, -1, 0, 0, 0, 0, 1}));
}

// A design nests three levels deep. Text far past that, or past the size bound, fails at once
// with one line, instead of growing a document of gigabytes first.
TEST(ReadDesign, RefusesDeepNestingAndOversizedTextAtOnce) {
    struct Case {
        std::string text;
        std::string message;
    };
    // With the depth limit 256, the first text opens 257 arrays. The second opens one object and
    // 256 arrays, 257 again, so objects and arrays count alike. Neither closes its brackets, so
    // the depth must be noticed before the end of the input is reported. The third is one byte
    // over the size limit and all blanks, which would otherwise be a syntax error.
    const Case cases[] = {
        {std::string(maxDesignDepth + 1, '['),
         "der Entwurf ist tiefer als 256 Ebenen verschachtelt"},
        {"{\"length\": " + std::string(maxDesignDepth, '['),
         "der Entwurf ist tiefer als 256 Ebenen verschachtelt"},
        {std::string(maxDesignBytes + 1, ' '), "der Entwurf ist größer als 64 MB"},
    };
    for (const Case& c : cases) {
        InputForm form = StartupForm();
        try {
            ReadDesign(c.text, form);
            ADD_FAILURE() << "read: " << c.text.substr(0, 40);
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        ExpectSameForm(form, StartupForm());
    }
    // As deep as allowed is only a matter of the members' types.
    InputForm form = StartupForm();
    // One object and 255 arrays make 256 levels, exactly the limit, and the brackets are closed,
    // so neither depth nor syntax is at fault.
    const std::string deepest = "{\"x\": " + std::string(maxDesignDepth - 1, '[') +
                                std::string(maxDesignDepth - 1, ']') + "}";
    try {
        ReadDesign(deepest, form);
    } catch (const DesignError& error) {
        // x is no member of a design, so an error is expected, only not the one about nesting.
        EXPECT_EQ(std::string(error.what()).find("verschachtelt"), std::string::npos);
    }
}

TEST(ReadDesign, SupportsLeftOutHoldBothEndsOfTheFilesShaft) {
    // The design gives nothing but its format and count, and the form starts with ten sections.
    // For 17 sections the held nodes must be 1 and 18; a support left at node 11 would be the old
    // form's.
    for (const int sections : {1, 17, 100}) {
        InputForm form = StartupForm();
        ReadDesign(R"({"format": "torvanel-design/3", "sections": )" + std::to_string(sections) +
                       "}",
                   form);
        EXPECT_EQ(form.m_supportChoice, DefaultSupportChoice(sections)) << sections;
    }
}

}  // namespace
}  // namespace torvanel
