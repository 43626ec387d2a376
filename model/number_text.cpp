#include "model/number_text.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace torvanel {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, made once and never changed: strtod_l with it ignores whatever locale a
// Qt program has taken from the environment (a German one reads "2.5" as 2).
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Pads and never cuts: a text already as long as `width` comes back whole, and a zero or negative
// width adds nothing.
std::string PadLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

}  // namespace

NumberReading ReadLeadingNumber(std::string_view text) {
    NumberReading reading;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    reading.rest = text.substr(i);

    // The matched prefix is copied in the one spelling strtod understands the same way in
    // every locale: the exponent letters d and D become e.
    std::string canonical;
    if (i < n && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
    int mantissaDigits = 0;
    while (i < n && IsDigit(text[i])) {
        canonical += text[i++];
        ++mantissaDigits;
    }
    if (i < n && text[i] == '.') {
        canonical += text[i++];
        while (i < n && IsDigit(text[i])) {
            canonical += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return reading;

    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) exponent += text[j++];
            canonical += exponent;
            i = j;
        }
    }
    reading.found = true;
    reading.value = strtod_l(canonical.c_str(), nullptr, CLocale());
    reading.rest = text.substr(i);
    return reading;
}

double ReadNumber(std::string_view text) { return ReadLeadingNumber(text).value; }

std::string_view UnreadText(std::string_view text) {
    std::string_view rest = ReadLeadingNumber(text).rest;
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    return rest;
}

std::string FormatFixed(double value, int width, int decimals) {
    if (std::isnan(value)) return PadLeft("nan", width);
    // Infinity and not-a-number must leave before the digit work, which relies on finding an 'e'
    // in the text.
    if (std::isinf(value)) return PadLeft(value < 0 ? "-inf" : "inf", width);

    // 17 significant digits of the exact expansion, as d.dddddddddddddddde±x.
    char sci[40];
    const auto res =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16);
    const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
    const std::size_t ePos = s.find('e');
    char sigDigits[17];
    int count = 0;
    for (std::size_t k = 0; k < ePos; ++k) {
        if (s[k] != '.') sigDigits[count++] = s[k];
    }
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so a plus is stepped over.
    std::from_chars(s.data() + ePos + 1 + (s[ePos + 1] == '+' ? 1 : 0), s.data() + s.size(),
                    exponent);

    // Digit places from `high` (10^high) down to `low` (10^-decimals); sigDigits[k] has the
    // place exponent - k.
    const int high = exponent > 0 ? exponent : 0;
    const int low = -decimals;
    // One character per place, without the point: 2.5 with two decimals fills "250".
    std::string digits(static_cast<std::size_t>(high - low + 1), '0');
    int roundDigit = 0;
    for (int k = 0; k < count; ++k) {
        const int place = exponent - k;
        if (place >= low && place <= high) {
            digits[static_cast<std::size_t>(high - place)] = sigDigits[k];
        } else if (place == low - 1) {
            roundDigit = sigDigits[k] - '0';
        }
    }
    if (roundDigit >= 5) {
        int pos = static_cast<int>(digits.size()) - 1;
        // Nines turn to zero as the carry moves left. 9.996 with two decimals goes from "999" to
        // "000" and gains a leading 1, giving "10.00".
        while (pos >= 0 && digits[static_cast<std::size_t>(pos)] == '9') {
            digits[static_cast<std::size_t>(pos--)] = '0';
        }
        if (pos >= 0) {
            ++digits[static_cast<std::size_t>(pos)];
        } else {
            digits.insert(digits.begin(), '1');
        }
    }

    // Measured after the carry, so that a digit put in front counts as part of the whole number.
    const std::size_t intLength = digits.size() - static_cast<std::size_t>(decimals);
    std::size_t firstInt = 0;
    while (firstInt + 1 < intLength && digits[firstInt] == '0') ++firstInt;

    std::string out;
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
    if (std::signbit(value)) out += '-';
    out.append(digits, firstInt, intLength - firstInt);
    if (decimals > 0) {
        out += '.';
        out.append(digits, intLength, std::string::npos);
    }
    return PadLeft(std::move(out), width);
}

std::string FormatInt(int value, int width) { return PadLeft(std::to_string(value), width); }

std::string ShortestText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string PlainNumberText(double value) {
    std::string shortest = ShortestText(value);
    if (shortest.find('e') == std::string::npos) return shortest;
    // The fixed form of a double takes at most 309 digits before the point and 1074 after it;
    // only a short one is wanted, so a buffer too small for the rest says "use the exponent".
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return shortest;
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    if (length > 12 && length > shortest.size()) return shortest;
    return std::string(buffer, length);
}

}  // namespace torvanel
