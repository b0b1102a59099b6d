/*
 * Checks reading, creating, cropping and buffered writing of sound files against outside evidence:
 * what SoX makes of the same file, or header bytes spelled out by hand. Files live in a scratch
 * folder in which the shell commands run as well. Small builders put together Wave files, broken
 * ones included, chunk by chunk. Where SoX or a byte comparison inspects a file that was written,
 * the file is closed first, often by the end of a block, because sizes and held samples are
 * settled at the close. Failures are told by return codes, with optional system error numbers and
 * a refusal text.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "sound/files/SampleKinds.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using test::AsSamples;
using test::CScratchFolder;

// A two-channel sweep pair sox makes at any encoding.
constexpr const char* kSignal = "-r 8000 -c 2 %s %s synth 0.25 sine 300-3000 sine 3000-300 vol 0.9";

std::string Sox(const std::string& format, const std::string& file)
{
    // The longest format and file name used in this file stay well within the 256 characters; a
    // longer line would be cut by snprintf without notice.
    char line[256];
    std::snprintf(line, sizeof line, kSignal, format.c_str(), file.c_str());
    // The -n stands for SoX's null input: the samples come from synth alone, 0.25 s at 8000 Hz,
    // which makes the 2000 frames the tests count on.
    return "sox -n " + std::string(line);
}

struct ReadCase {
    const char* format; // sox's output options
    int kind; // the kind the file opens as
    const char* raw; // sox's raw type that holds every sample exactly in that kind
    bool extensible;
};

// Every sample read equals what sox reads from the same file.
TEST(SoundFileTest, ReadsWhatSoxWrote)
{
    // The kind is the one samples are delivered in, not always the one stored: A-law opens as
    // PCM16. With -t wav SoX writes the extensible header for 24-bit and 32-bit integers, and with
    // -t wavpcm the plain one.
    const ReadCase cases[] = {
        { "-b 8 -e unsigned -t wavpcm", SAMPLE_PCM8, "-t u8", false },
        { "-b 16 -e signed -t wavpcm", SAMPLE_PCM16, "-t s16", false },
        { "-b 24 -e signed -t wavpcm", SAMPLE_PCM24, "-t s24", false },
        { "-b 32 -e signed -t wavpcm", SAMPLE_PCM32, "-t s32", false },
        { "-b 32 -e float -t wavpcm", SAMPLE_FLOAT, "-t f32", false },
        { "-b 16 -e signed -t wav", SAMPLE_PCM16, "-t s16", false },
        { "-b 24 -e signed -t wav", SAMPLE_PCM24, "-t s24", true },
        { "-b 32 -e signed -t wav", SAMPLE_PCM32, "-t s32", true },
        { "-b 32 -e float -t wav", SAMPLE_FLOAT, "-t f32", false },
        { "-b 8 -e a-law -t wav", SAMPLE_PCM16, "-t s16", false },
    };
    CScratchFolder folder;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(folder.Run(Sox(c.format, "in.wav")));
        ASSERT_TRUE(folder.Run(std::string("sox in.wav ") + c.raw + " in.raw"));
        const std::string header = folder.Read("in.wav");
        // The format code is at byte 20, after 12 bytes of RIFF header and 8 of chunk header. FE
        // FF is the extensible code 0xFFFE in little-endian order.
        EXPECT_EQ(header.substr(20, 2) == std::string("\xFE\xFF", 2), c.extensible);
        const std::string expected = folder.Read("in.raw");

        CSoundFile file;
        // The zeros for channels, rate and data offset leave these to the file's header.
        ASSERT_EQ(file.Open(folder.File("in.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
        EXPECT_EQ(file.GetSampleKind(), c.kind);
        EXPECT_EQ(file.GetFileType(), SOUNDFILE_WAVE);
        EXPECT_EQ(file.GetChannelCount(), 2);
        EXPECT_EQ(file.GetSampleRate(), 8000.0);
        const std::int64_t frames = file.GetFrameCount();
        EXPECT_EQ(frames, 2000);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(frames * 2 * GetSampleBytes(c.kind)));
        ASSERT_TRUE(file.ReadFrames(0, frames, buffer.data(), false, nullptr));
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
        // One of the two frames asked for exists. With the fill argument false a partial read
        // fails instead of being padded.
        EXPECT_FALSE(file.ReadFrames(frames - 1, 2, buffer.data(), false, nullptr));
        // Closed before the next round has SoX write in.wav anew.
        EXPECT_EQ(file.Close(), 0);
    }
}

TEST(SoundFileTest, WaveHeaderAndSamplesAsWrittenAreReadBySox)
{
    CScratchFolder folder;
    CSoundFile file;
    // The rate has a fraction on purpose: the header's rate field is an integer, and the checks
    // below expect 22050.
    ASSERT_EQ(file.Create(folder.File("out.wav"), SOUNDFILE_WAVE | SAMPLE_PCM24, 3, 22050.7, 0, nullptr), 0);
    EXPECT_EQ(file.GetAccessMode(), SOUNDFILE_READWRITE);
    EXPECT_EQ(file.GetSampleKind(), SAMPLE_PCM24);
    // 12 bytes of RIFF header, 8 + 16 of fmt chunk and 8 of data chunk header.
    EXPECT_EQ(file.GetDataOffset(), 44);
    // 5 frames of 3 channels of 3 bytes: 45 data bytes, odd, so a pad byte follows them.
    std::vector<std::uint8_t> frames(45);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::uint8_t>(i * 7 + 1);
    ASSERT_TRUE(file.WriteFrames(0, 5, frames.data(), nullptr));
    EXPECT_EQ(file.GetFrameCount(), 5);
    EXPECT_EQ(file.Close(), 0);

    const std::string bytes = folder.Read("out.wav");
    ASSERT_EQ(bytes.size(), 44u + 45u + 1u);
    // The sizes must be final: 0x52 = 82 is the file's 90 bytes less 8, pad byte included, while
    // 0x2D = 45 leaves the pad byte out. The bytes per second are 22050 × 9 = 198450 = 0x30732.
    // The explicit length 44 is needed because of the zero bytes, and the literal is split before
    // data because d and a would otherwise be read as further hex digits of the escape.
    const std::string header("RIFF\x52\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x03\x00"
                             "\x22\x56\x00\x00\x32\x07\x03\x00\x09\x00\x18\x00"
                             "data\x2D\x00\x00\x00",
        44);
    EXPECT_EQ(bytes.substr(0, 44), header);
    EXPECT_EQ(bytes.substr(44, 45), std::string(frames.begin(), frames.end()));
    // The pad byte keeps the chunk at an even length, as RIFF asks for.
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(folder.Output("soxi -c out.wav"), "3\n");
    EXPECT_EQ(folder.Output("soxi -r out.wav"), "22050\n");
    EXPECT_EQ(folder.Output("soxi -s out.wav"), "5\n");
    ASSERT_TRUE(folder.Run("sox out.wav -t s24 out.raw"));
    EXPECT_EQ(folder.Read("out.raw"), std::string(frames.begin(), frames.end()));

    // Opened again, the pad byte is no frame.
    CSoundFile again;
    ASSERT_EQ(again.Open(folder.File("out.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(again.GetFrameCount(), 5);
}

TEST(SoundFileTest, QO5HeaderAsTheLayoutSays)
{
    CScratchFolder folder;
    {
        CSoundFile file;
        ASSERT_EQ(
            file.Create(folder.File("out.qo5"), SOUNDFILE_QO5 | SAMPLE_PCM16, 2, 16000.0, 0, nullptr), 0);
        EXPECT_EQ(file.GetFileType(), SOUNDFILE_QO5);
        // 64 bytes of header and 1024 directory entries of 16 bytes: 64 + 16384 = 16448.
        EXPECT_EQ(file.GetDataOffset(), 16448);
        const std::int16_t frames[] = { 1, -1, 300, -300 };
        ASSERT_TRUE(file.WriteFrames(0, 2, frames, nullptr));
        std::vector<SSoundSegment> segments;
        // An empty directory is a success with no rows, not a failure.
        EXPECT_TRUE(file.ReadSegments(segments));
        EXPECT_TRUE(segments.empty());
    }
    // Read after the block above has destroyed the file object.
    const std::string bytes = folder.Read("out.qo5");
    ASSERT_EQ(bytes.size(), 16448u + 8u);
    EXPECT_EQ(bytes.substr(0, 2), "SF");
    EXPECT_EQ(bytes.substr(2, 41), std::string(41, '\0'));
    // 16000.0f is 0x467A0000, stored with its low byte first.
    EXPECT_EQ(bytes.substr(43, 4), std::string("\x00\x00\x7A\x46", 4)); // 16000.0f
    EXPECT_EQ(bytes.substr(47, 17), std::string("\x02\x02\x03\x00\x04\x10\x00", 7) + std::string(10, '\0'));
    // 1023 entries are zero, and the last one starts with 255, which ends the list when a
    // directory is read. Together they fill bytes 64 to 16447.
    EXPECT_EQ(bytes.substr(64, 16 * 1023), std::string(16 * 1023, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 16 * 1023]), 255u);
    // Little-endian samples: 300 is 0x012C and -300 is 0xFED4.
    EXPECT_EQ(bytes.substr(16448), std::string("\x01\x00\xFF\xFF\x2C\x01\xD4\xFE", 8));

    CSoundFile file;
    // A refused header must leave no file behind.
    EXPECT_EQ(file.Create(folder.File("wide.qo5"), SOUNDFILE_QO5 | SAMPLE_PCM16, 256, 16000.0, 0, nullptr),
        SOUNDFILE_HEADER_FAILED);
    EXPECT_FALSE(folder.Run("test -e wide.qo5"));
}

TEST(SoundFileTest, CreateOnAnExistingFile)
{
    CScratchFolder folder;
    ASSERT_TRUE(folder.Run(Sox("-b 16 -t wavpcm", "in.wav")));
    folder.Write("text.wav", "no sound here");
    CSoundFile file;
    // Create on an existing sound file succeeds but opens that file for reading and sets aside the
    // kind and channel count passed in. A caller that means to write has to check the access mode
    // afterwards.
    EXPECT_EQ(file.Create(folder.File("in.wav"), SOUNDFILE_WAVE | SAMPLE_PCM8, 1, 8000.0, 0, nullptr), 0);
    EXPECT_EQ(file.GetAccessMode(), SOUNDFILE_READ);
    EXPECT_EQ(file.GetChannelCount(), 2);
    // The object still has in.wav open; it must be closed before it can take another file.
    EXPECT_EQ(file.Create(folder.File("in.wav"), SOUNDFILE_WAVE | SAMPLE_PCM8, 1, 8000.0, 0, nullptr),
        SOUNDFILE_IN_USE);
    CSoundFile other;
    // An existing file that is no sound file is refused and keeps its contents; Create does not
    // overwrite it.
    EXPECT_EQ(other.Create(folder.File("text.wav"), SOUNDFILE_WAVE | SAMPLE_PCM8, 1, 8000.0, 0, nullptr),
        SOUNDFILE_UNKNOWN_FORMAT);
    EXPECT_EQ(folder.Read("text.wav"), "no sound here");
    // The channel count is refused before a file appears on the disk.
    EXPECT_EQ(other.Create(folder.File("new.wav"), SOUNDFILE_WAVE | SAMPLE_PCM8, 0, 8000.0, 0, nullptr),
        SOUNDFILE_BAD_ARGUMENTS);
    EXPECT_FALSE(folder.Run("test -e new.wav"));
    std::uint32_t error = 0;
    EXPECT_EQ(
        other.Create(folder.File("no/such/dir.wav"), SOUNDFILE_WAVE | SAMPLE_PCM8, 1, 8000.0, 0, &error),
        SOUNDFILE_CANNOT_CREATE);
    // On Linux 2 is ENOENT: the folders leading to the file do not exist.
    EXPECT_EQ(error, 2u);
}

std::string U32(std::uint32_t v)
{
    // Low byte first, as RIFF stores numbers. The braces make a string of exactly four characters,
    // zero bytes included.
    return std::string { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
        static_cast<char>(v >> 24) };
}

// The size is passed apart from the data so that a test can announce more than there is. No pad
// byte is added: a caller with an odd size has to put it into the data.
std::string Chunk(const std::string& id, const std::string& data, std::uint32_t size)
{
    return id + U32(size) + data;
}

// fmt of a PCM16 file.
std::string Fmt(int channels, std::uint16_t tag = 1, int bits = 16)
{
    // Channels, code and bits can be set to values that must be refused. The byte rate and the
    // block size stay 16000 and 2 whatever the arguments, so the fields agree with each other just
    // for 16-bit mono.
    std::string f = std::string(1, char(tag)) + char(tag >> 8) + char(channels) + char(channels >> 8)
        + U32(8000) + U32(16000) + std::string("\x02\x00", 2) + char(bits) + '\0';
    return Chunk("fmt ", f, 16);
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts what follows it: the 4 bytes of WAVE and the chunks.
    return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(SoundFileTest, BrokenFilesAreRefused)
{
    const std::string samples("\x01\x00\x02\x00\x03\x00", 6);
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        std::int64_t frames; // when it opens
    };
    // Refusals are for structure: a chunk missing, out of order or beyond the file, or a format
    // that is not supported. The data chunk alone may announce too much: with 1000 bytes announced
    // and 6 present the file opens with 3 frames. Sizes near the top of 32 bits, such as
    // 0xFFFFFFF0, would wrap if added to an offset in 32-bit arithmetic. The odd junk chunk has
    // size 3 but takes 4 bytes, so the next chunk is found only if the pad byte is skipped.
    const Case cases[] = {
        { "truncated header", Riff(Fmt(1)).substr(0, 30), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "no data chunk", Riff(Fmt(1)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "fmt after data", Riff(Chunk("data", samples, 6) + Fmt(1)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "chunk beyond the file", Riff(Chunk("LIST", "ab", 0x7FFFFFF0) + Fmt(1) + Chunk("data", samples, 6)),
            SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "fmt beyond the file", Riff(Chunk("fmt ", "ab", 0xFFFFFFF0)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "dir5 beyond the file",
            Riff(Fmt(1) + Chunk("dir5", std::string(20, '\1'), 2000000000) + Chunk("data", samples, 6)),
            SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "zero channels", Riff(Fmt(0) + Chunk("data", samples, 6)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "12 bits", Riff(Fmt(1, 1, 12) + Chunk("data", samples, 6)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "64-bit float", Riff(Fmt(1, 3, 64) + Chunk("data", samples, 6)), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "QO5 with 10 entries", std::string("SF") + std::string(62, '\0'), SOUNDFILE_UNKNOWN_FORMAT, 0 },
        { "odd chunk and its pad byte",
            Riff(Chunk("junk", std::string("abc\0", 4), 3) + Fmt(1) + Chunk("data", samples, 6)), 0, 3 },
        { "data size past the end", Riff(Fmt(1) + Chunk("data", samples, 1000)), 0, 3 },
        { "chunk after the data", Riff(Fmt(1) + Chunk("data", samples, 6) + Chunk("LIST", "abcd", 4)), 0, 3 },
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("broken.wav", c.bytes);
        CSoundFile file;
        EXPECT_EQ(file.Open(folder.File("broken.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), c.code);
        EXPECT_EQ(file.IsOpen(), c.code == 0);
        // A refused file reports 0 frames, with the object left closed.
        EXPECT_EQ(file.GetFrameCount(), c.frames);
        if (c.code == 0) {
            std::int16_t read[3] = {};
            ASSERT_TRUE(file.ReadFrames(0, 3, read, false, nullptr));
            // The third sample is the last of the data, so a wrong data offset or a neighbouring
            // chunk taken for samples would show here.
            EXPECT_EQ(read[2], 3);
        }
    }
}

// A refused file says what was refused, for the user's message.
TEST(SoundFileTest, ARefusedFileNamesItsCause)
{
    const std::string samples("\x01\x00\x02\x00\x03\x00", 6);
    const std::string data = Chunk("data", samples, 6);
    struct Case {
        std::string bytes;
        const wchar_t* refusal;
    };
    // The text names the first problem met. The data chunk is looked for after fmt, so a file with
    // the two swapped is said to have no data chunk. Cutting the mono file to 30 bytes leaves 10
    // of the 16 fmt bytes. The format code is given in decimal: 0x55 is 85.
    const Case cases[] = {
        { "not a sound file at all", L"no RIFF header" },
        { "", L"no RIFF header" },
        { Riff(Fmt(1)).substr(0, 30), L"fmt chunk cut short" },
        { Riff(Chunk("LIST", "abcd", 4)), L"no fmt chunk" },
        { Riff(Fmt(1)), L"no data chunk" },
        { Riff(Chunk("data", samples, 6) + Fmt(1)), L"no data chunk" },
        { Riff(Chunk("fmt ", "abcdefgh", 8) + data), L"fmt chunk too short" },
        { Riff(Fmt(1) + Chunk("dir5", std::string(20, '\1'), 2000000000) + data), L"bad dir5 chunk" },
        { Riff(Fmt(0) + data), L"zero channels" },
        { Riff(Fmt(300) + data), L"bad channel count 300" },
        { Riff(Fmt(1, 0x55) + data), L"unknown format code 85" },
        { Riff(Fmt(1, 1, 12) + data), L"12 bits per sample with format code 1" },
        { Riff(Fmt(1, 3, 64) + data), L"64 bits per sample with format code 3" },
        { std::string("SF") + std::string(62, '\0'), L"bad QO5 header" },
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.refusal));
        folder.Write("broken.wav", c.bytes);
        CSoundFile file;
        EXPECT_EQ(
            file.Open(folder.File("broken.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), SOUNDFILE_UNKNOWN_FORMAT);
        EXPECT_EQ(file.GetRefusal(), c.refusal);
    }
    // A file that opens has nothing refused, also after a refusal by the same object.
    folder.Write("good.wav", Riff(Fmt(1) + data));
    CSoundFile file;
    // The file broken.wav still holds the last row of the table, so this open leaves a refusal
    // text that the next open must clear.
    ASSERT_EQ(
        file.Open(folder.File("broken.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), SOUNDFILE_UNKNOWN_FORMAT);
    ASSERT_EQ(file.Open(folder.File("good.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(file.GetRefusal(), L"");
}

// A data chunk that announces more than the file holds: the frames that are there, and the
// count the header announced, both as SoX sees them.
TEST(SoundFileTest, AFileCutShortOpensWithTheFramesItHolds)
{
    struct Case {
        const char* what;
        int channels;
        std::uint32_t dataSize; // as the chunk announces it
        std::size_t dataBytes; // as the file holds them
        std::int64_t announced; // -1: nothing announced beyond the file
    };
    // Frames held are whole frames: 2001 bytes at 4 bytes a frame are 500, and the odd byte is
    // dropped. The header's 4000 bytes make 1000 announced frames. An announced size of 601 still
    // comes to 300 frames of 2 bytes, the number held, and so counts as nothing missing; the size
    // 0xFFFFFFFF is not taken as an announcement at all.
    const Case cases[] = {
        { "half the frames", 1, 32000, 16000, 16000 },
        { "two channels, a part of a frame", 2, 4000, 2001, 1000 },
        { "all the frames", 1, 600, 600, -1 },
        { "a pad byte more than the frames", 1, 601, 600, -1 },
        { "a size never fixed", 1, 0xFFFFFFFF, 600, -1 },
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes(c.dataBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 13);
        // Built here and not with Fmt, because the byte rate and the block size follow the channel
        // count: 32000 and 4 for two channels.
        std::string f = std::string("\x01\x00", 2) + char(c.channels) + '\0' + U32(8000)
            + U32(16000 * static_cast<std::uint32_t>(c.channels)) + char(2 * c.channels) + '\0' + '\x10'
            + '\0';
        folder.Write("cut.wav", Riff(Chunk("fmt ", f, 16) + Chunk("data", bytes, c.dataSize)));
        // The bytes SoX decodes, divided by the frame size. The division rounds down, which drops
        // a part of a frame. SoX's messages are discarded so that the number alone is parsed.
        const std::int64_t heldBySox
            = std::stoll(folder.Output("sox cut.wav -t raw - 2>/dev/null | wc -c")) / (2 * c.channels);
        CSoundFile file;
        ASSERT_EQ(file.Open(folder.File("cut.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
        EXPECT_EQ(file.GetFrameCount(), heldBySox);
        if (c.announced < 0) {
            EXPECT_EQ(file.GetAnnouncedFrameCount(), -1);
        } else {
            // The soxi count comes from the header, whereas the count above comes from samples
            // actually decoded.
            EXPECT_EQ(file.GetAnnouncedFrameCount(), std::stoll(folder.Output("soxi -s cut.wav")));
            EXPECT_EQ(file.GetAnnouncedFrameCount(), c.announced);
        }
    }
}

TEST(SoundFileTest, RawFilesTakeTheirValuesFromTheCaller)
{
    CScratchFolder folder;
    // Three bytes of header to be skipped, then 8 bytes of samples: two frames of two PCM16
    // channels.
    folder.Write("raw.bin", std::string("HDR\x01\x00\x02\x00\x03\x00\x04\x00", 11));
    CSoundFile file;
    // The kind 7 and, below, 257 channels are refused. The same object then opens the file, so a
    // refusal leaves nothing behind.
    EXPECT_EQ(file.Open(folder.File("raw.bin"), SOUNDFILE_BINARY | SOUNDFILE_READ | 7, 2, 8000, 3, nullptr),
        SOUNDFILE_UNKNOWN_FORMAT);
    EXPECT_EQ(file.Open(folder.File("raw.bin"), SOUNDFILE_BINARY | SOUNDFILE_READ | SAMPLE_PCM16, 257, 8000,
                  3, nullptr),
        SOUNDFILE_UNKNOWN_FORMAT);
    ASSERT_EQ(file.Open(folder.File("raw.bin"), SOUNDFILE_BINARY | SOUNDFILE_READ | SAMPLE_PCM16, 2, 8000, 3,
                  nullptr),
        0);
    EXPECT_EQ(file.GetFrameCount(), 2);
    // Filled with 9 to tell the zeros that ReadFrames writes from samples it did not touch.
    std::int16_t frames[6] = { 9, 9, 9, 9, 9, 9 };
    // One of the three frames asked for exists. With the fill argument true the call succeeds and
    // zeros the other two, four samples in all.
    ASSERT_TRUE(file.ReadFrames(1, 3, frames, true, nullptr));
    EXPECT_EQ(frames[0], 3);
    EXPECT_EQ(frames[1], 4);
    EXPECT_EQ(frames[2], 0);
    EXPECT_EQ(frames[5], 0);
    EXPECT_FALSE(file.WriteFrames(0, 1, frames, nullptr)); // opened for reading
    std::uint32_t error = 0;
    EXPECT_EQ(file.Open(folder.File("raw.bin"), SOUNDFILE_READ, 0, 0, 0, &error), SOUNDFILE_IN_USE);
}

TEST(SoundFileTest, CropKeepsARangeAndFixesTheSizesOnClose)
{
    CScratchFolder folder;
    {
        CSoundFile file;
        ASSERT_EQ(file.Create(folder.File("c.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, 1, 8000.0, 0, nullptr), 0);
        std::vector<std::int16_t> ramp(100000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<std::int16_t>(i);
        ASSERT_TRUE(file.WriteFrames(0, 100000, ramp.data(), nullptr));
        std::uint32_t error = 0;
        // Keeping the full range is a success that still sets an error code, so the result and not
        // the code tells whether Crop failed.
        EXPECT_TRUE(file.Crop(0, 100000, &error));
        EXPECT_EQ(error, 191u); // nothing removed
        // The end is exclusive and may be at most the frame count, 100000. The refused call
        // changes nothing, as the next crop shows.
        EXPECT_FALSE(file.Crop(5, 100001, nullptr));
        // Keeps frames 20000 to 70000: 70001 - 20000 = 50001 frames.
        EXPECT_TRUE(file.Crop(20000, 70001, nullptr));
        EXPECT_EQ(file.GetFrameCount(), 50001);
    }
    // SoX takes the count from the header, which was brought up to date when the block above ended
    // and closed the file.
    EXPECT_EQ(folder.Output("soxi -s c.wav"), "50001\n");
    ASSERT_TRUE(folder.Run("sox c.wav -t s16 c.raw"));
    const std::vector<std::int16_t> kept = AsSamples<std::int16_t>(folder.Read("c.raw"));
    ASSERT_EQ(kept.size(), 50001u);
    EXPECT_EQ(kept.front(), 20000);
    // Frame 70000 held the wrapped value 70000 - 65536 = 4464.
    EXPECT_EQ(kept.back(), static_cast<std::int16_t>(70000));
}

TEST(SoundFileTest, ALawWritesAndReadsAsPCM16)
{
    CScratchFolder folder;
    ASSERT_TRUE(folder.Run(Sox("-b 8 -e a-law -t wav", "a.wav")));
    ASSERT_TRUE(folder.Run("sox a.wav -t s16 a.raw"));
    const std::vector<std::int16_t> decoded = AsSamples<std::int16_t>(folder.Read("a.raw"));
    CSoundFile file;
    ASSERT_EQ(file.Open(folder.File("a.wav"), SOUNDFILE_READWRITE, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(file.IsALaw());
    // The size as stored: two channels of one A-law byte. Buffers for ReadFrames and WriteFrames
    // hold PCM16 and need 4 bytes a frame.
    EXPECT_EQ(file.GetBytesPerFrame(), 2);
    // Every decoded value encodes back to the code it came from.
    ASSERT_TRUE(file.WriteFrames(0, 2000, decoded.data(), nullptr));
    // Closed before SoX reads it, so that what was written is in the file.
    ASSERT_EQ(file.Close(), 0);
    ASSERT_TRUE(folder.Run("sox a.wav -t s16 b.raw"));
    EXPECT_EQ(folder.Read("b.raw"), folder.Read("a.raw"));
}

TEST(SoundFileTest, Dir5DirectoryRows)
{
    // An entry takes 20 bytes: flags, 11 characters of name, begin and end. The five below make
    // the 100 bytes the chunk announces.
    auto entry = [](std::uint8_t flags, const std::string& name11, std::uint32_t begin, std::uint32_t end) {
        return std::string(1, char(flags)) + name11 + U32(begin) + U32(end);
    };
    const std::string dir = entry(1, "INTRO   WAV", 10, 20) + entry(0, "SKIPPED    ", 1, 2)
        + entry(1, "MARK       ", 5, 5) + entry(255, "END        ", 0, 0) + entry(1, "AFTER      ", 0, 9);
    CScratchFolder folder;
    folder.Write("d.wav", Riff(Fmt(1) + Chunk("dir5", dir, 100) + Chunk("data", std::string(4, '\0'), 4)));
    CSoundFile file;
    ASSERT_EQ(file.Open(folder.File("d.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
    std::vector<SSoundSegment> rows;
    ASSERT_TRUE(file.ReadSegments(rows));
    // Flag 0 skips an entry and flag 255 ends the list, so AFTER is not reached although its own
    // flag is 1.
    ASSERT_EQ(rows.size(), 2u);
    // The name is 8 characters and an extension of 3, both padded with blanks. The blanks go, and
    // the dot is added only if there is an extension, as MARK below shows.
    EXPECT_EQ(rows[0].name, L"INTRO.WAV");
    EXPECT_EQ(rows[0].begin, 10);
    EXPECT_EQ(rows[0].end, 20);
    EXPECT_EQ(rows[1].name, L"MARK");
    // An entry with equal ends marks a position and is kept as a row.
    EXPECT_EQ(rows[1].begin, rows[1].end);
}

// Bytes of the file on disk past the 44-byte header of a new Wave file.
std::size_t DataOnDisk(const CScratchFolder& folder, const std::string& name)
{
    // Reads the file by its name and not through the CSoundFile, so samples still held in memory
    // are not counted.
    const std::size_t size = folder.Read(name).size();
    // The test avoids an unsigned wrap for a file shorter than its header.
    return size > 44 ? size - 44 : 0;
}

// Held writes stay in memory until a read, a write elsewhere, the last holder letting go or
// the close; every reader sees them, and the file ends up with every sample.
TEST(SoundFileTest, HeldWritesReachTheFileBeforeAnyRead)
{
    CScratchFolder folder;
    std::vector<std::int16_t> ramp(4000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(3 * i + 1);
    {
        CSoundFile file;
        ASSERT_EQ(file.Create(folder.File("h.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, 1, 8000.0, 0, nullptr), 0);
        ASSERT_TRUE(file.HoldWrites(true));
        // Holders are counted: each HoldWrites(true) needs its own HoldWrites(false), and the last
        // one sends what is held.
        ASSERT_TRUE(file.HoldWrites(true)); // a second holder
        const std::uint64_t changes = file.GetChangeCount();
        for (int b = 0; b < 10; ++b)
            ASSERT_TRUE(file.WriteFrames(b * 100, 100, ramp.data() + b * 100, nullptr));
        EXPECT_GT(file.GetChangeCount(), changes) << "held writes change the samples too";
        // The frame count includes held frames, although the disk has none of them yet.
        EXPECT_EQ(file.GetFrameCount(), 1000);
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 0u) << "held";
        std::vector<std::int16_t> back(1000);
        ASSERT_TRUE(file.ReadFrames(0, 1000, back.data(), false, nullptr));
        EXPECT_EQ(back, std::vector<std::int16_t>(ramp.begin(), ramp.begin() + 1000));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 2000u) << "written before the read";

        // A write that does not continue the block sends the block first.
        ASSERT_TRUE(file.WriteFrames(1000, 500, ramp.data() + 1000, nullptr));
        // Frames 1000 to 1499 are held when this write starts at 3000. They are sent first, 1500 ×
        // 2 = 3000 bytes on disk, and the new block is held in their place.
        ASSERT_TRUE(file.WriteFrames(3000, 1000, ramp.data() + 3000, nullptr));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 3000u);
        // Sending the block at 3000 makes the data 4000 × 2 = 8000 bytes long. Frames 1500 to 2999
        // are a gap on disk until the block held now is sent.
        ASSERT_TRUE(file.WriteFrames(1500, 1500, ramp.data() + 1500, nullptr));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 8000u);
        // A block that outgrows the held storage goes out whole.
        std::vector<std::int16_t> zeros(static_cast<std::size_t>(CSoundFile::kWriteBehindBytes), 0);
        // Sends the block that closes the gap, which does not lengthen the file, and holds 100
        // frames, 200 bytes.
        ASSERT_TRUE(file.WriteFrames(4000, 100, zeros.data(), nullptr));
        // This write continues the block, but 200 more bytes than kWriteBehindBytes do not fit.
        // The 200 held bytes go out, and the new block, exactly as large as the storage, is held.
        ASSERT_TRUE(file.WriteFrames(4100, CSoundFile::kWriteBehindBytes / 2, zeros.data(), nullptr));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 8000u + 200u);
        ASSERT_TRUE(file.HoldWrites(false));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 8000u + 200u) << "another holder is left";
        // Sends the held block at once and leaves the remaining holder in place: the single frame
        // written next is held again until that holder lets go.
        ASSERT_TRUE(file.FlushWrites());
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 8000u + 200u + CSoundFile::kWriteBehindBytes);
        ASSERT_TRUE(file.WriteFrames(4100 + CSoundFile::kWriteBehindBytes / 2, 1, zeros.data(), nullptr));
        ASSERT_TRUE(file.HoldWrites(false));
        EXPECT_EQ(DataOnDisk(folder, "h.wav"), 8000u + 200u + CSoundFile::kWriteBehindBytes + 2u);
        // Ten frames are held when Close is called, so this shows that the close sends them too.
        ASSERT_TRUE(file.HoldWrites(true));
        ASSERT_TRUE(file.WriteFrames(0, 10, ramp.data() + 500, nullptr));
        EXPECT_EQ(file.Close(), 0);
    }
    ASSERT_TRUE(folder.Run("sox h.wav -t s16 h.raw"));
    const std::vector<std::int16_t> all = AsSamples<std::int16_t>(folder.Read("h.raw"));
    // 4100 frames, then kWriteBehindBytes / 2 and the single one. The write at frame 0 replaced
    // frames and added none.
    ASSERT_EQ(all.size(), 4101u + CSoundFile::kWriteBehindBytes / 2);
    EXPECT_TRUE(std::equal(all.begin() + 10, all.begin() + 4000, ramp.begin() + 10));
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 10, ramp.begin() + 500)) << "written at the close";
    // A file opened for reading cannot hold writes.
    CSoundFile reader;
    ASSERT_EQ(reader.Open(folder.File("h.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
    EXPECT_FALSE(reader.HoldWrites(true));
}

// A held block whose write fails (here: past the process's file size limit) fails the call
// that sends it, so that the writer learns of the loss.
TEST(SoundFileTest, AHeldWriteThatFailsIsReported)
{
    CScratchFolder folder;
    CSoundFile file;
    ASSERT_EQ(file.Create(folder.File("f.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, 1, 8000.0, 0, nullptr), 0);
    ASSERT_TRUE(file.HoldWrites(true));
    std::vector<std::int16_t> block(1000, 7);
    // Succeeds because the 2000 bytes are only held; the failure can come no earlier than the
    // flush.
    ASSERT_TRUE(file.WriteFrames(0, 1000, block.data(), nullptr));
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Past the limit the kernel raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // The block would end at 44 + 2000 = 2044 bytes, beyond 1024. The hard limit is left alone, so
    // the old soft limit can be set again without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked after the limit is restored: it holds for the whole
    // process, including test output that goes to a file.
    const bool flushed = file.FlushWrites();
    // Frame 1000 starts at byte 2044, past the limit, so this fails whichever of the two calls
    // reports it.
    const bool next = file.WriteFrames(1000, 10, block.data(), nullptr) && file.FlushWrites();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(flushed);
    EXPECT_FALSE(next);
    // Once the limit is gone, writes go through again.
    ASSERT_TRUE(file.WriteFrames(0, 1000, block.data(), nullptr));
    EXPECT_TRUE(file.FlushWrites());
}

} // namespace
} // namespace qor
