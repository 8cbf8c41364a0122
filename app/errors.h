// Error reporting: every user-visible failure is a code 0..66 shown with its fixed
// text in a stop-icon message box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

using ErrorCode = std::int16_t;

inline constexpr std::string_view kUndefinedErrorText = "An Undefined Error Has Occurred!";

// The table text of code; the undefined text for codes outside 0..66 and for the
// reserved codes 29 and 30, which have none.
std::string_view ErrorText(ErrorCode code);

// Shows the text of code in a modal message box (OK button, stop icon, the default
// caption) owned by the window that has the focus; returns when it is dismissed.
void ReportError(ErrorCode code);
// The same box with a second paragraph beneath the fixed text: the object concerned
// (the port and its device, the file) and the next step. The fixed text is unchanged.
void ReportError(ErrorCode code, const std::string& detail);

}  // namespace app
