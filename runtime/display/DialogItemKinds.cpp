// One row per dialog item kind: keyword, template item, defaults, the option letters the kind
// reads, its template style and the flags of its control.
#include "runtime/display/DialogItemKinds.h"

#include <span>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr std::uint32_t kClientEdge = 0x200;
constexpr std::uint32_t kTransparent = 0x20;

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

// The letters of an F value: empty sets all five.
std::uint32_t ReadFieldLetters(std::wstring_view value)
{
    if (value.empty())
        return 0x3E0000;
    std::uint32_t bits = 0;
    for (const wchar_t ch : value) {
        switch (ch) {
        case L'P':
            bits |= 0x20000;
            break;
        case L'C':
            bits |= 0x200000;
            break;
        case L'F':
            bits |= 0x40000;
            break;
        case L'A':
            bits |= 0x80000;
            break;
        case L'S':
            bits |= 0x100000;
            break;
        default:
            break;
        }
    }
    return bits;
}

// ---- STATIC ---------------------------------------------------------------------------------

int StaticOptions(const SDialogOptionCall& k)
{
    if (k.Has(L"Vv"))
        k.info.m_placement |= DIALOGPLACE_VCENTER;
    k.Set(L"Ss", DIALOGOPT_STATIC_NUMBER);
    return 0;
}

std::uint32_t StaticStyle(const SDialogItemInfo& info)
{
    std::uint32_t style = 0x50000180;
    if (info.m_placement & DIALOGPLACE_CENTER)
        style |= 0x1;
    else if (info.m_placement & DIALOGPLACE_RIGHT)
        style |= 0x2;
    return style;
}

int StaticFlags(const SDialogItemInfo& info)
{
    return ((info.m_options & DIALOGOPT_STATIC_NUMBER) ? 1 : 0)
        | ((info.m_placement & DIALOGPLACE_VCENTER) ? 2 : 0);
}

// ---- BUTTON, CHECKBOX, GROUPBOX, RADIOBUTTON ------------------------------------------------

int ButtonOptions(const SDialogOptionCall& k)
{
    k.Set(L"Dd", DIALOGOPT_DEFAULT_BUTTON);
    return 0;
}

std::uint32_t ButtonStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_DEFAULT_BUTTON) ? 0x50010001 : 0x50010000;
}

int CheckBoxOptions(const SDialogOptionCall& k)
{
    k.Set(L"3", DIALOGOPT_THREE_STATE);
    return 0;
}

std::uint32_t CheckBoxStyle(const SDialogItemInfo& info)
{
    std::uint32_t style = info.m_placement == DIALOGPLACE_RIGHT ? 0x50010103 : 0x50010223;
    if (info.m_options & DIALOGOPT_THREE_STATE)
        style = (style & ~0xFu) | 0x6;
    return style;
}

// The text and room for the check mark.
int CheckBoxWidth(int length)
{
    return length + (length < 7 ? 3 : 2);
}

// Words 14 and 15 of a group box: the first and last item enclosed.
int GroupBoxOptions(const SDialogOptionCall& c)
{
    if (!c.HasWord(14) || c.Word(14) == L"*")
        return 0;
    int first = 0;
    if (!EvaluateInteger(c.Word(14), first) || first < 0)
        return kBadArgument1;
    int last = 0;
    if (!c.HasWord(15) || !EvaluateInteger(c.Word(15), last) || last < first)
        return kBadArgument2;
    c.info.m_nGroupFirst = first;
    c.info.m_nGroupLast = last;
    return 0;
}

std::uint32_t GroupBoxStyle(const SDialogItemInfo&)
{
    return 0x50000007;
}

std::uint32_t RadioButtonStyle(const SDialogItemInfo& info)
{
    return info.m_pVariable ? 0x50030009 : 0x50000009;
}

// ---- EDIT -----------------------------------------------------------------------------------

int EditOptions(const SDialogOptionCall& k)
{
    if (k.Has(L"Ii")) {
        k.info.m_options |= DIALOGOPT_INTEGER;
    } else if (const tARGV_EX* n = k.Option(L"Nn")) {
        k.info.m_options |= DIALOGOPT_NUMBER;
        if (!n->text.empty()) {
            int decimals = 0;
            if (!EvaluateInteger(n->text, decimals) || decimals < 0)
                return kBadOptionArgument;
            k.info.m_nNumber = decimals;
        }
    }
    k.Set(L"Mm", DIALOGOPT_MULTILINE);
    k.Set(L"Pp", DIALOGOPT_PASSWORD);
    k.Set(L"Kk", DIALOGOPT_EXTENDED);
    if (const tARGV_EX* f = k.Option(L"Ff"))
        k.info.m_options |= ReadFieldLetters(f->text);
    if (const tARGV_EX* x = k.Option(L"Xx")) {
        if (x->text.find(L'T') != std::wstring::npos)
            k.info.m_options |= 0x800000;
        if (x->text.find(L'L') != std::wstring::npos)
            k.info.m_options |= 0x400000;
    }
    return 0;
}

std::uint32_t EditStyle(const SDialogItemInfo& info)
{
    std::uint32_t style = (info.m_options & DIALOGOPT_MULTILINE) ? 0x50011004 : 0x50010080;
    if (info.m_options & DIALOGOPT_PASSWORD)
        style |= 0x20;
    return style;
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

int EditFlags(const SDialogItemInfo& info)
{
    const std::uint32_t o = info.m_options;
    const int flags = (o & DIALOGOPT_INTEGER) ? 1 : (o & DIALOGOPT_NUMBER) ? 2 : 0;
    return flags | MapBits(o, kEditFlags);
}

// ---- COMBOBOX, LISTBOX ----------------------------------------------------------------------

int ComboBoxOptions(const SDialogOptionCall& k)
{
    if (k.Has(L"TtXx")) {
        k.info.m_options |= DIALOGOPT_TABLE_SOURCE;
        if (!FindItem<CShellTable>(k.host, *k.info.m_pSource))
            return kBadArgument10;
    }
    if (k.Has(L"Ii"))
        k.info.m_options |= DIALOGOPT_INTEGER;
    else
        k.Set(L"Nn", DIALOGOPT_NUMBER);
    k.Set(L"Ee", DIALOGOPT_EDITABLE);
    if (const tARGV_EX* d = k.Option(L"Dd")) {
        if (d->text.empty())
            return kEmptyOptionArgument;
        if (d->text.size() > 1)
            return kOneCharacterOption;
        k.info.m_delimiter = d->text[0];
    }
    return 0;
}

std::uint32_t ComboBoxStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_EDITABLE) ? 0x50210042 : 0x50210003;
}

int ListBoxOptions(const SDialogOptionCall& k)
{
    k.Set(L"TtXx", DIALOGOPT_TABLE_SOURCE);
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    return 0;
}

std::uint32_t ListBoxStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_EXTENDED) ? 0x50310D01 : 0x50310501;
}

// ---- SLIDER, PROGRESS, SPIN -----------------------------------------------------------------

int SliderOptions(const SDialogOptionCall& k)
{
    k.info.m_options |= k.Has(L"Vv") ? DIALOGOPT_VERTICAL : DIALOGOPT_HORIZONTAL;
    k.Set(L"2", DIALOGOPT_SELECTION_RANGE);
    if (const tARGV_EX* s = k.Option(L"Ss")) {
        if (s->text.empty())
            return kEmptyOptionArgument;
        static constexpr std::uint32_t kTicks[] = { 1, 2, 1, 2, 3, 0 };
        const int side
            = qor::FindKeyword(s->text, { L"Left", L"Right", L"Above", L"Below", L"Both", L"None" }, 0);
        if (side < 0)
            return kBadOptionValue;
        k.info.m_options |= kTicks[side];
    }
    return 0;
}

std::uint32_t SliderStyle(const SDialogItemInfo& info)
{
    const std::uint32_t options = info.m_options;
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

int ProgressOptions(const SDialogOptionCall& k)
{
    k.info.m_options |= k.Has(L"Vv") ? DIALOGOPT_VERTICAL : DIALOGOPT_HORIZONTAL;
    k.Set(L"Ss", DIALOGOPT_SMOOTH);
    return 0;
}

std::uint32_t ProgressStyle(const SDialogItemInfo& info)
{
    std::uint32_t style = WS_CHILD_VISIBLE;
    if (info.m_options & DIALOGOPT_VERTICAL)
        style |= 0x4;
    if (info.m_options & DIALOGOPT_SMOOTH)
        style |= 0x1;
    return style;
}

int SpinOptions(const SDialogOptionCall& k)
{
    k.info.m_options |= k.Has(L"Hh") ? DIALOGOPT_HORIZONTAL : DIALOGOPT_VERTICAL;
    return 0;
}

std::uint32_t SpinStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_HORIZONTAL) ? 0x50000040 : WS_CHILD_VISIBLE;
}

// ---- LISTVIEW, TREEVIEW ---------------------------------------------------------------------

int ListViewOptions(const SDialogOptionCall& k)
{
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    k.Set(L"Hh", 0x40);
    k.Set(L"Ss", 0xC0);
    k.Set(L"Gg", 0x100);
    k.Set(L"Jj", 0x200);
    k.Set(L"Cc", 0x400);
    k.Set(L"Ee", DIALOGOPT_EDITABLE);
    k.info.m_options |= DIALOGOPT_TABLE_SOURCE;
    if (const tARGV_EX* f = k.Option(L"Ff"))
        k.info.m_options |= ReadFieldLetters(f->text);
    return 0;
}

std::uint32_t ListViewStyle(const SDialogItemInfo& info)
{
    const std::uint32_t options = info.m_options;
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

int ListViewFlags(const SDialogItemInfo& info)
{
    return MapBits(info.m_options, kListViewFlags);
}

int TreeViewOptions(const SDialogOptionCall& k)
{
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    k.Set(L"Ee", DIALOGOPT_TABLE_SOURCE);
    k.Set(L"Vv", DIALOGOPT_SMOOTH);
    return 0;
}

std::uint32_t TreeViewStyle(const SDialogItemInfo&)
{
    return 0x50010027;
}

constexpr SBitMap kTreeViewFlags[] = {
    { 0x10000, 0x1 },
    { 0x8000, 0x2 },
    { 0x4000, 0x4 },
};

int TreeViewFlags(const SDialogItemInfo& info)
{
    return MapBits(info.m_options, kTreeViewFlags);
}

// ---- the rows, by kind number ---------------------------------------------------------------

constexpr std::array<SDialogKindTraits, kDialogItemKindCount> kRows = { {
    { .keyword = L"STATIC",
        .classOrdinal = DIALOGCLASS_STATIC,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = StaticOptions,
        .style = StaticStyle,
        .flags = StaticFlags },
    { .keyword = L"BUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = ButtonOptions,
        .style = ButtonStyle },
    { .keyword = L"CHECKBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = CheckBoxOptions,
        .style = CheckBoxStyle,
        .textWidth = CheckBoxWidth },
    { .keyword = L"EDIT",
        .classOrdinal = DIALOGCLASS_EDIT,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = EditOptions,
        .style = EditStyle,
        .flags = EditFlags },
    { .keyword = L"COMBOBOX",
        .classOrdinal = DIALOGCLASS_COMBOBOX,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ComboBoxOptions,
        .style = ComboBoxStyle },
    { .keyword = L"LISTBOX",
        .classOrdinal = DIALOGCLASS_LISTBOX,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ListBoxOptions,
        .style = ListBoxStyle },
    { .keyword = L"SLIDER",
        .classOrdinal = DIALOGCLASS_TRACKBAR,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = SliderOptions,
        .style = SliderStyle },
    { .keyword = L"PROGRESS",
        .classOrdinal = DIALOGCLASS_PROGRESS,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = ProgressOptions,
        .style = ProgressStyle },
    { .keyword = L"SPIN",
        .classOrdinal = DIALOGCLASS_UPDOWN,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = SpinOptions,
        .style = SpinStyle },
    { .keyword = L"GROUPBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = kTransparent,
        .defaultWidth = 1,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = GroupBoxOptions,
        .style = GroupBoxStyle,
        .enclosesGroup = true },
    { .keyword = L"RADIOBUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_NONE,
        .style = RadioButtonStyle },
    { .keyword = L"LISTVIEW",
        .classOrdinal = DIALOGCLASS_LISTVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ListViewOptions,
        .style = ListViewStyle,
        .flags = ListViewFlags },
    { .keyword = L"TREEVIEW",
        .classOrdinal = DIALOGCLASS_TREEVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 10,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = TreeViewOptions,
        .style = TreeViewStyle,
        .flags = TreeViewFlags },
} };

std::array<const wchar_t*, kDialogItemKindCount + 1> KeywordsOf(std::span<const SDialogKindTraits> rows)
{
    std::array<const wchar_t*, kDialogItemKindCount + 1> keywords {};
    for (std::size_t i = 0; i < rows.size(); ++i)
        keywords[i] = rows[i].keyword;
    return keywords;
}

} // namespace

std::wstring_view SDialogOptionCall::Word(int k) const
{
    return HasWord(k) ? std::wstring_view(words[static_cast<std::size_t>(k - 1)].text) : std::wstring_view();
}

CDialogItemKindRegistry::CDialogItemKindRegistry()
    : m_keywords(KeywordsOf(kRows))
    , m_table(m_keywords.data())
{
}

const SDialogKindTraits* CDialogItemKindRegistry::Find(int kind) const
{
    if (kind < 0 || kind >= kDialogItemKindCount)
        return nullptr;
    return &kRows[static_cast<std::size_t>(kind)];
}

int CDialogItemKindRegistry::FindKeyword(std::wstring_view word) const
{
    return m_table.Find(word);
}

std::span<const SDialogKindTraits> CDialogItemKindRegistry::Rows() const
{
    return kRows;
}

bool CDialogItemKindRegistry::SetMaker(int kind, const SDialogControlMaker* maker)
{
    if (!Find(kind) || !maker)
        return false;
    const SDialogControlMaker* none = nullptr;
    return m_makers[static_cast<std::size_t>(kind)].compare_exchange_strong(none, maker);
}

const SDialogControlMaker* CDialogItemKindRegistry::GetMaker(int kind) const
{
    if (!Find(kind))
        return nullptr;
    return m_makers[static_cast<std::size_t>(kind)].load(std::memory_order_acquire);
}

CDialogItemKindRegistry& DialogItemKindRegistry()
{
    static CDialogItemKindRegistry registry;
    return registry;
}

const SDialogKindTraits* GetDialogKindTraits(int kind)
{
    return DialogItemKindRegistry().Find(kind);
}

} // namespace qor
