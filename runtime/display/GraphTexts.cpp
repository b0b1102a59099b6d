/*
 * Turns the function records of a graph into short texts. Both functions ask the proxy for the
 * parameters of function n, counted from 0, and take a null record as "no function".
 */
#include "runtime/display/GraphTexts.h"

#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/display/settings/GraphSettings.h"

namespace qor {

std::wstring FormatFunctionCount(CShellGraph& graph)
{
    const int inputs = graph.GetYInputCount();
    int count = 0;
    for (int n = 0; n < inputs; ++n)
        if (graph.GetFunctionParams(n))
            ++count;
    return DecimalW(count);
}

std::wstring FormatFunctionType(CShellGraph& graph, int n)
{
    // The first of the two type words of each function type (graph type words table).
    struct STypeName {
        int type;
        int word;
    };
    // The word indices go up in twos because each type has two keywords: a spectrogram owns 2 and
    // 3, and 2 is the one shown.
    static constexpr STypeName kNames[] = { { kFunctionXY, 0 }, { kFunctionSpectrogram, 2 },
        { kFunctionWaterfall, 4 }, { kFunctionParam, 6 }, { kFunctionWave, 8 } };
    const SSPFunctionParams* params = graph.GetFunctionParams(n);
    if (params)
        for (const STypeName& name : kNames)
            if (name.type == params->GetTypeId())
                return std::wstring(GetKeywordTable(KeywordTableId::GraphTypes).GetKeyword(name.word));
    return L"*";
}

} // namespace qor
