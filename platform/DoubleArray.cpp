#include "platform/DoubleArray.h"

#include "platform/Memory.h"

#include <sys/mman.h>

#include <new>

namespace qor {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::align_val_t kHugePageAlignment { kHugePage };

} // namespace

void SDoubleArrayFree::operator()(double* p) const noexcept
{
    if (large)
        ::operator delete(p, kHugePageAlignment);
    else
        delete[] p;
}

DoubleArray AllocateDoubles(std::size_t n)
{
    // Sizes come from scripts: one the machine cannot give now is refused before the kernel
    // lends address space that it cannot back.
    if (!FitsInMemory(n, sizeof(double)))
        throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(double);
    if (bytes < kLargeArrayBytes)
        return DoubleArray(new double[n]);
    void* storage = ::operator new(bytes, kHugePageAlignment);
    // Only whole huge pages are marked: the tail stays in small pages, so the array never
    // holds more resident memory than its bytes round up to. A system without transparent
    // huge pages refuses the advice; the array is as good then, only slower to fault in.
    if (const std::size_t whole = bytes & ~(kHugePage - 1); whole > 0)
        madvise(storage, whole, MADV_HUGEPAGE);
    return DoubleArray(static_cast<double*>(storage), SDoubleArrayFree { true });
}

} // namespace qor
