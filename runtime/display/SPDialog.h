// The script dialog as the core sees it: the object a MENU item holds, one per display for the
// display's life. Scripts define its items while it has no window; the first show builds the
// window from the recorded items. zelgraph implements it with its Qt widgets; nothing here
// may include widget code.
//
// Threads: GetDisplay may be called from any thread (it never changes). Every other operation
// runs on the GUI thread of the dialog's display, called by the display's request handlers
// (the shell side sends requests through CShellDialog, ShellDialog.h) and by its key filter.
// The defaults below are the answers of a dialog that has no window and no items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"
#include "base/shell/ItemObject.h"
#include "runtime/display/DialogItemInfo.h"

namespace qor {

class CSPDisplay;
class CSPOut;

// Modifier keys held with a key of the dialog's key hooks.
inline constexpr int KEYMOD_SHIFT = 0x1;
inline constexpr int KEYMOD_CONTROL = 0x2;
inline constexpr int KEYMOD_ALT = 0x4;

// Dialog states of the display (SetDialogState): 0 a reset to a new, empty, hidden dialog,
// 1 hidden, 2 shown and disabled, 3 shown and enabled.
inline constexpr int DIALOGSTATE_RESET = 0;
inline constexpr int DIALOGSTATE_HIDDEN = 1;
inline constexpr int DIALOGSTATE_DISABLED = 2;
inline constexpr int DIALOGSTATE_ENABLED = 3;

// Answers of ConnectItem.
inline constexpr int DIALOGCONNECT_DONE = 0;
inline constexpr int DIALOGCONNECT_NO_ITEM = 1;
inline constexpr int DIALOGCONNECT_REFUSED = 2;

// Control ids below are dialog control ids: item id + 1000, or + 2000 for a label.
class CSPDialog : public CItemObject {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_MENU;

    ~CSPDialog() override = default;
    // The display window that holds the dialog, or null.
    virtual CSPDisplay* GetDisplay() const = 0;

    // Sets the dialog's window text on the display's GUI thread while the caller waits; false
    // when the window is gone. Any thread.
    virtual bool SetWindowTitle(std::wstring title)
    {
        (void)title;
        return false;
    }

    // ---- Definition (only while the window does not exist) ---------------------------------
    // Records the item, its control and its label; false when refused: a window exists, the
    // id is outside 0 to 999 or in use, the window limit is reached, the kind is unknown or
    // lacks its bindings, a position or size does not fit the template, a group box encloses
    // nothing.
    virtual bool CreateItem(const SDialogItemInfo& info)
    {
        (void)info;
        return false;
    }
    // The dialog font (height in tenths of a point); ignored once the window exists.
    virtual void SetDialogFont(const LogFont& font) { (void)font; }

    // ---- Queries ----------------------------------------------------------------------------
    // With a window whether a control of that id exists, without whether an item was recorded.
    virtual bool HasItem(int controlId) const
    {
        (void)controlId;
        return false;
    }
    // DIALOGCLASS_* of the control's template class (GetDialogItemKindOfClass); 147 unknown.
    virtual int GetItemKind(int controlId) const
    {
        (void)controlId;
        return DIALOGCLASS_OTHER;
    }
    // With a window the control's offset in the dialog and size in pixels; without, the
    // recorded position and size in hundredths of a unit; (0, 0) for an unknown id.
    virtual POINT GetItemOffset(int controlId) const
    {
        (void)controlId;
        return {};
    }
    virtual SIZE GetItemSize(int controlId) const
    {
        (void)controlId;
        return {};
    }

    // ---- Changes ----------------------------------------------------------------------------
    virtual void ModifyItemStyle(int controlId, std::uint32_t remove, std::uint32_t add)
    {
        (void)controlId, (void)remove, (void)add;
    }
    virtual void SetItemAnchor(int controlId, std::uint8_t anchor) { (void)controlId, (void)anchor; }
    // A flag of 0 or more sets the stored "given" flag (non-zero: given) and its colour; a
    // negative flag keeps both. Progress bars take them as bar and background colours.
    virtual int SetItemColors(int controlId, int textFlag, COLORREF text, int backFlag, COLORREF back)
    {
        (void)controlId, (void)textFlag, (void)text, (void)backFlag, (void)back;
        return 0;
    }
    // With a window the control's text, without the recorded title.
    virtual void SetItemText(int controlId, const std::wstring& text) { (void)controlId, (void)text; }
    // With a window only; a control that loses visibility or enabling while it has the focus
    // hands the focus to the dialog.
    virtual void ShowItem(int controlId, bool show, bool enable)
    {
        (void)controlId, (void)show, (void)enable;
    }
    // put: the variable into the control, else the control into its variable; the control's
    // result, 0 without a window or item.
    virtual int ExchangeItem(int controlId, bool put)
    {
        (void)controlId, (void)put;
        return 0;
    }
    // The same for every control; the largest result.
    virtual int ExchangeAllItems(bool put)
    {
        (void)put;
        return 0;
    }
    // The control's font (height in tenths of a point), kept for later relayouts.
    virtual void SetItemFont(int controlId, const LogFont& font) { (void)controlId, (void)font; }
    // Margins in units; a negative value keeps its margin. Relayouts a shown dialog.
    virtual void SetLayout(double left, double top, double right, double bottom)
    {
        (void)left, (void)top, (void)right, (void)bottom;
    }
    // Moves an item and its label (label id labelId) in the recorded layout, in units; a
    // negative value keeps its value. A relayout applies it.
    virtual void SetItemPosition(
        int controlId, int labelId, double top, double left, double width, double height)
    {
        (void)controlId, (void)labelId, (void)top, (void)left, (void)width, (void)height;
    }
    // A button or static shows the artwork of that number (tool tip from its tool-bar text
    // when none is given) or the bitmap file; one that does not load turns it back to text.
    virtual void SetItemBitmap(int controlId, int resource, const std::wstring* toolTip)
    {
        (void)controlId, (void)resource, (void)toolTip;
    }
    virtual void SetItemBitmapByName(int controlId, const std::wstring& file, const std::wstring* toolTip)
    {
        (void)controlId, (void)file, (void)toolTip;
    }
    // Gives the control the focus (0: the one that had it last, else the first); the control
    // id that took it, 0 when the dialog itself took it or without a window.
    virtual int SetFocusItem(int controlId)
    {
        (void)controlId;
        return 0;
    }
    // Lays the controls out in pixels from the dialog font (visibleOnly: the visible ones)
    // and asks the display to fit itself to the result.
    virtual void Relayout(bool visibleOnly) { (void)visibleOnly; }
    // Connects the control to a signal output (null disconnects); flag 1 for an SPU output.
    virtual int ConnectItem(int controlId, CSPOut* source, int flag)
    {
        (void)controlId, (void)source, (void)flag;
        return DIALOGCONNECT_NO_ITEM;
    }

    // ---- Popups -----------------------------------------------------------------------------
    // A popup of that name gets the texts anew (state 1: enabled, unchecked); false for an
    // empty name or no texts.
    virtual bool AddPopup(const std::wstring& name, const std::vector<std::wstring>& texts)
    {
        (void)name, (void)texts;
        return false;
    }
    // The index of the popup of that name (ignoring case), -1 for none or an empty name.
    virtual int FindPopup(std::wstring_view name) const
    {
        (void)name;
        return -1;
    }
    // number = popup * 100 + item (ordinary texts counted from 0); enable and check: 0 clear,
    // above 0 set, below 0 keep.
    virtual bool SetPopupItemState(int number, int enable, int check)
    {
        (void)number, (void)enable, (void)check;
        return false;
    }
    // Shows the popup of that index as the context menu at the point of the last context-menu
    // request; false without a window or such a popup.
    virtual bool ShowContextMenu(int index)
    {
        (void)index;
        return false;
    }
    virtual void DeletePopups() { }

    // ---- Reset ------------------------------------------------------------------------------
    // Empties the dialog in place (dialog state 0): window, items, labels, popups, recorded
    // template, margins and font go; the object stays, so MENU items that hold it stay valid
    // and see a new, empty, hidden dialog.
    virtual void Reset() { }

    // ---- Keys -------------------------------------------------------------------------------
    // A key (virtual-key code, KEYMOD_ bits) pressed or released in any window of the
    // dialog's display reaches the dialog first; true when the dialog took it, and then no
    // window sees it.
    virtual bool HandleKeyDown(int key, int modifiers)
    {
        (void)key, (void)modifiers;
        return false;
    }
    virtual bool HandleKeyUp(int key, int modifiers)
    {
        (void)key, (void)modifiers;
        return false;
    }
};

} // namespace qor
