// The IP item: TCP and UDP messaging of scripts. It connects to a peer or listens, sends the
// contents of a table (or a literal text) as framed messages, raw text or OSC packets, and
// reads received messages into tables or variables. What happens on its sockets is posted to
// the owning shell as ACCEPTED, CLOSED, CONNECTED, ERROR, READYTOSEND, RECEIVED and SENT.
//
// Used on the owning shell's thread only (commands and socket notices alike).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ipc/ip/IPSocket.h"
#include "runtime/items/ShellItem.h"

namespace qor {

class CShellTable;

// Flags of a send.
inline constexpr int IPSEND_OSC = 0x80;
inline constexpr int IPSEND_FRAMES = 0x100;
inline constexpr int IPSEND_NOTIFY = 0x200; // post SENT after each block
inline constexpr int IPSEND_UTF16 = 0x400;

class CShellIP : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_IP;

    // Send time-out in ms, clamped to 0 ... 10000 (0: no time-out).
    CShellIP(CItemOwner* shell, int timeoutMs);
    ~CShellIP() override;

    std::wstring Describe() const override;
    void OnShellDeath(CShell* shell) override;
    LPARAM GetSenderKey() const { return ItemSenderKey(this); }

    // ---- Set-up ----
    void SetProtocol(std::wstring_view protocol);
    bool SetRemoteAddress(const std::wstring& text);
    bool SetLocalAddress(const std::wstring& text);
    void SetRemotePort(int port);
    void SetLocalPort(int port);
    bool IsUdp() const { return m_protocol == L"udp"; }
    int GetTimeout() const { return m_timeout; }

    // ---- Connection ----
    bool ConnectTo(const std::wstring& address, int port);
    bool Connect();
    bool Listen(const std::wstring& address, int port);
    bool CloseAll();

    // ---- Data ----
    bool Send(CShellTable* table, int field, int flags, const std::wstring* socketId);
    bool SendTextFrame(const std::wstring& text, int flags, const std::wstring* socketId);
    bool SendBytes(CIPSocket* socket, int flags, const std::vector<std::uint8_t>& bytes);
    bool SendPacket(CIPSocket* socket, int flags, const std::vector<std::uint8_t>& bytes);
    // The oldest message of the socket into the table: a numeric frame replaces the entries of
    // a table that can take it; any other message is appended as one entry (after emptying
    // the table when emptyFirst is set, as RECEIVE does).
    bool Receive(CShellTable* table, int field, const std::wstring* socketId, bool emptyFirst = false);

    // ---- Errors and events ----
    // With a text: stores it and code as the last error. Posts ERROR with the last error text.
    void ReportError(const std::wstring& text, int code);
    void ReportError();
    // The system's text for code (when it has one), else fallback, reported.
    void ReportSystemError(int code, const std::wstring& systemText, const wchar_t* fallback);
    void PostEvent(std::uint32_t message, std::wstring data);
    void WriteLog(std::wstring_view text);

    // ---- Queries ----
    bool IsListening() const { return m_listening && !IsUdp(); }
    const std::wstring& GetLocalAddress() const { return m_localAddress; }
    const std::wstring& GetRemoteAddress() const { return m_remoteAddress; }
    int GetLocalPort() const { return m_localPort; }
    int GetRemotePort() const { return m_remotePort; }
    const std::wstring& GetProtocol() const { return m_protocol; }
    const std::wstring& GetLastError() const { return m_lastError; }
    int GetLastErrorCode() const { return m_lastErrorCode; }
    int GetSocketCount() const;
    bool GetSocketId(int index, std::wstring& id) const;
    CIPSocket* FindSocket(const std::wstring& id) const;
    bool HasSocket(const std::wstring& id) const { return FindSocket(id) != nullptr; }
    // The socket of a per-socket operation: by id for a listening TCP item, else the main one.
    CIPSocket* ChooseSocket(const std::wstring* id) const;
    int GetNMessages(const std::wstring* id);
    bool DescribeMessage(int index, std::wstring& text, const std::wstring* id) const;
    bool GetConnectionInfoById(const std::wstring& id, std::wstring& text);
    bool GetConnectionInfoByIndex(int index, std::wstring& text);
    CIPSocket& GetMainSocket() { return *m_mainSocket; }
    const std::vector<std::unique_ptr<CIPSocket>>& GetAcceptedSockets() const { return m_accepted; }

    // ---- Called by the sockets ----
    void AddAcceptedSocket(std::unique_ptr<CIPSocket> socket);
    void SetConnectedLocal(const SIPEndpoint& local);
    // A notice of the network thread, handed over by the shell's message pump.
    void OnSocketNotice(struct SIPNotice& notice);
    // The shell's thread hands over the socket notices (UWM_IP_SOCKET_NOTIFY).
    void OnItemMessage(Message& msg) override;

private:
    bool SendNumericFrame(CIPSocket* socket, CShellTable& table, int flags);
    bool SendOsc(CIPSocket* socket, CShellTable& table, int field, int flags);
    bool IsTextField(const CShellTable& table, int field) const;
    bool IsNumberField(const CShellTable& table, int field) const;

    std::wstring m_localAddress;
    std::wstring m_remoteAddress;
    int m_localPort = -1;
    int m_remotePort = -1;
    int m_timeout = 1000;
    std::wstring m_protocol = L"tcp";
    bool m_listening = false;
    std::wstring m_lastError;
    int m_lastErrorCode = 0;
    std::vector<std::unique_ptr<CIPSocket>> m_accepted;
    std::unique_ptr<CIPSocket> m_mainSocket;
};

} // namespace qor
