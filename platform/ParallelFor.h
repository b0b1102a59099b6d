// Splitting independent work items (frames, columns, blocks) across a few threads: for
// computational kernels whose results do not depend on the split, so that they stay
// bit-identical to one thread. The shares go to the process's shared workers
// (WorkerPool::Shared), never to threads of their own; the calling thread takes shares too
// and returns when every share is done.
#pragma once

#include <functional>

namespace qor {

// Runs body(begin, end) over [0, count) in up to four contiguous shares, one share per
// minPerShare items at least; small counts run on the calling thread alone. body must be safe
// to run concurrently on disjoint ranges. Any thread, a shared worker included: the caller
// runs every share that no idle worker has taken, so a busy pool only makes it slower.
void ParallelFor(int count, int minPerShare, const std::function<void(int begin, int end)>& body);

} // namespace qor
