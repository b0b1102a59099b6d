// NEW DISPLAY and NEW GRAPH: the checks in their order, the start of the display window
// through the display service with its first layout, and the graph made in a cell.
#include <array>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// The first character of an option's value; 0 for an option without a value.
wchar_t FirstCharacter(const tARGV_EX& option)
{
    return option.text.empty() ? L'\0' : option.text.front();
}

// Frame kind by S= (none or F: normal, D: dialog, M: dialog without title, P: pop-up), plus
// J (joystick) and R (takes dropped files); false for another S= value.
bool ReadDisplayFlags(const SItemNewCall& c, int& flags)
{
    flags = 0;
    if (const tARGV_EX* style = FindOption(c.optv, L"sS")) {
        switch (FirstCharacter(*style)) {
        case L'\0':
        case L'F':
        case L'f':
            break;
        case L'D':
        case L'd':
            flags = 1;
            break;
        case L'M':
        case L'm':
            flags = 2;
            break;
        case L'P':
        case L'p':
            flags = 4;
            break;
        default:
            return false;
        }
    }
    if (c.Has(L"jJ"))
        flags |= 0x10;
    if (c.Has(L"rR"))
        flags |= 0x40;
    return true;
}

// Dialog placement by D= (none or B: below, A: above, L: left, R: right), floating with F;
// 0 without D. False for another D= value.
bool ReadDialogStyle(const SItemNewCall& c, int& style)
{
    style = 0;
    const tARGV_EX* docking = FindOption(c.optv, L"dD");
    if (!docking)
        return true;
    switch (FirstCharacter(*docking)) {
    case L'\0':
    case L'B':
    case L'b':
        style = 0x11;
        break;
    case L'A':
    case L'a':
        style = 0x01;
        break;
    case L'L':
    case L'l':
        style = 0x21;
        break;
    case L'R':
    case L'r':
        style = 0x41;
        break;
    default:
        return false;
    }
    if (c.Has(L"fF"))
        style += 2;
    return true;
}

// The owner of O=name: a DISPLAY item, or the display of a MENU (dialog) item; null for none.
CSPDisplay* FindParentDisplay(const SItemNewCall& c)
{
    const tARGV_EX* owner = FindOption(c.optv, L"oO");
    if (!owner || owner->text.empty())
        return nullptr;
    if (auto* display = FindItem<CSPDisplay>(c.host, owner->text))
        return display;
    const auto* dialog = FindItem<CSPDialog>(c.host, owner->text);
    return dialog ? dialog->GetDisplay() : nullptr;
}

// The display whose item could not be registered: it forgets the shell and ends.
void DiscardDisplay(CItemObject* window)
{
    auto* display = static_cast<CSPDisplay*>(window);
    display->SetShell(nullptr);
    if (CDisplayService* service = CDisplayService::Instance())
        service->EndDisplay(display);
}

// n cells, cell i ending at (i + 1) / n in single precision, the two-column ones split in
// the middle.
void SetFirstLayout(CSPDisplay* display, std::span<const int> columns)
{
    CShellDisplay proxy(display);
    SDisplayLayout* layout = proxy.ChangeLayout();
    if (!layout)
        return;
    const int rows = static_cast<int>(columns.size());
    layout->m_nCells = rows;
    for (int i = 0; i < rows; ++i) {
        SLayoutCell& cell = layout->m_cells[static_cast<std::size_t>(i)];
        cell.m_dEnd = static_cast<float>(static_cast<float>(i + 1) / static_cast<float>(rows));
        if (columns[static_cast<std::size_t>(i)] == 2) {
            cell.m_nKind = LAYOUTCELL_PAIR;
            cell.m_dSplit = 0.5;
        }
    }
}

// N with O: 5, N alone: 4, O alone: 1; B=off adds 8, C=off adds 2. False for a B= or C=
// value that is no prefix of On or Off.
bool ReadGraphFlags(const SItemNewCall& c, int& flags)
{
    constexpr int kOff = 0;
    const bool n = c.Has(L"nN");
    const bool o = c.Has(L"oO");
    flags = n ? (o ? 5 : 4) : (o ? 1 : 0);
    const std::array<std::pair<const wchar_t*, int>, 2> switches = { { { L"bB", 8 }, { L"cC", 2 } } };
    for (const auto& [letters, bit] : switches) {
        const tARGV_EX* option = FindOption(c.optv, letters);
        if (!option)
            continue;
        const int value = GetKeywordTable(KeywordTableId::OnOff).Find(option->text);
        if (value < 0)
            return false;
        if (value == kOff)
            flags += bit;
    }
    return true;
}

} // namespace

SItemMade NewDisplayItem(const SItemNewCall& c)
{
    if (c.argc() < 4)
        return { nullptr, kTooFewArguments };
    int rows = 0;
    if (!ReadInteger(c.Arg(4), rows) || rows < 0 || rows > kMaxLayoutCells)
        return { nullptr, kBadArgument4 };
    std::array<int, kMaxLayoutCells> columns {};
    for (int i = 0; i < rows; ++i) {
        int count = 1;
        if (5 + i <= c.argc() && (!ReadInteger(c.Arg(5 + i), count) || count < 1 || count > 2))
            return { nullptr, kBadArgument5 + i };
        columns[static_cast<std::size_t>(i)] = count;
    }
    if (rows == 0 && !c.Has(L"dD"))
        return { nullptr, kNoRows };
    SDisplayStartParams params;
    params.name = std::wstring(c.Arg(2));
    params.title = std::wstring(c.Arg(3));
    if (!ReadDisplayFlags(c, params.flags) || !ReadDialogStyle(c, params.dialogStyle))
        return { nullptr, kInvalidOption };
    if (const tARGV_EX* kind = FindOption(c.optv, L"iI")) {
        const int index = GetKeywordTable(KeywordTableId::DisplayTemplates).FindOrIndex(kind->text, 0, true);
        params.kind = index < 0 ? 0 : index;
    }
    params.parent = FindParentDisplay(c);
    params.modal = params.parent && c.Has(L"mM");

    CDisplayService* service = CDisplayService::Instance();
    CSPDisplay* display = service ? service->StartDisplay(params, c.host.GetOwnerShell()) : nullptr;
    if (!display)
        return { nullptr, kNoDisplayThread };
    SetFirstLayout(display, std::span<const int>(columns.data(), static_cast<std::size_t>(rows)));
    return { .object = display, .discard = &DiscardDisplay };
}

SItemMade NewGraphItem(const SItemNewCall& c)
{
    if (c.argc() < 4)
        return { nullptr, kTooFewArguments };
    int inputs = 0;
    if (!ReadInteger(c.Arg(3), inputs) || inputs < 1)
        return { nullptr, kBadInputCount };
    auto* display = FindItem<CSPDisplay>(c.host, c.Arg(4));
    const SDisplaySnapshot snapshot = display ? display->GetSnapshot() : SDisplaySnapshot {};
    if (!snapshot.hasWindow)
        return { nullptr, kBadArgument4 };
    int row = 0;
    if (c.argc() >= 5 && !ReadInteger(c.Arg(5), row))
        return { nullptr, kBadArgument5 };
    int column = 0;
    if (c.argc() >= 6 && !ReadInteger(c.Arg(6), column))
        return { nullptr, kBadArgument6 };
    if (row < 0 || row >= snapshot.layout.m_nCells || row >= kMaxLayoutCells)
        return { nullptr, kBadDisplayRow };
    // A single cell has the place 0, a pair the places 0 and 1.
    const bool pair = snapshot.layout.m_cells[static_cast<std::size_t>(row)].m_nKind == LAYOUTCELL_PAIR;
    if (column < 0 || column > (pair ? 1 : 0))
        return { nullptr, kBadDisplayColumn };
    int flags = 0;
    if (!ReadGraphFlags(c, flags))
        return { nullptr, kInvalidOption };
    CGraphWindow* graph
        = CShellDisplay(display).CreateGraph(inputs, c.Has(L"sS") ? 1 : 0, row, column, flags);
    if (!graph)
        return { nullptr, c.Soft(kNoObject) };
    return { .object = graph };
}

} // namespace qor
