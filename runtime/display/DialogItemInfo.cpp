/*
 * Answers what an item's kind and window class decide, from two tables: the class names below,
 * read by ordinal or searched by name, and the kind rows that GetDialogKindTraits gives. The item
 * functions look the row up from m_nKind on each call and keep no state. A kind without a row gets
 * a plain fallback result.
 */
#include "runtime/display/DialogItemInfo.h"

#include <array>

namespace qor {

namespace {

constexpr int kFirstClassOrdinal = 128;

// A name's position plus 128 is its ordinal, so the order is fixed: SysListView32 at 6 is 134,
// msctls_progress32 at 14 is 142.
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
    // The other common controls fall through: a trackbar, 140, answers 147.
    if ((ordinal >= DIALOGCLASS_BUTTON && ordinal <= DIALOGCLASS_COMBOBOX) || ordinal == DIALOGCLASS_LISTVIEW
        || ordinal == DIALOGCLASS_TREEVIEW || ordinal == DIALOGCLASS_PROGRESS)
        return ordinal;
    return DIALOGCLASS_OTHER;
}

int GetDialogTextLength(const std::optional<std::wstring>& text)
{
    if (!text)
        return 0;
    const int length = static_cast<int>(text->size());
    // One is taken off however many "&" there are: "&Save" counts 4, "A && B" 5.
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
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    // A row may leave style null, so both pointers are tested before the call.
    return traits && traits->style ? traits->style(info) : WS_CHILD_VISIBLE;
}

int GetDialogItemFlags(const SDialogItemInfo& info)
{
    const SDialogKindTraits* traits = GetDialogKindTraits(info.m_nKind);
    return traits && traits->flags ? traits->flags(info) : 0;
}

} // namespace qor
