// The functions and data sets of a graph: the creators of the six function types, the map of
// inputs to the data sets they feed, and function removal.
#include <algorithm>

#include "base/text/TextUtils.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {
// Returns null for an unknown type, which CreateFunctionOfType takes as a refusal. A spectrogram
// record also gets its own copies of the default screen and print palettes.
std::unique_ptr<SSPFunctionParams> MakeParams(int type, const std::wstring& name)
{
    switch (type) {
    case kFunctionXY:
        return std::make_unique<SSPXYFunctionParams>(name, 1);
    case kFunctionParam:
        return std::make_unique<SSPParamFunctionParams>(name, 1);
    case kFunctionSpectrogram: {
        auto p = std::make_unique<SSPSpectrogramParams>(name, 1);
        std::copy(
            std::begin(kDefaultPaletteScreen), std::end(kDefaultPaletteScreen), p->screenPalette.begin());
        std::copy(std::begin(kDefaultPalettePrint), std::end(kDefaultPalettePrint), p->printPalette.begin());
        return p;
    }
    case kFunctionWave:
        return std::make_unique<SSPWaveFunctionParams>(name, 1);
    case kFunctionScatter:
        return std::make_unique<SSPScatterFunctionParams>(name, 1);
    case kFunctionWaterfall:
        return std::make_unique<SSPWaterfallParams>(name, 1);
    default:
        return nullptr;
    }
}
} // namespace

// Builds the record, the data set and the function before touching the graph's lists, so a failure
// at any of these steps returns with the lists as they were. The data set comes before the
// function because the function is created on it.
void CSPGraph::CreateFunctionOfType(int type, const std::wstring& name, CSPIn* first, CSPIn* second)
{
    CGraphClassFactory* factory = CGraphClassFactory::Instance();
    std::unique_ptr<SSPFunctionParams> params = MakeParams(type, name);
    if (!factory || !params || !m_settings)
        return;
    std::unique_ptr<CDataSet> dataSet = factory->CreateDataSet(type, name, first, second, m_zoomable);
    if (!dataSet)
        return;
    std::unique_ptr<CFunction> function
        = factory->CreateFunction(type, name, *dataSet, *m_settings, m_zoomable);
    if (!function)
        return;
    InitFunctionView(*function);
    // The raw pointer is taken before the move and stays valid after it: moving the unique_ptr
    // hands over ownership while the data set keeps its address.
    CDataSet* set = dataSet.get();
    m_dataSets.push_back(std::move(dataSet));
    m_functions.push_back(std::move(function));
    // Every type with two inputs maps both (scatter data sets get their data like x/y ones).
    MapInputToDataSet(first, set);
    if (type == kFunctionXY || type == kFunctionSpectrogram || type == kFunctionWaterfall
        || type == kFunctionScatter)
        MapInputToDataSet(second, set);
    // The clone has to be made before params is moved into m_settings below. The two settings then
    // own separate records.
    if (m_editable)
        m_editable->functionParams.push_back(params->Clone());
    m_settings->functionParams.push_back(std::move(params));
}

// Keeps one entry per input and lists a data set once in it, so a function given the same input as
// first and second has its data set fed once per value, not twice.
void CSPGraph::MapInputToDataSet(CSPIn* input, CDataSet* dataSet)
{
    auto entry = std::find_if(
        m_inputMap.begin(), m_inputMap.end(), [input](const auto& e) { return e.first == input; });
    if (entry == m_inputMap.end()) {
        m_inputMap.push_back({ input, {} });
        // push_back may invalidate the iterator that the search returned, so it is taken anew from
        // the end.
        entry = m_inputMap.end() - 1;
    }
    if (std::find(entry->second.begin(), entry->second.end(), dataSet) == entry->second.end())
        entry->second.push_back(dataSet);
}

// Has to run before the data set is destroyed, since the map holds plain pointers. Inputs left
// without a data set lose their entry, and GetMappedDataSets then returns an empty list for them.
void CSPGraph::UnmapDataSet(CDataSet* dataSet)
{
    for (auto& entry : m_inputMap)
        entry.second.erase(
            std::remove(entry.second.begin(), entry.second.end(), dataSet), entry.second.end());
    m_inputMap.erase(
        std::remove_if(m_inputMap.begin(), m_inputMap.end(), [](const auto& e) { return e.second.empty(); }),
        m_inputMap.end());
}

// The list is a copy, so a caller's loop over it is not disturbed when the map changes; the data
// sets themselves still belong to m_dataSets.
std::vector<CDataSet*> CSPGraph::GetMappedDataSets(const CSPIn* input) const
{
    for (const auto& entry : m_inputMap)
        if (entry.first == input)
            return entry.second;
    return {};
}

// Needs m_settings to be set, which CreateFunctionOfType checks first. The order of the bits must
// match that of the axes in the settings: x, y, z.
void CSPGraph::InitFunctionView(CFunction& function)
{
    const int bits[3] = { kAxisX, kAxisY, kAxisZ };
    for (int axis = 0; axis < 3; ++axis) {
        const SAxisSettings& a = m_settings->axes[axis];
        function.SetView(bits[axis], a.viewMin, a.viewMax, a.rangeMin, a.rangeMax);
    }
}

CFunction* CSPGraph::FindFunction(const std::wstring& name) const
{
    return FindFunctionByName(m_functions, name, false);
}

CDataSet* CSPGraph::FindDataSet(const std::wstring& name) const
{
    return FindDataSetByName(m_dataSets, name, false);
}

int CSPGraph::FindDataSetIndex(const CDataSet* dataSet) const
{
    for (std::size_t i = 0; i < m_dataSets.size(); ++i)
        if (m_dataSets[i].get() == dataSet)
            return static_cast<int>(i);
    return -1;
}

// Takes things apart in order of dependence: the function leaves the plots before it is destroyed,
// and it goes before the data set it was created on. The data set is then unmapped and its cursors
// unbound before it is destroyed in turn.
void CSPGraph::RemoveFunction(const std::wstring& name)
{
    if (CFunction* function = FindFunction(name)) {
        for (auto& plot : m_plotAreas)
            if (plot->HasObject(function))
                plot->RemoveObject(function, false);
        m_functions.erase(std::find_if(m_functions.begin(), m_functions.end(),
            [function](const auto& f) { return f.get() == function; }));
    }
    if (CDataSet* dataSet = FindDataSet(name)) {
        UnmapDataSet(dataSet);
        for (std::size_t i = 0; i < m_boundDataSets.size(); ++i)
            if (m_boundDataSets[i] == dataSet) {
                m_boundDataSets[i] = nullptr;
                if (CCursorPair* pair = m_plotAreas[i]->GetCursorPair())
                    pair->Unbind();
            }
        m_dataSets.erase(std::find_if(
            m_dataSets.begin(), m_dataSets.end(), [dataSet](const auto& d) { return d.get() == dataSet; }));
    }
    for (SSPGraphSettings* settings : { m_settings.get(), m_editable.get() }) {
        if (!settings)
            continue;
        auto& list = settings->functionParams;
        // Records are matched without regard to case and removed even when no function or data set
        // was found under the name.
        list.erase(std::remove_if(list.begin(), list.end(),
                       [&name](const auto& p) { return EqualNoCase(p->name, name); }),
            list.end());
    }
}

} // namespace qor
