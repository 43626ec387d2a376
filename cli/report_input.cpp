/*
 * Reads a design from a file or standard input through ReadInputFile and turns every status but Ok
 * into a one-line German ReportError.
 */
#include "cli/report_input.h"

#include <cerrno>
#include <cstring>

#include "cli/report_error.h"
#include "design/design_file.h"
#include "files/input_file.h"

namespace torvanel {

std::string ReadInputText(const std::string& path) {
    InputText input = ReadInputFile(path, maxDesignBytes, InputKind::AnyReadable);
    const std::string name = path == "-" ? std::string("die Standardeingabe") : "\"" + path + "\"";
    switch (input.status) {
        case ReadStatus::Ok:
            // The move is written out because a member of a local is not moved implicitly on
            // return.
            return std::move(input.text);
        case ReadStatus::TooLarge:
            throw ReportError(name + " ist zu groß für einen Entwurf (mehr als " +
                              std::to_string(maxDesignBytes / (1024 * 1024)) + " MB)");
        case ReadStatus::IsFolder:
            // Gives a folder a system error number, so it shares the strerror message below.
            input.error = EISDIR;
            break;
        case ReadStatus::NotRegular:  // only asked of the window's reads
        case ReadStatus::SystemError:
            break;
    }
    throw ReportError(name + " kann nicht gelesen werden (" + std::strerror(input.error) + ")");
}

}  // namespace torvanel
