/*
 * Turns incoming spectra into a ring of display lines and, for zoomable data, keeps them in swap
 * files from which the lines of a visible range can be rebuilt. AppendInputValue and both reload
 * paths feed AddSpectrum, which hands the spectrum to WriteHistory, then merges or interpolates it
 * and stores results through PushLine; GetLine reads them back. The bin count sizes the arrays,
 * the ring and the file records, so it must be set before frequencies or spectra. Methods call one
 * another with the data set's lock held, so that lock must be re-entrant.
 */
#include "zelgraph/data/SpecDataSet.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/Memory.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellFile.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPIn.h"
#include "zelgraph/display/UserPromptLater.h"

namespace qor {

namespace {
constexpr int kSpectraFile = 0;
constexpr int kOverviewFile = 1;

// Width of the whole virtual desktop, not of one monitor. Without an application object or a
// primary screen a fixed width stands in, so that the data set also works without a GUI.
int VirtualScreenWidth()
{
    if (QGuiApplication::instance())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->virtualGeometry().width();
    return 1024;
}

// The message is queued rather than shown at once because AddSpectrum calls this with the data
// set's lock held.
void ShowLater(std::wstring text)
{
    PromptRequest request;
    request.text = std::move(text);
    request.icon = PromptIcon::Error;
    PostUserPromptLater(nullptr, std::move(request));
}

// Truncation toward zero of a record position, kept inside [0, n].
std::int64_t RecordBound(double position, std::int64_t n)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(position > 0))
        return 0;
    // The upper bound is tested before the cast, since converting a double too large for the
    // integer type is undefined.
    return position >= static_cast<double>(n) ? n : static_cast<std::int64_t>(position);
}

// Values in each spectrum of a value: a vector's rows, an array's rows per column (one value
// for an array stored as one column); 0 for any other value.
int SpectrumLength(const CSPData& data)
{
    if (data.GetType() == SPDATA_VECTOR)
        return data.GetLength();
    if (data.GetType() == SPDATA_ARRAY) {
        const qorNumber* number = data.GetNumeric();
        // The single-column case gives 1, so AppendInputValue drops such an array as a spectrum
        // unless there is just one bin.
        return number && number->GetCols() == 1 ? 1 : data.GetLength();
    }
    return 0;
}
} // namespace

CSpecDataSet::CSpecDataSet(std::wstring name, CSPIn* frequencyInput, CSPIn* spectrumInput,
    std::int64_t timeSpan, int lineCapacity, int bins, bool zoomable)
    : CDataSet(std::move(name), zoomable)
    , m_frequencyInput(frequencyInput)
    , m_spectrumInput(spectrumInput)
    , m_screenWidth(std::max(1, VirtualScreenWidth()))
{
    // The components must exist before SetBinCount runs, because that call gives each of them its
    // record size.
    if (zoomable)
        ResetComponents(2);
    SetBinCount(bins);
    SetLineCapacity(lineCapacity);
    SetTimeSpan(timeSpan);
    SetState(DATASET_READY);
    if (m_frequencyInput)
        AppendData(*m_frequencyInput);
    // Clears the rate SetTimeSpan has just worked out. WriteHistory therefore makes no overview
    // records until SetTimeSpan or SetScreenWidth sets a rate again.
    m_spectraPerScreenPixel = 0;
    m_overviewCounter = 0;
}

CSpecDataSet::~CSpecDataSet() = default;

// A component made later, as in SetReadMode, gets its record size from the current bin count here;
// one that already exists is resized by SetBinCount.
std::unique_ptr<CDSFile> CSpecDataSet::CreateComponent()
{
    auto file = std::make_unique<CDSFSpec>();
    file->SetRecordSize(static_cast<std::uint64_t>(std::max(0, m_bins)) * sizeof(double));
    return file;
}

bool CSpecDataSet::AppendInputValue(const CSPIn& input, const CSPData* data)
{
    std::lock_guard lock(GetLock());
    if (!data)
        return false;
    // When one input serves both roles it is treated as the spectrum input, and the frequencies
    // are left alone.
    if (&input == m_frequencyInput && &input != m_spectrumInput) {
        const double* frequencies = data->GetVector(0);
        const int length = SpectrumLength(*data);
        if (frequencies && length > 0) {
            // The count comes first: SetFrequencies compares and copies exactly as many values as
            // the bins set here.
            SetBinCount(length);
            SetFrequencies(frequencies);
        }
        return false;
    }
    if (&input != m_spectrumInput)
        return false;
    // A value that is no vector or array, or spectra shorter than the frequencies, would be
    // read past their end: the value is dropped.
    if (SpectrumLength(*data) < m_bins || m_bins <= 0)
        return false;
    bool added = false;
    const int columns = data->GetColumnCount();
    for (int i = 0; i < columns; ++i) {
        // Columns beyond the time span are dropped. With a span of 100 and 90 spectra received, a
        // value of 20 columns adds its first 10. Real-time data has no such end.
        if (m_spectraReceived >= m_spectraExpected && !IsRealTime())
            break;
        const double* spectrum = data->GetVector(i);
        if (!spectrum)
            break;
        if (AddSpectrum(spectrum))
            added = true;
        // Counts spectra taken, whether or not they completed a line, since the limit above is in
        // spectra and not in lines.
        ++m_spectraReceived;
    }
    return added;
}

bool CSpecDataSet::SetReadMode(bool read)
{
    std::lock_guard lock(GetLock());
    if (IsRealTime())
        return IsReadMode();
    // A data set that became zoomable after construction has no swap files yet; they are made
    // before the base class switches to writing.
    if (!read && IsViewEnabled() && GetComponentCount() < 2)
        ResetComponents(2);
    return CDataSet::SetReadMode(read);
}

void CSpecDataSet::SetBinCount(int bins)
{
    std::lock_guard lock(GetLock());
    bins = std::max(0, bins);
    if (bins == m_bins && static_cast<int>(m_frequencies.size()) == bins)
        return;
    // Every array sized by the bins changes together, under one lock, so that no reader meets a
    // mix of old and new lengths. The revision goes up even if no frequencies follow.
    m_emptyLine.assign(static_cast<std::size_t>(bins), kEmptyValue);
    m_currentLine.assign(static_cast<std::size_t>(bins), 0.0);
    m_frequencies.assign(static_cast<std::size_t>(bins), 0.0);
    m_bins = bins;
    ++m_frequencyRevision;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (CDSFile* file = GetComponent(i))
            file->SetRecordSize(static_cast<std::uint64_t>(bins) * sizeof(double));
    m_maxHold.assign(static_cast<std::size_t>(bins), kEmptyValue);
    // The capacity is unchanged, but the ring still has the old bins per line, so the size test in
    // SetLineCapacity fails and the ring is made anew.
    SetLineCapacity(m_lineCapacity);
}

int CSpecDataSet::GetBinCount() const
{
    std::lock_guard lock(GetLock());
    return m_bins;
}

void CSpecDataSet::SetFrequencies(const double* frequencies)
{
    std::lock_guard lock(GetLock());
    // A producer may send the same vector at every step; only new values count as a change.
    if (frequencies && !std::equal(m_frequencies.begin(), m_frequencies.end(), frequencies)) {
        std::copy(frequencies, frequencies + m_bins, m_frequencies.begin());
        ++m_frequencyRevision;
    }
}

const double* CSpecDataSet::GetFrequencies() const
{
    std::lock_guard lock(GetLock());
    return m_frequencies.data();
}

std::uint64_t CSpecDataSet::GetFrequencyRevision() const
{
    std::lock_guard lock(GetLock());
    return m_frequencyRevision;
}

// Needs ascending frequencies. With bins at 0, 10, 20 and 30, both 10 and 15 give bin 1:
// upper_bound finds 20 at index 2 and one is subtracted. NaN gives 0.
int CSpecDataSet::FindBinBelow(double f) const
{
    std::lock_guard lock(GetLock());
    const int n = m_bins;
    if (n <= 0 || !(f > m_frequencies[0]))
        return 0;
    if (f >= m_frequencies[static_cast<std::size_t>(n - 1)])
        return n - 1;
    const auto it = std::upper_bound(m_frequencies.begin(), m_frequencies.end(), f);
    return static_cast<int>(it - m_frequencies.begin()) - 1;
}

// Counterpart of FindBinBelow. With bins at 0, 10, 20 and 30, 10 gives bin 1 and 15 gives bin 2,
// so the two calls together enclose a frequency range.
int CSpecDataSet::FindBinAbove(double f) const
{
    std::lock_guard lock(GetLock());
    const int n = m_bins;
    if (n <= 0 || !(f > m_frequencies[0]))
        return 0;
    if (f >= m_frequencies[static_cast<std::size_t>(n - 1)])
        return n - 1;
    const auto it = std::lower_bound(m_frequencies.begin(), m_frequencies.end(), f);
    return static_cast<int>(it - m_frequencies.begin());
}

int CSpecDataSet::SetLineCapacity(int capacity)
{
    std::lock_guard lock(GetLock());
    capacity = std::max(0, capacity);
    // Multiplied in 64 bits: 100000 lines of 50000 bins are 5 billion values, more than an int
    // holds.
    const auto wanted = static_cast<std::int64_t>(capacity) * m_bins;
    // An unchanged size keeps the ring together with its lines and counters. After FreeLines
    // m_hasRing is false, so the same capacity still leads to a new ring.
    if (m_hasRing && static_cast<std::int64_t>(m_ringBins) * m_lineCapacity == wanted)
        return m_lineCapacity;
    m_ringBins = m_bins;
    m_linesProduced = 0;
    m_writeIndex = 0;
    m_accumulator = 0;
    // The old ring is let go before the new one is allocated, so that both need not fit in memory
    // at once.
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_hasRing = false;
    // Stays 0 unless the allocation succeeds, which is how callers learn that no lines are kept.
    m_lineCapacity = 0;
    // A capacity a script or a transfer chose may be more than memory holds: no lines then,
    // as when the allocation fails, and the allocator is never asked for it.
    if (!FitsInMemory(static_cast<std::uint64_t>(wanted), sizeof(double)))
        return m_lineCapacity;
    try {
        m_ring.assign(static_cast<std::size_t>(wanted), kEmptyValue);
        m_hasRing = true;
        m_lineCapacity = capacity;
        // The empty value is lower than any real one, so the first spectrum wins every bin of the
        // running maximum.
        std::fill(m_currentLine.begin(), m_currentLine.end(), kEmptyValue);
    } catch (const std::bad_alloc&) {
        // No lines are kept.
        m_ring.clear();
    } catch (const std::length_error&) {
        m_ring.clear();
    }
    return m_lineCapacity;
}

int CSpecDataSet::GetLineCapacity() const
{
    std::lock_guard lock(GetLock());
    return m_lineCapacity;
}

// Starts the count of a new transfer. Expected and per-range spectra begin equal; a reload later
// changes only the per-range value. For 9600 spectra on 1920 pixels the rate is 5 per pixel,
// enough for an overview.
void CSpecDataSet::SetTimeSpan(std::int64_t spectra)
{
    std::lock_guard lock(GetLock());
    spectra = std::max<std::int64_t>(0, spectra);
    m_spectraExpected = spectra;
    m_spectraPerRange = spectra;
    m_spectraReceived = 0;
    m_spectraPerScreenPixel = static_cast<double>(spectra) / static_cast<double>(m_screenWidth);
    m_overviewCounter = 0;
}

std::int64_t CSpecDataSet::GetTimeSpan() const
{
    std::lock_guard lock(GetLock());
    return m_spectraExpected;
}

std::int64_t CSpecDataSet::GetSpectraPerRange() const
{
    std::lock_guard lock(GetLock());
    return m_spectraPerRange;
}

std::int64_t CSpecDataSet::GetSpectraReceived() const
{
    std::lock_guard lock(GetLock());
    return m_spectraReceived;
}

double CSpecDataSet::GetSpectraPerScreenPixel() const
{
    std::lock_guard lock(GetLock());
    return m_spectraPerScreenPixel;
}

int CSpecDataSet::GetScreenWidth() const
{
    std::lock_guard lock(GetLock());
    return m_screenWidth;
}

void CSpecDataSet::SetScreenWidth(int pixels)
{
    std::lock_guard lock(GetLock());
    m_screenWidth = std::max(1, pixels);
    m_spectraPerScreenPixel = static_cast<double>(m_spectraExpected) / static_cast<double>(m_screenWidth);
}

// The ring's old values stay in place, but GetLine hides them because no line counts as produced.
// Write index and line count must return to 0 together, since GetLine finds a line's slot as i
// modulo the capacity.
void CSpecDataSet::ResetLines()
{
    std::lock_guard lock(GetLock());
    std::fill(m_currentLine.begin(), m_currentLine.end(), kEmptyValue);
    m_linesProduced = 0;
    m_accumulator = 0;
    m_writeIndex = 0;
    m_reloaded = false;
}

// The caller holds the lock and passes at least m_bins values. The line count runs on past the
// capacity while the write index wraps, so line i stays in slot i modulo the capacity until it is
// overwritten.
void CSpecDataSet::PushLine(const double* line)
{
    // A ring that could not be made keeps nothing.
    if (!m_hasRing || m_lineCapacity <= 0 || m_ringBins <= 0)
        return;
    const auto bins = static_cast<std::size_t>(std::min(m_ringBins, m_bins));
    std::copy(line, line + bins, m_ring.begin() + static_cast<std::ptrdiff_t>(m_writeIndex * m_ringBins));
    m_writeIndex = (m_writeIndex + 1) % m_lineCapacity;
    ++m_linesProduced;
}

void CSpecDataSet::WriteHistory(const double* s)
{
    // The read-mode test also keeps spectra that a swap-file reload sends through AddSpectrum from
    // being written back to the same files.
    if (IsReadMode() || IsRealTime() || !IsViewEnabled() || GetComponentCount() < 2)
        return;
    const auto bins = static_cast<std::size_t>(m_bins);
    if (m_spectraPerScreenPixel > 2.0 && m_maxHold.size() == bins) {
        for (std::size_t k = 0; k < bins; ++k)
            m_maxHold[k] = std::max(m_maxHold[k], s[k]);
        const double before = m_overviewCounter;
        m_overviewCounter += 1;
        // Carrying the remainder over keeps the average at the rate. At 2.5 spectra per pixel,
        // overview records are written with spectra 4, 6, 9 and 11.
        if (before >= m_spectraPerScreenPixel) {
            GetComponent(kOverviewFile)->WriteRecord(m_maxHold.data());
            m_overviewCounter -= m_spectraPerScreenPixel;
            std::fill(m_maxHold.begin(), m_maxHold.end(), kEmptyValue);
        }
    }
    GetComponent(kSpectraFile)->WriteRecord(s);
}

bool CSpecDataSet::AddSpectrum(const double* s)
{
    std::lock_guard lock(GetLock());
    if (m_currentLine.empty() || m_bins <= 0 || !s) {
        ShowLater(FormatW(L"Internal error in CSpecDataSet::AddSpectrum(%p): m_pCurrentLine is NULL",
            static_cast<const void*>(s)));
        return false;
    }
    const auto bins = static_cast<std::size_t>(m_bins);
    // Lines per spectrum. A single line, or a single spectrum, spans the whole range.
    double ratio;
    if (m_lineCapacity <= 1)
        ratio = 1.0 / static_cast<double>(std::max<std::int64_t>(1, m_spectraPerRange));
    else if (m_spectraPerRange <= 1)
        ratio = static_cast<double>(m_lineCapacity - 1);
    else
        ratio = static_cast<double>(m_lineCapacity - 1) / static_cast<double>(m_spectraPerRange - 1);
    // Comes before the branches below, one of which returns early, so that the history gets the
    // spectrum even when no line is completed.
    WriteHistory(s);
    bool pushed = false;
    if (m_spectraPerRange >= m_lineCapacity) {
        for (std::size_t k = 0; k < bins; ++k)
            m_currentLine[k] = std::max(m_currentLine[k], s[k]);
        // At a ratio of 0.25 the sum reaches 0.5 with the second spectrum and a line is pushed; it
        // drops to -0.5 and reaches 0.5 again with the sixth, then every fourth.
        m_accumulator += ratio;
        if (m_accumulator < 0.5)
            return false;
        PushLine(m_currentLine.data());
        pushed = true;
        m_accumulator -= 1;
    } else if (m_linesProduced == 0) {
        PushLine(s);
        pushed = true;
    } else {
        const double a = m_accumulator;
        std::vector<double> line(bins);
        const std::int64_t before = m_linesProduced;
        // Bounded by the lines a spectrum spans, whether the ring keeps them or not.
        for (std::int64_t produced = m_linesProduced; static_cast<double>(produced) < a + ratio; ++produced) {
            const double w = (static_cast<double>(produced) - a) / ratio;
            for (std::size_t k = 0; k < bins; ++k)
                line[k] = w * s[k] + (1 - w) * m_currentLine[k];
            PushLine(line.data());
            // Without a ring PushLine stores nothing, so further interpolation would be wasted.
            if (m_linesProduced == before)
                break;
        }
        pushed = m_linesProduced != before;
        m_accumulator = a + ratio;
    }
    // The next spectrum interpolates from this one, or takes its maximum starting with it. The
    // early return above skips this copy, so an unfinished maximum is kept.
    std::copy(s, s + bins, m_currentLine.begin());
    return pushed;
}

std::int64_t CSpecDataSet::GetLineCount() const
{
    std::lock_guard lock(GetLock());
    return m_linesProduced;
}

const double* CSpecDataSet::GetLine(std::int64_t i)
{
    std::lock_guard lock(GetLock());
    // The flag is cleared first, so a reload that fails is not tried again for every line drawn.
    // With a bound item the lines read as empty until Reload is called.
    if (!m_hasRing && m_linesFreed) {
        // The freed lines of the last reload come back from the swap files; a bound item is
        // read only by the drawing worker.
        m_linesFreed = false;
        ReloadFrom(false);
    }
    if (!m_hasRing || m_lineCapacity <= 0 || m_ringBins != m_bins || i < 0 || i >= m_linesProduced
        || i < m_linesProduced - m_lineCapacity)
        return m_emptyLine.data();
    return m_ring.data() + (i % m_lineCapacity) * m_ringBins;
}

bool CSpecDataSet::IsSpectrumInput(const CSPIn* input) const
{
    return input && input == m_spectrumInput;
}

bool CSpecDataSet::IsReloaded() const
{
    std::lock_guard lock(GetLock());
    return m_reloaded;
}

bool CSpecDataSet::FreeLines()
{
    std::lock_guard lock(GetLock());
    // Only reloaded lines may go, because they can be read again. The capacity and line count
    // stay, so GetLineCount still answers and ReloadFrom can make a ring of the same size.
    if (!m_reloaded)
        return false;
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_hasRing = false;
    m_linesFreed = true;
    m_reloaded = false;
    return true;
}

bool CSpecDataSet::Reload()
{
    return ReloadFrom(true);
}

bool CSpecDataSet::ReloadFrom(bool allowItem)
{
    std::lock_guard lock(GetLock());
    // The swap files are read once their transfer has ended; a bound item at any time.
    if (IsRealTime() || !IsViewEnabled() || (!IsReadMode() && !GetSourceItem()))
        return false;
    m_reloaded = false;
    m_linesFreed = false;
    if (!m_hasRing)
        SetLineCapacity(m_lineCapacity);
    // The data set's lock is held from here through the wait for the item and the reading, so
    // other users of the data set wait as well.
    CShellItem* item = GetSourceItem();
    if (!item)
        return ReloadFromSwapFiles();
    if (!allowItem)
        return false;
    auto* file = dynamic_cast<CShellFile*>(item);
    if (!file || !(file->IsKind(CShellFile::KIND_BINARY) || file->IsKind(CShellFile::KIND_GDX)))
        return false;
    // Another shell may hold the item: the reload is skipped rather than waited for.
    if (!item->TryLock(kSourceLockTimeout))
        return false;
    const bool done = ReloadFromBinaryFile(file->GetDataFile());
    item->Unlock();
    return done;
}

bool CSpecDataSet::ReloadFromSwapFiles()
{
    if (GetComponentCount() < 2) {
        // No history: the lines are the transfer's, which only the whole range may show.
        if (!ShowsWholeXRange())
            ResetLines();
        return false;
    }
    CDSFile* spectra = GetComponent(kSpectraFile);
    CDSFile* overview = GetComponent(kOverviewFile);
    spectra->Rewind();
    overview->Rewind();
    const auto c0 = static_cast<std::int64_t>(spectra->GetCounter(DSF_RECORDS_WRITTEN));
    const auto c1 = static_cast<std::int64_t>(overview->GetCounter(DSF_RECORDS_WRITTEN));
    const CSPView& x = GetAxis(kAxisX);
    const double rs = x.GetRangeMin(), re = x.GetRangeMax();
    const double vs = GetVisibleXMin(), ve = GetVisibleXMax();
    // A range without width holds no spectra (and would divide by zero).
    if (!(re > rs))
        return false;
    // The overview serves only the whole range, and only if it has less than half as many records
    // as the full history; a zoomed view needs every spectrum.
    CDSFile* source = rs == vs && re == ve && c1 != 0 && 2 * c1 < c0 ? overview : spectra;
    const std::int64_t m = source == overview ? c1 : c0;
    // Records per unit of the x axis. For a range of 0 to 100 with 1000 records, a view of 20 to
    // 50 gives records 200 up to, but not including, 500.
    const double d = static_cast<double>(m) / (re - rs);
    const std::int64_t first = RecordBound((vs - rs) * d, m);
    const std::int64_t last = RecordBound((ve - rs) * d, m);
    if (last - first <= 1)
        return false;
    // Set before the loop because AddSpectrum derives its lines-per-spectrum ratio from it. When
    // the overview is the source, this counts overview records.
    m_spectraPerRange = last - first;
    ResetLines();
    source->Skip(static_cast<std::uint64_t>(first));
    m_readBuffer.resize(static_cast<std::size_t>(m_bins));
    for (std::int64_t i = first; i < last; ++i) {
        source->ReadRecord(m_readBuffer.data());
        AddSpectrum(m_readBuffer.data());
    }
    m_reloaded = true;
    return true;
}

bool CSpecDataSet::ReloadFromBinaryFile(CBinDataFile& file)
{
    if (!file.IsAttached())
        return false;
    if (!file.IsSingleBlock() && !file.SeekRecord(0))
        return false;
    const std::int64_t n
        = file.IsSingleBlock() ? std::max(file.GetFillCount(), file.GetRecords()) : file.GetRecords();
    const int values = file.GetValues();
    // Records shorter than the frequencies would leave bins unread.
    if (n <= 0 || values < m_bins || m_bins <= 0)
        return false;
    const CSPView& x = GetAxis(kAxisX);
    const double rs = x.GetRangeMin(), re = x.GetRangeMax();
    const double vs = GetVisibleXMin(), ve = GetVisibleXMax();
    if (!(re > rs))
        return false;
    const double d = static_cast<double>(n) / (re - rs);
    const std::int64_t first = RecordBound((vs - rs) * d, n);
    const std::int64_t g = RecordBound((ve - rs) * d, n) - first;
    if (g <= 1)
        return false;
    m_spectraPerRange = g;
    ResetLines();
    // Room for a whole record, which may be longer than the bins; AddSpectrum uses its first
    // m_bins values.
    m_readBuffer.resize(static_cast<std::size_t>(values));
    // The lines were already reset, so a failed seek leaves the data set without lines.
    if (file.SeekToRecord(static_cast<int>(first)) < 0)
        return false;
    for (std::int64_t i = first; i < first + g && i < n; ++i) {
        // A failed read ends the loop, but the lines made so far are kept and count as reloaded.
        if (!file.ReadRecordDoubles(m_readBuffer.data()))
            break;
        AddSpectrum(m_readBuffer.data());
    }
    m_reloaded = true;
    return true;
}

} // namespace qor
