// CIPStream: the receive side of one IP socket. Received bytes are appended to a buffer; the
// splitter cuts complete messages from its front and queues them until RECEIVE takes them.
//
// What the splitter takes, in this order:
// - a frame (magic "qor", or a type 1 or 2 at offset 8): cut when its total length is here;
//   a header that is inconsistent (length 0 or below the header, beyond kMaxFrameLength,
//   rows x columns not matching the length, rows without columns, bad character size) is
//   refused: the buffer is dropped, since nothing after it can be trusted to start a message;
// - an OSC packet: on UDP the whole datagram; on TCP a packet framed with a big-endian int32
//   length as OSC 1.0 streams do, or a bare bundle whose one element's big-endian size says
//   where it ends;
// - anything else is one "unknown" message of everything buffered. On TCP, a start too short
//   to tell (a partial frame header, a partial length prefix, the start of a bundle head) waits for
//   more bytes.
//
// Used on its socket's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ipc/ip/FramedMessage.h"

namespace qor {

class CIPStream {
public:
    // What one call of SplitMessages did.
    struct SSplit {
        std::vector<std::size_t> queued; // lengths of the messages queued, in order
        std::wstring refused; // why the buffer was dropped; empty when it was not
        bool bareOscOnTcp = false; // an unframed OSC message came over TCP (taken as "unknown")
    };

    // Appends count bytes (one datagram when datagram is set) and cuts what is complete.
    // Nothing happens for no bytes.
    SSplit SplitMessages(const std::uint8_t* bytes, std::size_t count, bool datagram);

    std::size_t GetMessageCount() const { return m_queue.size(); }
    std::size_t GetBufferedCount() const { return m_buffer.size(); }
    const SIPMessage* PeekMessage(std::size_t index) const;
    // Removes message index from the queue into out; false beyond the queue.
    bool TakeMessage(std::size_t index, SIPMessage& out);

private:
    // Length of the message at p (n bytes buffered), 0 to wait, or -1 after a refusal noted
    // in split; skip is the length of a prefix that is not part of the message.
    static std::int64_t NextLength(const std::uint8_t* p, std::size_t n, bool datagram, SSplit& split,
        EMessageTag& tag, std::size_t& skip);

    std::deque<SIPMessage> m_queue;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace qor
