// The HTTP library's thread pool, sized once for the process before its first request. A few
// threads serve the requests best: every request hands its work to the pool and back, and
// with a large pool each hand-over wakes another sleeping thread.
#pragma once

namespace qor {

// Any thread; only the first call does anything. Must come before the first HTTP client.
void PrepareHttpThreads();

} // namespace qor
