// EMSG: the message texts of result codes, for one code or for all of them into a table.
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/codes/ErrorMessages.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/CmdEval.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// Codes 0 to kErrorMessageCount, and one more that reads as an unknown code.
constexpr int kListedCodes = kErrorMessageCount + 2;

std::wstring DescribeCode(int code)
{
    return FormatW(L"%s %d: %s", IsErrorCode(code) ? L"error" : L"warning", code, GetErrorMessageText(code));
}

int FillTable(CShellTable& table)
{
    CShellTableLock hold(table);
    table.TagEntries(-1);
    int first = 0;
    if (!table.AppendEntries(&first, kListedCodes))
        return kCannotGrow;
    for (int code = 0; code < kListedCodes; ++code) {
        int failure = 0;
        if (!table.SetCell(first + code, 0, DescribeCode(code), &failure))
            return failure != 0 ? failure : kOutOfMemory;
    }
    return 0;
}

} // namespace

int CmdEmsg(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    if (call.argv.empty())
        return 2;
    const std::wstring& word = call.argv[0].text;
    if (auto* table = FindItem<CShellTable>(shell, word)) {
        const int code = FillTable(*table);
        if (code == 0)
            call.result = word;
        return code;
    }
    int code = 0;
    if (!EvaluateInteger(word, code))
        return kTableOrNumberExpected;
    call.result = DescribeCode(code);
    return 0;
}

} // namespace qor
