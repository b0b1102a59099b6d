// CIPSocket: one socket of an IP item (its main socket, or a peer accepted by a listening
// TCP item): its id, its flags, its network channel and its receive stream with the queue of
// received messages. Used on the owning shell's thread only; the channel's notices arrive
// there through the shell's message pump and come in through the On... operations.
#pragma once

#include <memory>
#include <string>

#include "ipc/ip/IPChannel.h"
#include "ipc/ip/IPStream.h"

namespace qor {

class CShellIP;

class CIPSocket {
public:
    // Takes the next id of the process ("socket#1", "socket#2", ...); a new channel unless
    // one is given (an accepted connection).
    explicit CIPSocket(CShellIP* owner, std::shared_ptr<CIPChannel> channel = nullptr);
    ~CIPSocket();
    CIPSocket(const CIPSocket&) = delete;
    CIPSocket& operator=(const CIPSocket&) = delete;

    const std::wstring& GetId() const { return m_id; }
    bool IsOpen() const { return m_open; }
    bool IsListening() const { return m_listening; }
    bool IsReadyToSend() const { return m_readyToSend; }
    void SetOpen(bool open) { m_open = open; }
    void SetListening(bool on) { m_listening = on; }
    CIPChannel& GetChannel() { return *m_channel; }
    CIPStream& GetStream() { return m_stream; }

    // Clears the open and ready flags, posts CLOSED when the socket was open, closes the
    // channel.
    void Close();
    // "%s %s %d %s %d %s %s %d": id, local address and port, peer address and port, protocol,
    // "open" or "closed", queued messages.
    bool GetConnectionInfo(std::wstring& text);

    // Notices of the channel (shell thread).
    void OnNotice(struct SIPNotice& notice);

private:
    void OnConnect(const SIPNotice& notice);
    void OnReceive(const SIPNotice& notice);
    void OnReadyToSend();

    std::wstring m_id;
    CShellIP* m_owner; // not owned
    bool m_open = false;
    bool m_listening = false;
    bool m_readyToSend = false;
    std::shared_ptr<CIPChannel> m_channel;
    CIPStream m_stream;
};

} // namespace qor
