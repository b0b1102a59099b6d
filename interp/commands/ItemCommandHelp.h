// The item commands for the reference: per item kind, the keyword tables of its sub-commands
// and of its attribute queries and one line of description, kept beside the kinds' rows
// (runtime/items/ItemKind.h). Constant data; any thread.
#pragma once

#include "base/KeywordTables.h"

namespace qor {

struct SItemCommandHelp {
    int kind;
    KeywordTableId commands; // the sub-commands, the item command's first word after the name
    KeywordTableId attributes; // KeywordTableId::Count: the kind has no attribute queries
    const wchar_t* text;
};

// The help of the item command of a kind, or null.
const SItemCommandHelp* GetItemCommandHelp(int kind);

} // namespace qor
