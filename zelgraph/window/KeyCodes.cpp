#include "zelgraph/window/KeyCodes.h"

#include <Qt>

#include "base/text/KeyNames.h"

namespace qor {

namespace {

struct KeyRow {
    int qt;
    int vk;
};

constexpr KeyRow kNamedKeys[] = {
    { Qt::Key_Backspace, VK_BACK },
    { Qt::Key_Tab, VK_TAB },
    { Qt::Key_Backtab, VK_TAB },
    { Qt::Key_Clear, VK_CLEAR },
    { Qt::Key_Return, VK_RETURN },
    { Qt::Key_Enter, VK_RETURN },
    { Qt::Key_Shift, VK_SHIFT },
    { Qt::Key_Control, VK_CONTROL },
    { Qt::Key_Alt, VK_MENU },
    { Qt::Key_Pause, VK_PAUSE },
    { Qt::Key_CapsLock, VK_CAPITAL },
    { Qt::Key_Escape, VK_ESCAPE },
    { Qt::Key_Space, VK_SPACE },
    { Qt::Key_PageUp, VK_PRIOR },
    { Qt::Key_PageDown, VK_NEXT },
    { Qt::Key_End, VK_END },
    { Qt::Key_Home, VK_HOME },
    { Qt::Key_Left, VK_LEFT },
    { Qt::Key_Up, VK_UP },
    { Qt::Key_Right, VK_RIGHT },
    { Qt::Key_Down, VK_DOWN },
    { Qt::Key_Select, VK_SELECT },
    { Qt::Key_Printer, VK_PRINT },
    { Qt::Key_Execute, VK_EXECUTE },
    // The print-screen key; with Alt it is the system-request key.
    { Qt::Key_Print, VK_SNAPSHOT },
    { Qt::Key_SysReq, VK_SNAPSHOT },
    { Qt::Key_Insert, VK_INSERT },
    { Qt::Key_Delete, VK_DELETE },
    { Qt::Key_Help, VK_HELP },
    { Qt::Key_Asterisk, VK_MULTIPLY },
    { Qt::Key_Plus, VK_ADD },
    { Qt::Key_Minus, VK_SUBTRACT },
    { Qt::Key_Slash, VK_DIVIDE },
    { Qt::Key_NumLock, VK_NUMLOCK },
    { Qt::Key_ScrollLock, VK_SCROLL },
};

// Keys of the numeric pad that share their Qt key with a key of the main block.
constexpr KeyRow kKeypadKeys[] = {
    { Qt::Key_Comma, VK_SEPARATOR },
    { Qt::Key_Period, VK_DECIMAL },
};

// Keys whose codes run in step: Qt's first key, the count, the first virtual-key code.
struct KeyRange {
    int qtFirst;
    int count;
    int vkFirst;
};

constexpr KeyRange kKeyRanges[] = {
    { Qt::Key_0, 10, VK_0 },
    { Qt::Key_A, 26, VK_A },
    { Qt::Key_F1, 24, VK_F1 },
};

} // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier)
        for (const KeyRow& row : kKeypadKeys)
            if (row.qt == qtKey)
                return row.vk;
    for (const KeyRow& row : kNamedKeys)
        if (row.qt == qtKey)
            return row.vk;
    for (const KeyRange& range : kKeyRanges)
        if (qtKey >= range.qtFirst && qtKey < range.qtFirst + range.count)
            return range.vkFirst + (qtKey - range.qtFirst);
    return 0;
}

} // namespace qor
