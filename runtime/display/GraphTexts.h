// The short texts of a graph's functions that attribute queries show, read through the graph's
// proxy (which opens the graph's settings edit). The shell's thread.
#pragma once

#include <string>

namespace qor {

class CShellGraph;

// "%d" of the Y inputs that have a function.
std::wstring FormatFunctionCount(CShellGraph& graph);
// The type name of function n: "XYPlot", "Parameter", "Spectrogram", "Waveform" or
// "Waterfall"; "*" for another type or no such function.
std::wstring FormatFunctionType(CShellGraph& graph, int n);

} // namespace qor
