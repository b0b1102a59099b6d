/*
 * Keeps a parameter's values twice: in a ring in memory, which the getters read, and as a full
 * history in one swap file. While a transfer writes, AppendValues feeds both. In read mode Reload
 * refills the ring with the records under the visible x interval, and a change of mode or x view
 * triggers it again. The ring's capacity therefore follows the view after a reload, and
 * BeginTransfer sets it back to the size in the function's record.
 */
#include "zelgraph/data/ParamDataSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

#include "runtime/display/settings/GraphSettings.h"
#include "runtime/spu/SPData.h"
#include "zelgraph/display/UserPromptLater.h"

namespace qor {

namespace {
constexpr int kValueFile = 0;
constexpr const wchar_t* kUnsupportedInput = L"Parameter dataset input type unsupported";

// A record position of the history for x: trunc((x − rs) × d), limited to 0 … m.
std::uint64_t RecordAt(double x, double rs, double d, std::uint64_t m)
{
    const double position = (x - rs) * d;
    // The negated test also sends NaN to 0. Both limits are checked before the cast, because
    // converting a double outside the integer's range is undefined.
    if (!(position > 0))
        return 0;
    if (position >= static_cast<double>(m))
        return m;
    return static_cast<std::uint64_t>(position);
}
} // namespace

CParamDataSet::CParamDataSet(std::wstring name, CSPIn* input, int capacity, bool zoomable)
    : CDataSet(std::move(name), zoomable)
    , m_input(input)
{
    SetCapacity(capacity);
    // The history is kept whether or not the graph can be zoomed.
    ResetComponents(1);
    // One record is one double, so the file's record counters count values, which Reload relies
    // on. Without a file the data set works from the ring alone.
    if (CDSFile* file = GetComponent(kValueFile))
        file->SetRecordSize(sizeof(double));
    SetState(DATASET_READY);
}

int CParamDataSet::SetMode(int mode)
{
    std::lock_guard lock(GetLock());
    const int result = CDataSet::SetMode(mode);
    if (!IsRealTime() && IsModeChanged(true))
        Reload();
    return result;
}

void CParamDataSet::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    std::lock_guard lock(GetLock());
    // The base stores the new view first, since Reload reads the visible bounds from it. Only a
    // change in x matters: y does not select records.
    CDataSet::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
    if (!IsRealTime() && IsViewChanged(kAxisX, true))
        Reload();
}

void CParamDataSet::SetViewOnly(int axes, double viewMin, double viewMax)
{
    std::lock_guard lock(GetLock());
    CDataSet::SetViewOnly(axes, viewMin, viewMax);
    if (!IsRealTime() && IsViewChanged(kAxisX, true))
        Reload();
}

bool CParamDataSet::SetCapacity(int n)
{
    std::lock_guard lock(GetLock());
    n = std::max(0, n);
    // An unchanged size keeps the ring's contents and counters. Any other call zeroes the values
    // and starts from an empty ring.
    if (n == m_capacity && m_values.size() == static_cast<std::size_t>(n) && n > 0)
        return false;
    try {
        m_ramp.resize(static_cast<std::size_t>(n));
        std::iota(m_ramp.begin(), m_ramp.end(), 0.0);
        m_values.assign(static_cast<std::size_t>(n), 0.0);
        m_capacity = n;
    } catch (const std::bad_alloc&) {
        // When memory runs out the ring has capacity 0 and the result is still true, so callers
        // must check m_capacity, as Reload does.
        m_ramp.clear();
        m_values.clear();
        m_capacity = 0;
    }
    m_count = 0;
    m_writeIndex = 0;
    return true;
}

bool CParamDataSet::AppendInputValue(const CSPIn& /*input*/, const CSPData* data)
{
    std::lock_guard lock(GetLock());
    const int type = data ? data->GetType() : SPDATA_EMPTY;
    if (type == SPDATA_NUMBER)
        return AppendValue(data->GetNumber());
    // Only vector 0 of a vector value is taken. Everything else, a null value included, ends in
    // the prompt, which is posted because the lock is held here.
    if (type == SPDATA_VECTOR && data->GetVector(0))
        return AppendValues(data->GetVector(0), data->GetLength());
    PromptRequest request;
    request.text = kUnsupportedInput;
    request.caption = L"QOr";
    PostUserPromptLater(nullptr, std::move(request));
    return false;
}

bool CParamDataSet::AppendValue(double v)
{
    return AppendValues(&v, 1);
}

bool CParamDataSet::AppendValues(const double* p, int n)
{
    std::lock_guard lock(GetLock());
    // With no capacity nothing is stored, not even in the file.
    if (!p || n <= 0 || m_capacity <= 0)
        return false;
    const int b = std::min(n, m_capacity);
    for (int k = 0; k < b; ++k) {
        m_values[static_cast<std::size_t>(m_writeIndex)] = p[k];
        // Wraps at the end: with capacity 4 and write index 3, two values go to slots 3 and 0 and
        // the index becomes 1.
        m_writeIndex = (m_writeIndex + 1) % m_capacity;
    }
    // Grows past the capacity on purpose: Slot compares the two to tell whether the ring has
    // wrapped.
    m_count += b;
    if (!IsReadMode())
        if (CDSFile* file = GetComponent(kValueFile))
            file->WriteRecords(p, static_cast<std::uint64_t>(b));
    return true;
}

// The old values stay in their slots but are out of reach: GetLastIndex gives -1 and GetY 0.
void CParamDataSet::ResetCount()
{
    std::lock_guard lock(GetLock());
    m_count = 0;
    m_writeIndex = 0;
}

void CParamDataSet::Reload()
{
    std::lock_guard lock(GetLock());
    CDSFile* file = GetComponent(kValueFile);
    if (IsRealTime() || !IsReadMode())
        return;
    if (!file) {
        // No history: the ring holds the transfer's values, which only the whole range may
        // show.
        if (!ShowsWholeXRange())
            ResetCount();
        return;
    }
    file->Rewind();
    ResetCount();
    const CSPView& axis = GetAxis(kAxisX);
    const double rs = axis.GetRangeMin();
    const double re = axis.GetRangeMax();
    const double vs = GetVisibleXMin();
    const double ve = GetVisibleXMax();
    const std::uint64_t m = file->GetCounter(DSF_RECORDS_WRITTEN);
    // A range of no width spans the whole history.
    const double d = re > rs ? static_cast<double>(m) / (re - rs) : 0;
    // With 1000 records over the range 0 to 10, d is 100, so a view from 2.5 to 5 gives first 250,
    // last 500 and 250 values to read.
    std::uint64_t first = d > 0 ? RecordAt(vs, rs, d, m) : 0;
    const std::uint64_t last = d > 0 ? std::max(first, RecordAt(ve, rs, d, m)) : m;
    // At least two values (as many as the ring holds), never more than the history has.
    std::uint64_t v
        = std::max<std::uint64_t>(last - first, static_cast<std::uint64_t>(std::min(m_capacity, 2)));
    v = std::min<std::uint64_t>(v, m);
    // Moves the start back so that v records fit before the end: a view at the very end, with
    // first = last = 1000 and v = 2, reads from 998.
    first = std::min(first, m - v);
    if (v == 0 || v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return;
    SetCapacity(static_cast<int>(v));
    if (static_cast<std::uint64_t>(m_capacity) != v)
        return;
    // Skip counts from record 0 because of the Rewind above. ResetCount left the write index at 0,
    // so with the ring marked full, index 0 is the first record read.
    file->Skip(first);
    file->ReadRecords(m_values.data(), v);
    m_count = m_capacity;
}

bool CParamDataSet::SetReadMode(bool read)
{
    std::lock_guard lock(GetLock());
    if (IsRealTime())
        return IsReadMode();
    // The mode must change first, since Reload does nothing outside read mode.
    CDataSet::SetReadMode(read);
    if (read)
        Reload();
    return IsReadMode();
}

void CParamDataSet::BeginTransfer(const SSPFunctionParams& params)
{
    if (params.GetTypeId() == kFunctionParam)
        SetCapacity(static_cast<const SSPParamFunctionParams&>(params).dataSetSize);
}

std::size_t CParamDataSet::Slot(int i) const
{
    // Before the ring wraps the values are in slot order; afterwards the oldest is at the
    // write index.
    const int start = m_count < m_capacity ? 0 : m_writeIndex;
    return static_cast<std::size_t>((i + start) % m_capacity);
}

int CParamDataSet::GetLastIndex() const
{
    std::lock_guard lock(GetLock());
    return static_cast<int>(std::min<std::int64_t>(m_capacity, m_count)) - 1;
}

double CParamDataSet::GetY(int i) const
{
    std::lock_guard lock(GetLock());
    if (i < 0 || i >= std::min<std::int64_t>(m_capacity, m_count))
        return 0;
    return m_values[Slot(i)];
}

double CParamDataSet::GetX(int i, double /*low*/, double /*high*/) const
{
    std::lock_guard lock(GetLock());
    const double xmin = GetVisibleXMin();
    const double xmax = GetVisibleXMax();
    if (m_capacity <= 1)
        return xmin;
    // Spreads the slots, filled or not, evenly over the visible interval: with capacity 5 and a
    // view from 0 to 8, index 1 lies at 2.
    return static_cast<double>(i) / static_cast<double>(m_capacity - 1) * (xmax - xmin) + xmin;
}

int CParamDataSet::FindIndex(double x, double /*y*/) const
{
    std::lock_guard lock(GetLock());
    const double xmin = GetVisibleXMin();
    const double xmax = GetVisibleXMax();
    if (m_capacity <= 1 || !(xmax > xmin))
        return 0;
    // Inverse of GetX, rounded to the nearest index: in that view 2.9 gives 1. Positions more than
    // half a step left of the view give -1, those to the right the last slot.
    const double t = std::floor((x - xmin) / (xmax - xmin) * static_cast<double>(m_capacity - 1) + 0.5);
    if (t < 0)
        return -1;
    return t >= static_cast<double>(m_capacity - 1) ? m_capacity - 1 : static_cast<int>(t);
}

int CParamDataSet::GetCapacity() const
{
    std::lock_guard lock(GetLock());
    return m_capacity;
}

std::int64_t CParamDataSet::GetCount() const
{
    std::lock_guard lock(GetLock());
    return m_count;
}

int CParamDataSet::GetWriteIndex() const
{
    std::lock_guard lock(GetLock());
    return m_writeIndex;
}

const double* CParamDataSet::GetRamp() const
{
    std::lock_guard lock(GetLock());
    return m_ramp.data();
}

// Values are in slot order, so after a wrap the oldest is at GetWriteIndex(). SetCapacity, and so
// Reload, can invalidate the pointer: hold the lock while using it.
const double* CParamDataSet::GetValues() const
{
    std::lock_guard lock(GetLock());
    return m_values.data();
}

} // namespace qor
