#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/output_file.h"
#include "render/result_page.h"
#include "run/calculation_run.h"

namespace torvanel {

// The texts of the page's tables (element table, node table, the three frequency blocks) in
// drawing order: every text drawn after the page frame. The frame's information lines come
// before the first rule of the table area, and the sketch and the curves draw no text.
std::vector<std::string> TableTexts(const ResultPage& page);

// TableTexts, one per line, each line ended by a line feed; UTF-8.
std::string PlainReport(const ResultPage& page);

// The report tool's text of a finished run and its page, lines as above. A design of ten
// sections gives PlainReport(page), as it always has. Any other count gives every row of the
// element, node and mode tables in the page's formats, whatever the page had room for, then the
// page's bottom band and the spinning shaft's line of critical speeds where the run made one.
std::string PlainReport(const ProgramState& state, const ResultPage& page);

// The JSON document of a finished run: the written-back inputs (their count of sections first,
// then the form's members and the extended options as a design file's "model" object), the model in
// SI units (with the extended options a run used under "extended"), every mode found (frequency,
// critical speed, iterations or null for a mode solved directly, shape at the section nodes), and
// the page's primitives when `page` is given.
nlohmann::ordered_json JsonReport(const ProgramState& state, const ResultPage* page);

// A double that reads back as the same double. JSON has no infinities or not-a-number, so those
// become the strings "inf", "-inf" and "nan", as the tables print them.
nlohmann::ordered_json JsonNumber(double value);

// An array of JsonNumber, one per value.
nlohmann::ordered_json JsonNumbers(const std::vector<double>& values);

// The value where it has one, null where not.
template <typename T>
nlohmann::ordered_json JsonOptional(const std::optional<T>& value) {
    return value.has_value() ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// "#rrggbb", lower case.
std::string HexColor(Rgb color);

// An output file staged by the programs' one writer (files/output_file.h): written beside its
// final name (a link's target) and renamed into place only by Commit, so a call that fails
// leaves neither a new file nor a half-written one, an existing file keeps its old content and
// its permissions, and a device or FIFO is written into by Commit, never replaced. The
// temporary file is removed when the object goes without being committed.
class StagedFile {
public:
    // Writes `content` to a temporary file in the folder of `path`. Throws ReportError.
    StagedFile(std::string path, std::string_view content);

    // Puts the content in place. Throws ReportError.
    void Commit();

    const std::string& TemporaryPath() const { return m_file.temporaryPath(); }

private:
    [[noreturn]] void Throw() const;

    OutputFile m_file;
};

// Throws ReportError when an output (option and file name, standard output "-" aside) names the
// input file `inputPath` ("-": whatever standard input reads) or the same file as another
// output. Files are compared by identity (device and inode; for names still to be made, the
// canonical path of their final target), so "./a.png", a link or a hard link count as one.
void CheckOutputFiles(const std::optional<std::string>& inputPath,
                      const std::vector<std::pair<std::string, std::string>>& outputs);

}  // namespace torvanel
