// printf-style formatting of wide texts with the conventions of the program's formats:
// "%s" and "%c" take wide arguments (wchar_t* and wchar_t) in the Windows-style wide printf
// convention, "%hs"/"%S" take narrow char*, "%I64d"/"%I64u" take 64-bit integers, "%p"
// prints the pointer as upper-case hex digits of pointer width without a prefix, and
// every other conversion behaves as in C's swprintf ("%.20lg", "%.08lX", "%5.2f", "%%").
// Narrow texts are read as UTF-8, or as windows-1252 when they are not valid UTF-8 (a
// narrow "%hc" always as windows-1252). Numbers are printed in the "C" locale whatever the
// process locale. In the same convention the '0' flag pads texts with zeros too.
// An unknown conversion is copied as written; "%n" writes nothing. Widths and
// precisions above 1048576 are clamped. Output has no length limit.
#pragma once

#include <cstdarg>
#include <string>

namespace qor {

std::wstring FormatW(const wchar_t* format, ...);
std::wstring FormatWV(const wchar_t* format, va_list args);

// Appends value as "%lld" prints it, without a format to read (for hot paths).
void AppendDecimalW(std::wstring& out, long long value);
// The text AppendDecimalW appends (std::to_wstring goes through swprintf).
std::wstring DecimalW(long long value);

// The number format of the program's texts: "%.20lg", 20 significant digits.
inline constexpr const wchar_t* kNumberFormat = L"%.20lg";
// Appends value as "%.20lg" prints it, without a format to read (for hot paths).
void AppendNumberW(std::wstring& out, double value);
// The text AppendNumberW appends.
std::wstring NumberW(double value);

// Narrow counterpart for byte texts (standard printf semantics).
std::string FormatA(const char* format, ...);

} // namespace qor
