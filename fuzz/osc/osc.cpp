// OSC packets and bundles as the IP item receives them: the input is one packet, delivered
// as a UDP datagram, on TCP behind the big-endian size OSC 1.0 streams put before a packet,
// or on TCP as a bare bundle; the TCP forms torn into pieces as the first byte chooses. The
// messages queued are taken and decoded as RECEIVE does.
//
// What a packet must give: a datagram that starts as OSC does is one "osc" message of the
// whole datagram; a size-prefixed packet is one "osc" message of the packet; a bare bundle
// whose element size covers the input is one "osc" message of the bundle.
#include <cstring>
#include <vector>

#include "fuzz/FuzzPieces.h"
#include "ipc/ip/FramedMessage.h"
#include "ipc/ip/IPStream.h"

namespace {

using qor::CIPStream;
using qor::EMessageTag;
using qor::SIPMessage;

std::vector<SIPMessage> Receive(
    const std::vector<std::uint8_t>& bytes, bool datagram, std::uint8_t seed, std::size_t& buffered)
{
    CIPStream stream;
    std::size_t done = 0;
    for (const std::size_t length : qor::fuzz::PieceLengths(datagram ? 0 : seed, bytes.size())) {
        stream.SplitMessages(bytes.data() + done, length, datagram);
        done += length;
    }
    buffered = stream.GetBufferedCount();
    std::vector<SIPMessage> messages;
    for (SIPMessage message; stream.TakeMessage(0, message);) {
        (void)qor::DecodeMessageText(message);
        (void)qor::DescribeMessage(message);
        messages.push_back(std::move(message));
    }
    return messages;
}

bool IsOneOsc(const std::vector<SIPMessage>& messages, std::size_t buffered, const std::uint8_t* packet,
    std::size_t size)
{
    return buffered == 0 && messages.size() == 1 && messages[0].tag == EMessageTag::Osc
        && messages[0].bytes.size() == size && std::memcmp(messages[0].bytes.data(), packet, size) == 0;
}

bool IsBundle(const std::uint8_t* p, std::size_t n)
{
    return n >= 8 && std::memcmp(p, "#bundle", 8) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    const std::uint8_t seed = data[1];
    const std::uint8_t* packet = data + 2;
    const std::size_t n = size - 2;
    std::size_t buffered = 0;
    if (mode == 0) {
        const auto messages = Receive(std::vector<std::uint8_t>(packet, packet + n), true, 0, buffered);
        if (IsBundle(packet, n) || (n >= 2 && packet[0] == '/'))
            qor::fuzz::Require(IsOneOsc(messages, buffered, packet, n), "an OSC datagram is one message");
    } else if (mode == 1) {
        std::vector<std::uint8_t> stream(4 + n);
        qor::WriteInt32BE(stream.data(), static_cast<std::int32_t>(n));
        std::memcpy(stream.data() + 4, packet, n);
        const auto messages = Receive(stream, false, seed, buffered);
        if (n >= 4 && (packet[0] == '/' || packet[0] == '#'))
            qor::fuzz::Require(
                IsOneOsc(messages, buffered, packet, n), "a size-prefixed OSC packet is one message");
    } else {
        const auto messages = Receive(std::vector<std::uint8_t>(packet, packet + n), false, seed, buffered);
        if (IsBundle(packet, n) && n >= 20
            && 20 + static_cast<std::int64_t>(qor::ReadInt32BE(packet + 16)) == static_cast<std::int64_t>(n))
            qor::fuzz::Require(IsOneOsc(messages, buffered, packet, n), "a bare OSC bundle is one message");
    }
    return 0;
}
