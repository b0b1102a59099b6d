// CSpecDataSet: the data of a spectrogram (type 2) or waterfall (type 5). The first input
// carries the frequency of every bin, the second the spectra. The spectra become display
// lines, one per pixel along the time axis: when more spectra than lines fall into the
// time span, each line is the bin-wise maximum of its spectra; when fewer, lines between
// two spectra are interpolated linearly. A ring keeps the newest lines.
//
// A zoomable data set that is not real-time also writes every spectrum to a half-float swap
// file (component 0) and, when the time span holds more than two spectra per pixel of the
// virtual screen, a max-hold overview with about one record per screen pixel (component 1).
// After the transfer a zoom or scroll rebuilds the lines of the visible time range (Reload,
// on the drawing worker) from those files, or from a bound binary data file item.
//
// Line counts and indexes and the reload bounds are 64-bit. Every operation takes the data
// set's lock; GetLine and GetFrequencies answer pointers that stay valid while the caller
// holds the lock (GetLock) and changes no sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "zelgraph/data/DataSet.h"

namespace qor {

class CBinDataFile;

class CSpecDataSet : public CDataSet {
public:
    // The value of an empty bin: lines no longer kept, rows outside the bins.
    static constexpr double kEmptyValue = -1.7976931348623157e308;
    static constexpr std::int64_t kDefaultTimeSpan = 100;
    static constexpr int kDefaultLineCapacity = 100;
    static constexpr int kDefaultWaterfallCapacity = 50;
    static constexpr int kDefaultBins = 512;

    CSpecDataSet(std::wstring name, CSPIn* frequencyInput, CSPIn* spectrumInput, std::int64_t timeSpan,
        int lineCapacity, int bins, bool zoomable);
    ~CSpecDataSet() override;

    // The frequency input sets the bins (false: nothing to draw yet); the spectrum input adds
    // every column of its value (true when a line was completed).
    bool AppendInputValue(const CSPIn& input, const CSPData* data) override;
    // Real-time data sets keep writing.
    bool SetReadMode(bool read) override;
    std::unique_ptr<CDSFile> CreateComponent() override;

    // Values per spectrum. A new count replaces the frequencies and the lines.
    void SetBinCount(int bins);
    int GetBinCount() const;
    // Copies bin-count frequencies.
    void SetFrequencies(const double* frequencies);
    // The bin frequencies, ascending (bin-count values).
    const double* GetFrequencies() const;
    // Counts the changes of the bin count or of the frequencies' values: whatever was worked
    // out from the frequencies is stale when this differs from the count it was made with.
    std::uint64_t GetFrequencyRevision() const;
    // The last bin at or below f / the first bin at or above f (0 or the last bin beyond
    // the ends).
    int FindBinBelow(double f) const;
    int FindBinAbove(double f) const;

    // Lines the ring holds; a new capacity empties it. 0 when the ring could not be made.
    int SetLineCapacity(int capacity);
    int GetLineCapacity() const;
    // Spectra accepted in one transfer (unless real-time), spread over the line capacity.
    void SetTimeSpan(std::int64_t spectra);
    std::int64_t GetTimeSpan() const;
    // Spectra the lines span: the time span while writing, the visible ones after a reload.
    std::int64_t GetSpectraPerRange() const;
    std::int64_t GetSpectraReceived() const;
    double GetSpectraPerScreenPixel() const;
    // Width of the virtual screen the overview is made for (read from the screens at
    // construction; 1024 without any).
    int GetScreenWidth() const;
    void SetScreenWidth(int pixels);

    // No lines, position 0.
    void ResetLines();
    // Adds one spectrum of bin-count values; true when at least one line was pushed.
    bool AddSpectrum(const double* spectrum);
    // Lines pushed since the last reset (counting on past the capacity).
    std::int64_t GetLineCount() const;
    // Line i (0 … GetLineCount() − 1) of bin-count values: the empty line once it is older
    // than the capacity holds. A freed ring is reloaded first.
    const double* GetLine(std::int64_t i);
    bool IsSpectrumInput(const CSPIn* input) const;

    // Rebuilds the lines of the visible x range from the swap files or the source item
    // (worker thread, under the function lock). False when nothing was rebuilt: real-time,
    // writing without a bound item, not zoomable, an empty range, too few spectra, or a
    // source item that stayed locked for the whole time-out. Without swap files or a bound
    // item a view of part of the range empties the lines.
    bool Reload();
    bool IsReloaded() const;
    // Frees a reloaded ring (the image holds its lines); true when freed.
    bool FreeLines();
    // Milliseconds a reload waits for a bound item's lock.
    static constexpr int kSourceLockTimeout = 1000;

private:
    void PushLine(const double* line);
    void WriteHistory(const double* spectrum);
    // A bound item is read only when asked (the drawing worker), never on the GUI thread.
    bool ReloadFrom(bool allowItem);
    bool ReloadFromSwapFiles();
    bool ReloadFromBinaryFile(CBinDataFile& file);

    CSPIn* m_frequencyInput;
    CSPIn* m_spectrumInput;
    std::vector<double> m_ring;
    std::vector<double> m_currentLine;
    std::vector<double> m_emptyLine;
    std::vector<double> m_frequencies;
    std::uint64_t m_frequencyRevision = 0;
    std::int64_t m_spectraExpected = 0;
    std::int64_t m_spectraReceived = 0;
    std::int64_t m_spectraPerRange = 0;
    int m_lineCapacity = 0;
    int m_ringBins = 0;
    int m_bins = 0;
    std::int64_t m_linesProduced = 0;
    double m_accumulator = 0;
    std::int64_t m_writeIndex = 0;
    bool m_hasRing = false;
    bool m_reloaded = false;
    bool m_linesFreed = false;
    int m_screenWidth = 1024;
    double m_spectraPerScreenPixel = 0;
    double m_overviewCounter = 0;
    std::vector<double> m_maxHold;
    std::vector<double> m_readBuffer;
};

} // namespace qor
