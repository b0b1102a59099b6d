// The rows of TABLE, FILE, VALUE, SPU, INSTANCE and number items. Their item commands and
// attribute queries run the interpreter's own code and so are reached through the shell; what
// needs only the item list (most makers, the releases) is defined beside the items.
#include "interp/commands/CoreItemKinds.h"

#include <memory>
#include <span>
#include <string>

#include "base/ErrorCodes.h"
#include "base/KeywordTables.h"
#include "base/ShellMessages.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/MessageQueue.h"
#include "platform/Sync.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/SpuItem.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// The shell whose item a row's function serves.
CShell& ShellOf(CItemHost& host)
{
    return *host.GetOwnerShell();
}

// ---- TABLE --------------------------------------------------------------------------------

int TableItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return TableCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellTable>(call.node));
}

void TableAttribute(CItemHost& host, std::wstring& text, Words words, const SIdNode& node)
{
    ShellOf(host).GetTableAttribute(text, &words, *ItemCast<CShellTable>(&node));
}

void DescribeTable(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    ShellOf(host).GetTableAttribute(text, nullptr, *ItemCast<CShellTable>(&node));
}

// ---- FILE ---------------------------------------------------------------------------------

int FileItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return FileCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellFile>(call.node));
}

void FileAttribute(CItemHost& host, std::wstring& text, Words words, const SIdNode& node)
{
    ShellOf(host).GetFileAttribute(text, &words, *ItemCast<CShellFile>(&node));
}

void DescribeFile(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    ShellOf(host).GetFileAttribute(text, nullptr, *ItemCast<CShellFile>(&node));
}

// An XML document's attributes, or a binary data file's.
void AppendFileNames(const SIdNode& node, std::wstring& text)
{
    const CShellFile& file = *ItemCast<CShellFile>(&node);
    if (file.IsKind(CShellFile::KIND_XML))
        GetKeywordTable(KeywordTableId::XmlAttributes).AppendOptionText(text, L'!');
    else if (file.IsKind(CShellFile::KIND_GDX))
        GetKeywordTable(KeywordTableId::BinaryFileAttributes).AppendOptionText(text, L'!');
}

// ---- VALUE --------------------------------------------------------------------------------

int ValueItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return ValueCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellValue>(call.node));
}

void ValueAttribute(CItemHost& host, std::wstring& text, Words words, const SIdNode& node)
{
    ShellOf(host).GetValueAttribute(text, &words, *ItemCast<CShellValue>(&node));
}

void DescribeValue(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    ShellOf(host).GetValueAttribute(text, nullptr, *ItemCast<CShellValue>(&node));
}

// A VALUE item's refresh timer becomes its TIMER event; the data of its input ports are its
// own.
bool ClaimValueMessage(SIdNode& node, Message& msg)
{
    auto& value = *ItemCast<CShellValue>(&node);
    if (msg.message == WM_TIMER) {
        if (!value.OnTimer(static_cast<std::uint32_t>(msg.wParam)))
            return false;
        msg.message = UWM_SHELL_TIMER;
        msg.lParam = ItemSenderKey(&value);
        msg.wParam = value.GetElapsed(true);
        return true;
    }
    if (!value.OnPortMessage(reinterpret_cast<const void*>(msg.lParam), msg.message, msg.wParam))
        return false;
    msg.lParam = ItemSenderKey(&value);
    return true;
}

// ---- SPU ----------------------------------------------------------------------------------

// Argument 3 names the definition, the words after it connect the inputs; option N makes the
// unit without a thread. The definitions are read under the environment's lock.
SItemMade NewSpu(const SItemNewCall& c)
{
    if (c.argc() < 4)
        return { nullptr, kTooFewArguments };
    CShell& shell = ShellOf(c.host);
    CShellEnv* env = shell.GetEnv();
    std::unique_ptr<CriticalSectionLock> hold;
    if (env)
        hold = std::make_unique<CriticalSectionLock>(env->GetLock());
    const std::span<const tARGV_EX> words(c.argv);
    int code = 0;
    const CMacroFrame* frame = shell.GetCurrentFrame();
    std::unique_ptr<CSPUnit> unit = CSPUnit::Create(c.Arg(3), c.itemName, words.subspan(3),
        frame ? frame->GetCode() : nullptr, &shell, c.Has(L"nN"), code);
    if (!unit)
        return { nullptr, code };
    return { .object = unit.release(), .discard = &DeleteItemObject };
}

int SpuItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return SpuCommand(ShellOf(host), call.argv, call.optv, ItemCast<CSPUnit>(call.node));
}

void SpuAttribute(CItemHost& host, std::wstring& text, Words words, const SIdNode& node)
{
    ShellOf(host).GetSpuAttribute(text, &words, *ItemCast<CSPUnit>(&node));
}

void DescribeSpu(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    ShellOf(host).GetSpuAttribute(text, nullptr, *ItemCast<CSPUnit>(&node));
}

// ---- INSTANCE -----------------------------------------------------------------------------

// Argument 3 names the class, a section loaded in the environment.
SItemMade NewInstance(const SItemNewCall& c)
{
    if (c.argc() < 3)
        return { nullptr, kTooFewArguments };
    CShell& shell = ShellOf(c.host);
    CShellEnv* env = shell.GetEnv();
    if (!env)
        return { nullptr, kNoSuchClass };
    CriticalSectionLock hold(env->GetLock());
    CCodeItem* code = env->FindMacroCode(c.Arg(3));
    if (!code)
        return { nullptr, kNoSuchClass };
    auto* cls = dynamic_cast<CMacroCode*>(code);
    if (!cls || !cls->IsClass())
        return { nullptr, kNotAClass };
    return { new CShellInstance(&shell, cls), 0 };
}

int InstanceItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return ShellOf(host).InstanceCommand(call.argv, call.optv, ItemCast<CShellInstance>(call.node));
}

void InstanceAttribute(CItemHost& host, std::wstring& text, Words words, const SIdNode& node)
{
    ShellOf(host).GetInstanceAttribute(text, &words, *ItemCast<CShellInstance>(&node));
}

void DescribeInstance(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    ShellOf(host).GetInstanceAttribute(text, nullptr, *ItemCast<CShellInstance>(&node));
}

// The instance's members.
void AppendInstanceNames(const SIdNode& node, std::wstring& text)
{
    ItemCast<CShellInstance>(&node)->GetMembers().ListNames(text, L'&');
}

// Frames running member functions of the instance forget it; the shell lets go of its share.
int ReleaseInstance(CItemHost& host, SIdNode* node)
{
    CShellInstance* instance = ItemCast<CShellInstance>(node);
    host.RemoveItemNode(node);
    if (!instance)
        return 0;
    instance->Lock();
    ShellOf(host).ForgetInstance(instance);
    instance->Unlock();
    instance->ReleaseShare();
    return 0;
}

} // namespace

bool RegisterCoreItemKinds(CItemKindRegistry& registry)
{
    // Number items have no keyword of NEW, no command and no attributes: only their release.
    const SItemKind rows[] = {
        {
            .kind = ITEM_TABLE,
            .keyword = L"TABLE",
            .namePrefix = L"T",
            .flags = kItemShared | kItemShareable,
            .commands = KeywordTableId::TableCommands,
            .attributes = KeywordTableId::TableAttributes,
            .help = L"Works on a TABLE item: its fields and their formats, sorting, searching, copies, "
                    L"locks and the clipboard.",
            .make = &NewTableItem,
            .newOptions = L"usgliedpcatrnxUSGLIEDPCATRNX",
            .command = &TableItemCommand,
            .attribute = &TableAttribute,
            .describe = &DescribeTable,
            .release = &ReleaseSharedItem,
        },
        {
            .kind = ITEM_FILE,
            .keyword = L"FILE",
            .namePrefix = L"F",
            .flags = kItemShared | kItemShareable,
            .commands = KeywordTableId::FileCommands,
            .attributes = KeywordTableId::FileAttributes,
            .help = L"Works on a FILE item: files and folders, section and binary files, and the elements "
                    L"of an XML document.",
            .make = &NewFileItem,
            .newOptions = L"iIusgfltrwacbdysdxepUSGFLTRWACBDYSDXEP8",
            .command = &FileItemCommand,
            .attribute = &FileAttribute,
            .describe = &DescribeFile,
            .release = &ReleaseSharedItem,
            .appendNames = &AppendFileNames,
        },
        {
            .kind = ITEM_VALUE,
            .keyword = L"VALUE",
            .namePrefix = L"V",
            .flags = kItemOwned | kItemOneDataEvent,
            .commands = KeywordTableId::ValueCommands,
            .attributes = KeywordTableId::ValueAttributes,
            .help = L"Works on a VALUE item: its timer and its connections to SPU inputs and outputs.",
            .make = &NewValueItem,
            .newOptions = L"iIusgysnvaUSGYSNVA",
            .command = &ValueItemCommand,
            .attribute = &ValueAttribute,
            .describe = &DescribeValue,
            .release = &ReleaseOwnedItem,
            .claimMessage = &ClaimValueMessage,
        },
        {
            .kind = ITEM_SPU,
            .keyword = L"SPU",
            .namePrefix = L"S",
            .flags = kItemOwned,
            .commands = KeywordTableId::SpuCommands,
            .attributes = KeywordTableId::SpuAttributes,
            .help = L"Runs an SPU item: starts its run, stops it, or ends its thread.",
            .make = &NewSpu,
            .newOptions = L"iIusgndUSGND",
            .command = &SpuItemCommand,
            .attribute = &SpuAttribute,
            .describe = &DescribeSpu,
            .release = &ReleaseSpuItem,
        },
        {
            .kind = ITEM_INSTANCE,
            .keyword = L"INSTANCE",
            .namePrefix = L"I",
            .flags = kItemShared | kItemShareable | kItemRunsAsCommand,
            .commands = KeywordTableId::InstanceCommands,
            .attributes = KeywordTableId::InstanceAttributes,
            .help = L"Locks or unlocks an INSTANCE item of a class.",
            .make = &NewInstance,
            .newOptions = L"iIusgUSG",
            .command = &InstanceItemCommand,
            .attribute = &InstanceAttribute,
            .describe = &DescribeInstance,
            .release = &ReleaseInstance,
            .appendNames = &AppendInstanceNames,
        },
        {
            .kind = ITEM_NUMBER,
            .namePrefix = L"N",
            .flags = kItemOwned,
            .release = &ReleaseOwnedItem,
        },
    };
    bool all = true;
    for (const SItemKind& row : rows)
        all = registry.Add(row) && all;
    return all;
}

} // namespace qor
