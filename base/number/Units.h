// Signal positions and ranges given by scripts: numbers with the units "%", "%%", "ms", "s",
// "kHz" and "Hz" turned into sample indexes at a sampling rate, sums and differences of such
// terms and of named segments, and ranges of two positions joined by "_". Stateless; any
// thread.
#pragma once

#include <string_view>

namespace qor {

// Where segment names of position texts are looked up: the directory table of a sound file
// or the segments of an XML document, supplied by the caller that has one.
class CSegmentLookup {
public:
    virtual ~CSegmentLookup() = default;
    // The first sample of the named segment and the sample just after it; false when there
    // is no such segment.
    virtual bool GetSegmentRange(std::wstring_view name, int& begin, int& end) const = 0;
};

// A length of -1 means the signal's length is unknown; the percent units then fail.
inline constexpr int kUnknownLength = -1;

// value with its unit as a sample count or index, truncated toward zero. Units compare
// without case: "" the value itself; with a known length "%" (length * value / 100) and "%%"
// (length * value / 1000); with a rate above 0 "ms", "s", "kHz" (the period rate /
// (value * 1000)) and "Hz" (rate / value). False for any other unit, a period of a zero
// value, or a result that is not a number or lies outside the int range.
bool ValueWithUnit(double value, std::wstring_view unit, double rate, int length, int& result);

// The begin and end of a sum of terms joined by "+" and "-": numbers with units (which give
// one position, so begin and end both move by it) and segment names, optionally followed by
// ":B" (its begin), ":E" (its end) or ":L" (its length). Names need a lookup; without one
// they fail.
bool ParsePositionPair(std::wstring_view text, int& begin, int& end, double rate, int length,
    const CSegmentLookup* segments = nullptr);

// The begin of a position text.
bool ParsePosition(
    std::wstring_view text, int& position, double rate, int length, const CSegmentLookup* segments = nullptr);

// A range "first_second": the first position's pair gives begin (and end when there is no
// second part); the second part, after an optional "+" or "-", gives the end itself or an
// offset from begin. The two are put in order. Failures: 189 for the first part or a
// negative begin, 190 for the second part.
bool ParseRange(std::wstring_view text, int& begin, int& end, int* code, double rate, int length,
    const CSegmentLookup* segments = nullptr);

} // namespace qor
