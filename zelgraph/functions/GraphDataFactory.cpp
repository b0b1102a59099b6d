#include "zelgraph/functions/GraphDataFactory.h"

#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/functions/WaveFunction.h"
#include "runtime/display/settings/GraphSettings.h"

namespace qor {

std::unique_ptr<CDataSet> CGraphDataFactory::CreateDataSet(
    int type, const std::wstring& name, CSPIn* first, CSPIn* /*second*/, bool zoomable)
{
    if (type != kFunctionWave)
        return nullptr;
    return std::make_unique<CWaveDataSet>(
        name, first, CWaveDataSet::kDefaultColumns, CWaveDataSet::kDefaultRangeSamples, false, zoomable);
}

std::unique_ptr<CFunction> CGraphDataFactory::CreateFunction(
    int type, const std::wstring& name, CDataSet& dataSet, const SSPGraphSettings& settings, bool zoomable)
{
    auto* wave = dynamic_cast<CWaveDataSet*>(&dataSet);
    if (type != kFunctionWave || !wave)
        return nullptr;
    const SAxisSettings& y = settings.axes[1];
    return std::make_unique<CWaveFunction>(
        name, *wave, y.rangeMin, y.rangeMax, 0xFFFFFF, 0, kWaveModeLines, zoomable);
}

} // namespace qor
