// The two lists that carry tick positions and tick labels from the settings to the scales,
// grids and label bands: SScaleTickList (positions in an interval; valid when given by the
// user or already computed) and SScaleLabelList (label texts with their positions).
#pragma once

#include <string>
#include <vector>

namespace qor {

struct SScaleTickList {
    double minimum = 0.0;
    double maximum = 20.0;
    std::vector<double> values;
    bool valid = false;

    int GetCount() const { return static_cast<int>(values.size()); }
    // Keeps, in source order, the source values inside [minimum, maximum]; marks the list valid.
    void SetValues(double newMinimum, double newMaximum, const std::vector<double>& source);
    // trunc((maximum − first) / step) + 1 values from first, each the previous plus step.
    void SetRegular(double newMinimum, double newMaximum, double first, double step);
    void Assign(const SScaleTickList& other) { *this = other; }
    bool IsEqual(const SScaleTickList& other) const;
    bool IsDifferent(const SScaleTickList& other) const { return !IsEqual(other); }
    bool operator==(const SScaleTickList& other) const { return IsEqual(other); }
};

struct SScaleLabelList {
    std::vector<std::wstring> texts;
    std::wstring numberFormat;
    SScaleTickList positions;
    int longestIndex = 0;

    int GetCount() const { return static_cast<int>(texts.size()); }
    // Drops, from both given arrays together, the entries whose position lies outside
    // [minimum, maximum], then keeps what is left.
    void SetLabels(double minimum, double maximum, std::vector<std::wstring>& newTexts,
        std::vector<double>& newPositions);
    // Regular positions, each labelled with its value in the list's number format.
    void SetRegularLabels(double minimum, double maximum, double first, double step);
    void Assign(const SScaleLabelList& other) { *this = other; }
    bool IsEqual(const SScaleLabelList& other) const;
    bool IsDifferent(const SScaleLabelList& other) const { return !IsEqual(other); }
    bool operator==(const SScaleLabelList& other) const { return IsEqual(other); }

private:
    void FindLongest();
};

} // namespace qor
