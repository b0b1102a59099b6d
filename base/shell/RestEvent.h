// The texts that an HTTP request worker hands to its shell with UWM_SHELL_RESTRESULT and
// UWM_SHELL_RESTEXCEPTION (the message's payload): the request's tag and the result text
// (the response body, the output file name, or the exception text).
#pragma once

#include <string>

namespace qor {

struct SRestEventTexts {
    std::wstring tag;
    std::wstring result;
};

} // namespace qor
