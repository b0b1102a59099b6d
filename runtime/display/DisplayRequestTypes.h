// The requests that a shell's display and dialog proxies (CShellDisplay, CShellDialog) send to
// a display window, one struct each: its number, its arguments and its result. Dialog
// requests go to the dialog's display. Records and texts passed by pointer are the caller's
// and live until the reply; a display keeps copies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"
#include "runtime/display/GuiRequest.h"

namespace qor {

class CGraphWindow;
class CSPOut;
struct SDialogItemInfo;
struct SDisplayLayout;
struct SDisplaySettings;

// ---- graphs and edits -------------------------------------------------------------------------

// A graph in place (0 or 1) of cell with the creation flags; null when none was made.
struct SDisplayCreateGraph {
    static constexpr unsigned kId = UWM_DISPLAY_CREATE_GRAPH;
    int cell = 0;
    int place = 0;
    int flags = 0;
    CGraphWindow* result = nullptr;
};
struct SDisplayDeleteGraph {
    static constexpr unsigned kId = UWM_DISPLAY_DELETE_GRAPH;
    CGraphWindow* graph = nullptr;
    int result = 0;
};
// The editable copy, kept until an end with commit.
struct SDisplayBeginLayout {
    static constexpr unsigned kId = UWM_DISPLAY_BEGIN_LAYOUT;
    SDisplayLayout* result = nullptr;
};
struct SDisplayEndLayout {
    static constexpr unsigned kId = UWM_DISPLAY_END_LAYOUT;
    bool commit = false;
    int result = 0;
};
struct SDisplayBeginSettings {
    static constexpr unsigned kId = UWM_DISPLAY_BEGIN_SETTINGS;
    SDisplaySettings* result = nullptr;
};
struct SDisplayEndSettings {
    static constexpr unsigned kId = UWM_DISPLAY_END_SETTINGS;
    bool commit = false;
    int result = 0;
};

// ---- window state -----------------------------------------------------------------------------

// The normal position.
struct SDisplaySetPlacement {
    static constexpr unsigned kId = UWM_DISPLAY_SET_PLACEMENT;
    SDisplayPlacement placement;
    int result = 0;
};
// Show command 0 hides, 5 shows; foreground 1: to the foreground when this program's window
// is active.
struct SDisplayShow {
    static constexpr unsigned kId = UWM_DISPLAY_SHOW;
    int command = 0;
    int enable = 0;
    int foreground = 0;
    int result = 0;
};
// Show command 6 minimised, 9 restored, 3 maximised, 5 shown.
struct SDisplaySetShowState {
    static constexpr unsigned kId = UWM_DISPLAY_SET_SHOW_STATE;
    int command = 0;
    int result = 0;
};
struct SDisplayCenter {
    static constexpr unsigned kId = UWM_DISPLAY_CENTER;
    int result = 0;
};
struct SDisplayEnable {
    static constexpr unsigned kId = UWM_DISPLAY_ENABLE;
    int result = 0;
};
struct SDisplayGetActiveGraph {
    static constexpr unsigned kId = UWM_DISPLAY_GET_ACTIVE_GRAPH;
    CGraphWindow* result = nullptr;
};
struct SDisplaySetActiveGraph {
    static constexpr unsigned kId = UWM_DISPLAY_SET_ACTIVE_GRAPH;
    CGraphWindow* graph = nullptr;
    int result = 0;
};

// ---- copy, print, save ------------------------------------------------------------------------

struct SDisplayCopy {
    static constexpr unsigned kId = UWM_DISPLAY_COPY;
    int colorMode = 0;
    int result = 0;
};
// Answered before it prints.
struct SDisplayPrint {
    static constexpr unsigned kId = UWM_DISPLAY_PRINT;
    int colorMode = 0;
    int result = 0;
};
// Non-zero when the file was written.
struct SDisplaySaveImage {
    static constexpr unsigned kId = UWM_DISPLAY_SAVE_IMAGE;
    std::wstring fileName;
    int colorMode = 0;
    int imageOption = 0;
    int result = 0;
};

// ---- tool bars and menus ----------------------------------------------------------------------

// Command ids 4001 to 4099 are buttons, 0 separators.
struct SDisplayAddToolBar {
    static constexpr unsigned kId = UWM_DISPLAY_ADD_TOOLBAR;
    int id = 0;
    std::wstring title;
    std::span<const int> commands;
    int result = 0;
};
struct SDisplayDeleteToolBar {
    static constexpr unsigned kId = UWM_DISPLAY_DELETE_TOOLBAR;
    int id = 0;
    int result = 0;
};
struct SDisplayHideToolBar {
    static constexpr unsigned kId = UWM_DISPLAY_HIDE_TOOLBAR;
    int id = 0;
    int result = 0;
};
struct SDisplayShowToolBar {
    static constexpr unsigned kId = UWM_DISPLAY_SHOW_TOOLBAR;
    int id = 0;
    int result = 0;
};
// -1 keeps each.
struct SDisplaySetToolBarButton {
    static constexpr unsigned kId = UWM_DISPLAY_SET_TOOLBAR_BUTTON;
    int command = 0;
    int enable = -1;
    int check = -1;
    int checkStyle = -1;
    int result = 0;
};
// Null items: none; null title: none.
struct SDisplayAddPopup {
    static constexpr unsigned kId = UWM_DISPLAY_ADD_POPUP;
    const std::vector<std::wstring>* items = nullptr;
    const std::wstring* title = nullptr;
    int result = 0;
};
struct SDisplayDeletePopups {
    static constexpr unsigned kId = UWM_DISPLAY_DELETE_POPUPS;
    int result = 0;
};
// The item number is popup * 100 + item; -1 keeps enabled or checked. 1 when set.
struct SDisplaySetPopupItem {
    static constexpr unsigned kId = UWM_DISPLAY_SET_POPUP_ITEM;
    int item = 0;
    int enable = -1;
    int check = -1;
    int result = 0;
};

// ---- the script dialog ------------------------------------------------------------------------

// Force 1 applies the state even to a visible dialog; states 0 new, 1 hidden, 2 shown and
// disabled, 3 shown and enabled.
struct SDisplaySetDialogState {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_STATE;
    int force = 0;
    int state = 0;
    int result = 0;
};
// Item id -1: the dialog font (height in tenths of a point).
struct SDisplaySetDialogFont {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_FONT;
    int id = 0;
    const LogFont* font = nullptr;
    int result = 0;
};
// Margins in units, -1 keeps.
struct SDisplaySetDialogLayout {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_LAYOUT;
    double left = -1;
    double top = -1;
    double right = -1;
    double bottom = -1;
    int result = 0;
};
struct SDisplayAddDialogPopup {
    static constexpr unsigned kId = UWM_DISPLAY_ADD_DIALOG_POPUP;
    const std::vector<std::wstring>* items = nullptr;
    const std::wstring* name = nullptr;
    int result = 0;
};
struct SDisplaySetDialogPopupItem {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_POPUP_ITEM;
    int item = 0;
    int enable = -1;
    int check = -1;
    int result = 0;
};
struct SDisplayDeleteDialogPopups {
    static constexpr unsigned kId = UWM_DISPLAY_DELETE_DIALOG_POPUPS;
    int result = 0;
};
// By name: the popup of that name, else the popup of that index.
struct SDisplaySetDialogContextMenu {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU;
    bool byName = false;
    int index = 0;
    const std::wstring* name = nullptr;
    int result = 0;
};
// 0 created, 1 refused.
struct SDisplayCreateDialogItem {
    static constexpr unsigned kId = UWM_DISPLAY_CREATE_DIALOG_ITEM;
    const SDialogItemInfo* info = nullptr;
    int result = 0;
};
// items: the packed item word (PackDialogItems); state 0 keeps, 1 hidden and disabled, 2 shown
// and disabled, 3 shown and enabled; text null keeps; direction 0 control into variable, 1
// variable into control, -1 neither. Modes 1 to 3 place the items (-1 keeps a number); mode 0
// sets the colours whose flag is 0 or 1 (-1 keeps). The result: ApplyDialogItems.
struct SDisplaySetDialogItems {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_ITEMS;
    std::uint32_t items = 0;
    int state = 0;
    const std::wstring* text = nullptr;
    int direction = -1;
    double top = -1;
    double left = -1;
    double width = -1;
    double height = -1;
    int textColorFlag = -1;
    COLORREF textColor = 0;
    int backColorFlag = -1;
    COLORREF backColor = 0;
    int result = 0;
};
// By name: the bitmap file, else the artwork number.
struct SDisplaySetDialogItemBitmap {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP;
    int id = 0;
    bool byName = false;
    int artwork = 0;
    const std::wstring* file = nullptr;
    const std::wstring* tip = nullptr;
    int result = 0;
};
// Item id -1: the dialog itself.
struct SDisplaySetDialogFocus {
    static constexpr unsigned kId = UWM_DISPLAY_SET_DIALOG_FOCUS;
    int id = 0;
    int result = 0;
};
// focus: the focused item id, -1 none (also when the request is lost).
struct SDisplayGetDialogFocus {
    static constexpr unsigned kId = UWM_DISPLAY_GET_DIALOG_FOCUS;
    int focus = -1;
    int result = 0;
};
// Null source disconnects; flag 1: an SPU output. 0 connected, 1 no such item, 2 refused.
struct SDisplayConnectDialogItem {
    static constexpr unsigned kId = UWM_DISPLAY_CONNECT_DIALOG_ITEM;
    int id = 0;
    CSPOut* source = nullptr;
    int flag = 0;
    int result = 0;
};
// The item id's low 12 bits; force: the flag's low byte.
struct SDisplayStartListEdit {
    static constexpr unsigned kId = UWM_DISPLAY_START_LIST_EDIT;
    int id = 0;
    int row = 0;
    int column = 0;
    int force = 0;
    int result = 0;
};
struct SDisplayEditCommand {
    static constexpr unsigned kId = UWM_DISPLAY_EDIT_COMMAND;
    int id = 0;
    int command = 0;
    int argument = 0;
    int result = 0;
};

} // namespace qor
