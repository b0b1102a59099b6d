// CWaveDataSet: the data of a waveform function (type 3). The samples are reduced to display
// columns, each the minimum and maximum of the samples that fall into it, kept in a ring of
// C columns. While samples arrive they also go to two swap files: every sample to the raw
// file (component 0) and each block's minimum and maximum to the block-extremes file
// (component 1). After the transfer a zoom or scroll recomputes the columns of the visible
// range from the swap files (Rebuild), from the short extremes file whenever the whole range
// is shown and it holds at least one value per column.
//
// Sample, record and column counts are 64-bit. All operations take the data set's lock; the
// graph's thread appends and switches modes, the drawing worker asks for the columns (which
// may rebuild them).
#pragma once

#include <cstdint>
#include <vector>

#include "zelgraph/data/DataSet.h"

namespace qor {

class CWaveDataSet : public CDataSet {
public:
    static constexpr std::uint64_t kDefaultColumns = 1024;
    static constexpr std::uint64_t kDefaultRangeSamples = 100;

    CWaveDataSet(std::wstring name, CSPIn* input, std::uint64_t columns, std::uint64_t rangeSamples,
        bool wrap, bool zoomable);

    // Real-time, or not zoomable: no history, the columns come only from arrivals.
    bool IsRealTime() const override;
    // The first block-length doubles of the input's vector. A value without a vector, or
    // shorter than the block length, is ignored; a block length of 0 is taken from the first
    // value that has samples.
    bool AppendInputValue(const CSPIn& input, const CSPData* data) override;
    // Writing: both swap files made anew (zoomable data sets) and the sample count reset.
    // Reading: the swap files reopened (unless real-time).
    bool SetReadMode(bool read) override;
    // The x range spans the record's first integer parameter of samples; the block length
    // is learnt from the first value.
    void BeginTransfer(const SSPFunctionParams& params) override;
    // The waveform record's wrap switch.
    void ApplyParams(const SSPFunctionParams& params) override;

    void SetColumns(std::uint64_t columns);
    void SetRangeSamples(std::uint64_t samples);
    void SetBlockLength(std::uint64_t length);
    void SetWrap(bool wrap);
    bool GetWrap() const;
    void ResetColumns();
    // The column extremes; a data set with history first rebuilds them when the x view or
    // the coordinate mode changed (asking for the minima first serves both).
    const double* GetMinValues();
    const double* GetMaxValues();
    std::uint64_t GetColumns() const;
    // Columns pushed since the last reset (beyond C when wrapping).
    std::uint64_t GetColumnCount() const;
    std::uint64_t GetWriteIndex() const;
    std::uint64_t GetRangeSamples() const;
    std::uint64_t GetViewSamples() const;
    std::uint64_t GetBlockLength() const;
    std::uint64_t GetSamplesStored() const;
    bool TakeImageChanged();

    // Reduces n samples to columns; true when at least one column was completed.
    bool Append(const double* samples, std::uint64_t n);
    // Recomputes the columns of the visible x range from the swap files; false when there
    // is nothing to rebuild from (real-time, writing, no columns, an empty range or view).
    // Without swap files a view of part of the range empties the columns.
    bool Rebuild();

private:
    struct SExtremes {
        double minimum = 1.7976931348623157e308;
        double maximum = -1.7976931348623157e308;
        bool complete = false; // every sample of the block was visited
    };
    // The columns part of Append; the block's extremes when every sample is visited.
    bool AppendColumns(const double* samples, std::uint64_t n, SExtremes* block);
    void PushColumn(double minimum, double maximum);

    CSPIn* m_input;
    std::vector<double> m_minima;
    std::vector<double> m_maxima;
    double m_partialMin;
    double m_partialMax;
    std::uint64_t m_columns = 0;
    std::uint64_t m_rangeSamples = 0;
    std::uint64_t m_viewSamples = 0;
    double m_accumulator = 0;
    std::uint64_t m_columnCount = 0;
    std::uint64_t m_writeIndex = 0;
    bool m_wrap = false;
    std::uint64_t m_blockLength = 0;
    std::uint64_t m_samplesStored = 0;
    bool m_imageChanged = false;
    std::vector<double> m_readBuffer;
};

} // namespace qor
