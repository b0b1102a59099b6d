// One item of a script dialog as the MENU command defines it, and what its kind decides: the
// window class, style and extended style the dialog's template records, the default size, the
// label and the names the kind needs, and the flags its control is constructed with. Positions
// and sizes are in layout units (1.7 average character widths across, 1.7 character heights
// down, of the dialog font); the template keeps them in hundredths of a unit.
//
// Threads: plain data; filled on a shell thread, copied into the create request and read on
// the display's GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/drawing/GdiTypes.h"
#include "base/text/ArgumentHelp.h"

namespace qor {

// The item kinds, by the index of their keyword in the MENU command's kind list.
enum : int {
    DIALOGITEM_STATIC = 0,
    DIALOGITEM_BUTTON = 1,
    DIALOGITEM_CHECKBOX = 2,
    DIALOGITEM_EDIT = 3,
    DIALOGITEM_COMBOBOX = 4,
    DIALOGITEM_LISTBOX = 5,
    DIALOGITEM_SLIDER = 6,
    DIALOGITEM_PROGRESS = 7,
    DIALOGITEM_SPIN = 8,
    DIALOGITEM_GROUPBOX = 9,
    DIALOGITEM_RADIOBUTTON = 10,
    DIALOGITEM_LISTVIEW = 11,
    DIALOGITEM_TREEVIEW = 12,
};
inline constexpr int kDialogItemKindCount = 13;

// Item ids are 0 to 999; the item's control has the control id id + 1000, its label id + 2000.
// A dialog holds at most 255 control windows, items and labels together.
inline constexpr int kMaxDialogItemId = 999;
inline constexpr int kDialogItemControlBase = 1000;
inline constexpr int kDialogLabelControlBase = 2000;
inline constexpr int kMaxDialogWindows = 255;
// The label of an item is 0.8 units high (hundredths).
inline constexpr int kDialogLabelHeight = 80;
// The template's coordinate fields are signed 16 bits of hundredths: positions and sizes must
// stay below 327.68 units.
inline constexpr int kMaxDialogCoordinate = 32767;

// SDialogItemInfo::m_placement: where the label goes and how the text is aligned.
inline constexpr std::uint32_t DIALOGPLACE_LEFT = 0x1;
inline constexpr std::uint32_t DIALOGPLACE_RIGHT = 0x2;
inline constexpr std::uint32_t DIALOGPLACE_ABOVE = 0x4;
inline constexpr std::uint32_t DIALOGPLACE_BELOW = 0x8;
inline constexpr std::uint32_t DIALOGPLACE_CENTER = 0x10;
inline constexpr std::uint32_t DIALOGPLACE_VCENTER = 0x20;

// SDialogItemInfo::m_colorFlags.
inline constexpr std::uint32_t DIALOGCOLOR_TEXT = 0x1;
inline constexpr std::uint32_t DIALOGCOLOR_BACK = 0x2;

// SDialogItemInfo::m_options, by kind.
inline constexpr std::uint32_t DIALOGOPT_TICKS_MASK
    = 0xF; // SLIDER: 0 none, 1 left/above, 2 right/below, 3 both
inline constexpr std::uint32_t DIALOGOPT_STATIC_NUMBER = 0x1; // STATIC S
inline constexpr std::uint32_t DIALOGOPT_INTEGER = 0x10; // EDIT, COMBOBOX I
inline constexpr std::uint32_t DIALOGOPT_NUMBER = 0x20; // EDIT, COMBOBOX N
inline constexpr std::uint32_t DIALOGOPT_HORIZONTAL = 0x40; // SLIDER, PROGRESS, SPIN; LISTVIEW H
inline constexpr std::uint32_t DIALOGOPT_VERTICAL = 0x80; // SLIDER, PROGRESS, SPIN
inline constexpr std::uint32_t DIALOGOPT_THREE_STATE = 0x100; // CHECKBOX 3
inline constexpr std::uint32_t DIALOGOPT_SELECTION_RANGE = 0x200; // SLIDER 2
inline constexpr std::uint32_t DIALOGOPT_DEFAULT_BUTTON = 0x400; // BUTTON D
inline constexpr std::uint32_t DIALOGOPT_EDITABLE = 0x800; // COMBOBOX E, LISTVIEW E
inline constexpr std::uint32_t DIALOGOPT_PASSWORD = 0x1000; // EDIT P
inline constexpr std::uint32_t DIALOGOPT_MULTILINE = 0x2000; // EDIT M
inline constexpr std::uint32_t DIALOGOPT_SMOOTH = 0x4000; // PROGRESS S; TREEVIEW V
inline constexpr std::uint32_t DIALOGOPT_TABLE_SOURCE = 0x8000; // COMBOBOX, LISTBOX T/X; TREEVIEW E
inline constexpr std::uint32_t DIALOGOPT_EXTENDED = 0x10000; // EDIT K; LISTBOX, LISTVIEW, TREEVIEW X

// The anchor byte: two bits per rule, each 0 none, 1 half the growth, 2 all of it, 3 in
// proportion.
inline constexpr int kAnchorShiftY = 0; // vertical position
inline constexpr int kAnchorShiftX = 2; // horizontal position
inline constexpr int kAnchorShiftHeight = 4;
inline constexpr int kAnchorShiftWidth = 6;
inline int AnchorRule(std::uint8_t anchor, int shift)
{
    return (anchor >> shift) & 0x3;
}

// Window styles of the template items.
inline constexpr std::uint32_t WS_CHILD_VISIBLE = 0x50000000;
inline constexpr std::uint32_t WS_TABSTOP_STYLE = 0x00010000;
inline constexpr std::uint32_t WS_GROUP_STYLE = 0x00020000;

// Window classes of the template items, by ordinal: 128 to 133 are the predefined classes,
// 134 to 146 the common controls; 147 stands for any other class and for no item.
inline constexpr int DIALOGCLASS_BUTTON = 128;
inline constexpr int DIALOGCLASS_EDIT = 129;
inline constexpr int DIALOGCLASS_STATIC = 130;
inline constexpr int DIALOGCLASS_LISTBOX = 131;
inline constexpr int DIALOGCLASS_SCROLLBAR = 132;
inline constexpr int DIALOGCLASS_COMBOBOX = 133;
inline constexpr int DIALOGCLASS_LISTVIEW = 134;
inline constexpr int DIALOGCLASS_TREEVIEW = 135;
inline constexpr int DIALOGCLASS_TRACKBAR = 140;
inline constexpr int DIALOGCLASS_UPDOWN = 141;
inline constexpr int DIALOGCLASS_PROGRESS = 142;
inline constexpr int DIALOGCLASS_OTHER = 147;

// The class name of an ordinal 128 to 146; null for any other.
const wchar_t* GetDialogClassName(int ordinal);
// The ordinal of a class name of that table (exact compare), DIALOGCLASS_OTHER for another.
int FindDialogClassOrdinal(std::wstring_view name);
// What a dialog answers as the kind of a control made with the class of that ordinal: the
// predefined ordinals 128 to 133 and 134, 135 and 142 themselves, every other one 147.
int GetDialogItemKindOfClass(int ordinal);

// One item definition. Filled by the MENU command from a record that is zero except the group
// range (-1) and the delimiter (a blank); copied whole into the create request.
struct SDialogItemInfo {
    int m_nKind = 0;
    int m_nId = 0;
    // Layout units; a width or height of 0 or less gives the kind's default.
    double m_x = 0;
    double m_y = 0;
    double m_cx = 0;
    double m_cy = 0;
    // Caption of STATIC, BUTTON, CHECKBOX and GROUPBOX, label of the other kinds; none when
    // the word was "*".
    std::optional<std::wstring> m_pszText;
    // The bound shell variable and the second name (list source, table, range variable).
    std::optional<std::wstring> m_pVariable;
    std::optional<std::wstring> m_pSource;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0;
    std::uint32_t m_colorFlags = 0;
    std::uint32_t m_options = 0;
    std::uint32_t m_placement = 0;
    std::uint8_t m_anchor = 0;
    // GROUPBOX: the first and last item id it encloses, -1 none.
    int m_nGroupFirst = -1;
    int m_nGroupLast = -1;
    // COMBOBOX: the list delimiter.
    wchar_t m_delimiter = L' ';
    // EDIT: the decimals of the numeric option, 0 none.
    int m_nNumber = 0;
};

// What a kind's control needs bound.
inline constexpr int DIALOGNEEDS_NONE = 0;
inline constexpr int DIALOGNEEDS_VARIABLE = 1;
inline constexpr int DIALOGNEEDS_VARIABLE_AND_SOURCE = 2;

struct SDialogOptionCall;
// What the graph library makes a kind's control with; opaque here, so that the rows stay free
// of Qt (zelgraph/dialog/controls/ControlFactory.h defines it).
struct SDialogControlMaker;

// One dialog item kind as a row: its keyword, its template item and defaults, the option
// letters it reads and what they give. The rows are in runtime/display/DialogItemKinds.cpp;
// the graph library adds the kind's maker (CDialogItemKindRegistry).
struct SDialogKindTraits {
    const wchar_t* keyword;
    // Class ordinal of the template item (DIALOGCLASS_*).
    int classOrdinal;
    std::uint32_t exStyle;
    // Default size in units; a width of 0 means the width of the text (textWidth).
    int defaultWidth;
    int defaultHeight;
    // The default width and height change places for a vertical item (DIALOGOPT_VERTICAL).
    bool swapWhenVertical;
    // The text becomes a separate label static (the item's own caption is then empty).
    bool hasLabel;
    int needs;
    // The kind's option letters (and words past the colours) read into info: 0 or a code.
    // Null: the kind reads none.
    int (*readOptions)(const SDialogOptionCall& call) = nullptr;
    // The window style of the item's template entry, WS_CHILD and WS_VISIBLE included.
    std::uint32_t (*style)(const SDialogItemInfo& info) = nullptr;
    // The flags the kind's control is constructed with; null: 0.
    int (*flags)(const SDialogItemInfo& info) = nullptr;
    // The default width of a text of that length (GetDialogTextLength) when defaultWidth is 0;
    // null: the length.
    int (*textWidth)(int length) = nullptr;
    // The item's rectangle encloses the items of its group range (m_nGroupFirst to
    // m_nGroupLast) when it has one.
    bool enclosesGroup = false;
    // For the reference: one line on the kind, and the item line's words, options and codes.
    const wchar_t* description = nullptr;
    SArgumentHelp help {};
};

// The row of kind 0 to 12; null for any other number.
const SDialogKindTraits* GetDialogKindTraits(int kind);

// The characters of a text as sizes count them: one less when it contains "&".
int GetDialogTextLength(const std::optional<std::wstring>& text);

// Whether the item has what its kind needs bound (a TREEVIEW needs a variable and a source
// like the other list kinds).
bool HasDialogItemBindings(const SDialogItemInfo& info);

// The window style of the item's template entry, WS_CHILD and WS_VISIBLE included.
std::uint32_t GetDialogItemStyle(const SDialogItemInfo& info);

// The flags the kind's control is constructed with: STATIC 1 with option S, + 2 with vertical
// centring; EDIT, LISTVIEW and TREEVIEW their own flag words; 0 for the other kinds.
int GetDialogItemFlags(const SDialogItemInfo& info);

// Where the label of an item with that placement goes: exactly 2 right, exactly 4 above,
// every other value left.
inline bool IsLabelRight(std::uint32_t placement)
{
    return placement == DIALOGPLACE_RIGHT;
}
inline bool IsLabelAbove(std::uint32_t placement)
{
    return placement == DIALOGPLACE_ABOVE;
}

} // namespace qor
