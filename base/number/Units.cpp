/*
 * Turns position texts such as "100ms+5" into sample indexes by adding up terms separated by plus
 * and minus signs. ParseRange cuts its text at the first underscore and hands each part to
 * ParsePositionPair, which reads a term that starts like a number with ReadDecimal and
 * ValueWithUnit and looks up other terms as segment names. Begin and end are summed side by side,
 * because a segment supplies two positions while a number moves both equally. Results are written
 * to the caller's variables only on success, so a failed parse leaves the old positions in place.
 */
#include "base/number/Units.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A NaN fails both comparisons and is refused along with values out of range. Both int limits are
// exact as doubles, so the bounds themselves still pass.
bool FitsInt(double value)
{
    return value >= static_cast<double>(std::numeric_limits<int>::min())
        && value <= static_cast<double>(std::numeric_limits<int>::max());
}

bool FitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

std::size_t NextSeparator(std::wstring_view text, std::size_t from)
{
    const std::size_t at = text.find_first_of(L"+-", from);
    return at == std::wstring_view::npos ? text.size() : at;
}

// A segment term: a name with an optional ":" and selector letter.
bool ReadSegmentTerm(
    std::wstring_view term, const CSegmentLookup* segments, std::int64_t& begin, std::int64_t& end)
{
    if (!segments)
        return false;
    std::wstring_view name = term;
    wchar_t selector = 0;
    const std::size_t colon = term.find(L':');
    if (colon != std::wstring_view::npos) {
        name = term.substr(0, colon);
        // Only the selector's first character counts; "name:" has none and is refused.
        selector = colon + 1 < term.size() ? term[colon + 1] : L'?';
    }
    int segmentBegin = 0, segmentEnd = 0;
    if (name.empty() || !segments->GetSegmentRange(name, segmentBegin, segmentEnd))
        return false;
    switch (selector) {
    case 0:
        begin = segmentBegin;
        end = segmentEnd;
        return true;
    case L'B':
    case L'b':
        begin = end = segmentBegin;
        return true;
    case L'E':
    case L'e':
        begin = end = segmentEnd;
        return true;
    case L'L':
    case L'l':
        // With a segment "A" from 100 to 300, "A:B+A:L" is 100 + 200 = 300. The subtraction is
        // done in 64 bits because two int bounds can lie further apart than an int can hold.
        begin = end = static_cast<std::int64_t>(segmentEnd) - segmentBegin;
        return true;
    default:
        return false;
    }
}

} // namespace

bool ValueWithUnit(double value, std::wstring_view unit, double rate, int length, int& result)
{
    double samples;
    if (unit.empty()) {
        // A bare number is taken as samples and needs neither a rate nor a length.
        samples = value;
    } else if (length >= 0 && unit == L"%") {
        samples = length * value / 100.0;
    } else if (length >= 0 && unit == L"%%") {
        samples = length * value / 1000.0;
    } else {
        // A percent unit with an unknown length also gets here and matches none of the names
        // below, so it fails whatever the rate.
        if (!(rate > 0))
            return false;
        if (EqualNoCase(unit, L"ms")) {
            samples = value * rate / 1000.0;
        } else if (EqualNoCase(unit, L"s")) {
            samples = value * rate;
        } else if (EqualNoCase(unit, L"kHz")) {
            if (value == 0)
                return false;
            // Frequencies become the length of one period: at a rate of 8000, "2kHz" gives 8000 /
            // 2000 = 4 samples.
            samples = rate / (value * 1000.0);
        } else if (EqualNoCase(unit, L"Hz")) {
            if (value == 0)
                return false;
            samples = rate / value;
        } else {
            return false;
        }
    }
    // Truncation comes before the range check, so a fraction just past the largest int still fits.
    // It also makes the cast below well defined.
    samples = std::trunc(samples);
    if (!FitsInt(samples))
        return false;
    result = static_cast<int>(samples);
    return true;
}

bool ParsePositionPair(
    std::wstring_view text, int& begin, int& end, double rate, int length, const CSegmentLookup* segments)
{
    if (text.empty())
        return false;
    std::int64_t sumBegin = 0, sumEnd = 0;
    bool subtract = false;
    std::size_t pos = 0;
    for (;;) {
        std::int64_t termBegin = 0, termEnd = 0;
        // A minus sign counts as part of the number only when a digit follows it, so "5--3" is 5
        // minus -3, which is 8. A term that starts with a digit is never looked up as a segment.
        const bool numeric = pos < text.size()
            && (IsDigit(text[pos])
                || ((text[pos] == L'.' || text[pos] == L'-') && pos + 1 < text.size()
                    && IsDigit(text[pos + 1])));
        double value = 0;
        // ReadDecimal reads up to a terminator, which a view does not have: use a copy.
        std::wstring tail;
        const wchar_t* cursor = nullptr;
        if (numeric) {
            tail.assign(text.substr(pos));
            cursor = tail.c_str();
        }
        if (numeric && ReadDecimal(cursor, value)) {
            // The offset in tail is carried back to text. The search for the next separator starts
            // after the whole number, so the minus in the exponent of "1e-3s" does not end the
            // term.
            const std::size_t unitStart = pos + static_cast<std::size_t>(cursor - tail.c_str());
            const std::size_t unitEnd = NextSeparator(text, unitStart);
            int samples = 0;
            if (!ValueWithUnit(value, text.substr(unitStart, unitEnd - unitStart), rate, length, samples))
                return false;
            // Each term has already been truncated here, so "0.5+0.5" sums to 0 and not to 1.
            termBegin = termEnd = samples;
            pos = unitEnd;
        } else {
            // An empty term, as after the last sign of "100+" or before a leading plus, arrives
            // here with no name and is refused.
            const std::size_t termStop = NextSeparator(text, pos);
            if (!ReadSegmentTerm(text.substr(pos, termStop - pos), segments, termBegin, termEnd))
                return false;
            pos = termStop;
        }
        // Begin is combined with begin and end with end: a segment 100 to 300 followed by "-50"
        // becomes 50 to 250.
        sumBegin += subtract ? -termBegin : termBegin;
        sumEnd += subtract ? -termEnd : termEnd;
        // Checking after each term keeps the 64-bit sums far from overflow. It also means that a
        // sum which leaves the int range midway fails, even if a later term would bring it back.
        if (!FitsInt(sumBegin) || !FitsInt(sumEnd))
            return false;
        if (pos >= text.size())
            break;
        subtract = text[pos] == L'-';
        ++pos;
    }
    begin = static_cast<int>(sumBegin);
    end = static_cast<int>(sumEnd);
    return true;
}

bool ParsePosition(
    std::wstring_view text, int& position, double rate, int length, const CSegmentLookup* segments)
{
    int begin = 0, end = 0;
    if (!ParsePositionPair(text, begin, end, rate, length, segments))
        return false;
    position = begin;
    return true;
}

bool ParseRange(std::wstring_view text, int& begin, int& end, int* code, double rate, int length,
    const CSegmentLookup* segments)
{
    const auto fail = [code](int failure) {
        if (code)
            *code = failure;
        return false;
    };
    const std::size_t cut = text.find(L'_');
    const std::wstring_view first = text.substr(0, cut);
    int rangeBegin = 0, rangeEnd = 0;
    if (!ParsePositionPair(first, rangeBegin, rangeEnd, rate, length, segments))
        return fail(kInvalidStart);
    if (cut != std::wstring_view::npos) {
        std::wstring_view second = text.substr(cut + 1);
        wchar_t sign = 0;
        // The sign is removed before parsing, since ParsePositionPair would otherwise read "-30"
        // as the absolute position -30 and refuse a leading plus.
        if (!second.empty() && (second[0] == L'+' || second[0] == L'-')) {
            sign = second[0];
            second.remove_prefix(1);
        }
        int secondBegin = 0, secondEnd = 0;
        if (!ParsePositionPair(second, secondBegin, secondEnd, rate, length, segments))
            return fail(kInvalidEnd);
        // Only the end of the second pair is used, so two segment names joined by an underscore
        // span from the begin of the first to the end of the second. With a sign, "100_+50" gives
        // 100 to 150.
        std::int64_t newEnd = secondEnd;
        if (sign == L'+')
            newEnd = static_cast<std::int64_t>(rangeBegin) + secondEnd;
        else if (sign == L'-')
            newEnd = static_cast<std::int64_t>(rangeBegin) - secondEnd;
        if (!FitsInt(newEnd))
            return fail(kInvalidEnd);
        rangeEnd = static_cast<int>(newEnd);
    }
    // A backward offset puts the end first: "100_-30" computes 70 and becomes 70 to 100. The sign
    // test has to follow the swap, because "10_-30" only then shows its begin of -20.
    if (rangeEnd < rangeBegin)
        std::swap(rangeBegin, rangeEnd);
    if (rangeBegin < 0)
        return fail(kInvalidStart);
    begin = rangeBegin;
    end = rangeEnd;
    return true;
}

} // namespace qor
