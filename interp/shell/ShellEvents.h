// The script-visible names of shell events: one row per message number from 0x1000 to
// 0x1040, the name of message n in row n - 0x1000.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

struct SShellEventName {
    std::uint32_t message;
    const wchar_t* name;
};

inline constexpr int kShellEventNameCount = 65;
extern const std::array<SShellEventName, kShellEventNameCount> kShellEventNames;

// The event name of a message number; "?" outside the table.
const wchar_t* GetShellEventName(std::uint32_t message);

} // namespace qor
