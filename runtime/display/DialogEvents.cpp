#include "runtime/display/DialogEvents.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The end of the blanks from pos on.
std::size_t SkipSpace(std::wstring_view text, std::size_t pos)
{
    while (pos < text.size() && std::iswspace(static_cast<wint_t>(text[pos])))
        ++pos;
    return pos;
}

// A whole number as "%d" reads it (blanks, sign, digits) from pos; false when none is there.
// pos moves past it; a number beyond int is cut to int's limits.
bool ScanInt(std::wstring_view text, std::size_t& pos, int& value)
{
    std::size_t p = SkipSpace(text, pos);
    bool negative = false;
    if (p < text.size() && (text[p] == L'-' || text[p] == L'+'))
        negative = text[p++] == L'-';
    const std::size_t digits = p;
    long long v = 0;
    while (p < text.size() && text[p] >= L'0' && text[p] <= L'9') {
        if (v <= INT_MAX)
            v = v * 10 + (text[p] - L'0');
        ++p;
    }
    if (p == digits)
        return false;
    if (negative)
        v = -v;
    value = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    pos = p;
    return true;
}

// A number as "%lg" reads it, from pos of the terminated text.
bool ScanDouble(const std::wstring& text, std::size_t& pos, double& value)
{
    const wchar_t* start = text.c_str() + pos;
    wchar_t* end = nullptr;
    errno = 0;
    const double v = std::wcstod(start, &end);
    if (end == start)
        return false;
    value = v;
    pos += static_cast<std::size_t>(end - start);
    return true;
}

// A word read as an integer the way atoi reads it: leading digits, 0 for none.
int WordAsInt(std::wstring_view word)
{
    std::size_t pos = 0;
    int value = 0;
    return ScanInt(word, pos, value) ? value : 0;
}

std::wstring CellText(int id, int row, int column, const std::wstring* rest)
{
    if (id >= 1000)
        id -= 1000;
    return rest ? FormatW(L"%d %d %d %s", id, row, column, rest->c_str())
                : FormatW(L"%d %d %d", id, row, column);
}

void RewriteValue(std::unique_ptr<std::wstring>& text)
{
    std::size_t pos = 0;
    int id = 0;
    double number = 0;
    if (!ScanInt(*text, pos, id) || !ScanDouble(*text, pos, number))
        return;
    *text = FormatW(L"%d %.20lg", id - 1000, number);
}

// Words at blanks; fewer than three unchanged.
void RewriteCellEdited(std::unique_ptr<std::wstring>& text)
{
    const std::wstring_view t = *text;
    std::wstring_view words[3];
    std::size_t pos = 0;
    for (auto& word : words) {
        while (pos < t.size() && t[pos] == L' ')
            ++pos;
        if (pos >= t.size())
            return;
        const std::size_t end = std::min(t.find(L' ', pos), t.size());
        word = t.substr(pos, end - pos);
        pos = end;
    }
    // The rest is what follows the blank after the third word.
    std::wstring rest;
    const bool hasRest = pos + 1 < t.size();
    if (hasRest)
        rest = std::wstring(t.substr(pos + 1));
    *text
        = CellText(WordAsInt(words[0]), WordAsInt(words[1]), WordAsInt(words[2]), hasRest ? &rest : nullptr);
}

// "%d %d %d %[^\x01]": three numbers, then, after blanks, the text up to a character of code 1.
void RewriteCellCancelled(std::unique_ptr<std::wstring>& text)
{
    const std::wstring_view t = *text;
    std::size_t pos = 0;
    int numbers[3] = {};
    for (int& n : numbers) {
        if (!ScanInt(t, pos, n))
            return;
    }
    pos = SkipSpace(t, pos);
    const std::size_t end = std::min(t.find(L'\x01', pos), t.size());
    std::wstring rest(t.substr(pos, end - pos));
    *text = CellText(numbers[0], numbers[1], numbers[2], rest.empty() ? nullptr : &rest);
}

} // namespace

void RewriteDialogEvent(unsigned message, long& value, std::unique_ptr<std::wstring>& text)
{
    switch (message) {
    case UWM_SHELL_UPDATE:
    case UWM_SHELL_COMMAND:
    case UWM_SHELL_OKAY:
    case UWM_SHELL_CANCEL:
    case UWM_SHELL_LISTSORTED:
    case UWM_SHELL_COLUMNRESIZED:
        value = ItemIdOfControl(value);
        return;
    case UWM_SHELL_VALUE:
        if (text)
            RewriteValue(text);
        return;
    case UWM_SHELL_CELLEDITED:
    case UWM_SHELL_CELLEDITEDBACKTAB:
    case UWM_SHELL_CELLEDITEDTAB:
        if (text)
            RewriteCellEdited(text);
        return;
    case UWM_SHELL_CELLCANCELLED:
        if (text)
            RewriteCellCancelled(text);
        return;
    default:
        return;
    }
}

} // namespace qor
