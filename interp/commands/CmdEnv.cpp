// ENV: a variable of the process environment. Scripts written for a system whose variable
// names ignore case spell them freely, so an exact match is tried first and then a match
// without regard to case.
#include <cstdlib>
#include <new>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CmdEval.h"
#include "platform/Text.h"

extern char** environ;

namespace qor {

namespace {

bool FindEnvironmentValue(const std::wstring& name, std::wstring& value)
{
    const std::string narrow = ToUtf8(name);
    if (narrow.find('=') != std::string::npos || narrow.empty())
        return false;
    if (const char* exact = std::getenv(narrow.c_str())) {
        value = FromUtf8(exact);
        return true;
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view line(*entry);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (EqualNoCase(FromUtf8(line.substr(0, equals)), name)) {
            value = FromUtf8(line.substr(equals + 1));
            return true;
        }
    }
    return false;
}

} // namespace

int CmdEnv(CShell&, SCommandCall& call)
{
    call.result.clear();
    if (call.argv.empty())
        return 2;
    try {
        std::wstring value;
        if (!FindEnvironmentValue(call.argv[0].text, value))
            return kNoSuchVariable;
        call.result = std::move(value);
    } catch (const std::bad_alloc&) {
        call.result.clear();
        return kOutOfMemory;
    }
    return 0;
}

} // namespace qor
