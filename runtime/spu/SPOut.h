// CSPOut: a signal output port. It holds a value (CSPData) and the chain of inputs connected
// to it, in the order in which they were connected.
//
// Two hand-overs exist side by side:
// - Unsynchronised (VALUE items, graph outputs): Lock, write, Unlock with notify; readers
//   that need a consistent value read under CSPIn::LockSource.
// - Synchronised (the root outputs of a running SPU): WaitForConsumers, write, Release. Every
//   input that was attached when synchronisation began has one event of the output; a write
//   waits until each of them has released the previous value, and each one's read waits
//   until a new value has been released. Inputs attached later and unattached inputs are
//   not waited for.
//
// Threads: the producer writes (an SPU thread, a shell thread); connecting happens on the
// consumers' owners' threads and is refused while the output is synchronised. Lock order:
// an output's life lock (SLife) before its section, the section before any input's locks.
//
// An input on another thread than the writer's may outlive the output (a VALUE item deleted
// while a unit reads it): it holds a share of the output's life block, which tells under its
// lock whether the output is still there (CSPIn::TakeSourceCopy).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Sync.h"
#include "runtime/spu/SPData.h"

namespace qor {

class CSPIn;

class CSPOut {
public:
    // An empty value, no consumers, unsynchronised.
    CSPOut() = default;
    // Ends synchronisation (waiting for the consumers' releases) and removes every input
    // from the chain; their sources become null.
    ~CSPOut();
    CSPOut(const CSPOut&) = delete;
    CSPOut& operator=(const CSPOut&) = delete;

    // --- Unsynchronised writing
    // Enters the section and returns the value; null (nothing entered) while synchronised.
    CSPData* Lock();
    // As Lock, without waiting: null also while another thread is in the section.
    CSPData* TryLock();
    // False while synchronised. Otherwise notifies every input of the chain when asked
    // (CSPIn::NotifyDataChanged) and leaves the section.
    bool Unlock(bool notify);

    // --- Synchronised writing (the producer's thread)
    // While synchronised and the consumers hold a value (or the start of synchronisation),
    // waits without time-out until each of them has released it. Returns the value to
    // write (never null); every use is ended with Release.
    CSPData* WaitForConsumers()
    {
        CSPData* data = WaitToWrite();
        m_entries.fetch_add(1, std::memory_order_relaxed);
        return data;
    }
    // WaitForConsumers without counting the entry (GetEntryCount), for the step of an atom,
    // whose outputs no reader compares counts of: a locked addition per output and step
    // would cost a chain of short frames nearly a tenth of its time.
    CSPData* WaitToWrite()
    {
        if (m_bSynchronized.load() && m_bPending.load())
            WaitForReleases();
        return &m_data;
    }
    // False when unsynchronised. Otherwise hands the value to every input of the chain
    // (CSPIn::NotifyDataReady) and marks it pending.
    bool Release() { return m_bSynchronized.load() && HandOver(); }
    // A reader's wait (its own event, or null for none); returns the value, or null when
    // the wait fails.
    const CSPData* WaitForRead(Event* readerEvent) const;

    // On while unsynchronised: begins synchronisation, false when no attached consumer
    // exists (the output then stays unsynchronised). Off while synchronised: ends it, true.
    // Otherwise false.
    bool SetSynchronized(bool on);
    bool IsSynchronized() const { return m_bSynchronized.load(); }
    // How often the value has been handed out to be written or read (Lock, TryLock,
    // WaitForConsumers). Read under Lock, an unchanged count since an earlier reading under
    // Lock tells that nobody has had the value in between: a reader may keep what it took from
    // it instead of reading it again.
    std::uint64_t GetEntryCount() const { return m_entries.load(std::memory_order_relaxed); }

    // --- The consumer chain (refused while synchronised)
    bool AddConsumer(CSPIn* input);
    bool RemoveConsumer(CSPIn* input);
    // The inputs of the chain, or only the attached ones.
    int CountConsumers(bool attachedOnly) const;
    // The head of the chain; follow it with CSPIn::GetNextConsumer while the chain cannot
    // change (under Lock, or while synchronised).
    CSPIn* GetFirstConsumer() const { return m_pFirstConsumer; }

    // The output's life block: output is this output until its destructor begins, null
    // afterwards. Made with the first consumer; the inputs share it.
    struct SLife {
        CriticalSection lock;
        CSPOut* output = nullptr;
    };

private:
    friend class CSPIn;

    // The events of one synchronisation, shared with the inputs that hold one and with a
    // producer that waits on them, so that none of them outlives its event.
    struct SSyncEvents {
        std::vector<std::shared_ptr<Event>> events;
        std::vector<Event*> waitList;
    };

    // The synchronised halves of WaitForConsumers and Release.
    void WaitForReleases();
    bool HandOver();
    bool BeginSync();
    void EndSync();
    // Waits until every event of the current synchronisation is set.
    void WaitForAllReleased();
    // An input that is being destroyed leaves the chain even while the output is
    // synchronised.
    void DropConsumer(CSPIn* input);

    CSPData m_data;
    CSPIn* m_pFirstConsumer = nullptr;
    std::shared_ptr<SSyncEvents> m_pSync; // non-null exactly while synchronised
    std::atomic<bool> m_bSynchronized { false };
    // The consumers hold a value (or the start of synchronisation) that they must release
    // before the next write.
    std::atomic<bool> m_bPending { false };
    std::atomic<std::uint64_t> m_entries { 0 }; // GetEntryCount
    std::shared_ptr<SLife> m_pLife; // made under the section by AddConsumer
    // Guards unsynchronised writes, locked reads and the chain.
    mutable CriticalSection m_section;
};

// A copy of the port's current data into copy, for an assignment, an expression or a command
// that reads an item's output. An unsynchronised output is read under its section; a
// synchronised one once its consumers are done with the previous value.
void CopyOutputData(CSPOut& port, CSPData& copy);

} // namespace qor
