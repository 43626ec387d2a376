#pragma once

#include <stdexcept>

namespace torvanel {

// A problem with the report tool's options, input or output files, worded as one line for the
// user. Only the tool throws it; the calculation itself never fails.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace torvanel
