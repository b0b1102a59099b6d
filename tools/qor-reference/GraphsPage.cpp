// graphs.md: the function types a graph input makes, each with the words of its Y line.
#include "platform/Text.h"
#include "runtime/display/GraphTypeHelp.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

// The type list is walked once for the table and once for the sections.
std::string MakeGraphsPage()
{
    std::string page
        = "# Graph function types\n\n"
          "`g Y n source Type pane ...` connects input Yn of GRAPH g to a source (an SPU output, "
          "a VALUE item's output or a binary data file item) and makes a "
          "function of the type named; the words after the type are the type's own. See the "
          "GRAPH item command in [item commands](items.md).\n\n";
    page += "| type | description |\n|---|---|\n";
    for (const SWordHelp& row : GraphFunctionTypeHelp())
        page += "| " + MarkdownCell(row.word) + " | " + MarkdownCell(row.text ? row.text : L"") + " |\n";
    // A type gets a section even when its help is empty: HelpSection then returns empty text and
    // the section holds the description alone. This differs from the pages that skip rows without
    // help.
    for (const SWordHelp& row : GraphFunctionTypeHelp())
        page += "\n## " + ToUtf8(row.word) + "\n\n" + MarkdownCell(row.text ? row.text : L"") + "\n\n"
            + HelpSection(row.help);
    return page;
}

} // namespace qor::reference
