// ARG: reads and changes the current macro frame's arguments, assigns them to variables, and
// answers queries for the options parsed from them. The compiler turns every macro header
// with argument names into an "ARG /V" statement, so this runs on every such macro call.
#include "interp/commands/CmdArg.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "interp/shell/Shell.h"
#include "platform/Memory.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The index of /I=index: 0 without the option; false for an empty value or one that is not
// an integer of at least 0.
bool ArgumentIndex(std::span<const tARGV_EX> options, int& index)
{
    index = 0;
    const tARGV_EX* option = FindOption(options, L"iI");
    if (!option)
        return true;
    return !option->text.empty() && EvaluateInteger(option->text, index) && index >= 0;
}

// Whether an argument array of size entries can be counted: the frame's argument count is
// an int, so an index whose words would reach past it is a bad index, not a size to try.
bool FitsArgumentCount(std::size_t size)
{
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

// The text a word stands for: the word itself, or with /V the variable it names.
std::wstring WordValue(const CShell& shell, const tARGV_EX& word, bool fromVariable)
{
    return fromVariable ? shell.GetVariable(word.text) : word.text;
}

// /R: word k replaces the text of argument index + k. The array grows to hold every word,
// but the argument count stays as it is: words past it are kept uncounted until /N counts
// the whole array.
int ReplaceArguments(CShell& shell, SCommandCall& call, CMacroFrame& frame, bool fromVariable)
{
    int index = 0;
    if (!ArgumentIndex(call.optv, index))
        return kBadArgumentIndex;
    std::vector<tARGV_EX>& arguments = frame.GetArgumentArray();
    const std::size_t end = static_cast<std::size_t>(index) + call.argv.size();
    if (!FitsArgumentCount(end))
        return kBadArgumentIndex;
    // Storage that cannot be had fails here, before any argument changed.
    if (!FitsInMemory(end, sizeof(tARGV_EX)))
        return kOutOfMemory;
    arguments.reserve(end);
    if (arguments.size() < end)
        arguments.resize(end);
    for (std::size_t k = 0; k < call.argv.size(); ++k)
        arguments[static_cast<std::size_t>(index) + k].text = WordValue(shell, call.argv[k], fromVariable);
    call.result = DecimalW(call.argc());
    return 0;
}

// /N: each word becomes a new plain argument at index + k; then every word of the array
// counts.
int InsertArguments(CShell& shell, SCommandCall& call, CMacroFrame& frame, bool fromVariable)
{
    int index = 0;
    if (!ArgumentIndex(call.optv, index))
        return kBadArgumentIndex;
    std::vector<tARGV_EX>& arguments = frame.GetArgumentArray();
    const std::size_t end = std::max(arguments.size(), static_cast<std::size_t>(index)) + call.argv.size();
    if (!FitsArgumentCount(end))
        return kBadArgumentIndex;
    // Storage that cannot be had fails here, before any argument changed.
    if (!FitsInMemory(end, sizeof(tARGV_EX)))
        return kOutOfMemory;
    arguments.reserve(end);
    // An index past the end is reached through empty plain arguments.
    if (static_cast<std::size_t>(index) > arguments.size())
        arguments.resize(static_cast<std::size_t>(index));
    for (std::size_t k = 0; k < call.argv.size(); ++k) {
        tARGV_EX word { kPlainWord, WordValue(shell, call.argv[k], fromVariable) };
        arguments.insert(arguments.begin() + index + static_cast<std::ptrdiff_t>(k), std::move(word));
    }
    frame.SetArgumentCount(arguments.size());
    call.result = DecimalW(call.argc());
    return 0;
}

// /V: the words name variables that receive the arguments from index on; with /S every name
// is followed by its default, with /D the variables are cleared first.
int AssignArguments(CShell& shell, SCommandCall& call, const CMacroFrame& frame)
{
    int index = 0;
    if (!ArgumentIndex(call.optv, index))
        return kBadArgumentIndex;
    const bool defaults = HasOption(call.optv, L"sS");
    const bool clear = HasOption(call.optv, L"dD");
    const std::span<const tARGV_EX> arguments = frame.GetArguments();
    std::size_t next = static_cast<std::size_t>(index);
    int received = 0;
    const std::size_t step = defaults ? 2 : 1;
    for (std::size_t k = 0; k < call.argv.size(); k += step) {
        const std::wstring& name = call.argv[k].text;
        if (defaults)
            shell.SetVariable(
                name, k + 1 < call.argv.size() ? std::wstring_view(call.argv[k + 1].text) : L"");
        else if (clear)
            shell.SetVariable(name, L"");
        if (next < arguments.size()) {
            shell.SetVariable(name, arguments[next].text);
            ++next;
            ++received;
        }
    }
    call.result = DecimalW(received);
    return 0;
}

// /T and /G: the value of the first parsed option whose name agrees with the first word over
// the shorter length. /T reads a valueless option as "1" and a missing one as "0".
int QueryOption(SCommandCall& call, CMacroFrame& frame)
{
    const tARGV_EX* kind = FindOption(call.optv, L"tTgG");
    const bool truth = kind->marker == L't' || kind->marker == L'T';
    const std::wstring& wanted = call.argv[0].text;
    const int count = std::min(frame.GetOptionCount(), static_cast<int>(frame.GetOptions().size()));
    for (int i = 0; i < count; ++i) {
        const tOPTV_EX& option = frame.GetOptions()[static_cast<std::size_t>(i)];
        if (option.name.empty() || !EqualOverShorterNoCase(option.name, wanted))
            continue;
        call.result = !option.value.empty() ? option.value : truth ? L"1" : L"";
        return 0;
    }
    if (call.argc() > 1)
        call.result = call.argv[1].text;
    else
        call.result = truth ? L"0" : L"";
    return 0;
}

} // namespace

std::vector<tOPTV_EX> ParseArgumentOptions(std::vector<tARGV_EX>& arguments, std::size_t& count)
{
    std::vector<tOPTV_EX> options;
    bool ended = false;
    count = std::min(count, arguments.size());
    const auto counted = arguments.begin() + static_cast<std::ptrdiff_t>(count);
    for (auto word = arguments.begin(); word != counted; ++word) {
        tARGV_EX& argument = *word;
        if (ended)
            break;
        if (!argument.IsPlain())
            continue;
        const std::wstring& text = argument.text;
        std::size_t slash = text.find(L'/');
        if (slash == std::wstring::npos)
            continue;
        const std::size_t kept = slash;
        while (slash != std::wstring::npos) {
            if (slash + 1 < text.size() && text[slash + 1] == L'-') {
                ended = true;
                break;
            }
            const std::size_t end = text.find_first_of(L"/=", slash + 1);
            tOPTV_EX option;
            option.name
                = text.substr(slash + 1, end == std::wstring::npos ? std::wstring::npos : end - slash - 1);
            const bool hasValue = end != std::wstring::npos && text[end] == L'=';
            if (hasValue)
                option.value = text.substr(end + 1);
            // Options beyond the limit are cut from the word all the same.
            if (static_cast<int>(options.size()) < kMaxOptions)
                options.push_back(std::move(option));
            slash = hasValue ? std::wstring::npos : end;
        }
        argument.text.erase(kept);
    }
    const auto kept = std::remove_if(
        arguments.begin(), counted, [](const tARGV_EX& word) { return word.IsPlain() && word.text.empty(); });
    count = static_cast<std::size_t>(kept - arguments.begin());
    arguments.erase(kept, counted);
    return options;
}

int CmdArg(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    CMacroFrame* frame = shell.GetCurrentFrame();
    if (!frame)
        return kUnknownMacro;
    const std::span<const tARGV_EX> optv = call.optv;

    if (HasOption(optv, L"oO") && frame->GetOptionCount() < 0) {
        std::size_t count = static_cast<std::size_t>(frame->GetArgumentCount());
        std::vector<tOPTV_EX> options = ParseArgumentOptions(frame->GetArgumentArray(), count);
        frame->SetArgumentCount(count);
        frame->SetOptionCount(static_cast<int>(options.size()));
        frame->GetOptions() = std::move(options);
        shell.SetArgumentVariables();
    }

    if (call.argv.empty()) {
        call.result = DecimalW(frame->GetArgumentCount());
        return 0;
    }
    if (call.argc() == 1 && optv.empty()) {
        int index = 0;
        if (EvaluateInteger(call.argv[0].text, index) && index >= 0 && index < frame->GetArgumentCount())
            call.result = frame->GetArguments()[static_cast<std::size_t>(index)].text;
        return 0;
    }
    const bool fromVariable = HasOption(optv, L"vV");
    if (HasOption(optv, L"rR"))
        return ReplaceArguments(shell, call, *frame, fromVariable);
    if (HasOption(optv, L"nN"))
        return InsertArguments(shell, call, *frame, fromVariable);
    if (fromVariable)
        return AssignArguments(shell, call, *frame);
    if (HasOption(optv, L"tTgG"))
        return QueryOption(call, *frame);
    return 0;
}

} // namespace qor
