/*
 * Holds what data sets share: a dense array of swap files, the read or write mode, state bits and
 * a share in a source item, guarded by one re-entrant lock. Input comes through AppendData, which
 * pins the value at the input and hands it to the virtual AppendInputValue, where a derived class
 * stores it. SetReadMode then turns the counted files from writing to reading.
 */
#include "zelgraph/data/DataSet.h"

#include "base/text/TextUtils.h"
#include "runtime/spu/SPIn.h"

namespace qor {

// The base receives a reference to m_lock before that member is constructed, so the base
// constructor must not lock it.
CDataSet::CDataSet(std::wstring name, bool zoomable)
    : CLockedCoordinateObject(zoomable, m_lock)
    , m_name(std::move(name))
{
}

CDataSet::~CDataSet()
{
    CItemShare source;
    {
        std::lock_guard lock(m_lock);
        for (auto& component : m_components)
            component.reset();
        m_componentCount = 0;
        source = std::move(m_source);
    }
    // The share goes outside the lock: the item may go with it.
}

void CDataSet::SetRealTime(bool realTime)
{
    std::lock_guard lock(m_lock);
    m_realTime = realTime;
}

bool CDataSet::IsRealTime() const
{
    std::lock_guard lock(m_lock);
    return m_realTime;
}

bool CDataSet::IsReadMode() const
{
    std::lock_guard lock(m_lock);
    return m_readMode;
}

bool CDataSet::SetReadMode(bool read)
{
    std::lock_guard lock(m_lock);
    // The first m_componentCount entries are used without a null check, so components must be
    // filled from 0 without gaps. Switching to writing empties the files.
    for (int i = 0; i < m_componentCount; ++i)
        m_components[static_cast<std::size_t>(i)]->SetMode(read ? 1 : 0);
    m_readMode = read;
    return read;
}

std::unique_ptr<CDSFile> CDataSet::CreateComponent()
{
    return std::make_unique<CDSFile>();
}

// The lock ends with the call, and SetComponent or ResetComponents deletes the file: hold
// GetLock() for as long as the pointer is used.
CDSFile* CDataSet::GetComponent(int i) const
{
    std::lock_guard lock(m_lock);
    return i >= 0 && i < kMaxComponents ? m_components[static_cast<std::size_t>(i)].get() : nullptr;
}

void CDataSet::SetComponent(std::unique_ptr<CDSFile> file, int i)
{
    if (i < 0 || i >= kMaxComponents)
        return;
    std::lock_guard lock(m_lock);
    auto& entry = m_components[static_cast<std::size_t>(i)];
    if (!entry)
        ++m_componentCount;
    entry = std::move(file);
}

void CDataSet::ResetComponents(int n)
{
    std::lock_guard lock(m_lock);
    for (auto& component : m_components)
        component.reset();
    m_componentCount = 0;
    for (int k = 0; k < n && m_componentCount < kMaxComponents; ++k) {
        // The slot follows the count, not k, so a failed file leaves no gap: with n = 3 and the
        // second failing, entries 0 and 1 are filled and the count is 2.
        auto& entry = m_components[static_cast<std::size_t>(m_componentCount)];
        entry = CreateComponent();
        if (entry && entry->Open())
            ++m_componentCount;
        else
            entry.reset();
    }
}

int CDataSet::GetComponentCount() const
{
    std::lock_guard lock(m_lock);
    return m_componentCount;
}

bool CDataSet::ShowsWholeXRange() const
{
    std::lock_guard lock(m_lock);
    const CSPView& x = GetAxis(kAxisX);
    return GetVisibleXMin() == x.GetRangeMin() && GetVisibleXMax() == x.GetRangeMax();
}

bool CDataSet::IsReady() const
{
    std::lock_guard lock(m_lock);
    return (m_state & DATASET_READY) != 0;
}

// Replaces the whole word: setting DATASET_APPENDING alone clears DATASET_READY.
void CDataSet::SetState(unsigned state)
{
    std::lock_guard lock(m_lock);
    m_state = state;
}

bool CDataSet::TestState(unsigned mask) const
{
    std::lock_guard lock(m_lock);
    return (m_state & mask) != 0;
}

CShellItem* CDataSet::GetSourceItem() const
{
    std::lock_guard lock(m_lock);
    return m_source.Get();
}

void CDataSet::SetSourceItem(CShellItem* item, bool mark)
{
    CItemShare previous;
    {
        std::lock_guard lock(m_lock);
        // Binding null drops the old share but leaves the changed flag alone unless mark is set.
        if (item != m_source.Get()) {
            CItemShare next;
            if (item) {
                item->AddShare();
                next = CItemShare(item);
                m_sourceChanged = true;
            }
            previous = std::exchange(m_source, std::move(next));
        }
        if (mark)
            m_sourceChanged = true;
    }
    // The old share goes outside the lock: the item may go with it.
}

bool CDataSet::TakeSourceChanged(bool clear)
{
    std::lock_guard lock(m_lock);
    const bool changed = m_sourceChanged;
    if (clear)
        m_sourceChanged = false;
    return changed;
}

bool CDataSet::AppendData(CSPIn& input)
{
    std::lock_guard lock(GetLock());
    // The value outlives the call below and is released before the data set's lock, so the pointer
    // stays valid throughout AppendInputValue. It may be null.
    const CInputValue value(input);
    return AppendInputValue(input, value.Get());
}

CDataSet::CInputValue::CInputValue(CSPIn& input)
    : m_input(input)
{
    // An unsynchronised source may be written at any time: its section is held while the
    // value is read. A synchronised one waits for this input's release instead.
    m_value = input.LockSource();
    m_locked = m_value != nullptr;
    if (!m_value)
        m_value = input.GetData();
}

CDataSet::CInputValue::~CInputValue()
{
    if (m_locked)
        m_input.UnlockSource(false);
}

CDataSet* FindDataSetByName(
    const std::vector<std::unique_ptr<CDataSet>>& list, const std::wstring& name, bool caseSensitive)
{
    for (const auto& dataSet : list)
        if (caseSensitive ? dataSet->GetName() == name : EqualNoCase(dataSet->GetName(), name))
            return dataSet.get();
    return nullptr;
}

} // namespace qor
