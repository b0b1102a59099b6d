/*
 * Runs one main socket and the sockets accepted for it, and turns shell requests into traffic and
 * events. Connect and Listen open the main socket from the stored addresses and ports; data calls
 * then pick their socket through ChooseSocket, whose answer depends on whether the item is
 * listening. Send builds bytes from a table and passes them down to SendBytes, while Receive takes
 * the oldest message from the socket's stream and decodes it into a table. Incoming notices are
 * routed by socket id, and reported failures are kept as the last error and posted to the owner.
 */
#include "ipc/ip/ShellIP.h"

#include <algorithm>

#include "base/shell/ShellMessages.h"
#include "base/text/TextUtils.h"
#include "ipc/ip/FramedMessage.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

// The timeout is held between 0 and 10000 ms, so 15000 becomes 10000 and -5 becomes 0. The main
// socket is made here, which is why the methods use it without a null test.
CShellIP::CShellIP(CItemOwner* shell, int timeoutMs)
    : CShellItem(shell)
    , m_timeout(std::clamp(timeoutMs, 0, 10000))
    , m_mainSocket(std::make_unique<CIPSocket>(this))
{
}

CShellIP::~CShellIP()
{
    // Closed while the item is still whole, because the main socket was given a pointer to it.
    CloseAll();
}

std::wstring CShellIP::Describe() const
{
    return FormatW(L"CShellIP %p, remote address \"%s\", remote port %u, usage count %d",
        static_cast<const void*>(this), m_remoteAddress.c_str(), static_cast<unsigned>(m_remotePort),
        GetShareCount());
}

void CShellIP::OnShellDeath(CShell* shell)
{
    // No notice may reach a shell that is gone.
    m_mainSocket->GetChannel().Detach();
    // Accepted sockets have channels of their own and need the same cut; the base class runs after
    // all of them are detached.
    for (auto& socket : m_accepted)
        socket->GetChannel().Detach();
    CShellItem::OnShellDeath(shell);
}

void CShellIP::SetProtocol(std::wstring_view protocol)
{
    // An open socket cannot change between stream and datagram, so a different protocol closes the
    // main one. Accepted sockets are not touched here.
    if (!EqualNoCase(protocol, m_protocol))
        m_mainSocket->Close();
    // Anything other than "udp", in whatever case, is stored as "tcp".
    m_protocol = EqualNoCase(protocol, L"udp") ? L"udp" : L"tcp";
}

bool CShellIP::SetRemoteAddress(const std::wstring& text)
{
    // Resolved into a local first, so text that cannot be resolved leaves the stored address as it
    // was.
    std::wstring resolved;
    if (!ResolveAddress(text, resolved))
        return false;
    m_remoteAddress = resolved;
    return true;
}

bool CShellIP::SetLocalAddress(const std::wstring& text)
{
    std::wstring resolved;
    if (!ResolveAddress(text, resolved))
        return false;
    m_localAddress = resolved;
    return true;
}

void CShellIP::SetRemotePort(int port)
{
    // Zero and negative ports are ignored and the former one stays. Connect treats a stored -1 as
    // not specified.
    if (port > 0)
        m_remotePort = port;
}

void CShellIP::SetLocalPort(int port)
{
    if (port > 0)
        m_localPort = port;
}

// Stores the endpoint the system reported, without resolving it again. Connect compares these
// values with the open socket's to see whether it can be kept.
void CShellIP::SetConnectedLocal(const SIPEndpoint& local)
{
    m_localAddress = local.address;
    m_localPort = local.port;
}

// ---- Connection -----------------------------------------------------------------------------

bool CShellIP::ConnectTo(const std::wstring& address, int port)
{
    SetRemoteAddress(address);
    SetRemotePort(port);
    return Connect();
}

bool CShellIP::Connect()
{
    if (m_remoteAddress.empty() || m_remotePort == -1) {
        ReportError(L"Connect: remote ip address and port must be specified", -1);
        return false;
    }
    CIPSocket& socket = *m_mainSocket;
    // An open socket is kept only if both its ends match the stored addresses and ports; then the
    // call succeeds without a new Connected notice. Any difference leads to a close and a fresh
    // connection.
    if (socket.IsOpen()) {
        SIPEndpoint local;
        SIPEndpoint peer;
        if (!socket.GetChannel().GetLocal(local) || !socket.GetChannel().GetPeer(peer)) {
            ReportError(L"Connect: Unknown error getting socket/peer name", -1);
            return false;
        }
        if (local.address == m_localAddress && local.port == m_localPort && peer.address == m_remoteAddress
            && peer.port == m_remotePort)
            return true;
    }
    socket.Close();
    const SIPFailure failure = socket.GetChannel().Connect(IsUdp(), m_remoteAddress, m_remotePort);
    if (failure) {
        ReportSystemError(failure.code, failure.text, L"Connect: Unknown error connecting");
        return false;
    }
    if (IsUdp()) {
        // A datagram socket is connected at once.
        SIPEndpoint local;
        if (socket.GetChannel().GetLocal(local))
            SetConnectedLocal(local);
        // The notice is built here and given straight to the socket, so that UDP passes through
        // the same OnNotice handling as notices that arrive by message.
        SIPNotice ready;
        ready.socketId = socket.GetId();
        ready.kind = EIPNotice::Connected;
        socket.OnNotice(ready);
    }
    return true;
}

bool CShellIP::Listen(const std::wstring& address, int port)
{
    SetLocalAddress(address);
    SetLocalPort(port);
    // For "*" the channel gets an empty bind address, whatever m_localAddress still holds from
    // before.
    const std::wstring bind = address == L"*" ? std::wstring() : m_localAddress;
    CIPSocket& socket = *m_mainSocket;
    if (!socket.IsOpen()) {
        socket.Close();
        const SIPFailure failure
            = socket.GetChannel().Listen(IsUdp(), bind, m_localPort > 0 ? m_localPort : 0);
        if (failure) {
            ReportSystemError(failure.code, failure.text, L"Listen: Unknown error creating socket");
            return false;
        }
    }
    // Reached only with an open socket, so a failed Listen does not switch m_listening on.
    socket.SetListening(true);
    m_listening = true;
    return true;
}

bool CShellIP::CloseAll()
{
    m_mainSocket->Close();
    // The loop closes the accepted sockets but leaves them in m_accepted.
    if (IsListening())
        for (auto& socket : m_accepted)
            socket->Close();
    return true;
}

// ---- Errors and events -----------------------------------------------------------------------

void CShellIP::ReportError(const std::wstring& text, int code)
{
    m_lastError = text;
    m_lastErrorCode = code;
    ReportError();
}

void CShellIP::ReportError()
{
    // The event carries a copy: a later failure may replace the item's text before the shell
    // reads the event.
    PostEvent(UWM_SHELL_ERROR, m_lastError);
}

void CShellIP::ReportSystemError(int code, const std::wstring& systemText, const wchar_t* fallback)
{
    // The system's text is used only with a real code. A code of 5 without text reports the
    // fallback with 5; a code of 0 reports the fallback with -1, so that an error never carries 0.
    if (code != 0 && !systemText.empty())
        ReportError(systemText, code);
    else
        ReportError(fallback, code ? code : -1);
}

void CShellIP::PostEvent(std::uint32_t message, std::wstring data)
{
    // Without an owner there is nobody to tell, and the event is dropped.
    if (CItemOwner* shell = GetOwner())
        shell->PostShellMessage(MakeMessage(message, 0, GetSenderKey(), std::move(data)));
}

void CShellIP::WriteLog(std::wstring_view text)
{
    if (CItemOwner* shell = GetOwner())
        shell->WriteLog(text);
}

void CShellIP::OnSocketNotice(SIPNotice& notice)
{
    // The main socket is tested on its own because FindSocket searches only the accepted ones
    // while listening. A notice whose id matches no socket is ignored.
    if (CIPSocket* socket = EqualNoCase(notice.socketId, m_mainSocket->GetId()) ? m_mainSocket.get()
                                                                                : FindSocket(notice.socketId))
        socket->OnNotice(notice);
}

void CShellIP::OnItemMessage(Message& msg)
{
    if (msg.message != UWM_IP_SOCKET_NOTIFY)
        return;
    // The payload is asked for by type, and a message that does not carry a notice does nothing.
    if (auto* notice = msg.PayloadAs<SIPNotice>())
        OnSocketNotice(*notice);
}

void CShellIP::AddAcceptedSocket(std::unique_ptr<CIPSocket> socket)
{
    // The id is copied before the move, since socket is null once the list has taken it.
    const std::wstring id = socket->GetId();
    m_accepted.push_back(std::move(socket));
    PostEvent(UWM_SHELL_ACCEPTED, id);
}

// ---- Queries -----------------------------------------------------------------------------------

int CShellIP::GetSocketCount() const
{
    // While listening only accepted sockets count, so the result may be 0; otherwise it is 1 for
    // the main socket, open or not.
    return IsListening() ? static_cast<int>(m_accepted.size()) : 1;
}

bool CShellIP::GetSocketId(int index, std::wstring& id) const
{
    if (index < 0 || index >= static_cast<int>(m_accepted.size()))
        return false;
    id = m_accepted[static_cast<std::size_t>(index)]->GetId();
    return true;
}

CIPSocket* CShellIP::FindSocket(const std::wstring& id) const
{
    // The main socket can be found by id only while the item is not listening.
    if (!IsListening())
        return EqualNoCase(id, m_mainSocket->GetId()) ? m_mainSocket.get() : nullptr;
    for (const auto& socket : m_accepted)
        if (EqualNoCase(id, socket->GetId()))
            return socket.get();
    return nullptr;
}

// Picks the socket a call works on. When not listening this is the main socket and the id is not
// even looked at; while listening an id is required, and a missing or unknown one gives null,
// which callers must handle.
CIPSocket* CShellIP::ChooseSocket(const std::wstring* id) const
{
    if (!IsListening())
        return m_mainSocket.get();
    return id ? FindSocket(*id) : nullptr;
}

int CShellIP::GetNMessages(const std::wstring* id)
{
    // Without an id a listening item adds up its sockets: queues of 2 and 3 messages give 5. This
    // has to come before ChooseSocket, which would return null here and cause an error report.
    if (IsListening() && !id) {
        int sum = 0;
        for (const auto& socket : m_accepted)
            sum += static_cast<int>(socket->GetStream().GetMessageCount());
        return sum;
    }
    CIPSocket* socket = ChooseSocket(id);
    if (!socket) {
        ReportError(FormatW(L"GetNMessages: the socket id '%s' does not exist", id ? id->c_str() : L""), -1);
        return 0;
    }
    return static_cast<int>(socket->GetStream().GetMessageCount());
}

bool CShellIP::DescribeMessage(int index, std::wstring& text, const std::wstring* id) const
{
    CIPSocket* socket = ChooseSocket(id);
    // A negative index is stopped before the cast, which would turn it into a huge unsigned
    // number.
    const SIPMessage* message
        = socket && index >= 0 ? socket->GetStream().PeekMessage(static_cast<std::size_t>(index)) : nullptr;
    if (!message)
        return false;
    // The qualifier is needed: inside the class the plain name means this method and hides the
    // free function.
    text = qor::DescribeMessage(*message);
    return true;
}

bool CShellIP::GetConnectionInfoById(const std::wstring& id, std::wstring& text)
{
    CIPSocket* socket = ChooseSocket(&id);
    return socket && socket->GetConnectionInfo(text);
}

bool CShellIP::GetConnectionInfoByIndex(int index, std::wstring& text)
{
    // With only the main socket to describe, the index does not matter.
    if (!IsListening())
        return m_mainSocket->GetConnectionInfo(text);
    if (index < 0 || index >= static_cast<int>(m_accepted.size()))
        return false;
    return m_accepted[static_cast<std::size_t>(index)]->GetConnectionInfo(text);
}

// ---- Data ----------------------------------------------------------------------------------------

bool CShellIP::IsTextField(const CShellTable& table, int field) const
{
    // Parameter tables hold numbers in every field, and tables that are not extended hold text in
    // every field; only extended ones are decided by the field's own type.
    if (table.IsParameter())
        return false;
    if (!table.IsExtended())
        return true;
    const CTField* f = table.GetField(field);
    return f && f->type == TFIELD_STRING;
}

bool CShellIP::IsNumberField(const CShellTable& table, int field) const
{
    if (table.IsParameter())
        return true;
    // A field that does not exist, or has another type, is neither number nor text, so callers
    // have to test for both.
    const CTField* f = table.IsExtended() ? table.GetField(field) : nullptr;
    return f && f->type == TFIELD_NUMBER;
}

bool CShellIP::Send(CShellTable* table, int field, int flags, const std::wstring* socketId)
{
    CIPSocket* socket = ChooseSocket(socketId);
    // ChooseSocket returns null for a missing id and for an unknown one alike; testing the missing
    // id first gives each its own error text.
    if (IsListening() && !socketId) {
        ReportError(L"Send: a socket id must be specified", -1);
        return false;
    }
    if (!socket) {
        ReportError(L"Send: the specified socket does not exist", -1);
        return false;
    }
    if (!IsUdp() && !IsListening() && !socket->IsOpen()) {
        ReportError(L"Send: Not connected", -1);
        return false;
    }
    // The open and ready tests are for TCP only; UDP goes on to the channel and reports what fails
    // there.
    if (!IsUdp() && !socket->IsReadyToSend()) {
        ReportError(L"Send: Not ready to send", -1);
        return false;
    }
    if (!table)
        return false;
    const int entries = table->GetNumEntries();
    if (entries < 1) {
        ReportError(L"Send: No data to send - table is empty", -1);
        return false;
    }
    // OSC is tested before frames and wins if both flags are set. SendOsc does not look at the
    // UTF-16 flag.
    if (flags & IPSEND_OSC)
        return SendOsc(socket, *table, field, flags);

    if (flags & IPSEND_FRAMES) {
        // A numeric field sends the whole table as one frame, not just the chosen field.
        if (IsNumberField(*table, field))
            return SendNumericFrame(socket, *table, flags);
        if (!IsTextField(*table, field)) {
            ReportError(L"Send: Field type must be string or integer", -1);
            return false;
        }
        // Text goes out as one frame per entry. The first failure ends the loop, and the entries
        // before it have already been sent.
        for (int i = 0; i < entries; ++i) {
            int entry = i;
            std::wstring text;
            if (table->MapIndex(entry, i))
                table->GetText(entry, field, text);
            if (!SendBytes(socket, flags, BuildTextFrame(text, (flags & IPSEND_UTF16) != 0)))
                return false;
        }
        return true;
    }
    std::wstring joined;
    for (int i = 0; i < entries; ++i) {
        int entry = i;
        std::wstring text;
        if (table->MapIndex(entry, i))
            table->GetText(entry, field, text);
        joined += text;
    }
    // The entries are joined without a separator and closed by one terminator: "ab" and "cd"
    // become 5 bytes in code page 1252 and 10 in UTF-16.
    const std::string raw = (flags & IPSEND_UTF16) ? ToUtf16LE(joined) + std::string(2, '\0')
                                                   : ToCp1252(joined) + std::string(1, '\0');
    return SendBytes(socket, flags, std::vector<std::uint8_t>(raw.begin(), raw.end()));
}

bool CShellIP::SendNumericFrame(CIPSocket* socket, CShellTable& table, int flags)
{
    const int rows = table.GetNumEntries();
    const int columns = table.GetNumFields(false);
    // The values are stored column after column, so row r of column c is at c * rows + r; with 3
    // rows, column 1 starts at index 3. The lower bound of 0 keeps a negative column count from
    // becoming a huge size.
    std::vector<double> values(
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(columns, 0)), 0.0);
    for (int c = 0; c < columns; ++c)
        table.GetColumn(
            c, values.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(rows), rows);
    return SendBytes(socket, flags, BuildNumericFrameFromColumns(rows, columns, values.data()));
}

// Sends one text without a table. The state tests of Send are not made here, and an unknown socket
// gives false without an error report.
bool CShellIP::SendTextFrame(const std::wstring& text, int flags, const std::wstring* socketId)
{
    return SendBytes(ChooseSocket(socketId), flags, BuildTextFrame(text, (flags & IPSEND_UTF16) != 0));
}

bool CShellIP::SendBytes(CIPSocket* socket, int flags, const std::vector<std::uint8_t>& bytes)
{
    if (!socket)
        return false;
    // Empty data skips the channel but still counts as sent, and is announced with a length of 0
    // if a notice was asked for.
    if (!bytes.empty()) {
        SIPEndpoint to { m_remoteAddress, m_remotePort };
        // A listening UDP socket has no fixed peer, so the stored remote address goes along with
        // each send. In the other cases null leaves the destination to the connection.
        const bool sendTo = IsUdp() && m_listening && !m_remoteAddress.empty() && m_remotePort > 0;
        const SIPFailure failure = socket->GetChannel().Send(bytes, m_timeout, sendTo ? &to : nullptr);
        if (failure) {
            ReportSystemError(failure.code, failure.text, L"Send: Unknown socket error");
            return false;
        }
    }
    // The size announced is that of the bytes passed in, including a frame header or the OSC size
    // prefix.
    if (flags & IPSEND_NOTIFY)
        PostEvent(UWM_SHELL_SENT, FormatW(L"%s %d", socket->GetId().c_str(), static_cast<int>(bytes.size())));
    return true;
}

bool CShellIP::SendPacket(CIPSocket* socket, int flags, const std::vector<std::uint8_t>& bytes)
{
    if (!socket)
        return false;
    if (IsUdp())
        return SendBytes(socket, flags, bytes);
    // OSC over a stream: each packet after its size as a big-endian int32 (OSC 1.0).
    std::vector<std::uint8_t> framed(bytes.size() + 4);
    // A packet of 40 bytes goes out as 44, and the prefix says 40, without counting itself.
    // NextLength undoes this on the receiving side.
    WriteInt32BE(framed.data(), static_cast<std::int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), framed.begin() + 4);
    return SendBytes(socket, flags, framed);
}

bool CShellIP::Receive(CShellTable* table, int field, const std::wstring* socketId, bool emptyFirst)
{
    if (!table)
        return false;
    CIPSocket* socket = ChooseSocket(socketId);
    SIPMessage message;
    // The message leaves the queue here, before it is known whether the table can take it, so one
    // that does not fit is not offered again.
    const bool taken = socket && socket->GetStream().TakeMessage(0, message);
    const bool numeric = taken && message.IsFrame() && message.GetType() == kFrameTypeNumeric;
    int rows = 0;
    int columns = 0;
    std::vector<double> values;
    // The order of the tests matters: columns has its value only after DecodeNumericFrame has run.
    // The table may be wider than the frame, so 3 columns fit into 4 fields.
    const bool fits = numeric && IsNumberField(*table, field)
        && DecodeNumericFrame(message, rows, columns, values) && table->GetNumFields(false) >= columns;
    if (fits) {
        // The table's entries are replaced; a parameter table that has the frame's row count
        // keeps its entries (as new ones: untagged) instead of making them again.
        if (table->IsParameter() && !table->IsRanged() && !table->HasSavedView()
            && table->CountEntries(false) == rows) {
            // Used only for a plain view with exactly the frame's row count, since the columns
            // written below overwrite the kept entries row by row.
            table->TagEntries(0);
        } else {
            table->TagEntries(-1);
            int first = 0;
            if (rows > 0 && !table->AppendEntries(&first, rows))
                return true;
        }
        // The decoded values lie column after column, in the layout SendNumericFrame uses, so each
        // column can be passed on as one block.
        for (int c = 0; c < columns; ++c)
            table->setCol(
                c, values.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(rows), rows);
        return true;
    }
    // Done before the failure tests below, so that a failed receive empties the table too if the
    // caller asked for it.
    if (emptyFirst)
        table->TagEntries(-1);
    if (!socket) {
        ReportError(
            FormatW(L"Receive: the socket '%s' was not found", socketId ? socketId->c_str() : L""), -1);
        return false;
    }
    if (!taken) {
        ReportError(L"Receive: the message queue is empty", -1);
        return false;
    }
    if (numeric)
        return true; // a frame the table cannot take is dropped
    // Text frames, OSC packets and unknown messages all become one new entry holding the decoded
    // text. Without emptyFirst it is added to the entries already in the table.
    int entry = 0;
    if (table->AppendEntries(&entry, 1))
        table->SetCell(entry, 0, DecodeMessageText(message));
    return true;
}

} // namespace qor
