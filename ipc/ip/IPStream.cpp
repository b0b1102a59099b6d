/*
 * Turns the raw bytes of one socket into whole messages. SplitMessages appends what arrived to the
 * buffer and asks NextLength what stands at the front, repeating until the buffer is used up, more
 * bytes are needed or the data is refused. Finished messages go to the queue, which PeekMessage
 * and TakeMessage read by index. NextLength itself changes neither buffer nor queue: it answers
 * through its return value, tag, skip and split.
 */
#include "ipc/ip/IPStream.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

constexpr std::uint8_t kMagic[4] = { 'q', 'o', 'r', 0 };
constexpr char kBundle[8] = "#bundle"; // with its zero byte: OSC pads the text to 8 bytes

bool StartsWith(const std::uint8_t* p, std::size_t n, const void* text, std::size_t length)
{
    return n >= length && std::memcmp(p, text, length) == 0;
}

bool IsFrameType(const std::uint8_t* p)
{
    const int type = ReadInt32LE(p + 8);
    return type == kFrameTypeNumeric || type == kFrameTypeText;
}

} // namespace

std::int64_t CIPStream::NextLength(
    const std::uint8_t* p, std::size_t n, bool datagram, SSplit& split, EMessageTag& tag, std::size_t& skip)
{
    const std::int64_t all = static_cast<std::int64_t>(n);
    skip = 0;

    // With fewer than 4 bytes only those present are compared, so a lone "qo" counts as magic and,
    // on TCP, waits for the rest of its header below.
    const bool magic = StartsWith(p, n, kMagic, std::min<std::size_t>(n, 4));
    // Without the magic, the type at offset 8 is weak evidence: an OSC packet or a zero-led length
    // prefix may hold a 1 or 2 there too, so those starts are ruled out first.
    if ((magic && n >= kFrameHeaderSize && IsFrameType(p))
        || (!magic && n >= kFrameHeaderSize && IsFrameType(p) && !StartsWith(p, n, kBundle, 7) && p[0] != '/'
            && p[0] != 0)) {
        tag = EMessageTag::Frame;
        if (const wchar_t* why = CheckFrameHeader(p, n)) {
            split.refused = why;
            return -1;
        }
        return ReadInt32LE(p + 4);
    }
    if (magic && n < kFrameHeaderSize && !datagram)
        return 0; // the rest of the header is on its way
    if (!datagram && n < 7 && p[0] == '#' && StartsWith(p, n, kBundle, n))
        return 0; // the start of a bundle: the rest of its head is on its way

    if (StartsWith(p, n, kBundle, 7) || (n >= 2 && p[0] == '/')) {
        tag = EMessageTag::Osc;
        if (datagram)
            return all;
        if (p[0] == '/') {
            split.bareOscOnTcp = true;
            tag = EMessageTag::Unknown;
            return all;
        }
        if (n < 20)
            return 0;
        // The head takes 8 bytes and the time tag 8 more, so the element's size is at 16 and its
        // data at 20: an element of 32 bytes makes a message of 52.
        const std::int64_t element = ReadInt32BE(p + 16);
        if (element < 0 || 20 + element > kMaxFrameLength) {
            split.refused = L"OSC bundle size invalid";
            return -1;
        }
        return 20 + element;
    }
    if (!datagram && n >= 1 && p[0] == 0) {
        // An OSC 1.0 length prefix: a big-endian size, then "/" or "#bundle".
        if (n < 5)
            return 0;
        if (p[4] == '/' || p[4] == '#') {
            const std::int64_t size = ReadInt32BE(p);
            if (size < 4 || size > kMaxFrameLength) {
                split.refused = L"OSC packet size invalid";
                return -1;
            }
            tag = EMessageTag::Osc;
            // The prefix counts in the returned length but not in the message: for a size of 40
            // the result is 44, and SplitMessages stores 40 bytes yet moves on by 44.
            skip = 4;
            return 4 + size;
        }
    }
    tag = EMessageTag::Unknown;
    return all;
}

CIPStream::SSplit CIPStream::SplitMessages(const std::uint8_t* bytes, std::size_t count, bool datagram)
{
    SSplit split;
    if (!bytes || count == 0)
        return split;
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    std::size_t front = 0;
    while (front < m_buffer.size()) {
        const std::uint8_t* p = m_buffer.data() + front;
        const std::size_t n = m_buffer.size() - front;
        EMessageTag tag = EMessageTag::Unknown;
        std::size_t skip = 0;
        const std::int64_t length = NextLength(p, n, datagram, split, tag, skip);
        if (length < 0) {
            front = m_buffer.size();
            break;
        }
        if (length == 0 || length > static_cast<std::int64_t>(n)) {
            if (datagram) {
                // A datagram is whole: what does not make a message waits for nothing.
                SIPMessage rest;
                rest.bytes.assign(p, p + n);
                split.queued.push_back(rest.bytes.size());
                m_queue.push_back(std::move(rest));
                front = m_buffer.size();
            }
            break;
        }
        SIPMessage message;
        message.tag = tag;
        message.bytes.assign(p + skip, p + length);
        split.queued.push_back(message.bytes.size());
        m_queue.push_back(std::move(message));
        front += static_cast<std::size_t>(length);
    }
    // Erased once after the loop, so p stays valid during it and the incomplete rest moves to the
    // start for the next call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(front));
    return split;
}

const SIPMessage* CIPStream::PeekMessage(std::size_t index) const
{
    return index < m_queue.size() ? &m_queue[index] : nullptr;
}

bool CIPStream::TakeMessage(std::size_t index, SIPMessage& out)
{
    if (index >= m_queue.size())
        return false;
    out = std::move(m_queue[index]);
    m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

} // namespace qor
