#pragma once

// The designs kept in tests/designs/ (TORVANEL_DESIGNS_DIR, defined for every test program that
// reads them), as text and as the form a design file gives.

#include <fstream>
#include <sstream>
#include <string>

#include "design/design_file.h"
#include "model/read_inputs.h"

namespace torvanel::test {

// The file's text; empty where it does not read.
inline std::string TestDesignText(const std::string& name) {
    std::ifstream in(std::string(TORVANEL_DESIGNS_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The form of the design file, read into the start-up form as the window opens it.
inline InputForm TestDesign(const std::string& name) {
    InputForm form = StartupForm();
    ReadDesign(TestDesignText(name), form);
    return form;
}

}  // namespace torvanel::test
