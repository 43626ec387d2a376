#pragma once

#include <string>

namespace torvanel {

// The whole content of the file at `path`, or of standard input for "-". Throws ReportError
// naming the file and the system's reason when it cannot be read.
std::string ReadInputText(const std::string& path);

}  // namespace torvanel
