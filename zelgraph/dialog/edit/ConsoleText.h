// Small text rules the console's files share.
#pragma once

#include <string>
#include <string_view>

#include "zelgraph/dialog/edit/ConsoleView.h"

namespace qor {

// The line separator the console writes, and the blanks kept after the input (the caret
// cell at the input's end stands on the first of them).
inline constexpr std::wstring_view kConsoleLineEnd = L"\r\n";
inline constexpr std::wstring_view kConsoleInputEnd = L"  ";

// The text without blanks and control characters at either end.
std::wstring TrimmedConsoleText(std::wstring_view text);

// Where text inserted at `at` ends: CR LF, CR and LF each break a line, as the editor splits.
ConsolePosition PositionAfter(ConsolePosition at, std::wstring_view text);

} // namespace qor
