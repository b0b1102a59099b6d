/*
 * Supplies the fixed help text of the INSTANCE kind: two word tables reached through functions
 * that return views of them, and one argument help record reached by its own name.
 * InstanceItemKind places the views and the record in the kind's row. Nothing here takes part in
 * running NEW, a command or a query, so a change in what those accept or answer has to be carried
 * over into these texts by hand.
 */
#include "runtime/items/InstanceHelp.h"

#include <array>

namespace qor {

namespace {

// clang-format off
// In the order of the INSTANCE command keywords.
constexpr std::array<SWordHelp, 2> kCommands = { {
    { L"LOCK", L"Locks the instance, waiting for it or for a time.",
      { L"i LOCK [timeout] /S",
        L"timeout[ms]: the longest wait; below 1 or no number: 10; missing: waits without limit\n"
        L"/S: a refusal is a warning",
        L"348: the lock was held elsewhere for the whole wait" } },
    { L"UNLOCK", L"Releases one level of the instance's lock.",
      { L"i UNLOCK", nullptr, nullptr } },
} };

// In the order of the INSTANCE attribute keywords. Another word gives the member variable
// it names.
constexpr std::array<SWordHelp, 12> kAttributes = { {
    { L"CLASS", L"The name of the instance's class.", { L"i[!CLASS]", nullptr, nullptr } },
    { L"PARENT", L"The name of the class's parent class; empty when it has none.",
      { L"i[!PARENT]", nullptr, nullptr } },
    { L"VARIABLE", L"The value of a member variable.",
      { L"i[!VARIABLE,name]", L"name: the member variable, with or without a leading &", nullptr } },
    { L"SHELL", L"The shell that owns the instance, as X and eight hex digits.", { L"i[!SHELL]", nullptr, nullptr } },
    { L"BASE", L"The name of the base class (the last of the parent chain), or whether a class is in the chain.",
      { L"i[!BASE,class]", L"class: gives 1 when the class or one of its parents has this name, else 0", nullptr } },
    { L"USERS", L"The share count of the instance (its items and other holders).", { L"i[!USERS]", nullptr, nullptr } },
    { L"MEMBERSCOPE", L"The visibility of a member label: public, protected or private.",
      { L"i[!MEMBERSCOPE,label]", L"label: the member label, looked up from the class through its parents", nullptr } },
    { L"REFLECTION", L"The member labels of the class chain in lower case, each followed by a blank.",
      { L"i[!REFLECTION,scope,naming,visibility]",
        L"scope=ALL: which classes count {ALL: all; OWN: the class; INHERITED: the parents; "
        L"TRULYINHERITED: the parents' labels the class does not define; "
        L"OVERLOADED: the class's labels that a parent defines too}\n"
        L"naming=NOPREFIX: whether the visibility prefix is shown {PREFIXED: shown; SCOPED: shown; "
        L"NOPREFIX: not shown; UNPREFIXED: not shown}\n"
        L"visibility=ALL: which labels {PUBLIC; PROTECTED; PRIVATE; ALL}",
        nullptr } },
    { L"INSTANCEOF", L"1 when the class or one of its parents has the name, else 0.",
      { L"i[!INSTANCEOF,class]", L"class: the class name", nullptr } },
    { L"IS_A", L"1 when the class of another INSTANCE item is in this instance's class chain, else 0.",
      { L"i[!IS_A,item]", L"item: the other INSTANCE item", nullptr } },
    { L"INSTANCE_OF", L"The same as INSTANCEOF.",
      { L"i[!INSTANCE_OF,class]", L"class: the class name", nullptr } },
    { L"ISA", L"The same as IS_A.", { L"i[!ISA,item]", L"item: the other INSTANCE item", nullptr } },
} };
// clang-format on

} // namespace

// The extern declaration in InstanceHelp.h gives this constant its external linkage; a const at
// namespace scope would otherwise be private to this file. The refusals listed last follow the
// order in which NewInstance tests for them. It returns them without SItemNewCall::Soft, which is
// why /I leaves them errors. Case matters in the option letters: /u and /U do different things.
const SArgumentHelp kInstanceNewHelp = {
    L"NEW INSTANCE name class",
    L"class: the name of a loaded section declared as a class\n"
    L"/I: soft: accepted; the maker's refusals stay errors\n"
    L"/u: the item is protected: DELETE refuses it\n"
    L"/U: the items that exist now are guarded until this item goes\n"
    L"/S: accepted; no effect\n"
    L"/G: the item is temporary: it goes when the macro that made it ends",
    L"2: no class\n"
    L"312: no section of that name\n"
    L"466: the section is no class",
};

// The returned span points into static storage, so a row may keep it for the life of the program
// without owning anything.
std::span<const SWordHelp> InstanceCommandHelp()
{
    // The span takes its length from the array type, here 2. A third entry needs the array's size
    // raised as well; a size larger than the list would compile and add entries without texts.
    return kCommands;
}

// Synonyms have entries of their own, because each spelling is a separate keyword with its own
// place: INSTANCEOF is at index 8 and INSTANCE_OF at 10.
std::span<const SWordHelp> InstanceAttributeHelp()
{
    return kAttributes;
}

} // namespace qor
