/*
 * Ties the MENU item kind to the dialog of a display: RegisterDialogKind adds a row whose function
 * pointers lead to the code here. A MENU item holds the dialog itself, and the display is reached
 * from it through GetDisplay. Attribute and description queries need the dialog's window; they
 * format text from one snapshot of the display, while the focus is asked of the dialog through
 * CShellDialog. Several MENU items may share one dialog, so releasing an item touches the dialog
 * or its display only after no other MENU item refers to that display.
 */
#include "runtime/display/DialogKind.h"

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/display/DialogHelp.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/MenuCommand.h"
#include "runtime/display/ShellDialog.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/display/WindowTexts.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// The attributes in the order of the MenuAttributes keyword table.
enum EDialogAttribute {
    // The switch in GetDialogAttribute compares these values with the index that
    // FindAttributeKeyword returns, so a keyword added to the table needs its value at the same
    // place here.
    ATTR_MODE,
    ATTR_STYLE,
    ATTR_WINDOW,
    ATTR_TITLE,
    ATTR_BACKGROUNDCOLOR,
    ATTR_CONTROLS,
    ATTR_PARENT,
    ATTR_DISPLAY,
    ATTR_DIALOGMODE,
    ATTR_DIALOGONLY,
    ATTR_FOCUS,
    ATTR_NFREE,
    ATTR_FOREGROUND,
    ATTR_EDITING,
};

int MenuItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return MenuCommand(host, call.argv, call.optv, ItemCast<CSPDialog>(call.node));
}

// "NOWINDOW", "HIDDEN", "VISIBLE" or "ENABLED" of the dialog.
std::wstring DialogStateText(const SDisplaySnapshot& snapshot)
{
    return std::wstring(GetKeywordTable(KeywordTableId::WindowStates).GetKeyword(snapshot.dialogState));
}

int FreeWindows(const SDisplaySnapshot& snapshot)
{
    return kMaxDialogWindows - snapshot.dialogWindows;
}

// The display of the dialog when its window is there, else null.
CSPDisplay* LiveDisplay(const SIdNode& node)
{
    // A missing dialog, a missing display and a display without a window give the same null, so
    // that callers need a single test.
    const auto* dialog = ItemCast<CSPDialog>(&node);
    CSPDisplay* display = dialog ? dialog->GetDisplay() : nullptr;
    return display && display->GetSnapshot().hasWindow ? display : nullptr;
}

// Compares object pointers, because the caller has only the display and needs its node; null means
// that this host has no DISPLAY item for it.
SIdNode* FindDisplayNode(CItemHost& host, const CSPDisplay* display)
{
    for (SIdNode* node = host.NextItemOfKind(nullptr, ITEM_DISPLAY); node;
         node = host.NextItemOfKind(node, ITEM_DISPLAY))
        if (ItemCast<CSPDisplay>(node) == display)
            return node;
    return nullptr;
}

} // namespace

// Makes no dialog of its own: it hands out the one the display has, so two MENU items made for the
// same display hold the same pointer.
SItemMade NewDialogItem(const SItemNewCall& call)
{
    if (call.argc() < 3)
        return { nullptr, kTooFewArguments };
    auto* display = FindItem<CSPDisplay>(call.host, call.Arg(3));
    if (!display)
        return { nullptr, kBadArgument3 };
    // The display keeps its one dialog for its whole life (a reset empties it in place), so
    // the item may hold the pointer.
    CSPDialog* dialog = display->GetDialog();
    if (!dialog)
        return { nullptr, kInvalidDialogItem };
    return { dialog, 0 };
}

namespace {

// EDITING i: "1" while a cell editor of the table list of item i is open, "0" for a table
// list without one, "*" for anything else.
std::wstring ListEditingText(const SDisplaySnapshot& snapshot, std::span<const std::wstring> words)
{
    int id = -1;
    if (words.size() < 2 || !EvaluateInteger(words[1], id))
        return L"*";
    // With the pair 105, false in the list, EDITING 105 gives "0", while EDITING 106 finds no pair
    // and ends at "*".
    for (const auto& [item, editing] : snapshot.listEditing)
        if (item == id)
            return editing ? L"1" : L"0";
    return L"*";
}

} // namespace

// words[0] is the attribute's keyword and must be present. Without a live window text stays as the
// caller passed it, and so it does for a word that matches no keyword, since that index reaches
// the default case.
void GetDialogAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    CSPDisplay* display = LiveDisplay(node);
    if (!display)
        return;
    const int attribute
        = FindAttributeKeyword(words[0], GetKeywordTable(KeywordTableId::MenuAttributes), true);
    const SDisplaySnapshot snapshot = display->GetSnapshot();
    switch (attribute) {
    case ATTR_MODE:
    case ATTR_DIALOGMODE:
        text = DialogStateText(snapshot);
        break;
    case ATTR_STYLE:
        FormatShowState(&snapshot, text);
        break;
    case ATTR_WINDOW:
        FormatWindowPlacement(&snapshot, text);
        break;
    case ATTR_TITLE:
        FormatWindowTitle(&snapshot, text);
        break;
    case ATTR_FOREGROUND:
        FormatForegroundState(&snapshot, text);
        break;
    case ATTR_BACKGROUNDCOLOR:
    case ATTR_PARENT:
        text = L"*";
        break;
    case ATTR_EDITING:
        text = ListEditingText(snapshot, words);
        break;
    case ATTR_CONTROLS:
        text = DecimalW(snapshot.dialogItemIds);
        break;
    case ATTR_DISPLAY: {
        const std::wstring name = host.GetItemName(display);
        text = name.empty() ? L"*" : name;
        break;
    }
    case ATTR_DIALOGONLY:
        text = HostsDialog(*display) ? L"1" : L"0";
        break;
    case ATTR_FOCUS:
        text = DecimalW(CShellDialog(ItemCast<CSPDialog>(&node)).GetFocusItem());
        break;
    case ATTR_NFREE:
        text = DecimalW(FreeWindows(snapshot));
        break;
    default:
        break;
    }
}

void DescribeDialog(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    CSPDisplay* display = LiveDisplay(node);
    if (!display)
        return;
    const SDisplaySnapshot snapshot = display->GetSnapshot();
    std::wstring name = host.GetItemName(display);
    if (name.empty())
        name = L"*";
    // Asked after the snapshot was taken, so the focus can be newer than the state printed beside
    // it.
    const int focus = CShellDialog(ItemCast<CSPDialog>(&node)).GetFocusItem();
    text = FormatW(L"display=%s, mode=%s, controls=%d, focus=%d", name.c_str(),
        DialogStateText(snapshot).c_str(), FreeWindows(snapshot), focus);
}

// The order matters: the dialog is read from the node before RemoveItemNode, and the search for
// other holders runs after it, so that the item being released does not count as a holder of its
// own dialog. The result is 0 on every path.
int ReleaseDialogItem(CItemHost& host, SIdNode* node)
{
    const auto* dialog = ItemCast<CSPDialog>(node);
    host.RemoveItemNode(node);
    CSPDisplay* display = dialog ? dialog->GetDisplay() : nullptr;
    if (!display)
        return 0;
    // Another MENU item still holds the dialog.
    for (SIdNode* menu = host.NextItemOfKind(nullptr, ITEM_MENU); menu;
         menu = host.NextItemOfKind(menu, ITEM_MENU)) {
        const auto* other = ItemCast<CSPDialog>(menu);
        if (other && other->GetDisplay() == display)
            return 0;
    }
    // A display that does not exist just for the dialog stays, and only the dialog in it is
    // hidden.
    if (!HostsDialog(*display)) {
        constexpr int kForce = 1;
        CShellDisplay(display).SetDialogState(kForce, DIALOGSTATE_HIDDEN);
        return 0;
    }
    // A display that exists for its dialog ends with it, as DELETE of its DISPLAY item would.
    SIdNode* displayNode = FindDisplayNode(host, display);
    const SItemKind* row = FindItemKind(ITEM_DISPLAY);
    // Goes through the row of the DISPLAY kind, so that kind's own release function does the work;
    // with no node, row or release function the display is left as it is.
    if (displayNode && row && row->release)
        row->release(host, displayNode);
    return 0;
}

bool RegisterDialogKind(CItemKindRegistry& registry)
{
    // Designated initialisers must follow the order in which the row type declares its fields, so
    // a new entry cannot go just anywhere.
    return registry.Add({
        .kind = ITEM_MENU,
        .keyword = L"MENU",
        .alias = L"DIALOG",
        .namePrefix = L"M",
        .flags = kItemDialogEvents,
        .commands = KeywordTableId::MenuCommands,
        .attributes = KeywordTableId::MenuAttributes,
        .help
        = L"Works on a script dialog (MENU or DIALOG item): m NOWINDOW, HIDDEN, VISIBLE or ENABLED sets its "
          L"state; the sub-commands set its title, layout, pop-up menus and focus; m id KIND x y text "
          L"variable ... defines an item of a dialog item kind; m id with a state, TITLE, BITMAP, FOCUS, "
          L"INPUT or STARTEDIT works on item id; other words go to the DISPLAY command of its display.",
        .commandHelp = DialogCommandHelp(),
        .attributeHelp = DialogAttributeHelp(),
        .newHelp = kDialogNewHelp,
        .make = &NewDialogItem,
        .newOptions = L"iIusgUSG",
        .command = &MenuItemCommand,
        .attribute = &GetDialogAttribute,
        .describe = &DescribeDialog,
        .release = &ReleaseDialogItem,
    });
}

} // namespace qor
