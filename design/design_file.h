#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/input_form.h"

namespace torvanel {

// The names and versions a design file states in its "format" member. Version 1 holds the
// form's five members; version 2 adds the extended model's options ("model"). A reader of
// version 1 reads only version 1, so a design without extended options is still written as
// version 1; a later version may add members this reader would not understand.
inline constexpr std::string_view designFormat = "torvanel-design/1";
inline constexpr std::string_view designFormat2 = "torvanel-design/2";
// Version 3 adds the count of sections ("sections", 1 … maxSections); only a design of another
// count than ten is written as version 3, so that earlier readers keep reading the others.
inline constexpr std::string_view designFormat3 = "torvanel-design/3";

// Design files are a few kilobytes: a larger text is no design, and parsing it would only tie
// up memory and time. Readers stop reading one byte past this.
inline constexpr std::size_t maxDesignBytes = 64 * 1024 * 1024;
// A design nests three levels deep; this many is far beyond any design, and deep enough nesting
// would make the parsed document huge.
inline constexpr std::size_t maxDesignDepth = 256;

// What is wrong with a design file, as one German line for the user (malformed JSON with
// "Zeile L, Spalte C"). Names from the file appear quoted and escaped, never as raw line breaks.
class DesignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies a design file (a JSON object, UTF-8) to the form. The texts and choices it gives
// replace the form's entries from the first one on; entries it does not give stay as they are,
// unless the file's count of sections differs from the form's: then every per-element and
// per-node entry it does not give takes its start-up value for that count (StartupForm).
// Field texts are taken as given (a run normalises them); a JSON number in a text member becomes
// its shortest round-trip text. An optional "format" member must be designFormat, designFormat2
// or designFormat3; files without it are read as the latest. From version 3 on the optional whole
// number "sections" (default ten) sizes the form (ResizeSections) and bounds every array: up to
// that many texts per element, one more per node. From version 2 on the optional
// object "model": "theory" ("euler-bernoulli" or "timoshenko"), "material" (an object of
// "name" and the field texts "youngsModulus", "density", "poissonRatio"), "bore" (one text per
// element), "radialStiffness", "tiltingStiffness" and "polarInertia" (one per node),
// "subdivision" and "modes" (whole numbers within the options' ranges); and the optional object
// "speeds": "from", "to", "operatingFrom", "operatingTo", "margin" (texts) and "count" (a whole
// number within the speed count's range); every member optional. From version 3 on "model" may
// hold "bearings": an array of at most one object per node, each of "node" (counted from 1) and
// either the eight coefficients kxx … cyy as field texts (one left out is "0") or "table", 1 …
// maxBearingRows rows of "speed" (1/min, ascending) and the coefficients. A node outside the
// design, two bearings on one node, a table not ascending, without rows or with too many, and an
// unknown member of a bearing or row are each a DesignError.
// Throws DesignError for a text longer than maxDesignBytes or nested deeper than maxDesignDepth,
// malformed JSON (invalid UTF-8 included), a member of the wrong type, an array that is too
// long, a support code outside -1 … 3 or a whole number outside its range, more than
// maxFiniteElements sub-elements in all, an unknown theory, an unknown or repeated member, or
// another format or a newer version; the form is left untouched then.
void ReadDesign(std::string_view jsonText, InputForm& form);

// The whole form as a design file: the "format" member first, then all five members complete
// (per element a length and a diameter, per node a support as an integer, a mass and an
// inertia), the texts exactly as they stand in the form; UTF-8, indented by two blanks, ended by
// a line feed. A form of ten sections with options equal to ModelOptions{} and speeds equal to
// SpeedOptions{} gives a version-1 file; any other of ten sections a version-2 file with a
// complete "model" object where the options differ and a complete "speeds" object where the
// speeds do; a form of another count, or with bearings, a version-3 file alike, its "sections"
// after "format" where the count is not ten. ReadDesign gives the same form back. A theory,
// subdivision or number of modes outside its range (only a program can put one there) is written
// as the value a run would use. Never fails: bytes that are not UTF-8 (no field can hold them, only a
// program can put them into a form) are written as U+FFFD, and a choice outside -1 … 3 as -1,
// which a run treats alike (neither constrains the node); the file always reads back.
std::string WriteDesign(const InputForm& form);

// The "model" object of a version-2 file for `options`, complete, as WriteDesign writes it; the
// report tool echoes it.
nlohmann::ordered_json ModelOptionsJson(const ModelOptions& options);

// The "speeds" object of a version-2 file for `options`, complete, as WriteDesign writes it.
nlohmann::ordered_json SpeedOptionsJson(const SpeedOptions& options);

}  // namespace torvanel
