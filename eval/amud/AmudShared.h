// What the "AMUD2" and "AMUD3" analyses share: the view of a call past its sub-command, the
// sub-command dispatch, the feet of a peak, the hysteresis region search and the level
// conversions. Every analysis runs on the calling evaluator's thread.
#pragma once

#include <span>
#include <vector>

#include "eval/core/BuiltinTable.h"

namespace qor {

// A call seen from an analysis: argument 0 is the call's second argument.
struct SAmudCall {
    const SBuiltinCall& call;

    int Count() const { return call.count - 1; }
    bool Has(int index) const { return index < Count(); }
    const qorNumber& Arg(int index) const { return call.Arg(index + 1); }
    qorNumber& Result() const { return call.result; }
    // The number of a 1 x 1 argument; false when it is absent or has another shape.
    bool Scalar(int index, double& value) const;
    // The truncated number of a 1 x 1 argument; false when absent, of another shape or
    // beyond int.
    bool Integer(int index, int& value) const;
    double ScalarOr(int index, double fallback) const;
    int IntegerOr(int index, int fallback) const;
    // A column vector (or, with scalarToo, also a 1 x 1 value) of at least minRows rows.
    bool Column(int index, int minRows, const double*& values, int& rows, bool scalarToo = false) const;
};

using AmudAnalysis = bool (*)(const SAmudCall& call);

struct SAmudRow {
    int subCommand;
    AmudAnalysis analysis;
};

// Runs the analysis that the call's first argument (1 x 1, truncated) selects; false for a
// first argument of another shape or an unknown sub-command.
bool DispatchAmud(const SBuiltinCall& call, std::span<const SAmudRow> rows);

// The index of the largest of n values, the first of equal ones.
int IndexOfLargest(const double* t, int n);

// The feet of the peak at p: the left foot walks down while t(k - 1) <= t(k), the right one
// up while t(k + 1) <= t(k).
void FindPeakFeet(const double* t, int n, int p, int& left, int& right);

struct SRegion {
    int start;
    int end; // inclusive
    int Length() const { return end - start + 1; }
};

struct SHysteresis {
    double onset;
    double continuation;
    bool below = false; // onset x < onset, continuing while x <= continuation
    int minLength = 0; // shorter regions are dropped
    int maxGap = -1; // a region this close to the last kept one is merged into it; < 0 never
};

// The regions of x by onset and continuation thresholds, merged across small gaps.
std::vector<SRegion> FindHysteresisRegions(const double* x, int n, const SHysteresis& rule);

// factor log10(value): minus infinity for 0, false for a negative value or one that is not a
// number (a level of a negative quantity has no meaning).
bool ToLevel(double value, double factor, double& level);

// Pearson correlation of n pairs from the deviations about their means.
double Correlation(const double* x, const double* y, int n);

// The regions as a 2 x k matrix, one column [start; end] per region; false for none.
bool RegionsToColumns(const std::vector<SRegion>& regions, qorNumber& result);

} // namespace qor
