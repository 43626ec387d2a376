#include "cli/report_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>

#include "cli/report_error.h"

namespace torvanel {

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

}  // namespace torvanel
