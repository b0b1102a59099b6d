#include "zelgraph/functions/GraphDataFactory.h"

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/cursors/PaneCursorPair.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/functions/Waterfall.h"
#include "zelgraph/functions/WaveFunction.h"

namespace qor {

namespace {
constexpr COLORREF kBlack = 0x000000;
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
    if (type == kFunctionSpectrogram)
        return std::make_unique<CSpecDataSet>(name, first, second, CSpecDataSet::kDefaultTimeSpan,
            CSpecDataSet::kDefaultLineCapacity, CSpecDataSet::kDefaultBins, zoomable);
    if (type == kFunctionWaterfall)
        return std::make_unique<CSpecDataSet>(name, first, second, CSpecDataSet::kDefaultTimeSpan,
            CSpecDataSet::kDefaultWaterfallCapacity, CSpecDataSet::kDefaultBins, zoomable);
    if (type != kFunctionWave)
        return nullptr;
    return std::make_unique<CWaveDataSet>(
        name, first, CWaveDataSet::kDefaultColumns, CWaveDataSet::kDefaultRangeSamples, false, zoomable);
}

std::unique_ptr<CFunction> CGraphDataFactory::CreateFunction(
    int type, const std::wstring& name, CDataSet& dataSet, const SSPGraphSettings& settings, bool zoomable)
{
    if (auto* spec = dynamic_cast<CSpecDataSet*>(&dataSet); spec && type == kFunctionSpectrogram)
        return std::make_unique<CSpectrogram>(name, *spec, 0,
            std::make_unique<CSpecPalette>(
                kDefaultPaletteScreen, kDefaultPalettePrint, 16, kDefaultPaletteMin, kDefaultPaletteMax, 0u),
            false, zoomable);
    if (auto* spectra = dynamic_cast<CSpecDataSet*>(&dataSet); spectra && type == kFunctionWaterfall)
        return std::make_unique<C3DSpectrogram>(name, *spectra, C3DSpectrogram::kDefaultSkew,
            C3DSpectrogram::kDefaultHeightFraction, false, PS_SOLID, 1, kBlack, kGrey, kGrey, kWhite, kWhite,
            zoomable);
    auto* wave = dynamic_cast<CWaveDataSet*>(&dataSet);
    if (type != kFunctionWave || !wave)
        return nullptr;
    const SAxisSettings& y = settings.axes[1];
    return std::make_unique<CWaveFunction>(
        name, *wave, y.rangeMin, y.rangeMax, 0xFFFFFF, 0, kWaveModeLines, zoomable);
}

} // namespace qor
