#include "tools/qor-reference/Reference.h"

#include "platform/Text.h"

namespace qor::reference {

std::string MarkdownCell(std::wstring_view text)
{
    std::wstring cell;
    cell.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\n' || c == L'\r' || c == L'\t') {
            cell += L' ';
            continue;
        }
        // A table cell ends at "|"; the others open emphasis, code, links or HTML.
        if (c == L'|' || c == L'\\' || c == L'*' || c == L'_' || c == L'`' || c == L'[' || c == L']'
            || c == L'<' || c == L'>')
            cell += L'\\';
        cell += c;
    }
    return ToUtf8(cell);
}

std::string MarkdownCode(std::wstring_view text)
{
    return "`" + ToUtf8(text) + "`";
}

} // namespace qor::reference
