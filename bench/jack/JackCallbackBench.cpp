// The driver host's process callback under a PLAY of 10,000 periods of 256 frames through
// a dummy JACK server (48 kHz): how many callbacks ran, the distribution of their wall and
// thread CPU times (a wall time far above the CPU time is preemption by other work of the
// machine, not the callback's own), and the slowest ones, beside a plain copying client of
// the same server in the same run. The server is started here under a name of its own and
// stopped by its id, in two modes:
//   realtime     as an installation runs it: jackd with real-time scheduling (-R -P 70), its
//                clients' process threads real-time too; only where the process may use
//                real-time scheduling (root, or an rtprio limit);
//   no-realtime  jackd --no-realtime, every thread in the ordinary time-sharing class (as the
//                tests run it).
//   build/bin/jack_callback_bench [periods] [both|realtime|no-realtime]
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
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Text.h"
#include "sound/devices/AsioDriverList.h"
#include "sound/devices/AsioEngine.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"

extern char** environ;

namespace {

using qor::AsioDriverList;

double Quantile(const std::vector<std::int64_t>& sorted, double q)
{
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return static_cast<double>(sorted[std::min(at, sorted.size() - 1)]) / 1000.0;
}

// The distribution of the callbacks' wall and CPU times in µs, what befell the callbacks of
// at least 20 µs (page faults, waits, preemptions), and the slowest callbacks by their place
// in the run (the first ones touch what the run has not touched before).
void ReportProfile(const char* label, const std::vector<AsioDriverList::SCallbackTime>& profile)
{
    std::printf("%s\n", label);
    std::vector<std::int64_t> wall;
    std::vector<std::int64_t> cpu;
    for (const auto& t : profile) {
        wall.push_back(t.wallNs);
        cpu.push_back(t.cpuNs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    for (const auto& [name, v] : { std::pair { "wall", &wall }, std::pair { "cpu", &cpu } })
        std::printf("  %-4s us: median %.2f  99%% %.2f  99.9%% %.2f  worst %.2f  (n %zu)\n", name,
            Quantile(*v, 0.5), Quantile(*v, 0.99), Quantile(*v, 0.999),
            v->empty() ? 0.0 : static_cast<double>(v->back()) / 1000.0, v->size());
    std::size_t slow = 0;
    std::size_t slowFaulted = 0;
    std::size_t slowWaited = 0;
    std::size_t slowPreempted = 0;
    std::size_t faulted = 0;
    std::size_t waited = 0;
    std::size_t preempted = 0;
    for (const auto& t : profile) {
        faulted += t.faults > 0;
        waited += t.waits > 0;
        preempted += t.preemptions > 0;
        if (t.wallNs >= 20'000) {
            ++slow;
            slowFaulted += t.faults > 0;
            slowWaited += t.waits > 0;
            slowPreempted += t.preemptions > 0;
        }
    }
    std::printf("  callbacks with page faults %zu, waits %zu, preemptions %zu; of the %zu of >= 20 us: %zu, "
                "%zu, %zu\n",
        faulted, waited, preempted, slow, slowFaulted, slowWaited, slowPreempted);
    std::vector<std::size_t> order(profile.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t shown = std::min<std::size_t>(5, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
        [&](std::size_t a, std::size_t b) { return profile[a].wallNs > profile[b].wallNs; });
    std::printf("  slowest (callback: wall/cpu us faults/waits/preemptions):");
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& t = profile[order[i]];
        std::printf(" %zu: %.1f/%.1f %d/%d/%d", order[i], static_cast<double>(t.wallNs) / 1000.0,
            static_cast<double>(t.cpuNs) / 1000.0, t.faults, t.waits, t.preemptions);
    }
    std::printf("\n");
}

// The peer: a JACK client of the same server with the same ports, whose process callback
// copies each input to an output and times itself as the driver host does, in the same run.
struct SPeer {
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputs;
    std::vector<jack_port_t*> outputs;
    std::vector<AsioDriverList::SCallbackTime> times;
    std::atomic<std::size_t> count { 0 };
    std::atomic<bool> running { true };
    std::atomic<int> policy { -1 }; // of the process thread, seen at its first callback
    std::atomic<int> priority { 0 };

    ~SPeer()
    {
        if (client)
            jack_client_close(client);
    }
    static int Process(jack_nframes_t n, void* self) { return static_cast<SPeer*>(self)->OnProcess(n); }
    int OnProcess(jack_nframes_t n)
    {
        if (policy.load(std::memory_order_relaxed) < 0) {
            int p = 0;
            sched_param param {};
            ::pthread_getschedparam(::pthread_self(), &p, &param);
            priority.store(param.sched_priority);
            policy.store(p);
        }
        const AsioDriverList::SThreadEvents before = AsioDriverList::GetThreadEvents();
        timespec cpuBegin {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBegin);
        timespec begin {};
        ::clock_gettime(CLOCK_MONOTONIC, &begin);
        for (std::size_t c = 0; c < outputs.size(); ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(outputs[c], n));
            const auto* in = static_cast<const float*>(jack_port_get_buffer(inputs[c], n));
            std::memcpy(out, in, n * sizeof(float));
        }
        timespec end {};
        ::clock_gettime(CLOCK_MONOTONIC, &end);
        timespec cpuEnd {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
        const AsioDriverList::SThreadEvents after = AsioDriverList::GetThreadEvents();
        const std::size_t at = count.load(std::memory_order_relaxed);
        if (running.load(std::memory_order_relaxed) && at < times.size()) {
            times[at] = { (end.tv_sec - begin.tv_sec) * 1'000'000'000LL + (end.tv_nsec - begin.tv_nsec),
                (cpuEnd.tv_sec - cpuBegin.tv_sec) * 1'000'000'000LL + (cpuEnd.tv_nsec - cpuBegin.tv_nsec),
                static_cast<std::int32_t>(after.faults - before.faults),
                static_cast<std::int16_t>(after.waits - before.waits),
                static_cast<std::int16_t>(after.preemptions - before.preemptions) };
            count.store(at + 1, std::memory_order_release);
        }
        return 0;
    }
    void Open()
    {
        jack_status_t status {};
        client = jack_client_open("peer", JackNoStartServer, &status);
        if (!client)
            return;
        for (int c = 0; c < 2; ++c) {
            inputs.push_back(jack_port_register(client, ("in_" + std::to_string(c + 1)).c_str(),
                JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
            outputs.push_back(jack_port_register(client, ("out_" + std::to_string(c + 1)).c_str(),
                JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        }
        jack_set_process_callback(client, &SPeer::Process, this);
        if (jack_activate(client) != 0)
            return;
        for (int c = 0; c < 2; ++c) {
            jack_connect(
                client, ("system:capture_" + std::to_string(c + 1)).c_str(), jack_port_name(inputs[c]));
            jack_connect(
                client, jack_port_name(outputs[c]), ("system:playback_" + std::to_string(c + 1)).c_str());
        }
    }
};

const char* PolicyName(int policy)
{
    switch (policy) {
    case SCHED_FIFO:
        return "SCHED_FIFO";
    case SCHED_RR:
        return "SCHED_RR";
    case SCHED_OTHER:
        return "SCHED_OTHER";
    default:
        return "unknown";
    }
}

// Whether a thread of this process may take real-time scheduling: a throwaway thread asks.
bool MayRunRealtime()
{
    bool allowed = false;
    std::thread probe([&] {
        sched_param param {};
        param.sched_priority = 1;
        allowed = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

void PrintLoad()
{
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] {};
        if (std::fgets(line, sizeof line, f))
            std::printf("load average (1, 5, 15 min; running/threads): %s", line);
        std::fclose(f);
    }
}

// One run of the engine and the peer through a server of the given mode; false when the
// server or the engine did not start.
bool RunMode(bool realtime, int periods)
{
    using namespace qor;
    const int frames = periods * 256;
    const std::string name = "qor-bench-" + std::to_string(::getpid()) + (realtime ? "-rt" : "");
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    std::vector<const char*> server { "jackd", "-n", name.c_str() };
    for (const char* word : realtime ? std::vector<const char*> { "-R", "-P", "70" }
                                     : std::vector<const char*> { "--no-realtime" })
        server.push_back(word);
    for (const char* word : { "-t", "10000", "-d", "dummy", "-r", "48000", "-p", "256" })
        server.push_back(word);
    server.push_back(nullptr);
    std::printf("\n== mode %s: %s\n", realtime ? "realtime" : "no-realtime",
        realtime ? "jackd -R -P 70 (server and clients' process threads real-time)" : "jackd --no-realtime");
    PrintLoad();
    // The server's own reports (x-runs of a loaded machine) stay out of the figures.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned
        = ::posix_spawnp(&pid, "jackd", &quiet, nullptr, const_cast<char* const*>(server.data()), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return false;
    const std::string wait = "jack_wait -s " + name + " -w -t 10 > /dev/null 2>&1";
    bool ran = false;
    if (std::system(wait.c_str()) == 0) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / (name + ".wav");
        {
            CSoundFile sound;
            sound.Create(file.wstring(), SOUNDFILE_WAVE | SAMPLE_PCM16, 2, 48000.0, 0, nullptr);
            std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
            sound.WriteFrames(0, frames, samples.data(), nullptr);
            CChannelSet all;
            all.SelectAll();
            CSFIOStream stream(&sound, 0, frames, all);
            auto drivers = AsioDriverList::Get(true);
            CQORASIOEngine engine(drivers, 0, false);
            std::mutex mutex;
            std::condition_variable ended;
            bool done = false;
            SEngineRequest request;
            request.mode = SOUNDFILE_READ | SAMPLE_PCM16;
            request.stream = &stream;
            request.first = 0;
            request.last = frames;
            request.buffers = 64; // the engine thread is not a real-time one
            request.notify = [&](EngineEvent event, std::int64_t) {
                if (event == EngineEvent::Run)
                    return;
                std::lock_guard hold(mutex);
                done = true;
                ended.notify_all();
            };
            drivers->ProfileCallbacks(static_cast<std::size_t>(periods) + 4096);
            SPeer peer;
            peer.times.assign(static_cast<std::size_t>(periods) + 4096, {});
            peer.Open();
            if (drivers->GetCount() > 0 && engine.Start(std::move(request)) == ASIO_START_OK) {
                std::unique_lock hold(mutex);
                ended.wait(hold, [&] { return done; });
                peer.running.store(false);
                std::printf("process threads: %s, priority %d (the peer's, seen in its callback)\n",
                    PolicyName(peer.policy.load()), peer.priority.load());
                ReportProfile("qor driver host", drivers->GetCallbackProfile());
                ReportProfile("peer: a plain JACK client copying its inputs to its outputs, same run",
                    std::vector<AsioDriverList::SCallbackTime>(peer.times.begin(),
                        peer.times.begin()
                            + static_cast<std::ptrdiff_t>(std::min(peer.count.load(), peer.times.size()))));
                std::printf(
                    "jack-callbacks %llu worst-us %.1f period-us %.1f at-least-10us %llu at-least-50us %llu "
                    "at-least-1ms %llu\n",
                    static_cast<unsigned long long>(drivers->GetCallbackCount()),
                    static_cast<double>(drivers->GetWorstCallbackNs()) / 1000.0, 256.0 / 48000.0 * 1e6,
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(10)),
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(50)),
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(1000)));
                PrintLoad();
                ran = true;
            }
        }
        std::filesystem::remove(file);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    const int periods = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string asked = argc > 2 ? argv[2] : "both";
    if (periods < 1 || (asked != "both" && asked != "realtime" && asked != "no-realtime")) {
        std::fprintf(stderr, "usage: jack_callback_bench [periods] [both|realtime|no-realtime]\n");
        return 2;
    }
    const bool realtimeAllowed = MayRunRealtime();
    std::printf("real-time scheduling %s for this process\n", realtimeAllowed ? "allowed" : "not allowed");
    bool ok = true;
    if (asked != "no-realtime") {
        if (realtimeAllowed)
            ok = RunMode(true, periods) && ok;
        else
            std::printf("\n== mode realtime: skipped (not allowed here); falling back to no-realtime\n");
    }
    if (asked != "realtime" || !realtimeAllowed)
        ok = RunMode(false, periods) && ok;
    return ok ? 0 : 1;
}
