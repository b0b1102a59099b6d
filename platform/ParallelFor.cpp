#include "platform/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/WorkerPool.h"

namespace qor {

namespace {

// The machine is shared with other work: a few threads give most of the gain.
constexpr int kMaxShares = 4;

// One call's shares, taken one at a time by whichever thread asks next: the caller and the
// workers that its posted helpers reach. A helper that finds none left returns at once.
struct SShares {
    const std::function<void(int, int)>& body;
    int count;
    int shares;
    std::atomic<int> next { 0 };

    int Begin(int share) const { return static_cast<int>(static_cast<long long>(count) * share / shares); }
    void Run()
    {
        for (int share = next.fetch_add(1); share < shares; share = next.fetch_add(1))
            body(Begin(share), Begin(share + 1));
    }
};

} // namespace

void ParallelFor(int count, int minPerShare, const std::function<void(int begin, int end)>& body)
{
    if (count <= 0)
        return;
    // A count too small for two shares runs here at once: asking the system for its cores
    // (files read on Linux) would cost more than many small kernels themselves.
    if (count / std::max(minPerShare, 1) < 2) {
        body(0, count);
        return;
    }
    static const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int shares = std::clamp(count / std::max(minPerShare, 1), 1, std::min(kMaxShares, hardware));
    if (shares == 1) {
        body(0, count);
        return;
    }
    SShares work { body, count, shares };
    // The group's destructor drops the helpers still queued (every share is taken by then)
    // and waits for those that run one, so nothing outlives this call.
    WorkerPool::TaskGroup helpers(WorkerPool::Shared());
    for (int helper = 1; helper < shares; ++helper)
        if (!helpers.Post([&work] { work.Run(); }))
            break;
    try {
        work.Run();
    } catch (...) {
        // The helpers take no further share once the caller's has failed.
        work.next.store(shares);
        throw;
    }
}

} // namespace qor
