// The VALUE kind's row: NEW VALUE makes a value with its ports and timer; the item owns the
// messages of its timer and of its input ports.
#include <cstdint>
#include <span>
#include <string>

#include "base/shell/ShellMessages.h"
#include "base/text/KeywordTables.h"
#include "platform/MessageQueue.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/ValueAttributes.h"
#include "runtime/items/ValueHelp.h"

namespace qor {

namespace {

void ValueAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    GetValueAttribute(host, text, &words, *ItemCast<CShellValue>(&node));
}

void DescribeValue(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    GetValueAttribute(host, text, nullptr, *ItemCast<CShellValue>(&node));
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

} // namespace

SItemKind ValueItemKind()
{
    return {
        .kind = ITEM_VALUE,
        .keyword = L"VALUE",
        .namePrefix = L"V",
        .flags = kItemOwned | kItemOneDataEvent,
        .commands = KeywordTableId::ValueCommands,
        .attributes = KeywordTableId::ValueAttributes,
        .help = L"Works on a VALUE item: its timer and its connections to SPU inputs and outputs.",
        .commandHelp = ValueCommandHelp(),
        .attributeHelp = ValueAttributeHelp(),
        .newHelp = kValueNewHelp,
        .make = &NewValueItem,
        .newOptions = L"iIusgysnvaUSGYSNVA",
        .attribute = &ValueAttribute,
        .describe = &DescribeValue,
        .release = &ReleaseOwnedItem,
        .claimMessage = &ClaimValueMessage,
    };
}

} // namespace qor
