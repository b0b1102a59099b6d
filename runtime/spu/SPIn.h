// CSPIn: a signal input port. An input is connected to one output (CSPOut), whose value it
// reads, or holds a constant of its own. It may also be attached to a target (a window, an
// SPU instance or a shell) that it notifies by posted messages when new data is there:
//
//   event                              to a window (wParam, lParam)   to an SPU or a shell
//   synchronised mode begins (TRANSFER) the input, the source output   1, the input
//   synchronised mode ends (TRANSFER)   the input, 0                   0, the input
//   a synchronised value released (DATA) the input, 1                  shell: 1, the input
//   an unsynchronised write (DATA)      the input, 0                   shell: 0, the input
//
// SPU instances get no UWM_INPUT_DATA; their thread reads the input in its own steps.
//
// Threads: connecting, attaching and the constant belong to the input's owner (an atom's SPU
// build, a VALUE item's shell, a window's user-interface thread). Reading belongs to the
// target's thread (or the SPU thread for atom inputs). The notification and synchronisation
// calls come from the producer's thread through CSPOut; a window target may read and release
// a synchronised value inside its notification, on the producer's thread.
//
// Locks: an output's section comes before its inputs' sections; under an input's section a
// target takes only its own locks (the window map, a window's queue). The target lock is
// held only across a fetch, which may wait for the producer, and never together with the
// section: a notifier holding the section, and a fetch or a release on the target's thread,
// can then never wait for each other in a circle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/shell/ShellCallback.h"
#include "platform/Sync.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPInTarget.h"
#include "runtime/spu/SPOut.h"

namespace qor {

class CShell;
class CItemOwner;

class CSPIn : public CShellCallback {
public:
    // Unconnected, unattached, with an empty constant.
    CSPIn();
    // Detaches (releasing a producer that waits for this input) and leaves its source's
    // consumer chain, also while the source is synchronised.
    ~CSPIn() override;
    CSPIn(const CSPIn&) = delete;
    CSPIn& operator=(const CSPIn&) = delete;

    // --- Connection (owner's thread)
    // Disconnects, then joins source's consumers. False when the input cannot be
    // disconnected, source is null or synchronised (the input is then unconnected with an
    // empty constant).
    bool Connect(CSPOut* source);
    // Disconnect, then the constant; the type code, or 0 when disconnecting was refused.
    int SetNumber(double value);
    int SetString(const wchar_t* text);
    // Where an atom fills in or corrects a setting in its preparation (the owner's thread), it
    // changes the value the input delivers: its own constant, or its source's value under the
    // source's section. The input stays connected, so that later writes into the source are
    // read as before. False, with the source left alone, while the source is synchronised:
    // its producer writes it every step. change (CSPData&) -> bool gives the result otherwise.
    template <class Change> bool ChangeDeliveredValue(Change&& change);
    // ChangeDeliveredValue with a number.
    bool StoreNumber(double value);
    // Leaves the source's chain, or clears the constant when unconnected. True when the
    // input is unconnected afterwards; false while the source is synchronised.
    bool Disconnect();
    bool IsConnected() const { return m_pSource.load() != nullptr; }
    CSPOut* GetSource() const { return m_pSource.load(); }
    // Connected and in synchronised mode.
    bool IsSynchronized() const { return IsConnected() && m_bSync.load(); }
    // The next input of the source's chain (read under the source's section or while the
    // source is synchronised).
    CSPIn* GetNextConsumer() const { return m_pNextConsumer; }

    // --- Attaching (owner's thread)
    // Refused for a null target, a kind other than 1 to 3 (a window must be a CSPInWindow;
    // use AttachToWindow) and an input that is already attached.
    bool Attach(CSPInTarget* target, int kind);
    bool AttachToWindow(CSPInWindow* window);
    // The SPU instance implements CSPInTarget with a post to its thread.
    bool AttachToSPU(CSPInTarget* unit);
    // Notifications go to the shell's thread through CShell::PostShellMessage, with the
    // input as the sender key (lParam) and the flag as data (wParam).
    bool AttachToShell(CItemOwner* shell);
    // Forgets the target and disconnects. An input in synchronised mode leaves it and sets
    // its producer's event for good, so that a producer that waits for it goes on, and sets
    // its own event, so that a reader blocked in GetData returns.
    void Detach();
    void OnShellDeath(CShell* shell) override;
    // The reader stops reading in synchronised mode before its producer ends it (an SPU
    // instance that ends its run by itself): the input leaves the mode and sets its
    // producer's event for good, so that the producer never waits for it; it stays attached
    // and connected.
    void LeaveSync();
    // Without the section: every step asks it of every input, and the answer may change
    // right after the call either way.
    bool IsAttached() const { return m_bAttached.load(std::memory_order_acquire); }
    int GetTargetKind() const;
    // The SPU instance when attached with kind 2, else null; whether one was found.
    bool GetTargetSPU(CSPInTarget*& unit) const;
    // The shell when attached with kind 3, else null.
    CShell* GetTargetShell() const;
    // For an input bound to a window: removes it from InputWindowMap.
    void RemoveFromWindowMap();
    // Detach, when the input is still bound to window (its destruction hook).
    void DetachFromWindow(const CSPInWindow* window);

    // --- Reading (the target's thread)
    // The value to read: the source's when connected, else the constant. Attached inputs
    // fetch under the target lock; in synchronised mode the fetch first waits, without
    // time-out, until the producer has released a value this input has not yet released.
    // Null when that wait fails. The value stays valid until the producer's next write,
    // which for a synchronised input waits for ReleaseData. Every atom asks it of every
    // input each step: an unattached input answers here.
    const CSPData* GetData()
    {
        if (IsAttached())
            return GetAttachedData();
        if (m_bPrivateCopy)
            return m_bCopyConnected ? &m_copy : &m_data;
        const CSPOut* source = m_pSource.load();
        return source ? &source->m_data : &m_data;
    }
    // For an attached input (else false): in synchronised mode, marks the value read and
    // lets the producer go on. Any thread; also inside the input's notification.
    bool ReleaseData() { return IsAttached() && ReleaseAttachedData(); }
    // Only inside a UWM_INPUT_DATA notification with flag 1, on the producer's thread: the
    // value being released, read without the target lock and without waiting. The producer
    // is inside its release, so the value stays as it is until the input releases it.
    const CSPData* GetNotifiedData() const
    {
        const CSPOut* source = m_pSource.load();
        return source ? &source->m_data : &m_data;
    }
    // For a connected input whose source is not synchronised: enters the source's section
    // and returns its value; null otherwise. Pair with UnlockSource.
    const CSPData* LockSource();
    // Leaves the source's section, resetting the pending count when asked.
    void UnlockSource(bool resetCounter);
    // Unsynchronised notifications since the count was last reset.
    int GetPendingCount() const { return m_nPending.load(); }
    // For an unattached input whose source another thread writes unsynchronised (a VALUE
    // item, a graph output) and whose reader takes no lock (an atom): from the first call on,
    // GetData delivers a copy of the source's value of its own, which this call takes under the
    // source's section when the source has been entered since the last copy (GetEntryCount).
    // So the reader always has a whole value that stays alive until its next call, however
    // the source is written meanwhile. A source that is gone (deleted, or released with its
    // macro's items), or that the input has left, leaves the input unconnected: GetData then
    // gives its own constant. The reader's thread; never with a section held.
    void TakeSourceCopy();

    // --- Typed parameters (atoms' settings); each fails when GetData gives null
    int GetDataType();
    bool HasDataType(int type);
    // A number gives its value, a vector its element count; other types fail.
    bool GetNumber(double& value);
    // An empty value gives the default; otherwise GetNumber.
    bool GetNumberParam(double& value, double defaultValue);
    // GetNumber and GetNumberParam truncated toward zero; a number that no int can hold
    // fails and stores nothing.
    bool GetInt(int& value);
    bool GetIntParam(int& value, int defaultValue);
    // keywords: a null-terminated list; null for "No", "Yes". A number is truncated toward
    // zero and stored, and succeeds within the list; a text stores the index of the first
    // keyword it is a case-insensitive prefix of (-1 when none, or for ""), and succeeds
    // for an index of 0 or more; other types fail and store nothing.
    bool GetKeyword(int& index, const wchar_t* const* keywords);
    bool GetKeywordParam(int& index, const wchar_t* const* keywords, int defaultIndex);
    bool GetBoolParam(int& value, int defaultValue);

    // --- Called by CSPOut (under its section)
    // Appends the input to the chain that begins at head and records the source.
    void LinkToSource(CSPOut* source, CSPIn*& head);
    // Removes the input from the chain; its source and next pointer become null.
    void UnlinkFromSource(CSPIn*& head);
    // A synchronised value was released: in synchronised mode the producer's event is reset
    // and the own event set; attached windows and shells get UWM_INPUT_DATA.
    void NotifyDataReady();
    // An unsynchronised write: counts it and posts UWM_INPUT_DATA (flag 0) to a window or
    // a shell.
    void NotifyDataChanged();
    // An event begins synchronised mode (when not in it), null ends it (when in it); false
    // otherwise and for an unattached input.
    bool SetSyncEvent(std::shared_ptr<Event> producerEvent);

private:
    // Posts CShell messages for kind 3.
    class CShellTarget final : public CSPInTarget {
    public:
        CItemOwner* m_pShell = nullptr;
        bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
    };

    // GetData and ReleaseData of an input that was attached when asked.
    const CSPData* GetAttachedData();
    bool ReleaseAttachedData();
    bool BeginSync(std::shared_ptr<Event> producerEvent);
    bool EndSync();
    // The parts of Detach that need the input's section; it is held.
    void DetachLocked();
    // Leaves synchronised mode, setting both events; m_section is held.
    void DropSyncLocked();
    // Posts message with the argument order of the target kind; m_section is held.
    void PostToTargetLocked(std::uint32_t message, LPARAM windowArgument, WPARAM flag);
    bool IsAttachedLocked() const { return m_pTarget != nullptr; }

    CSPData m_data; // the constant, while unconnected
    std::atomic<CSPOut*> m_pSource { nullptr };
    // The life block of the output the input was last linked to (LinkToSource).
    std::shared_ptr<CSPOut::SLife> m_pSourceLife;
    // TakeSourceCopy's state, the reader's thread only: the copy, whether GetData gives it
    // (else the constant), and the source and its entry count when it was taken.
    CSPData m_copy;
    const CSPOut* m_pCopiedFrom = nullptr;
    bool m_bPrivateCopy = false;
    bool m_bCopyConnected = false;
    std::uint64_t m_copiedEntries = 0;
    CSPIn* m_pNextConsumer = nullptr; // guarded by the source's section
    int m_nTargetKind = SPIN_TARGET_NONE;
    CSPInTarget* m_pTarget = nullptr;
    // m_pTarget != null, for IsAttached; written under m_section with the target.
    std::atomic<bool> m_bAttached { false };
    CShellTarget m_shellTarget;
    // Held across a fetch of an attached input (GetData), so that the destructor can wait
    // for a reader it has woken to leave; never taken with m_section held, nor m_section
    // under it.
    CriticalSection m_targetLock;
    std::atomic<int> m_nPending { 0 };
    std::atomic<bool> m_bSync { false }; // in synchronised mode
    // Guards the target, its kind and the synchronisation state.
    mutable CriticalSection m_section;
    // Set when a new synchronised value is there for this input.
    Event m_ownEvent { true, false };
    // The producer's event for this input, set when the input has released its value.
    std::shared_ptr<Event> m_pProducerEvent;
};

template <class Change> bool CSPIn::ChangeDeliveredValue(Change&& change)
{
    CSPOut* source = m_pSource.load();
    if (!source)
        return change(m_data);
    CSPData* value = source->Lock();
    if (!value)
        return false;
    const bool changed = change(*value);
    // The source's other readers (a window, a shell) hear of the change as of any write.
    source->Unlock(true);
    return changed;
}

} // namespace qor
