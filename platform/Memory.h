// The machine's memory as a bound on single requests: a size that cannot be held at all is
// refused with a code before anything is allocated, instead of failing half-way (or, under
// the address sanitizer, ending the program).
#pragma once

#include <cstdint>

namespace qor {

// True when bytes do not exceed the machine's physical memory and swap together (nor the
// process's address-space limit, when one is set). Any thread.
bool FitsInMemory(std::uint64_t bytes);

} // namespace qor
