// The shell's message pump: item routing of thread messages, the event texts that the
// messages become, the event queue and its hand-over to "#MSG".
#include <chrono>

#include "base/shell/RestEvent.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeyNames.h"
#include "base/text/ToolBarTexts.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEvents.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ItemKind.h"

namespace qor {

namespace {

// A Ctrl+D or Ctrl+B press counts as the second of a pair within this time.
constexpr std::int64_t kDebugKeyPairMs = 2000;

// What an event of the debugger's own windows leaves in the queue instead of its text.
constexpr const wchar_t* kDebuggerEventText = L"DEBUGMSG";

// Events whose data is a text rather than a number.
constexpr std::uint32_t kTextEvents[] = {
    UWM_SHELL_VALUE,
    UWM_SHELL_CELLEDITED,
    UWM_SHELL_CELLCANCELLED,
    UWM_SHELL_CELLEDITEDBACKTAB,
    UWM_SHELL_CELLEDITEDTAB,
    UWM_SHELL_DATASETLOADED,
    UWM_SHELL_SELECTIONCHANGED,
    UWM_SHELL_SELECTIONACTIVATED,
    UWM_SHELL_SELECTIONDEACTIVATED,
};

// A linear scan over the fixed list. The answer decides whether an item event ends in the text
// from its payload or in the number from wParam.
bool IsTextEvent(std::uint32_t message)
{
    for (std::uint32_t m : kTextEvents) {
        if (m == message)
            return true;
    }
    return false;
}

// "X%.08lX" of a shell identity or a sender key (32 bits, as shells name themselves).
std::wstring ShellText(LPARAM key)
{
    // The cast to 32 bits comes first, so a 64-bit key loses its upper half and the text always
    // has eight hex digits: a key of 0x1A2B gives "X00001A2B".
    return FormatW(L"X%.08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(key)));
}

// The text that came with a message, or the empty text.
std::wstring PayloadText(const Message& msg)
{
    // The result is a copy, so it stays valid after the message and its payload are gone. A
    // missing payload reads the same as an empty text.
    const std::wstring* text = msg.PayloadAs<std::wstring>();
    return text ? *text : std::wstring();
}

// Messages that an item sender answers: the events and the items' private messages.
bool IsItemMessage(std::uint32_t message)
{
    // Both tests are closed ranges, so they rely on the message numbers between the named ends all
    // belonging to the same group.
    return (message >= UWM_SHELL_EXIT && message <= UWM_SHELL_RESTEXCEPTION)
        || (message >= UWM_ITEM_PRIVATE_FIRST && message <= UWM_ITEM_PRIVATE_LAST);
}

const wchar_t* NodeName(const SIdNode* node)
{
    // The name goes into "%s" formats, which need a real pointer, so a node without a name yields
    // the empty text.
    return node->name ? node->name : L"";
}

// The steady clock doesn't jump when the system time is changed. Its values mean something only
// when compared with each other, as the key pair deadline does.
std::int64_t ClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Pumping

std::uint32_t CShell::PumpMessage(Message& msg, bool wait)
{
    // The loop goes on until a message lies in the shell's event range after routing. It returns 0
    // only without wait, when the queue has nothing more to give.
    MessageQueue& queue = m_thread->Queue();
    for (;;) {
        // Each round starts from an empty message, so nothing of a dropped one, such as its
        // payload, is carried into the next.
        msg = Message {};
        if (wait) {
            // When Get fails there is nothing more to wait for, so the caller is told to exit. The
            // polling branch turns WM_QUIT into the same exit, and callers need to know just one
            // ending.
            if (!queue.Get(msg)) {
                msg.message = UWM_SHELL_EXIT;
                return UWM_SHELL_EXIT;
            }
        } else {
            if (!queue.Peek(msg))
                return 0;
            if (msg.message == WM_QUIT) {
                msg.message = UWM_SHELL_EXIT;
                return UWM_SHELL_EXIT;
            }
        }
        // Routing has to come before the range test because the item receives the message by
        // reference and may change it. A timer tick, for example, can leave here as an event of
        // its item, and the test must see the new number.
        RouteItemMessage(msg);
        if (msg.message >= UWM_SHELL_EXIT && msg.message <= UWM_SHELL_RESTEXCEPTION)
            return msg.message;
        // Anything else has no meaning for a shell thread and is dropped.
    }
}

SIdNode* CShell::FindSenderNode(LPARAM key) const
{
    // The key is taken as the address of an item object and looked up among the shell's nodes.
    // Zero means no sender, and callers must be ready for null in that case.
    return key ? FindItemNodeOf(reinterpret_cast<const CItemObject*>(key)) : nullptr;
}

void CShell::RouteItemMessage(Message& msg)
{
    switch (msg.message) {
    case WM_TIMER:
    case UWM_INPUT_TRANSFER:
    case UWM_INPUT_DATA:
        // A refresh timer's tick or an input port's data: the item that owns it (its kind's
        // row says) becomes the sender.
        for (SIdNode* node = NextItemOfKind(nullptr, ITEM_ANY); node; node = NextItemOfKind(node, ITEM_ANY)) {
            // The first item whose kind accepts the message ends the search, so at most one item
            // becomes the sender. Nodes without data are passed over before the kind's function is
            // called.
            const SItemKind* row = FindItemKind(ItemKindOf(node->value));
            if (row && row->claimMessage && node->data && row->claimMessage(*node, msg))
                break;
        }
        break;
    default:
        // A message from one of the shell's items: the item answers it first (a private
        // message of the item only there).
        if (msg.lParam != 0 && IsItemMessage(msg.message)) {
            // The item may rewrite the message here, and whatever it leaves is what the callers go
            // on to test and turn into a text.
            if (CShellItem* item = ShellItemCast(FindSenderNode(msg.lParam)))
                item->OnItemMessage(msg);
        }
        break;
    }
}

std::uint32_t CShell::WaitMessageCommand(bool wait)
{
    Message msg;
    // Zero comes back only from a poll that found nothing. A message that makes no text still
    // returns its number, so a non-zero result doesn't mean that an event was queued.
    const std::uint32_t message = PumpMessage(msg, wait);
    if (message == 0)
        return 0;
    // Making the text can do more than format: an exit message sets the state to stopping here,
    // and a trace message enters debug mode.
    const std::wstring text = MakeEventText(msg);
    if (!text.empty())
        QueueEventText(text);
    // The message's payload is freed here, whether or not a text was made.
    return message;
}

void CShell::TakeQueuedMessage()
{
    // One message may produce no text, so the wait repeats until a text is queued or the state
    // changes. An exit produces no text either, but it stores SHELL_STOPPING, and that ends the
    // loop.
    while (m_state.load() == SHELL_MSG_WAIT && m_events.IsEmpty())
        WaitMessageCommand(true);
    // The state is read again because the wait may have changed it. A stopping shell skips the
    // block and leaves "#MSG" as it was; a poll with an empty queue sets it to the empty text.
    const int state = m_state.load();
    if (state == SHELL_MSG_WAIT || state == SHELL_MSG_POLL) {
        if (SIdNode* oldest = m_events.GetHead()) {
            // The text is copied before the node is removed, since the name belongs to the node.
            const std::wstring text(oldest->Name());
            m_events.Remove(oldest);
            SetVariable(L"#MSG", text);
        } else {
            SetVariable(L"#MSG", L"");
        }
    }
    // Waiting or polling ends here and the script runs on, but a stop request must survive, or the
    // shell would miss its exit.
    if (m_state.load() != SHELL_STOPPING)
        m_state.store(SHELL_RUNNING);
}

void CShell::DeliverInputData(CSPIn* input)
{
    // The message is built in place and never passes through the thread's queue. The port's
    // address stands in lParam, as for any item sender, and there is no payload.
    Message msg { UWM_INPUT_DATA, 1, reinterpret_cast<LPARAM>(input), nullptr };
    RouteItemMessage(msg);
    // A message number of zero after routing means that nothing is left to report, so no text is
    // made.
    if (msg.message == 0)
        return;
    const std::wstring text = MakeEventText(msg);
    if (!text.empty())
        QueueEventText(text);
}

void CShell::QueueEventText(std::wstring_view text)
{
    // A view need not end in a null character, but Add takes a C string, hence the copy. The text
    // is stored as the node's name, with no data and a zero word.
    const std::wstring copy(text);
    m_events.Add(copy.c_str(), nullptr, 0);
}

std::vector<std::wstring> CShell::TakeQueuedEventTexts()
{
    std::vector<std::wstring> texts;
    // Texts are taken from the head, oldest first, and the queue is empty afterwards.
    while (SIdNode* oldest = m_events.GetHead()) {
        texts.emplace_back(oldest->Name());
        m_events.Remove(oldest);
    }
    return texts;
}

void CShell::PutBackQueuedEventTexts(const std::vector<std::wstring>& texts)
{
    if (texts.empty())
        return;
    // Texts that arrived in the meantime are taken out first and added again last. With A and B to
    // put back and C already queued, the queue ends as A, B, C.
    const std::vector<std::wstring> later = TakeQueuedEventTexts();
    for (const std::wstring& text : texts)
        QueueEventText(text);
    for (const std::wstring& text : later)
        QueueEventText(text);
}

void CShell::RemoveQueuedText(std::wstring_view text)
{
    SIdNode* node = m_events.GetHead();
    while (node) {
        // The successor is read before the node can be removed. The walk goes on after a match, so
        // every equal text is removed.
        SIdNode* next = node->next;
        if (node->Name() == text)
            m_events.Remove(node);
        node = next;
    }
}

// ---------------------------------------------------------------------------------------
// Event texts

const CShell::SEventRule CShell::kEventRules[] = {
    { UWM_SHELL_EXIT, &CShell::MakeExitEvent },
    { UWM_SHELL_RUN, &CShell::MakeRunEvent },
    { UWM_UNIT_INFO, &CShell::MakeUnitInfoEvent },
    { UWM_SHELL_TRACE, &CShell::MakeTraceEvent },
    { UWM_SHELL_DROPFILE, &CShell::MakeDropFileEvent },
    { UWM_SHELL_DDECONVDISCONNECTED, &CShell::MakeSenderItemEvent },
    { UWM_SHELL_DDEADVISEDATA, &CShell::MakeSenderItemEvent },
    { UWM_SHELL_ACCEPTED, &CShell::MakeIpEvent },
    { UWM_SHELL_CLOSED, &CShell::MakeIpEvent },
    { UWM_SHELL_CONNECTED, &CShell::MakeIpEvent },
    { UWM_SHELL_READYTOSEND, &CShell::MakeIpEvent },
    { UWM_SHELL_RECEIVED, &CShell::MakeIpEvent },
    { UWM_SHELL_SENT, &CShell::MakeIpEvent },
    { UWM_SHELL_ERROR, &CShell::MakeIpEvent },
    { UWM_SHELL_RESTRESULT, &CShell::MakeRestEvent },
    { UWM_SHELL_RESTEXCEPTION, &CShell::MakeRestEvent },
};

std::wstring CShell::MakeEventText(Message& msg)
{
    // The rules come first, so a message with its own maker never reaches the general forms below,
    // even when its lParam is zero. Without a rule, a zero lParam means the main program, and
    // anything else is an item's event.
    for (const SEventRule& rule : kEventRules) {
        if (rule.message == msg.message)
            return (this->*rule.make)(msg);
    }
    if (msg.lParam == 0)
        return FormatW(L"MAIN MAIN %s %d", GetShellEventName(msg.message), static_cast<int>(msg.wParam));
    std::wstring text = MakeItemEventText(msg);
    if (m_debug && !text.empty() && text != kDebuggerEventText) {
        // The watch is told of the item that lParam names, even when the text was made in the name
        // of an owner that eventSender supplied.
        if (const SIdNode* sender = FindSenderNode(msg.lParam))
            m_debug->OnItemAccess(*sender, kWatchEvent, &text);
    }
    return text;
}

std::wstring CShell::MakeExitEvent(Message&)
{
    // This store is the exit's whole effect. The empty text keeps it out of the event queue, and
    // the wait in TakeQueuedMessage ends because the state has changed.
    m_state.store(SHELL_STOPPING);
    return {};
}

std::wstring CShell::MakeRunEvent(Message& msg)
{
    const std::wstring* text = msg.PayloadAs<std::wstring>();
    if (m_state.load() >= SHELL_STOPPING || !text)
        return {};
    return FormatW(L"SHELL %s RUN %s", ShellText(msg.lParam).c_str(), text->c_str());
}

std::wstring CShell::MakeUnitInfoEvent(Message& msg)
{
    const SIdNode* sender = FindSenderNode(msg.lParam);
    const std::wstring* text = msg.PayloadAs<std::wstring>();
    if (!sender || ItemKindOf(sender->value) != ITEM_SPU || !text)
        return {};
    return FormatW(L"SPU %s INFO %s", NodeName(sender), text->c_str());
}

std::wstring CShell::MakeTraceEvent(Message& msg)
{
    if (m_state.load() >= SHELL_STOPPING)
        return {};
    const std::wstring text = FormatW(L"SHELL %s DEBUG", ShellText(msg.lParam).c_str());
    // The text is queued here, not returned, so that it is already in the queue when debug mode
    // starts. The empty result then keeps the caller from queueing it twice.
    QueueEventText(text);
    const std::wstring message = FormatW(L"Trace-Message \"%s\" received -> enter debug mode", text.c_str());
    // A non-zero wParam asks for a break. The statement interpreter sets a return code only from 0
    // upwards, so -1 leaves the script's code alone.
    EnterDebugMode(msg.wParam != 0, &message, -1);
    return {};
}

std::wstring CShell::MakeDropFileEvent(Message& msg)
{
    auto* table = msg.PayloadAs<CItemShare>();
    if (!table || !table->Get())
        return {};
    std::wstring name;
    if (!MakeItemName(nullptr, name, ITEM_TABLE)
        || !AddItem(name, table->Get(), MakeItemWord(ITEM_TABLE, m_depth)))
        return {};
    // This must come only after AddItem has succeeded. On the earlier returns the share stays with
    // the payload; released too soon, the table would have no owner.
    table->Release(); // the item list owns the table's share now
    if (const SIdNode* sender = FindSenderNode(msg.lParam)) {
        return FormatW(L"%s %s DROPFILE %s", GetItemKindName(ItemKindOf(sender->value)).c_str(),
            NodeName(sender), name.c_str());
    }
    return FormatW(L"MAIN MAIN DROPFILE %s", name.c_str());
}

std::wstring CShell::MakeSenderItemEvent(Message& msg)
{
    const SIdNode* sender = FindSenderNode(msg.lParam);
    const CShellItem* item = ShellItemCast(sender);
    return item ? item->MakeEventText(NodeName(sender), msg) : std::wstring();
}

std::wstring CShell::MakeIpEvent(Message& msg)
{
    const SIdNode* sender = FindSenderNode(msg.lParam);
    if (!sender)
        return {};
    return FormatW(
        L"IP %s %s %s", NodeName(sender), GetShellEventName(msg.message), PayloadText(msg).c_str());
}

std::wstring CShell::MakeRestEvent(Message& msg)
{
    const auto* texts = msg.PayloadAs<SRestEventTexts>();
    // Without a payload both texts are empty, but the event is still reported with the shell's
    // name and the event's name.
    const std::wstring tag = texts ? texts->tag : std::wstring();
    const std::wstring result = texts ? texts->result : std::wstring();
    return FormatW(
        L"SHELL %s %s %s %s", GetName().c_str(), GetShellEventName(msg.message), tag.c_str(), result.c_str());
}

std::wstring CShell::MakeItemEventText(Message& msg)
{
    SIdNode* sender = FindSenderNode(msg.lParam);
    if (!sender)
        return {};
    // Events of an item may belong to another (a window that hosts a script dialog: the
    // dialog's item).
    if (const SItemKind* row = FindItemKind(ItemKindOf(sender->value)); row && row->eventSender) {
        // A null owner leaves the sender as it is. The kind is read only after this step, so the
        // text carries the owner's kind and name together.
        if (SIdNode* owner = row->eventSender(*this, *sender))
            sender = owner;
    }
    const int kind = ItemKindOf(sender->value);
    if (kind < ITEM_TABLE || kind > ITEM_DCOM)
        return {};
    // The debugger sees dialog events first. When it takes one, the script's queue gets just the
    // marker text, and MakeEventText doesn't report that marker to the watch.
    if (ItemKindHas(kind, kItemDialogEvents) && m_debug
        && m_debug->OnDialogCommand(*sender, msg.message, msg.wParam))
        return kDebuggerEventText;

    const std::wstring kindName = GetItemKindName(kind);
    const wchar_t* eventName = GetShellEventName(msg.message);
    if (IsTextEvent(msg.message))
        return FormatW(
            L"%s %s %s %s", kindName.c_str(), NodeName(sender), eventName, PayloadText(msg).c_str());

    const WPARAM data = msg.wParam;
    std::wstring text
        = FormatW(L"%s %s %s %d", kindName.c_str(), NodeName(sender), eventName, static_cast<int>(data));
    switch (msg.message) {
    case UWM_SHELL_KEY:
        return MakeKeyEventText(text, sender, data);
    case UWM_SHELL_CHAR:
        // The number is already in the text; the low 16 bits follow it as a character, so 65 gives
        // "65 A".
        text += FormatW(L" %c", static_cast<wchar_t>(data & 0xFFFF));
        break;
    case UWM_SHELL_WHEEL:
        // The upper word is signed, so it goes through int16_t before widening. With data
        // 0xFF880009 the added part is " -120 1 0 1 0": 0xFF88 is -120, and then come bits 3, 2, 0
        // and 1.
        text
            += FormatW(L" %d %d %d %d %d", static_cast<int>(static_cast<std::int16_t>((data >> 16) & 0xFFFF)),
                static_cast<int>((data >> 3) & 1), static_cast<int>((data >> 2) & 1),
                static_cast<int>(data & 1), static_cast<int>((data >> 1) & 1));
        break;
    case UWM_SHELL_TBCOMMAND:
    case UWM_SHELL_TBCHECK:
    case UWM_SHELL_TBUNCHECK:
        text += L' ';
        AppendToolBarCommandName(static_cast<int>(data), text);
        break;
    case UWM_INPUT_DATA:
        // At most one DATA text of an item of such a kind (VALUE) waits in the queue.
        if (ItemKindHas(kind, kItemOneDataEvent))
            RemoveQueuedText(text);
        break;
    default:
        break;
    }
    return text;
}

std::wstring CShell::MakeKeyEventText(const std::wstring& base, SIdNode* sender, WPARAM data)
{
    // The low 16 bits hold the key, bit 16 control and bit 17 shift. So 0x10044 is key 0x44, the
    // letter D, with control held.
    const int key = static_cast<int>(data & 0xFFFF);
    const bool control = (data & 0x10000) != 0;
    const bool shift = (data & 0x20000) != 0;
    if (key == VK_ESCAPE)
        return FormatW(
            L"%s %s %s -1", GetItemKindName(ItemKindOf(sender->value)).c_str(), NodeName(sender), L"CANCEL");

    std::wstring text = base + L' ';
    // The call appends the key's name and also returns the debug command of the combination, or 0
    // for an ordinary key.
    const int command = AppendKeyName(text, key, control, shift);
    // An ordinary key breaks off a pair that was begun. Without a running frame a debug key is
    // delivered to the script as a normal event too.
    if (command == 0 || !GetCurrentFrame()) {
        m_debugKeyCount = 0;
        return text;
    }
    // Ctrl+D and Ctrl+B act only when pressed twice in a row within two seconds.
    const std::int64_t now = ClockMs();
    // The first press only starts the time and is kept from the script by the empty text.
    if (m_debugKeyCount == 0) {
        m_debugKeyCount = 1;
        m_debugKeyDeadline = now + kDebugKeyPairMs;
        return {};
    }
    // The count is cleared before the time is checked, so a late second press is used up and
    // starts no new pair. With a first press at 1000 ms the deadline is 3000: a press at 3000
    // acts, one at 3001 does nothing.
    m_debugKeyCount = 0;
    if (now <= m_debugKeyDeadline)
        ActOnDebugKey(command);
    return {};
}

void CShell::ActOnDebugKey(int command)
{
    if (command == 1) {
        // As with a trace message, the event is queued before debug mode starts.
        QueueEventText(FormatW(L"SHELL %s DEBUG", GetName().c_str()));
        const std::wstring message = L"debug key detected -> enter debug mode";
        EnterDebugMode(true, &message, -1);
        return;
    }
    // Ctrl+B toggles the console display.
    auto* console = FindItem<CSPDisplay>(*this, L"CONDISPLAY");
    int state = WINDOWSTATE_NOWINDOW;
    GetWindowStateIndex(console, state);
    CShellDisplay proxy(console);
    // A hidden console is shown enabled, and one that is visible or in a higher state is hidden.
    // Any other state is left alone.
    if (state == WINDOWSTATE_HIDDEN)
        proxy.Show(WINDOWSTATE_ENABLED, 1);
    else if (state >= WINDOWSTATE_VISIBLE)
        proxy.Show(WINDOWSTATE_HIDDEN, 0);
}

} // namespace qor
