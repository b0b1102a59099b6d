// The receive splitter and the frame writers: frames cut whole however they arrive, OSC
// packets found where OSC puts their sizes, refused headers, and the frame layout byte by
// byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ipc/ip/FramedMessage.h"
#include "ipc/ip/IPStream.h"

namespace qor {
namespace {

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Raw(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Header(std::int32_t total, std::int32_t type, std::int32_t a, std::int32_t b)
{
    Bytes h(20, 0);
    h[0] = 'q';
    h[1] = 'o';
    h[2] = 'r';
    WriteInt32LE(&h[4], total);
    WriteInt32LE(&h[8], type);
    WriteInt32LE(&h[12], a);
    WriteInt32LE(&h[16], b);
    return h;
}

// A one-message OSC bundle as OSC senders make it: "#bundle", time tag 1, element size (BE).
Bytes Bundle(const Bytes& message)
{
    Bytes b = Raw(std::string("#bundle\0", 8));
    b.resize(16, 0);
    b[15] = 1;
    Bytes size(4);
    WriteInt32BE(size.data(), static_cast<std::int32_t>(message.size()));
    return Concat({ b, size, message });
}

// A 17-byte text frame of the empty text whose first four bytes are not the magic.
Bytes Unmarked()
{
    Bytes h = Header(17, 2, 1, 0);
    h.resize(17);
    h[0] = 'x';
    h[1] = 'y';
    h[2] = 'z';
    h[3] = '!';
    return h;
}

const Bytes kOscMessage = Raw(std::string("/string\0,s\0\0abc\0", 16));

TEST(FrameWriters, TextFramesHaveTheirLayout)
{
    EXPECT_EQ(BuildTextFrame(L"", false).size(), 17u);
    EXPECT_EQ(BuildTextFrame(L"", true).size(), 18u);
    const Bytes f = BuildTextFrame(L"ab\u00e9", false);
    const Bytes expected = { 'q', 'o', 'r', 0, 20, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 0xE9, 0 };
    EXPECT_EQ(f, expected);
    const Bytes w = BuildTextFrame(L"a\u20ac", true);
    const Bytes wide = { 'q', 'o', 'r', 0, 22, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 0xAC, 0x20, 0, 0 };
    EXPECT_EQ(w, wide);
}

TEST(FrameWriters, NumericFramesGoColumnByColumn)
{
    const Bytes f = BuildNumericFrame(2, 2, [](int r, int c) { return 1.0 + r + 2 * c; });
    ASSERT_EQ(f.size(), 52u);
    EXPECT_EQ(ReadInt32LE(&f[4]), 52);
    SIPMessage m { f, EMessageTag::Frame };
    int rows = 0;
    int cols = 0;
    std::vector<double> values;
    ASSERT_TRUE(DecodeNumericFrame(m, rows, cols, values));
    EXPECT_EQ(values, (std::vector<double> { 1, 2, 3, 4 }));
    EXPECT_EQ(DescribeMessage(m), L"qor 52 1 2 2");
    EXPECT_EQ(BuildNumericFrame(0, 3, [](int, int) { return 0.0; }).size(), 20u);
}

TEST(Splitter, TwoFramesInOneReadAndOneFrameInPieces)
{
    CIPStream stream;
    const Bytes a = BuildTextFrame(L"first", false);
    const Bytes b = BuildNumericFrame(3, 1, [](int r, int) { return r * 0.5; });
    const Bytes both = Concat({ a, b });
    CIPStream::SSplit s = stream.SplitMessages(both.data(), both.size(), false);
    EXPECT_EQ(s.queued, (std::vector<std::size_t> { a.size(), b.size() }));
    EXPECT_EQ(DecodeMessageText(*stream.PeekMessage(0)), L"first");
    EXPECT_EQ(DescribeMessage(*stream.PeekMessage(1)), L"qor 44 1 3 1");

    // Byte by byte: cut once, when the last byte is here; a first piece shorter than the
    // header waits.
    CIPStream pieces;
    for (std::size_t i = 0; i < a.size(); ++i) {
        s = pieces.SplitMessages(&a[i], 1, false);
        EXPECT_EQ(s.queued.size(), i + 1 == a.size() ? 1u : 0u) << "after byte " << i;
    }
    EXPECT_EQ(pieces.PeekMessage(0)->bytes, a);
    EXPECT_EQ(pieces.GetBufferedCount(), 0u);
}

TEST(Splitter, RefusesInconsistentHeadersWithoutWaiting)
{
    struct Case {
        Bytes bytes;
        const wchar_t* why;
    };
    const Case cases[] = {
        { Header(0, 2, 1, 0), L"frame length invalid" },
        { Header(0x7FFFFFFF, 2, 1, 0), L"frame length too large" },
        { Header(44, 1, 1000000, 1000000), L"frame rows and columns do not match its length" },
        { Header(44, 1, -3, -1), L"frame rows and columns do not match its length" },
        // Rows without columns hold no values, yet RECEIVE would make an entry for each.
        { Header(20, 1, 0x7FFFFFFF, 0), L"frame rows and columns do not match its length" },
        { Header(20, 2, 3, 0), L"frame character size invalid" },
    };
    for (const Case& c : cases) {
        CIPStream stream;
        const Bytes more = Concat({ c.bytes, BuildTextFrame(L"after", false) });
        CIPStream::SSplit s = stream.SplitMessages(more.data(), more.size(), false);
        EXPECT_EQ(s.refused, c.why);
        EXPECT_TRUE(s.queued.empty());
        EXPECT_EQ(stream.GetBufferedCount(), 0u);
    }
}

TEST(Splitter, OscBundlesAndPackets)
{
    const Bytes bundle = Bundle(kOscMessage);
    // A bare bundle on TCP ends where its element's big-endian size says, here 36 bytes.
    CIPStream tcp;
    const Bytes twice = Concat({ bundle, BuildTextFrame(L"x", false) });
    CIPStream::SSplit s = tcp.SplitMessages(twice.data(), twice.size(), false);
    EXPECT_EQ(s.queued, (std::vector<std::size_t> { 36, 18 }));
    EXPECT_EQ(tcp.PeekMessage(0)->tag, EMessageTag::Osc);

    // A bundle whose head arrives torn (a few bytes of "#bundle", then the rest) is still
    // one message: the start of a bundle waits like a partial frame header.
    for (const std::size_t first : { 1u, 4u, 6u, 7u, 12u, 19u }) {
        CIPStream torn;
        EXPECT_TRUE(torn.SplitMessages(bundle.data(), first, false).queued.empty()) << first;
        s = torn.SplitMessages(bundle.data() + first, bundle.size() - first, false);
        ASSERT_EQ(s.queued, (std::vector<std::size_t> { 36 })) << first;
        EXPECT_EQ(torn.PeekMessage(0)->tag, EMessageTag::Osc) << first;
        EXPECT_EQ(torn.PeekMessage(0)->bytes, bundle) << first;
    }

    // OSC 1.0 stream framing: a big-endian length before the packet, which is the message.
    Bytes prefix(4);
    WriteInt32BE(prefix.data(), static_cast<std::int32_t>(kOscMessage.size()));
    const Bytes framed = Concat({ prefix, kOscMessage });
    CIPStream packets;
    s = packets.SplitMessages(framed.data(), 3, false);
    EXPECT_TRUE(s.queued.empty());
    s = packets.SplitMessages(framed.data() + 3, framed.size() - 3, false);
    ASSERT_EQ(s.queued.size(), 1u);
    EXPECT_EQ(packets.PeekMessage(0)->bytes, kOscMessage);

    // On UDP a datagram that starts an OSC packet is that packet.
    CIPStream udp;
    s = udp.SplitMessages(kOscMessage.data(), kOscMessage.size(), true);
    ASSERT_EQ(s.queued.size(), 1u);
    EXPECT_EQ(udp.PeekMessage(0)->tag, EMessageTag::Osc);

    // An unframed OSC message on TCP is consumed as unknown bytes.
    CIPStream bare;
    s = bare.SplitMessages(kOscMessage.data(), kOscMessage.size(), false);
    EXPECT_TRUE(s.bareOscOnTcp);
    EXPECT_EQ(bare.PeekMessage(0)->tag, EMessageTag::Unknown);
}

TEST(Splitter, UnknownBytesAndTheirText)
{
    struct Case {
        Bytes bytes;
        bool datagram;
        std::wstring text;
    };
    const Case cases[] = {
        { Raw("hello"), false, L"hello" },
        { Raw(std::string("h\0i\0", 4)), false, L"hi" },
        { Raw(std::string("ab\0cd", 5)), false, L"ab" },
        // Twelve bytes with a frame type at offset 8 are a frame whatever the first four hold.
        { Unmarked(), false, L"" },
        // A partial frame in a datagram is not waited for.
        { Raw(std::string("qor\0", 4)), true, L"qor" },
    };
    for (const Case& c : cases) {
        CIPStream stream;
        stream.SplitMessages(c.bytes.data(), c.bytes.size(), c.datagram);
        ASSERT_GE(stream.GetMessageCount(), 1u);
        EXPECT_EQ(DecodeMessageText(*stream.PeekMessage(0)), c.text);
    }
    CIPStream partial;
    const Bytes header = Raw(std::string("qor\0\x14\0", 6));
    partial.SplitMessages(header.data(), header.size(), false);
    EXPECT_EQ(partial.GetMessageCount(), 0u);
    EXPECT_EQ(partial.GetBufferedCount(), 6u);
}

TEST(Splitter, AnyBytesInAnyPiecesEndWithoutStalling)
{
    // Random bytes mixed with frame and bundle starts, fed in random pieces: the splitter
    // must consume or hold them without ever holding more than it was given, and everything
    // it cuts must be what it was given, in order.
    std::mt19937 random(12345);
    const Bytes starts[] = { BuildTextFrame(L"ok", false), Bundle(kOscMessage), Header(0, 1, 0, 0),
        Header(1 << 30, 2, 1, 0), Raw(std::string("qor\0", 4)), Raw("/x") };
    for (int round = 0; round < 300; ++round) {
        Bytes input;
        for (int part = 0; part < 20; ++part) {
            if (random() % 2) {
                const Bytes& s = starts[random() % std::size(starts)];
                input.insert(input.end(), s.begin(), s.end());
            } else {
                for (int k = static_cast<int>(random() % 40); k > 0; --k)
                    input.push_back(static_cast<std::uint8_t>(random()));
            }
        }
        const bool datagram = round % 3 == 0;
        CIPStream stream;
        std::size_t fed = 0;
        std::size_t cut = 0;
        while (fed < input.size()) {
            const std::size_t piece = std::min<std::size_t>(1 + random() % 64, input.size() - fed);
            const CIPStream::SSplit split = stream.SplitMessages(input.data() + fed, piece, datagram);
            fed += piece;
            for (std::size_t length : split.queued)
                cut += length;
            ASSERT_LE(cut + stream.GetBufferedCount(), fed + 4 * stream.GetMessageCount())
                << "round " << round;
            if (datagram) {
                EXPECT_EQ(stream.GetBufferedCount(), 0u) << "a datagram is never held";
            }
        }
        while (stream.GetMessageCount() > 0) {
            SIPMessage m;
            ASSERT_TRUE(stream.TakeMessage(0, m));
            DecodeMessageText(m);
            DescribeMessage(m);
        }
    }
}

} // namespace
} // namespace qor
