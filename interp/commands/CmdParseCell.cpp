// PARSECELLMESSAGE and PARSECELLMSG: the fixed layout of a table-cell event text, three
// numbers, a length, a text of that length, a number and the rest, taken apart into seven
// variables.
#include <string>

#include "base/codes/ErrorCodes.h"
#include "interp/commands/CmdRead.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr int kCellMessageWords = 8;

bool IsTokenSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The next blank- or tab-separated token as an integer of at least 0; the cursor stays on the
// separator after it.
bool ReadCount(std::wstring_view text, std::size_t& pos, int& value)
{
    while (pos < text.size() && IsTokenSeparator(text[pos]))
        ++pos;
    const std::size_t start = pos;
    long long number = 0;
    while (pos < text.size() && !IsTokenSeparator(text[pos])) {
        const wchar_t c = text[pos];
        if (c < L'0' || c > L'9')
            return false;
        number = number * 10 + (c - L'0');
        if (number > 0x7fffffff)
            return false;
        ++pos;
    }
    if (pos == start)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

int ParseCellMessage(CShell& shell, SCommandCall& call)
{
    if (call.argc() < kCellMessageWords)
        return kTooFewArguments;
    if (call.argc() > kCellMessageWords)
        return kTooManyArguments;
    const std::wstring message = shell.GetVariable(call.argv[0].text);
    const std::wstring_view text(message);
    auto target
        = [&call](int k) -> const std::wstring& { return call.argv[static_cast<std::size_t>(k)].text; };

    std::size_t pos = 0;
    int numbers[4] = {};
    for (int k = 0; k < 4; ++k) {
        if (!ReadCount(text, pos, numbers[k]))
            return kIllFormedCellMessage;
        shell.SetVariable(target(k + 1), DecimalW(numbers[k]));
    }
    const int length = numbers[3];
    ++pos; // the separator after the length
    std::wstring cell;
    if (length > 0 && pos < text.size()) {
        cell = std::wstring(text.substr(pos, static_cast<std::size_t>(length)));
        pos += cell.size();
    }
    shell.SetVariable(target(5), cell);
    ++pos; // the separator after the text
    int fifth = 0;
    if (pos > text.size() || !ReadCount(text, pos, fifth))
        return kIllFormedCellMessage;
    shell.SetVariable(target(6), DecimalW(fifth));
    ++pos; // the separator after the fifth number
    shell.SetVariable(target(7), pos < text.size() ? text.substr(pos) : std::wstring_view());
    shell.SetVariable(L"#READ", L"0");
    return 0;
}

} // namespace qor
