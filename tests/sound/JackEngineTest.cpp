// PLAY and RECORD through a real JACK server with the dummy backend (48 kHz, 256-frame
// periods), reached through PortAudio's JACK host API. The server is started and stopped
// here, under a name of its own so that parallel runs do not meet.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "JackPeer.h"
#include "JackServer.h"
#include "platform/Text.h"
#include "sound/devices/DeviceWaveEngine.h"
#include "sound/devices/PortAudioDevice.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

using test::CJackServer;
using test::CPeer;
using test::CScratchFolder;

struct SReport {
    EngineEvent event;
    std::int64_t frames;
};

// One run of an engine on a one-channel file of 48 kHz.
class CJackRun {
public:
    // The engine of the JACK device of a direction.
    std::unique_ptr<CQORWaveEngine> Engine(bool input)
    {
        CWaveDeviceList devices(input ? 1 : 0, false);
        for (int i = 0; i < devices.GetDeviceCount(); ++i) {
            std::wstring name;
            devices.GetDeviceName(i, name);
            if (name.rfind(L"JACK", 0) == 0) {
                devices.SelectDevice(i);
                return devices.CreateEngine();
            }
        }
        return nullptr;
    }
    void Make(int frames)
    {
        ASSERT_EQ(
            file.Create(folder.File("j.wav"), SOUNDFILE_WAVE | SAMPLE_PCM16, 1, 48000.0, 0, nullptr), 0);
        std::vector<std::int16_t> zeros(static_cast<std::size_t>(frames));
        ASSERT_TRUE(file.WriteFrames(0, frames, zeros.data(), nullptr));
        CChannelSet all;
        all.SelectAll();
        stream = std::make_unique<CSFIOStream>(&file, 0, frames, all);
    }
    SEngineRequest Request(int mode, std::int64_t last)
    {
        SEngineRequest request;
        request.mode = mode;
        request.stream = stream.get();
        request.first = 0;
        request.last = last;
        request.frames = 1024;
        request.notify = [this](EngineEvent event, std::int64_t frames) {
            std::lock_guard hold(mutex);
            reports.push_back({ event, frames });
            changed.notify_all();
        };
        return request;
    }
    SReport WaitForEnd()
    {
        std::unique_lock hold(mutex);
        changed.wait_for(hold, std::chrono::seconds(20),
            [this] { return !reports.empty() && reports.back().event != EngineEvent::Run; });
        return reports.empty() ? SReport { EngineEvent::Run, -1 } : reports.back();
    }

    CScratchFolder folder;
    CSoundFile file;
    std::unique_ptr<CSFIOStream> stream;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SReport> reports;

    void Play();
    void PlayAndStop();
    void Record();
    // Starts a play of 20 s on the JACK device and waits for its first blocks.
    void StartLongPlay(std::unique_ptr<CQORWaveEngine>& engine)
    {
        Make(20 * 48000);
        engine = Engine(false);
        ASSERT_TRUE(engine);
        ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16, 20 * 48000)));
        std::unique_lock hold(mutex);
        ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(10), [this] { return reports.size() >= 3; }));
    }
};

// One server for the three runs: servers started side by side by parallel test processes
// get in each other's way when clients register.
TEST(JackEngineTest, PlayStopAndRecordThroughTheDummyServer)
{
    CJackServer server;
    ASSERT_TRUE(server.IsReady()) << "jackd did not start";
    {
        SCOPED_TRACE("PLAY of 1 s gives RUN after every block and STOP 48000");
        CJackRun run;
        run.Play();
    }
    {
        SCOPED_TRACE("STOP during PLAY gives EXIT with fewer frames");
        CJackRun run;
        run.PlayAndStop();
    }
    {
        SCOPED_TRACE("RECORD of 0.5 s ends with STOP 24000");
        CJackRun run;
        run.Record();
    }
}

void CJackRun::Play()
{
    Make(48000);
    std::unique_ptr<CQORWaveEngine> engine = Engine(false);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16, 48000)));
    const SReport end = WaitForEnd();
    EXPECT_EQ(end.event, EngineEvent::Stop);
    EXPECT_EQ(end.frames, 48000);
    EXPECT_GE(reports.size(), 10u); // RUN after every block of 1024 frames
    EXPECT_EQ(reports.front().event, EngineEvent::Run);
}

void CJackRun::PlayAndStop()
{
    Make(48000);
    std::unique_ptr<CQORWaveEngine> engine = Engine(false);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READ | SAMPLE_PCM16, 48000)));
    {
        std::unique_lock hold(mutex);
        changed.wait_for(hold, std::chrono::seconds(10), [this] { return reports.size() >= 3; });
    }
    engine->Stop();
    const SReport end = WaitForEnd();
    EXPECT_EQ(end.event, EngineEvent::Exit);
    EXPECT_GT(end.frames, 0);
    EXPECT_LT(end.frames, 48000);
}

void CJackRun::Record()
{
    Make(24000);
    std::unique_ptr<CQORWaveEngine> engine = Engine(true);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->OpenItemStream(Request(SOUNDFILE_READWRITE | SAMPLE_PCM16, 24000)));
    const SReport end = WaitForEnd();
    EXPECT_EQ(end.event, EngineEvent::Stop);
    EXPECT_EQ(end.frames, 24000);
}

// PortAudio's index of the JACK device of a direction, or -1.
int JackDeviceIndex(bool input)
{
    for (const SPortAudioEntry& entry : ListPortAudioDevices(input))
        if (entry.name.rfind(L"JACK", 0) == 0)
            return entry.index;
    return -1;
}

// The audio thread of a busy machine: a peer takes 20 ms over every period of 256 frames
// (5.3 ms) of a synchronous server, which waits for it, so the device plays at about a
// quarter of the real rate. The device goes on moving frames, only late: a play whose
// frames take longer to be heard than the engine's time-out still plays to the end.
TEST(JackEngineTest, APlayTheDeviceMovesLateEndsWithStop)
{
    using namespace std::chrono_literals;
    CJackServer server(true);
    ASSERT_TRUE(server.IsReady()) << "jackd did not start";
    CPeer peer({ "slow", server.Name(), "0.02" });
    // A server that a loaded machine broke (a client timed out) lets no client in: that is
    // no fault of the engine.
    if (peer.Line(std::chrono::seconds(30)) != "ready")
        GTEST_SKIP() << "the peer could not join the JACK server";
    const int index = JackDeviceIndex(false);
    ASSERT_GE(index, 0);
    CJackRun run;
    run.Make(24000);
    // Blocks of 12000 frames: the whole play fits the device's ring at once, and the end waits
    // for all of it to be heard, about 2 s here, against a time-out of 300 ms + one block.
    auto engine = std::make_unique<CDeviceWaveEngine>(std::make_unique<CPortAudioDevice>(index), false, 300);
    SEngineRequest request = run.Request(SOUNDFILE_READ | SAMPLE_PCM16, 24000);
    request.frames = 12000;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine->OpenItemStream(std::move(request)));
    const SReport end = run.WaitForEnd();
    EXPECT_EQ(end.event, EngineEvent::Stop);
    EXPECT_EQ(end.frames, 24000);
    // The device was late indeed: the run outlasted the time-out.
    EXPECT_GT(std::chrono::steady_clock::now() - start, 550ms);
}

// engine.Stop() on a thread of the test, given limit to return; one that does not return ends
// the test program, since the engine cannot be destroyed under a Stop that still runs.
void StopWithin(CQORWaveEngine& engine, std::chrono::seconds limit)
{
    std::packaged_task<int()> stop([&engine] { return engine.Stop(); });
    std::future<int> stopped = stop.get_future();
    std::thread thread(std::move(stop));
    if (stopped.wait_for(limit) != std::future_status::ready) {
        std::fprintf(
            stderr, "FAIL: Stop did not return within %lld s\n", static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    thread.join();
}

// A server killed outright in the middle of a play and started again under the same name a
// few seconds later: the engine's device is gone. STOP returns within a bounded time, the run
// ends with EXIT, and the device can be asked to open again without a hang.
TEST(JackEngineTest, StopAfterTheServerWasKilledAndStartedAgainReturns)
{
    using namespace std::chrono_literals;
    std::optional<CJackServer> server(std::in_place);
    ASSERT_TRUE(server->IsReady()) << "jackd did not start";
    CJackRun run;
    std::unique_ptr<CQORWaveEngine> engine;
    ASSERT_NO_FATAL_FAILURE(run.StartLongPlay(engine));
    server->Kill();
    std::this_thread::sleep_for(3s);
    server.emplace();
    ASSERT_TRUE(server->IsReady()) << "jackd did not start again";
    StopWithin(*engine, 20s);
    const SReport end = run.WaitForEnd();
    EXPECT_EQ(end.event, EngineEvent::Exit);
    EXPECT_LT(end.frames, 20 * 48000);
    // Whether the lost device opens again is PortAudio's affair; the answer comes in time.
    CJackRun again;
    again.Make(4800);
    if (engine->OpenItemStream(again.Request(SOUNDFILE_READ | SAMPLE_PCM16, 4800)))
        again.WaitForEnd();
    StopWithin(*engine, 20s);
}

// Plays a long tone on the JACK device, freezes the server during the play, and stops and
// ends the engine: the close gives up waiting for the frozen server and goes on alone.
void GiveUpACloseOnAFrozenServer(CJackServer& server)
{
    using namespace std::chrono_literals;
    CJackRun run;
    std::unique_ptr<CQORWaveEngine> engine;
    ASSERT_NO_FATAL_FAILURE(run.StartLongPlay(engine));
    server.Freeze();
    StopWithin(*engine, 20s);
    run.WaitForEnd();
    const auto closing = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 10s) << "the close gives up waiting";
}

// The frozen server then dies, and the close that went on alone ends with it. The program goes
// on: PortAudio aborts it when it closes a stream or ends itself on a server that is gone.
TEST(JackEngineTest, ACloseHeldUpByAServerThatThenDiesLeavesTheProgramRunning)
{
    CJackServer server;
    ASSERT_TRUE(server.IsReady()) << "jackd did not start";
    GiveUpACloseOnAFrozenServer(server);
    server.Kill();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    CWaveDeviceList devices(0, false);
    devices.GetDeviceCount();
}

// The frozen server goes on again: the close that went on alone closes the stream, and the
// device plays again.
TEST(JackEngineTest, ACloseHeldUpByAServerThatComesBackEndsAndTheDevicePlaysAgain)
{
    CJackServer server;
    ASSERT_TRUE(server.IsReady()) << "jackd did not start";
    GiveUpACloseOnAFrozenServer(server);
    server.Thaw();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    CJackRun again;
    again.Play();
}

// A test program that dies (a sanitizer's finding ends it at once, without its destructors)
// takes its server down with it: no server is left running after the run.
TEST(JackEngineTest, TheTestServerEndsWithAProgramThatDies)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        CJackServer server;
        const std::string name = server.IsReady() ? server.Name() + "\n" : "\n";
        if (::write(report[1], name.data(), name.size()) < 0)
            ::_exit(1);
        ::raise(SIGKILL);
    }
    ::close(report[1]);
    std::string name;
    char c = 0;
    while (::read(report[0], &c, 1) == 1 && c != '\n')
        name += c;
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_FALSE(name.empty()) << "jackd did not start";
    // jack_wait -c prints "running" while a server of that name runs, else "not running".
    const std::string check = "JACK_NO_START_SERVER=1 jack_wait -s " + name + " -c";
    CScratchFolder folder;
    bool running = true;
    for (int i = 0; i < 100 && running; ++i) {
        running = folder.Output(check).rfind("running", 0) == 0;
        if (running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(running) << "the server " << name << " outlived its test program";
}

} // namespace
} // namespace qor
