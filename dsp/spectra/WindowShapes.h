// Analysis windows shared by the evaluator's window built-ins and the spectral atoms: the
// window list, the generator with its noise-gain correction, and the two renormalisations.
// Pure functions on caller arrays; any thread.
#pragma once

#include <span>
#include <string_view>

namespace qor {

// Window types: positions in the keyword list.
enum WindowType : int {
    WINDOW_RECTANGLE = 0,
    WINDOW_HANNING,
    WINDOW_HAMMING,
    WINDOW_BLACKMAN,
    WINDOW_KAISER,
    WINDOW_BARTLETT,
    WINDOW_TAPRECTANGLE,
    WINDOW_NUTTALL,
    WINDOW_FLATTOP,
    WINDOW_GAUSSIAN,
};

// "Rectangle", "Hanning", "Hamming", "Blackman", "Kaiser", "Bartlett", "TapRectangle",
// "NutTall", "FlatTop", "Gaussian", then a null entry.
std::span<const wchar_t* const> GetWindowKeywords();

// Fills n values with the window of that type and returns its noise-gain correction factor
// sqrt(sum r^2 / sum (w r)^2) over a fixed pseudo-random sequence r; with normalise the window
// is multiplied by it. Rectangle and unknown types give all ones and 1. Parameter: Blackman
// alpha magnitude (0 < a <= 0.25, else 0.16), Kaiser beta (> 0, else 8), Gaussian width
// (0 < w < 20, else 3); ignored by the other types.
double MakeWindow(int type, bool normalise, double* values, int n, double parameter);
// The continuous shape that MakeWindow samples for the cosine windows (Hanning, Hamming,
// Blackman; parameter as there): its value at offset from the centre of a window width wide,
// so that value k of MakeWindow's n is the shape at k - (n - 1) / 2 of width n - 1. 1 for the
// other types.
double CosineWindowAt(int type, double offset, double width, double parameter);
// MakeWindow with the first type whose keyword begins with name (case-insensitive); an empty
// or unknown name gives all ones and 1.
double MakeWindowByName(std::wstring_view name, bool normalise, double* values, int n, double parameter);

// Multiplies the values by 2 / their sum.
void NormalizeWindowSum(double* values, int n);
// Value k belongs to section k mod sections; each section's sum of squares over its first
// n / sections values (its square root with root set) divides every value of the section.
void NormalizeChannels(double* values, int n, int sections, bool root);

} // namespace qor
