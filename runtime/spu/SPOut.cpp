/*
 * Passes a value from a producer to a chain of inputs in one of two modes. Unsynchronised, a
 * writer holds the section from Lock to Unlock, which can notify the chain. Synchronised,
 * BeginSync gives each attached input an event, HandOver announces a value and marks it pending,
 * and the next write first waits until all those events are set. The section guards the chain and
 * the change of mode, but it is never held during a wait for the consumers.
 */
#include "runtime/spu/SPOut.h"

#include <new>

#include "runtime/spu/SPIn.h"

namespace qor {

CSPOut::~CSPOut()
{
    // First the inputs that read a copy under the life lock learn that the output goes: one
    // that is copying now finishes before, any later one finds the output gone.
    std::shared_ptr<SLife> life;
    {
        // The section is left again before the life lock is taken, since the life lock comes first
        // in the lock order.
        CriticalSectionLock hold(m_section);
        life = m_pLife;
    }
    if (life) {
        CriticalSectionLock gone(life->lock);
        life->output = nullptr;
    }
    // Called before the section is entered, because ending synchronisation may wait for consumers.
    SetSynchronized(false);
    CriticalSectionLock hold(m_section);
    while (m_pFirstConsumer)
        m_pFirstConsumer->UnlinkFromSource(m_pFirstConsumer);
}

CSPData* CSPOut::Lock()
{
    m_section.lock();
    // Tested only after entering: BeginSync sets the flag under the same section, so another
    // thread cannot begin synchronisation until the caller unlocks.
    if (m_bSynchronized.load()) {
        m_section.unlock();
        return nullptr;
    }
    m_entries.fetch_add(1, std::memory_order_relaxed);
    return &m_data;
}

CSPData* CSPOut::TryLock()
{
    if (!m_section.try_lock())
        return nullptr;
    if (m_bSynchronized.load()) {
        m_section.unlock();
        return nullptr;
    }
    m_entries.fetch_add(1, std::memory_order_relaxed);
    return &m_data;
}

bool CSPOut::Unlock(bool notify)
{
    // Lock returned null in this mode and kept nothing entered, so there is no section to leave.
    if (m_bSynchronized.load())
        return false;
    if (notify)
        for (CSPIn* input = m_pFirstConsumer; input; input = input->GetNextConsumer())
            input->NotifyDataChanged();
    m_section.unlock();
    return true;
}

void CSPOut::WaitForAllReleased()
{
    std::shared_ptr<SSyncEvents> sync;
    {
        // The share keeps the events alive while the wait runs outside the section; an input being
        // destroyed can thus still enter it in DropConsumer.
        CriticalSectionLock hold(m_section);
        sync = m_pSync;
    }
    if (sync)
        Event::WaitAll(sync->waitList);
}

void CSPOut::WaitForReleases()
{
    WaitForAllReleased();
    m_bPending.store(false);
}

bool CSPOut::HandOver()
{
    {
        // The chain does not change while synchronised, except that an input being
        // destroyed leaves it under this section.
        CriticalSectionLock hold(m_section);
        for (CSPIn* input = m_pFirstConsumer; input; input = input->GetNextConsumer())
            input->NotifyDataReady();
    }
    m_bPending.store(true);
    return true;
}

const CSPData* CSPOut::WaitForRead(Event* readerEvent) const
{
    if (readerEvent && !readerEvent->Wait())
        return nullptr;
    return &m_data;
}

bool CSPOut::SetSynchronized(bool on)
{
    if (on)
        return !m_bSynchronized.load() && BeginSync();
    if (!m_bSynchronized.load())
        return false;
    EndSync();
    return true;
}

bool CSPOut::BeginSync()
{
    CriticalSectionLock hold(m_section);
    if (m_bSynchronized.load())
        return false;
    // CountConsumers enters the section again on this thread, so the section must be recursive.
    const int count = CountConsumers(true);
    if (count == 0)
        return false;
    std::shared_ptr<SSyncEvents> sync;
    try {
        sync = std::make_shared<SSyncEvents>();
        sync->events.reserve(count);
        sync->waitList.reserve(count);
        for (int i = 0; i < count; ++i) {
            sync->events.push_back(std::make_shared<Event>(true, false));
            sync->waitList.push_back(sync->events.back().get());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_pSync = sync;
    m_bSynchronized.store(true);
    // The start itself counts as pending, so the first write already waits for the consumers.
    m_bPending.store(true);
    std::size_t given = 0;
    for (CSPIn* input = m_pFirstConsumer; input && given < sync->events.size();
         input = input->GetNextConsumer()) {
        // Only an accepted event advances the index: with 3 events and one input detached since
        // the count, given ends at 2 and events[2] is set below.
        if (input->SetSyncEvent(sync->events[given]))
            ++given;
    }
    // An input that was detached between counting and handing out holds no event; nobody
    // would ever set its event, so it counts as released for good.
    for (std::size_t i = given; i < sync->events.size(); ++i)
        sync->events[i]->Set();
    return true;
}

void CSPOut::EndSync()
{
    // Waits before entering the section, so that consumers can still leave the chain meanwhile.
    if (m_bPending.load())
        WaitForAllReleased();
    CriticalSectionLock hold(m_section);
    for (CSPIn* input = m_pFirstConsumer; input; input = input->GetNextConsumer())
        input->SetSyncEvent(nullptr);
    m_pSync.reset();
    m_bSynchronized.store(false);
    m_bPending.store(false);
}

bool CSPOut::AddConsumer(CSPIn* input)
{
    if (!input)
        return false;
    CriticalSectionLock hold(m_section);
    if (m_bSynchronized.load() || input->GetSource())
        return false;
    // Created before linking, so a failed allocation leaves the input unconnected and the chain
    // unchanged.
    if (!m_pLife) {
        try {
            m_pLife = std::make_shared<SLife>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_pLife->output = this;
    }
    input->LinkToSource(this, m_pFirstConsumer);
    return true;
}

bool CSPOut::RemoveConsumer(CSPIn* input)
{
    if (!input)
        return false;
    CriticalSectionLock hold(m_section);
    if (m_bSynchronized.load() || input->GetSource() != this)
        return false;
    input->UnlinkFromSource(m_pFirstConsumer);
    return true;
}

void CSPOut::DropConsumer(CSPIn* input)
{
    CriticalSectionLock hold(m_section);
    // Works in both modes, unlike RemoveConsumer. The input's event stays in the wait list, so it
    // must remain set for the producer to go on.
    if (input->GetSource() == this)
        input->UnlinkFromSource(m_pFirstConsumer);
}

int CSPOut::CountConsumers(bool attachedOnly) const
{
    CriticalSectionLock hold(m_section);
    int count = 0;
    for (const CSPIn* input = m_pFirstConsumer; input; input = input->GetNextConsumer())
        if (!attachedOnly || input->IsAttached())
            ++count;
    return count;
}

void CopyOutputData(CSPOut& port, CSPData& copy)
{
    // Null here means synchronised, not empty; the copy then has to wait its turn as a writer
    // would.
    if (const CSPData* data = port.Lock()) {
        copy.Assign(data);
        port.Unlock(false);
        return;
    }
    copy.Assign(port.WaitForConsumers());
    port.Release();
}

} // namespace qor
