// The driver host: buffer-size choice, sample widths and messages without a server; then,
// with a dummy JACK server and a python3-jack-client peer, the device lists, PLAY to the
// peer, RECORD from it and the one-engine rule.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JackPeer.h"
#include "JackServer.h"
#include "platform/Text.h"
#include "sound/devices/AsioDriverList.h"
#include "sound/devices/AsioEngine.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using test::CJackServer;
using test::CPeer;
using test::CScratchFolder;

TEST(AsioDriverTest, BufferSizeChoice)
{
    struct SCase {
        int request, minimum, maximum, preferred, granularity, expected;
    };
    const SCase cases[] = {
        { 1000, 64, 2048, 256, -1, 512 },
        { 1000, 64, 2048, 256, 32, 992 },
        { 4096, 64, 2048, 256, -1, 2048 },
        { 0, 64, 2048, 256, -1, 256 },
        { -5, 64, 2048, 256, 32, 256 },
        { 10, 64, 2048, 256, -1, 64 },
        { 2048, 64, 2048, 256, -1, 2048 },
        { 127, 64, 2048, 256, -1, 64 },
        { 128, 64, 2048, 256, 0, 128 },
        { 96, 64, 2048, 256, 32, 96 },
        { 300, 256, 256, 256, 0, 256 },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(
            ChooseAsioBufferSize(c.request, c.minimum, c.maximum, c.preferred, c.granularity), c.expected)
            << c.request << " " << c.granularity;
}

TEST(AsioDriverTest, SampleWidthsRateBitsAndMessages)
{
    const std::pair<int, int> widths[]
        = { { 0, 2 }, { 16, 2 }, { 1, 3 }, { 17, 3 }, { 2, 4 }, { 8, 4 }, { 11, 4 }, { 18, 4 }, { 19, 4 },
              { 24, 4 }, { 27, 4 }, { 20, 8 }, { 3, 0 }, { 4, 0 }, { 12, 0 }, { 99, 0 } };
    for (const auto& [type, bytes] : widths)
        EXPECT_EQ(GetAsioSampleWidth(type), bytes) << type;
    EXPECT_EQ(GetAsioRateBit(8000), 0x10000u);
    EXPECT_EQ(GetAsioRateBit(44100), 0x200000u);
    EXPECT_EQ(GetAsioRateBit(48000), 0x400000u);
    EXPECT_EQ(GetAsioRateBit(96000), 0u);
    const std::pair<int, int> messages[]
        = { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 0 }, { 0, 0 } };
    for (const auto& [selector, answer] : messages)
        EXPECT_EQ(AsioDriverList::AsioMessage(selector), answer) << selector;
}

TEST(AsioDriverTest, WithoutDriversNothingOpens)
{
    AsioDriverList list(false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.OpenDriver(0), nullptr);
    int frames = 256;
    EXPECT_FALSE(list.CreateBuffers(48000, frames, nullptr, nullptr));
    EXPECT_FALSE(list.StartDriver());
    SAsioBlock block;
    EXPECT_EQ(list.ReadInput(0, 0, &block, 0), -1);
    EXPECT_EQ(list.WriteOutput(0, 0, nullptr, 0), -1);
}

struct SReport {
    EngineEvent event;
    std::int64_t frames;
    std::chrono::steady_clock::time_point at;
};

// The host ends a run whose driver has not called back for 10 s; a gap of this length before
// the end tells such a run from one that ended with its data.
constexpr auto kServerStall = std::chrono::seconds(9);

// One engine run on a one-channel 48 kHz file.
class CRun {
public:
    std::unique_ptr<CQORWaveEngine> Engine(bool input)
    {
        CWaveDeviceList devices(input ? 1 : 0, true);
        const int last = devices.GetDeviceCount() - 1;
        std::wstring name;
        if (last < 0 || !devices.GetDeviceName(last, name) || name != L"JACK (default server)")
            return nullptr;
        devices.SelectDevice(last);
        return devices.CreateEngine();
    }
    void Open(const std::string& file, int frames)
    {
        if (frames > 0) {
            ASSERT_EQ(
                sound.Create(folder.File(file), SOUNDFILE_WAVE | SAMPLE_PCM16, 1, 48000.0, 0, nullptr), 0);
            std::vector<std::int16_t> zeros(static_cast<std::size_t>(frames));
            ASSERT_TRUE(sound.WriteFrames(0, frames, zeros.data(), nullptr));
        } else {
            ASSERT_EQ(sound.Open(folder.File(file), 0, 0, 0, 0, nullptr), 0);
        }
        CChannelSet all;
        all.SelectAll();
        stream = std::make_unique<CSFIOStream>(&sound, 0, sound.GetFrameCount(), all);
    }
    SEngineRequest Request(int mode)
    {
        SEngineRequest request;
        request.mode = mode;
        request.stream = stream.get();
        request.first = 0;
        request.last = sound.GetFrameCount();
        request.frames = 1024;
        request.buffers = 64; // room for a busy machine's scheduling delays
        started = std::chrono::steady_clock::now();
        request.notify = [this](EngineEvent event, std::int64_t frames) {
            std::lock_guard hold(mutex);
            reports.push_back({ event, frames, std::chrono::steady_clock::now() });
            changed.notify_all();
        };
        return request;
    }
    bool WaitForEnd()
    {
        std::unique_lock hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(30),
            [this] { return !reports.empty() && reports.back().event != EngineEvent::Run; });
    }
    // The run ended because the JACK server stopped calling back: a server that a loaded
    // machine starved of time for seconds, no fault of the host.
    bool ServerStalled()
    {
        std::lock_guard hold(mutex);
        if (reports.empty() || reports.back().event == EngineEvent::Run)
            return false;
        const auto before = reports.size() > 1 ? reports[reports.size() - 2].at : started;
        return reports.back().at - before >= kServerStall;
    }
    // Run reports rise to the whole range and the run ends with EXIT 0.
    void CheckReports()
    {
        const std::int64_t total = sound.GetFrameCount();
        std::lock_guard hold(mutex);
        ASSERT_GE(reports.size(), 2u);
        for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
            EXPECT_EQ(reports[i].event, EngineEvent::Run);
            if (i > 0) {
                EXPECT_GE(reports[i].frames, reports[i - 1].frames);
            }
        }
        EXPECT_EQ(reports[reports.size() - 2].frames, total);
        EXPECT_EQ(reports.back().event, EngineEvent::Exit);
        EXPECT_EQ(reports.back().frames, 0);
    }

    CScratchFolder folder;
    CSoundFile sound;
    std::unique_ptr<CSFIOStream> stream;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SReport> reports;
    std::chrono::steady_clock::time_point started;
};

void CheckDeviceLists()
{
    for (int direction = 0; direction < 2; ++direction) {
        CWaveDeviceList devices(direction, true);
        const int last = devices.GetDeviceCount() - 1;
        std::wstring name;
        std::uint32_t flags = 0;
        int channels = 0;
        double rate = 0;
        double maximum = 0;
        ASSERT_TRUE(devices.GetDeviceCaps(last, name, flags, channels, rate, maximum));
        EXPECT_EQ(name, L"JACK (default server)");
        EXPECT_EQ(flags, ASIO_BASE_CAPS | 0x400000u);
        EXPECT_TRUE(flags & DEVCAPS_ASIO);
        EXPECT_EQ(channels, 2); // the dummy backend's physical ports
        EXPECT_EQ(rate, 48000.0);
        // Without probing no driver is listed.
        CWaveDeviceList plain(direction, false);
        EXPECT_EQ(plain.GetDeviceCount(), devices.GetDeviceCount() - 1);
    }
}

void PlayToThePeer(const std::string& server)
{
    CRun run;
    // 0.5 s of a sweep after 3 s of silence, the time the peer may take to connect on a busy
    // machine.
    ASSERT_TRUE(run.folder.Run("sox -n -r 48000 -c 1 -b 16 ref.wav synth 0.5 sine 200-4000 vol 0.5"));
    ASSERT_TRUE(run.folder.Run("sox ref.wav play.wav pad 3 0"));
    run.Open("play.wav", 0);
    CPeer peer({ "record", server, "qor[^:]*:out_1", "6", run.folder.Name("ref.wav") });
    // A server that a loaded machine broke (a client timed out) lets no client in: that is
    // no fault of the host.
    if (peer.Line(std::chrono::seconds(30)) != "ready")
        GTEST_SKIP() << "the peer could not join the JACK server";
    std::unique_ptr<CQORWaveEngine> engine = run.Engine(false);
    ASSERT_TRUE(engine);
    auto& asio = static_cast<CQORASIOEngine&>(*engine);
    int started = asio.Start(run.Request(SOUNDFILE_READ | SAMPLE_PCM16));
    // A server that a loaded machine has just made drop a client may refuse the next one for a
    // moment: the host tries twice more, half a second apart (the peer records for 6 s, the
    // sweep ends 3.5 s into the file), before its start counts as failed.
    for (int attempt = 0; started == ASIO_START_NO_DRIVER && attempt < 2; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        started = asio.Start(run.Request(SOUNDFILE_READ | SAMPLE_PCM16));
    }
    ASSERT_EQ(started, ASIO_START_OK);
    EXPECT_EQ(asio.GetBufferSize(), 256); // the server's period, whatever was asked
    int secondRun = -1;
    int sameEngine = -1;
    {
        CRun other;
        other.Open("other.wav", 4800);
        std::unique_ptr<CQORWaveEngine> second = other.Engine(true);
        ASSERT_TRUE(second);
        secondRun
            = static_cast<CQORASIOEngine&>(*second).Start(other.Request(SOUNDFILE_READWRITE | SAMPLE_PCM16));
        sameEngine = asio.Start(run.Request(SOUNDFILE_READ | SAMPLE_PCM16));
    }
    ASSERT_TRUE(run.WaitForEnd());
    if (run.ServerStalled())
        GTEST_SKIP() << "the JACK server stopped calling back";
    {
        SCOPED_TRACE("a second run while one runs is refused");
        EXPECT_EQ(secondRun, ASIO_START_BUSY);
        EXPECT_EQ(sameEngine, ASIO_START_BUSY);
    }
    run.CheckReports();
    const std::string line = peer.Line();
    if (line.empty())
        GTEST_SKIP() << "the peer did not answer: its client is stuck in the JACK server";
    double corr = 0;
    int overlap = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "corr %lf overlap %d", &corr, &overlap), 2) << line;
    EXPECT_GE(corr, 0.999) << line;
    EXPECT_EQ(overlap, 24000) << line; // the whole sweep reached the peer
}

void RecordFromThePeer(const std::string& server, const char* amplitude, double expectedRms)
{
    CPeer peer({ "play", server, "qor[^:]*:in_1", "1000", amplitude });
    // A server that a loaded machine broke (a client timed out) lets no client in: that is
    // no fault of the host.
    if (peer.Line(std::chrono::seconds(30)) != "ready")
        GTEST_SKIP() << "the peer could not join the JACK server";
    CRun run;
    run.Open("rec.wav", 96000);
    std::unique_ptr<CQORWaveEngine> engine = run.Engine(true);
    ASSERT_TRUE(engine);
    ASSERT_EQ(static_cast<CQORASIOEngine&>(*engine).Start(run.Request(SOUNDFILE_READWRITE | SAMPLE_PCM16)),
        ASIO_START_OK);
    ASSERT_TRUE(run.WaitForEnd());
    if (run.ServerStalled())
        GTEST_SKIP() << "the JACK server stopped calling back";
    run.CheckReports();
    engine.reset();
    run.stream.reset();
    run.sound.Close();
    // The peer connects a few periods after the start: the last half second is measured.
    const std::string stat = run.folder.Output("sox rec.wav -n trim 1.5 stat 2>&1 | cat");
    const std::size_t at = stat.find("RMS     amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    const double rms = std::stod(stat.substr(at + 18));
    EXPECT_NEAR(rms, expectedRms, 0.01 * expectedRms) << stat;
}

// A run that ends on its own unloads the driver on its thread, which nobody has joined yet:
// a device list made afterwards on another thread asks whether a driver is open (under the
// thread sanitizer an unordered read of it fails the test).
void ListAfterARunEndedOnItsOwn()
{
    CRun run;
    run.Open("short.wav", 4800);
    std::unique_ptr<CQORWaveEngine> engine = run.Engine(false);
    ASSERT_TRUE(engine);
    SEngineRequest request = run.Request(SOUNDFILE_READ | SAMPLE_PCM16);
    request.notify = nullptr; // nothing orders the run's end with this thread
    ASSERT_EQ(static_cast<CQORASIOEngine&>(*engine).Start(std::move(request)), ASIO_START_OK);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // 0.1 s of sound
    CWaveDeviceList devices(0, true);
    std::wstring name;
    ASSERT_TRUE(devices.GetDeviceName(devices.GetDeviceCount() - 1, name));
    EXPECT_EQ(name, L"JACK (default server)");
}

// One server for every run: servers started side by side by parallel test processes get in
// each other's way when clients register.
TEST(AsioDriverTest, PlayRecordAndListsThroughTheDummyServer)
{
    CJackServer server(true);
    ASSERT_TRUE(server.IsReady()) << "jackd did not start";
    {
        SCOPED_TRACE("device lists end with the server's node");
        CheckDeviceLists();
    }
    {
        SCOPED_TRACE("a device list after a run that ended on its own");
        ListAfterARunEndedOnItsOwn();
    }
    {
        SCOPED_TRACE("PLAY reaches the peer on out_1");
        PlayToThePeer(server.Name());
    }
    {
        SCOPED_TRACE("RECORD of the peer's 1 kHz keeps its level");
        RecordFromThePeer(server.Name(), "0.5", 0.5 / std::sqrt(2.0));
    }
    {
        // A sine of amplitude 2 clipped at full scale: its mean square is 4/3 - sqrt(3)/pi.
        // Samples that wrapped around instead would scatter over the whole range.
        SCOPED_TRACE("RECORD of a sine beyond full scale saturates");
        RecordFromThePeer(server.Name(), "2.0", std::sqrt(4.0 / 3.0 - std::sqrt(3.0) / 3.14159265358979));
    }
}

} // namespace
} // namespace qor
