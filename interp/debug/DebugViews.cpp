// The debugger's views filled into the TABLE items that the script's debugger object names:
// the variables of four scopes (iVar), the shell's items (iObj), the loaded code (iPrg) and
// the breakpoints (iBrk). Rows are sorted ascending without regard to case.
#include <algorithm>
#include <array>
#include <vector>

#include "base/number/SimpleEval.h"
#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

using Row = std::vector<std::wstring>;

// Describes one view: where its rows go, how they are sorted and which variable holds its
// selection. MakeViewRows sorts by keys and FillView uses the rest.
struct SViewRow {
    const wchar_t* title;
    const wchar_t* table; // the debugger object's variable that names the table
    std::array<int, 2> keys; // sort fields; -1: none
    const wchar_t* selection; // the debugger object's variable of the selected row
    int control; // the list of the debugger window that shows the table
};

// The index is the view number and must agree with the cases of MakeViewRows. Views 0 to 3 share
// iVar, its selection and its control, so filling one of them replaces the rows of another.
constexpr std::array<SViewRow, 8> kViews = { {
    { L"Local Macro Variables", L"iVar", { 0, -1 }, L"vVar", 7 },
    { L"Member Variables", L"iVar", { 0, -1 }, L"vVar", 7 },
    { L"Shell Variables", L"iVar", { 0, -1 }, L"vVar", 7 },
    { L"Global Variables", L"iVar", { 0, -1 }, L"vVar", 7 },
    { L"Shell Items", L"iObj", { 0, 2 }, L"vObj", 8 },
    { L"Loaded Source Codes", L"iPrg", { 0, 1 }, L"vPrg", 9 },
    { L"Break Points", L"iBrk", { 0, 2 }, L"vBrk", 10 },
    { L"Loaded Soundfiles", L"iSnd", { 0, -1 }, L"vSnd", 11 },
} };

constexpr int kStackControl = 5;
constexpr int kViewTitleControl = 6;

// The kind names of the items view, by kind from TABLE.
constexpr std::array<const wchar_t*, 11> kKindNames = { L"Table", L"File", L"Menu", L"Value", L"SPU",
    L"Display", L"Graph", L"Wave", L"Instance", L"DDEConv", L"IP" };

// The debugger's own objects, left out of the items view.
constexpr std::array<const wchar_t*, 9> kOwnTables
    = { L"iSrc", L"iStk", L"iExe", L"iVar", L"iObj", L"iPrg", L"iBrk", L"iSnd", L"iSrcSettings" };

// The prefix makes the scope visible in the name: a local x becomes #x, a member &x and a global
// @x, while shell variables stay bare.
void AddVariables(std::vector<Row>& rows, const CShellVar& vars, const wchar_t* prefix)
{
    vars.ForEach([&](std::wstring_view name, const std::wstring& value) {
        rows.push_back({ prefix + std::wstring(name), value });
    });
}

// Bits 0 to 3 stand for S, M, D and E in place, a clear bit leaving a dash: mask 5 gives S-D-. A
// mask of 0 gives an empty text and not four dashes.
std::wstring WatchLetters(int mask)
{
    if (mask == 0)
        return {};
    std::wstring letters = L"SMDE";
    for (int bit = 0; bit < 4; ++bit)
        if ((mask & (1 << bit)) == 0)
            letters[static_cast<std::size_t>(bit)] = L'-';
    return letters;
}

// Field text compared as a number when both are numbers, else without regard to case.
bool KeyLess(const std::wstring& a, const std::wstring& b)
{
    // As numbers 9 comes before 10, which as texts would stand the other way round.
    double x = 0;
    double y = 0;
    if (EvaluateDouble(a, x) && EvaluateDouble(b, y))
        return x < y;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t p, wchar_t q) { return LowerChar(p) < LowerChar(q); });
}

} // namespace

const wchar_t* CShellDebug::GetViewTitle(int view)
{
    return view >= 0 && view < static_cast<int>(kViews.size()) ? kViews[static_cast<std::size_t>(view)].title
                                                               : L"";
}

// Each view builds rows of its own shape, and the shared sort at the end uses the field numbers in
// kViews, so a changed cell order needs changed keys. The environment lock is taken just by the
// views that read the environment's lists or variables. An unknown view gives no rows.
std::vector<std::vector<std::wstring>> CShellDebug::MakeViewRows(int view) const
{
    std::vector<Row> rows;
    CMacroFrame* frame = m_shownFrame;
    CShellEnv& env = *m_shell.GetEnv();
    switch (view) { // NOLINT: each view reads its own source
    case 0:
        if (frame)
            AddVariables(rows, frame->GetVariables(), L"#");
        break;
    case 1:
        // Without a shown frame, or in one that has no instance, the view is empty.
        if (frame && frame->GetInstance())
            AddVariables(rows, frame->GetInstance()->GetMembers(), L"&");
        break;
    case 2:
        AddVariables(rows, m_shell.GetShellVariables(), L"");
        break;
    case 3: {
        const CriticalSectionLock hold(env.GetLock());
        AddVariables(rows, env.GetVariables(), L"@");
        break;
    }
    case 4:
        for (SIdNode* node = m_shell.NextItemOfKind(nullptr, ITEM_ANY); node;
             node = m_shell.NextItemOfKind(node, ITEM_ANY)) {
            const std::wstring name(node->Name());
            const int kind = ItemKindOf(node->value);
            if (kind == ITEM_NUMBER || IsOwnObject(name))
                continue;
            // The cells are name, watch letters, kind and description. Kind and description stay
            // empty for a kind beyond the name table, yet the row is listed.
            Row row { name, WatchLetters(GetWatchMask(name)), L"", L"" };
            if (kind >= ITEM_TABLE && kind < ITEM_TABLE + static_cast<int>(kKindNames.size())) {
                row[2] = kKindNames[static_cast<std::size_t>(kind - ITEM_TABLE)];
                m_shell.DescribeItem(*node, row[3]);
            }
            rows.push_back(std::move(row));
        }
        break;
    case 5: {
        const CriticalSectionLock hold(env.GetLock());
        for (int list : { CODELIST_MACROS, CODELIST_SPUS }) {
            const CIdList* codes = env.GetCodeList(list);
            for (const SIdNode* node = codes ? codes->GetHead() : nullptr; node; node = node->next) {
                const auto* code = static_cast<const CCodeItem*>(node->data);
                const auto* macro = dynamic_cast<const CMacroCode*>(code);
                const wchar_t* kind
                    = list == CODELIST_SPUS ? L"SPU" : (macro && macro->IsClass() ? L"Class" : L"Macro");
                rows.push_back({ std::wstring(node->Name()), kind,
                    code && code->GetSourceFile() ? code->GetSourceFile()->GetName() : std::wstring() });
            }
        }
        break;
    }
    case 6:
        for (const SBreakpoint& b : CDebugBreakpoints::Instance().Snapshot())
            rows.push_back(
                { FormatW(L"%d", b.Line() + 1), b.State() == kBreakpointActive ? L"ON" : L"off", b.path });
        break;
    case 7: {
        // The sound library describes its files.
        const CriticalSectionLock hold(env.GetLock());
        rows = env.GetListRows(CODELIST_SOUNDFILES);
        break;
    }
    default:
        break;
    }
    // The clamp keeps the index valid for a view the switch does not know, whose rows are empty
    // anyway.
    const std::array<int, 2> keys = kViews[static_cast<std::size_t>(std::clamp(view, 0, 7))].keys;
    // The second key decides only when neither row is less by the first, and rows equal in both
    // keep the order in which they were collected. For breakpoints that means by line number, then
    // by path.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        for (int key : keys) {
            if (key < 0 || static_cast<std::size_t>(key) >= a.size())
                continue;
            const std::wstring& x = a[static_cast<std::size_t>(key)];
            const std::wstring& y = b[static_cast<std::size_t>(key)];
            if (KeyLess(x, y))
                return true;
            if (KeyLess(y, x))
                return false;
        }
        return false;
    });
    return rows;
}

// The script names the debugger's objects through variables, so the names are looked up at each
// call instead of being fixed; iDebugObject is the one fixed name.
bool CShellDebug::IsOwnObject(const std::wstring& name) const
{
    if (EqualIdNames(name, L"iDebugObject"))
        return true;
    for (const wchar_t* variable : { L"iDlg", L"jDlg" })
        if (EqualIdNames(name, GetDialogVariable(variable)))
            return true;
    for (const wchar_t* variable : kOwnTables)
        if (EqualIdNames(name, GetDialogVariable(variable)))
            return true;
    return false;
}

// A tab fills up to the next multiple of 4 and adds at least one blank: after ab it becomes 2
// blanks, after abcd 4. Inside single quotes tabs are kept as they are; the quote state starts
// afresh with every line passed in.
std::wstring ExpandSourceTabs(std::wstring_view line)
{
    std::wstring text;
    bool quoted = false;
    for (const wchar_t c : line) {
        if (c == L'\'')
            quoted = !quoted;
        if (c == L'\t' && !quoted) {
            do
                text += L' ';
            while (text.size() % 4 != 0);
        } else {
            text += c;
        }
    }
    return text;
}

namespace {

// Replaces the rows of the TABLE item that a debugger object variable names; each row's
// cells go into fields 0, 1, ... and tagged says which rows get their tag.
int WriteRows(CShell& shell, const std::wstring& tableName, const std::vector<Row>& rows,
    const std::vector<bool>* tagged = nullptr)
{
    auto* item = FindItem<CShellTable>(shell, tableName);
    if (!item)
        return 0;
    CShellTable& table = *item;
    const CShellTableLock lock(table);
    EmptyTable(table);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int entry = 0;
        if (!table.AppendEntries(&entry, 1))
            break;
        // Cells beyond the table's fields are dropped, so a script may give its table fewer
        // columns than the row has.
        for (std::size_t field = 0;
             field < rows[r].size() && static_cast<int>(field) < table.GetNumFields(false); ++field)
            table.SetCell(entry, static_cast<int>(field), rows[r][field]);
        if (tagged && r < tagged->size() && (*tagged)[r])
            table.SetTag(entry, 1);
    }
    return table.GetNumEntries();
}

} // namespace

int CShellDebug::FillStackView()
{
    const CriticalSectionLock hold(m_lock);
    std::vector<Row> rows;
    // The walk starts at the current frame, so row 0 is the innermost one and the selection reset
    // to 0 below points at it. Lines are shown from 1.
    for (const CMacroFrame* frame = m_shell.GetCurrentFrame(); frame; frame = frame->GetPrevious())
        rows.push_back({ FormatW(L"%s (%d)", FrameMacroName(frame).c_str(), frame->GetCurrentLine() + 1) });
    SetDialogVariableInt(L"vStk", 0);
    const int count = WriteRows(m_shell, GetDialogVariable(L"iStk"), rows);
    if (m_frontEnd)
        m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, kStackControl);
    return count;
}

int CShellDebug::FillView(int view)
{
    const CriticalSectionLock hold(m_lock);
    if (view < 0 || view >= static_cast<int>(kViews.size()))
        return 0;
    // Gives the number of rows in the table rather than of rows made, so the selection is tested
    // against what the list holds.
    const int count = WriteRows(
        m_shell, GetDialogVariable(kViews[static_cast<std::size_t>(view)].table), MakeViewRows(view));
    // The list of the view: a selection that is no row of it becomes 0; the title names the
    // view and its row count.
    const SViewRow& row = kViews[static_cast<std::size_t>(view)];
    const int control = row.control;
    const wchar_t* selection = row.selection;
    int selected = 0;
    // A text that is no integer counts as invalid too. If 7 was selected and the view now has 5
    // rows, the selection returns to 0.
    if (!EvaluateInteger(GetDialogVariable(selection), selected) || selected < 0 || selected >= count)
        SetDialogVariableInt(selection, 0);
    if (m_frontEnd) {
        m_frontEnd->SetControlText(*this, kViewTitleControl, FormatW(L"%s (%d)", GetViewTitle(view), count));
        m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, control);
    }
    return count;
}

} // namespace qor
