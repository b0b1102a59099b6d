#include "zelgraph/data/ScatterDataSet.h"

#include <algorithm>

#include "runtime/spu/SPData.h"

namespace qor {

CScatterDataSet::CScatterDataSet(std::wstring name, CSPIn* xInput, CSPIn* yInput, int size, bool zoomable)
    : CDataSet(std::move(name), zoomable)
    , m_xInput(xInput)
    , m_yInput(yInput)
{
    const auto n = static_cast<std::size_t>(std::max(0, size));
    m_currentX.assign(n, 0.0);
    m_currentY.assign(n, 0.0);
    m_pendingX.assign(n, 0.0);
    m_pendingY.assign(n, 0.0);
    // Nothing is shown before the first cloud has arrived (the zeroed arrays are no cloud).
    m_pointCount = 0;
    m_pendingXLength = m_pendingYLength = static_cast<int>(n);
    SetState(DATASET_READY);
}

bool CScatterDataSet::AppendInputValue(const CSPIn& input, const CSPData* data)
{
    std::lock_guard lock(GetLock());
    {
        const double* p = data ? data->GetVector(0) : nullptr;
        if (!p)
            return false;
        const int n = std::max(0, data->GetLength());
        if (&input == m_xInput)
            StoreX(p, n);
        else
            StoreY(p, n);
    }
    if (m_xArrivals != m_yArrivals)
        return false;
    Swap();
    return true;
}

void CScatterDataSet::Store(
    std::vector<double>& pending, int& length, int& arrivals, int partnerArrivals, const double* p, int n)
{
    ++arrivals;
    // A vector for an older cloud (its partner has moved on) is dropped.
    if (arrivals < partnerArrivals)
        return;
    const auto count = static_cast<std::size_t>(std::max(0, n));
    // Growing keeps what the partner array already holds.
    if (count > m_pendingX.size()) {
        m_pendingX.resize(count);
        m_pendingY.resize(count);
    }
    std::copy(p, p + count, pending.begin());
    length = static_cast<int>(count);
}

void CScatterDataSet::StoreX(const double* values, int n)
{
    std::lock_guard lock(GetLock());
    Store(m_pendingX, m_pendingXLength, m_xArrivals, m_yArrivals, values, n);
}

void CScatterDataSet::StoreY(const double* values, int n)
{
    std::lock_guard lock(GetLock());
    Store(m_pendingY, m_pendingYLength, m_yArrivals, m_xArrivals, values, n);
}

void CScatterDataSet::Swap()
{
    std::lock_guard lock(GetLock());
    std::swap(m_currentX, m_pendingX);
    std::swap(m_currentY, m_pendingY);
    // The cloud that became current shows its own points, never a longer earlier cloud's.
    m_pointCount = std::min(m_pendingXLength, m_pendingYLength);
    // The arrays now pending are as long as each other again.
    const std::size_t size = std::max(m_pendingX.size(), m_pendingY.size());
    m_pendingX.resize(size);
    m_pendingY.resize(size);
}

int CScatterDataSet::GetPointCount() const
{
    std::lock_guard lock(GetLock());
    return m_pointCount;
}

const double* CScatterDataSet::GetXValues() const
{
    std::lock_guard lock(GetLock());
    return m_currentX.data();
}

const double* CScatterDataSet::GetYValues() const
{
    std::lock_guard lock(GetLock());
    return m_currentY.data();
}

} // namespace qor
