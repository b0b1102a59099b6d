/*
 * Keeps a value's data, lock and refresh timer in step with its input and the shell. Data arrives
 * either by a pull in LockData or by a port message; both copy it into the output's data while
 * that is locked, and UnlockData then releases it and can tell the consumers. The lock is
 * remembered in m_lockedData and is not counted, so one UnlockData ends it however often LockData
 * was called. A timer id of 0 means that no timer runs, and the start and last tick are the basis
 * for elapsed time and time-out.
 */
#include "runtime/items/ShellValue.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "base/shell/IdList.h"
#include "base/shell/ItemOwner.h"
#include "base/shell/ShellMessages.h"
#include "platform/Sync.h"
#include "runtime/items/ShellItem.h"

namespace qor {

CShellValue::CShellValue(CItemOwner* shell, bool startTimer, int interval, int timeout, bool yFlag)
    : m_shell(shell)
    , m_interval(interval)
    , m_timeout(timeout)
    , m_yFlag(yFlag)
{
    m_input.AttachToShell(shell);
    // A started timer has already stamped both ticks; they are set here when none was wanted or
    // none could be started.
    if (!startTimer || !SetRefreshTimer(true)) {
        m_startTick = GetTickCount();
        m_lastTick = m_startTick;
    }
}

CShellValue::~CShellValue()
{
    // Only a running timer needs the shell.
    if (m_timerId != 0)
        SetRefreshTimer(false);
    if (m_lockedData) {
        m_output.Unlock(false);
        m_lockedData = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Data lock

CSPData* CShellValue::LockData(bool pull)
{
    if (pull && m_input.IsConnected() && (!m_input.IsAttached() || !m_input.IsSynchronized())) {
        const CSPData* source = nullptr;
        CSPData* data = LockDataWithSource(source);
        if (source) {
            if (data)
                data->Assign(source);
            m_input.UnlockSource(true);
        }
        return data;
    }
    if (!m_lockedData)
        m_lockedData = m_output.Lock();
    return m_lockedData;
}

// Outputs that one thread holds together are always taken in the order of their addresses
// (EVAL takes the outputs it reads that way), so two threads never wait on each other for the
// value's output and its source. A value already locked can only take its source after it.
CSPData* CShellValue::LockDataWithSource(const CSPData*& source)
{
    source = nullptr;
    const CSPOut* from = m_input.GetSource();
    // std::less orders pointers to unrelated objects consistently, which the built-in < does not
    // promise. With the source at 0x1000 and the output at 0x2000, the source is locked first.
    const bool sourceFirst = !m_lockedData && from && std::less<const void*>()(from, &m_output);
    if (sourceFirst)
        source = m_input.LockSource();
    if (!m_lockedData)
        m_lockedData = m_output.Lock();
    if (!m_lockedData) {
        // Gives the source back when the output cannot be locked, so a null result never leaves
        // the caller with a held source.
        if (source)
            m_input.UnlockSource(false);
        source = nullptr;
        return nullptr;
    }
    if (!sourceFirst)
        source = m_input.LockSource();
    return m_lockedData;
}

void CShellValue::UnlockData(bool notify)
{
    if (!m_lockedData)
        return;
    // Cleared before the unlock, so that code run by the notification finds the value unlocked.
    m_lockedData = nullptr;
    m_output.Unlock(notify);
}

// ---------------------------------------------------------------------------------------
// Timer

std::uint32_t CShellValue::GetElapsed(bool sinceLastTick) const
{
    // Tick counts wrap; the differences stay right across the wrap.
    return (sinceLastTick ? m_lastTick : GetTickCount()) - m_startTick;
}

MessageQueue* CShellValue::TimerQueue() const
{
    return m_shell ? m_shell->GetThreadQueue() : nullptr;
}

// Returns the lowest id from 1 up that is not taken: with 1, 2 and 4 in use it gives 3. The shell
// must not be null; SetRefreshTimer makes sure of that by getting the queue first.
std::uint32_t CShellValue::FindFreeTimerId() const
{
    std::vector<std::uint32_t> used;
    for (SIdNode* node = m_shell->NextItemOfKind(nullptr, ITEM_VALUE); node;
         node = m_shell->NextItemOfKind(node, ITEM_VALUE)) {
        const auto* other = ItemCast<CShellValue>(node);
        if (other && other != this && other->m_timerId != 0)
            used.push_back(other->m_timerId);
    }
    std::uint32_t id = 1;
    while (std::find(used.begin(), used.end(), id) != used.end())
        ++id;
    return id;
}

// The old timer is killed even if no new one can start. A changed interval takes effect only
// through a new call with on set.
bool CShellValue::SetRefreshTimer(bool on)
{
    if (m_timerId != 0) {
        // Without a queue the shell's thread is gone, and its timers with it.
        if (MessageQueue* queue = TimerQueue())
            queue->KillTimer(m_timerId);
        m_timerId = 0;
    }
    if (!on || m_interval <= 0)
        return false;
    MessageQueue* queue = TimerQueue();
    if (!queue)
        return false;
    const std::uint32_t id = FindFreeTimerId();
    if (queue->SetTimer(id, static_cast<std::uint32_t>(m_interval)) != id)
        return false;
    m_timerId = id;
    m_startTick = GetTickCount();
    m_lastTick = m_startTick;
    return true;
}

int CShellValue::OnTimer(std::uint32_t timerId)
{
    // Id 0 is handled before the comparison below, where it would match a stopped timer's
    // m_timerId.
    if (timerId == 0)
        return m_timerId != 0 ? 1 : 0;
    if (timerId != m_timerId)
        return 0;
    m_lastTick = GetTickCount();
    // The time-out is tested only on a tick: with an interval of 100 and a time-out of 250, ticks
    // near 100, 200 and 300 stop the timer at the third. That tick still returns 1.
    if (m_timeout > 0 && m_lastTick - m_startTick >= static_cast<std::uint32_t>(m_timeout))
        SetRefreshTimer(false);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Port messages

int CShellValue::OnPortMessage(const void* port, std::uint32_t& message, WPARAM flag)
{
    if (port != static_cast<const void*>(&m_input))
        return 0;
    const bool synchronized = m_input.IsAttached() && m_input.IsSynchronized();
    // Data is taken from the source only for a DATA message on an unsynchronised connection with
    // something pending; otherwise only the output is locked.
    const bool fromSource = message == UWM_INPUT_DATA && !synchronized && m_input.GetPendingCount() > 0;
    const CSPData* source = nullptr;
    CSPData* data = fromSource ? LockDataWithSource(source) : LockData(false);
    if (!data)
        return 1;
    if (message == UWM_INPUT_TRANSFER) {
        if (flag != 0) {
            if (const CSPData* in = m_input.GetData())
                data->Assign(in);
        }
    } else if (message == UWM_INPUT_DATA) {
        if (synchronized) {
            if (const CSPData* in = m_input.GetData())
                data->Assign(in);
            // Released even when GetData gave null, and only after the copy, since in points to
            // the input's data.
            m_input.ReleaseData();
        } else if (fromSource) {
            if (source) {
                // The copy must come before UnlockSource, because the source's data may be read
                // only while it is locked.
                data->Assign(source);
                m_input.UnlockSource(true);
            }
        } else {
            // Nothing new arrived since the last copy: no event for it.
            message = 0;
        }
    }
    UnlockData(true);
    return 1;
}

} // namespace qor
