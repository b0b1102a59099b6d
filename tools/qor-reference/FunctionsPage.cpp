// functions.md: every row of the evaluator's built-in table, in table order.
#include "eval/core/BuiltinTable.h"
#include "platform/Text.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

// The test for kAnyArgs comes first so that this marker is not printed as an upper limit. With it
// as the maximum, a minimum of 0 gives "any number" and 2 gives "2 or more". Otherwise 0 and 0
// give "none", 2 and 2 give "2", and 0 and 2 give "0 to 2".
std::string ArgumentCountText(int minArgs, int maxArgs)
{
    if (maxArgs == kAnyArgs)
        return minArgs == 0 ? "any number" : std::to_string(minArgs) + " or more";
    if (minArgs == maxArgs)
        return minArgs == 0 ? "none" : std::to_string(minArgs);
    return std::to_string(minArgs) + " to " + std::to_string(maxArgs);
}

// The first walk writes a table row for a function whether it has help or not; the second adds
// sections after the table is complete.
std::string MakeFunctionsPage()
{
    std::string page
        = "# Built-in functions\n\n"
          "The functions of the expressions that EVAL evaluates, in the order of the built-in "
          "table. Names are found without regard to case; a call is `Name(a, b, ...)`, or `Name` "
          "alone for a function without arguments. Arguments are numbers, vectors, matrices or "
          "TABLE items; a function that changes an argument stores it back into its TABLE "
          "item. A call with too few or too many arguments fails with 2 or 3, a function that "
          "cannot compute its result with 33 (\"eval function failed\").\n\n";
    page += "| function | arguments | description |\n|---|---|---|\n";
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        page += "| " + MarkdownCell(row.name) + " | " + ArgumentCountText(row.minArgs, row.maxArgs) + " | "
            + MarkdownCell(row.description ? row.description : L"") + " |\n";
    }
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        // Functions without help are left out here, as their table row already says all that is
        // known of them.
        if (row.help.IsEmpty())
            continue;
        page += "\n## " + ToUtf8(row.name) + "\n\n" + MarkdownCell(row.description ? row.description : L"")
            + "\n\n" + HelpSection(row.help);
    }
    return page;
}

} // namespace qor::reference
