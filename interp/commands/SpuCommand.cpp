// The SPU item command: EXIT, STOP or RUN [steps], each a control request to the unit.
#include <iterator>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeywordTables.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

// What Control leaves when it could not post its request.

// By keyword index: EXIT, STOP, RUN.
constexpr std::uint32_t kSpuMessages[] = { UWM_UNIT_EXIT, UWM_UNIT_STOP, UWM_UNIT_RUN };

} // namespace

int SpuCommand(CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX>, CSPUnit* unit)
{
    const int verb
        = words.size() >= 2 ? GetKeywordTable(KeywordTableId::SpuCommands).Find(words[1].text) : -1;
    if (verb < 0 || verb >= static_cast<int>(std::size(kSpuMessages)))
        return kBadArgument2;
    // Every request carries the count; only RUN reads it.
    int steps = 0;
    if (words.size() >= 3 && !EvaluateInteger(words[2].text, steps))
        return kBadArgument3;
    int code = kCannotPost;
    if (unit && unit->Control(&shell, kSpuMessages[verb], code, steps))
        return 0;
    return code;
}

} // namespace qor
