// The script debugger's breakpoints, shared by every shell of the process: source path and
// 0-based line with an active or inactive state, kept in the order they were set (the order
// the settings file stores). Paths are compared exactly: two files whose names differ only in
// case are two files here. The list has a lock of its own; every operation takes it, so any
// thread may call them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sync.h"

namespace qor {

// Breakpoint value: the 0-based line in bits 0-15, the state in bits 16-17.
inline constexpr std::uint32_t kBreakpointLineMask = 0xFFFF;
inline constexpr std::uint32_t kBreakpointStateMask = 0x30000;
inline constexpr std::uint32_t kBreakpointActive = 0x30000;
inline constexpr std::uint32_t kBreakpointInactive = 0x20000;
// The bit that makes the interpreter stop.
inline constexpr std::uint32_t kBreakpointBreaks = 0x10000;

struct SBreakpoint {
    std::wstring path;
    std::uint32_t value = 0;

    int Line() const { return static_cast<int>(value & kBreakpointLineMask); }
    std::uint32_t State() const { return value & kBreakpointStateMask; }
};

class CDebugBreakpoints {
public:
    // The process's list.
    static CDebugBreakpoints& Instance();

    // Sets or replaces the state of the breakpoint at (path, line); state 0 removes it.
    void Set(std::wstring_view path, int line, std::uint32_t state);
    // The state at (path, line), 0 when there is none.
    std::uint32_t Find(std::wstring_view path, int line) const;
    // Active becomes inactive, anything else active; false when there is none.
    bool Switch(std::wstring_view path, int line);
    void Remove(std::wstring_view path, int line) { Set(path, line, 0); }
    void RemoveAll();

    // Whether the interpreter must stop before a statement of that line. Costs one atomic
    // load while no breakpoint is active.
    bool BreaksAt(std::wstring_view path, int line) const;
    bool HasActive() const { return m_activeCount.load(std::memory_order_relaxed) > 0; }

    std::vector<SBreakpoint> Snapshot() const;
    // The settings file's list replaces the current one.
    void Replace(std::vector<SBreakpoint> breakpoints);

    // Moves the breakpoints of path that sit on lines without code to the next line; one
    // that meets another merges its state into it. True when any moved.
    bool Relocate(std::wstring_view path, const std::vector<std::wstring>& lines);

private:
    CDebugBreakpoints() = default;
    void CountActive();

    mutable CriticalSection m_lock;
    std::vector<SBreakpoint> m_list;
    std::atomic<int> m_activeCount { 0 };
};

// For each source line, whether it holds code: empty and blank lines, preprocessor lines
// ("!"), section headers ("["), comment lines ("//"), lines within "/*" ... "*/" and lines
// with only a label ("name:") hold none.
std::vector<bool> ClassifyCodeLines(const std::vector<std::wstring>& lines);

} // namespace qor
