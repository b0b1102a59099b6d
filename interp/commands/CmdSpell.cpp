// SPELL: integers written out in English words.
#include "interp/commands/CmdText.h"

#include <array>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr std::array<const wchar_t*, 20> kUnits = { L"zero", L"one", L"two", L"three", L"four", L"five",
    L"six", L"seven", L"eight", L"nine", L"ten", L"eleven", L"twelve", L"thirteen", L"fourteen", L"fifteen",
    L"sixteen", L"seventeen", L"eighteen", L"nineteen" };
// Indexed by the tens digit; 0 and 1 are spelled by kUnits.
constexpr std::array<const wchar_t*, 10> kTens = { nullptr, nullptr, L"twenty", L"thirty", L"forty", L"fifty",
    L"sixty", L"seventy", L"eighty", L"ninety" };

// Largest first: a value at or above a unit is spelled as the words of the quotient, the
// unit's word and the words of the remainder.
struct SSpellUnit {
    int unit;
    const wchar_t* word;
};
constexpr SSpellUnit kSpellUnits[] = {
    { 1000000000, L" billion" },
    { 1000000, L" million" },
    { 1000, L" thousand" },
    { 100, L" hundred" },
};

void AppendBelowHundred(int value, std::wstring& text)
{
    if (value < 20) {
        text += kUnits[static_cast<std::size_t>(value)];
        return;
    }
    text += kTens[static_cast<std::size_t>(value / 10)];
    if (value % 10 != 0) {
        text += L'-';
        text += kUnits[static_cast<std::size_t>(value % 10)];
    }
}

void AppendNumberWords(int value, std::wstring& text)
{
    for (const SSpellUnit& unit : kSpellUnits) {
        if (value < unit.unit)
            continue;
        AppendNumberWords(value / unit.unit, text);
        text += unit.word;
        if (const int rest = value % unit.unit; rest != 0) {
            text += L' ';
            AppendNumberWords(rest, text);
        }
        return;
    }
    AppendBelowHundred(value, text);
}

// The code for an argument that is no integer: "first argument ... is invalid" to "thirtieth
// argument is invalid" by position, then the general code 4.
int BadArgumentCode(std::size_t index, bool soft)
{
    constexpr std::size_t kIndexedArguments = 30;
    if (index >= kIndexedArguments)
        return 4;
    const int code = kBadArgument1 + static_cast<int>(index);
    return Soft(code, soft);
}

} // namespace

bool SpellBelowThousand(int value, std::wstring& text)
{
    if (value < 0 || value > 99)
        return false;
    text.clear();
    AppendBelowHundred(value, text);
    return true;
}

bool SpellThousands(int value, std::wstring& text)
{
    if (value < 0)
        return false;
    text.clear();
    AppendNumberWords(value, text);
    return true;
}

int CmdSpell(CShell& shell, SCommandCall& call)
{
    const bool soft = HasOption(call.optv, L"sS");
    const bool byVariable = HasOption(call.optv, L"vV");
    const bool skipSmall = HasOption(call.optv, L"tT");
    const bool zeroAsNo = HasOption(call.optv, L"zZ");
    const bool withValue = HasOption(call.optv, L"nN");

    bool first = true;
    for (std::size_t i = 0; i < call.argv.size(); ++i) {
        const std::wstring text = byVariable ? shell.GetVariable(call.argv[i].text) : call.argv[i].text;
        int value = 0;
        if (!EvaluateInteger(text, value))
            return BadArgumentCode(i, soft);
        if (skipSmall && value < 2)
            continue;
        std::wstring words;
        if (value == 0)
            words = zeroAsNo ? L"no" : L"zero";
        else if (!SpellThousands(value, words))
            return Soft(kSpellTooLarge, soft);
        if (!first)
            call.result += L' ';
        call.result += withValue ? FormatW(L"%d (%s)", value, words.c_str()) : words;
        first = false;
    }
    if (!call.argv.empty() && HasOption(call.optv, L"aA"))
        call.result += L' ';
    return 0;
}

} // namespace qor
