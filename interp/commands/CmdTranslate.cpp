// TRANSLATE and STRCHR: replacing and finding characters in a text taken from a word, a
// variable or a table entry.
#include "interp/commands/CmdText.h"

#include <cstdint>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/shell/Shell.h"
#include "platform/Memory.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// The raw text of the entry that argv[1] numbers in the table item that argv[0] names. The
// number counts the addressable entries (only the tagged ones while the table is ranged).
int ReadTableEntryText(CShell& shell, std::span<const tARGV_EX> argv, std::wstring& text)
{
    auto* table = FindItem<CShellTable>(shell, argv[0].text);
    if (!table)
        return kBadArgument1;
    CShellTableLock hold(*table);
    int index = 0;
    int entry = 0;
    if (!EvaluateInteger(argv[1].text, index) || index < 0 || index >= table->GetNumEntries()
        || !table->MapIndex(entry, index))
        return kBadArgument2;
    table->GetEntryText(entry, text);
    return 0;
}

// Every occurrence of from, left to right, replaced by to; replaced parts are not scanned
// again. An empty from matches nothing, so that the scan always advances. The occurrences are
// counted first, so that a result the machine cannot hold (a long text whose every character
// becomes a long one) is refused before it grows, and the result is built in one pass.
bool ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    if (from.empty())
        return true;
    std::uint64_t count = 0;
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + from.size()))
        ++count;
    if (count == 0)
        return true;
    if (to.size() > from.size()) {
        const std::uint64_t extra = to.size() - from.size();
        if (extra > (UINT64_MAX - text.size()) / count)
            return false;
        if (!FitsInMemory(text.size() + count * extra, sizeof(wchar_t)))
            return false;
    }
    std::wstring result;
    result.reserve(static_cast<std::size_t>(text.size() + count * to.size() - count * from.size()));
    std::size_t done = 0;
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, done)) {
        result.append(text, done, at - done);
        result += to;
        done = at + from.size();
    }
    result.append(text, done, std::wstring::npos);
    text = std::move(result);
    return true;
}

} // namespace

int CmdTranslate(CShell& shell, SCommandCall& call)
{
    const std::span<const tARGV_EX> argv = call.argv;
    std::wstring text;
    std::size_t firstPair = 1;
    if (argv.empty())
        return 2;
    if (HasOption(call.optv, L"vV")) {
        text = shell.GetVariable(argv[0].text);
    } else if (HasOption(call.optv, L"tT")) {
        if (argv.size() < 4)
            return 2;
        if (const int code = ReadTableEntryText(shell, argv, text))
            return code;
        firstPair = 2;
    } else {
        text = argv[0].text;
    }

    const std::size_t pairWords = argv.size() - firstPair;
    if (pairWords == 0 || pairWords % 2 != 0)
        return 2;
    for (std::size_t i = firstPair; i < argv.size(); i += 2)
        if (!ReplaceAll(text, argv[i].text, argv[i + 1].text))
            return kOutOfMemory;
    call.result = std::move(text);
    return 0;
}

int CmdStrchr(CShell& shell, SCommandCall& call)
{
    const int soft = HasOption(call.optv, L"sS") ? kWarningBit : 0;
    if (call.argv.size() < 2)
        return 2 | soft;
    const std::wstring& chars = call.argv[0].text;
    if (chars.empty())
        return kBadArgument2 | soft;
    const std::wstring text
        = HasOption(call.optv, L"vV") ? shell.GetVariable(call.argv[1].text) : call.argv[1].text;

    // Of /L and /R the one given first decides; from the left without either.
    const tARGV_EX* side = FindOption(call.optv, L"lLrR");
    const bool fromRight = side && (side->marker == L'r' || side->marker == L'R');
    const std::size_t at = fromRight ? text.find_last_of(chars) : text.find_first_of(chars);
    call.result = at == std::wstring::npos ? L"-1" : DecimalW(at);
    return 0;
}

} // namespace qor
