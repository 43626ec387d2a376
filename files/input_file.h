#pragma once

#include <cstddef>
#include <string>

namespace torvanel {

enum class InputKind {
    AnyReadable,  // also a pipe or a device, read until its end (the report tool's input)
    RegularOnly,  // a regular file only: a FIFO would wait forever for a writer (the window)
};

enum class ReadStatus { Ok, SystemError, NotRegular, IsFolder, TooLarge };

struct InputText {
    ReadStatus status = ReadStatus::Ok;
    int error = 0;  // the system's error number for SystemError
    std::string text;
};

// The whole content of the file at `path` (standard input for "-"), at most `maxBytes`: reading
// stops one byte past the bound, so an endless source (/dev/zero) fails as fast as a large file.
InputText ReadInputFile(const std::string& path, std::size_t maxBytes, InputKind kind);

}  // namespace torvanel
