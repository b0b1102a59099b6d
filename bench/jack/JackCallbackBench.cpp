// The driver host's process callback under a PLAY of 10,000 periods of 256 frames through
// a dummy JACK server (48 kHz): how many callbacks ran and the longest one. The server is
// started here under a name of its own and stopped by its id.
//   build/bin/jack_callback_bench [periods]
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/Text.h"
#include "sound/AsioDriverList.h"
#include "sound/AsioEngine.h"
#include "sound/SFIOStream.h"
#include "sound/SoundFile.h"

extern char** environ;

int main(int argc, char** argv)
{
    using namespace qor;
    const int periods = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = periods * 256;
    const std::string name = "qor-bench-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const char* server[] = { "jackd", "-n", name.c_str(), "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "48000",
        "-p", "256", nullptr };
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "jackd", nullptr, nullptr, const_cast<char* const*>(server), environ) != 0)
        return 2;
    const std::string wait = "jack_wait -s " + name + " -w -t 10 > /dev/null 2>&1";
    int result = 1;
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
            if (drivers->GetCount() > 0 && engine.Start(std::move(request)) == ASIO_START_OK) {
                std::unique_lock hold(mutex);
                ended.wait(hold, [&] { return done; });
                std::printf("jack-callbacks %llu worst-us %.1f period-us %.1f at-least-10us %llu at-least-50us %llu "
                            "at-least-1ms %llu\n",
                    static_cast<unsigned long long>(drivers->GetCallbackCount()),
                    static_cast<double>(drivers->GetWorstCallbackNs()) / 1000.0, 256.0 / 48000.0 * 1e6,
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(10)),
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(50)),
                    static_cast<unsigned long long>(drivers->GetCallbacksAtLeast(1000)));
                result = 0;
            }
        }
        std::filesystem::remove(file);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}
