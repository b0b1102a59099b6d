// The memory this process can still be given, as a bound on the sizes that scripts choose: a
// request larger than what the machine can give now is refused with a code before anything is
// allocated. Linux lends address space freely and only finds out when the pages are touched,
// so without this check such a request grows until the kernel's out-of-memory killer ends the
// whole session (and, under the address sanitizer, its allocator aborts instead of failing).
#pragma once

#include <cstdint>

namespace qor {

// Requests up to this many bytes are never refused by the check: reading the kernel's figures
// costs more than they do, and no single one of them can exhaust a machine.
inline constexpr std::uint64_t kSmallRequestBytes = std::uint64_t(1) << 20;

// The bytes this process can be given now: the memory the kernel reports available plus free
// swap, bounded by the headroom under the process's address-space limit (when one is set) and
// by the headroom under the memory budget (when one is set). Any thread.
std::uint64_t AvailableMemory();

// True when bytes can be given now (see AvailableMemory); small requests always can. Any thread.
[[nodiscard]] bool FitsInMemory(std::uint64_t bytes);

// The same for count elements of elementBytes each; false when the product overflows.
[[nodiscard]] bool FitsInMemory(std::uint64_t count, std::uint64_t elementBytes);

// A bound on the process's resident memory that the check honours besides the machine's (0:
// none, the default). The fuzz harnesses set one below their own memory limit, so that a size
// the harness cannot afford is refused like one the machine cannot. Any thread.
void SetMemoryBudget(std::uint64_t bytes);

} // namespace qor
