#include "runtime/display/GraphTypeHelp.h"

#include <array>

namespace qor {

namespace {

// In the order of the graph type keywords; a type with a second keyword has a row for each.
constexpr std::array<SWordHelp, 10> kRows = { {
    { L"XYPlot", L"Points of y over x: an x/y curve or a scatter cloud." },
    { L"Function", L"The same as XYPlot." },
    { L"Spectrogram", L"Spectra over time as grey or colour levels from a palette." },
    { L"ColorSpectrogram", L"The same as Spectrogram." },
    { L"Waterfall", L"Spectra over time stacked in three dimensions." },
    { L"3DSpectrogram", L"The same as Waterfall." },
    { L"Parameter", L"Parameter tracks over time (F0, formants, levels), one track per column." },
    { L"Parameter", L"The same as Parameter." },
    { L"Waveform", L"A signal over time as columns of its minima and maxima." },
    { L"Signal", L"The same as Waveform." },
} };

} // namespace

std::span<const SWordHelp> GraphFunctionTypeHelp()
{
    return kRows;
}

} // namespace qor
