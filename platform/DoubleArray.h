// Owned arrays of doubles. Arrays of whole signals are large enough that the kernel's page
// faults, one per 4 kB page on first touch, would cost more than the work done on them; such
// arrays start on a huge-page boundary and are marked for transparent huge pages, so that
// where the system gives them a 2 MB page is faulted in at once. Smaller arrays come from the
// ordinary heap.
#pragma once

#include <cstddef>
#include <memory>

namespace qor {

// Frees an array of AllocateDoubles, or one made by new double[] (the default).
struct SDoubleArrayFree {
    bool large = false; // placed on a huge-page boundary
    void operator()(double* p) const noexcept;
};

using DoubleArray = std::unique_ptr<double[], SDoubleArrayFree>;

// Arrays of at least this many bytes are placed and marked for huge pages.
inline constexpr std::size_t kLargeArrayBytes = std::size_t(2) << 20;

// n doubles (n > 0), not initialised; throws std::bad_alloc when memory is short or when the
// machine cannot give the bytes now (FitsInMemory). Any thread.
DoubleArray AllocateDoubles(std::size_t n);

// An array made by new double[] taken over.
inline DoubleArray AdoptDoubles(std::unique_ptr<double[]> p) noexcept
{
    return DoubleArray(p.release());
}

} // namespace qor
