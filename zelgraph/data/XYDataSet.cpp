/*
 * Holds the latest x and y vectors of a curve and answers point and index queries on them. An
 * arriving vector is routed to one side by its input, copied in Arrive, and then updates the sort
 * flag (x) or the limits (y). Queries go through GetPointCount, which is 0 until both arrival
 * flags are set. Methods lock and then call others that lock again, so the lock must be recursive.
 */
#include "zelgraph/data/XYDataSet.h"

#include <algorithm>

#include "runtime/spu/SPData.h"
#include "zelgraph/draw/DrawSupport.h"

namespace qor {

CXYDataSet::CXYDataSet(std::wstring name, CSPIn* xInput, CSPIn* yInput, bool zoomable)
    : CDataSet(std::move(name), zoomable)
    , m_xInput(xInput)
    , m_yInput(yInput)
{
    if (m_xInput) {
        bool hasVector = false;
        {
            // The inner scope destroys this value before AppendData is called on the same input.
            const CInputValue value(*m_xInput);
            hasVector = value.Get() && value.Get()->GetVector(0);
        }
        if (hasVector)
            CXYDataSet::AppendData(*m_xInput);
    }
    SetState(DATASET_READY);
}

bool CXYDataSet::AppendInputValue(const CSPIn& input, const CSPData* data)
{
    std::lock_guard lock(GetLock());
    {
        const double* p = data ? data->GetVector(0) : nullptr;
        if (!p)
            return false;
        const int n = std::max(0, data->GetLength());
        // Any input other than the x input counts as y.
        if (&input == m_xInput)
            SetX(p, n);
        else
            SetY(p, n);
    }
    return m_xArrived && m_yArrived;
}

// With 100 points on both sides, an x of 50 clears the y flag, so the count drops to 0. The
// following y of 50 finds its own flag cleared, leaves x alone and completes the pair with 50
// points.
void CXYDataSet::Arrive(std::vector<double>& values, bool& arrived, bool& partner, const double* p, int n)
{
    const auto length = static_cast<std::size_t>(std::max(0, n));
    // A new length after a complete pair waits for the partner's values of the new pair.
    if (length != values.size() && arrived && partner)
        partner = false;
    values.assign(p, p + length);
    arrived = true;
}

void CXYDataSet::SetX(const double* values, int n)
{
    std::lock_guard lock(GetLock());
    Arrive(m_x, m_xArrived, m_yArrived, values, n);
    // Equal neighbours still count as sorted, as does an empty vector.
    m_sorted = std::is_sorted(m_x.begin(), m_x.end());
}

void CXYDataSet::SetY(const double* values, int n)
{
    std::lock_guard lock(GetLock());
    Arrive(m_y, m_yArrived, m_xArrived, values, n);
    // Spans all of m_y, even values beyond a shorter x; an empty vector gives limits of 0.
    const auto [low, high] = std::minmax_element(m_y.begin(), m_y.end());
    m_yMin = low != m_y.end() ? *low : 0;
    m_yMax = high != m_y.end() ? *high : 0;
}

int CXYDataSet::GetPointCount() const
{
    std::lock_guard lock(GetLock());
    return m_xArrived && m_yArrived ? static_cast<int>(std::min(m_x.size(), m_y.size())) : 0;
}

int CXYDataSet::GetLastIndex() const
{
    // Gives -1 while the pair is incomplete or empty.
    return GetPointCount() - 1;
}

const double* CXYDataSet::GetXValues() const
{
    std::lock_guard lock(GetLock());
    return m_x.data();
}

const double* CXYDataSet::GetYValues() const
{
    std::lock_guard lock(GetLock());
    return m_y.data();
}

bool CXYDataSet::IsSorted() const
{
    std::lock_guard lock(GetLock());
    return m_sorted;
}

double CXYDataSet::GetYMin() const
{
    std::lock_guard lock(GetLock());
    return m_yMin;
}

double CXYDataSet::GetYMax() const
{
    std::lock_guard lock(GetLock());
    return m_yMax;
}

int CXYDataSet::FindIndexBelow(double x) const
{
    std::lock_guard lock(GetLock());
    const int n = GetPointCount();
    return n > 0 ? FindFloorIndex(m_x.data(), n, x) : -1;
}

int CXYDataSet::FindIndexAbove(double x) const
{
    std::lock_guard lock(GetLock());
    const int n = GetPointCount();
    return n > 0 ? FindCeilIndex(m_x.data(), n, x) : -1;
}

int CXYDataSet::FindIndex(double x, double /*y*/) const
{
    return FindIndexBelow(x);
}

double CXYDataSet::GetX(int i, double /*low*/, double /*high*/) const
{
    std::lock_guard lock(GetLock());
    // The bound is the pair's count: with 5 x and 3 y values, index 4 gives 0.
    return i >= 0 && i < GetPointCount() ? m_x[static_cast<std::size_t>(i)] : 0;
}

double CXYDataSet::GetY(int i) const
{
    std::lock_guard lock(GetLock());
    return i >= 0 && i < GetPointCount() ? m_y[static_cast<std::size_t>(i)] : 0;
}

} // namespace qor
