// Names of keys in the KEY event texts of windows: "Cd" for Ctrl+D, "SF5" for Shift+F5,
// "enter", and so on. Keys are identified by the virtual-key codes that scripts have always
// seen; the windows translate their toolkit's keys into these codes.
#pragma once

#include <string>

namespace qor {

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_EXECUTE = 0x2B;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
inline constexpr int VK_0 = 0x30; // digits 0x30 to 0x39
inline constexpr int VK_A = 0x41; // letters 0x41 to 0x5A
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70; // F1 to F24: 0x70 to 0x87
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;

// Appends the name of key to text, prefixed by "C" with control and, for function and named
// keys, "S" with shift. Digits: the digit, nothing with shift. Letters: lower case, upper case
// with shift. Other keys append nothing. Returns 2 for Ctrl+B and 1 for Ctrl+D (without
// shift), which the windows treat as commands; otherwise 0.
int AppendKeyName(std::wstring& text, int key, bool control, bool shift);

} // namespace qor
