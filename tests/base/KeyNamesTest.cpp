/*
 * Checks the text appended for a key press and the code returned with it. One table pairs a key
 * and the state of control and shift with the expected name and result, and a single loop runs
 * every row.
 */
#include "base/text/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

struct KeyCase {
    int key;
    bool control;
    bool shift;
    const wchar_t* name;
    int result;
};

// Control puts C in front. Shift makes a letter a capital, but gives other named keys an S after
// any C, as in CSF24. A shifted digit has no name. Control with D returns 1 and with B returns 2,
// but adding shift to B returns 0. VK_F1 + 4 is F5.
const KeyCase kKeyCases[] = {
    { 'D', true, false, L"Cd", 1 }, { 'B', true, false, L"Cb", 2 }, { 'B', true, true, L"CB", 0 },
    { 'D', false, false, L"d", 0 }, { 'A', false, true, L"A", 0 }, { 'Z', false, false, L"z", 0 },
    { '5', false, true, L"", 0 }, { '5', false, false, L"5", 0 }, { '0', true, false, L"C0", 0 },
    { VK_F1 + 4, false, true, L"SF5", 0 }, { VK_F1, false, false, L"F1", 0 },
    { VK_F24, true, true, L"CSF24", 0 }, { VK_BACK, false, false, L"back", 0 },
    { VK_RETURN, false, false, L"enter", 0 }, { VK_MENU, false, false, L"menu", 0 },
    { VK_ESCAPE, false, false, L"escape", 0 }, { VK_SPACE, true, false, L"Cspace", 0 },
    { VK_PRIOR, false, false, L"previous", 0 }, { VK_NEXT, false, false, L"next", 0 },
    { VK_END, false, false, L"end", 0 }, { VK_HOME, false, false, L"home", 0 },
    { VK_LEFT, false, true, L"Sleft", 0 }, { VK_UP, false, false, L"up", 0 },
    { VK_RIGHT, false, false, L"right", 0 }, { VK_DOWN, false, false, L"down", 0 },
    { VK_INSERT, false, false, L"insert", 0 }, { VK_DELETE, true, true, L"CSdelete", 0 },
    { VK_HELP, false, false, L"help", 0 }, { VK_MULTIPLY, false, false, L"multiply", 0 },
    { VK_ADD, false, false, L"add", 0 }, { VK_SUBTRACT, false, false, L"subtract", 0 },
    { VK_DIVIDE, false, false, L"divide", 0 }, { 0x60, false, false, L"", 0 }, // numeric pad 0
    { 0x10, true, false, L"", 0 }, // shift key itself
};

TEST(KeyNamesTest, AppendsKeyNames)
{
    for (const KeyCase& c : kKeyCases) {
        // Text already present must survive, and a key without a name must add nothing to it.
        std::wstring text = L"KEY ";
        EXPECT_EQ(AppendKeyName(text, c.key, c.control, c.shift), c.result) << c.key;
        EXPECT_EQ(text, std::wstring(L"KEY ") + c.name) << c.key;
    }
}

} // namespace
} // namespace qor
