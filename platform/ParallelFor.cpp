#include "platform/ParallelFor.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace qor {

namespace {

// The machine is shared with other work: a few threads give most of the gain.
constexpr int kMaxShares = 4;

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
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(shares - 1));
    const auto begin = [count, shares](int share) {
        return static_cast<int>(static_cast<long long>(count) * share / shares);
    };
    try {
        for (int share = 1; share < shares; ++share)
            workers.emplace_back([&body, b = begin(share), e = begin(share + 1)] { body(b, e); });
    } catch (const std::system_error&) {
        // No thread to be had: the calling thread does the rest.
        const int done = static_cast<int>(workers.size());
        body(begin(done + 1), count);
    }
    body(0, begin(1));
}

} // namespace qor
