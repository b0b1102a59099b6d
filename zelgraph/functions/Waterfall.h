// C3DSpectrogram: the waterfall (graph type 5). The last n spectra of a spectrum data set are
// stacked as curves in frames narrower and lower than the plot, each frame shifted towards
// the front and downwards, so that the stack fills a parallelogram (WaterfallGeometry.h).
// Every curve is filled down to its frame's bottom and then drawn as a line, so that a later
// curve hides the parts of earlier ones behind it (painter's order).
//
// On screen the function keeps an image of the plot: it copies each new spectrum out of the
// data set and, in scrolling mode, scrolls the image and draws only the spectra that arrived
// since the last pass (at most n of them however many arrived); otherwise, when spectra
// arrived, it draws every kept spectrum again from the back. A new image, another view or
// other pens draw every kept spectrum again in either mode; a pass with nothing new copies
// the image. Printing draws the data set's last n lines afresh into the context with steps of
// its own, oldest at the back.
//
// Drawing runs on the display's thread (no worker): graph-object lock, function lock, then
// the data set's lock while spectra are copied or projected.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "zelgraph/functions/SpecFunction.h"
#include "zelgraph/functions/WaterfallGeometry.h"

namespace qor {

struct SSPGraphSettings;

class C3DSpectrogram : public CSpecFunction {
public:
    static constexpr double kDefaultSkew = 0.5;
    static constexpr double kDefaultHeightFraction = 0.4;

    C3DSpectrogram(std::wstring name, CSpecDataSet& dataSet, double skew, double heightFraction,
        bool scrolling, int penStyle, int penWidth, COLORREF penColor, COLORREF screenFill,
        COLORREF printFill, COLORREF screenBackground, COLORREF printBackground, bool zoomable);
    ~C3DSpectrogram() override;

    // The spectrum pen; the print pen takes its colour unless SetPrintPenColor changes it.
    void SetPen(int style, int width, COLORREF color);
    void SetPrintPenColor(COLORREF color);
    void SetFillColors(COLORREF screen, COLORREF print);
    void SetBackgroundColors(COLORREF screen, COLORREF print);
    // The skew (|skew| × plot width is the frame width; its sign the side of the back frame)
    // and the frame height as a fraction of the plot height. A change drops the image.
    void SetShape(double skew, double heightFraction);
    void SetScrolling(bool scrolling);
    double GetSkew() const;
    double GetHeightFraction() const;

    // The image, the drawn count and the kept spectra are forgotten.
    void Reset() override;
    // The pen and fill colours of the waterfall record: the first colour pair draws the
    // curves, the second fills them.
    void ApplyParams(const SSPFunctionParams& params) override;
    // The graph's waterfall skew and height fraction, and its plot background as the
    // background of the stack.
    void ApplyGraphSettings(const SSPGraphSettings& settings);

    // The points of one spectrum (bin-count values) in a frame: the bins from the last at or
    // below the x view's lower limit to the first at or above its upper limit, mapped across
    // the frame and through the y view, rows kept inside the frame.
    int ProjectSpectrum(const double* spectrum, const RECT& frame, std::vector<POINT>& points) const;

    int Draw(CGdiDC& dc, const RECT& rect) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

    // The data set's line count at the last screen pass, and the spectra copied for the
    // screen (oldest first).
    std::int64_t GetDrawnCount() const;
    int GetKeptCount() const;

private:
    struct SPens {
        LOGPEN curve;
        COLORREF fill;
    };
    // Copies the spectra that arrived since the last pass; returns how many were taken.
    int TakeSpectra();
    // Draws the kept spectra from index first on into the image, starting at frame and moving
    // one step before each.
    void DrawKept(CGdiDC& dc, std::size_t first, RECT frame, const SWaterfallShape& shape,
        const std::vector<POINT>& moves, const SPens& pens);
    void DrawFramedSpectrum(
        CGdiDC& dc, const double* spectrum, const RECT& frame, const SPens& pens, bool printEdges);

    double m_skew;
    double m_heightFraction;
    bool m_scrolling;
    LOGPEN m_pen;
    COLORREF m_printPenColor;
    COLORREF m_screenFill;
    COLORREF m_printFill;
    COLORREF m_screenBackground;
    COLORREF m_printBackground;
    // The rectangle the image was made for, the spectra it keeps and its steps.
    RECT m_imageRect {};
    // The views the image was drawn for; other pens or another mode since then.
    std::array<double, 4> m_drawnView {};
    bool m_stale = true;
    int m_screenCount = 0;
    CWaterfallSteps m_screenSteps;
    std::int64_t m_drawnCount = 0;
    std::deque<std::vector<double>> m_kept;
    std::size_t m_keptBins = 0;
    std::vector<std::vector<double>> m_free;
    std::vector<POINT> m_points;
};

} // namespace qor
