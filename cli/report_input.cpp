#include "cli/report_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "cli/report_error.h"
#include "model/number_text.h"

namespace torvanel {
namespace {

// Members keep their order, so the first bad one in the file is the one reported.
using Json = nlohmann::ordered_json;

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

// "line L, column C" of the byte at `offset`, both counted from 1 and in bytes.
std::string Where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::size_t lineBreak = text.substr(0, offset).rfind('\n');
    const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    const auto line =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n');
    return "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(offset - lineStart + 1);
}

// Builds the document like nlohmann's own parser, but keeps where a syntax error or an
// unreadable number is, and rejects a repeated member of the top-level object (the library
// would silently keep the last one).
class DocumentBuilder final : public Json::json_sax_t {
public:
    DocumentBuilder(std::string_view text, Json& root) : m_text(text), m_root(root) {}

    bool null() override { return Add(Json(nullptr)); }
    bool boolean(bool value) override { return Add(Json(value)); }
    bool number_integer(number_integer_t value) override { return Add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Add(Json(value)); }
    bool string(string_t& value) override { return Add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return Add(Json(Json::binary_t(value))); }

    bool start_object(std::size_t) override {
        if (!Add(Json::object())) return false;
        m_open.push_back(m_last);
        m_keys.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        if (m_open.size() == 1 && !m_keys.back().insert(name).second) {
            m_error = "Schlüssel \"" + name + "\" ist doppelt angegeben";
            return false;
        }
        m_key = name;
        return true;
    }
    bool end_object() override {
        m_open.pop_back();
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (!Add(Json::array())) return false;
        m_open.push_back(m_last);
        m_keys.emplace_back();
        return true;
    }
    bool end_array() override {
        m_open.pop_back();
        m_keys.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        std::string what = error.what();
        if (error.id == 406) {
            // A number beyond the range of a double: point at its first character.
            const std::size_t start =
                position >= lastToken.size() ? position - lastToken.size() : 0;
            m_error = "fehlerhaftes JSON in " + Where(m_text, start) + ": die Zahl " + lastToken +
                      " liegt außerhalb des Bereichs einer double-Zahl (als Zeichenkette angeben)";
            return false;
        }
        // Drop the library's "[json.exception…] parse error at line …, column …: " prefix; the
        // position is given in our own words.
        const std::size_t detail = what.find(": ");
        if (detail != std::string::npos) what = what.substr(detail + 2);
        m_error =
            "fehlerhaftes JSON in " + Where(m_text, position > 0 ? position - 1 : 0) + ": " + what;
        return false;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Add(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            m_last = &m_root;
        } else if (m_open.back()->is_object()) {
            m_last = &(*m_open.back())[m_key];
            *m_last = std::move(value);
        } else {
            m_open.back()->push_back(std::move(value));
            m_last = &m_open.back()->back();
        }
        return true;
    }

    std::string_view m_text;
    Json& m_root;
    Json* m_last = nullptr;
    std::vector<Json*> m_open;
    std::vector<std::set<std::string>> m_keys;
    std::string m_key;
    std::string m_error;
};

Json Parse(std::string_view text) {
    Json root;
    DocumentBuilder builder(text, root);
    if (!Json::sax_parse(text, &builder)) throw ReportError(builder.Error());
    return root;
}

const Json& ArrayMember(const Json& value, const std::string& name, std::size_t capacity) {
    if (!value.is_array()) {
        throw ReportError(name + ": Array erwartet, " + TypeName(value) + " gefunden");
    }
    if (value.size() > capacity) {
        throw ReportError(name + ": höchstens " + std::to_string(capacity) + " Einträge erlaubt, " +
                          std::to_string(value.size()) + " gefunden");
    }
    return value;
}

template <std::size_t N>
void ReadTexts(const Json& value, const std::string& name, std::array<std::string, N>& texts) {
    const Json& array = ArrayMember(value, name, N);
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Json& entry = array[i];
        if (entry.is_string()) {
            texts[i] = entry.get<std::string>();
        } else if (entry.is_number_integer()) {
            // Integers keep all their digits, even beyond the 17 a double holds.
            texts[i] = entry.dump();
        } else if (entry.is_number_float()) {
            texts[i] = ShortestText(entry.get<double>());
        } else {
            throw ReportError(name + "[" + std::to_string(i) +
                              "]: Zeichenkette oder Zahl erwartet, " + TypeName(entry) +
                              " gefunden");
        }
    }
}

void ReadChoices(const Json& value, std::array<int, 11>& choices) {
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
            throw ReportError("support[" + std::to_string(i) +
                              "]: ganze Zahl von -1 bis 3 erwartet, " + TypeName(entry) +
                              " gefunden");
        }
        choices[i] = entry.get<int>();
    }
}

}  // namespace

std::string ReadInputText(const std::string& path) {
    if (path == "-") {
        std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
        if (std::cin.bad()) throw ReportError("die Standardeingabe kann nicht gelesen werden");
        return text;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        throw ReportError("\"" + path + "\" kann nicht gelesen werden (" + std::strerror(errno) +
                          ")");
    }
    std::string text;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, count);
    if (std::ferror(file.get())) {
        // A folder opens, but reading it fails with EISDIR.
        throw ReportError("\"" + path + "\" kann nicht gelesen werden (" + std::strerror(errno) +
                          ")");
    }
    return text;
}

void ApplyBeamDescription(std::string_view jsonText, InputForm& form) {
    const Json root = Parse(jsonText);
    if (!root.is_object()) {
        throw ReportError("die Balkenbeschreibung muss ein JSON-Objekt sein, gefunden: " +
                          TypeName(root));
    }
    // Validate everything into a copy first, so a bad member leaves the form as it was.
    InputForm result = form;
    for (const auto& [name, value] : root.items()) {
        if (name == "length") {
            ReadTexts(value, name, result.m_lengthText);
        } else if (name == "diameter") {
            ReadTexts(value, name, result.m_diameterText);
        } else if (name == "support") {
            ReadChoices(value, result.m_supportChoice);
        } else if (name == "mass") {
            ReadTexts(value, name, result.m_massText);
        } else if (name == "inertia") {
            ReadTexts(value, name, result.m_inertiaText);
        } else {
            throw ReportError("unbekannter Schlüssel \"" + name +
                              "\" (erlaubt: length, diameter, support, mass, inertia)");
        }
    }
    form = std::move(result);
}

}  // namespace torvanel
