// A call that may never return (a driver waiting for a server that is gone) made on a thread
// of its own, so that its caller waits for it only so long.
#pragma once

#include <cstdint>
#include <functional>

namespace qor {

// Runs call on a thread of its own and waits up to timeoutMs for it: true when it returned in
// time. A call that takes longer goes on alone and ends when it ends, so it must own what it
// uses (copies, shared pointers): its caller may be gone by then. When no thread can be made,
// the call runs on the calling thread.
bool RunWithin(std::function<void()> call, std::uint32_t timeoutMs);

} // namespace qor
