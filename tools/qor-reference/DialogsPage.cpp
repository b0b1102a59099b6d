// dialogs.md: the item kinds of script dialogs, from their rows.
#include "platform/Text.h"
#include "runtime/display/DialogItemInfo.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

namespace {

// What the script receives from a dialog: the dialog's own events and those its items send.
constexpr const char* kEventsSection
    = "\n## Events\n\n"
      "What the user does in a dialog reaches the script as events of its MENU item, read with `MSG LOOP` "
      "as the words `MENU m EVENT data`: the kind MENU, the MENU item's name, the event and its data. "
      "Item numbers in the data are the ids of the dialog's items, as the script defined them.\n\n"
      "| event | data | when |\n|---|---|---|\n"
      "| UPDATE | the item id | the item's value may have changed: for example a CHECKBOX click, a SPIN "
      "step, "
      "a SLIDER move, an EDIT box that loses the focus (with /K: each key released), a click in a list or "
      "tree |\n"
      "| COMMAND | the item id | the item's action: for example a BUTTON or RADIOBUTTON click, Enter in an "
      "EDIT box, a double click in a list or tree, a command typed into a console box (type cli) |\n"
      "| VALUE | the item id and the value | a PROGRESS click |\n"
      "| OKAY | -1 | Enter where no item takes it and the dialog has no default button; the dialog stays |\n"
      "| CANCEL | -1 | Esc; the dialog stays |\n"
      "| KEY | the key code (65 to 90 the letters, 48 to 57 the digits, 112 on the function keys; 65536 more "
      "with Ctrl, 131072 more with Shift), then the key's name (`a`, `A` "
      "with "
      "Shift, `Ca` with Ctrl, `F5`, `CF5`, ...) | a key pressed in the dialog; an EDIT box reports the keys "
      "its /F letters choose; Esc reads as `CANCEL -1` |\n"
      "| CMSTAT | the id of the item under the pointer, -1 for none | a right click or the context-menu key: "
      "the script may answer with `m CONTEXTMENU popup` to show one of the MENU item's popups |\n"
      "| CMITEM | the popup's number times 100 plus the chosen entry's number in it, both from 0 | a choice "
      "in "
      "the popup that CONTEXTMENU showed |\n"
      "| WHEEL | the wheel step times 65536 plus the key flags, then the step (120 a notch, negative towards "
      "the user) and 1 or 0 for Ctrl, Shift, the left and the right mouse button | the mouse wheel over the "
      "dialog |\n"
      "| CELLEDITED, CELLEDITEDTAB, CELLEDITEDBACKTAB | the item id, the row and the column of the cell, "
      "then "
      "the new text's length, the new text, the old text's length and the old text | a LISTVIEW cell edit "
      "ended with Enter (or a click elsewhere), Tab or Shift+Tab |\n"
      "| CELLCANCELLED | the item id, the row and the column | a LISTVIEW cell edit given up with Esc |\n"
      "| LISTSORTED, COLUMNRESIZED | the item id | a click on a LISTVIEW column header; a column's width "
      "changed |\n";

} // namespace

// The page has three parts: the table of kinds, the fixed text on events, and a help section for
// the kinds that have help. Both walks ask for the rows by kind number until there is none, so a
// new row shows up here without a change to this function.
std::string MakeDialogsPage()
{
    std::string page
        = "# Dialog item kinds\n\n"
          "A line `m id KIND x y text variable ...` of a MENU item adds an item of a kind to its "
          "dialog at x, y in layout units (1.7 average character widths across, 1.7 character "
          "heights down); a width or height left out takes the kind's default. See the MENU "
          "item command in [item commands](items.md).\n\n";
    page += "| kind | description | default width | default height |\n|---|---|---|---|\n";
    // Kinds are numbered from 0 without gaps, and the first null row ends the walk. A hole in the
    // numbers would drop the kinds behind it from the page.
    for (int kind = 0;; ++kind) {
        const SDialogKindTraits* row = GetDialogKindTraits(kind);
        if (!row)
            break;
        // A default width of 0 means that the item is as wide as its text, so it is written in
        // words; the height is written as a number even when it is 0. A kind with width 0, height
        // 10 and the swap flag ends in "its text | 10 (the two change places when vertical)".
        page += "| " + MarkdownCell(row->keyword) + " | "
            + MarkdownCell(row->description ? row->description : L"") + " | "
            + (row->defaultWidth == 0 ? std::string("its text") : std::to_string(row->defaultWidth)) + " | "
            + std::to_string(row->defaultHeight)
            + (row->swapWhenVertical ? " (the two change places when vertical)" : "") + " |\n";
    }
    // The events text begins with a line break, which makes the blank line that closes the table
    // above. By its formulas, Ctrl+A is key code 65 + 65536 = 65601, and with Shift as well
    // 196673. Entry 3 of popup 2 is 2 * 100 + 3 = 203, and one wheel notch away from the user
    // without key flags is 120 * 65536 = 7864320.
    page += kEventsSection;
    for (int kind = 0;; ++kind) {
        const SDialogKindTraits* row = GetDialogKindTraits(kind);
        if (!row)
            break;
        // A kind without help is passed over, not taken as the end: kinds with help may follow it,
        // and only a null row ends the walk.
        if (row->help.IsEmpty())
            continue;
        // The description is repeated from the table so that a section can be read on its own.
        page += "\n## " + ToUtf8(row->keyword) + "\n\n"
            + MarkdownCell(row->description ? row->description : L"") + "\n\n" + HelpSection(row->help);
    }
    return page;
}

} // namespace qor::reference
