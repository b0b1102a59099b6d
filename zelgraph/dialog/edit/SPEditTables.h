// A table the edit control holds during one Put or Get: a share that keeps the item alive and
// the GUI thread's bounded lock on it.
#pragma once

#include <memory>

#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/display/GuiItemLock.h"

namespace qor {

struct CSPEdit::SHeldTable {
    CItemRef ref;
    std::unique_ptr<CGuiItemLock> lock;
    CShellTable* Table() const { return static_cast<CShellTable*>(ref.Get()); }
};

} // namespace qor
