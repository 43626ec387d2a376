#pragma once

#include <string>
#include <string_view>

#include "model/input_form.h"
#include "model/number_text.h"

namespace torvanel {

// The whole content of the file at `path`, or of standard input for "-". Throws ReportError
// naming the file and the system's reason when it cannot be read.
std::string ReadInputText(const std::string& path);

// Applies a beam description (JSON) to the form: the texts and choices it gives replace the
// form's entries from the first one on; entries it does not give stay as they are. Field texts
// are taken as given (the run normalises them); a JSON number in a text member becomes its
// shortest round-trip text. Throws ReportError for malformed JSON (with line and column), a
// member of the wrong type, an array that is too long, a support code outside -1 … 3, or an
// unknown or repeated member; the form is left untouched then.
void ApplyBeamDescription(std::string_view jsonText, InputForm& form);

}  // namespace torvanel
