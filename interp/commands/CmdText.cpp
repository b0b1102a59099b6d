// LENGTH, LINELENGTH, SUBSTR, LOWER, UPPER, REVERSE, TRIM and QUOTE: texts made from the
// argument words.
#include "interp/commands/CmdText.h"

#include <algorithm>
#include <exception>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The blanks that TRIM /B removes.
constexpr const wchar_t* kTrimBlanks = L" \t\r\n";

// Gives LENGTH, LOWER, UPPER and REVERSE one rule for a call without words: they work on an empty
// text instead of failing. The reference points into call.argv or at the static string, so nothing
// is copied.
const std::wstring& FirstArgument(const SCommandCall& call)
{
    static const std::wstring kNone;
    return call.argv.empty() ? kNone : call.argv.front().text;
}

// The characters of SUBSTR: count >= 0 takes up to count characters from start; a negative
// count takes |count| characters ending at length - start, or the first length - start
// characters when that range would begin before the text.
std::wstring CutText(const std::wstring& text, long long start, long long count)
{
    // Signed 64-bit values keep the sums below from wrapping: length - start may be negative, and
    // -count fits even for the smallest int that CmdSubstr can pass.
    const long long length = static_cast<long long>(text.size());
    const long long rest = length - start;
    if (rest <= 0 || count == 0)
        return {};
    if (count > 0)
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(rest, count)));
    // For abcdef with start 1 and count -2, rest is 5 and begin is 3, which gives de. With count
    // -9 begin is -4, and the first 5 characters, abcde, are given.
    const long long begin = rest + count;
    if (begin < 0)
        return text.substr(0, static_cast<std::size_t>(rest));
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(-count));
}

void TrimSet(std::wstring& text, const std::wstring& set, bool leading, bool trailing)
{
    if (set.empty())
        return;
    if (trailing) {
        const std::size_t last = text.find_last_not_of(set);
        // npos means that the text is empty or holds only characters of the set, so all of it
        // goes.
        text.erase(last == std::wstring::npos ? 0 : last + 1);
    }
    // min turns the npos of a text made only of set characters into its full length.
    if (leading)
        text.erase(0, std::min(text.find_first_not_of(set), text.size()));
}

} // namespace

int CmdLength(CShell&, SCommandCall& call)
{
    const std::size_t length = call.variant == kLineLengthVariant ? JoinArguments(call.argv, true).size()
                                                                  : FirstArgument(call).size();
    call.result = DecimalW(length);
    return 0;
}

int CmdSubstr(CShell&, SCommandCall& call)
{
    if (call.argv.empty())
        return 2;
    const std::wstring& text = call.argv[0].text;
    int start = 0;
    // The default count reaches past the end for every start above 0; CutText limits it to the
    // rest, so SUBSTR abc 1 gives bc.
    int count = static_cast<int>(text.size());
    int code = 0;
    if (call.argc() > 1 && !EvaluateInteger(call.argv[1].text, start, &code))
        return code != 0 ? code : kBadArgument2;
    if (call.argc() > 2 && !EvaluateInteger(call.argv[2].text, count, &code))
        return code != 0 ? code : kBadArgument3;
    // CutText casts start to an unsigned position, so a negative one has to stop here.
    if (start < 0)
        return kBadTableIndex;
    call.result = CutText(text, start, count);
    return 0;
}

int CmdLower(CShell&, SCommandCall& call)
{
    call.result = FirstArgument(call);
    std::transform(call.result.begin(), call.result.end(), call.result.begin(), LowerChar);
    return 0;
}

int CmdUpper(CShell&, SCommandCall& call)
{
    call.result = UpperText(FirstArgument(call));
    return 0;
}

int CmdReverse(CShell&, SCommandCall& call)
{
    const std::wstring& text = FirstArgument(call);
    call.result.assign(text.rbegin(), text.rend());
    return 0;
}

// Each text is trimmed in a copy, so with /V the variables keep their values. The results are
// appended to call.result, which therefore has to be empty on entry.
int CmdTrim(CShell& shell, SCommandCall& call)
{
    const int soft = HasOption(call.optv, L"sS") ? kWarningBit : 0;
    const bool leading = HasOption(call.optv, L"lL");
    const bool trailing = HasOption(call.optv, L"tT");
    if (!leading && !trailing)
        return kLeadingOrTrailing | soft;
    if (call.argv.empty())
        return 2 | soft;

    // Without /B and /C the set stays empty and TrimSet leaves the texts as they are.
    std::wstring set = HasOption(call.optv, L"bB") ? kTrimBlanks : L"";
    if (const tARGV_EX* chars = FindOption(call.optv, L"cC"))
        set += chars->text;
    const bool byVariable = HasOption(call.optv, L"vV");

    for (std::size_t i = 0; i < call.argv.size(); ++i) {
        std::wstring text = byVariable ? shell.GetVariable(call.argv[i].text) : call.argv[i].text;
        TrimSet(text, set, leading, trailing);
        if (i > 0)
            call.result += L' ';
        call.result += text;
    }
    return 0;
}

int CmdQuote(CShell&, SCommandCall& call)
{
    // /R is tested first and so wins over /E. The text is built aside, so an exception leaves the
    // result text untouched.
    if (HasOption(call.optv, L"rR")) {
        try {
            std::wstring text = JoinArguments(call.argv, true);
            NormalizeCommandText(text);
            call.result = std::move(text);
        } catch (const std::exception&) {
            return kInternalParserError;
        }
        return 0;
    }
    if (HasOption(call.optv, L"eE")) {
        // Without words this form gives an empty text, while the plain form below still gives its
        // two marks.
        for (std::size_t i = 0; i < call.argv.size(); ++i) {
            if (i > 0)
                call.result += L' ';
            call.result += kMarkQuote;
            call.result += call.argv[i].text;
            call.result += kMarkQuote;
        }
        return 0;
    }
    call.result = kMarkQuote;
    call.result += JoinArguments(call.argv, true);
    call.result += kMarkQuote;
    return 0;
}

} // namespace qor
