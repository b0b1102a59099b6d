#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "base/shell/ShellMessages.h"
#include "ipc/http/RestWorkers.h"

namespace qor {
namespace {

// The events a request posted, kept for the test.
class CEventLog {
public:
    SRestTarget Target()
    {
        return [this](std::uint32_t message, SRestEventTexts texts) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_events.push_back({ message, std::move(texts.tag), std::move(texts.result) });
        };
    }
    struct SEvent {
        std::uint32_t message;
        std::wstring tag;
        std::wstring result;
    };
    std::vector<SEvent> Events()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }

private:
    std::mutex m_lock;
    std::vector<SEvent> m_events;
};

// The process's peak resident size so far, in bytes.
std::uint64_t PeakResident()
{
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return std::uint64_t(usage.ru_maxrss) * 1024;
}

// The file holds exactly size bytes of the test server's stream, byte k being k % 251.
::testing::AssertionResult HoldsStream(const std::string& path, std::uint64_t size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "cannot open " << path;
    std::vector<char> block(251 * 4096);
    std::uint64_t offset = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            if (static_cast<unsigned char>(block[i]) != (offset + i) % 251)
                return ::testing::AssertionFailure() << "byte " << offset + i << " differs";
        }
        offset += got;
    }
    if (offset != size)
        return ::testing::AssertionFailure() << offset << " bytes instead of " << size;
    return ::testing::AssertionSuccess();
}

// The temporary files a download into path has beside it.
std::vector<std::filesystem::path> TempFilesBeside(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".qor-";
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

std::string TestFile(const char* name)
{
    return std::string(::testing::TempDir()) + "rest-" + std::to_string(::getpid()) + "-" + name;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RestWorkersTest, OnlyAbsoluteHttpUrlsWithAHostAreValid)
{
    struct Case {
        const wchar_t* url;
        bool valid;
    };
    for (const Case& c : {
             Case { L"http://127.0.0.1:8080/a?b=c", true },
             Case { L"https://example.org", true },
             Case { L"HTTP://example.org/x", true },
             Case { L"ftp://example.org/x", false },
             Case { L"not a url", false },
             Case { L"/relative/path", false },
             Case { L"http://", false },
             Case { L"", false },
         })
        EXPECT_EQ(IsValidRestUrl(c.url), c.valid) << c.url;
}

// Requests without a waiting caller run on threads of their own; cancelling waits for all of
// them, whether they have finished, are under way or were refused by the server.
TEST(RestWorkersTest, CancelWaitsForDetachedWorkers)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    for (int i = 0; i < 20; ++i) {
        auto request = std::make_unique<SRestGetRequest>();
        request->tag = L"t";
        request->url = FromUtf8(server.Url() + (i % 2 ? "/bytes?n=100000" : "/missing"));
        ASSERT_TRUE(StartRestGet(std::move(request), false));
    }
    CancelRestWorkers();
}

// A body into a file is written as it arrives: a body larger than the memory the test lets the
// process grow by arrives whole, byte for byte, while the process stays small.
TEST(RestWorkersTest, ALargeBodyGoesIntoItsFileWithoutBeingHeldInMemory)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    constexpr std::uint64_t kBody = std::uint64_t(512) << 20;
    // A piece of the body at a time, and the library's buffers; the sanitizers keep freed
    // memory a while before they reuse it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr std::uint64_t kGrowth = std::uint64_t(64) << 20;
#else
    constexpr std::uint64_t kGrowth = std::uint64_t(2) << 20;
#endif
    const std::string file = TestFile("large.dat");
    CEventLog log;
    auto get = [&](std::uint64_t size) {
        auto request = std::make_unique<SRestGetRequest>();
        request->target = log.Target();
        request->tag = L"large";
        request->url = FromUtf8(server.Url() + "/stream?n=" + std::to_string(size));
        request->outputFile = file;
        return StartRestGet(std::move(request), true);
    };
    // A small body first, so that what the first request starts (the library's threads, the
    // connection) is not counted.
    ASSERT_TRUE(get(std::uint64_t(1) << 20));
    const std::uint64_t before = PeakResident();
    ASSERT_TRUE(get(kBody));
    const std::uint64_t growth = PeakResident() - before;
    const auto events = log.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].message, UWM_SHELL_RESTRESULT) << ToUtf8(events[1].result);
    EXPECT_EQ(events[1].result, FromUtf8(file));
    EXPECT_LT(growth, kGrowth) << "the peak resident size grew by " << growth << " bytes";
    EXPECT_TRUE(HoldsStream(file, kBody));
    EXPECT_TRUE(TempFilesBeside(file).empty());
    std::remove(file.c_str());
}

// A connection that closes in the middle of the body fails the request and leaves the file as
// it was, with nothing left beside it.
TEST(RestWorkersTest, ABodyBrokenMidwayLeavesTheOldFile)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    const std::string file = TestFile("broken.dat");
    std::ofstream(file, std::ios::binary) << "the old contents";
    CEventLog log;
    auto request = std::make_unique<SRestGetRequest>();
    request->target = log.Target();
    request->tag = L"broken";
    request->url = FromUtf8(server.Url() + "/broken?n=5000000");
    request->outputFile = file;
    ASSERT_TRUE(StartRestGet(std::move(request), true));
    const auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, UWM_SHELL_RESTEXCEPTION);
    EXPECT_EQ(events[0].result.rfind(L"Exception thrown: ", 0), 0u) << ToUtf8(events[0].result);
    EXPECT_EQ(ReadAll(file), "the old contents");
    EXPECT_TRUE(TempFilesBeside(file).empty());
    std::remove(file.c_str());
}

// The end of a request's owner (its shell) cancels it: a body without end stops arriving, its
// temporary file goes, and the owner hears nothing.
TEST(RestWorkersTest, TheOwnersEndCancelsItsRequest)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    const std::string file = TestFile("endless.dat");
    const auto owner = std::make_shared<CRestOwner>();
    CEventLog log;
    auto request = std::make_unique<SRestGetRequest>();
    request->target = log.Target();
    request->owner = owner;
    request->tag = L"endless";
    request->url = FromUtf8(server.Url() + "/stream");
    request->outputFile = file;
    ASSERT_TRUE(StartRestGet(std::move(request), false));
    // Bounded waits for the download to be under way and, after the cancellation, to be gone.
    auto waitFor = [](auto done) {
        for (int i = 0; i < 600 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    ASSERT_TRUE(waitFor([&] {
        const auto temps = TempFilesBeside(file);
        std::error_code error;
        return temps.size() == 1 && std::filesystem::file_size(temps[0], error) > (std::uint64_t(1) << 20);
    })) << "the download never started";
    owner->Cancel();
    EXPECT_TRUE(waitFor([&] { return TempFilesBeside(file).empty(); })) << "the download goes on";
    EXPECT_TRUE(log.Events().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    CancelRestWorkers();
    EXPECT_TRUE(log.Events().empty());
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address-space limit for the guard's lifetime: what the process uses now and headroom.
class CAddressSpaceLimit {
public:
    explicit CAddressSpaceLimit(std::uint64_t headroom)
    {
        ::getrlimit(RLIMIT_AS, &m_saved);
        unsigned long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        struct rlimit limit = m_saved;
        limit.rlim_cur = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        m_set = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~CAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_saved); }
    CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
    CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;
    bool IsSet() const { return m_set; }

private:
    struct rlimit m_saved { };
    bool m_set = false;
};

// A body wanted as text grows only by what the process can be given: a body without end fails
// with the reason once it has used what there is, and the memory is given back.
TEST(RestWorkersTest, ATextBodyBeyondTheMemoryAvailableFails)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    CEventLog log;
    auto request = std::make_unique<SRestGetRequest>();
    request->target = log.Target();
    request->tag = L"text";
    request->url = FromUtf8(server.Url() + "/stream");
    {
        CAddressSpaceLimit limit(std::uint64_t(384) << 20);
        ASSERT_TRUE(limit.IsSet());
        ASSERT_TRUE(StartRestGet(std::move(request), true));
    }
    const auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, UWM_SHELL_RESTEXCEPTION);
    EXPECT_EQ(events[0].result.rfind(
                  L"Exception thrown: the response body does not fit in the memory available (", 0),
        0u)
        << ToUtf8(events[0].result);
}
#endif

} // namespace
} // namespace qor
