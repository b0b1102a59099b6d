// The VALUE item command: TIMER [On|Off [interval [time-out]]], INPUT [source|*] [/R] and
// OUTPUT data [index words] (or OUTPUT with /S /N /V /A and the words of a new value).
#include <iterator>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"

namespace qor {

namespace {

// Indexes of the on/off words.
constexpr int kOff = 0;
constexpr int kOn = 1;

// Words past the data word that OUTPUT reads as index words.
constexpr std::size_t kMaxIndexWords = 3;

int TimerCommand(CShell&, std::span<const tARGV_EX> words, std::span<const tARGV_EX>, CShellValue& value)
{
    int number = 0;
    if (words.size() >= 4 && EvaluateInteger(words[3].text, number) && number > 0)
        value.SetInterval(number);
    if (words.size() >= 5 && EvaluateInteger(words[4].text, number) && number >= 0)
        value.SetTimeout(number);
    if (words.size() < 3)
        return 0;
    const int state = GetKeywordTable(KeywordTableId::OnOff).Find(words[2].text);
    if (state == kOn)
        value.SetRefreshTimer(true);
    else if (state == kOff)
        value.SetRefreshTimer(false);
    return 0;
}

int InputCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellValue& value)
{
    if (words.size() >= 3 && words[2].text != L"*") {
        bool synchronized = false;
        CSPOut* source = shell.GetItemInputPort(words[2].text, synchronized);
        if (!source)
            return kBadArgument3;
        // A value fed by its own output would notify itself for ever.
        if (source == &value.GetOutput() || !value.GetInput().Connect(source))
            return kNotExecuted;
    }
    if (HasOption(options, L"rR") && value.LockData(true))
        value.UnlockData(false);
    return 0;
}

int OutputCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellValue& value)
{
    if (words.size() < 3)
        return kTooFewArguments;
    int flag = -1;
    if (FindOptionIndex(options, L"ZzYy", &flag))
        value.SetYFlag(flag >= 2);
    int type = -1;
    if (FindOptionIndex(options, L"SNVAsnva", &type))
        return value.SetValue(words.subspan(2), type % 4);

    std::vector<std::wstring> index;
    for (std::size_t k = 3; k < words.size() && index.size() < kMaxIndexWords; ++k)
        index.push_back(words[k].text);
    const bool notify = HasOption(options, L"wW");
    const std::wstring& data = words[2].text;
    if (auto* table = FindItem<CShellTable>(shell, data))
        return value.AssignFromTable(index, *table, notify);
    return value.AssignString(index, data.c_str(), notify);
}

using ValueVerb = int (*)(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellValue& value);

// By keyword index: TIMER, INPUT, OUTPUT.
constexpr ValueVerb kValueVerbs[] = { &TimerCommand, &InputCommand, &OutputCommand };

} // namespace

int ValueCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellValue* value)
{
    if (words.size() < 2)
        return kTooFewArguments;
    if (!value)
        return kNotExecuted;
    const int verb = GetKeywordTable(KeywordTableId::ValueCommands).Find(words[1].text);
    if (verb < 0 || verb >= static_cast<int>(std::size(kValueVerbs)))
        return kBadArgument2;
    return kValueVerbs[verb](shell, words, options, *value);
}

} // namespace qor
