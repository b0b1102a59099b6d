// The message table of the result codes (ErrorMessages.cpp): the one place that changes when a
// code gets a text. The functions over codes and texts are in ErrorCodes.h.
#pragma once

#include <array>

namespace qor {

// Codes 1 to kErrorMessageCount have texts of their own.
inline constexpr int kErrorMessageCount = 479;

// The message table (ErrorMessages.cpp): entry i is the text of code i + 1.
extern const std::array<const wchar_t*, kErrorMessageCount> kErrorMessages;
extern const wchar_t* const kSuccessMessage;
extern const wchar_t* const kUnknownCodeMessage;

} // namespace qor
