#include "design/design_file.h"

#include "model/read_inputs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "model/number_text.h"

namespace torvanel {
namespace {

// Members keep their order, so the first bad one in the file is the one reported.
using Json = nlohmann::ordered_json;

// The part shared by the names of all versions; CheckFormat cuts it off to look at the version
// number behind it.
constexpr std::string_view formatName = "torvanel-design/";

// A name or text from the file inside a message: quoted and escaped as JSON writes it, so the
// message stays one valid UTF-8 line, and cut after 40 characters, so it stays readable.
std::string Quoted(const std::string& text) {
    constexpr std::size_t maxCharacters = 40;
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the others count. The cut
        // falls right before the first byte of character 41, which keeps a multi-byte sequence
        // from being split.
        if ((byte & 0xC0) != 0x80 && ++characters > maxCharacters) {
            // The replace handler turns invalid UTF-8 into U+FFFD; the library's default handler
            // would throw here, in the middle of building an error message.
            shown = Json(text.substr(0, i)).dump(-1, ' ', false, Json::error_handler_t::replace);
            // The dumped text ends with its closing quote, so inserting one place before the end
            // puts the ellipsis inside the quotes.
            shown.insert(shown.size() - 1, "…");
            return shown;
        }
    }
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What was found, for the "… gefunden" part of a message. Numbers come with their value, because a
// number is often of the right type and merely out of range: a 7 in "support" is reported as "Zahl
// 7".
std::string TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "Wahrheitswert";
        case Json::value_t::string:
            return "Zeichenkette";
        case Json::value_t::array:
            return "Array";
        case Json::value_t::object:
            return "Objekt";
        case Json::value_t::number_float:
            return "Zahl " + ShortestText(value.get<double>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "Zahl " + value.dump();
        default:
            return "anderer Wert";
    }
}

// "Zeile L, Spalte C" of the byte at `offset`, both counted from 1; the column counts characters
// (UTF-8 sequences), as an editor shows them.
std::string Where(std::string_view text, std::size_t offset) {
    // The iterator arithmetic below needs an offset within the text; an offset past the end is
    // treated as the end.
    offset = std::min(offset, text.size());
    const std::size_t lineBreak = text.substr(0, offset).rfind('\n');
    const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    const auto line =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n');
    const auto column = 1 + std::count_if(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                          text.begin() + static_cast<std::ptrdiff_t>(offset),
                                          [](char c) { return (c & 0xC0) != 0x80; });
    return "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
}

// The JSON library's token names (its lexer's token_type_name) in German, as what was found
// and as what was expected instead.
struct TokenName {
    // Compared verbatim with the library's English text, so it must match that spelling exactly,
    // quotes included.
    std::string_view library;
    // A complete phrase that starts the German message.
    std::string_view found;
    // The wording that follows "erwartet: "; SyntaxMessage replaces it in a few contexts.
    std::string_view expected;
};
constexpr std::array<TokenName, 13> tokenNames{{
    {"true literal", "unerwarteter Wert true", "true"},
    {"false literal", "unerwarteter Wert false", "false"},
    {"null literal", "unerwarteter Wert null", "null"},
    {"string literal", "unerwartete Zeichenkette", "eine Zeichenkette in \"…\""},
    {"number literal", "unerwartete Zahl", "eine Zahl"},
    {"'['", "unerwartetes Zeichen '['", "'['"},
    {"'{'", "unerwartetes Zeichen '{'", "'{'"},
    {"']'", "unerwartetes Zeichen ']'", "']'"},
    {"'}'", "unerwartetes Zeichen '}'", "'}'"},
    {"':'", "unerwartetes Zeichen ':'", "':'"},
    {"','", "unerwartetes Zeichen ','", "','"},
    {"end of input", "unerwartetes Ende der Eingabe", "das Ende der Eingabe"},
    {"'[', '{', or a literal", "unerwarteter Wert",
     "ein Wert (Zeichenkette, Zahl, Array, Objekt, true, false oder null)"},
}};

// Needs the exact name and returns null for an unknown one; the caller then falls back to a
// general wording. The pointer refers to the constant table and stays valid.
const TokenName* FindToken(std::string_view library) {
    for (const TokenName& token : tokenNames) {
        if (token.library == library) return &token;
    }
    return nullptr;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty text is found at each position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The lexer's own error messages (an invalid string, number or word) in German.
std::string LexerMessage(const std::string& message) {
    // Matched as whole messages, without the "; last read" part that SyntaxMessage has already cut
    // off.
    static constexpr std::pair<std::string_view, std::string_view> fixed[] = {
        {"invalid string: ill-formed UTF-8 byte",
         "ungültiges UTF-8 in einer Zeichenkette (die Datei muss UTF-8 sein)"},
        {"invalid string: missing closing quote",
         "Zeichenkette ohne schließendes Anführungszeichen"},
        {"invalid string: '\\u' must be followed by 4 hex digits",
         "auf \\u müssen vier Hexadezimalziffern folgen"},
        {"invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
         "auf \\uD800 … \\uDBFF muss \\uDC00 … \\uDFFF folgen"},
        {"invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF",
         "\\uDC00 … \\uDFFF muss auf \\uD800 … \\uDBFF folgen"},
        {"invalid string: forbidden character after backslash",
         "unzulässiges Zeichen nach \\ in einer Zeichenkette"},
        {"invalid number; expected digit after '-'", "ungültige Zahl: nach '-' fehlt eine Ziffer"},
        {"invalid number; expected digit after '.'", "ungültige Zahl: nach '.' fehlt eine Ziffer"},
        {"invalid number; expected '+', '-', or digit after exponent",
         "ungültige Zahl: nach 'e' bzw. 'E' fehlt '+', '-' oder eine Ziffer"},
        {"invalid number; expected digit after exponent sign",
         "ungültige Zahl: nach dem Vorzeichen des Exponenten fehlt eine Ziffer"},
        {"invalid BOM; must be 0xEF 0xBB 0xBF if given",
         "ungültige Markierung am Dateianfang (nur die UTF-8-Markierung EF BB BF ist erlaubt)"},
    };
    for (const auto& [library, german] : fixed) {
        if (message == library) return std::string(german);
    }
    // "invalid string: control character U+000A (LF) must be escaped to \u000A or \n"
    constexpr std::string_view control = "invalid string: control character ";
    constexpr std::string_view escapedTo = " must be escaped to ";
    // Both parts must be present before the text is cut up: the code is taken from right behind
    // the first, the spelling from behind the second.
    if (message.starts_with(control) && message.find(escapedTo) != std::string::npos) {
        const std::string code = message.substr(control.size(), 6);
        const std::string spelling = ReplaceAll(
            message.substr(message.find(escapedTo) + escapedTo.size()), " or ", " oder ");
        return "Steuerzeichen " + code + " in einer Zeichenkette (als " + spelling + " schreiben)";
    }
    // The wording returned here is compared literally in SyntaxMessage, which adds a hint to it;
    // change both together.
    if (message == "invalid literal") {
        return "ungültiges Zeichen oder Wort";
    }
    return "Syntaxfehler";
}

// The JSON library's message for a syntax error, rebuilt in German from its parts:
//   "... syntax error while parsing <context> - <detail>[; expected <token>]"
// where <detail> is "unexpected <token>" or "<lexer message>; last read: '<text>'". A message of
// another shape (a later library version) still gives a German line, only a less specific one.
std::string SyntaxMessage(const std::string& libraryMessage, const std::string& lastRead) {
    constexpr std::string_view marker = "syntax error ";
    // Whatever the library puts before the marker, such as its exception name and its own
    // position, is dropped; the caller adds the position in German.
    std::size_t at = libraryMessage.find(marker);
    if (at == std::string::npos) return "Syntaxfehler";
    std::string rest = libraryMessage.substr(at + marker.size());
    std::string context;
    constexpr std::string_view whileParsing = "while parsing ";
    // Example: "while parsing object key - invalid literal; last read: 'x'; expected string
    // literal" gives the context "object key" and leaves "invalid literal; last read: 'x';
    // expected string literal" for the steps below.
    if (rest.starts_with(whileParsing)) {
        at = rest.find(" - ");
        if (at == std::string::npos) return "Syntaxfehler";
        context = rest.substr(whileParsing.size(), at - whileParsing.size());
        rest = rest.substr(at + 3);
    } else if (rest.starts_with("- ")) {
        rest = rest.substr(2);
    }

    // The expected token, if any: the message ends with one of the library's token names.
    const TokenName* expected = nullptr;
    constexpr std::string_view expectedMarker = "; expected ";
    // The expectation has to come off first, since both forms of the detail are recognised with it
    // gone. Only the end of the message is compared, because the text last read comes from the
    // file and may itself contain "; expected ".
    for (const TokenName& token : tokenNames) {
        const std::string suffix = std::string(expectedMarker) + std::string(token.library);
        if (rest.ends_with(suffix)) {
            expected = &token;
            rest.resize(rest.size() - suffix.size());
            break;
        }
    }

    std::string german;
    constexpr std::string_view unexpected = "unexpected ";
    // Rebuilt from the token the handler received, so the suffix can be removed exactly, even when
    // the token contains quotes or semicolons.
    const std::string lastReadSuffix = "; last read: '" + lastRead + "'";
    if (rest.starts_with(unexpected)) {
        // A token name missing from the table still gives a usable message, just without naming
        // the token.
        const TokenName* found = FindToken(std::string_view(rest).substr(unexpected.size()));
        german = found != nullptr ? std::string(found->found) : "unerwartetes Zeichen";
    } else if (rest.ends_with(lastReadSuffix)) {
        german = LexerMessage(rest.substr(0, rest.size() - lastReadSuffix.size()));
    } else {
        german = "Syntaxfehler";
    }

    // The hint about quotes is for a bare word where a value belongs. With an expected token the
    // message already says what should stand there.
    if (expected == nullptr && german == "ungültiges Zeichen oder Wort") {
        german += " (Zeichenketten stehen in \"…\")";
    }
    if (expected != nullptr) {
        // After an entry of an array or object the library names only the closing bracket,
        // although a comma would do as well.
        std::string what(expected->expected);
        // For "[1 2]" the library expects only ']' after the 1; the message becomes "unerwartete
        // Zahl, erwartet: ',' oder ']'".
        if (context == "array" && expected->library == "']'") what = "',' oder ']'";
        if (context == "object" && expected->library == "'}'") what = "',' oder '}'";
        if (context == "object key" && expected->library == "string literal")
            what = "ein Schlüssel in \"…\"";
        german += ", erwartet: " + what;
    }
    return german;
}

// Builds the document like nlohmann's own parser, but keeps where a syntax error or an
// unreadable number is, and rejects a repeated member of the top-level object, of its "model",
// of that one's "material", its bearings and their table rows (the library would silently keep
// the last one).
class DocumentBuilder final : public Json::json_sax_t {
public:
    // Keeps a view of the text and a reference to the root, so both must outlive the builder.
    DocumentBuilder(std::string_view text, Json& root) : m_text(text), m_root(root) {}

    // The value callbacks all end in Add, which places the value by the state of the open
    // containers. Returning true lets the parser continue; a false from a callback stops it.
    bool null() override { return Add(Json(nullptr)); }
    bool boolean(bool value) override { return Add(Json(value)); }
    bool number_integer(number_integer_t value) override { return Add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Add(Json(value)); }
    bool string(string_t& value) override { return Add(Json(std::move(value))); }
    // JSON text has no binary values; the override exists because the SAX interface demands it.
    bool binary(binary_t& value) override { return Add(Json(Json::binary_t(value))); }

    bool start_object(std::size_t) override {
        // Which object this is, from its parent and its name there: the names of its members
        // are checked in the three objects the reader knows.
        std::string path;
        if (m_open.empty()) {
            path = "";
        } else if (m_paths.back() && m_open.back()->is_object() &&
                   ((m_open.size() == 1 && (m_key == "model" || m_key == "speeds")) ||
                    (*m_paths.back() == "model." && m_key == "material"))) {
            path = *m_paths.back() + m_key + ".";
        } else if (m_paths.back() && m_open.back()->is_array()) {
            // A bearing, or a row of its table: named by its index.
            path = *m_paths.back() + "[" + std::to_string(m_open.back()->size()) + "].";
        }
        const bool known = m_open.empty() || !path.empty();
        if (TooDeep() || !Add(Json::object())) return false;
        m_open.push_back(m_last);
        m_keys.emplace_back();
        m_paths.push_back(known ? std::optional<std::string>(path) : std::nullopt);
        return true;
    }
    bool key(string_t& name) override {
        if (m_paths.back() && !m_keys.back().insert(name).second) {
            m_error = "Schlüssel " + Quoted(*m_paths.back() + name) + " ist doppelt angegeben";
            return false;
        }
        m_key = name;
        return true;
    }
    bool end_object() override {
        m_open.pop_back();
        m_keys.pop_back();
        m_paths.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        // The bearings of "model" and their tables hold objects whose members are checked too.
        std::optional<std::string> path;
        if (!m_open.empty() && m_paths.back() && m_open.back()->is_object() &&
            ((*m_paths.back() == "model." && (m_key == "bearings" || m_key == "staticLoads")) ||
             (m_paths.back()->starts_with("model.bearings[") &&
              std::count(m_paths.back()->begin(), m_paths.back()->end(), '[') == 1 &&
              m_key == "table"))) {
            path = *m_paths.back() + m_key;
        }
        if (TooDeep() || !Add(Json::array())) return false;
        m_open.push_back(m_last);
        m_keys.emplace_back();
        m_paths.push_back(path);
        return true;
    }
    bool end_array() override {
        m_open.pop_back();
        m_keys.pop_back();
        m_paths.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        // 406 is the library's id for a number that overflows a double; it reaches this callback
        // like a syntax error, but with a different kind of message.
        if (error.id == 406) {
            // A number beyond the range of a double: point at its first character.
            const std::size_t start =
                position >= lastToken.size() ? position - lastToken.size() : 0;
            // The token is the number's own text, plain ASCII.
            m_error = "fehlerhaftes JSON in " + Where(m_text, start) + ": die Zahl " + lastToken +
                      " liegt außerhalb des Bereichs einer double-Zahl (als Zeichenkette angeben)";
            return false;
        }
        // The position is a count of bytes read, so the last byte read is one before it. The test
        // for 0 keeps the unsigned subtraction from wrapping around.
        m_error = "fehlerhaftes JSON in " + Where(m_text, position > 0 ? position - 1 : 0) + ": " +
                  SyntaxMessage(error.what(), lastToken);
        return false;
    }

    // Set once a callback has returned false; Parse reads it after a failed parse.
    const std::string& Error() const { return m_error; }

private:
    bool TooDeep() {
        // Called before a container is opened: with 256 open, the 257th is refused. Plain values
        // do not count as a level.
        if (m_open.size() < maxDesignDepth) return false;
        m_error = "der Entwurf ist tiefer als " + std::to_string(maxDesignDepth) +
                  " Ebenen verschachtelt";
        return true;
    }
    // Puts a value at the root, under the current key or at the end of the open array, and leaves
    // m_last pointing to its final place, which start_object and start_array then push.
    bool Add(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            m_last = &m_root;
        } else if (m_open.back()->is_object()) {
            // The subscript creates a new member at the end, or returns the existing one when the
            // name is repeated in an object that is not checked.
            m_last = &(*m_open.back())[m_key];
            *m_last = std::move(value);
        } else {
            m_open.back()->push_back(std::move(value));
            m_last = &m_open.back()->back();
        }
        return true;
    }

    // Used only to turn byte positions into line and column.
    std::string_view m_text;
    Json& m_root;
    // Where the latest value was stored. Read it right after Add: a later entry in the same
    // container may move the stored values.
    Json* m_last = nullptr;
    // The open containers from the outermost to the innermost; empty before the root value, and
    // again after a root container is closed.
    std::vector<Json*> m_open;
    // The names seen so far in each open container, filled only for objects that have a path.
    std::vector<std::set<std::string>> m_keys;
    // Per open container: the dotted path of a known object ("" for the root), none otherwise.
    std::vector<std::optional<std::string>> m_paths;
    std::string m_key;
    std::string m_error;
};

Json Parse(std::string_view text) {
    Json root;
    DocumentBuilder builder(text, root);
    // With this handler a failure comes back as false instead of a library exception, so callers
    // see a DesignError for syntax errors, nesting and repeated names alike. Text after the end of
    // the document is a syntax error too.
    if (!Json::sax_parse(text, &builder)) throw DesignError(builder.Error());
    return root;
}

// The version of the file: 1, 2 or 3. "torvanel-design/<n>" with a larger n is a newer version,
// which may hold members this reader does not know; anything else is another file format.
int CheckFormat(const Json& value) {
    if (!value.is_string()) {
        throw DesignError("format: Zeichenkette erwartet, " + TypeName(value) + " gefunden");
    }
    const std::string name = value.get<std::string>();
    if (name == designFormat) return 1;
    if (name == designFormat2) return 2;
    if (name == designFormat3) return 3;
    const auto known = [](const char* conjunction) {
        return "\"" + std::string(designFormat) + "\", \"" + std::string(designFormat2) + "\" " +
               conjunction + " \"" + std::string(designFormat3) + "\"";
    };
    const std::string_view version = std::string_view(name).substr(
        name.starts_with(formatName) ? formatName.size() : name.size());
    const bool isVersion =
        name.starts_with(formatName) && !version.empty() && version.front() != '0' &&
        std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (isVersion) {
        throw DesignError("das Format " + Quoted(name) +
                          " stammt von einer neueren Version von Torvanel; diese liest nur " +
                          known("und"));
    }
    throw DesignError("unbekanntes Format " + Quoted(name) + " (erwartet: " + known("oder") + ")");
}

// Checks the type and the upper limit only; a shorter or empty array is accepted. Returns the
// reference it was given, so the result lives as long as the parsed document.
const Json& ArrayMember(const Json& value, const std::string& name, std::size_t capacity) {
    if (!value.is_array()) {
        throw DesignError(name + ": Array erwartet, " + TypeName(value) + " gefunden");
    }
    if (value.size() > capacity) {
        throw DesignError(name + ": höchstens " + std::to_string(capacity) + " Einträge erlaubt, " +
                          std::to_string(value.size()) + " gefunden");
    }
    return value;
}

// A field's text: a string as it stands, a number as its text. `name` names the entry.
std::string FieldText(const Json& entry, const std::string& name) {
    if (entry.is_string()) return entry.get<std::string>();
    // Integers keep all their digits, even beyond the 17 a double holds.
    if (entry.is_number_integer()) return entry.dump();
    // A whole number too large for 64 bits also arrives here, because the parser stores it as a
    // double.
    if (entry.is_number_float()) return ShortestText(entry.get<double>());
    throw DesignError(name + ": Zeichenkette oder Zahl erwartet, " + TypeName(entry) + " gefunden");
}

void ReadTexts(const Json& value, const std::string& name, std::vector<std::string>& texts) {
    const Json& array = ArrayMember(value, name, texts.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        texts[i] = FieldText(array[i], name + "[" + std::to_string(i) + "]");
    }
}

// A whole number from `low` to `high`; no fraction, no text.
int ReadWhole(const Json& value, const std::string& name, int low, int high) {
    // Stays false for a float or for anything that is no number, so 2.0 is refused although its
    // value is whole.
    bool inRange = false;
    // The parser stores numbers without a sign as unsigned and negative ones as signed; each needs
    // its own comparison.
    if (value.is_number_unsigned()) {
        const std::uint64_t v = value.get<std::uint64_t>();
        // The upper limit is tested first, without a sign: 18446744073709551615 fails there,
        // before the cast would turn it into -1. This needs `high` to be 0 or more.
        inRange = v <= static_cast<std::uint64_t>(high) && static_cast<std::int64_t>(v) >= low;
    } else if (value.is_number_integer()) {
        inRange = value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
    }
    if (!inRange) {
        throw DesignError(name + ": ganze Zahl von " + std::to_string(low) + " bis " +
                          std::to_string(high) + " erwartet, " + TypeName(value) + " gefunden");
    }
    // Reached only for a value between two int limits, so the conversion loses nothing.
    return value.get<int>();
}

// Needed before items(): the library would also walk an array, with its indices as names, and the
// error would then be about an unknown key "0".
const Json& ObjectMember(const Json& value, const std::string& name) {
    if (!value.is_object()) {
        throw DesignError(name + ": Objekt erwartet, " + TypeName(value) + " gefunden");
    }
    return value;
}

// The theory names are used by ReadModel and ModelOptionsJson alike, so that what is written is
// also what is read.
constexpr std::string_view eulerBernoulliName = "euler-bernoulli";
constexpr std::string_view timoshenkoName = "timoshenko";

// Writes straight into `options` and may throw halfway through; ReadDesign passes the options of
// its working copy. Members that are absent keep the value they had.
void ReadMaterial(const Json& value, ModelOptions& options) {
    for (const auto& [name, member] : ObjectMember(value, "model.material").items()) {
        const std::string path = "model.material." + name;
        // The name must be a string; unlike the field texts below, a number is not converted.
        if (name == "name") {
            if (!member.is_string()) {
                throw DesignError(path + ": Zeichenkette erwartet, " + TypeName(member) +
                                  " gefunden");
            }
            options.materialName = member.get<std::string>();
        } else if (name == "youngsModulus") {
            options.youngsModulusText = FieldText(member, path);
        } else if (name == "density") {
            options.densityText = FieldText(member, path);
        } else if (name == "poissonRatio") {
            options.poissonRatioText = FieldText(member, path);
        } else {
            throw DesignError("unbekannter Schlüssel " + Quoted(name) +
                              " in model.material (erlaubt: name, youngsModulus, density, "
                              "poissonRatio)");
        }
    }
}

// The bearings of "model" (version 3 on), each an object of "node" (counted from 1) and either
// the eight coefficients as field texts (one left out is "0") or a "table" of 1 … maxBearingRows
// rows, each of "speed" and the coefficients, at ascending speeds. Kept apart from the other
// members, as their own part of the file.
int NodeCount(const ModelOptions& options) { return static_cast<int>(options.boreText.size()) + 1; }

std::string AllowedBearingKeys(bool row) {
    std::string keys = row ? "speed" : "node, table";
    for (const std::string_view name : bearingCoefficientNames) keys += ", " + std::string(name);
    return keys;
}

// A coefficient's index, or −1 for another name.
int CoefficientIndex(const std::string& name) {
    for (std::size_t c = 0; c < bearingCoefficientNames.size(); ++c) {
        if (name == bearingCoefficientNames[c]) return static_cast<int>(c);
    }
    return -1;
}

BearingRowText ReadBearingRow(const Json& value, const std::string& path, bool tableRow) {
    BearingRowText row;
    for (std::string& text : row.coefficientText) text = "0";
    bool hasSpeed = false;
    for (const auto& [name, member] : ObjectMember(value, path).items()) {
        const int c = CoefficientIndex(name);
        if (c >= 0) {
            row.coefficientText[static_cast<std::size_t>(c)] = FieldText(member, path + "." + name);
        } else if (tableRow && name == "speed") {
            row.speedText = FieldText(member, path + "." + name);
            hasSpeed = true;
        } else if (!tableRow && (name == "node" || name == "table")) {
            continue;  // the bearing's own members
        } else {
            throw DesignError("unbekannter Schlüssel " + Quoted(name) + " in " + path +
                              " (erlaubt: " + AllowedBearingKeys(tableRow) + ")");
        }
    }
    if (tableRow && !hasSpeed) throw DesignError(path + ": der Schlüssel speed fehlt");
    return row;
}

std::vector<BearingText> ReadBearingsMember(const Json& value, const std::string& path,
                                            int nodeCount) {
    const Json& array = ArrayMember(value, path, static_cast<std::size_t>(nodeCount));
    std::vector<BearingText> bearings;
    std::vector<int> bearingAtNode(static_cast<std::size_t>(nodeCount), -1);
    for (std::size_t b = 0; b < array.size(); ++b) {
        const std::string entry = path + "[" + std::to_string(b) + "]";
        const Json& object = ObjectMember(array[b], entry);
        const auto node = object.find("node");
        if (node == object.end()) throw DesignError(entry + ": der Schlüssel node fehlt");
        BearingText bearing;
        bearing.node = ReadWhole(*node, entry + ".node", 1, nodeCount);
        int& other = bearingAtNode[static_cast<std::size_t>(bearing.node - 1)];
        if (other >= 0) {
            throw DesignError(entry + ": am Knoten " + std::to_string(bearing.node) +
                              " steht schon ein Lager (" + path + "[" + std::to_string(other) +
                              "])");
        }
        other = static_cast<int>(b);
        // The coefficients and unknown members first, so that a table beside coefficients is
        // reported as such.
        bearing.rows.assign(1, ReadBearingRow(object, entry, false));
        if (const auto table = object.find("table"); table != object.end()) {
            for (const auto& [name, member] : object.items()) {
                if (CoefficientIndex(name) >= 0) {
                    throw DesignError(entry + ": " + Quoted(name) +
                                      " steht neben table; die Koeffizienten einer Tabelle "
                                      "stehen in ihren Zeilen");
                }
            }
            const std::string tablePath = entry + ".table";
            if (!table->is_array()) {
                throw DesignError(tablePath + ": Array erwartet, " + TypeName(*table) +
                                  " gefunden");
            }
            if (table->empty() || table->size() > static_cast<std::size_t>(maxBearingRows)) {
                throw DesignError(tablePath + ": " + std::to_string(minBearingRows) + " bis " +
                                  std::to_string(maxBearingRows) + " Zeilen erwartet, " +
                                  std::to_string(table->size()) + " gefunden");
            }
            bearing.table = true;
            bearing.rows.clear();
            for (std::size_t r = 0; r < table->size(); ++r) {
                const std::string rowPath = tablePath + "[" + std::to_string(r) + "]";
                bearing.rows.push_back(ReadBearingRow((*table)[r], rowPath, true));
                if (r > 0) {
                    const std::string& before = bearing.rows[r - 1].speedText;
                    const std::string& speed = bearing.rows[r].speedText;
                    if (!(ReadNumber(speed) > ReadNumber(before))) {
                        throw DesignError(rowPath + ".speed: die Drehzahlen einer Tabelle müssen "
                                          "aufsteigen, " + Quoted(speed) + " folgt auf " +
                                          Quoted(before));
                    }
                }
            }
        }
        bearings.push_back(std::move(bearing));
    }
    return bearings;
}

// The static loads of "model" (version 3 on), each an object of "node" (counted from 1) and
// the field texts fx, fy (N), mx, my (N·m); one left out is "0". At most one per node.
std::vector<StaticLoadText> ReadStaticLoadsMember(const Json& value, const std::string& path,
                                                  int nodeCount) {
    const Json& array = ArrayMember(value, path, static_cast<std::size_t>(nodeCount));
    std::vector<StaticLoadText> loads;
    std::vector<int> loadAtNode(static_cast<std::size_t>(nodeCount), -1);
    for (std::size_t l = 0; l < array.size(); ++l) {
        const std::string entry = path + "[" + std::to_string(l) + "]";
        const Json& object = ObjectMember(array[l], entry);
        const auto node = object.find("node");
        if (node == object.end()) throw DesignError(entry + ": der Schlüssel node fehlt");
        StaticLoadText load;
        load.node = ReadWhole(*node, entry + ".node", 1, nodeCount);
        int& other = loadAtNode[static_cast<std::size_t>(load.node - 1)];
        if (other >= 0) {
            throw DesignError(entry + ": am Knoten " + std::to_string(load.node) +
                              " steht schon eine Last (" + path + "[" + std::to_string(other) +
                              "])");
        }
        other = static_cast<int>(l);
        for (std::string& text : load.componentText) text = "0";
        for (const auto& [name, member] : object.items()) {
            if (name == "node") continue;
            std::size_t c = 0;
            while (c < staticLoadNames.size() && name != staticLoadNames[c]) ++c;
            if (c == staticLoadNames.size()) {
                throw DesignError("unbekannter Schlüssel " + Quoted(name) + " in " + entry +
                                  " (erlaubt: node, fx, fy, mx, my)");
            }
            load.componentText[c] = FieldText(member, entry + "." + name);
        }
        loads.push_back(std::move(load));
    }
    return loads;
}

// The static loads as the reader takes them back; one at a node outside the design or at one
// that already has one is left out, as a run leaves it out.
Json StaticLoadsJson(const std::vector<StaticLoadText>& loads, int nodeCount) {
    Json array = Json::array();
    std::vector<bool> taken(static_cast<std::size_t>(nodeCount), false);
    for (const StaticLoadText& load : loads) {
        if (load.node < 1 || load.node > nodeCount) continue;
        if (taken[static_cast<std::size_t>(load.node - 1)]) continue;
        taken[static_cast<std::size_t>(load.node - 1)] = true;
        Json object;
        object["node"] = load.node;
        for (std::size_t c = 0; c < staticLoadNames.size(); ++c)
            object[staticLoadNames[c]] = load.componentText[c];
        array.push_back(std::move(object));
    }
    return array;
}

// The bearings as the reader takes them back. What only a program can put into a form is left
// out, as a run leaves it out: a bearing at a node outside the design or at one that already has
// one, a table's rows beyond maxBearingRows or whose speed does not rise above the row before (a
// table without rows is written as a bearing of constant coefficients 0).
Json BearingsJson(const std::vector<BearingText>& bearings, int nodeCount) {
    const auto coefficients = [](const BearingRowText& row, Json& object) {
        for (std::size_t c = 0; c < bearingCoefficientNames.size(); ++c) {
            object[std::string(bearingCoefficientNames[c])] = row.coefficientText[c];
        }
    };
    Json array = Json::array();
    std::vector<bool> taken(static_cast<std::size_t>(std::max(nodeCount, 0)), false);
    for (const BearingText& bearing : bearings) {
        if (bearing.node < 1 || bearing.node > nodeCount) continue;
        if (taken[static_cast<std::size_t>(bearing.node - 1)]) continue;
        taken[static_cast<std::size_t>(bearing.node - 1)] = true;
        Json object;
        object["node"] = bearing.node;
        Json table = Json::array();
        for (const BearingRowText& row : bearing.rows) {
            if (!bearing.table || table.size() == static_cast<std::size_t>(maxBearingRows)) break;
            if (!table.empty() &&
                !(ReadNumber(row.speedText) > ReadNumber(table.back()["speed"].get<std::string>())))
                continue;
            Json entry;
            entry["speed"] = row.speedText;
            coefficients(row, entry);
            table.push_back(std::move(entry));
        }
        if (!table.empty()) {
            object["table"] = std::move(table);
        } else {
            coefficients(bearing.rows.empty() ? BearingRowText{} : bearing.rows.front(), object);
        }
        array.push_back(std::move(object));
    }
    return array;
}

void ReadModel(const Json& value, int version, ModelOptions& options) {
    for (const auto& [name, member] : ObjectMember(value, "model").items()) {
        const std::string path = "model." + name;
        if (name == "theory") {
            const std::string theory = member.is_string() ? member.get<std::string>() : "";
            if (theory != eulerBernoulliName && theory != timoshenkoName) {
                throw DesignError(path + ": \"" + std::string(eulerBernoulliName) + "\" oder \"" +
                                  std::string(timoshenkoName) + "\" erwartet, " +
                                  (member.is_string() ? Quoted(theory) : TypeName(member)) +
                                  " gefunden");
            }
            options.theory =
                theory == timoshenkoName ? BeamTheory::Timoshenko : BeamTheory::EulerBernoulli;
        } else if (name == "material") {
            ReadMaterial(member, options);
        } else if (name == "bore") {
            ReadTexts(member, path, options.boreText);
        } else if (name == "radialStiffness") {
            ReadTexts(member, path, options.radialStiffnessText);
        } else if (name == "tiltingStiffness") {
            ReadTexts(member, path, options.tiltingStiffnessText);
        } else if (name == "polarInertia") {
            ReadTexts(member, path, options.polarInertiaText);
        } else if (name == "subdivision") {
            options.subdivision = ReadWhole(member, path, minSubdivision, maxSubdivision);
        } else if (name == "modes") {
            options.modes = ReadWhole(member, path, minModes, maxModes);
        } else if (name == "bearings" && version >= 3) {
            options.bearings = ReadBearingsMember(member, path, NodeCount(options));
        } else if (name == "staticLoads" && version >= 3) {
            options.staticLoads = ReadStaticLoadsMember(member, path, NodeCount(options));
        } else {
            throw DesignError("unbekannter Schlüssel " + Quoted(name) +
                              " in model (erlaubt: theory, material, bore, radialStiffness, "
                              "tiltingStiffness, polarInertia, subdivision, modes)");
        }
    }
}

// Like ReadModel, changes only the options that are named. The texts are stored without being
// parsed or compared with each other.
void ReadSpeeds(const Json& value, SpeedOptions& options) {
    for (const auto& [name, member] : ObjectMember(value, "speeds").items()) {
        const std::string path = "speeds." + name;
        if (name == "from") {
            options.fromText = FieldText(member, path);
        } else if (name == "to") {
            options.toText = FieldText(member, path);
        } else if (name == "count") {
            options.count = ReadWhole(member, path, minSpeedCount, maxSpeedCount);
        } else if (name == "operatingFrom") {
            options.operatingFromText = FieldText(member, path);
        } else if (name == "operatingTo") {
            options.operatingToText = FieldText(member, path);
        } else if (name == "margin") {
            options.marginText = FieldText(member, path);
        } else {
            throw DesignError("unbekannter Schlüssel " + Quoted(name) +
                              " in speeds (erlaubt: from, to, count, operatingFrom, operatingTo, "
                              "margin)");
        }
    }
}

void ReadChoices(const Json& value, std::vector<int>& choices) {
    const Json& array = ArrayMember(value, "support", choices.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Json& entry = array[i];
        bool inRange = false;
        if (entry.is_number_unsigned()) {
            inRange = entry.get<std::uint64_t>() <= 3;
        } else if (entry.is_number_integer()) {
            inRange = entry.get<std::int64_t>() >= -1 && entry.get<std::int64_t>() <= 3;
        }
        if (!inRange) {
            throw DesignError("support[" + std::to_string(i) +
                              "]: ganze Zahl von -1 bis 3 erwartet, " + TypeName(entry) +
                              " gefunden");
        }
        choices[i] = entry.get<int>();
    }
}

Json TextArray(const std::vector<std::string>& texts) {
    Json array = Json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

// The mesh's size is bounded for every design: its count of sections times the sub-elements of
// each.
void CheckFiniteElements(const InputForm& form) {
    const int sections = SectionCount(form);
    const int subdivision = form.m_modelOptions.subdivision;
    if (sections * subdivision > maxFiniteElements) {
        throw DesignError("model.subdivision: " + std::to_string(sections) + " Abschnitte × " +
                          std::to_string(subdivision) + " Teilelemente ergeben " +
                          std::to_string(sections * subdivision) +
                          " finite Elemente, höchstens " + std::to_string(maxFiniteElements) +
                          " erlaubt");
    }
}

}  // namespace

void ReadDesign(std::string_view jsonText, InputForm& form) {
    if (jsonText.size() > maxDesignBytes) {
        throw DesignError("der Entwurf ist größer als " +
                          std::to_string(maxDesignBytes / (1024 * 1024)) + " MB");
    }
    const Json root = Parse(jsonText);
    if (!root.is_object()) {
        throw DesignError("der Entwurf muss ein JSON-Objekt sein, gefunden: " + TypeName(root));
    }
    // The format first, wherever it stands: a newer file is reported as newer, not by the first
    // member this reader does not know.
    int version = 3;
    if (const auto format = root.find("format"); format != root.end()) {
        version = CheckFormat(*format);
    }

    // Validate everything into a copy first, so a bad member leaves the form as it was. The count
    // of sections sizes every array, so it is read before them, wherever it stands.
    InputForm result = form;
    int sections = startupSections;
    if (const auto count = root.find("sections"); count != root.end() && version >= 3) {
        sections = ReadWhole(*count, "sections", minSections, maxSections);
    }
    if (sections != SectionCount(result)) {
        // The form's entries belong to another shaft: every entry the file leaves out takes the
        // start-up value of this count, so its ends are supported where the start-up shaft's
        // are, not where the form's old ends were.
        const InputForm startup = StartupForm(sections);
        result.m_lengthText = startup.m_lengthText;
        result.m_diameterText = startup.m_diameterText;
        result.m_supportChoice = startup.m_supportChoice;
        result.m_massText = startup.m_massText;
        result.m_inertiaText = startup.m_inertiaText;
        ModelOptions& options = result.m_modelOptions;
        options.boreText = startup.m_modelOptions.boreText;
        options.radialStiffnessText = startup.m_modelOptions.radialStiffnessText;
        options.tiltingStiffnessText = startup.m_modelOptions.tiltingStiffnessText;
        options.polarInertiaText = startup.m_modelOptions.polarInertiaText;
    }
    for (const auto& [name, value] : root.items()) {
        if (name == "format" || (name == "sections" && version >= 3)) {
            continue;
        } else if (name == "length") {
            ReadTexts(value, name, result.m_lengthText);
        } else if (name == "diameter") {
            ReadTexts(value, name, result.m_diameterText);
        } else if (name == "support") {
            ReadChoices(value, result.m_supportChoice);
        } else if (name == "mass") {
            ReadTexts(value, name, result.m_massText);
        } else if (name == "inertia") {
            ReadTexts(value, name, result.m_inertiaText);
        } else if (name == "model" && version >= 2) {
            ReadModel(value, version, result.m_modelOptions);
        } else if (name == "speeds" && version >= 2) {
            ReadSpeeds(value, result.m_speedOptions);
        } else {
            throw DesignError("unbekannter Schlüssel " + Quoted(name) +
                              " (erlaubt: format" + (version >= 3 ? ", sections" : "") +
                              ", length, diameter, support, mass, inertia" +
                              (version >= 2 ? ", model, speeds)" : ")"));
        }
    }
    CheckFiniteElements(result);
    form = std::move(result);
}

std::string WriteDesign(const InputForm& form) {
    Json supports = Json::array();
    for (const int choice : form.m_supportChoice) {
        supports.push_back(choice >= -1 && choice <= 3 ? choice : -1);
    }
    const ModelOptions& options = form.m_modelOptions;
    const bool extended = options != StartupForm(SectionCount(form)).m_modelOptions;
    const bool speeds = form.m_speedOptions != SpeedOptions{};
    const int sections = SectionCount(form);
    Json design;
    // Bearings and static loads exist from version 3 on.
    design["format"] = sections != startupSections || !options.bearings.empty() ||
                               !options.staticLoads.empty()
                           ? designFormat3
                       : extended || speeds        ? designFormat2
                                                   : designFormat;
    if (sections != startupSections) design["sections"] = sections;
    design["length"] = TextArray(form.m_lengthText);
    design["diameter"] = TextArray(form.m_diameterText);
    design["support"] = std::move(supports);
    design["mass"] = TextArray(form.m_massText);
    design["inertia"] = TextArray(form.m_inertiaText);
    if (extended) design["model"] = ModelOptionsJson(options);
    if (speeds) design["speeds"] = SpeedOptionsJson(form.m_speedOptions);
    return design.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json ModelOptionsJson(const ModelOptions& options) {
    Json material;
    material["name"] = options.materialName;
    material["youngsModulus"] = options.youngsModulusText;
    material["density"] = options.densityText;
    material["poissonRatio"] = options.poissonRatioText;
    Json model;
    model["theory"] =
        options.theory == BeamTheory::Timoshenko ? timoshenkoName : eulerBernoulliName;
    model["material"] = std::move(material);
    model["bore"] = TextArray(options.boreText);
    model["radialStiffness"] = TextArray(options.radialStiffnessText);
    model["tiltingStiffness"] = TextArray(options.tiltingStiffnessText);
    model["polarInertia"] = TextArray(options.polarInertiaText);
    model["subdivision"] = std::clamp(options.subdivision, minSubdivision, maxSubdivision);
    model["modes"] = std::clamp(options.modes, minModes, maxModes);
    if (!options.bearings.empty())
        model["bearings"] = BearingsJson(options.bearings, NodeCount(options));
    if (!options.staticLoads.empty())
        model["staticLoads"] = StaticLoadsJson(options.staticLoads, NodeCount(options));
    return model;
}

Json SpeedOptionsJson(const SpeedOptions& options) {
    Json speeds;
    speeds["from"] = options.fromText;
    speeds["to"] = options.toText;
    // Brought into the limits that ReadSpeeds checks; the texts around it are written unchanged.
    speeds["count"] = std::clamp(options.count, minSpeedCount, maxSpeedCount);
    speeds["operatingFrom"] = options.operatingFromText;
    speeds["operatingTo"] = options.operatingToText;
    speeds["margin"] = options.marginText;
    return speeds;
}

}  // namespace torvanel
