// Framed messages and the IP item's receive stream. The first byte chooses TCP (even) or UDP
// (odd), the second how the rest is torn into the pieces the socket delivers (as datagrams
// on UDP). Every message queued is taken, described and decoded as RECEIVE does.
//
// On TCP a stream of frames that begin with the magic and of framed OSC packets must give
// the same messages however it is torn apart: a piece boundary is no reason to lose a frame.
#include <vector>

#include "fuzz/FuzzPieces.h"
#include "ipc/ip/FramedMessage.h"
#include "ipc/ip/IPStream.h"

namespace {

using qor::CIPStream;
using qor::EMessageTag;
using qor::SIPMessage;

struct SReceived {
    std::vector<SIPMessage> messages;
    bool refused = false;
    bool unknown = false;
    std::size_t buffered = 0;
};

SReceived Receive(const std::uint8_t* data, std::size_t size, bool datagram, std::uint8_t seed)
{
    SReceived got;
    CIPStream stream;
    std::size_t done = 0;
    for (const std::size_t length : qor::fuzz::PieceLengths(seed, size)) {
        const CIPStream::SSplit split = stream.SplitMessages(data + done, length, datagram);
        got.refused = got.refused || !split.refused.empty();
        got.unknown = got.unknown || split.bareOscOnTcp;
        done += length;
    }
    got.buffered = stream.GetBufferedCount();
    for (SIPMessage message; stream.TakeMessage(0, message);) {
        got.unknown = got.unknown || message.tag == EMessageTag::Unknown;
        got.messages.push_back(std::move(message));
    }
    return got;
}

bool StartsWithMagic(const SIPMessage& message)
{
    const qor::Bytes& b = message.bytes;
    return b.size() >= 4 && b[0] == 'q' && b[1] == 'o' && b[2] == 'r' && b[3] == 0;
}

void Decode(const SIPMessage& message)
{
    if (message.IsFrame()) {
        const qor::Bytes& b = message.bytes;
        qor::fuzz::Require(b.size() >= qor::kFrameHeaderSize
                && qor::ReadInt32LE(b.data() + 4) == static_cast<std::int64_t>(b.size()),
            "a frame is cut at the length its header gives");
        qor::fuzz::Require(!qor::CheckFrameHeader(b.data(), b.size()), "a frame queued has a valid header");
    }
    (void)qor::DecodeMessageText(message);
    (void)qor::DescribeMessage(message);
    int rows = 0;
    int columns = 0;
    std::vector<double> values;
    if (qor::DecodeNumericFrame(message, rows, columns, values)) {
        qor::fuzz::Require(
            values.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
            "a numeric frame gives rows x columns values");
        // RECEIVE makes an entry for every row: rows without values would let a 20-byte
        // frame ask for two thousand million entries.
        qor::fuzz::Require(rows == 0 || columns > 0, "a numeric frame with rows has values in them");
    }
}

bool SameMessages(const SReceived& a, const SReceived& b)
{
    if (a.messages.size() != b.messages.size())
        return false;
    for (std::size_t i = 0; i < a.messages.size(); ++i)
        if (a.messages[i].tag != b.messages[i].tag || a.messages[i].bytes != b.messages[i].bytes)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool datagram = data[0] & 1;
    const SReceived pieces = Receive(data + 2, size - 2, datagram, data[1]);
    for (const SIPMessage& message : pieces.messages)
        Decode(message);
    if (datagram)
        return 0;
    const SReceived whole = Receive(data + 2, size - 2, false, 0);
    bool framesOnly = !whole.refused && !whole.unknown && whole.buffered == 0;
    for (const SIPMessage& message : whole.messages)
        framesOnly = framesOnly && (message.tag == EMessageTag::Osc || StartsWithMagic(message));
    if (framesOnly)
        qor::fuzz::Require(
            SameMessages(whole, pieces), "frames and OSC packets survive any tearing of the stream");
    return 0;
}
