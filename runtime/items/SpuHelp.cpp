/*
 * Supplies the constant help texts for the SPU sub-commands, the attribute queries and NEW SPU,
 * which the SPU kind's row hands on to its readers. Sub-commands and attributes are arrays without
 * any lookup of their own: an entry belongs to a keyword by position, so a change of order in a
 * keyword table needs the same change here. The error lines common to the sub-commands come from
 * one macro joined in by literal concatenation. It ends without a line break, so RUN adds one
 * before its extra code 408.
 */
#include "runtime/items/SpuHelp.h"

#include <array>

namespace qor {

namespace {

// The codes every request of the SPU item command may give.
#define SPU_CONTROL_ERRORS                                                                                   \
    L"65: the sub-command is none of EXIT, STOP and RUN\n"                                                   \
    L"66: steps is not an integer\n"                                                                         \
    L"319: the request could not be posted to the unit's thread\n"                                           \
    L"405: the unit is driven by synchronised inputs and takes no requests of its own\n"                     \
    L"406: the unit has ended (state EXIT)"

// clang-format off
// In the order of the SPU command keywords.
constexpr std::array<SWordHelp, 3> kCommands = { {
    { L"EXIT", L"Ends the unit: its thread ends and it takes no more requests.",
      { L"s EXIT", nullptr, SPU_CONTROL_ERRORS } },
    { L"STOP", L"Asks a running unit to stop its run.",
      { L"s STOP", nullptr, SPU_CONTROL_ERRORS } },
    { L"RUN", L"Starts a run of the unit, for a number of steps or until it is stopped.",
      { L"s RUN [steps]",
        L"steps=0: the steps of the run; 0 or less: until the unit stops or fails",
        SPU_CONTROL_ERRORS L"\n"
        L"408: a unit without thread failed in this run or an earlier one, or feeds another unit" } },
} };

// In the order of the SPU attribute keywords.
constexpr std::array<SWordHelp, 14> kAttributes = { {
    { L"MODE", L"The unit's state: EXIT, STOP or RUN (also between the steps of a run); a read while the "
               L"unit is stopping or ending waits up to 300 ms for it, and gives unknown when it is not done.",
      { L"s[!MODE]", nullptr, nullptr } },
    { L"NRUN", L"The number of steps done in the current or last run.", { L"s[!NRUN]", nullptr, nullptr } },
    { L"MAXRUN", L"The number of steps requested for the run; 0 or less: no limit.",
      { L"s[!MAXRUN]", nullptr, nullptr } },
    { L"CODE", L"The name of the SPU definition the unit was made of.", { L"s[!CODE]", nullptr, nullptr } },
    { L"NOUTPUT", L"The number of outputs.", { L"s[!NOUTPUT]", nullptr, nullptr } },
    { L"OUTPUTS", L"The names of the outputs, each followed by a blank, or the name of one.",
      { L"s[!OUTPUTS,n]", L"n: the output from 0; missing: all names; out of range: empty", nullptr } },
    { L"THREAD", L"1 when the unit has a thread of its own, else 0.", { L"s[!THREAD]", nullptr, nullptr } },
    { L"DONE", L"1 when the unit's run was asked to stop, else 0.", { L"s[!DONE]", nullptr, nullptr } },
    { L"MASTER", L"1 when the unit runs on its own requests (no synchronised inputs), else 0.",
      { L"s[!MASTER]", nullptr, nullptr } },
    { L"FAILED", L"1 when the unit holds an error, else 0.", { L"s[!FAILED]", nullptr, nullptr } },
    { L"EMSG", L"The text of the unit's last error.", { L"s[!EMSG]", nullptr, nullptr } },
    { L"NINPUT", L"The number of inputs.", { L"s[!NINPUT]", nullptr, nullptr } },
    { L"INPUTS", L"The names of the inputs, each followed by a blank, or the name of one.",
      { L"s[!INPUTS,n]", L"n: the input from 0; missing: all names; out of range: empty", nullptr } },
    { L"LASTERROR", L"The same as EMSG.", { L"s[!LASTERROR]", nullptr, nullptr } },
} };
// clang-format on

#undef SPU_CONTROL_ERRORS

} // namespace

// clang-format off
const SArgumentHelp kSpuNewHelp = {
    L"NEW SPU name definition input... /N",
    L"definition: the name of a loaded SPU definition\n"
    L"input: the words of the definition's inputs in order: an item's output, a constant, or * for none; "
    L"at least one word\n"
    L"/I: soft: accepted; the maker's refusals stay errors\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/S: accepted; no effect\n"
    L"/G: the item is temporary: it goes when the macro that made it ends\n"
    L"/N: the unit has no thread; RUN runs it at once in the shell\n"
    L"/D: accepted; no effect",
    L"1: short of memory while the unit was made\n"
    L"2: no definition or no input word\n"
    L"98: the definition is empty\n"
    L"99: no SPU definition of that name is loaded\n"
    L"100: the unit could not be built (the text is in #SPULASTERROR)\n"
    L"101: the unit could not be prepared (the text is in #SPULASTERROR)\n"
    L"331: the unit's thread did not start\n"
    L"461: an exception while the unit was made (the text is in #SPULASTERROR)"
};
// clang-format on

std::span<const SWordHelp> SpuCommandHelp()
{
    // The span points at an array with static storage, so it stays valid for the whole run and the
    // caller frees nothing. The array's size is fixed at 3: a fourth entry needs a new size, while
    // a removed one would still compile and leave a zeroed entry at the end.
    return kCommands;
}

// Entry i describes the attribute that function i of kSpuAttributes in SpuAttributes.cpp answers:
// NRUN is 1 and LASTERROR 13 in both. Adding or moving an attribute therefore means changing the
// keyword table, the function table and this help together.
std::span<const SWordHelp> SpuAttributeHelp()
{
    return kAttributes;
}

} // namespace qor
