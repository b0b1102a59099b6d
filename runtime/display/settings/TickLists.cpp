/*
 * Builds the tick positions and label texts for an interval, either by filtering given values or
 * by counting regular steps. A label list holds a tick list for its positions and fills it first,
 * then its texts, so that text i belongs to position i. Each fill ends by looking up the longest
 * text again.
 */
#include "runtime/display/settings/TickLists.h"

#include <algorithm>
#include <cmath>

#include "base/text/ValueFormatter.h"

namespace qor {

void SScaleTickList::SetValues(double newMinimum, double newMaximum, const std::vector<double>& source)
{
    minimum = newMinimum;
    maximum = newMaximum;
    valid = true;
    // The source must not be this list's own values, which are gone from here on.
    values.clear();
    for (double v : source)
        if (newMinimum <= v && v <= newMaximum)
            values.push_back(v);
}

void SScaleTickList::SetRegular(double newMinimum, double newMaximum, double first, double step)
{
    minimum = newMinimum;
    maximum = newMaximum;
    valid = true;
    values.clear();
    // From 0 to 20 with step 5 this is trunc(4) + 1 = 5 values, 0 to 20. A zero step gives
    // infinity or NaN; the negated test below also catches NaN, and the list then stays valid but
    // empty.
    const double quotient = std::trunc((newMaximum - first) / step) + 1.0;
    // A count beyond what a scale can show (a step of almost nothing) makes no list.
    if (!(quotient >= 1.0) || quotient > 1e6)
        return;
    const int count = static_cast<int>(quotient);
    values.reserve(static_cast<std::size_t>(count));
    double v = first;
    for (int i = 0; i < count; ++i) {
        values.push_back(v);
        v += step;
    }
}

bool SScaleTickList::IsEqual(const SScaleTickList& other) const
{
    return valid == other.valid && minimum == other.minimum && maximum == other.maximum
        && values == other.values;
}

void SScaleLabelList::FindLongest()
{
    longestIndex = 0;
    // The strict comparison keeps the first of equally long texts; an empty list gives index 0.
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (texts[i].size() > texts[static_cast<std::size_t>(longestIndex)].size())
            longestIndex = static_cast<int>(i);
}

void SScaleLabelList::SetLabels(
    double minimum, double maximum, std::vector<std::wstring>& newTexts, std::vector<double>& newPositions)
{
    const std::size_t n = std::min(newTexts.size(), newPositions.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (newPositions[i] < minimum || newPositions[i] > maximum)
            continue;
        // Entries move down only once one has been dropped, which avoids moving a string onto
        // itself.
        if (kept != i) {
            newTexts[kept] = std::move(newTexts[i]);
            newPositions[kept] = newPositions[i];
        }
        ++kept;
    }
    newTexts.resize(kept);
    newPositions.resize(kept);
    positions.SetValues(minimum, maximum, newPositions);
    texts = newTexts;
    FindLongest();
}

void SScaleLabelList::SetRegularLabels(double minimum, double maximum, double first, double step)
{
    positions.SetRegular(minimum, maximum, first, step);
    // Sized by the positions, so a refused step count gives no labels either.
    texts.assign(static_cast<std::size_t>(positions.GetCount()), std::wstring());
    for (int i = 0; i < positions.GetCount(); ++i) {
        int code = 0;
        FormatGivenValue(
            first + i * step, numberFormat.c_str(), texts[static_cast<std::size_t>(i)], code, L'.');
    }
    FindLongest();
}

bool SScaleLabelList::IsEqual(const SScaleLabelList& other) const
{
    return GetCount() == other.GetCount() && numberFormat == other.numberFormat
        && positions.IsEqual(other.positions) && longestIndex == other.longestIndex && texts == other.texts;
}

} // namespace qor
