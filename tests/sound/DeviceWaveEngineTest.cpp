/*
 * Runs the wave engine on a null device whose time passes only when a test calls Advance, so
 * playing and recording can be followed block by block without sound hardware. In stream mode the
 * engine moves frames between the device and a sound file and reports from its own thread into an
 * event log; a test advances the device, waits for the run's end and compares the whole list of
 * reports. In buffer mode the test hands over blocks itself and waits for an event per block.
 * Refused runs must leave device and stream free.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "sound/devices/DeviceWaveEngine.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using test::AsSamples;
using test::CScratchFolder;

struct SEvent {
    EngineEvent event;
    std::int64_t frames;
    bool operator==(const SEvent&) const = default;
};

// Collects an engine's reports; Wait returns once the run ended (STOP or EXIT).
class CEventLog {
public:
    // The returned function keeps a pointer to this log and is called from the engine's thread, so
    // the log must outlive the engine. In the fixture it does: the log is a member, the engines
    // are locals of the test.
    std::function<void(EngineEvent, std::int64_t)> Notifier()
    {
        return [this](EngineEvent event, std::int64_t frames) {
            std::lock_guard hold(m_mutex);
            m_events.push_back({ event, frames });
            m_changed.notify_all();
        };
    }
    // After ten seconds without an end it returns what has arrived so far, so a hanging run fails
    // the comparison instead of blocking the test. The events are not cleared; a second run in the
    // same test would add to them.
    std::vector<SEvent> WaitForEnd()
    {
        std::unique_lock hold(m_mutex);
        m_changed.wait_for(hold, std::chrono::seconds(10),
            [this] { return !m_events.empty() && m_events.back().event != EngineEvent::Run; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SEvent> m_events;
};

class DeviceWaveEngineTest : public ::testing::Test {
protected:
    // A PCM16 file of frames × channels holding the sample index.
    void Make(int frames, int channels)
    {
        ASSERT_EQ(
            file.Create(folder.File("e.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, channels, 8000.0, 0, nullptr),
            0);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels));
        // The index must fit into 16 bits for the values to stay distinct; the largest file made
        // here has 600 × 2 = 1200 samples.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(i);
        ASSERT_TRUE(file.WriteFrames(0, frames, samples.data(), nullptr));
        CChannelSet all;
        all.SelectAll();
        stream = std::make_unique<CSFIOStream>(&file, 0, frames, all);
    }
    // Keeps a plain pointer to the device before the engine takes ownership. It is valid only
    // while that engine lives, and the next call replaces it.
    std::unique_ptr<CDeviceWaveEngine> Engine(bool input, int timeoutMs = 5000)
    {
        auto device = std::make_unique<CNullWaveDevice>();
        null = device.get();
        return std::make_unique<CDeviceWaveEngine>(std::move(device), input, timeoutMs);
    }
    // Needs Make to have run, since it takes the stream and its length from there.
    SEngineRequest Request(int mode, int frames = 256)
    {
        SEngineRequest request;
        request.mode = mode;
        request.stream = stream.get();
        request.first = 0;
        request.last = stream->GetLength();
        request.frames = frames;
        request.notify = log.Notifier();
        return request;
    }

    // Members are destroyed in reverse order, so the stream goes before the file it points to, and
    // the file before its folder.
    CScratchFolder folder;
    CSoundFile file;
    std::unique_ptr<CSFIOStream> stream;
    CNullWaveDevice* null = nullptr;
    CEventLog log;
};

TEST_F(DeviceWaveEngineTest, PlayReportsEveryBlockAndStopsAtTheEnd)
{
    Make(1000, 1);
    auto engine = Engine(false);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16)));
    EXPECT_FALSE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16))); // busy
    // 1000 frames are three blocks of 256 and a rest of 232, hence the last report at 1000 and not
    // at 1024.
    null->Advance(1000);
    const std::vector<SEvent> expected = { { EngineEvent::Run, 256 }, { EngineEvent::Run, 512 },
        { EngineEvent::Run, 768 }, { EngineEvent::Run, 1000 }, { EngineEvent::Stop, 1000 } };
    EXPECT_EQ(log.WaitForEnd(), expected);
    // Read only after the end was reported, when the engine has finished with the device.
    const std::vector<std::uint8_t> bytes = null->GetPlayed();
    const std::vector<std::int16_t> played = AsSamples<std::int16_t>(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(played.size(), 1000u);
    EXPECT_EQ(played[999], 999);
    EXPECT_FALSE(null->IsOpen());
    EXPECT_EQ(stream->GetUsage(), 0); // the cursor let go of the stream
}

TEST_F(DeviceWaveEngineTest, StopDuringPlayEndsWithExitAndFewerFrames)
{
    Make(1000, 1);
    auto engine = Engine(false);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16)));
    null->Advance(256);
    // Advance only lets time pass; the engine handles the block on its own thread. Waiting until
    // it is back at the device makes sure that the first block is counted before Stop, otherwise
    // the reports below would depend on timing.
    ASSERT_TRUE(null->WaitUntilWaiting(5000));
    std::uint32_t flags = 0;
    std::int64_t position = 0;
    std::int64_t total = 0;
    int percent = 0;
    ASSERT_TRUE(engine->GetProgress(flags, position, total, percent));
    EXPECT_EQ(flags, ENGINE_PLAYING);
    EXPECT_EQ(total, 1000);
    engine->Stop();
    const std::vector<SEvent> expected = { { EngineEvent::Run, 256 }, { EngineEvent::Exit, 256 } };
    // An early stop ends with Exit and the 256 frames done, whereas a run that reaches its end
    // finishes with Stop.
    EXPECT_EQ(log.WaitForEnd(), expected);
    ASSERT_TRUE(engine->GetProgress(flags, position, total, percent));
    EXPECT_EQ(flags, 0u);
}

TEST_F(DeviceWaveEngineTest, AStuckDeviceEndsTheRunAfterItsTimeOut)
{
    Make(1000, 1);
    auto engine = Engine(false, 20);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16)));
    // The device is never advanced, so no block completes and the time-out of 20 ms ends the run
    // without a single Run report.
    const std::vector<SEvent> expected = { { EngineEvent::Exit, 0 } };
    EXPECT_EQ(log.WaitForEnd(), expected);
}

// A busy machine runs the audio thread late: the device still moves every frame, in small
// steps with pauses, and a block takes longer than the engine's time-out. That is no stuck
// device: the run plays to the end.
TEST_F(DeviceWaveEngineTest, ADeviceThatMovesFramesLateIsWaitedFor)
{
    Make(512, 1);
    // Blocks of 256 frames at 8 kHz: one device wait may take 400 ms + 32 ms, each block here
    // takes 16 steps of 40 ms.
    auto engine = Engine(false, 400);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16)));
    // 32 steps of 16 frames make up the 512 frames. A block needs 16 × 40 = 640 ms, more than the
    // 432 ms of one wait, so the run survives only if moving frames count as progress.
    for (int step = 0; step < 32; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        null->Advance(16);
    }
    const std::vector<SEvent> expected
        = { { EngineEvent::Run, 256 }, { EngineEvent::Run, 512 }, { EngineEvent::Stop, 512 } };
    EXPECT_EQ(log.WaitForEnd(), expected);
    EXPECT_EQ(null->GetPassed(), 512);
}

TEST_F(DeviceWaveEngineTest, RecordFillsTheRangeAndStops)
{
    Make(600, 2);
    auto engine = Engine(true);
    SEngineRequest request = Request(SOUNDFILE_READWRITE | SAMPLE_PCM16, 200);
    // Frames 100 to 599 are recorded, 500 in all: two blocks of 200 and one of 100. The reports
    // count from the start of the range, not of the file.
    request.first = 100;
    request.last = 600;
    ASSERT_TRUE(engine->OpenItemStream(std::move(request)));
    null->Advance(500);
    const std::vector<SEvent> expected = { { EngineEvent::Run, 200 }, { EngineEvent::Run, 400 },
        { EngineEvent::Run, 500 }, { EngineEvent::Stop, 500 } };
    EXPECT_EQ(log.WaitForEnd(), expected);
    // 600 frames of two channels, interleaved: frame f has its left sample at 2 * f and its right
    // one at 2 * f + 1.
    std::vector<std::int16_t> frames(1200);
    ASSERT_TRUE(file.ReadFrames(0, 600, frames.data(), false, nullptr));
    // Left sample of frame 99, the last one before the range; it still holds its own index from
    // Make.
    EXPECT_EQ(frames[198], 198); // before the range: unchanged
    EXPECT_EQ(frames[200], 0); // frame 100 got the device's frame 0
    // The file's last frame, 599, is the device's frame 499; the right channel holds the negated
    // number.
    EXPECT_EQ(frames[2 * 599], 499);
    EXPECT_EQ(frames[2 * 599 + 1], -499);
}

TEST_F(DeviceWaveEngineTest, RefusedRequests)
{
    Make(1000, 1);
    auto player = Engine(false);
    EXPECT_FALSE(player->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM8)));
    // One frame below the smallest block size of 128.
    EXPECT_FALSE(player->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16, 127)));
    EXPECT_FALSE(
        player->OpenItemStream(Request(SOUNDFILE_READWRITE | SAMPLE_PCM16))); // a player does not record
    SEngineRequest one = Request(SOUNDFILE_READ | SAMPLE_PCM16);
    // A single buffer is too few for a run.
    one.buffers = 1;
    EXPECT_FALSE(player->OpenItemStream(std::move(one)));
    // Checked after all refusals together: none of them may leave the device open or the stream in
    // use.
    EXPECT_FALSE(null->IsOpen());
    EXPECT_EQ(stream->GetUsage(), 0);
}

// While it lives, a thread made with the default attributes asks for a stack larger than any
// address space, so that no such thread can be made (threads already running go on).
class CNoNewThreads {
public:
    // Changes the default of the whole process, so other threads that start one meanwhile fail as
    // well; keep the object's scope short.
    CNoNewThreads()
    {
        // The previous attributes are read first, since the destructor needs them to put the
        // default back.
        m_saved = pthread_getattr_default_np(&m_previous) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 62);
        m_set = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    // Restores and frees the attributes only if they were read; otherwise m_previous holds nothing
    // that could be set.
    ~CNoNewThreads()
    {
        if (m_saved) {
            pthread_setattr_default_np(&m_previous);
            pthread_attr_destroy(&m_previous);
        }
    }
    // Tells whether the block is really in force. A test must ask, or it could pass or fail for
    // the wrong reason when the default could not be changed.
    bool IsSet() const { return m_saved && m_set; }

private:
    pthread_attr_t m_previous {};
    bool m_saved = false;
    bool m_set = false;
};

// An engine that cannot make its thread refuses the run and gives the device (and the
// stream) back; once threads can be made again it runs as before.
TEST_F(DeviceWaveEngineTest, NoThreadRefusesTheRunAndClosesTheDevice)
{
    Make(1000, 1);
    // The three ways to start a run; all of them need a thread, and each must clean up by itself
    // when it gets none.
    const struct {
        const char* name;
        bool input;
        std::function<bool(CDeviceWaveEngine&)> open;
    } cases[] = {
        { "item stream", false,
            [this](
                CDeviceWaveEngine& e) { return e.OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16)); } },
        { "play buffers", false,
            [](CDeviceWaveEngine& e) { return e.OpenBufferStream(SAMPLE_PCM16, 8000, 2, 2, 128); } },
        { "record buffers", true,
            [](CDeviceWaveEngine& e) { return e.OpenBufferStream(SAMPLE_PCM16, 8000, 2, 2, 128); } },
    };
    for (const auto& c : cases) {
        auto engine = Engine(c.input);
        {
            // The inner scope ends the ban on new threads before the same engine is opened again
            // below.
            CNoNewThreads noThreads;
            ASSERT_TRUE(noThreads.IsSet());
            // Starts as true so that an exception, which leaves it unassigned, also fails the
            // check for a refusal.
            bool opened = true;
            EXPECT_NO_THROW(opened = c.open(*engine)) << c.name;
            EXPECT_FALSE(opened) << c.name;
        }
        EXPECT_FALSE(null->IsOpen()) << c.name;
        EXPECT_EQ(stream->GetUsage(), 0) << c.name;
        std::uint32_t flags = 0;
        std::int64_t position = 0;
        std::int64_t total = 0;
        int percent = 0;
        ASSERT_TRUE(engine->GetProgress(flags, position, total, percent)) << c.name;
        EXPECT_EQ(flags, 0u) << c.name << ": nothing runs";
        // The same engine, not a new one, has to start now, which shows that the failed attempt
        // did not leave it marked as busy.
        ASSERT_TRUE(c.open(*engine)) << c.name;
        EXPECT_TRUE(null->IsOpen()) << c.name;
        engine->Stop();
        // The device must already be closed when Stop returns, with no further waiting.
        EXPECT_FALSE(null->IsOpen()) << c.name;
    }
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Raw-buffer mode: blocks handed over one at a time, the done event set once the engine has
// filled (recording) or taken (playback) them.
TEST(DeviceWaveEngineBuffers, RecordFillsEachBlockInTurn)
{
    auto device = std::make_unique<CNullWaveDevice>();
    // Taken before the move, because the engine owns the device afterwards.
    CNullWaveDevice* null = device.get();
    CDeviceWaveEngine engine(std::move(device), true, 5000);
    ASSERT_TRUE(engine.OpenBufferStream(SAMPLE_PCM16, 8000, 2, 2, 128));
    std::vector<float> left(128), right(128);
    float* pair[] = { left.data(), right.data() };
    Event done(true, true);
    for (int block = 0; block < 2; ++block) {
        ASSERT_TRUE(engine.QueueBuffer(pair, done));
        // A separate event, so that the refusal cannot disturb the one on which the pending pair
        // will be reported.
        Event refused(true, false);
        EXPECT_FALSE(engine.QueueBuffer(pair, refused)) << "a second pair while one is pending";
        // A refused pair still sets its event; a caller who waits for it without looking at the
        // result would otherwise hang.
        EXPECT_TRUE(refused.IsSet());
        // Recording needs the device to deliver exactly one block before the pair can be filled.
        null->Advance(128);
        ASSERT_TRUE(done.Wait(5000));
        // The null device records the running frame number and its negation, as PCM16.
        for (int i = 0; i < 128; i += 37) {
            // The frame number runs on across blocks: in block 1 at i = 37 the device recorded 128
            // + 37 = 165, read back as 165 / 32768.
            EXPECT_FLOAT_EQ(left[i], static_cast<float>(block * 128 + i) / 32768) << block << " " << i;
            EXPECT_FLOAT_EQ(right[i], -static_cast<float>(block * 128 + i) / 32768) << block << " " << i;
        }
    }
    engine.Stop();
    EXPECT_FALSE(null->IsOpen());
    EXPECT_FALSE(engine.QueueBuffer(pair, done)) << "a stopped engine refuses blocks";
    EXPECT_TRUE(done.IsSet()) << "and sets the event at once";
}

TEST(DeviceWaveEngineBuffers, PlayTakesTheBlockBeforeTheDevicePlaysIt)
{
    auto device = std::make_unique<CNullWaveDevice>();
    CNullWaveDevice* null = device.get();
    CDeviceWaveEngine engine(std::move(device), false, 5000);
    EXPECT_FALSE(engine.OpenBufferStream(SAMPLE_PCM16, 8000, 2, 2, 64)) << "fewer than 128 frames";
    ASSERT_TRUE(engine.OpenBufferStream(SAMPLE_PCM16, 8000, 2, 2, 128));
    // Different values per channel show a swap: 0.5 × 32768 = 16384 on the left, -0.25 × 32768 =
    // -8192 on the right.
    std::vector<float> left(128, 0.5f), right(128, -0.25f);
    float* pair[] = { left.data(), right.data() };
    Event done(true, true);
    ASSERT_TRUE(engine.QueueBuffer(pair, done));
    // The block is back before any frame passed the device.
    ASSERT_TRUE(done.Wait(5000));
    // Advance has not been called yet, so the event can only mean that the samples were taken
    // over, not that they were played. The caller may refill its buffers from then on.
    EXPECT_EQ(null->GetPassed(), 0);
    Event second(true, true);
    ASSERT_TRUE(engine.QueueBuffer(pair, second));
    // Lets both blocks of 128 frames pass before Stop, so that neither is cut off.
    null->Advance(256);
    ASSERT_TRUE(second.Wait(5000));
    engine.Stop();
    const std::vector<std::uint8_t> bytes = null->GetPlayed();
    const std::vector<std::int16_t> played
        = test::AsSamples<std::int16_t>(std::string(bytes.begin(), bytes.end()));
    // 256 frames of two channels. Even positions are left and odd ones right, so the last sample,
    // 511, belongs to the right channel.
    ASSERT_EQ(played.size(), 512u);
    EXPECT_EQ(played[0], 16384);
    EXPECT_EQ(played[1], -8192);
    EXPECT_EQ(played[511], -8192);
}

} // namespace
} // namespace qor
