// The item command of a MENU (dialog) item: the dialog's state, its items (definitions, state,
// text, font, colours, placement, bitmaps, inputs, data exchange, cell editing), its title,
// layout, popups, context menu and focus; every other word goes to the DISPLAY command of the
// dialog's display. Everything goes through one dialog proxy and one display proxy that live
// for the command.
#pragma once

#include <span>

#include "base/text/TextUtils.h"

namespace qor {

class CItemHost;
class CSPDialog;

// words[0] is the item's name, words[1] the state, keyword or item id. Runs on the shell's
// thread; 0 or a code.
[[nodiscard]] int MenuCommand(
    CItemHost& host, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CSPDialog* dialog);

} // namespace qor
