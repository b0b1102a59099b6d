#include "runtime/display/DialogItemInfo.h"

#include <array>
#include <span>

namespace qor {

namespace {

constexpr int kFirstClassOrdinal = 128;

constexpr std::array<const wchar_t*, 19> kClassNames = {
    L"BUTTON",
    L"EDIT",
    L"STATIC",
    L"LISTBOX",
    L"SCROLLBAR",
    L"COMBOBOX",
    L"SysListView32",
    L"SysTreeView32",
    L"ComboBoxEx32",
    L"SysTabControl32",
    L"SysIPAddress32",
    L"RichEdit20W",
    L"msctls_trackbar32",
    L"msctls_updown32",
    L"msctls_progress32",
    L"SysAnimate32",
    L"SysMonthCal32",
    L"SysDateTimePick32",
    L"msctls_statusbar32",
};

constexpr std::uint32_t kClientEdge = 0x200;
constexpr std::uint32_t kTransparent = 0x20;

constexpr std::array<SDialogKindTraits, kDialogItemKindCount> kTraits = { {
    { .keyword = L"STATIC",
        .classOrdinal = DIALOGCLASS_STATIC,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE },
    { .keyword = L"BUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE },
    { .keyword = L"CHECKBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_VARIABLE },
    { .keyword = L"EDIT",
        .classOrdinal = DIALOGCLASS_EDIT,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE },
    { .keyword = L"COMBOBOX",
        .classOrdinal = DIALOGCLASS_COMBOBOX,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE },
    { .keyword = L"LISTBOX",
        .classOrdinal = DIALOGCLASS_LISTBOX,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE },
    { .keyword = L"SLIDER",
        .classOrdinal = DIALOGCLASS_TRACKBAR,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE },
    { .keyword = L"PROGRESS",
        .classOrdinal = DIALOGCLASS_PROGRESS,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE },
    { .keyword = L"SPIN",
        .classOrdinal = DIALOGCLASS_UPDOWN,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE },
    { .keyword = L"GROUPBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = kTransparent,
        .defaultWidth = 1,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE },
    { .keyword = L"RADIOBUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_NONE },
    { .keyword = L"LISTVIEW",
        .classOrdinal = DIALOGCLASS_LISTVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE },
    { .keyword = L"TREEVIEW",
        .classOrdinal = DIALOGCLASS_TREEVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 10,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE },
} };

// Maps option bits to flag bits.
struct SBitMap {
    std::uint32_t option;
    int flag;
};

int MapBits(std::uint32_t options, std::span<const SBitMap> map)
{
    int flags = 0;
    for (const SBitMap& m : map)
        if (options & m.option)
            flags |= m.flag;
    return flags;
}

constexpr SBitMap kEditFlags[] = {
    { 0x10000, 0x4 },
    { 0x20000, 0x8 },
    { 0x40000, 0x10 },
    { 0x80000, 0x20 },
    { 0x100000, 0x40 },
    { 0x200000, 0x80 },
    { 0x400000, 0x100 },
    { 0x800000, 0x200 },
};

constexpr SBitMap kListViewFlags[] = {
    { 0x100, 0x1 },
    { 0x200, 0x2 },
    { 0x400, 0x4 },
    { 0x800, 0x8 },
    { 0x20000, 0x10 },
    { 0x40000, 0x20 },
    { 0x80000, 0x40 },
    { 0x100000, 0x80 },
    { 0x200000, 0x100 },
};

constexpr SBitMap kTreeViewFlags[] = {
    { 0x10000, 0x1 },
    { 0x8000, 0x2 },
    { 0x4000, 0x4 },
};

std::uint32_t SliderStyle(std::uint32_t options)
{
    const std::uint32_t ticks = options & DIALOGOPT_TICKS_MASK;
    std::uint32_t style = 0;
    if (options & DIALOGOPT_VERTICAL)
        style = (ticks == 1 || ticks == 3) ? 0x50000007 : ticks == 2 ? 0x50000003 : 0x50000012;
    else
        style = (ticks == 1 || ticks == 3) ? 0x50000005 : ticks == 2 ? 0x50000001 : 0x50000010;
    if (options & DIALOGOPT_SELECTION_RANGE)
        style |= 0x20;
    return style | WS_TABSTOP_STYLE;
}

std::uint32_t ListViewStyle(std::uint32_t options)
{
    std::uint32_t style = 0x50310009;
    if (!(options & DIALOGOPT_EXTENDED))
        style |= 0x4;
    if (!(options & 0x40))
        style |= 0x4000;
    if (!(options & 0x80))
        style |= 0x8000;
    if (options & DIALOGOPT_EDITABLE)
        style |= 0x200;
    return style;
}

} // namespace

const wchar_t* GetDialogClassName(int ordinal)
{
    const int index = ordinal - kFirstClassOrdinal;
    if (index < 0 || index >= static_cast<int>(kClassNames.size()))
        return nullptr;
    return kClassNames[static_cast<std::size_t>(index)];
}

int FindDialogClassOrdinal(std::wstring_view name)
{
    for (std::size_t i = 0; i < kClassNames.size(); ++i)
        if (name == kClassNames[i])
            return kFirstClassOrdinal + static_cast<int>(i);
    return DIALOGCLASS_OTHER;
}

int GetDialogItemKindOfClass(int ordinal)
{
    if ((ordinal >= DIALOGCLASS_BUTTON && ordinal <= DIALOGCLASS_COMBOBOX) || ordinal == DIALOGCLASS_LISTVIEW
        || ordinal == DIALOGCLASS_TREEVIEW || ordinal == DIALOGCLASS_PROGRESS)
        return ordinal;
    return DIALOGCLASS_OTHER;
}

const SDialogKindTraits* GetDialogKindTraits(int kind)
{
    if (kind < 0 || kind >= kDialogItemKindCount)
        return nullptr;
    return &kTraits[static_cast<std::size_t>(kind)];
}

int GetDialogTextLength(const std::optional<std::wstring>& text)
{
    if (!text)
        return 0;
    const int length = static_cast<int>(text->size());
    return text->find(L'&') != std::wstring::npos ? length - 1 : length;
}

bool HasDialogItemBindings(const SDialogItemInfo& info)
{
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    if (!traits)
        return false;
    switch (traits->needs) {
    case DIALOGNEEDS_VARIABLE:
        return info.m_pVariable.has_value();
    case DIALOGNEEDS_VARIABLE_AND_SOURCE:
        return info.m_pVariable.has_value() && info.m_pSource.has_value();
    default:
        return true;
    }
}

std::uint32_t GetDialogItemStyle(const SDialogItemInfo& info)
{
    const std::uint32_t o = info.m_options;
    switch (info.m_nKind) {
    case DIALOGITEM_STATIC: {
        std::uint32_t style = 0x50000180;
        if (info.m_placement & DIALOGPLACE_CENTER)
            style |= 0x1;
        else if (info.m_placement & DIALOGPLACE_RIGHT)
            style |= 0x2;
        return style;
    }
    case DIALOGITEM_BUTTON:
        return (o & DIALOGOPT_DEFAULT_BUTTON) ? 0x50010001 : 0x50010000;
    case DIALOGITEM_CHECKBOX: {
        std::uint32_t style = info.m_placement == DIALOGPLACE_RIGHT ? 0x50010103 : 0x50010223;
        if (o & DIALOGOPT_THREE_STATE)
            style = (style & ~0xFu) | 0x6;
        return style;
    }
    case DIALOGITEM_EDIT: {
        std::uint32_t style = (o & DIALOGOPT_MULTILINE) ? 0x50011004 : 0x50010080;
        if (o & DIALOGOPT_PASSWORD)
            style |= 0x20;
        return style;
    }
    case DIALOGITEM_COMBOBOX:
        return (o & DIALOGOPT_EDITABLE) ? 0x50210042 : 0x50210003;
    case DIALOGITEM_LISTBOX:
        return (o & DIALOGOPT_EXTENDED) ? 0x50310D01 : 0x50310501;
    case DIALOGITEM_SLIDER:
        return SliderStyle(o);
    case DIALOGITEM_PROGRESS: {
        std::uint32_t style = WS_CHILD_VISIBLE;
        if (o & DIALOGOPT_VERTICAL)
            style |= 0x4;
        if (o & DIALOGOPT_SMOOTH)
            style |= 0x1;
        return style;
    }
    case DIALOGITEM_SPIN:
        return (o & DIALOGOPT_HORIZONTAL) ? 0x50000040 : WS_CHILD_VISIBLE;
    case DIALOGITEM_GROUPBOX:
        return 0x50000007;
    case DIALOGITEM_RADIOBUTTON:
        return info.m_pVariable ? 0x50030009 : 0x50000009;
    case DIALOGITEM_LISTVIEW:
        return ListViewStyle(o);
    case DIALOGITEM_TREEVIEW:
        return 0x50010027;
    default:
        return WS_CHILD_VISIBLE;
    }
}

int GetDialogItemFlags(const SDialogItemInfo& info)
{
    const std::uint32_t o = info.m_options;
    switch (info.m_nKind) {
    case DIALOGITEM_STATIC:
        return ((o & DIALOGOPT_STATIC_NUMBER) ? 1 : 0) | ((info.m_placement & DIALOGPLACE_VCENTER) ? 2 : 0);
    case DIALOGITEM_EDIT: {
        int flags = (o & DIALOGOPT_INTEGER) ? 1 : (o & DIALOGOPT_NUMBER) ? 2 : 0;
        return flags | MapBits(o, kEditFlags);
    }
    case DIALOGITEM_LISTVIEW:
        return MapBits(o, kListViewFlags);
    case DIALOGITEM_TREEVIEW:
        return MapBits(o, kTreeViewFlags);
    default:
        return 0;
    }
}

} // namespace qor
