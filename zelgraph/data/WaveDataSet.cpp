#include "zelgraph/data/WaveDataSet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "runtime/display/settings/GraphSettings.h"
#include "runtime/spu/SPData.h"

namespace qor {

namespace {
constexpr int kRawFile = 0;
constexpr int kExtremesFile = 1;
// Doubles per read of a rebuild when no block length is known.
constexpr std::uint64_t kRebuildChunk = 4096;

void Extremes(const double* p, std::uint64_t begin, std::uint64_t end, double& minimum, double& maximum)
{
    // Four running pairs, so that the comparisons do not wait for each other.
    double lo[4] = { minimum, minimum, minimum, minimum };
    double hi[4] = { maximum, maximum, maximum, maximum };
    std::uint64_t i = begin;
    for (; i + 4 <= end; i += 4)
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::min(lo[k], p[i + static_cast<std::uint64_t>(k)]);
            hi[k] = std::max(hi[k], p[i + static_cast<std::uint64_t>(k)]);
        }
    for (; i < end; ++i) {
        lo[0] = std::min(lo[0], p[i]);
        hi[0] = std::max(hi[0], p[i]);
    }
    minimum = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    maximum = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
}

// floor(x + 0.5) limited to [low, high] (NaN gives low).
std::uint64_t RoundedIndex(double x, std::uint64_t low, std::uint64_t high)
{
    const double r = std::floor(x + 0.5);
    if (!(r > static_cast<double>(low)))
        return low;
    if (r >= static_cast<double>(high))
        return high;
    return static_cast<std::uint64_t>(r);
}
} // namespace

CWaveDataSet::CWaveDataSet(std::wstring name, CSPIn* input, std::uint64_t columns, std::uint64_t rangeSamples,
    bool wrap, bool zoomable)
    : CDataSet(std::move(name), zoomable)
    , m_input(input)
    , m_partialMin(DBL_MAX)
    , m_partialMax(-DBL_MAX)
{
    CWaveDataSet::SetReadMode(false);
    SetColumns(columns);
    SetRangeSamples(rangeSamples);
    SetWrap(wrap);
    SetState(DATASET_READY);
    m_imageChanged = false;
}

bool CWaveDataSet::IsRealTime() const
{
    return CDataSet::IsRealTime() || !IsViewEnabled();
}

bool CWaveDataSet::SetReadMode(bool read)
{
    std::lock_guard lock(GetLock());
    if (!read) {
        if (IsViewEnabled()) {
            m_samplesStored = 0;
            // The files of the last transfer are emptied in place (SetMode 0 below); new ones
            // are made only when they are missing.
            if (GetComponentCount() < 2)
                ResetComponents(2);
            for (int i = 0; i < GetComponentCount(); ++i)
                GetComponent(i)->SetRecordSize(sizeof(double));
        }
        return CDataSet::SetReadMode(false);
    }
    if (!IsRealTime())
        CDataSet::SetReadMode(true);
    return IsReadMode();
}

void CWaveDataSet::BeginTransfer(const SSPFunctionParams& params)
{
    std::lock_guard lock(GetLock());
    if (params.GetTypeId() == kFunctionWave)
        SetRangeSamples(static_cast<std::uint64_t>(
            std::max(0, static_cast<const SSPWaveFunctionParams&>(params).dataSetSize)));
    // The value at the input when a producer starts is the one of its last run (or none);
    // the length of this run's blocks comes with its first value.
    SetBlockLength(0);
    // A new transfer starts from empty columns, whatever the last one left.
    m_viewSamples = m_rangeSamples;
    ResetColumns();
    m_imageChanged = true;
}

void CWaveDataSet::ApplyParams(const SSPFunctionParams& params)
{
    if (params.GetTypeId() == kFunctionWave)
        SetWrap(static_cast<const SSPWaveFunctionParams&>(params).waveFlag);
}

bool CWaveDataSet::AppendInputValue(const CSPIn& /*input*/, const CSPData* data)
{
    std::lock_guard lock(GetLock());
    SetState(DATASET_APPENDING);
    bool added = false;
    {
        const double* samples = data ? data->GetVector(0) : nullptr;
        if (samples) {
            const auto length = static_cast<std::uint64_t>(std::max(0, data->GetLength()));
            if (m_blockLength == 0)
                m_blockLength = length;
            // A shorter value would be read past its end: it is left out.
            if (m_blockLength > 0 && length >= m_blockLength)
                added = Append(samples, m_blockLength);
        }
    }
    SetState(DATASET_READY);
    return added;
}

void CWaveDataSet::SetColumns(std::uint64_t columns)
{
    std::lock_guard lock(GetLock());
    if (columns != m_columns || m_minima.size() != m_columns
        || (IsReadMode() && m_columnCount != m_columns)) {
        m_minima.assign(columns, 0.0);
        m_maxima.assign(columns, 0.0);
        m_columns = columns;
        ResetColumns();
        Rebuild();
    }
}

void CWaveDataSet::SetRangeSamples(std::uint64_t samples)
{
    std::lock_guard lock(GetLock());
    if (samples != m_rangeSamples) {
        m_rangeSamples = samples;
        m_viewSamples = samples;
        ResetColumns();
    }
}

void CWaveDataSet::SetBlockLength(std::uint64_t length)
{
    std::lock_guard lock(GetLock());
    m_blockLength = length;
}

void CWaveDataSet::SetWrap(bool wrap)
{
    std::lock_guard lock(GetLock());
    m_wrap = wrap;
}

bool CWaveDataSet::GetWrap() const
{
    std::lock_guard lock(GetLock());
    return m_wrap;
}

void CWaveDataSet::ResetColumns()
{
    std::lock_guard lock(GetLock());
    m_partialMin = DBL_MAX;
    m_partialMax = -DBL_MAX;
    m_accumulator = 0;
    m_columnCount = 0;
    m_writeIndex = 0;
}

const double* CWaveDataSet::GetMinValues()
{
    std::lock_guard lock(GetLock());
    if (!IsRealTime()) {
        // Every flag is asked, so that each is cleared.
        const bool view = IsViewChanged(kAxisX, true);
        const bool range = IsRangeChanged(kAxisX, true);
        const bool mode = IsModeChanged(true);
        if (view || range || mode)
            Rebuild();
    }
    return m_minima.data();
}

const double* CWaveDataSet::GetMaxValues()
{
    std::lock_guard lock(GetLock());
    return m_maxima.data();
}

std::uint64_t CWaveDataSet::GetColumns() const
{
    std::lock_guard lock(GetLock());
    return m_columns;
}

std::uint64_t CWaveDataSet::GetColumnCount() const
{
    std::lock_guard lock(GetLock());
    return m_columnCount;
}

std::uint64_t CWaveDataSet::GetWriteIndex() const
{
    std::lock_guard lock(GetLock());
    return m_writeIndex;
}

std::uint64_t CWaveDataSet::GetRangeSamples() const
{
    std::lock_guard lock(GetLock());
    return m_rangeSamples;
}

std::uint64_t CWaveDataSet::GetViewSamples() const
{
    std::lock_guard lock(GetLock());
    return m_viewSamples;
}

std::uint64_t CWaveDataSet::GetBlockLength() const
{
    std::lock_guard lock(GetLock());
    return m_blockLength;
}

std::uint64_t CWaveDataSet::GetSamplesStored() const
{
    std::lock_guard lock(GetLock());
    return m_samplesStored;
}

bool CWaveDataSet::TakeImageChanged()
{
    std::lock_guard lock(GetLock());
    return std::exchange(m_imageChanged, false);
}

void CWaveDataSet::PushColumn(double minimum, double maximum)
{
    if (m_columns == 0 || (!m_wrap && m_columnCount >= m_columns))
        return;
    m_minima[m_writeIndex] = minimum;
    m_maxima[m_writeIndex] = maximum;
    ++m_columnCount;
    m_writeIndex = (m_writeIndex + 1) % m_columns;
    m_imageChanged = true;
}

bool CWaveDataSet::Append(const double* p, std::uint64_t n)
{
    std::lock_guard lock(GetLock());
    if (!p || n == 0)
        return false;
    // The history keeps the first R samples of a transfer: the samples, and each block's
    // extremes, which come from the pass over the columns when it covers the block.
    std::uint64_t stored = 0;
    if (!IsReadMode() && !IsRealTime() && IsViewEnabled() && GetComponentCount() >= 2
        && m_samplesStored < m_rangeSamples) {
        stored = std::min(n, m_rangeSamples - m_samplesStored);
        GetComponent(kRawFile)->WriteRecords(p, stored);
        m_samplesStored += stored;
    }
    SExtremes block;
    const bool added = AppendColumns(p, n, stored == n ? &block : nullptr);
    if (stored > 0) {
        if (stored != n || !block.complete) {
            block = {};
            Extremes(p, 0, stored, block.minimum, block.maximum);
        }
        CDSFile* extremes = GetComponent(kExtremesFile);
        extremes->WriteRecord(&block.minimum);
        extremes->WriteRecord(&block.maximum);
    }
    return added;
}

bool CWaveDataSet::AppendColumns(const double* p, std::uint64_t n, SExtremes* block)
{
    if (m_viewSamples == 0 || m_columns == 0)
        return false;
    const std::uint64_t countBefore = m_columnCount;
    const double f
        = static_cast<double>(m_columns) * static_cast<double>(n) / static_cast<double>(m_viewSamples);
    if (m_columns >= m_viewSamples) {
        // At most one sample per column.
        const double step = static_cast<double>(n) / f;
        for (std::uint64_t i = 0; static_cast<double>(i) < f; ++i) {
            const auto index = static_cast<std::uint64_t>(static_cast<double>(i) * step);
            if (index >= n)
                break;
            PushColumn(p[index], p[index]);
        }
        return m_columnCount != countBefore;
    }
    // More samples than columns. A column is complete whenever the accumulator reaches 0.5,
    // so the first column after a reset spans half a column's worth of samples. Every sample
    // is visited once, for its column and for the block's extremes.
    const auto range = [p, block](std::uint64_t begin, std::uint64_t end, double& minimum, double& maximum) {
        double low = DBL_MAX, high = -DBL_MAX;
        Extremes(p, begin, end, low, high);
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
        if (block) {
            block->minimum = std::min(block->minimum, low);
            block->maximum = std::max(block->maximum, high);
        }
    };
    if (block)
        block->complete = true;
    m_accumulator += f;
    if (m_accumulator < 0.5) {
        range(0, n, m_partialMin, m_partialMax);
        return false;
    }
    const double old = m_accumulator - f;
    std::uint64_t j = RoundedIndex((0.5 - old) * static_cast<double>(n) / f, 0, n);
    double minimum = m_partialMin, maximum = m_partialMax;
    range(0, j, minimum, maximum);
    PushColumn(minimum, maximum);
    m_accumulator -= 1;
    for (double t = 1.5; m_accumulator >= 0.5; t += 1) {
        const std::uint64_t k = RoundedIndex((t - old) * static_cast<double>(n) / f, j, n);
        minimum = DBL_MAX;
        maximum = -DBL_MAX;
        range(j, k, minimum, maximum);
        PushColumn(minimum, maximum);
        m_accumulator -= 1;
        j = k;
    }
    m_partialMin = DBL_MAX;
    m_partialMax = -DBL_MAX;
    range(j, n, m_partialMin, m_partialMax);
    return m_columnCount != countBefore;
}

bool CWaveDataSet::Rebuild()
{
    std::lock_guard lock(GetLock());
    if (IsRealTime() || !IsReadMode() || m_columns == 0)
        return false;
    if (GetComponentCount() < 2) {
        // No history: the columns are the transfer's, which only the whole range may show.
        if (!ShowsWholeXRange())
            ResetColumns();
        return false;
    }
    CDSFile* raw = GetComponent(kRawFile);
    CDSFile* extremes = GetComponent(kExtremesFile);
    raw->Rewind();
    extremes->Rewind();
    ResetColumns();
    const CSPView& x = GetAxis(kAxisX);
    const double rs = x.GetRangeMin(), re = x.GetRangeMax();
    const double vs = GetVisibleXMin(), ve = GetVisibleXMax();
    // A range without width spans no samples (and would divide by zero).
    if (!(re > rs))
        return false;
    CDSFile* source = vs == rs && ve == re && extremes->GetWriteCount() >= m_columns ? extremes : raw;
    const std::uint64_t n = source->GetCounter(DSF_RECORDS_WRITTEN);
    const double d = static_cast<double>(n) / (re - rs);
    const auto bound = [n](double position) -> std::uint64_t {
        // Truncation toward zero, kept inside the records that exist.
        if (!(position > 0))
            return 0;
        return position >= static_cast<double>(n) ? n : static_cast<std::uint64_t>(position);
    };
    const std::uint64_t first = bound(d * (vs - rs));
    const std::uint64_t last = bound((ve - rs) * d);
    if (last <= first)
        return false;
    source->Skip(first);
    m_viewSamples = last - first;
    if (m_viewSamples > 1) {
        const std::uint64_t chunk = m_blockLength ? m_blockLength : kRebuildChunk;
        m_readBuffer.resize(static_cast<std::size_t>(std::min(m_viewSamples, chunk)));
        for (std::uint64_t left = m_viewSamples; left > 0;) {
            const std::uint64_t m = std::min<std::uint64_t>(left, m_readBuffer.size());
            source->ReadRecords(m_readBuffer.data(), m);
            Append(m_readBuffer.data(), m);
            left -= m;
        }
        m_imageChanged = true;
    }
    return true;
}

} // namespace qor
