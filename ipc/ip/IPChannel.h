// The network side of one IP socket: a TCP connection, a TCP listener or a UDP socket on
// Boost.Asio, driven by the process's one network I/O thread.
//
// Every operation on the Asio objects runs on the I/O thread: the shell thread's calls below
// hand their work to it and wait for the result (the I/O thread never waits for a shell, so
// this cannot deadlock). What the I/O thread learns by itself (a connection completed, a
// peer accepted, bytes received, the peer closed, an error) is posted to the owning shell as
// UWM_IP_SOCKET_NOTIFY with an SIPNotice, in the order it happened, and handled there by the
// item. Detach stops all posting; pending operations hold the channel alive until they end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/ip/udp.hpp>

#include "platform/MessageQueue.h"

namespace qor {

class CItemOwner;
class CIPChannel;

enum class EIPNotice : int { Connected, Accepted, Received, PeerClosed, Error };

// What the I/O thread reports for a socket.
struct SIPNotice {
    std::wstring socketId; // the CIPSocket the notice is for
    EIPNotice kind = EIPNotice::Error;
    int error = 0; // system error code, 0 for none
    std::wstring errorText; // the system's text of error
    std::vector<std::uint8_t> data; // Received: the bytes
    bool datagram = false; // Received: the bytes are one datagram
    std::shared_ptr<CIPChannel> accepted; // Accepted: the new connection
};

// Addresses as the item keeps them: dotted IPv4 text and port.
struct SIPEndpoint {
    std::wstring address;
    int port = 0;
};

// A failure of a shell-side call: system code (0 when the system has none) and its text.
struct SIPFailure {
    int code = 0;
    std::wstring text;
    explicit operator bool() const { return code != 0 || !text.empty(); }
};

class CIPChannel : public std::enable_shared_from_this<CIPChannel> {
public:
    enum class EKind { None, Tcp, Listener, Udp };

    static std::shared_ptr<CIPChannel> Create();
    ~CIPChannel();
    CIPChannel(const CIPChannel&) = delete;
    CIPChannel& operator=(const CIPChannel&) = delete;

    // Where notices go: the shell, the item's sender key and the socket id. Any thread.
    void Attach(CItemOwner* shell, LPARAM itemKey, std::wstring socketId);
    // No more notices; safe against notices being posted concurrently.
    void Detach();

    // ---- Shell-thread calls (each waits for the I/O thread) ----
    // Closes whatever the channel holds; the channel can be opened again.
    void Close();
    // A TCP connection attempt to address:port (completion comes as a notice), or a UDP
    // socket connected to it (at once, reading begins). Local port 0: any.
    SIPFailure Connect(bool udp, const std::wstring& address, int port);
    // A TCP listener (backlog 5) or a bound UDP socket on address (empty: any) and port.
    SIPFailure Listen(bool udp, const std::wstring& address, int port);
    // Sends all bytes or fails; a send that times out after part of the bytes went out closes
    // the connection, so that the peer never sees a broken message followed by another.
    // UDP on an unconnected socket sends to the given endpoint.
    SIPFailure Send(const std::vector<std::uint8_t>& bytes, int timeoutMs, const SIPEndpoint* to);
    bool GetLocal(SIPEndpoint& out) const;
    bool GetPeer(SIPEndpoint& out) const;
    EKind GetKind() const;
    // For an accepted connection: starts reading (after the shell has registered it).
    void StartReading();
    // The shell has taken the bytes of a Received notice: the next read may start.
    void ResumeReading();

private:
    CIPChannel();
    struct SState;
    // Runs job on the I/O thread and waits for it.
    void RunOnIo(const std::function<void()>& job) const;
    void Notify(SIPNotice notice);
    // I/O thread: a UDP socket connected to endpoint, or bound to it; reading begins.
    SIPFailure OpenDatagram(const boost::asio::ip::udp::endpoint& endpoint, bool connect);
    void HandOver(std::size_t n, bool datagram);
    void ReadTcp();
    void ReadUdp();
    void AcceptNext();

    std::unique_ptr<SState> m_state;
};

// "a.b.c.d" for a dotted address; a host name is resolved to its first IPv4 address. False
// for an unknown host. Empty gives empty.
bool ResolveAddress(const std::wstring& text, std::wstring& out);

} // namespace qor
