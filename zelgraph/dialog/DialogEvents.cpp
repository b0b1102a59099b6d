#include "zelgraph/dialog/DialogEvents.h"

#include <cwchar>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

int ItemOf(long id)
{
    return static_cast<int>(id >= 1000 ? id - 1000 : id);
}

// A whole number at the start of word (strtol's reading: leading blanks, a sign, digits,
// anything after them ignored); nothing when no digit is there.
std::optional<long> LeadingInteger(std::wstring_view word)
{
    const std::wstring copy(word);
    wchar_t* end = nullptr;
    const long value = std::wcstol(copy.c_str(), &end, 10);
    if (end == copy.c_str())
        return std::nullopt;
    return value;
}

// "id number": the control id and a number, as "%d %lg" reads them.
void RewriteValue(std::unique_ptr<std::wstring>& text)
{
    const std::wstring& t = *text;
    wchar_t* end = nullptr;
    const long id = std::wcstol(t.c_str(), &end, 10);
    if (end == t.c_str())
        return;
    const wchar_t* rest = end;
    wchar_t* numberEnd = nullptr;
    const double number = std::wcstod(rest, &numberEnd);
    if (numberEnd == rest)
        return;
    *text = FormatW(L"%d %.20lg", ItemOf(id), number);
}

// "id row column [rest]": three whole numbers and an optional text after the blank that
// follows the third. Words are split at blanks, leading blanks skipped; fewer than three
// numbers leave the text as it was.
void RewriteCell(std::unique_ptr<std::wstring>& text, bool cancelled)
{
    const std::wstring& t = *text;
    std::size_t pos = 0;
    long numbers[3] {};
    for (int i = 0; i < 3; ++i) {
        pos = t.find_first_not_of(L' ', pos);
        if (pos == std::wstring::npos)
            return;
        const std::size_t end = std::min(t.find(L' ', pos), t.size());
        const std::optional<long> n = LeadingInteger(std::wstring_view(t).substr(pos, end - pos));
        if (!n)
            return;
        numbers[i] = *n;
        pos = end;
    }
    std::wstring out = FormatW(L"%d %d %d", ItemOf(numbers[0]), static_cast<int>(numbers[1]),
        static_cast<int>(numbers[2]));
    if (pos < t.size()) {
        // An edited cell: everything after the blank that ends the third word. A cancelled
        // cell: from the next non-blank up to a character of code 1 (as the scan format
        // " %[^\x01]" reads it).
        std::wstring_view rest = std::wstring_view(t).substr(pos + 1);
        if (cancelled) {
            const std::size_t first = rest.find_first_not_of(L" \t\n");
            rest = first == std::wstring_view::npos ? std::wstring_view() : rest.substr(first);
            rest = rest.substr(0, std::min(rest.find(L'\x01'), rest.size()));
        }
        if (!rest.empty()) {
            out += L' ';
            out += rest;
        }
    }
    *text = std::move(out);
}

} // namespace

void RewriteDialogEvent(std::uint32_t message, long& data, std::unique_ptr<std::wstring>& text)
{
    switch (message) {
    case UWM_SHELL_UPDATE:
    case UWM_SHELL_COMMAND:
    case UWM_SHELL_OKAY:
    case UWM_SHELL_CANCEL:
    case UWM_SHELL_LISTSORTED:
    case UWM_SHELL_COLUMNRESIZED:
        data = ItemOf(data);
        break;
    case UWM_SHELL_VALUE:
        if (text)
            RewriteValue(text);
        break;
    case UWM_SHELL_CELLEDITED:
    case UWM_SHELL_CELLEDITEDBACKTAB:
    case UWM_SHELL_CELLEDITEDTAB:
        if (text)
            RewriteCell(text, false);
        break;
    case UWM_SHELL_CELLCANCELLED:
        if (text)
            RewriteCell(text, true);
        break;
    default:
        break;
    }
}

} // namespace qor
