/*
 * Checks a real-time sound stream, for playing and for recording, without sound hardware by
 * putting it on a null device. MakeLive nests the device in an engine and the engine in a stream,
 * and hands back a pointer to the device for inspection. A CSFIOSlave holds the stream and creates
 * the cursors, and samples pass through a cursor's buffer with Transfer. Played data is checked
 * after the slave is gone, because its end flushes the last block and stops the engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "sound/devices/DeviceWaveEngine.h"
#include "sound/files/SFIORealTime.h"
#include "sound/files/SFIOSlave.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

constexpr int kWriteFloat = SOUNDFILE_READWRITE | SAMPLE_FLOAT;
constexpr int kReadFloat = SOUNDFILE_READ | SAMPLE_FLOAT;

struct SLive {
    // Borrowed: the device is handed to the engine and the engine to the stream, so this pointer
    // must not be used once stream is gone.
    CNullWaveDevice* device;
    std::unique_ptr<CSFIORealTime> stream;
};

SLive MakeLive(bool input, int channels, double rate, int blocks, int blockSize, int width = SAMPLE_PCM16)
{
    auto device = std::make_unique<CNullWaveDevice>();
    // Taken before the move below, after which the unique_ptr is empty.
    CNullWaveDevice* null = device.get();
    auto engine = std::make_unique<CDeviceWaveEngine>(std::move(device), input, 5000);
    const int mode = width | (input ? SOUNDFILE_READ : SOUNDFILE_READWRITE);
    return { null,
        std::make_unique<CSFIORealTime>(std::move(engine), channels, rate, -1, mode, blocks, blockSize) };
}

TEST(SFIORealTime, BlockSizesBelowATwentiethOfASecondBecomeAQuarter)
{
    // The limit is rate / 20 frames: 2205 at 44100, so 1000 becomes 44100 / 4 = 11025 while 4096
    // stays. At 48000 the limit is 2400, and a request of exactly 2400 is kept. The two rows with
    // a replaced size also end up with 4 blocks; the other two keep the count they asked for.
    const struct {
        double rate;
        int asked;
        int blocks;
        int size;
        int count;
    } cases[] = { { 44100, 1000, 1, 11025, 4 }, { 44100, 4096, 3, 4096, 3 }, { 48000, -1, -1, 12000, 4 },
        { 48000, 2400, 2, 2400, 2 } };
    for (const auto& c : cases) {
        SLive live = MakeLive(false, 1, c.rate, c.blocks, c.asked);
        EXPECT_EQ(live.stream->GetBlockSize(), c.size) << c.rate << " " << c.asked;
        EXPECT_EQ(live.stream->GetBlockCount(), c.count) << c.blocks;
        EXPECT_EQ(live.stream->GetLength(), 2147483647) << "open-ended";
    }
}

TEST(SFIORealTime, CursorsNeedAHolderFloatFramesAndTheStreamsDirection)
{
    SLive live = MakeLive(false, 2, 8000, 2, 512);
    EXPECT_EQ(live.stream->GetKind(), SFIO_DAC);
    EXPECT_TRUE(live.stream->IsWritable());
    int error = 0;
    // The same mode is accepted further down, so the refusal here comes from the missing holder
    // alone.
    EXPECT_EQ(live.stream->CreateAccess(kWriteFloat, error, 0, 0, -1), nullptr);
    EXPECT_EQ(error, SFIO_ERROR_NO_BLOCK) << "nobody holds the stream";
    CSFIOSlave slave(live.stream.get(), -1, -1);
    // The slave now holds the stream, so these refusals come from the mode: wrong sample kind,
    // wrong direction, backwards order.
    const struct {
        int mode;
        int error;
    } refused[] = { { SOUNDFILE_READWRITE | SAMPLE_PCM16, SFIO_ERROR_FLAG }, { kReadFloat, SFIO_ERROR_FLAG },
        { kWriteFloat | SOUNDFILE_BACKWARDS, SFIO_ERROR_FLAG } };
    for (const auto& r : refused) {
        // Cleared so that the code left by the row before cannot satisfy this one.
        error = 0;
        EXPECT_EQ(live.stream->CreateAccess(r.mode, error, 0, 0, -1), nullptr) << r.mode;
        EXPECT_EQ(error, r.error) << r.mode;
    }
    std::unique_ptr<CSFIOAccess> cursor(slave.CreateAccess(kWriteFloat, error, 16, 0, -1));
    EXPECT_NE(cursor, nullptr) << error;
    EXPECT_TRUE(live.device->IsOpen()) << "the slave opened the device";
}

TEST(SFIORealTime, TheLastUserFlushesAPartlyFilledBlockWithSilence)
{
    SLive live = MakeLive(false, 2, 8000, 2, 512);
    live.device->Advance(512);
    {
        // The cursor is declared after the slave and so is destroyed first; the end of this block
        // then releases the last user with 100 of the block's 512 frames filled.
        CSFIOSlave slave(live.stream.get(), -1, -1);
        int error = 0;
        std::unique_ptr<CSFIOAccess> cursor(slave.CreateAccess(kWriteFloat, error, 100, 0, -1));
        ASSERT_NE(cursor, nullptr) << error;
        float* frames = cursor->GetBuffer<float>();
        for (int i = 0; i < 100; ++i) {
            frames[2 * i] = 0.5f;
            frames[2 * i + 1] = -0.25f;
        }
        EXPECT_EQ(cursor->Transfer(), 100);
    }
    EXPECT_FALSE(live.device->IsOpen()) << "the last user stopped the engine";
    const std::vector<std::uint8_t> bytes = live.device->GetPlayed();
    const auto played = test::AsSamples<std::int16_t>(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(played.size(), 1024u) << "one whole block";
    // 0.5 × 32768 = 16384 and -0.25 × 32768 = -8192. The last frame written, 99, sits at samples
    // 198 and 199, so the silence starts at 200.
    EXPECT_EQ(played[0], 16384);
    EXPECT_EQ(played[1], -8192);
    EXPECT_EQ(played[198], 16384);
    EXPECT_EQ(played[199], -8192);
    EXPECT_EQ(played[200], 0);
    EXPECT_EQ(played[1023], 0);
}

TEST(SFIORealTime, RecordingDeliversTheDevicesFramesAcrossBlocks)
{
    SLive live = MakeLive(true, 2, 8000, 2, 400);
    EXPECT_EQ(live.stream->GetKind(), SFIO_ADC);
    EXPECT_FALSE(live.stream->IsWritable());
    // Three blocks of 400 frames, enough for the 900 frames read below.
    live.device->Advance(1200);
    CSFIOSlave slave(live.stream.get(), -1, -1);
    int error = 0;
    std::unique_ptr<CSFIOAccess> cursor(slave.CreateAccess(kReadFloat, error, 300, 0, -1));
    ASSERT_NE(cursor, nullptr) << error;
    // Three reads of 300 frames cross the ends of the first two blocks of 400.
    for (int read = 0; read < 3; ++read) {
        ASSERT_EQ(cursor->Transfer(), 300) << read;
        const float* frames = cursor->GetBuffer<float>();
        for (int i = 0; i < 300; i += 47) {
            // The device's ramp holds n / 32768 in the first channel of frame n and the negative
            // in the second. Frame 47 of the second read is frame 300 + 47 = 347 of the recording,
            // so a frame lost or repeated at a block end would shift the values and fail here.
            const float expected = static_cast<float>(read * 300 + i) / 32768;
            EXPECT_FLOAT_EQ(frames[2 * i], expected) << read << " " << i;
            EXPECT_FLOAT_EQ(frames[2 * i + 1], -expected) << read << " " << i;
        }
    }
}

// 32-bit device samples are the float frames scaled by 2^31, saturating near full scale.
TEST(SFIORealTime, ThirtyTwoBitDevicesGetFullWidthSamples)
{
    SLive live = MakeLive(false, 1, 8000, 2, 512, SAMPLE_PCM32);
    live.device->Advance(512);
    {
        CSFIOSlave slave(live.stream.get(), -1, -1);
        int error = 0;
        std::unique_ptr<CSFIOAccess> cursor(slave.CreateAccess(kWriteFloat, error, 4, 0, -1));
        ASSERT_NE(cursor, nullptr) << error;
        float* frames = cursor->GetBuffer<float>();
        frames[0] = 0.5f;
        frames[1] = -0.25f;
        frames[2] = 1.5f;
        frames[3] = -1.0f;
        EXPECT_EQ(cursor->Transfer(), 4);
    }
    const std::vector<std::uint8_t> bytes = live.device->GetPlayed();
    const auto played = test::AsSamples<std::int32_t>(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(played.size(), 512u) << "one block of 4-byte samples";
    // 0.5 × 2^31 = 2^30 and -0.25 × 2^31 = -2^29.
    EXPECT_EQ(played[0], 1 << 30);
    EXPECT_EQ(played[1], -(1 << 29));
    EXPECT_GE(played[2], 0x7FFFFF00) << "saturated within float's 24 bits of full scale";
    // Written as a difference because 2147483648 does not fit an int. A sample of -1.0 lands
    // exactly on this lowest value.
    EXPECT_EQ(played[3], -2147483647 - 1);
    EXPECT_EQ(played[4], 0);

    // Recording: the null device's 16-bit ramp, widened to 32 bits, comes back unchanged.
    SLive input = MakeLive(true, 2, 8000, 2, 400, SAMPLE_PCM32);
    input.device->Advance(400);
    CSFIOSlave slave(input.stream.get(), -1, -1);
    int error = 0;
    std::unique_ptr<CSFIOAccess> cursor(slave.CreateAccess(kReadFloat, error, 400, 0, -1));
    ASSERT_NE(cursor, nullptr) << error;
    ASSERT_EQ(cursor->Transfer(), 400);
    const float* frames = cursor->GetBuffer<float>();
    for (int i = 0; i < 400; i += 37) {
        // A 16-bit value i widened to 32 bits is i × 65536; divided by 2^31 that is i / 32768
        // again.
        EXPECT_FLOAT_EQ(frames[2 * i], static_cast<float>(i) / 32768) << i;
        EXPECT_FLOAT_EQ(frames[2 * i + 1], -static_cast<float>(i) / 32768) << i;
    }
}

} // namespace
} // namespace qor
