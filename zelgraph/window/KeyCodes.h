// The virtual-key codes of Qt keys: the codes graph windows hand on in WM_KEYDOWN and work
// with in their key tables.
#pragma once

#include <Qt>

#include <cstdint>

namespace qor {

inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
// The previous-state bit of a key message's flags: the key was already down (auto-repeat).
inline constexpr int kKeyWasDown = 0x4000;

// The virtual-key code of a Qt key (Shift+Tab's back-tab is Tab); 0 for a key without one.
// With the modifiers of its event, the numeric pad's separator and decimal point have their
// own codes.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = {});

} // namespace qor
