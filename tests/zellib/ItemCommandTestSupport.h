// Helpers of the NEW and DELETE tests: an interpreter world whose shell runs a command line
// through the built-in dispatch (options, minimum words, sub-keyword, default result), so
// that the full code, warning bit included, and the result text can be checked.
#pragma once

#include <string>
#include <vector>

#include "InterpreterTestSupport.h"
#include "zellib/base/TextUtils.h"
#include "zellib/commands/CommandTable.h"
#include "zellib/items/ShellItem.h"
#include "zellib/items/ShellTable.h"

namespace qor::test {

struct SItemCommandWorld : SInterpreterWorld {
    using SInterpreterWorld::SInterpreterWorld;

    struct SOutcome {
        int code = 0;
        std::wstring result;
    };

    // Runs line ("NEW TABLE t /u") through the row of its command word.
    SOutcome Command(const std::wstring& line)
    {
        std::wstring marked = line;
        NormalizeCommandText(marked);
        std::vector<tARGV_EX> words;
        SplitArguments(marked, words);
        const tCOMMAND_EX* row = nullptr;
        for (const SShellCommandRow& r : GetShellCommandTable())
            if (EqualIdNames(r.name, words.front().text))
                row = r.command;
        EXPECT_NE(row, nullptr) << line;
        words.erase(words.begin());
        SOutcome outcome;
        bool handled = false;
        outcome.code = shell->CallBuiltinCommand(*row, words, outcome.result, handled);
        return outcome;
    }

    SIdNode* Item(std::wstring_view name) const { return shell->FindItemNode(name, ITEM_ANY); }

    CShellTable* Table(std::wstring_view name) const
    {
        return static_cast<CShellTable*>(static_cast<CShellItem*>(shell->FindItemObject(name, ITEM_TABLE)));
    }
};

} // namespace qor::test
