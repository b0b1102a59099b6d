// A recursive direct-form filter with separate numerator and denominator orders, designed by
// DesignIirFilter or given its coefficients, with optional decimation by 2 to 50. Owned by one
// user (an atom, a signal sequence, one evaluation of a built-in) and run on one thread at a time.
#pragma once

#include <vector>

namespace qor {

class qorNumber;

class CIIRFilter {
public:
    CIIRFilter() = default;

    // With free, drops the coefficients (orders 0, factor 1: the filter passes samples as they
    // are); without, clears the histories. Both restart the counts.
    void Reset(bool free);
    void Clear() { Reset(true); }

    // a[0..na] and b[0..nb]; an order below 1 means no coefficients on that side. False (and an
    // empty filter) when both orders are below 1.
    bool SetCoefficients(int na, const double* a, int nb, const double* b);

    // Edges as fractions of the rate (0 to 0.5): low 0 gives a low-pass to high, high 0.5 a
    // high-pass from low, otherwise a band-pass (a band-stop with bandStop). attenuation is the
    // elliptic stop-band attenuation in dB; a negative -f gives the stop-band edge f instead.
    // iirClass as for DesignIirFilter. False leaves the filter empty.
    bool Design(
        double low, double high, int order, double ripple, double attenuation, bool bandStop, int iirClass);
    // A low-pass to 0.5 / factor that delivers every factor-th output; 2 <= factor <= 50.
    bool DesignDecimator(int factor, int order, double ripple, double attenuation, int iirClass);

    // Replaces x by the filter's output; true when this input yields an output.
    bool Step(double& x);
    // Each delivered output goes to the next place of dst (dst may be src). Returns the outputs
    // since the last reset.
    int FilterDoubles(const double* src, double* dst, int n, bool reset);
    int FilterFloats(const float* src, float* dst, int n, bool reset);

    // (max(na, nb) + 1) x 2: the denominator in column 0, the numerator in column 1, zero-padded;
    // nothing happens when both orders are 0.
    void GetCoefficients(qorNumber& out) const;

    int GetFactor() const { return m_factor; }
    int GetDenominatorOrder() const { return m_na; }
    int GetNumeratorOrder() const { return m_nb; }
    // a[0..na] and b[0..nb] (empty for an order of 0).
    const std::vector<double>& GetDenominator() const { return m_a; }
    const std::vector<double>& GetNumerator() const { return m_b; }

private:
    // The loop of Step over n inputs with the outputs written to dst; the outputs delivered.
    template <typename T> int FilterBlock(const T* src, T* dst, int n);

    int m_factor = 1;
    int m_outputs = 0;
    int m_inputs = 0;
    int m_na = 0;
    int m_nb = 0;
    std::vector<double> m_a, m_b;
    std::vector<double> m_y, m_x; // histories, index 0 the newest
};

} // namespace qor
