// The item command of a DISPLAY item: window states, placement and show states, the layout
// of the graph cells, the default appearance of the graphs, the active graph, tool bars and
// menu-bar popups. Everything goes through one display proxy that lives for the command.
#pragma once

#include <span>

#include "base/text/TextUtils.h"

namespace qor {

class CItemOwner;
class CSPDisplay;

// words[0] is the item's name, words[1] the keyword or window state (argument 2 of the
// error codes), words[2] onward its arguments. Runs on the shell's thread; 0 or a code.
[[nodiscard]] int DisplayCommand(CItemOwner& shell, std::span<const tARGV_EX> words,
    std::span<const tARGV_EX> options, CSPDisplay* display);

} // namespace qor
