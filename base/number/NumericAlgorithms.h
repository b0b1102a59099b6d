// Numeric routines on plain double arrays that the evaluator's built-ins, the signal
// analysis and some atoms share: the natural cubic spline, the modified Bessel function I0,
// quantile interpolation, sorting and the straight-line regression.
#pragma once

#include <memory>
#include <vector>

namespace qor {

// A cubic spline through caller-owned points (x increasing); the arrays must outlive it.
class CNaturalSpline {
public:
    // A slope above this value leaves that end free (zero second derivative).
    static constexpr double kFreeSlope = 9.9e29;

    // false when n < 3, an array is missing or the spline is already set up.
    bool Init(const double* x, const double* y, int n, double startSlope, double endSlope);
    // The spline's value at x (the end intervals continue outside the points); 0 when not
    // set up or when the bracketing points share one x.
    double Evaluate(double x) const;
    bool IsReady() const { return m_y2 != nullptr; }
    void FreeScratchArray() { m_y2.reset(); }

private:
    const double* m_x = nullptr;
    const double* m_y = nullptr;
    std::unique_ptr<double[]> m_y2; // second derivatives, one per point
    int m_n = 0;
};

// I0(x) by its power series; +inf once a term stops being finite (|x| above about 700).
double BesselI0(double x);

// I0(x) e^-x for x >= 0: finite for every finite x, where I0 itself overflows above about 700.
double ScaledBesselI0(double x);

// I0(x) / I0(y) for 0 <= x <= y, as the Kaiser window takes it; finite for every finite y.
double BesselI0Ratio(double x, double y);

// The value at fraction f of n sorted values: position (n - 1) f between its two neighbours,
// the first value below position 0, the last value from position n - 1 on; NaN for a NaN
// fraction or no values.
double InterpolateSorted(const double* values, int n, double f);

// Sorts n doubles in place; NaNs go last (ascending) or first (descending).
void SortDoubles(bool descending, double* values, int n);

// Least-squares line y = slope x + intercept and the correlation coefficient r; x null
// means 0, 1, ..., n-1. A constant x gives a slope that is not finite.
void LinearRegression(const double* x, const double* y, int n, double& slope, double& intercept, double& r);

// Quantiles of n values at the fractions q[0..m-1] into out: a sorted copy s (in work, which
// keeps its capacity, NaNs last), a = n q, i = floor(a); s[0] when i < 0, s[i] + (a - i)
// (s[i+1] - s[i]) when i < n - 1, else s[n-1]. No values, or a fraction that is not a
// number, give NaN.
void ComputeQuantiles(const double* x, int n, const double* q, int m, double* out, std::vector<double>& work);
double ComputeQuantile(const double* x, int n, double q, std::vector<double>& work);

} // namespace qor
