// WRITE and WRITELOG: a text of words or of a format, appended to a text file item or posted
// as a line of the main window's log.
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/ValueFormatter.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

constexpr int kWriteVariant = 0;

int CountLineBreaks(std::span<const tARGV_EX> options)
{
    int count = 0;
    for (const tARGV_EX& option : options)
        if (option.marker == L'n' || option.marker == L'N')
            ++count;
    return count;
}

// The text of the text arguments: a format and its values with F, else the words in display
// form. 0, or the code that stops the command.
int BuildText(std::span<const tARGV_EX> words, bool formatted, std::wstring& text)
{
    if (!formatted) {
        text = JoinArguments(words, true);
        return 0;
    }
    if (words.empty())
        return 2;
    int code = 0;
    if (!FormatValue(words.subspan(1), words.front().text.c_str(), text, code, false, 0.0, L'.'))
        return code != 0 ? code : 7;
    return 0;
}

} // namespace

void WriteLogLines(CShellEnv& env, const std::wstring& text, bool clear, int lineBreaks)
{
    CriticalSectionLock hold(env.GetLock());
    CMsgString& log = env.GetLogString();
    if (clear)
        log.PostClear();
    log.Text() = text;
    log.Post();
    log.Text().clear();
    for (int i = 0; i < lineBreaks; ++i)
        log.Post();
}

int CmdWrite(CShell& shell, SCommandCall& call)
{
    const std::span<const tARGV_EX> argv = call.argv;
    const std::span<const tARGV_EX> optv = call.optv;
    const int lineBreaks = CountLineBreaks(optv);
    const bool formatted = HasOption(optv, L"fF");

    if (call.variant != kWriteVariant) {
        std::wstring text;
        if (const int code = BuildText(argv, formatted, text))
            return code;
        WriteLogLines(*shell.GetEnv(), text, HasOption(optv, L"cC"), lineBreaks);
        return 0;
    }

    if (argv.empty())
        return 2;
    auto* file = FindItem<CShellFile>(shell, argv.front().text);
    if (!file)
        return 7;
    std::wstring text;
    if (const int code = BuildText(argv.subspan(1), formatted, text))
        return code;
    file->Lock();
    bool written = file->WriteText(text);
    for (int i = 0; written && i < lineBreaks; ++i)
        written = file->WriteText(L"\r\n");
    file->Unlock();
    return written ? 0 : kNotExecuted;
}

} // namespace qor
