// The command of IP items: "<item> CONNECT|RESET|SEND|RECEIVE|LISTEN|CLOSE ...", on the owning
// shell's thread.
#include "ipc/IpcKinds.h"

#include <memory>
#include <optional>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "ipc/ip/FramedMessage.h"
#include "ipc/ip/ShellIP.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

enum EIpKeyword : int { IP_CONNECT, IP_RESET, IP_SEND, IP_RECEIVE, IP_LISTEN, IP_CLOSE };

// The arguments of one command, handed to the handlers. It holds references and views only, so it
// must not outlive the IpCommand call that builds it.
struct SIpCall {
    CItemHost& shell;
    std::span<tARGV_EX> argv;
    std::span<tARGV_EX> optv;
    CShellIP& ip;

    int argc() const { return static_cast<int>(argv.size()); }
    // Word k counted from 1 (the item name); empty when missing.
    const std::wstring& Word(int k) const
    {
        // Static, because Word returns a reference that has to stay valid for a missing word too.
        static const std::wstring none;
        return k >= 1 && k <= argc() ? argv[static_cast<std::size_t>(k - 1)].text : none;
    }
};

bool ToInteger(const std::wstring& text, int& value)
{
    // Empty text fails before it is evaluated and leaves value as the caller set it; Listen relies
    // on that for a missing port.
    return !text.empty() && EvaluateInteger(text, value);
}

CShellTable* FindTable(CItemHost& shell, const std::wstring& name)
{
    return FindItem<CShellTable>(shell, name);
}

// Holds an item's lock for a scope.
class CItemLock {
public:
    explicit CItemLock(CShellItem& item)
        : m_item(item)
    {
        m_item.Lock();
    }
    ~CItemLock() { m_item.Unlock(); }
    // Not copyable, so that one Unlock answers one Lock.
    CItemLock(const CItemLock&) = delete;
    CItemLock& operator=(const CItemLock&) = delete;

private:
    CShellItem& m_item;
};

void SetProtocolFromOptions(const SIpCall& c)
{
    // Without the option the protocol goes back to tcp, so each CONNECT or LISTEN chooses anew; a
    // change closes the main socket in SetProtocol.
    c.ip.SetProtocol(HasOption(c.optv, L"uU") ? L"udp" : L"tcp");
}

int Connect(const SIpCall& c)
{
    SetProtocolFromOptions(c);
    // The count includes the item name and the keyword. Two words reconnect to the stored address
    // and port; a new target needs both address and port, four words in all.
    if (c.argc() == 2)
        return c.ip.Connect() ? 0 : kNotExecuted;
    if (c.argc() == 3)
        return kTooFewArguments;
    if (c.argc() > 4)
        return kTooManyArguments;
    int port = 0;
    if (!ToInteger(c.Word(4), port))
        return kBadArgument4;
    return c.ip.ConnectTo(c.Word(3), port) ? 0 : kNotExecuted;
}

int Listen(const SIpCall& c)
{
    if (c.argc() < 4)
        return kTooFewArguments;
    SetProtocolFromOptions(c);
    // An empty port word leaves the -1, which SetLocalPort ignores, so a port stored earlier still
    // applies.
    int port = -1;
    ToInteger(c.Word(4), port);
    // A failure comes as an ERROR event, and the command says so too.
    return c.ip.Listen(c.Word(3), port) ? 0 : kNotExecuted;
}

// Builds the IPSEND flags from the options. Frames are the default; "a" gives plain bytes, "o" OSC
// and "u" plain UTF-16, while any other text means frames again. The separate u option adds UTF-16
// to whichever was chosen, so with frames it gives UTF-16 text frames.
int SendFlags(const SIpCall& c)
{
    int flags = IPSEND_FRAMES;
    if (const tARGV_EX* p = FindOption(c.optv, L"pP")) {
        const wchar_t mode = p->text.empty() ? L'\0' : p->text[0];
        flags = mode == L'a' ? 0 : mode == L'o' ? IPSEND_OSC : mode == L'u' ? IPSEND_UTF16 : IPSEND_FRAMES;
    }
    if (HasOption(c.optv, L"mM"))
        flags |= IPSEND_NOTIFY;
    if (HasOption(c.optv, L"uU"))
        flags |= IPSEND_UTF16;
    return flags;
}

int Send(const SIpCall& c)
{
    if (c.argc() < 3)
        return kTooFewArguments;
    // Position of the data word: 3 normally, 4 while listening, because word 3 then names the
    // accepted socket.
    int next = 3;
    std::optional<std::wstring> id;
    if (c.ip.IsListening()) {
        if (!c.ip.HasSocket(c.Word(3)))
            return kUnknownSocketId;
        id = c.Word(3);
        ++next;
    }
    // Points into id, which therefore has to live until the send is done; null tells CShellIP that
    // no socket was named.
    const std::wstring* socketId = id ? &*id : nullptr;
    const int flags = SendFlags(c);
    const std::wstring& name = c.Word(next);
    if (CShellTable* table = FindTable(c.shell, name)) {
        // The table stays locked until Send has read its entries.
        CItemLock hold(*table);
        int field = 0;
        if (c.argc() > next && !ToInteger(c.Word(next + 1), field))
            return kInvalidArgument;
        return c.ip.Send(table, field, flags, socketId) ? 0 : kNotExecuted;
    }
    if (name.empty())
        return kInvalidArgument;
    // A literal: sent from a temporary plain table of one entry.
    CShellTablePtr literal(new CShellTable(&c.shell, 1, 0, 1, 1));
    int entry = 0;
    if (!literal->AppendEntries(&entry, 1)) {
        c.ip.ReportError(L"Send: failed to create table entry", -1);
        return kNotExecuted;
    }
    int code = 0;
    literal->SetEntryFromText(entry, name, code);
    return c.ip.Send(literal.get(), 0, flags, socketId) ? 0 : kNotExecuted;
}

// A new table for the oldest queued message, registered in the shell; null with a code.
CShellTable* MakeReceiveTable(const SIpCall& c, const std::wstring* socketId, int& code)
{
    // Asking for the description fails when the socket is unknown or its queue is empty, so no
    // table is made without a message. The message is only looked at here; CShellIP::Receive takes
    // it later.
    std::wstring description;
    if (!c.ip.DescribeMessage(0, description, socketId)) {
        code = kInvalidArgument;
        return nullptr;
    }
    CIPSocket* socket = c.ip.ChooseSocket(socketId);
    const SIPMessage* message = socket ? socket->GetStream().PeekMessage(0) : nullptr;
    // A numeric frame of 3 columns gets a parameter table with the number fields n0, n1 and n2;
    // any other message gets a single column.
    const bool numeric = message && message->IsFrame() && message->GetType() == kFrameTypeNumeric;
    const int columns = numeric ? std::max(message->GetColumns(), 1) : 1;
    CShellTablePtr table(new CShellTable(&c.shell, columns, numeric ? CShellTable::KIND_PARAMETER : 0, 0, 0));
    if (numeric)
        for (int i = 0; i < columns; ++i)
            table->DefineField(false, nullptr, i, TFIELD_NUMBER, FormatW(L"n%d", i));
    std::wstring name;
    // Until the item is added, the smart pointer owns the table and frees it on the early return.
    if (!c.shell.MakeItemName(nullptr, name, ITEM_TABLE)
        || !c.shell.AddItem(
            name, static_cast<CShellItem*>(table.get()), MakeItemWord(ITEM_TABLE, c.shell.GetDepth()))) {
        code = kNameInUse;
        return nullptr;
    }
    return table.release(); // the item list owns its share now
}

int Receive(const SIpCall& c)
{
    // Cleared first, so that a failed receive does not leave the name or text of an earlier one
    // behind.
    c.shell.SetVariable(L"#ipreceive", L"");
    int next = 3;
    std::optional<std::wstring> id;
    if (c.ip.IsListening()) {
        if (c.argc() > 2) {
            if (!c.ip.HasSocket(c.Word(3)))
                return kUnknownSocketId;
            id = c.Word(3);
            ++next;
        } else {
            // With no socket named, the first accepted one is read. If there is none, id stays
            // empty, ChooseSocket finds nothing and MakeReceiveTable returns kInvalidArgument.
            std::wstring first;
            if (c.ip.GetSocketId(0, first))
                id = first;
        }
    }
    const std::wstring* socketId = id ? &*id : nullptr;

    CShellTable* table = nullptr;
    std::wstring tableName;
    // No target word was given: two words normally, or three while listening, where the third is
    // the socket id.
    if (c.argc() < next) {
        int code = 0;
        table = MakeReceiveTable(c, socketId, code);
        if (!table)
            return code;
        tableName = c.shell.GetItemName(static_cast<CShellItem*>(table));
    } else {
        tableName = c.Word(next);
        table = FindTable(c.shell, tableName);
    }
    if (table) {
        CItemLock hold(*table);
        int field = 0;
        if (c.argc() > next && !ToInteger(c.Word(next + 1), field)) {
            // A bad field number clears the table as well, so old entries cannot pass for received
            // data.
            table->TagEntries(-1);
            return kBadArgument4;
        }
        // The last argument asks for the table to be emptied even when nothing could be received.
        if (!c.ip.Receive(table, field, socketId, true))
            return kNotExecuted;
        c.shell.SetVariable(L"#ipreceive", tableName);
        return 0;
    }
    if (tableName == L"*" || tableName.empty())
        return kInvalidArgument;
    // A variable receives the message's text; the text is data, never expanded.
    CShellTablePtr temporary(new CShellTable(&c.shell, 1, 0, 1, 1));
    c.ip.Receive(temporary.get(), 0, socketId);
    std::wstring text;
    int entry = 0;
    // The result of the receive is not tested: without an entry to map, text stays empty and the
    // variable is set to that, while the command still returns 0.
    if (temporary->MapIndex(entry, 0))
        temporary->GetText(entry, 0, text);
    c.shell.SetVariable(tableName, text);
    c.shell.SetVariable(L"#ipreceive", text);
    return 0;
}

// Serves both RESET and CLOSE, which therefore behave alike.
int CloseSockets(const SIpCall& c)
{
    c.ip.CloseAll();
    return 0;
}

using IpHandler = int (*)(const SIpCall& c);

// By keyword index: CONNECT RESET SEND RECEIVE LISTEN CLOSE.
constexpr IpHandler kIpHandlers[] = { &Connect, &CloseSockets, &Send, &Receive, &Listen, &CloseSockets };

} // namespace

int IpCommand(CItemHost& shell, std::span<tARGV_EX> argv, std::span<tARGV_EX> optv, CShellIP& ip)
{
    if (argv.size() < 2)
        return kTooFewArguments;
    const std::wstring& word = argv[1].text;
    if (word.empty() || word[0] == L'*')
        return kInvalidArgument;
    // The index found is used directly on kIpHandlers, so the keyword table and that array must
    // keep the same order. The range test below also covers a keyword that has no handler.
    const int keyword = GetKeywordTable(KeywordTableId::IpCommands).Find(word);
    if (keyword < 0 || keyword >= static_cast<int>(std::size(kIpHandlers)))
        return kInvalidArgument;
    return kIpHandlers[keyword](SIpCall { shell, argv, optv, ip });
}

} // namespace qor
