// CSpectrogram: shows the lines of a spectrum data set as an 8-bit image, time along one axis
// and frequency along the other, each value as a colour of the spectrogram's palette.
//
// The image is twice the time extent W long (a QImage::Format_Indexed8 with the palette as
// colour table) and already laid out in the orientation of the pane: every line is written
// at its position q (0 … W − 1) in both halves, so that the window of W lines that ends with
// the newest one is a single contiguous copy. Angle a and mirror style s select one of four
// layout groups (A time along x from the left, B from the right, C along y from the bottom,
// D from the top), each with its frequency order (LayoutOf).
//
// While spectra arrive (streaming) each repaint writes only the lines that arrived since the
// last one, at the scroll position. Once the transfer has ended (complete) a change of the
// x view, the coordinate mode or the source item makes the drawing worker reload the lines
// of the visible range (CSpecDataSet::Reload), and the next repaint draws them. Printing and
// export draw the shown window into the rectangle in the print colours (colour mode 1). When
// the graph shows legends the palette's legend is drawn over the pane's right edge.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "zelgraph/functions/SpecFunction.h"
#include "zelgraph/functions/SpecLegend.h"

namespace qor {

class CSpecDataSet;
class CSpecPalette;
struct SSPSpectrogramParams;

class CSpectrogram : public CSpecFunction {
public:
    // Layout groups of the image.
    enum ELayoutGroup { kGroupA = 0, kGroupB = 1, kGroupC = 2, kGroupD = 3 };
    struct SLayout {
        ELayoutGroup group = kGroupA;
        // The image's first pixel along frequency (top row for A and B, left column for C
        // and D) shows the highest displayed bin.
        bool highFirst = true;
    };
    // The layout of angle + mirror style (0 … 3, 90 … 93, 180 … 183, 270 … 273).
    static SLayout LayoutOf(int angle, int mirroring);

    CSpectrogram(std::wstring name, CSpecDataSet& dataSet, int parameter,
        std::unique_ptr<CSpecPalette> palette, bool complete, bool zoomable);
    ~CSpectrogram() override;

    int Draw(CGdiDC& dc, const RECT& rect) override;
    // Prints and exports the shown window of the image a screen draw made: ready once a
    // screen draw over the pane finds no lines to reload.
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    bool PrepareOutput(CGdiDC& screen, const RECT& rect) override;
    // The worker: the data set reloads the lines of the visible time range.
    void Recalculate() override;
    void ApplyParams(const SSPFunctionParams& params) override;
    CSpecPalette* GetPalette() const override;
    // The palette's colours or range changed: the image starts again.
    void TakePalette(CSpecPalette& palette) override;
    // A new rectangle recomputes everything; a real-time data set starts its lines again. The
    // same rectangle again changes nothing.
    void OnRectChanged(const RECT& rect) override;

    // The graph's legend settings; true when they changed. The palette is visible while its
    // legend is shown.
    bool SetLegend(const SSpecLegendStyle& style);

    void SetComplete(bool complete);
    bool IsComplete() const;
    int GetParameter() const;
    // Drops the image and the bin tables; scroll position and lines drawn 0.
    void FreeImage();
    // A spectrogram's reset is FreeImage.
    void Reset() override { FreeImage(); }
    // A transfer into the spectrum input begins: the data set's lines start again with the
    // record's time span over timeExtent lines, the image is freed and the spectrogram
    // streams. At its end the spectrogram is complete.
    void BeginTransfer(const SSPSpectrogramParams& params, int timeExtent);
    void EndTransfer(const SSPSpectrogramParams& params);

    // What the last screen draw left (tests and benchmarks).
    // A copy of the image (null when none).
    QImage GetImage() const;
    int GetScrollPosition() const;
    std::int64_t GetLinesDrawn() const;
    const std::vector<int>& GetBinRows() const { return m_binRows; }

    // Pixel rows of the displayed bins for F rows over the function's y limits.
    void ComputeBinRows(int rows);
    // One line's colour indices for rows pixel rows (index 0 the lowest frequency): bins on
    // one row keep the larger value, rows between two bins are interpolated, rows outside
    // the bins are empty (colour 0).
    void MapLineToColors(const double* line, std::uint8_t* indices, int rows);

private:
    void CreateImage(int width, int height);
    // The cached image, made empty when there is none; the caller holds the function lock.
    QImage& Image();
    void WriteLine(
        const std::uint8_t* indices, int rows, int position, int timeExtent, const SLayout& layout);
    // The source rectangle in the image of the window of W lines that ends with the line
    // before the scroll position p.
    QRect WindowOf(const SLayout& layout, int p, int timeExtent, int rows) const;

    int m_parameter;
    bool m_redrawAll = false;
    bool m_complete;
    std::unique_ptr<CSpecPalette> m_palette;
    std::vector<double> m_binPositions;
    std::vector<int> m_binRows;
    int m_firstBin = -1;
    int m_lastBin = -1;
    int m_binRowsFor = -1;
    // The data set's frequency revision the bin rows were worked out from.
    std::uint64_t m_binRowsRevision = 0;
    int m_scrollPosition = 0;
    std::int64_t m_linesDrawn = 0;
    std::vector<double> m_work;
    std::vector<std::uint8_t> m_indices;
    bool m_resetImage = true;
    // The window shown by the last draw, and its filled band of lines (W once full).
    int m_shownPosition = 0;
    int m_shownLines = 0;
    RECT m_paneRect {};
    SSpecLegendStyle m_legend;
};

} // namespace qor
