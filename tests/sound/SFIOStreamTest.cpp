/*
 * Checks file streams, which show a frame range and a channel set of an open sound file, and the
 * cursors that move blocks through them. The fixture fills a file with values that tell frame and
 * channel; a test lays a stream over it, creates cursors with a mode, block size and range, and
 * compares the buffers or the file with values worked out by hand. Positions given to a cursor
 * count from the stream's first frame, not the file's. The file must outlive its streams, and the
 * streams their cursors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using test::AsSamples;
using test::CScratchFolder;

constexpr int kReadPCM16 = SOUNDFILE_READ | SAMPLE_PCM16;
constexpr int kWritePCM16 = SOUNDFILE_READWRITE | SAMPLE_PCM16;
constexpr int kReadFloat = SOUNDFILE_READ | SAMPLE_FLOAT;
constexpr int kWriteFloat = SOUNDFILE_READWRITE | SAMPLE_FLOAT;

CChannelSet All()
{
    CChannelSet set;
    set.SelectAll();
    return set;
}

CChannelSet Channels(std::initializer_list<int> list)
{
    // Channel numbers start at 1 here: 2 selects the second sample of a frame.
    CChannelSet set;
    for (int c : list)
        set.Select(c);
    return set;
}

// A PCM16 Wave file of frames × channels where frame f, channel c holds 100 f + c + 1.
class SFIOStreamTest : public ::testing::Test {
protected:
    // An ASSERT that fails in here leaves only this helper, and the calling test goes on. The file
    // stays open for reading and writing, as the streams need it.
    void Make(int frames, int channels)
    {
        ASSERT_EQ(
            file.Create(folder.File("s.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, channels, 8000.0, 0, nullptr),
            0);
        std::vector<std::int16_t> samples;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                samples.push_back(static_cast<std::int16_t>(100 * f + c + 1));
        ASSERT_TRUE(file.WriteFrames(0, frames, samples.data(), nullptr));
    }
    std::vector<std::int16_t> FileSamples(int frames)
    {
        // The true passed to ReadFrames asks for zeros in place of frames past the end of the
        // file, so a file that is too short shows up as wrong values.
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames * file.GetChannelCount()));
        file.ReadFrames(0, frames, out.data(), true, nullptr);
        return out;
    }

    // Declared before the file and so destroyed after it: the file is closed while its folder
    // still exists.
    CScratchFolder folder;
    CSoundFile file;
};

TEST_F(SFIOStreamTest, BackwardsReadComesInBlocksFromTheEnd)
{
    Make(10, 1);
    CSFIOStream stream(&file, 0, 10, All());
    // Starts at a value other than 0, so that the check below proves that success writes the code.
    int error = -1;
    // The arguments after the code are the block size in frames and the range; a range of 0, 0
    // stands for the whole stream.
    std::unique_ptr<CSFIOAccess> cursor(
        stream.CreateAccess(kReadPCM16 | SOUNDFILE_BACKWARDS, error, 4, 0, 0));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(error, 0);
    std::vector<std::vector<std::int16_t>> blocks;
    int n = 0;
    while ((n = cursor->Transfer()) > 0)
        blocks.emplace_back(cursor->GetBuffer<std::int16_t>(), cursor->GetBuffer<std::int16_t>() + n);
    // Ten frames in blocks of 4 come as 4, 4 and 2, with the order reversed inside each block too:
    // frame 9 holds 901 and comes first.
    const std::vector<std::vector<std::int16_t>> expected
        = { { 901, 801, 701, 601 }, { 501, 401, 301, 201 }, { 101, 1 } };
    EXPECT_EQ(blocks, expected);
    // After the end the buffer is left alone.
    cursor->GetBuffer<std::int16_t>()[0] = 77;
    EXPECT_EQ(cursor->Transfer(), 0);
    EXPECT_EQ(cursor->GetBuffer<std::int16_t>()[0], 77);
    // A position past the end is cut to the length, 10. Positions count along the cursor's own
    // direction: from 8, two of the ten frames are left, where a count from the start of the file
    // would leave eight.
    EXPECT_EQ(cursor->Seek(11), 10);
    EXPECT_EQ(cursor->Seek(8), 8);
    EXPECT_EQ(cursor->Transfer(), 2);
}

TEST_F(SFIOStreamTest, BackwardsWriteReversesAndRestoresTheBuffer)
{
    Make(6, 1);
    CSFIOStream stream(&file, 0, 6, All());
    int error = 0;
    std::unique_ptr<CSFIOAccess> cursor(
        stream.CreateAccess(kWritePCM16 | SOUNDFILE_BACKWARDS, error, 4, 0, 0));
    ASSERT_TRUE(cursor);
    auto* buffer = cursor->GetBuffer<std::int16_t>();
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 4; ++i)
            buffer[i] = static_cast<std::int16_t>(10 * block + i);
        // Six frames take one block of 4 and then 2; the last two values in the buffer go nowhere.
        EXPECT_EQ(cursor->Transfer(), block == 0 ? 4 : 2);
        // A buffer left reversed would hold 2 here after the first block and 10 after the second.
        EXPECT_EQ(buffer[1], 10 * block + 1);
    }
    // The first value written, 0, goes to the last frame; the second block puts 10 in frame 1 and
    // 11 in frame 0.
    EXPECT_EQ(FileSamples(6), (std::vector<std::int16_t> { 11, 10, 3, 2, 1, 0 }));
}

TEST_F(SFIOStreamTest, CursorRangesAndRefusals)
{
    Make(10, 2);
    // The end is exclusive: frames 2 to 7 of the file, six in all.
    CSFIOStream stream(&file, 2, 8, All());
    EXPECT_EQ(stream.GetLength(), 6);
    int error = 0;
    struct Range {
        std::int64_t first, last, coveredFirst, coveredLast;
    };
    // An empty range, a negative start and an end past the length each fall back to the whole
    // stream; they are not clipped. The range 1, 3 is valid and kept.
    for (const Range& r :
        { Range { 5, 5, 0, 6 }, Range { -1, 3, 0, 6 }, Range { 1, 7, 0, 6 }, Range { 1, 3, 1, 3 } }) {
        std::unique_ptr<CSFIOAccess> cursor(stream.CreateAccess(kReadPCM16, error, 0, r.first, r.last));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->GetFirst(), r.coveredFirst);
        EXPECT_EQ(cursor->GetLast(), r.coveredLast);
        // The cursors were made with a block size of 0, so they have a range but nothing to
        // transfer into.
        EXPECT_EQ(cursor->Transfer(), SFIO_NO_BUFFER);
    }
    // Range 1..3 of the stream is frames 3 and 4 of the file.
    std::unique_ptr<CSFIOAccess> cursor(stream.CreateAccess(kReadPCM16, error, 8, 1, 3));
    // The range ends the transfer after 2 frames although the buffer has room for 8. Index 3 is
    // the second channel of the second frame, 100 × 4 + 1 + 1 = 402.
    ASSERT_EQ(cursor->Transfer(), 2);
    EXPECT_EQ(cursor->GetBuffer<std::int16_t>()[0], 301);
    EXPECT_EQ(cursor->GetBuffer<std::int16_t>()[3], 402);

    EXPECT_EQ(stream.CreateAccess(SOUNDFILE_READ | SAMPLE_PCM8, error, 4, 0, 0), nullptr);
    EXPECT_EQ(error, SFIO_ERROR_CODING);
    EXPECT_EQ(stream.CreateAccess(0x2000 | SAMPLE_PCM16, error, 4, 0, 0), nullptr);
    EXPECT_EQ(error, SFIO_ERROR_OPERATION);
    // The live cursor keeps the stream in use. The stream is a local object, so the call that
    // answers true below must not free it either.
    EXPECT_FALSE(stream.DeleteIfUnused(false));
    cursor.reset();
    EXPECT_TRUE(stream.DeleteIfUnused(false));

    // The file has two channels, so a set holding just channel 5 selects nothing in it.
    CSFIOStream invalid(&file, 0, 10, Channels({ 5 }));
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.CreateAccess(kReadPCM16, error, 4, 0, 0), nullptr);
    EXPECT_EQ(error, SFIO_ERROR_INVALID);
    // A file in use does not close.
    EXPECT_EQ(file.Close(), SOUNDFILE_IN_USE);
}

TEST_F(SFIOStreamTest, ChannelSubsetsReadAndWriteOnlyTheirChannels)
{
    Make(4, 4);
    CSFIOStream stream(&file, 0, 6, Channels({ 2, 4 }));
    ASSERT_TRUE(stream.IsValid());
    EXPECT_EQ(stream.GetChannelCount(), 2);
    int error = 0;
    std::unique_ptr<CSFIOAccess> reader(stream.CreateAccess(kReadFloat, error, 4, 0, 4));
    ASSERT_EQ(reader->Transfer(0.5f), 4);
    const float* frames = reader->GetBuffer<float>();
    // Channel 2 of frame 0 holds 2, and channel 4 of frame 3 holds 304; both are halved by the
    // gain.
    EXPECT_FLOAT_EQ(frames[0], 0.5f * 2 / 32768);
    EXPECT_FLOAT_EQ(frames[7], 0.5f * 304 / 32768);
    // The stream refuses a read past the end of the file; a cursor reads up to it.
    std::vector<float> in(12);
    EXPECT_EQ(stream.Transfer(kReadFloat, 0, 6, in.data()), SFIO_READ_FAILED);
    std::unique_ptr<CSFIOAccess> past(stream.CreateAccess(kReadFloat, error, 6, 0, 0));
    EXPECT_EQ(past->Transfer(), 4);

    // Writing 6 frames: the two new frames get zeros in channels 1 and 3; the gain is not
    // applied to writes.
    std::unique_ptr<CSFIOAccess> writer(stream.CreateAccess(kWriteFloat, error, 6, 0, 0));
    float* out = writer->GetBuffer<float>();
    for (int i = 0; i < 12; ++i)
        out[i] = static_cast<float>(-(i + 1)) / 32768.0f;
    ASSERT_EQ(writer->Transfer(0.5f), 6);
    const std::vector<std::int16_t> after = FileSamples(6);
    // Channels 1 and 3 keep the values from Make, such as 101 and 103 in frame 1, while -1 to -12
    // fill channels 2 and 4 in turn.
    const std::vector<std::int16_t> expected = { 1, -1, 3, -2, 101, -3, 103, -4, 201, -5, 203, -6, 301, -7,
        303, -8, 0, -9, 0, -10, 0, -11, 0, -12 };
    EXPECT_EQ(after, expected);
}

// Cursors of the file's own kind over all its channels: held writes in small blocks reach the
// file as written, reads with a gain scale, and a read past the file's frames fails without
// touching the buffer.
TEST_F(SFIOStreamTest, CursorsOfTheFilesOwnKindMoveFramesAsTheyAre)
{
    ASSERT_EQ(file.Create(folder.File("f.wav"), SOUNDFILE_WAVE | SAMPLE_FLOAT, 2, 8000.0, 0, nullptr), 0);
    CSFIOStream stream(&file, 0, 8, All());
    int error = 0;
    std::unique_ptr<CSFIOAccess> writer(stream.CreateAccess(kWriteFloat, error, 3, 0, 6));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(stream.HoldWrites(true));
    float* out = writer->GetBuffer<float>();
    for (int block = 0; block < 2; ++block) {
        // Multiples of 0.125 are exact in a float, and so are their products with the gains below,
        // which allows the comparison with EXPECT_EQ.
        for (int i = 0; i < 6; ++i)
            out[i] = 0.125f * static_cast<float>(6 * block + i) - 0.75f;
        ASSERT_EQ(writer->Transfer(), 3);
    }
    // What a cursor wrote stays the cursor's: the file copied it.
    out[0] = 5.0f;
    // Sends the held frames to the file. Had the file kept a reference to the buffer, the 5.0
    // stored just before would come out in the reads below.
    ASSERT_TRUE(stream.HoldWrites(false));
    EXPECT_EQ(file.GetFrameCount(), 6);

    struct Case {
        float gain;
        float scale;
    };
    for (const Case& c : { Case { 1.0f, 1.0f }, Case { 0.5f, 0.5f }, Case { -2.0f, -2.0f } }) {
        std::unique_ptr<CSFIOAccess> reader(stream.CreateAccess(kReadFloat, error, 6, 0, 6));
        ASSERT_EQ(reader->Transfer(c.gain), 6);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(reader->GetBuffer<float>()[i], c.scale * (0.125f * static_cast<float>(i) - 0.75f)) << i;
    }
    // Frames 4..7 of the stream: only two are in the file. The stream refuses the four
    // without touching the buffer; a cursor over them reads the two.
    std::vector<float> in(8, 9.0f);
    EXPECT_EQ(stream.Transfer(kReadFloat, 4, 4, in.data()), SFIO_READ_FAILED);
    EXPECT_EQ(in, std::vector<float>(8, 9.0f));
    std::unique_ptr<CSFIOAccess> past(stream.CreateAccess(kReadFloat, error, 4, 4, 8));
    EXPECT_EQ(past->GetLast(), 6);
    EXPECT_EQ(past->Transfer(), 2);
    // Frame 4 starts at sample 8: 0.125 × 8 - 0.75 = 0.25.
    EXPECT_EQ(past->GetBuffer<float>()[0], 0.25f);
    EXPECT_EQ(past->Transfer(), 0);
    writer.reset();
    past.reset();
}

// A stream may reach past the end of its file (writing fills it); readers get the frames the
// file holds, in either direction, and then the end.
TEST_F(SFIOStreamTest, ReadingCursorsEndWhereTheFileEnds)
{
    Make(4, 1);
    CSFIOStream stream(&file, 1, 11, All());
    EXPECT_EQ(stream.GetLength(), 10);
    // The file holds frames 0 to 3 and the stream starts at frame 1, which leaves 3 of its 10
    // frames to read.
    EXPECT_EQ(stream.GetReadableLength(), 3);
    int error = 0;
    struct Case {
        int mode;
        std::int64_t first, last;
        std::vector<std::int16_t> frames;
    };
    // Backwards cursors start at the last frame the file holds, 301, not at the end of the range
    // asked for. A range wholly past the file still gives a cursor, one that ends at once.
    const Case cases[] = {
        { kReadPCM16, 0, 0, { 101, 201, 301 } },
        { kReadPCM16 | SOUNDFILE_BACKWARDS, 0, 0, { 301, 201, 101 } },
        { kReadPCM16, 2, 8, { 301 } },
        { kReadPCM16 | SOUNDFILE_BACKWARDS, 1, 8, { 301, 201 } },
        { kReadPCM16, 5, 8, {} },
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSFIOAccess> cursor(stream.CreateAccess(c.mode, error, 2, c.first, c.last));
        ASSERT_TRUE(cursor);
        std::vector<std::int16_t> got;
        int n = 0;
        while ((n = cursor->Transfer()) > 0)
            got.insert(got.end(), cursor->GetBuffer<std::int16_t>(), cursor->GetBuffer<std::int16_t>() + n);
        // The loop also stops on a negative result; this tells the normal end from an error.
        EXPECT_EQ(n, 0) << c.first << " " << c.mode;
        EXPECT_EQ(got, c.frames) << c.first << " " << c.mode;
    }
    // Writers keep the whole range: writing extends the file.
    std::unique_ptr<CSFIOAccess> writer(stream.CreateAccess(kWritePCM16, error, 10, 0, 0));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->GetLast(), 10);
    std::fill(writer->GetBuffer<std::int16_t>(), writer->GetBuffer<std::int16_t>() + 10, std::int16_t(7));
    EXPECT_EQ(writer->Transfer(), 10);
    // Ten frames written from file frame 1 on make the file 11 frames long, so the stream is now
    // covered to its end.
    EXPECT_EQ(stream.GetReadableLength(), 10);
}

TEST_F(SFIOStreamTest, ReadOnlyFilesRefuseWriteCursors)
{
    Make(4, 1);
    ASSERT_EQ(file.Close(), 0);
    // The channel count, rate and data offset may be 0 here because the Wave header supplies them.
    ASSERT_EQ(file.Open(folder.File("s.wav"), SOUNDFILE_READ, 0, 0, 0, nullptr), 0);
    CSFIOStream stream(&file, 0, 4, All());
    EXPECT_FALSE(stream.IsWritable());
    int error = 0;
    EXPECT_EQ(stream.CreateAccess(kWritePCM16, error, 4, 0, 0), nullptr);
    EXPECT_EQ(error, SFIO_ERROR_NO_FILE);
    std::wstring kind;
    EXPECT_EQ(stream.GetKindName(kind), SFIO_STREAM);
    EXPECT_EQ(kind, L"Stream");
}

} // namespace
} // namespace qor
