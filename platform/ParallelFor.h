// Splitting independent work items (frames, columns, blocks) across a few threads: for
// computational kernels whose results do not depend on the split, so that they stay
// bit-identical to one thread. The calling thread takes a share itself and returns when
// every share is done.
#pragma once

#include <functional>

namespace qor {

// Runs body(begin, end) over [0, count) in up to four contiguous shares, one share per
// minPerShare items at least; small counts run on the calling thread alone. body must be safe
// to run concurrently on disjoint ranges. Any thread.
void ParallelFor(int count, int minPerShare, const std::function<void(int begin, int end)>& body);

} // namespace qor
