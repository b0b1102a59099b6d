// The INSTANCE kind's row: NEW INSTANCE makes an instance of a class, a section loaded in the
// environment; its members are its own variables.
#include <mutex>
#include <span>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/InstanceAttributes.h"
#include "runtime/items/InstanceHelp.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/ShellItem.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

// Argument 3 names the class.
SItemMade NewInstance(const SItemNewCall& c)
{
    // The count includes the keyword and the item name. NEW INSTANCE a Foo has argc 3, and Arg(3)
    // reads argv[2], "Foo".
    if (c.argc() < 3)
        return { nullptr, kTooFewArguments };
    CriticalSection* lock = c.host.GetEnvironmentLock();
    // A shell without an environment has no sections, so whatever name was given counts as
    // unknown.
    if (!lock)
        return { nullptr, kNoSuchClass };
    // FindMacroCode requires this lock. The guard lasts until the return, so the class test and
    // the construction of the instance also run under it.
    const std::lock_guard<CriticalSection> hold(*lock);
    CCodeItem* code = c.host.FindMacroCode(c.Arg(3));
    if (!code)
        return { nullptr, kNoSuchClass };
    auto* cls = dynamic_cast<CMacroCode*>(code);
    // The cast gives null for a section that is not macro code, so such a section and a macro that
    // is not declared a class get the same code.
    if (!cls || !cls->IsClass())
        return { nullptr, kNotAClass };
    // The new object carries its first share to the caller. No discard is set, since a CShellItem
    // that fails to be registered has that share released instead.
    return { new CShellInstance(&c.host, cls), 0 };
}

void InstanceAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    // The address of words is never null, which is what selects the attribute query;
    // DescribeInstance passes null to get the description.
    GetInstanceAttribute(host, text, &words, *ItemCast<CShellInstance>(&node));
}

void DescribeInstance(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    GetInstanceAttribute(host, text, nullptr, *ItemCast<CShellInstance>(&node));
}

// The instance's members.
void AppendInstanceNames(const SIdNode& node, std::wstring& text)
{
    ItemCast<CShellInstance>(&node)->GetMembers().ListNames(text, L'&');
}

// Frames running member functions of the instance forget it; the shell lets go of its share.
int ReleaseInstance(CItemHost& host, SIdNode* node)
{
    // Fetched first, because RemoveItemNode deletes the node and it must not be read afterwards.
    CShellInstance* instance = ItemCast<CShellInstance>(node);
    host.RemoveItemNode(node);
    if (!instance)
        return 0;
    // Taking the lock waits for whoever still holds the instance before the frames forget it.
    // Unlock has to come before ReleaseShare: the share may be the last one, and the lock goes
    // with the object.
    instance->Lock();
    host.ForgetInstance(instance);
    instance->Unlock();
    instance->ReleaseShare();
    return 0;
}

} // namespace

SItemKind InstanceItemKind()
{
    // The initializers must keep the order of SItemKind's fields. Parts left out keep their null
    // defaults: without readNumbers, for example, ReadItemNumbers answers kAssignmentFailed for an
    // instance.
    return {
        .kind = ITEM_INSTANCE,
        .keyword = L"INSTANCE",
        .namePrefix = L"I",
        .flags = kItemShared | kItemShareable | kItemRunsAsCommand,
        .commands = KeywordTableId::InstanceCommands,
        .attributes = KeywordTableId::InstanceAttributes,
        .help = L"Locks or unlocks an INSTANCE item of a class.",
        .commandHelp = InstanceCommandHelp(),
        .attributeHelp = InstanceAttributeHelp(),
        .newHelp = kInstanceNewHelp,
        .make = &NewInstance,
        .newOptions = L"iIusgUSG",
        .attribute = &InstanceAttribute,
        .describe = &DescribeInstance,
        .release = &ReleaseInstance,
        .appendNames = &AppendInstanceNames,
    };
}

} // namespace qor
