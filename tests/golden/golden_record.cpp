/*
 * Turns a run of the program into lines of text and reads the typed inputs back from such text.
 * ReadTypedForm starts from an initialised form and overwrites the entries that the record names
 * before the separator. RecordRun puts a form into a fresh state, runs the calculation headless
 * and writes form, model, modes and page in a fixed order. Quoted and Exact keep texts on one line
 * and doubles lossless. Since the golden test compares line by line, a change of order, spacing or
 * number format makes stored records fail.
 */
#include "golden/golden_record.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "model/number_text.h"

namespace torvanel::golden {
namespace {

// Escapes quotes, backslashes and control bytes, so a text with a line break still fills one line
// of the record: a newline becomes \x0a.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control bytes below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;  // UTF-8 stays readable
        }
    }
    return out + "\"";
}

// Undoes Quoted. The line number serves only the error message.
std::string Unquoted(std::string_view text, int lineNumber) {
    const auto fail = [lineNumber] {
        throw std::runtime_error("line " + std::to_string(lineNumber) + ": bad quoted text");
    };
    // The size check rejects a lone quote, which would otherwise count as both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') fail();
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() - 1 && text[i + 1] == 'x' && i + 3 < text.size() - 1) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            // Together with the loop's own step this passes the four characters of an escape such
            // as \x0a.
            i += 3;
        } else if (i + 1 < text.size() - 1) {
            out += text[++i];
        } else {
            // The backslash stands directly before the last quote and so escapes it, which leaves
            // the text without an end.
            fail();
        }
    }
    return out;
}

// Exact and readable: the hexadecimal form is what the comparison relies on. std::to_chars,
// unlike printf, ignores the process locale.
std::string Exact(double value) {
    // Both forms fit with room to spare: the hexadecimal one takes at most 22 characters, the
    // decimal one 24. For example, 0.5 becomes "1p-1 0.5".
    char buffer[80];
    char* end = std::to_chars(buffer, buffer + 40, value, std::chars_format::hex).ptr;
    *end++ = ' ';
    end = std::to_chars(end, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    return std::string(buffer, end);
}

// '#', six digits and the terminator fill the eight bytes exactly, so each component must stay
// within 0 to 255.
std::string Hex(Rgb c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
    return buffer;
}

template <typename Texts>
void RecordTexts(std::ostream& out, const char* name, const Texts& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out << "form " << name << ' ' << i + 1 << ' ' << Quoted(texts[i]) << '\n';
    }
}

// The count is passed separately because the model's arrays can be longer than the part in use.
template <typename Values>
void RecordValues(std::ostream& out, const char* name, const Values& values, int count) {
    for (int i = 0; i < count; ++i) {
        out << "model " << name << ' ' << i + 1 << ' ' << Exact(values[i]) << '\n';
    }
}

}  // namespace

InputForm ReadTypedForm(std::string_view record) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    InputForm form = state->form;
    std::istringstream in{std::string(TypedPart(record))};
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline has removed the line break that the separator contains, so it is added again for
        // the comparison.
        if (line.empty() || line[0] == '#' || line + '\n' == separator) continue;
        std::istringstream words(line);
        std::string field;
        int index = 0;
        words >> field >> index;
        std::string rest;
        std::getline(words, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        const auto at = [&](auto& array) -> auto& {
            // A number that cannot be read becomes 0, which the range check rejects because
            // entries count from 1.
            if (!words.eof() && words.fail()) index = 0;
            if (index < 1 || index > static_cast<int>(array.size())) {
                throw std::runtime_error("line " + std::to_string(lineNumber) + ": bad index");
            }
            return array[static_cast<std::size_t>(index - 1)];
        };
        if (field == "length") {
            at(form.m_lengthText) = Unquoted(rest, lineNumber);
        } else if (field == "diameter") {
            at(form.m_diameterText) = Unquoted(rest, lineNumber);
        } else if (field == "mass") {
            at(form.m_massText) = Unquoted(rest, lineNumber);
        } else if (field == "inertia") {
            at(form.m_inertiaText) = Unquoted(rest, lineNumber);
        } else if (field == "support") {
            at(form.m_supportChoice) = std::stoi(rest);
        } else {
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": unknown entry");
        }
    }
    return form;
}

std::string TypedPart(std::string_view record) {
    const std::size_t at = record.find(separator);
    // A record with inputs only is typed text throughout. The separator is added, so that results
    // appended to it, as the golden test does, start in the right place.
    if (at == std::string_view::npos) return std::string(record) + std::string(separator);
    return std::string(record.substr(0, at + separator.size()));
}

std::string RecordRun(const InputForm& typed) {
    auto state = std::make_unique<ProgramState>();
    InitialiseProgram(*state);
    // Set after InitialiseProgram, which would otherwise put start-up values over the typed ones.
    state->form = typed;
    HeadlessHost host;
    const ResultPage page = RunCalculation(*state, host);

    std::ostringstream out;
    // Taken from the state after the run, not from `typed`, because the run may rewrite the
    // entries.
    const InputForm& form = state->form;
    RecordTexts(out, "length", form.m_lengthText);
    RecordTexts(out, "diameter", form.m_diameterText);
    for (std::size_t j = 0; j < form.m_supportChoice.size(); ++j) {
        out << "form support " << j + 1 << ' ' << form.m_supportChoice[j] << '\n';
    }
    RecordTexts(out, "mass", form.m_massText);
    RecordTexts(out, "inertia", form.m_inertiaText);

    const BeamModel& model = state->model;
    RecordValues(out, "elementLength", model.elementLength, model.elementCount);
    RecordValues(out, "elementDiameter", model.elementDiameter, model.elementCount);
    RecordValues(out, "nodeMass", model.nodeMass, model.nodeCount);
    RecordValues(out, "nodeInertia", model.nodeInertia, model.nodeCount);

    const AnalysisState& fem = state->analysis;
    for (int m = 0; m < model.modeCount; ++m) {
        // The golden test finds iteration counts and frequencies by these exact line beginnings,
        // so the wording must match there.
        out << "mode " << m + 1 << " iterations " << fem.iterationCount[m] << '\n';
        out << "mode " << m + 1 << " frequencyHz " << Exact(fem.frequencyHz[m]) << '\n';
        // Degrees of freedom count from 0 here, unlike modes and form entries, which count from 1.
        for (int i = 0; i < model.dofCount; ++i) {
            out << "mode " << m + 1 << " shape " << i << ' ' << Exact(fem.modeShape[m][i]) << '\n';
        }
    }

    out << "page " << page.width << ' ' << page.height << ' ' << Quoted(page.fontFamily) << ' '
        << page.fontHeightPx << '\n';
    for (const PagePrimitive& op : page.ops) {
        std::visit(
            [&out](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                // The last branch takes whatever is neither line nor rectangle, so a further
                // primitive type without the text fields would not compile.
                if constexpr (std::is_same_v<T, PageLine>) {
                    out << "line " << p.x1 << ' ' << p.y1 << ' ' << p.x2 << ' ' << p.y2 << ' '
                        << Hex(p.color) << '\n';
                } else if constexpr (std::is_same_v<T, PageRect>) {
                    out << "rect " << p.x1 << ' ' << p.y1 << ' ' << p.x2 << ' ' << p.y2 << ' '
                        << Hex(p.pen) << ' ' << Hex(p.brush) << '\n';
                } else {
                    out << "text " << p.x << ' ' << p.y << ' ' << Hex(p.color) << ' '
                        << (p.opaque ? "opaque " : "transparent ") << Quoted(p.text) << '\n';
                }
            },
            op);
    }
    return out.str();
}

}  // namespace torvanel::golden
