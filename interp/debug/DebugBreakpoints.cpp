/*
 * Keeps the process-wide list of script breakpoints and tells which source lines hold code. Set,
 * Replace, RemoveAll and Relocate change m_list under m_lock and end by recounting the breaking
 * entries into m_activeCount. BreaksAt reads that count without the lock and searches the list
 * only when it is above zero. Relocate has ClassifyCodeLines mark the lines with code and pushes
 * breakpoints down from the others. Switch calls Find and Set with the lock already held, so
 * m_lock must let its owning thread enter again.
 */
#include "interp/debug/DebugBreakpoints.h"

#include <algorithm>

namespace qor {

namespace {

bool IsNameChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

bool IsBlank(wchar_t c)
{
    // A carriage return counts as blank, so a line that kept the one from its line ending can
    // still pass as empty or as a lone label.
    return c == L' ' || c == L'\t' || c == L'\r';
}

// The text of a line outside block comments; inComment carries the state across lines.
std::wstring OutsideBlockComments(std::wstring_view line, bool& inComment)
{
    std::wstring text;
    std::size_t i = 0;
    while (i < line.size()) {
        if (inComment) {
            const std::size_t end = line.find(L"*/", i);
            if (end == std::wstring_view::npos)
                return text;
            inComment = false;
            i = end + 2;
            continue;
        }
        const std::size_t open = line.find(L"/*", i);
        if (open == std::wstring_view::npos) {
            text += line.substr(i);
            return text;
        }
        text += line.substr(i, open - i);
        inComment = true;
        i = open + 2;
    }
    return text;
}

bool HoldsCode(std::wstring_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    const std::wstring_view body = text.substr(first, last - first);
    if (body.empty() || body.front() == L'!' || body.front() == L'[' || body.starts_with(L"//"))
        return false;
    // A label alone: a name followed by ":" and nothing after it.
    std::size_t n = 0;
    while (n < body.size() && IsNameChar(body[n]))
        ++n;
    // For "Loop:" n stops at 4, the size is 5 and body[4] is the colon, so there is no code;
    // "Loop: x" is longer and counts as code.
    return !(n > 0 && n + 1 == body.size() && body[n] == L':');
}

} // namespace

std::vector<bool> ClassifyCodeLines(const std::vector<std::wstring>& lines)
{
    std::vector<bool> code;
    code.reserve(lines.size());
    bool inComment = false;
    for (const std::wstring& line : lines)
        code.push_back(HoldsCode(OutsideBlockComments(line, inComment)));
    return code;
}

CDebugBreakpoints& CDebugBreakpoints::Instance()
{
    static CDebugBreakpoints breakpoints;
    return breakpoints;
}

void CDebugBreakpoints::CountActive()
{
    // The caller must hold m_lock, since the list is walked here; the count is atomic because
    // HasActive reads it without that lock.
    m_activeCount.store(static_cast<int>(std::count_if(m_list.begin(), m_list.end(),
                            [](const SBreakpoint& b) { return (b.value & kBreakpointBreaks) != 0; })),
        std::memory_order_relaxed);
}

void CDebugBreakpoints::Set(std::wstring_view path, int line, std::uint32_t state)
{
    const CriticalSectionLock hold(m_lock);
    const auto at = std::find_if(m_list.begin(), m_list.end(),
        [&](const SBreakpoint& b) { return b.Line() == line && b.path == path; });
    state &= kBreakpointStateMask;
    if (state == 0) {
        if (at != m_list.end())
            m_list.erase(at);
    } else if (at != m_list.end()) {
        // The line bits stay and only the state is replaced, so the entry keeps its place in the
        // list.
        at->value = (at->value & kBreakpointLineMask) | state;
    } else if (line >= 0 && static_cast<std::uint32_t>(line) <= kBreakpointLineMask) {
        // A line above 65535 would spill into the state bits, so such a line, like a negative one,
        // is ignored.
        m_list.push_back({ std::wstring(path), static_cast<std::uint32_t>(line) | state });
    }
    CountActive();
}

std::uint32_t CDebugBreakpoints::Find(std::wstring_view path, int line) const
{
    const CriticalSectionLock hold(m_lock);
    for (const SBreakpoint& b : m_list)
        if (b.Line() == line && b.path == path)
            return b.State();
    return 0;
}

bool CDebugBreakpoints::Switch(std::wstring_view path, int line)
{
    const CriticalSectionLock hold(m_lock);
    const std::uint32_t state = Find(path, line);
    if (state == 0)
        return false;
    Set(path, line, state == kBreakpointActive ? kBreakpointInactive : kBreakpointActive);
    return true;
}

void CDebugBreakpoints::RemoveAll()
{
    const CriticalSectionLock hold(m_lock);
    m_list.clear();
    CountActive();
}

bool CDebugBreakpoints::BreaksAt(std::wstring_view path, int line) const
{
    if (!HasActive())
        return false;
    return (Find(path, line) & kBreakpointBreaks) != 0;
}

std::vector<SBreakpoint> CDebugBreakpoints::Snapshot() const
{
    const CriticalSectionLock hold(m_lock);
    return m_list;
}

void CDebugBreakpoints::Replace(std::vector<SBreakpoint> breakpoints)
{
    const CriticalSectionLock hold(m_lock);
    m_list = std::move(breakpoints);
    CountActive();
}

bool CDebugBreakpoints::Relocate(std::wstring_view path, const std::vector<std::wstring>& lines)
{
    const std::vector<bool> code = ClassifyCodeLines(lines);
    const CriticalSectionLock hold(m_lock);
    bool moved = false;
    // Lines are visited in ascending order so that a breakpoint moved onto a later line
    // without code moves on again when that line comes up.
    for (std::size_t line = 0; line < code.size(); ++line) {
        // The last line has no successor, so a breakpoint there stays even when the line holds no
        // code.
        if (code[line] || line + 1 >= code.size())
            continue;
        const auto at = std::find_if(m_list.begin(), m_list.end(),
            [&](const SBreakpoint& b) { return b.Line() == static_cast<int>(line) && b.path == path; });
        if (at == m_list.end())
            continue;
        moved = true;
        const int next = static_cast<int>(line) + 1;
        const auto target = std::find_if(m_list.begin(), m_list.end(),
            [&](const SBreakpoint& b) { return b.Line() == next && b.path == path; });
        if (target != m_list.end()) {
            // Or-ing lets the active state win: inactive 0x20000 with active 0x30000 gives
            // 0x30000. The merge comes before the erase, which may invalidate both iterators.
            target->value |= at->State();
            m_list.erase(at);
        } else {
            at->value = static_cast<std::uint32_t>(next) | at->State();
        }
    }
    CountActive();
    return moved;
}

} // namespace qor
