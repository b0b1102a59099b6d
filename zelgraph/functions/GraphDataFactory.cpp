/*
 * Makes the cursors, data sets and functions that fill a graph pane. CreateDataSet chooses the
 * data set's class by function type, and CreateFunction later takes that data set with the same
 * type, checks that the two fit and builds the drawing object over it. A type neither knows, or a
 * data set of the wrong class, gives null, so callers must test the result. Colours and sizes are
 * starting values; the y range of most functions comes from the graph settings.
 */
#include "zelgraph/functions/GraphDataFactory.h"

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/cursors/PaneCursorPair.h"
#include "zelgraph/data/ParamDataSet.h"
#include "zelgraph/data/ScatterDataSet.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/data/XYDataSet.h"
#include "zelgraph/functions/ParamFunction.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/functions/Waterfall.h"
#include "zelgraph/functions/WaveFunction.h"
#include "zelgraph/functions/XYFunctions.h"

namespace qor {

namespace {
constexpr COLORREF kBlack = 0x000000;
// COLORREF keeps red in the lowest byte, then green, then blue, so 0x0000FF is full red and
// 0x008000 a half-bright green.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kDarkRed = 0x000080;
constexpr COLORREF kGreen = 0x008000;
constexpr COLORREF kGrey = 0x7F7F7F;
constexpr COLORREF kWhite = 0xFFFFFF;
} // namespace

std::unique_ptr<CCursorPair> CGraphDataFactory::CreateCursorPair()
{
    return std::make_unique<CPaneCursorPair>(
        0, 1, 0, 1, 0.1, 0.1, 0.3, 0.1, 0, kRed, kDarkRed, kBlack, kBlack, true);
}

std::unique_ptr<CCursor> CGraphDataFactory::CreatePlayCursor()
{
    return std::make_unique<CPaneCursor>(0, 1, 0, 1, 0, 0, 0, 0, kGreen, kGreen, kBlack, kBlack, true);
}

std::unique_ptr<CDataSet> CGraphDataFactory::CreateDataSet(
    int type, const std::wstring& name, CSPIn* first, CSPIn* second, bool zoomable)
{
    // Parameter tracks and waveforms read one input, so second is ignored for them.
    switch (type) {
    case kFunctionXY:
        return std::make_unique<CXYDataSet>(name, first, second, zoomable);
    case kFunctionParam:
        return std::make_unique<CParamDataSet>(name, first, CParamDataSet::kDefaultCapacity, zoomable);
    case kFunctionSpectrogram:
        return std::make_unique<CSpecDataSet>(name, first, second, CSpecDataSet::kDefaultTimeSpan,
            CSpecDataSet::kDefaultLineCapacity, CSpecDataSet::kDefaultBins, zoomable);
    // Shares its class with the spectrogram and differs only in line capacity, so the data set
    // alone does not tell the two types apart.
    case kFunctionWaterfall:
        return std::make_unique<CSpecDataSet>(name, first, second, CSpecDataSet::kDefaultTimeSpan,
            CSpecDataSet::kDefaultWaterfallCapacity, CSpecDataSet::kDefaultBins, zoomable);
    case kFunctionWave:
        return std::make_unique<CWaveDataSet>(
            name, first, CWaveDataSet::kDefaultColumns, CWaveDataSet::kDefaultRangeSamples, false, zoomable);
    case kFunctionScatter:
        return std::make_unique<CScatterDataSet>(
            name, first, second, CScatterDataSet::kDefaultSize, zoomable);
    default:
        return nullptr;
    }
}

std::unique_ptr<CFunction> CGraphDataFactory::CreateFunction(
    int type, const std::wstring& name, CDataSet& dataSet, const SSPGraphSettings& settings, bool zoomable)
{
    // Both tests are needed: the cast proves the class, and the type decides between the two
    // functions that draw a CSpecDataSet. The palette is created anew here and its ownership moves
    // into the spectrogram.
    if (auto* spec = dynamic_cast<CSpecDataSet*>(&dataSet); spec && type == kFunctionSpectrogram)
        return std::make_unique<CSpectrogram>(name, *spec, 0,
            std::make_unique<CSpecPalette>(
                kDefaultPaletteScreen, kDefaultPalettePrint, 16, kDefaultPaletteMin, kDefaultPaletteMax, 0u),
            false, zoomable);
    if (auto* spectra = dynamic_cast<CSpecDataSet*>(&dataSet); spectra && type == kFunctionWaterfall)
        return std::make_unique<C3DSpectrogram>(name, *spectra, C3DSpectrogram::kDefaultSkew,
            C3DSpectrogram::kDefaultHeightFraction, false, PS_SOLID, 1, kBlack, kGrey, kGrey, kWhite, kWhite,
            zoomable);
    // Index 1 is the y axis; its range becomes the initial y view of the functions below. The
    // spectrogram and waterfall above do not take it.
    const SAxisSettings& y = settings.axes[1];
    if (auto* xy = dynamic_cast<CXYDataSet*>(&dataSet); xy && type == kFunctionXY)
        return std::make_unique<CXYFunction>(
            name, *xy, y.rangeMin, y.rangeMax, 0, kDefaultFunctionPen, kBlack, zoomable);
    // CParamFunction keeps a reference to the data set, so the data set must outlive it. Draw
    // flags of 0 mean line mode kParamLines, no gaps and symbol code 0, which ForCode answers with
    // null.
    if (auto* param = dynamic_cast<CParamDataSet*>(&dataSet); param && type == kFunctionParam)
        return std::make_unique<CParamFunction>(
            name, *param, y.rangeMin, y.rangeMax, 0, kDefaultFunctionPen, kBlack, zoomable);
    if (auto* wave = dynamic_cast<CWaveDataSet*>(&dataSet); wave && type == kFunctionWave)
        return std::make_unique<CWaveFunction>(
            name, *wave, y.rangeMin, y.rangeMax, 0xFFFFFF, 0, kWaveModeLines, zoomable);
    if (auto* scatter = dynamic_cast<CScatterDataSet*>(&dataSet); scatter && type == kFunctionScatter)
        return std::make_unique<CScatterFunction>(
            name, *scatter, y.rangeMin, y.rangeMax, 0, kDefaultFunctionPen, kBlack, zoomable);
    // Reached when no pair of class and type matched, for example a CXYDataSet passed with the
    // scatter type.
    return nullptr;
}

} // namespace qor
