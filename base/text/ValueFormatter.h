// The value formatter of FORMAT, WRITE /F, INT and NUM and of the table texts: printf-style
// formats with a conversion grammar of their own (no flags but "-", no "*", no length but
// one "l"), a time conversion, a choosable decimal character and escapes for blanks, tabs
// and line feeds. A format is never handed to printf as it stands: each conversion is
// rebuilt from the parts the grammar admits. Stateless; any thread.
//
// Conversions after "%": an optional "-", then digits, at most one ".", at most one "l" or
// "L", then one of "nsSfFgGdDthHTxX%" (all but T and X folded to lower case):
//   %  a percent sign        t  eight blanks       T  a tab          n  a line feed
//   s  the argument's text   d x X  the argument's value as a 32-bit int
//   f g  the argument's value, with the decimal character for the first "."
//   h  the argument's value as seconds, printed h:mm:ss (with "." also milliseconds)
// Numeric arguments are simple expressions (EvaluateDouble).
#pragma once

#include <span>
#include <string>

#include "base/text/TextUtils.h"

namespace qor {

// Formats the arguments (or, with useGivenValue, the one given value; the arguments are
// then not read) by the format. out is emptied and code set to 0 first. True on success;
// false with code 116 (null format), 117 (the format ends inside a conversion), 118 (two
// dots), 119 (two length letters), 120 (a bad conversion character), 121 (no argument left),
// 123 (a time value or width that is not a number) or 442 (a non-numeric argument of a
// numeric conversion), out then holding the text made before the fault.
bool FormatValue(std::span<const tARGV_EX> arguments, const wchar_t* format, std::wstring& out, int& code,
    bool useGivenValue = false, double givenValue = 0.0, wchar_t decimal = L'.');

// FormatValue of one given value.
bool FormatGivenValue(
    double value, const wchar_t* format, std::wstring& out, int& code, wchar_t decimal = L'.');

// Kinds of the conversions that take an argument, for IsValidValueFormat.
inline constexpr unsigned kValueFormatText = 1; // s
inline constexpr unsigned kValueFormatInteger = 2; // d x X
inline constexpr unsigned kValueFormatReal = 4; // f g
inline constexpr unsigned kValueFormatTime = 8; // h
inline constexpr unsigned kValueFormatNumber = kValueFormatInteger | kValueFormatReal | kValueFormatTime;
inline constexpr unsigned kValueFormatAnyKind = kValueFormatText | kValueFormatNumber;

// True when the format follows the formatter's grammar throughout (a time conversion's
// width included) and holds exactly one conversion that takes an argument, of a kind in
// allowedKinds; conversions without argument (% t T n) may stand anywhere. A format set by a
// script is checked with this before it is kept for later use.
bool IsValidValueFormat(const wchar_t* format, unsigned allowedKinds);

} // namespace qor
