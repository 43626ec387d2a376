/*
 * Writes a small file into a temporary folder of its own and checks that ReadInputText returns it
 * byte for byte, then that a missing file and a folder each end in a ReportError with the exact
 * message.
 */
#include "cli/report_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/report_error.h"

namespace torvanel {
namespace {

TEST(ReadInputText, ReadsAFileWholeAndNamesOneItCannotRead) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("report_input_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The explicit length of 21 keeps the null byte and the tail behind it; without it the string
    // would stop after the newline, at 16 characters.
    const std::string content("{\"mass\": [\"1\"]}\n\0tail", 21);
    std::ofstream(folder / "beam.json", std::ios::binary) << content;

    EXPECT_EQ(ReadInputText((folder / "beam.json").string()), content);
    const std::string missing = (folder / "missing.json").string();
    try {
        ReadInputText(missing);
        // ADD_FAILURE does not leave the test, so the folder is still removed at the end.
        ADD_FAILURE() << "a missing file was read";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + missing + "\" kann nicht gelesen werden (" + std::strerror(ENOENT) + ")");
    }
    try {
        // Linux lets a folder be opened for reading and reports EISDIR only at the read, so a
        // successful open alone proves nothing.
        ReadInputText(folder.string());
        ADD_FAILURE() << "a folder was read";
    } catch (const ReportError& error) {
        EXPECT_EQ(std::string(error.what()), "\"" + folder.string() +
                                                 "\" kann nicht gelesen werden (" +
                                                 std::strerror(EISDIR) + ")");
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace torvanel
