// The per-kind key rules of the dialog's key hook: which keys a control keeps for itself
// (they are not reported), and which the dialog takes away from it after reporting them.
#include <optional>

#include "runtime/display/SPDialog.h"
#include "zelgraph/dialog/controls/ControlFactory.h"

namespace qor {

namespace {
constexpr int kKeyBack = 0x08;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyInsert = 0x2D;
constexpr int kKeyDelete = 0x2E;
constexpr int kKeyF1 = 0x70;
constexpr int kKeyF2 = 0x71;
constexpr int kKeyF12 = 0x7B;
} // namespace

std::optional<bool> ControlKeyRule(int classOrdinal, int key, int modifiers)
{
    const bool ctrl = (modifiers & KEYMOD_CONTROL) != 0;
    if (classOrdinal == DIALOGCLASS_EDIT) {
        // An edit keeps every key but Ctrl+Enter; F1 is looked at (and never reported).
        if (key == kKeyEnter && ctrl)
            return true;
        if (key == kKeyF1)
            return false;
        return std::nullopt;
    }
    if (ctrl)
        return (modifiers & KEYMOD_ALT) != 0 ? std::nullopt : std::optional<bool>(false);
    switch (key) {
    case kKeyBack:
    case kKeyInsert:
    case kKeyDelete:
        switch (classOrdinal) {
        case DIALOGCLASS_STATIC:
        case DIALOGCLASS_LISTBOX:
        case DIALOGCLASS_LISTVIEW:
        case DIALOGCLASS_TREEVIEW:
            return true;
        default:
            return std::nullopt;
        }
    case kKeyEnter:
        return classOrdinal == DIALOGCLASS_BUTTON ? std::nullopt : std::optional<bool>(false);
    default:
        return key >= kKeyF2 && key <= kKeyF12;
    }
}

} // namespace qor
