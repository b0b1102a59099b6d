// The viewers' network layer: one network thread that listens on the viewer's TCP port,
// accepts the main program's IP item (the first peer) and any further clients, cuts framed
// messages out of what arrives and queues them for the display thread, and sends the frames
// that the display thread queues as replies to the first peer.
//
// The display thread touches the two queues only through TryLock, so it never waits for the
// network. The network thread waits in poll() on its sockets and an eventfd that a queued
// reply signals, so replies go out at once and the thread sleeps while nothing happens.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

using Bytes = std::vector<std::uint8_t>;

// One received message: a whole frame (header included) tagged "qor", or an OSC bundle
// tagged "osc".
struct SMessage {
    Bytes bytes;
    const char* tag = "qor";

    int Type() const; // frame type at offset 8, 0 when too short
    // The 8-bit text of a type-2 frame of character size 1 up to its terminator; false for
    // anything else.
    bool Text(std::string& text) const;
    // Rows, columns and value (row, column) of a type-1 frame.
    int Rows() const;
    int Columns() const;
    double Value(int row, int column) const;
};

// A type-2 frame of character size 1 holding text.
Bytes MakeTextFrame(const std::string& text);

// The receive buffer of the network thread and its splitter.
class CFrameSplitter {
public:
    // checkMagic: frames must begin with "qor" (tembrix); Pelko takes any frame type.
    explicit CFrameSplitter(bool checkMagic)
        : m_checkMagic(checkMagic)
    {
    }
    // Appends bytes and moves every complete message to out. Bytes that start no frame (and
    // frames whose header is inconsistent) are dropped with a log line.
    void Split(const std::uint8_t* bytes, std::size_t count, std::deque<SMessage>& out);
    std::size_t Buffered() const { return m_buffer.size(); }

private:
    bool m_checkMagic;
    Bytes m_buffer;
};

// The queues shared by the display and network threads.
class CReceiverState {
public:
    int port = 2000;
    std::string bindAddress = "127.0.0.1"; // the viewers serve the local machine unless told otherwise
    int waitTimeoutMs = -1;

    // Display thread: both queues under one lock, taken only without waiting.
    bool TryLock() { return m_lock.try_lock(); }
    void Unlock() { m_lock.unlock(); }
    std::deque<SMessage>& Incoming() { return m_incoming; }
    // Under the lock: a reply for the first peer; wakes the network thread.
    void QueueReply(Bytes frame);

    // Network thread side.
    std::mutex& Lock() { return m_lock; }
    std::deque<Bytes>& Outgoing() { return m_outgoing; }
    int WakeFd() const { return m_wakeFd; }

    CReceiverState();
    ~CReceiverState();
    CReceiverState(const CReceiverState&) = delete;
    CReceiverState& operator=(const CReceiverState&) = delete;

private:
    std::mutex m_lock;
    std::deque<SMessage> m_incoming;
    std::deque<Bytes> m_outgoing;
    int m_wakeFd = -1;
};

// Starts the network thread (detached: it lives as long as the process). checkMagic as for
// CFrameSplitter. When the first peer (the main program) closes its connection, the process
// ends with exit code 0; other clients come and go. False when the thread cannot start.
bool StartServerThread(CReceiverState& state, bool checkMagic);

void LogError(const char* format, ...);

} // namespace viewer
