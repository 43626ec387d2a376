#pragma once

#include <string>
#include <string_view>

namespace torvanel {

// Reads the longest leading part of `text` that has the form
//   [white space] [+|-] digits [. digits] [(e|E|d|D) [+|-] digits]
// (at least one mantissa digit), and returns its value. No match reads 0; a value beyond
// the range of a double reads as ±infinity, one too small as 0. A comma is not a decimal
// point. Independent of the process locale.
double ReadNumber(std::string_view text);

// ReadNumber's reading of `text` in full: the value, whether the text starts with a number at
// all (after white space), and what follows the part read.
struct NumberReading {
    double value = 0.0;
    bool found = false;
    std::string_view rest;  // a view into the text given
};
NumberReading ReadLeadingNumber(std::string_view text);

// The part of `text` that ReadNumber leaves unread ("12,5": ",5"; "250mm": "mm"; "abc": "abc"),
// without the white space around it; empty where the whole text was read or it is blank.
std::string_view UnreadText(std::string_view text);

// printf-style "%<width>.<decimals>f" with the program's rounding: the value's exact decimal
// expansion is first rounded to 17 significant digits, then rounded half up in magnitude at the
// last shown decimal (0.125 gives "0.13"). The whole number is always written; a negative value
// keeps its sign even where it rounds to zero ("-0.00"). Infinite and not-a-number values give
// "inf", "-inf" and "nan". Right-aligned in at least `width` characters. Locale-independent.
std::string FormatFixed(double value, int width, int decimals);

// The shortest text that reads back as exactly `value` ("250", "0.1", "1e-07"): the shorter of
// fixed and scientific notation, fixed on a tie. Locale-independent.
std::string ShortestText(double value);

// The value as people write it: the shortest decimals that read back as exactly `value`, without
// an exponent ("100000", "0.0006", "62.5") where they take at most 12 characters or no more
// than ShortestText's; else ShortestText's form ("1e+20"). For the texts of the charts, the
// study's tables and fields and the extended model's fields; the original model's fields keep
// ShortestText. Locale-independent.
std::string PlainNumberText(double value);

// printf-style "%<width>d".
std::string FormatInt(int value, int width);

}  // namespace torvanel
