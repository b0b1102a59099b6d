// The rows of the communication kinds. NEW IP makes an item without sockets, NEW DDECONV
// connects to a service's topic, NEW DCOM makes an item whether or not its server was found
// (the failure was shown already).
#include "ipc/IpcKinds.h"

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "ipc/IpcHelp.h"
#include "ipc/dcom/ShellDCOM.h"
#include "ipc/dde/ShellDDEConv.h"
#include "ipc/ip/IPAttributes.h"
#include "ipc/ip/ShellIP.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"

namespace qor {

namespace {

// ---- IP -----------------------------------------------------------------------------------

SItemMade NewIp(const SItemNewCall& c)
{
    // The kind counts as word 1 and the name as word 2, so "IP name 500" has three words and
    // Arg(3) is the timeout.
    if (c.argc() > 3)
        return { nullptr, kTooManyArguments };
    int timeout = 1000;
    // "*" and a missing word keep the 1000; an empty word is refused before it reaches the
    // evaluation.
    if (c.argc() == 3 && c.Arg(3) != L"*" && (c.Arg(3).empty() || !EvaluateInteger(c.Arg(3), timeout)))
        return { nullptr, kBadArgument3 };
    return { new CShellIP(&c.host, timeout), 0 };
}

int IpItemCommand(CItemHost& host, SItemCommandCall& call)
{
    // The cast result is used untested here and in the functions below, so a row's functions must
    // be called with nodes of that row's kind.
    return IpCommand(host, call.argv, call.optv, *ItemCast<CShellIP>(call.node));
}

void IpAttribute(CItemHost&, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    // The pointer is to this function's own parameter and is good during the call only. Its being
    // non-null marks a query, even when the list is empty.
    GetIPAttribute(text, &words, *ItemCast<CShellIP>(&node));
}

void DescribeIp(CItemHost&, std::wstring& text, const SIdNode& node)
{
    // Null words ask for the description instead of an attribute.
    GetIPAttribute(text, nullptr, *ItemCast<CShellIP>(&node));
}

// ---- DDECONV ------------------------------------------------------------------------------

SItemMade NewDdeConversation(const SItemNewCall& c)
{
    // Exactly kind, name, service and topic: three words give too few, five too many.
    if (c.argc() != 4)
        return { nullptr, c.argc() < 4 ? kTooFewArguments : kTooManyArguments };
    // An empty service makes a wild connect: any service that offers the topic.
    if (c.Arg(4).empty())
        return { nullptr, kBadArgument4 };
    // Created after the word checks, so those returns have nothing to release.
    auto* conv = new CShellDDEConv(&c.host);
    if (!conv->Connect(std::wstring(c.Arg(3)), std::wstring(c.Arg(4)))) {
        // The item is shared, so it is given up through its share count and not with delete.
        conv->ReleaseShare();
        return { nullptr, kNotExecuted };
    }
    return { conv, 0 };
}

int DdeConvItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return DdeConvCommand(host, call.argv, call.optv, ItemCast<CShellDDEConv>(call.node));
}

void DdeConvAttribute(
    CItemHost&, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    GetDdeConvAttribute(text, &words, *ItemCast<CShellDDEConv>(&node));
}

void DescribeDdeConv(CItemHost&, std::wstring& text, const SIdNode& node)
{
    // As for IP, null selects the description: service, topic, formats and the number of advise
    // loops.
    GetDdeConvAttribute(text, nullptr, *ItemCast<CShellDDEConv>(&node));
}

// ---- DCOM ---------------------------------------------------------------------------------

SItemMade NewDcom(const SItemNewCall& c)
{
    if (c.argc() != 3)
        return { nullptr, c.argc() < 3 ? kTooFewArguments : kTooManyArguments };
    // The result is 0 whatever became of the server; later sub-commands report the failure.
    return { new CShellDCOM(&c.host, std::wstring(c.Arg(3))), 0 };
}

int DcomItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return DcomCommand(host, call.argv, call.optv, ItemCast<CShellDCOM>(call.node));
}

} // namespace

// Ties each kind's keyword, tables, help and functions together in one row. The commands and
// attributes tables must match the order of the help spans beside them. A field left out keeps its
// default, so DCOM has no attribute or describe function, and DDECONV alone names options for NEW.
bool RegisterIpcItemKinds(CItemKindRegistry& registry)
{
    // DCOM items have no attributes: their queries and descriptions are empty.
    const SItemKind rows[] = {
        {
            .kind = ITEM_IP,
            .keyword = L"IP",
            .namePrefix = L"IP",
            .flags = kItemShared,
            .commands = KeywordTableId::IpCommands,
            .attributes = KeywordTableId::IpAttributes,
            .help = L"Works on an IP item: connecting, listening, sending and receiving framed messages, "
                    L"resetting and closing.",
            .commandHelp = IpCommandHelp(),
            .attributeHelp = IpAttributeHelp(),
            .newHelp = kIpNewHelp,
            .make = &NewIp,
            .command = &IpItemCommand,
            .attribute = &IpAttribute,
            .describe = &DescribeIp,
            .release = &ReleaseSharedItem,
        },
        {
            .kind = ITEM_DDECONV,
            .keyword = L"DDECONV",
            .namePrefix = L"DDE",
            .flags = kItemShared,
            .commands = KeywordTableId::DdeConvCommands,
            .attributes = KeywordTableId::DdeConvAttributes,
            .help = L"Works on a DDE conversation: pokes, requests, advise loops and executes sent to the "
                    L"partner.",
            .commandHelp = DdeConvCommandHelp(),
            .attributeHelp = DdeConvAttributeHelp(),
            .newHelp = kDdeConvNewHelp,
            .make = &NewDdeConversation,
            .newOptions = L"iIusgUSG",
            .command = &DdeConvItemCommand,
            .attribute = &DdeConvAttribute,
            .describe = &DescribeDdeConv,
            .release = &ReleaseSharedItem,
        },
        {
            .kind = ITEM_DCOM,
            .keyword = L"DCOM",
            .namePrefix = L"DCOM",
            .flags = kItemShared,
            .commands = KeywordTableId::DcomCommands,
            .help = L"Drives an automation object through a DCOM item: calls its methods and sets or gets "
                    L"its properties.",
            .commandHelp = DcomCommandHelp(),
            .newHelp = kDcomNewHelp,
            .make = &NewDcom,
            .command = &DcomItemCommand,
            .release = &ReleaseSharedItem,
        },
    };
    bool all = true;
    // Add stands before && on purpose: with the operands swapped, one failed row would keep the
    // rows after it from being registered. A false result therefore means at least one row failed,
    // while the others were still tried.
    for (const SItemKind& row : rows)
        all = registry.Add(row) && all;
    return all;
}

} // namespace qor
