// dialogs.md: the item kinds of script dialogs, from their rows.
#include "platform/Text.h"
#include "runtime/display/DialogItemInfo.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

std::string MakeDialogsPage()
{
    std::string page
        = "# Dialog item kinds\n\n"
          "A line `m id KIND x y text variable ...` of a MENU item adds an item of a kind to its "
          "dialog at x, y in layout units (1.7 average character widths across, 1.7 character "
          "heights down); a width or height left out takes the kind's default. See the MENU "
          "item command in [item commands](items.md).\n\n";
    page += "| kind | description | default width | default height |\n|---|---|---|---|\n";
    for (int kind = 0;; ++kind) {
        const SDialogKindTraits* row = GetDialogKindTraits(kind);
        if (!row)
            break;
        page += "| " + MarkdownCell(row->keyword) + " | "
            + MarkdownCell(row->description ? row->description : L"") + " | "
            + (row->defaultWidth == 0 ? std::string("its text") : std::to_string(row->defaultWidth)) + " | "
            + std::to_string(row->defaultHeight)
            + (row->swapWhenVertical ? " (the two change places when vertical)" : "") + " |\n";
    }
    for (int kind = 0;; ++kind) {
        const SDialogKindTraits* row = GetDialogKindTraits(kind);
        if (!row)
            break;
        if (row->help.IsEmpty())
            continue;
        page += "\n## " + ToUtf8(row->keyword) + "\n\n"
            + MarkdownCell(row->description ? row->description : L"") + "\n\n" + HelpSection(row->help);
    }
    return page;
}

} // namespace qor::reference
