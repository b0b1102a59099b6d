// The item command of a GRAPH item: wiring inputs and functions, and shaping axes, scales,
// frame, title, legend, colours and panes. Everything goes through one graph proxy that lives
// for the command; the keywords edit the graph's editable settings, which take effect with the
// first command that commits them (option A, or any command while a zoomable graph shows its
// overview).
#pragma once

#include <span>

#include "base/text/TextUtils.h"

namespace qor {

class CItemHost;
class CGraphWindow;

// words[0] is the item's name, words[1] the keyword (argument 2 of the error codes), words[2]
// onward its arguments. Runs on the shell's thread; 0 or a code.
[[nodiscard]] int GraphCommand(
    CItemHost& host, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CGraphWindow* graph);

} // namespace qor
