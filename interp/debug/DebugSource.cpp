// The debugger's source view: the listing of the shown source in iSrc with the breakpoint and
// line-number tables and the rows of iSrcSettings that the code editor reads (showLine,
// currentLine), the sections (iSec) and labels (iLab) of the shown source, and the moving of
// breakpoints off lines without code when sources load and unload.
//
// The shown source is a loaded source file; it is checked against the loaded sources under
// the environment lock before any use, since UNLOAD (or a LOAD over it) deletes it. The
// script's tables and the window are written outside the environment lock.
#include <algorithm>
#include <array>
#include <cwchar>
#include <map>
#include <vector>

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

constexpr int kSourceControl = 1;
constexpr int kSectionsControl = 13;
constexpr int kLabelsControl = 14;
constexpr int kCommandShowCode = 9;
constexpr int kCommandShowBreakpoint = 64;

// The access prefixes of members, by access 1, 2, 3.
constexpr std::array<const wchar_t*, 3> kAccessPrefixes = { L"public_", L"protected_", L"private_" };

// The kind word of a MACRO or CLASS row of iSec with its blank, and that of an SPU row.
constexpr std::size_t kKindWordLength = 6;
constexpr std::wstring_view kSpuWord = L"SPU";

// The lines are copied into strings, so the caller may go on using them after it has left the
// environment lock and the source is deleted. A source without raw lines gives an empty list.
std::vector<std::wstring> SourceLines(const CSourceFile& source)
{
    std::vector<std::wstring> lines;
    if (const CIdList* raw = source.GetRawLines())
        for (const SIdNode* node = raw->GetHead(); node; node = node->next)
            lines.emplace_back(node->Name());
    return lines;
}

// Replaces a table's entries with one entry per text (field 0); the entries written.
int WriteColumn(CShellTable* table, const std::vector<std::wstring>& texts)
{
    if (!table)
        return 0;
    const CShellTableLock lock(*table);
    EmptyTable(*table);
    int written = 0;
    for (const std::wstring& text : texts) {
        int entry = 0;
        if (!table->AppendEntries(&entry, 1))
            break;
        table->SetCell(entry, 0, text);
        ++written;
    }
    return written;
}

// The breakpoint states of a source by 0-based line.
std::map<int, std::uint32_t> BreakpointStates(const std::wstring& path)
{
    // Paths must match exactly, case included. States of several breakpoints on one line are
    // merged with OR, so states 1 and 2 would give 3, and lines without a breakpoint have no key.
    std::map<int, std::uint32_t> states;
    for (const SBreakpoint& b : CDebugBreakpoints::Instance().Snapshot())
        if (b.State() != 0 && b.path == path)
            states[b.Line()] |= b.State();
    return states;
}

// The first code item of the loaded source at path that has lines; null when none.
const CCodeItem* FirstCodeOf(const std::wstring& path)
{
    // The walk and the returned pointer rely on the environment lock, which the caller has to
    // hold. An entry of the right path but without raw lines, or whose first code node has no
    // data, is passed over and the search goes on.
    for (const SIdNode* node = SourceFileList().GetFiles().GetHead(); node; node = node->next) {
        const auto* source = static_cast<const CSourceFile*>(node->data);
        if (source->GetFullPath() != path || !source->GetRawLines())
            continue;
        const SIdNode* code = source->GetCodeItems().GetHead();
        if (code && code->data)
            return static_cast<const CCodeItem*>(code->data);
    }
    return nullptr;
}

} // namespace

// ---- Source settings ---------------------------------------------------------------------

std::wstring CShellDebug::ReadSourceSetting(const wchar_t* key) const
{
    // Fields are located by name, so their order in the table does not matter. A missing table,
    // field or row yields an empty string, which callers then pass on as a table name to look up.
    auto* table = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iSrcSettings"));
    if (!table)
        return {};
    const CShellTableLock lock(*table);
    const int keyField = table->FindField(L"parameter");
    const int valueField = table->FindField(L"string");
    if (keyField < 0 || valueField < 0)
        return {};
    for (int entry = -1; table->NextEntry(entry);) {
        std::wstring text;
        if (table->GetText(entry, keyField, text) && MatchWildcard(key, text, false)) {
            table->GetText(entry, valueField, text);
            return text;
        }
    }
    return {};
}

void CShellDebug::WriteSourceSetting(const wchar_t* key, int value)
{
    auto* table = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iSrcSettings"));
    if (!table)
        return;
    const CShellTableLock lock(*table);
    const int keyField = table->FindField(L"parameter");
    const int valueField = table->FindField(L"string");
    if (keyField < 0 || valueField < 0)
        return;
    // Just an existing row is changed: a key that has no row in the table is dropped without
    // adding one.
    for (int entry = -1; table->NextEntry(entry);) {
        std::wstring text;
        if (table->GetText(entry, keyField, text) && MatchWildcard(key, text, false)) {
            table->SetCell(entry, valueField, FormatW(L"%d", value));
            table->SetTag(entry, 1);
            return;
        }
    }
}

// ---- The shown source --------------------------------------------------------------------

const CSourceFile* CShellDebug::GetShownSource() const
{
    // m_lock is taken before the environment lock, as in the other methods here that hold both;
    // the reverse order could deadlock with them.
    const CriticalSectionLock hold(m_lock);
    CShellEnv& env = *m_shell.GetEnv();
    const CriticalSectionLock envHold(env.GetLock());
    // Contains is asked with the pointer alone, before anything is read through it, since the
    // object may already be deleted.
    return m_shownSource && SourceFileList().Contains(m_shownSource) ? m_shownSource : nullptr;
}

void CShellDebug::ShowSource(bool reload)
{
    // Without reload only the showLine row is written and the control redrawn; with it the
    // listing, the breakpoint marks, the line numbers and the title are made anew. Callers such as
    // ShowCodeItem already hold m_lock when this takes it again, so it must allow nested locking
    // by one thread.
    const CriticalSectionLock hold(m_lock);
    std::wstring path;
    std::wstring fullPath;
    std::vector<std::wstring> lines;
    {
        // Name, path and lines are copied out within this block, because the tables below are
        // written after the environment lock is released, when the source may go away.
        CShellEnv& env = *m_shell.GetEnv();
        const CriticalSectionLock envHold(env.GetLock());
        if (m_shownSource && !SourceFileList().Contains(m_shownSource))
            m_shownSource = nullptr;
        if (m_shownSource) {
            path = m_shownSource->GetName();
            fullPath = m_shownSource->GetFullPath();
            if (reload)
                lines = SourceLines(*m_shownSource);
        }
    }
    // With no shown source the lines are empty, so a reload clears the listing and both columns
    // before the method returns for the empty path.
    if (reload) {
        const std::map<int, std::uint32_t> states = BreakpointStates(fullPath);
        const auto stateAt = [&](int line) {
            const auto at = states.find(line);
            return at == states.end() ? 0u : at->second;
        };
        // Counts the rows that were really appended. The marks and numbers run up to it, so
        // neither column is given more rows than the listing has; without an iSrc table it stays 0
        // and both columns end up empty.
        int listed = 0;
        if (auto* source = FindItem<CShellTable>(m_shell, GetDialogVariable(L"iSrc"))) {
            const CShellTableLock lock(*source);
            EmptyTable(*source);
            for (const std::wstring& line : lines) {
                int entry = 0;
                if (!source->AppendEntries(&entry, 1))
                    break;
                source->SetCell(entry, 0, ExpandSourceTabs(line));
                source->SetTag(entry, (stateAt(listed) & kBreakpointBreaks) != 0 ? 1 : 0);
                ++listed;
            }
        }
        std::vector<std::wstring> marks;
        std::vector<std::wstring> numbers;
        for (int line = 0; line < listed; ++line) {
            marks.push_back(FormatW(L"%d", static_cast<int>(stateAt(line))));
            // Every line node of a loaded source numbers its physical line in order, so the
            // number shown is the 1-based row.
            numbers.push_back(FormatW(L"%d", line + 1));
        }
        WriteColumn(FindItem<CShellTable>(m_shell, ReadSourceSetting(L"breakpointTable")), marks);
        WriteColumn(FindItem<CShellTable>(m_shell, ReadSourceSetting(L"lineNumberTable")), numbers);
    }
    if (path.empty())
        return;
    WriteSourceSetting(L"showLine", m_shownLine);
    if (!m_frontEnd)
        return;
    m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, kSourceControl);
    if (reload)
        m_frontEnd->SetWindowTitle(
            *this, FormatW(L"Debug %s  (%s)", path.c_str(), GetDialogVariable(L"strHelp").c_str()));
}

void CShellDebug::ShowCurrentLine(int line)
{
    const CriticalSectionLock hold(m_lock);
    // Writes the row without a redraw; ShowFrameSource therefore calls this before ShowCodeItem,
    // whose redraw can then show it.
    WriteSourceSetting(L"currentLine", line);
}

void CShellDebug::ShowCodeItem(const CCodeItem* code, int line)
{
    const CriticalSectionLock hold(m_lock);
    if (!code)
        return;
    bool reload = false;
    {
        CShellEnv& env = *m_shell.GetEnv();
        const CriticalSectionLock envHold(env.GetLock());
        const CSourceFile* source = code->GetSourceFile();
        if (!source || !SourceFileList().Contains(source))
            return;
        if (m_shownSource && !SourceFileList().Contains(m_shownSource))
            m_shownSource = nullptr;
        if (source != m_shownSource) {
            const bool hasLines = source->GetRawLines() && source->GetRawLines()->GetCount() > 0;
            // A different source takes over only if it has lines and its name differs from that of
            // the shown one; otherwise the method returns with the old line kept too. When nothing
            // is shown, a source is taken even without lines.
            if (m_shownSource && (EqualNoCase(source->GetName(), m_shownSource->GetName()) || !hasLines))
                return;
            m_shownSource = source;
            // These copies outlive the source object: after an UNLOAD or LOAD they are what
            // UpdateBreakpointTable and RebuildBreakpointTables compare with.
            m_shownPath = source->GetName();
            m_shownFullPath = source->GetFullPath();
            reload = true;
        }
        m_shownLine = line;
    }
    ShowSource(reload);
}

void CShellDebug::ShowFrameSource(const CMacroFrame* frame)
{
    if (!frame || !frame->GetCode())
        return;
    ShowCurrentLine(frame->GetCurrentLine());
    ShowCodeItem(frame->GetCode(), frame->GetCurrentLine());
    FillSourceView(0, frame->GetCode());
}

// ---- Sections and labels -----------------------------------------------------------------

void CShellDebug::FillSourceView(int mode, const CCodeItem* code)
{
    const CriticalSectionLock hold(m_lock);
    CShellEnv& env = *m_shell.GetEnv();
    // Mode 0 rebuilds the sections and goes on to the labels, mode 1 follows the section selected
    // in iSec, and mode 2 jumps to the label selected in iLab. Mode 3 is the second half of mode
    // 0. The code argument matters in mode 0 alone, where it picks the selected row.
    if (mode == 0) {
        std::vector<std::wstring> sections;
        int selected = 0;
        {
            const CriticalSectionLock envHold(env.GetLock());
            if (m_shownSource && !SourceFileList().Contains(m_shownSource))
                m_shownSource = nullptr;
            for (int list : { CODELIST_MACROS, CODELIST_SPUS }) {
                const CIdList* codes = env.GetCodeList(list);
                for (const SIdNode* node = codes ? codes->GetHead() : nullptr; node && m_shownSource;
                     node = node->next) {
                    const auto* item = static_cast<const CCodeItem*>(node->data);
                    if (!item || item->GetSourceFile() != m_shownSource)
                        continue;
                    const auto* macro = dynamic_cast<const CMacroCode*>(item);
                    const wchar_t* kind
                        = list == CODELIST_SPUS ? L"SPU" : (macro && macro->IsClass() ? L"Class" : L"Macro");
                    // The size before the push is the index of the row about to be added. If code
                    // is null or belongs to another source, row 0 stays selected.
                    if (item == code)
                        selected = static_cast<int>(sections.size());
                    // The row text is taken apart again below: "Macro Init" loses 6 characters and
                    // "SPU Init" 4 to give the name.
                    sections.push_back(FormatW(L"%s %s", kind, std::wstring(node->Name()).c_str()));
                }
            }
        }
        WriteColumn(FindItem<CShellTable>(m_shell, GetDialogVariable(L"iSec")), sections);
        SetDialogVariableInt(L"vSec", selected);
        if (m_frontEnd)
            m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, kSectionsControl);
        // Mode 3 rather than 1 keeps m_shownLine: the labels are refreshed, but the view does not
        // jump to the section's first line.
        mode = 3;
    }
    if (mode == 1 || mode == 3) {
        std::wstring section;
        GetSelectedCell(L"iSec", L"vSec", 0, section);
        std::vector<std::wstring> labels;
        {
            const CriticalSectionLock envHold(env.GetLock());
            const CCodeItem* selected = nullptr;
            if (StartsWithNoCase(section, kSpuWord)) {
                if (section.size() > kSpuWord.size())
                    selected = env.FindSpuCode(std::wstring_view(section).substr(kSpuWord.size() + 1));
            } else if (section.size() > kKindWordLength) {
                auto* macro = dynamic_cast<const CMacroCode*>(
                    env.FindMacroCode(std::wstring_view(section).substr(kKindWordLength)));
                if (macro)
                    m_shownCode = macro;
                selected = macro;
            }
            if (mode == 1 && selected)
                m_shownLine = std::max(0, selected->GetFirstLine());
            // The shown code may have gone with an unloaded source.
            const CIdList* macros = env.GetCodeList(CODELIST_MACROS);
            if (m_shownCode && !(macros && macros->FindByData(m_shownCode)))
                m_shownCode = nullptr;
            if (m_shownCode) {
                for (const SIdNode* node = m_shownCode->GetPlainLabels().GetHead(); node; node = node->next)
                    labels.emplace_back(node->Name());
                for (const SIdNode* node = m_shownCode->GetMemberLabels().GetHead(); node;
                     node = node->next) {
                    // Access 1 to 3 picks the prefix at index access - 1, so a member Draw with
                    // access 3 is listed as private_Draw; other values get no prefix.
                    const int access = CMacroCode::LabelVisibility(*node);
                    const wchar_t* prefix = access >= 1 && access <= 3
                        ? kAccessPrefixes[static_cast<std::size_t>(access - 1)]
                        : L"";
                    labels.push_back(prefix + std::wstring(node->Name()));
                }
            }
        }
        ShowSource(false);
        // The prefix is already part of the text, so members group by access. Sorting may reorder
        // freely because mode 2 finds a label by its name and not by its position.
        std::stable_sort(labels.begin(), labels.end(), [](const std::wstring& a, const std::wstring& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                [](wchar_t p, wchar_t q) { return LowerChar(p) < LowerChar(q); });
        });
        const int rows = WriteColumn(FindItem<CShellTable>(m_shell, GetDialogVariable(L"iLab")), labels);
        if (m_frontEnd)
            m_frontEnd->SetControlStates(*this,
                { { kLabelsControl,
                    m_state == STATE_IN_BREAK && rows > 0 ? WINDOWSTATE_ENABLED : WINDOWSTATE_VISIBLE } });
        SetDialogVariableInt(L"vLab", 0);
        if (m_frontEnd)
            m_frontEnd->RedrawControl(*this, CDebugFrontEnd::kDebugWindow, kLabelsControl);
        return;
    }
    if (mode != 2)
        return;
    std::wstring label;
    if (!GetSelectedCell(L"iLab", L"vLab", 0, label))
        return;
    {
        const CriticalSectionLock envHold(env.GetLock());
        const CIdList* macros = env.GetCodeList(CODELIST_MACROS);
        if (m_shownCode && !(macros && macros->FindByData(m_shownCode)))
            m_shownCode = nullptr;
        if (!m_shownCode)
            return;
        // The prefix added above decides the list to search: "private_Draw" is cut to "Draw" and
        // sought among the member labels, a label without prefix among the plain ones.
        const auto prefix = std::find_if(kAccessPrefixes.begin(), kAccessPrefixes.end(),
            [&](const wchar_t* p) { return StartsWithNoCase(label, p); });
        const std::wstring_view name
            = std::wstring_view(label).substr(prefix == kAccessPrefixes.end() ? 0 : std::wcslen(*prefix));
        const SIdNode* node = prefix == kAccessPrefixes.end() ? m_shownCode->GetPlainLabels().FindN(name, 0)
                                                              : m_shownCode->GetMemberLabels().FindN(name, 0);
        if (!node)
            return;
        m_shownLine = CMacroCode::LabelLine(*node);
    }
    ShowSource(false);
}

// ---- Breakpoints -------------------------------------------------------------------------

bool CShellDebug::UpdateBreakpointTable(bool unloading, const std::wstring* path)
{
    // With a path, names are compared; without one, any unload drops the shown source. m_shownPath
    // is compared instead of the object, which may be gone, and is kept so that the rebuild
    // recognises the new object of the same name.
    const CriticalSectionLock hold(m_lock);
    // A LOAD or UNLOAD of the shown source's path replaces or removes its object, also when a
    // new object comes to lie where the old one was.
    if (m_shownSource && (path ? EqualNoCase(*path, m_shownPath) : unloading))
        m_shownSource = nullptr;
    return RebuildBreakpointTables(unloading, path);
}

// Moves breakpoints of the loaded sources, or of those named path, onto lines with code and
// returns whether any moved. The result is independent of the table update, which is skipped on
// unloading, when the debugger is off, or when the shown path was not among the sources visited.
bool CShellDebug::RebuildBreakpointTables(bool unloading, const std::wstring* path)
{
    const CriticalSectionLock hold(m_lock);
    bool moved = false;
    bool shownUpdated = false;
    {
        CShellEnv& env = *m_shell.GetEnv();
        const CriticalSectionLock envHold(env.GetLock());
        for (const SIdNode* node = SourceFileList().GetFiles().GetHead(); node; node = node->next) {
            const auto* source = static_cast<const CSourceFile*>(node->data);
            if ((path && !EqualNoCase(source->GetName(), *path)) || !source->GetRawLines())
                continue;
            if (CDebugBreakpoints::Instance().Relocate(source->GetFullPath(), SourceLines(*source)))
                moved = true;
            // Compared by the remembered name, because m_shownSource may have been dropped just
            // before while its successor is already in the list.
            if (!m_shownPath.empty() && EqualNoCase(source->GetName(), m_shownPath))
                shownUpdated = true;
        }
        if (m_shownSource && !SourceFileList().Contains(m_shownSource))
            m_shownSource = nullptr;
    }
    // The breakpoint table stands beside the listing of the source shown last (also when a
    // LOAD has just replaced it): only the marks of that path belong there.
    if (unloading || !shownUpdated || m_state == STATE_OFF)
        return moved;
    auto* table = FindItem<CShellTable>(m_shell, ReadSourceSetting(L"breakpointTable"));
    if (!table)
        return moved;
    const CShellTableLock lock(*table);
    EmptyTable(*table);
    for (const auto& [line, state] : BreakpointStates(m_shownFullPath)) {
        int code = 0;
        if (table->ExtendTo(line, &code))
            table->SetCell(line, 0, FormatW(L"%d", static_cast<int>(state)));
    }
    return moved;
}

void CShellDebug::RefreshBreakpoints(int line)
{
    if (const CSourceFile* source = GetShownSource()) {
        const std::wstring path = source->GetName();
        RebuildBreakpointTables(false, &path);
    }
    if (line >= 0)
        m_shownLine = line;
    // The full reload is needed because the rebuild above writes only the breakpoint column, not
    // the tags of the listing.
    ShowSource(true);
    FillView(m_settings.view);
}

void CShellDebug::ShowBreakpointSource(const std::wstring& path, int line)
{
    if (CDebugBreakpoints::Instance().Find(path, line) == 0)
        return;
    const CCodeItem* code = nullptr;
    bool loaded = false;
    {
        CShellEnv& env = *m_shell.GetEnv();
        const CriticalSectionLock envHold(env.GetLock());
        code = FirstCodeOf(path);
        if (!code) {
            // Loading is tried only when the source is not there yet; the lookup is repeated
            // because the load may fail or bring no code.
            loaded = env.LoadSourceFile(path, nullptr, true, &m_shell);
            code = FirstCodeOf(path);
        }
    }
    if (!code) {
        const std::wstring message = L"The selected breakpoint resides in a file that cannot be loaded.";
        RunDialogMacro(L"DebuggerMessage", &message);
        return;
    }
    // A fresh load may shift breakpoints to other lines, so this runs before ShowCodeItem lists
    // the marks.
    if (loaded)
        UpdateBreakpointTable(false, &path);
    // ShowCodeItem can decline to switch, so the pointers before and after tell whether the
    // sections need rebuilding.
    const CSourceFile* before = GetShownSource();
    ShowCodeItem(code, line);
    // Sections of another source would not belong to the listing.
    if (GetShownSource() != before)
        FillSourceView(0, code);
}

// ---- Commands ----------------------------------------------------------------------------

bool CShellDebug::RunSourceCommand(int id)
{
    // True means the id belongs here, even if nothing is selected or the code is no longer loaded.
    if (id == kCommandShowBreakpoint) {
        std::wstring path;
        int line = 0;
        if (GetSelectedBreakpoint(path, line))
            ShowBreakpointSource(path, line);
        return true;
    }
    if (id != kCommandShowCode)
        return false;
    std::wstring name;
    std::wstring kind;
    if (!GetSelectedCell(L"iPrg", L"vPrg", 0, name) || !GetSelectedCell(L"iPrg", L"vPrg", 1, kind))
        return true;
    const CCodeItem* code = nullptr;
    int line = 0;
    {
        CShellEnv& env = *m_shell.GetEnv();
        const CriticalSectionLock envHold(env.GetLock());
        code = EqualNoCase(kind, kSpuWord) ? env.FindSpuCode(name) : env.FindMacroCode(name);
        line = code ? std::max(0, code->GetFirstLine()) : 0;
    }
    if (!code)
        return true;
    ShowCodeItem(code, line);
    FillSourceView(0, code);
    return true;
}

// The caller holds the table's lock. Row 0 is deleted until none is left; a refused deletion ends
// the loop, which would otherwise never stop.
void EmptyTable(CShellTable& table)
{
    table.TagEntries(-1);
    while (table.CountEntries(false) > 0 && table.DeleteEntry(0)) { }
}

} // namespace qor
