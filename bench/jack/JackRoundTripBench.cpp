// PLAY → RECORD round trip through a dummy JACK server (48 kHz, 256-frame periods): a
// recording engine and a playing engine on the server's PortAudio device, the player's
// output port connected back to the recorder's first input. The server's frame clock is the
// common time base: a marker client writes a click into the recorder's second input at a
// known frame, so every recorded frame has its server frame. Commands are placed at the cycle
// the graph is in when they are given (to within one period).
//
// Reported per trial, in frames and ms:
//   play     from the PLAY command to the played click at the recorder's input, less the
//            click's place in the item (what the output path adds);
//   record   from the RECORD command to the server frame of the recording's first frame;
//   trip     the click's place in the recording less its place in the item, for a RECORD
//            and a PLAY given at the same frame (play - record): what a script measures.
// The peer is a plain JACK client looping its own output port to its own input port: the
// server's own floor for a loop through the graph.
//   build/bin/jack_roundtrip_bench [trials]
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sound/devices/DeviceWaveEngine.h"
#include "sound/devices/PortAudioDevice.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"

extern char** environ;

namespace {

using namespace qor;

constexpr double kRate = 48000;
constexpr int kPeriod = 256;
constexpr int kClickAt = 24000; // in the played item: time enough to connect its port
constexpr int kPlayFrames = 48000;
constexpr int kRecordFrames = 120000;

// The bench's own client: "marker" writes one click at the start of a cycle when armed and
// keeps that cycle's frame; "loop_in" (fed by "loop_out") finds the peer's click.
struct SMarker {
    jack_client_t* client = nullptr;
    jack_port_t* marker = nullptr;
    jack_port_t* loopOut = nullptr;
    jack_port_t* loopIn = nullptr;
    std::atomic<bool> armed { false };
    std::atomic<bool> loopArmed { false };
    std::atomic<std::int64_t> markerFrame { -1 };
    std::atomic<std::int64_t> loopSent { -1 };
    std::atomic<std::int64_t> loopHeard { -1 };
    std::atomic<std::int64_t> lastCycle { -1 };

    static int Process(jack_nframes_t n, void* self) { return static_cast<SMarker*>(self)->OnProcess(n); }
    int OnProcess(jack_nframes_t n)
    {
        const auto frame = static_cast<std::int64_t>(jack_last_frame_time(client));
        lastCycle.store(frame);
        auto* out = static_cast<float*>(jack_port_get_buffer(marker, n));
        std::fill(out, out + n, 0.0f);
        if (armed.exchange(false)) {
            out[0] = 0.5f;
            markerFrame.store(frame);
        }
        auto* loop = static_cast<float*>(jack_port_get_buffer(loopOut, n));
        std::fill(loop, loop + n, 0.0f);
        if (loopArmed.exchange(false)) {
            loop[0] = 0.5f;
            loopSent.store(frame);
        }
        const auto* in = static_cast<const float*>(jack_port_get_buffer(loopIn, n));
        if (loopSent.load() >= 0 && loopHeard.load() < 0)
            for (jack_nframes_t i = 0; i < n; ++i)
                if (in[i] > 0.25f) {
                    loopHeard.store(frame + i);
                    break;
                }
        return 0;
    }
};

// The server frame of a command: the start of the cycle the graph is in. The server's own
// estimate from the wall clock (jack_frame_time) runs ahead of its frames when a loaded
// machine delays its cycles, so commands are placed to within one period.
std::int64_t CommandFrame(const SMarker& marker)
{
    return marker.lastCycle.load();
}

// Ports of other clients than the server's and the bench's, of one direction, sorted.
std::vector<std::string> EnginePorts(jack_client_t* client, bool inputs)
{
    std::vector<std::string> names;
    const char** ports = jack_get_ports(
        client, nullptr, JACK_DEFAULT_AUDIO_TYPE, inputs ? JackPortIsInput : JackPortIsOutput);
    const std::string own = std::string(jack_get_client_name(client)) + ":";
    for (const char** p = ports; p && *p; ++p) {
        const std::string name(*p);
        if (name.rfind("system:", 0) != 0 && name.rfind(own, 0) != 0)
            names.push_back(name);
    }
    if (ports)
        jack_free(ports);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> WaitForPorts(jack_client_t* client, bool inputs, std::size_t count)
{
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> names = EnginePorts(client, inputs);
        if (names.size() >= count)
            return names;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

struct SEnd {
    std::mutex mutex;
    std::condition_variable ended;
    int open = 0;
    void Done()
    {
        std::lock_guard hold(mutex);
        --open;
        ended.notify_all();
    }
    bool Wait()
    {
        std::unique_lock hold(mutex);
        return ended.wait_for(hold, std::chrono::seconds(20), [this] { return open == 0; });
    }
};

int FindDevice(bool input)
{
    for (const SPortAudioEntry& entry : ListPortAudioDevices(input))
        if (entry.name.find(L"JACK") != std::wstring::npos && entry.name.rfind(L"default", 0) != 0)
            return entry.index;
    return -1;
}

struct STrial {
    double play = 0;
    double record = 0;
    double trip = 0;
};

bool RunTrial(SMarker& marker, const std::filesystem::path& folder, int trial, STrial& result)
{
    const std::wstring played = (folder / ("play" + std::to_string(trial) + ".wav")).wstring();
    const std::wstring recorded = (folder / ("rec" + std::to_string(trial) + ".wav")).wstring();
    CSoundFile source;
    CSoundFile target;
    if (source.Create(played, SOUNDFILE_WAVE | SAMPLE_PCM16, 1, kRate, 0, nullptr) != 0
        || target.Create(recorded, SOUNDFILE_WAVE | SAMPLE_PCM16, 2, kRate, 0, nullptr) != 0)
        return false;
    std::vector<std::int16_t> samples(kPlayFrames, 0);
    samples[kClickAt] = 16384;
    std::vector<std::int16_t> silence(static_cast<std::size_t>(kRecordFrames) * 2, 0);
    if (!source.WriteFrames(0, kPlayFrames, samples.data(), nullptr)
        || !target.WriteFrames(0, kRecordFrames, silence.data(), nullptr))
        return false;
    CChannelSet all;
    all.SelectAll();
    CSFIOStream playStream(&source, 0, kPlayFrames, all);
    CSFIOStream recordStream(&target, 0, kRecordFrames, all);
    CDeviceWaveEngine recorder(std::make_unique<CPortAudioDevice>(FindDevice(true)), true);
    CDeviceWaveEngine player(std::make_unique<CPortAudioDevice>(FindDevice(false)), false);
    SEnd end;
    end.open = 2;
    auto request = [&end](int mode, CSFIO* stream, std::int64_t last) {
        SEngineRequest r;
        r.mode = mode | SAMPLE_PCM16;
        r.stream = stream;
        r.first = 0;
        r.last = last;
        r.frames = kPeriod;
        r.notify = [&end](EngineEvent event, std::int64_t) {
            if (event != EngineEvent::Run)
                end.Done();
        };
        return r;
    };
    const std::int64_t recordCommand = CommandFrame(marker);
    if (!recorder.OpenItemStream(request(SOUNDFILE_READWRITE, &recordStream, kRecordFrames)))
        return false;
    const std::vector<std::string> inputs = WaitForPorts(marker.client, true, 2);
    if (inputs.size() < 2
        || jack_connect(marker.client, jack_port_name(marker.marker), inputs[1].c_str()) != 0)
        return false;
    marker.markerFrame.store(-1);
    marker.armed.store(true);
    while (marker.markerFrame.load() < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 37 * trial)); // another phase each trial
    const std::int64_t playCommand = CommandFrame(marker);
    if (!player.OpenItemStream(request(SOUNDFILE_READ, &playStream, kPlayFrames)))
        return false;
    const std::vector<std::string> outputs = WaitForPorts(marker.client, false, 1);
    if (outputs.empty() || jack_connect(marker.client, outputs[0].c_str(), inputs[0].c_str()) != 0)
        return false;
    if (!end.Wait())
        return false;
    std::vector<std::int16_t> frames(static_cast<std::size_t>(kRecordFrames) * 2);
    if (!target.ReadFrames(0, kRecordFrames, frames.data(), true, nullptr))
        return false;
    std::int64_t click = -1;
    std::int64_t mark = -1;
    for (std::int64_t i = 0; i < kRecordFrames; ++i) {
        if (click < 0 && frames[static_cast<std::size_t>(2 * i)] > 8192)
            click = i;
        if (mark < 0 && frames[static_cast<std::size_t>(2 * i + 1)] > 8192)
            mark = i;
    }
    if (click < 0 || mark < 0)
        return false;
    const std::int64_t firstRecorded = marker.markerFrame.load() - mark; // server frame of frame 0
    const std::int64_t clickHeard = firstRecorded + click;
    result.play = static_cast<double>(clickHeard - playCommand - kClickAt);
    result.record = static_cast<double>(firstRecorded - recordCommand);
    result.trip = result.play - result.record;
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* what, const std::vector<double>& v)
{
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    std::printf("%-8s median %7.0f frames %7.2f ms   min %7.0f  max %7.0f frames\n", what, Median(v),
        Median(v) / kRate * 1000.0, *low, *high);
}

} // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string name = "qor-rtt-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const char* server[] = { "jackd", "-n", name.c_str(), "--no-realtime", "-t", "10000", "-d", "dummy", "-r",
        "48000", "-p", "256", nullptr };
    // The server's own reports (x-runs of a loaded machine) stay out of the figures.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned
        = ::posix_spawnp(&pid, "jackd", &quiet, nullptr, const_cast<char* const*>(server), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return 2;
    int result = 1;
    const std::string wait = "jack_wait -s " + name + " -w -t 10 > /dev/null 2>&1";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    if (std::system(wait.c_str()) == 0) {
        SMarker marker;
        jack_status_t status {};
        marker.client = jack_client_open("rtt-marker", JackNoStartServer, &status);
        if (marker.client) {
            marker.marker
                = jack_port_register(marker.client, "marker", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            marker.loopOut
                = jack_port_register(marker.client, "loop_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            marker.loopIn
                = jack_port_register(marker.client, "loop_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            jack_set_process_callback(marker.client, &SMarker::Process, &marker);
            if (marker.marker && marker.loopOut && marker.loopIn && jack_activate(marker.client) == 0
                && jack_connect(marker.client, jack_port_name(marker.loopOut), jack_port_name(marker.loopIn))
                    == 0) {
                marker.loopArmed.store(true);
                while (marker.loopHeard.load() < 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto peer = static_cast<double>(marker.loopHeard.load() - marker.loopSent.load());
                std::vector<double> play;
                std::vector<double> record;
                std::vector<double> trip;
                for (int t = 0; t < trials; ++t) {
                    STrial r;
                    if (!RunTrial(marker, folder, t, r)) {
                        std::printf("trial %d failed\n", t);
                        continue;
                    }
                    std::printf(
                        "trial %d: play %.0f record %.0f trip %.0f frames\n", t, r.play, r.record, r.trip);
                    play.push_back(r.play);
                    record.push_back(r.record);
                    trip.push_back(r.trip);
                }
                if (!trip.empty()) {
                    std::printf("PLAY -> RECORD through JACK, %d-frame periods at %.0f Hz, %zu trials\n",
                        kPeriod, kRate, trip.size());
                    Report("play", play);
                    Report("record", record);
                    Report("trip", trip);
                    std::printf(
                        "peer     JACK client loop %7.0f frames %7.2f ms\n", peer, peer / kRate * 1000.0);
                    result = 0;
                }
            }
            jack_client_close(marker.client);
        }
    }
    std::filesystem::remove_all(folder);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}
