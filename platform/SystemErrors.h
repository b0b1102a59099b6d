// The Windows error numbers the program's codes are keyed by, for the errno values of the
// system calls that stand for them here.
#pragma once

#include <cstdint>

namespace qor {

// The Windows error an errno value stands for; 0 when none does.
std::uint32_t Win32ErrorFromErrno(int error);

} // namespace qor
