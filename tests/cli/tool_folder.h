#pragma once

// The report tool run as a user runs it, in a folder of each test's own: its exit status and what
// it wrote to standard output and standard error.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace torvanel::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A fixture whose tests each get a fresh temporary folder (named after `name`), removed after the
// test, where the tool runs and finds the files the test writes there.
class ToolFolder : public testing::Test {
protected:
    explicit ToolFolder(std::string name) : m_name(std::move(name)) {}

    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("torvanel-" + m_name + "-test-XXXXXX"))
                .string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(m_folder / file) << text;
    }

    // The arguments hold no single quote, so each can be quoted for the shell as it stands.
    ToolRun Run(const std::vector<std::string>& args) const {
        std::string command = "cd '" + m_folder.string() + "' && '" TORVANEL_REPORT_PATH "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " < /dev/null > .stdout 2> .stderr";
        const int raw = std::system(command.c_str());
        ToolRun run;
        run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Content(m_folder / ".stdout");
        run.err = Content(m_folder / ".stderr");
        return run;
    }

    std::filesystem::path m_folder;

private:
    std::string m_name;
};

}  // namespace torvanel::test
