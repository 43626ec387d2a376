#pragma once

#include <string>

namespace torvanel {

// The whole content of the file at `path`, or of standard input for "-": a regular file, a pipe
// or a device alike, read to its end but no further than maxDesignBytes. Throws ReportError
// naming the file and the reason when it cannot be read or is larger.
std::string ReadInputText(const std::string& path);

}  // namespace torvanel
