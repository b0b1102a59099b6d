// INTERPRET: a variable's text becomes the statement that runs next in the current frame.
#include <exception>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "interp/commands/CmdEval.h"
#include "interp/shell/Shell.h"

namespace qor {

namespace {

std::wstring TrimWhiteSpace(std::wstring text)
{
    constexpr const wchar_t* kWhite = L" \t\r\n";
    const std::size_t first = text.find_first_not_of(kWhite);
    if (first == std::wstring::npos)
        return {};
    text.erase(text.find_last_not_of(kWhite) + 1);
    text.erase(0, first);
    return text;
}

} // namespace

int CmdInterpret(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    std::wstring text
        = TrimWhiteSpace(call.argv.empty() ? std::wstring() : shell.GetVariable(call.argv[0].text));
    if (text.empty())
        return 0;
    // The inline statement lives in the frame; without one there is nothing to run it.
    CMacroFrame* frame = shell.GetCurrentFrame();
    if (!frame)
        return kUnknownMacro;
    try {
        NormalizeCommandText(text);
        std::wstring error;
        if (frame->CompileInline(text, error))
            shell.SetInterpretFlag(true);
        else
            call.result = error;
    } catch (const std::exception&) {
        call.result.clear();
    }
    return 0;
}

} // namespace qor
