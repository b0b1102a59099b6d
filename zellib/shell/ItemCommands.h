// The commands of items: a statement whose first word names an item of the shell runs the
// handler of the item's kind. One row per kind whose command exists; a kind without a row
// answers 261 ("SET called on unsupported item type").
#pragma once

#include <span>

#include "zellib/base/TextUtils.h"
#include "zellib/shell/IdList.h"

namespace qor {

class CShell;

// What an item command handler receives: argv[0] is the item's name, argv[1] the sub-command
// (which counts as word 2 in error codes); optv the parsed options (marker = letter, text =
// value). Item commands return only a code; the interpreter makes their result text.
struct SItemCommandCall {
    std::span<tARGV_EX> argv;
    std::span<tARGV_EX> optv;
    SIdNode* node; // the item's list node
    void* object; // the object the item list holds for it

    int argc() const { return static_cast<int>(argv.size()); }
};

// Handlers run on the shell's thread.
using ItemCommandHandler = int (*)(CShell& shell, SItemCommandCall& call);

// The handler of an item kind, or null.
ItemCommandHandler FindItemCommandHandler(int kind);

} // namespace qor
