// REST GET throughput against a loopback server (tests/scripts/ipc/rest_server.py), with curl
// fetching the same URLs in the same run: 1,000 GETs of a 1 kB text one after the other and
// with 8 requests in flight, and one 100 MB GET into a file. Each iteration is the whole batch;
// the counters give requests per second and bytes per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ipc/http/RestWorkers.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace qor {
namespace {

// Divides evenly by kWorkers, so in the threaded run each worker makes 1000 / 8 = 125 requests.
constexpr int kRequests = 1000;
constexpr int kWorkers = 8;
// Decimal megabytes: exactly 100,000,000 bytes, used both as the n of the URL and as the numerator
// of the bytes/s counter, so the two stay in step.
constexpr long kLargeBody = 100L * 1000 * 1000;

// The process id in the name keeps concurrent runs from sharing files. An unset or empty TMPDIR
// falls back to /tmp. Nothing here creates or deletes the file; each caller removes its own.
std::string ScratchPath(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-restbench-" + std::to_string(::getpid()) + "-"
        + name;
}

// The loopback server for the whole run; it ends on its own once idle.
class CBenchServer {
public:
    // The server reports its port through a file, which is polled up to 200 times at 50 ms, about
    // 10 seconds in all. If no port turns up, m_port stays empty, and that is what Running()
    // tests.
    CBenchServer()
    {
        const std::string portFile = ScratchPath("port");
        SpawnProcess({ L"python3", FromUtf8(QOR_SOURCE_DIR "/tests/scripts/ipc/rest_server.py"),
                         FromUtf8(portFile), L"20" },
            false);
        for (int i = 0; i < 200 && m_port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A file that does not exist yet or is still empty leaves m_port empty, so the loop
            // simply tries again.
            std::ifstream(portFile) >> m_port;
        }
        std::remove(portFile.c_str());
    }
    ~CBenchServer()
    {
        if (!m_port.empty())
            SpawnProcess({ L"curl", L"-s", L"-o", L"/dev/null", FromUtf8(Url("/quit")) }, true);
    }
    bool Running() const { return !m_port.empty(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + m_port + path; }

private:
    std::string m_port;
};

// The static is built on the first call, so the server starts only when a benchmark needs it, and
// its destructor sends /quit at program exit.
CBenchServer& Server()
{
    static CBenchServer server;
    return server;
}

std::wstring SmallUrl(int i)
{
    // The index makes every URL of a batch distinct; CurlConfig() calls this too, so both clients
    // fetch identical URLs.
    return FromUtf8(Server().Url("/bytes?n=1024&type=text/plain;charset=utf-8&i=" + std::to_string(i)));
}

// Builds a new request for every call, since ownership moves into StartRestGet.
void Get(const std::wstring& url, const std::string& file = {})
{
    auto request = std::make_unique<SRestGetRequest>();
    request->tag = L"b";
    request->url = url;
    request->outputFile = file;
    StartRestGet(std::move(request), true);
}

// A curl configuration that fetches the 1,000 URLs into /dev/null.
std::string CurlConfig()
{
    const std::string path = ScratchPath("curl.cfg");
    std::ofstream config(path);
    // curl matches outputs to URLs one by one, so each url needs its own output line; otherwise
    // the remaining bodies would go to standard output.
    for (int i = 0; i < kRequests; ++i)
        config << "url = \"" << ToUtf8(SmallUrl(i)) << "\"\noutput = \"/dev/null\"\n";
    return path;
}

// Returns true when the caller must return at once. Called before the timing loop, it also keeps
// the server's start-up out of the measurement.
bool SkipWithoutServer(benchmark::State& state)
{
    if (Server().Running())
        return false;
    state.SkipWithError("the loopback server did not start");
    return true;
}

void BM_RestGetSequential(benchmark::State& state)
{
    if (SkipWithoutServer(state))
        return;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i)
            Get(SmallUrl(i));
    }
    // The library multiplies the value by the iteration count and divides by the elapsed time: 3
    // batches in 1.5 s would give 3 * 1000 / 1.5 = 2000 requests/s.
    state.counters["requests/s"]
        = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RestGet8Workers(benchmark::State& state)
{
    if (SkipWithoutServer(state))
        return;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([w] {
                // Striding by kWorkers splits the batch without a shared counter: worker 0 takes
                // 0, 8, ..., 992 and worker 7 takes 7, 15, ..., 999.
                for (int i = w; i < kRequests; i += kWorkers)
                    Get(SmallUrl(i));
            });
        }
        // Every thread must be joined before the vector goes, as destroying a joinable std::thread
        // terminates the program.
        for (std::thread& worker : workers)
            worker.join();
    }
    state.counters["requests/s"]
        = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

void RunCurl(benchmark::State& state, std::vector<std::wstring> arguments)
{
    if (SkipWithoutServer(state))
        return;
    // Written before the loop, so creating the configuration is not timed, whereas starting the
    // curl process is.
    const std::string config = CurlConfig();
    arguments.insert(arguments.begin(), { L"curl", L"-s", L"--no-progress-meter" });
    arguments.push_back(L"-K");
    arguments.push_back(FromUtf8(config));
    for (auto _ : state) {
        const SpawnResult run = SpawnProcess(arguments, true);
        if (!run.started || run.exitCode != 0)
            state.SkipWithError("curl failed");
    }
    std::remove(config.c_str());
    state.counters["requests/s"]
        = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CurlSequential(benchmark::State& state)
{
    RunCurl(state, {});
}
void BM_Curl8Parallel(benchmark::State& state)
{
    // Caps curl at the same 8 transfers in flight as kWorkers; its own default limit is higher.
    RunCurl(state, { L"-Z", L"--parallel-max", L"8" });
}

void BM_RestGet100MBFile(benchmark::State& state)
{
    if (SkipWithoutServer(state))
        return;
    const std::string file = ScratchPath("large.dat");
    for (auto _ : state)
        Get(FromUtf8(Server().Url("/bytes?n=" + std::to_string(kLargeBody))), file);
    // Each iteration reuses this path, and the removal waits until timing has ended.
    std::remove(file.c_str());
    state.counters["bytes/s"] = benchmark::Counter(kLargeBody, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Curl100MBFile(benchmark::State& state)
{
    if (SkipWithoutServer(state))
        return;
    const std::string file = ScratchPath("large-curl.dat");
    for (auto _ : state) {
        SpawnProcess({ L"curl", L"-s", L"-o", FromUtf8(file),
                         FromUtf8(Server().Url("/bytes?n=" + std::to_string(kLargeBody))) },
            true);
    }
    std::remove(file.c_str());
    state.counters["bytes/s"] = benchmark::Counter(kLargeBody, benchmark::Counter::kIsIterationInvariantRate);
}

// Three fixed iterations keep the library from choosing its own count for such long batches. Wall
// time is needed because the work done in other threads and processes would not show in the main
// thread's CPU time.
BENCHMARK(BM_RestGetSequential)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlSequential)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestGet8Workers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Curl8Parallel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestGet100MBFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Curl100MBFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace qor
