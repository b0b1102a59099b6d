/*
 * Builds the name of a key by testing its code against the digit, letter and function key ranges,
 * and only then looking it up in a table of named keys.
 */
#include "base/text/KeyNames.h"

#include "base/text/NamedValues.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// A key missing here and outside the three ranges, such as VK_TAB, adds no text, not even a
// prefix.
constexpr SNamedValue kNamedKeys[] = {
    { VK_BACK, L"back" },
    { VK_RETURN, L"enter" },
    { VK_MENU, L"menu" },
    { VK_ESCAPE, L"escape" },
    { VK_SPACE, L"space" },
    { VK_PRIOR, L"previous" },
    { VK_NEXT, L"next" },
    { VK_END, L"end" },
    { VK_HOME, L"home" },
    { VK_LEFT, L"left" },
    { VK_UP, L"up" },
    { VK_RIGHT, L"right" },
    { VK_DOWN, L"down" },
    { VK_INSERT, L"insert" },
    { VK_DELETE, L"delete" },
    { VK_HELP, L"help" },
    { VK_MULTIPLY, L"multiply" },
    { VK_ADD, L"add" },
    { VK_SUBTRACT, L"subtract" },
    { VK_DIVIDE, L"divide" },
};

const wchar_t* FindKeyName(int key)
{
    return FindNameOfValue(kNamedKeys, key);
}

} // namespace

int AppendKeyName(std::wstring& text, int key, bool control, bool shift)
{
    if (key >= VK_0 && key <= VK_0 + 9) {
        if (!shift) {
            if (control)
                text += L'C';
            // Digit codes equal the characters "0" to "9", so the code is the text.
            text += static_cast<wchar_t>(key);
        }
    } else if (key >= VK_A && key <= VK_A + 25) {
        if (control)
            text += L'C';
        // Letter codes equal the upper-case characters; without shift 0x44 gives 0x44 - 0x41 +
        // "a", which is "d".
        text += static_cast<wchar_t>(shift ? key : key - VK_A + L'a');
    } else if (key >= VK_F1 && key <= VK_F24) {
        if (control)
            text += L'C';
        if (shift)
            text += L'S';
        text += L'F';
        // 0x74 - 0x70 + 1 = 5, so with both modifiers the text is "CSF5".
        text += DecimalW(key - VK_F1 + 1);
    } else if (const wchar_t* name = FindKeyName(key)) {
        if (control)
            text += L'C';
        if (shift)
            text += L'S';
        text += name;
    }
    // The name has been appended by now, so Ctrl+D yields both "Cd" and 1.
    if (control && !shift) {
        if (key == VK_A + (L'B' - L'A'))
            return 2;
        if (key == VK_A + (L'D' - L'A'))
            return 1;
    }
    return 0;
}

} // namespace qor
