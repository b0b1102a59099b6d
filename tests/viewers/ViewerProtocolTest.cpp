// The viewers' side of the protocol: the splitter of their network thread, the text
// commands and Pelko's radii. Expected radii follow from the linear map of distances
// radmin..radmax onto radii 15..35, worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "viewers/common/ViewerCommands.h"
#include "viewers/common/ViewerNet.h"

namespace viewer {
namespace {

Bytes Le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return { static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
        static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24) };
}

Bytes NumericFrame(int rows, int columns, const std::vector<double>& values)
{
    Bytes f = { 'q', 'o', 'r', 0 };
    for (std::int32_t v : { static_cast<std::int32_t>(20 + 8 * values.size()), 1, rows, columns }) {
        const Bytes b = Le32(v);
        f.insert(f.end(), b.begin(), b.end());
    }
    for (double v : values) {
        std::uint8_t b[8];
        std::memcpy(b, &v, 8);
        f.insert(f.end(), b, b + 8);
    }
    return f;
}

// A bundle of one 16-byte OSC message: head, time tag 1, big-endian element size.
Bytes Bundle()
{
    const std::string head("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x10/string\0,s\0\0abc\0", 36);
    return Bytes(head.begin(), head.end());
}

TEST(ViewerSplitter, BundleWithATornHeadIsOneMessage)
{
    // Found by the fuzz target: a bundle whose first 12 to 19 bytes arrived alone was dropped as
    // garbage, with whatever followed it in the buffer.
    const Bytes bundle = Bundle();
    for (const std::size_t first : { 3u, 7u, 12u, 16u, 19u }) {
        CFrameSplitter splitter(false);
        std::deque<SMessage> out;
        splitter.Split(bundle.data(), first, out);
        EXPECT_TRUE(out.empty()) << first;
        splitter.Split(bundle.data() + first, bundle.size() - first, out);
        ASSERT_EQ(out.size(), 1u) << first;
        EXPECT_STREQ(out[0].tag, "osc");
        EXPECT_EQ(out[0].bytes, bundle);
        EXPECT_EQ(splitter.Buffered(), 0u);
    }
}

TEST(ViewerSplitter, TextFrameInBytePiecesAndGarbageDropped)
{
    const Bytes frame = MakeTextFrame("getwindow");
    CFrameSplitter splitter(true);
    std::deque<SMessage> out;
    for (std::uint8_t b : frame)
        splitter.Split(&b, 1, out);
    ASSERT_EQ(out.size(), 1u);
    std::string text;
    ASSERT_TRUE(out[0].Text(text));
    EXPECT_EQ(text, "getwindow");
    // Twelve bytes without the magic start no frame for tembrix.
    const Bytes junk = { 'x', 'y', 'z', 0, 17, 0, 0, 0, 2, 0, 0, 0 };
    splitter.Split(junk.data(), junk.size(), out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(splitter.Buffered(), 0u);
}

TEST(ViewerCommands, TextsAndTheirNumbers)
{
    const struct {
        const char* text;
        EViewerCommand command;
        int azimuth, elevation, distance;
    } cases[] = {
        { "exit", EViewerCommand::Exit, 0, 0, 0 },
        { "EXIT", EViewerCommand::Exit, 0, 0, 0 },
        { "exit now", EViewerCommand::None, 0, 0, 0 },
        { "getWindow", EViewerCommand::GetWindow, 0, 0, 0 },
        { "setsourcepos 30 -10 25", EViewerCommand::SetSourcePos, 30, -10, 25 },
        { "SetSourcePosition  1\t2 3 extra", EViewerCommand::SetSourcePos, 1, 2, 3 },
        { "setsourcepos 1 2", EViewerCommand::None, 0, 0, 0 },
        { "setsourcepos 1 x 2", EViewerCommand::None, 0, 0, 0 },
        // Numbers that do not fit an int are refused rather than wrapped.
        { "setsourcepos 0 0 2147483648", EViewerCommand::None, 0, 0, 0 },
        { "setsourcepos 0 0 -2147483648", EViewerCommand::SetSourcePos, 0, 0, INT_MIN },
        { "", EViewerCommand::None, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        const SViewerCommand got = ParseViewerCommand(c.text);
        EXPECT_EQ(got.command, c.command) << c.text;
        if (c.command == EViewerCommand::SetSourcePos) {
            EXPECT_EQ(got.azimuth, c.azimuth) << c.text;
            EXPECT_EQ(got.elevation, c.elevation) << c.text;
            EXPECT_EQ(got.distance, c.distance) << c.text;
        }
    }
}

TEST(ViewerCommands, DistanceToRadius)
{
    // radius = 15 + trunc((d - 10) / 25 * 20 + 0.5), bounded to 15..35.
    const struct {
        int distance, radmin, radmax, radius;
    } cases[] = {
        { 10, 10, 35, 15 },
        { 35, 10, 35, 35 },
        { 20, 10, 35, 23 }, // 8.5 -> 8
        { 22, 10, 35, 25 }, // 10.1 -> 10
        { 0, 10, 35, 15 },
        { 1000, 10, 35, 35 },
        // The far ends of int: the integer arithmetic these were once computed in overflowed.
        { INT_MIN, 10, 35, 15 },
        { INT_MAX, 10, 35, 35 },
        { INT_MAX, INT_MIN, INT_MAX, 35 },
        { 5, 7, 7, 35 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadiusFromDistance(c.distance, c.radmin, c.radmax), c.radius) << c.distance;
}

TEST(ViewerCommands, SegmentRadiiFromAFrame)
{
    std::deque<SMessage> out;
    CFrameSplitter splitter(false);
    const Bytes frame = NumericFrame(4, 2, { 0.1, 3, 12, 5, 9, 9, 9, 9 });
    splitter.Split(frame.data(), frame.size(), out);
    ASSERT_EQ(out.size(), 1u);
    std::vector<double> radii;
    ASSERT_TRUE(ReadSegmentRadii(out[0], 3, 0.5, 10, radii));
    EXPECT_EQ(radii, (std::vector<double> { 0.5, 3, 10 }));
    ASSERT_TRUE(ReadSegmentRadii(out[0], 30, 0.5, 10, radii));
    EXPECT_EQ(radii.size(), 4u);

    const Bytes none = NumericFrame(0, 0, {});
    out.clear();
    splitter.Split(none.data(), none.size(), out);
    ASSERT_EQ(out.size(), 1u);
    radii = { 1 };
    EXPECT_FALSE(ReadSegmentRadii(out[0], 30, 0.5, 10, radii));
    EXPECT_EQ(radii, std::vector<double> { 1 });
}

} // namespace
} // namespace viewer
