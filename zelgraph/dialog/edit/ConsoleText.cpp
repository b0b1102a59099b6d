/*
 * Trims copies of console text and works out where a position lands after inserted text.
 */
#include "zelgraph/dialog/edit/ConsoleText.h"

#include "base/text/TextUtils.h"

namespace qor {

std::wstring TrimmedConsoleText(std::wstring_view text)
{
    std::wstring trimmed(text);
    TrimBlanks(trimmed);
    return trimmed;
}

ConsolePosition PositionAfter(ConsolePosition at, std::wstring_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            // CR LF counts as one break: from { 0, 2 }, "a\r\nb" ends at { 1, 1 }.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            ++at.line;
            at.column = 0;
        } else {
            ++at.column;
        }
    }
    return at;
}

} // namespace qor
