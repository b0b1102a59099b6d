#include "runtime/spu/SPIn.h"

#include <new>

#include "base/shell/ItemOwner.h"
#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPOut.h"

namespace qor {

namespace {

WPARAM AsWParam(const void* p)
{
    return reinterpret_cast<WPARAM>(p);
}
LPARAM AsLParam(const void* p)
{
    return reinterpret_cast<LPARAM>(p);
}

} // namespace

bool CSPIn::CShellTarget::PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The shell takes the sender key as lParam and the data as wParam, as the input passes them.
    return m_pShell && m_pShell->PostShellMessage(lParam, message, wParam) != 0;
}

CSPIn::CSPIn() = default;

CSPIn::~CSPIn()
{
    {
        CriticalSectionLock hold(m_section);
        DetachLocked();
    }
    // A reader still inside a fetch has been woken above; let it leave before we go.
    {
        std::lock_guard wait(m_targetLock);
    }
    // Leave the chain even while the source is synchronised: the chain must not keep a
    // pointer to a destroyed input.
    if (CSPOut* source = m_pSource.load())
        source->DropConsumer(this);
}

// ---------------------------------------------------------------------------------------
// Connection

bool CSPIn::Connect(CSPOut* source)
{
    if (!Disconnect() || !source)
        return false;
    source->AddConsumer(this);
    return IsConnected();
}

int CSPIn::SetNumber(double value)
{
    return Disconnect() ? m_data.SetNumber(value) : SPDATA_EMPTY;
}

int CSPIn::SetString(const wchar_t* text)
{
    return Disconnect() ? m_data.SetString(text) : SPDATA_EMPTY;
}

bool CSPIn::StoreNumber(double value)
{
    return ChangeDeliveredValue([value](CSPData& data) { return data.SetNumber(value) == SPDATA_NUMBER; });
}

bool CSPIn::Disconnect()
{
    CSPOut* source = m_pSource.load();
    if (!source) {
        m_data.Clear();
        return true;
    }
    source->RemoveConsumer(this);
    return !IsConnected();
}

void CSPIn::LinkToSource(CSPOut* source, CSPIn*& head)
{
    m_pNextConsumer = nullptr;
    CSPIn** link = &head;
    while (*link)
        link = &(*link)->m_pNextConsumer;
    *link = this;
    m_pSourceLife = source->m_pLife;
    m_pSource.store(source);
}

void CSPIn::UnlinkFromSource(CSPIn*& head)
{
    for (CSPIn** link = &head; *link; link = &(*link)->m_pNextConsumer) {
        if (*link == this) {
            *link = m_pNextConsumer;
            break;
        }
    }
    m_pNextConsumer = nullptr;
    m_pSource.store(nullptr);
}

// ---------------------------------------------------------------------------------------
// Attaching

bool CSPIn::Attach(CSPInTarget* target, int kind)
{
    if (!target || kind < SPIN_TARGET_WINDOW || kind > SPIN_TARGET_SHELL)
        return false;
    CSPInWindow* window = nullptr;
    if (kind == SPIN_TARGET_WINDOW) {
        window = dynamic_cast<CSPInWindow*>(target);
        if (!window)
            return false;
    }
    CriticalSectionLock hold(m_section);
    if (IsAttachedLocked())
        return false;
    if (window) {
        try {
            InputWindowMap().Add(window, this);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_pTarget = target;
    m_nTargetKind = kind;
    m_bAttached.store(true, std::memory_order_release);
    return true;
}

bool CSPIn::AttachToWindow(CSPInWindow* window)
{
    return Attach(window, SPIN_TARGET_WINDOW);
}

bool CSPIn::AttachToSPU(CSPInTarget* unit)
{
    return Attach(unit, SPIN_TARGET_SPU);
}

bool CSPIn::AttachToShell(CItemOwner* shell)
{
    if (!shell)
        return false;
    CriticalSectionLock hold(m_section);
    if (IsAttachedLocked())
        return false;
    m_shellTarget.m_pShell = shell;
    return Attach(&m_shellTarget, SPIN_TARGET_SHELL);
}

void CSPIn::DropSyncLocked()
{
    if (!m_bSync.load())
        return;
    // Waking both sides: a reader blocked in GetData returns, and the producer's event
    // stays set for good (nothing resets it once this input is out of synchronised mode),
    // so a producer that counts on this input never waits for it again.
    m_ownEvent.Set();
    if (m_pProducerEvent)
        m_pProducerEvent->Set();
    m_pProducerEvent.reset();
    m_bSync.store(false);
}

void CSPIn::DetachLocked()
{
    RemoveFromWindowMap();
    DropSyncLocked();
    m_bAttached.store(false, std::memory_order_release);
    m_pTarget = nullptr;
    m_nTargetKind = SPIN_TARGET_NONE;
    m_shellTarget.m_pShell = nullptr;
}

void CSPIn::Detach()
{
    {
        CriticalSectionLock hold(m_section);
        DetachLocked();
    }
    // Outside the section: the source's section comes first in the lock order.
    Disconnect();
}

void CSPIn::DetachFromWindow(const CSPInWindow* window)
{
    {
        CriticalSectionLock hold(m_section);
        if (m_nTargetKind != SPIN_TARGET_WINDOW || m_pTarget != window)
            return;
        DetachLocked();
    }
    Disconnect();
}

void CSPIn::LeaveSync()
{
    CriticalSectionLock hold(m_section);
    DropSyncLocked();
}

void CSPIn::OnShellDeath(CShell*)
{
    Detach();
}

int CSPIn::GetTargetKind() const
{
    CriticalSectionLock hold(m_section);
    return m_nTargetKind;
}

bool CSPIn::GetTargetSPU(CSPInTarget*& unit) const
{
    CriticalSectionLock hold(m_section);
    unit = m_nTargetKind == SPIN_TARGET_SPU ? m_pTarget : nullptr;
    return unit != nullptr;
}

CShell* CSPIn::GetTargetShell() const
{
    CriticalSectionLock hold(m_section);
    return m_nTargetKind == SPIN_TARGET_SHELL && m_shellTarget.m_pShell
        ? m_shellTarget.m_pShell->GetOwnerShell()
        : nullptr;
}

void CSPIn::RemoveFromWindowMap()
{
    CriticalSectionLock hold(m_section);
    if (m_nTargetKind == SPIN_TARGET_WINDOW && m_pTarget)
        InputWindowMap().Remove(static_cast<CSPInWindow*>(m_pTarget), this);
}

// ---------------------------------------------------------------------------------------
// Reading

const CSPData* CSPIn::GetAttachedData()
{
    std::lock_guard hold(m_targetLock);
    const CSPOut* source = m_pSource.load();
    if (source && m_bSync.load())
        return source->WaitForRead(&m_ownEvent);
    return source ? &source->m_data : &m_data;
}

bool CSPIn::ReleaseAttachedData()
{
    // Detached since the caller asked: the lock and the mode tell nothing any more, and the
    // answer is the one an unattached input gives.
    if (!IsAttached())
        return false;
    // Only the section: a window's queue releases inside the notification, which holds it.
    CriticalSectionLock section(m_section);
    if (m_bSync.load()) {
        m_ownEvent.Reset();
        if (m_pProducerEvent)
            m_pProducerEvent->Set();
    }
    return true;
}

const CSPData* CSPIn::LockSource()
{
    CSPOut* source = m_pSource.load();
    return source ? source->Lock() : nullptr;
}

void CSPIn::UnlockSource(bool resetCounter)
{
    CSPOut* source = m_pSource.load();
    if (!source || source->IsSynchronized())
        return;
    if (resetCounter)
        m_nPending.store(0);
    source->Unlock(false);
}

void CSPIn::TakeSourceCopy()
{
    m_bPrivateCopy = true;
    bool connected = false;
    if (const std::shared_ptr<CSPOut::SLife>& life = m_pSourceLife) {
        // The life lock keeps the source from going while it is read; its destructor marks
        // it gone under this lock before anything else.
        CriticalSectionLock alive(life->lock);
        CSPOut* source = life->output;
        if (source && m_pSource.load() == source) {
            CriticalSectionLock hold(source->m_section);
            if (source->m_bSynchronized.load()) {
                // Not a source of this kind: its hand-over keeps the value whole; the input
                // reads it as it did.
                m_bPrivateCopy = false;
                return;
            }
            const std::uint64_t entries = source->GetEntryCount();
            if (!m_bCopyConnected || source != m_pCopiedFrom || entries != m_copiedEntries) {
                m_copy.Assign(&source->m_data);
                m_pCopiedFrom = source;
                m_copiedEntries = entries;
            }
            connected = true;
        }
    }
    m_bCopyConnected = connected;
}

// ---------------------------------------------------------------------------------------
// Notification

void CSPIn::PostToTargetLocked(std::uint32_t message, LPARAM windowArgument, WPARAM flag)
{
    if (!m_pTarget)
        return;
    if (m_nTargetKind == SPIN_TARGET_WINDOW)
        m_pTarget->PostInputMessage(message, AsWParam(this), windowArgument);
    else
        m_pTarget->PostInputMessage(message, flag, AsLParam(this));
}

void CSPIn::NotifyDataReady()
{
    CriticalSectionLock hold(m_section);
    if (m_bSync.load()) {
        if (m_pProducerEvent)
            m_pProducerEvent->Reset();
        m_ownEvent.Set();
    }
    if (!IsAttachedLocked())
        return;
    const WPARAM flag = m_bSync.load() ? 1 : 0;
    switch (m_nTargetKind) {
    case SPIN_TARGET_WINDOW:
        if (!static_cast<CSPInWindow*>(m_pTarget)->IsWindowAlive()) {
            // The source is synchronised, so the input stays in its chain; only the target
            // goes, which also releases the producer.
            DetachLocked();
            return;
        }
        PostToTargetLocked(UWM_INPUT_DATA, static_cast<LPARAM>(flag), flag);
        break;
    case SPIN_TARGET_SHELL:
        PostToTargetLocked(UWM_INPUT_DATA, static_cast<LPARAM>(flag), flag);
        break;
    default:
        // An SPU instance reads the input in its own steps.
        break;
    }
}

void CSPIn::NotifyDataChanged()
{
    m_nPending.fetch_add(1);
    CriticalSectionLock hold(m_section);
    if (m_nTargetKind == SPIN_TARGET_WINDOW || m_nTargetKind == SPIN_TARGET_SHELL)
        PostToTargetLocked(UWM_INPUT_DATA, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Synchronisation

bool CSPIn::SetSyncEvent(std::shared_ptr<Event> producerEvent)
{
    return producerEvent ? BeginSync(std::move(producerEvent)) : EndSync();
}

bool CSPIn::BeginSync(std::shared_ptr<Event> producerEvent)
{
    // A fetch that saw the mode off a moment ago returns the unsynchronised value, as it
    // would have just before; one that sees it on waits for the first value.
    CriticalSectionLock hold(m_section);
    if (!IsAttachedLocked() || m_bSync.load())
        return false;
    m_pProducerEvent = std::move(producerEvent);
    m_ownEvent.Reset();
    // The producer's first write need not wait for this input.
    m_pProducerEvent->Set();
    m_bSync.store(true);
    PostToTargetLocked(UWM_INPUT_TRANSFER, AsLParam(m_pSource.load()), 1);
    return true;
}

bool CSPIn::EndSync()
{
    CriticalSectionLock hold(m_section);
    if (!IsAttachedLocked() || !m_bSync.load())
        return false;
    // Waking a reader blocked in GetData and leaving the mode in one step: a release in
    // between would reset the own event while the mode is still on and put that reader
    // back to sleep.
    DropSyncLocked();
    PostToTargetLocked(UWM_INPUT_TRANSFER, 0, 0);
    return true;
}

} // namespace qor
