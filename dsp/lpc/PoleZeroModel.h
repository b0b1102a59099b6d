// A pole-zero model H(z) = (b0 + b1 z^-1 + ... + b(A-1) z^-(A-1)) /
// (1 + a1 z^-1 + ... + a(B-1) z^-(B-1)) fitted to a frequency response given at n equally
// spaced frequencies from 0 to pi: an iteratively reweighted equation-error fit, then a
// BFGS refinement of the squared log-magnitude error. One object serves one fit, on the
// caller's thread.
#pragma once

#include <complex>
#include <vector>

#include "base/number/qorNumber.h"

namespace qor {

class CPoleZeroModel {
public:
    using Complex = std::complex<double>;

    // A complex target; needs A > 0, B > 1 and 2 (A + B) < n. No fit yet.
    bool FitComplexResponse(const double* real, const double* imaginary, int n, int A, int B);
    // A magnitude target (natural log magnitudes when valuesAreLogs, else linear ones) made
    // into the response of the minimum-phase system of that magnitude; n must also be odd.
    bool FitMagnitudeResponse(const double* values, int n, int A, int B, bool valuesAreLogs);
    // The two fit stages; each runs once per target and reports whether its solution is there.
    bool SolveEquationError();
    bool RefineLogMagnitude();
    void Clear();

    bool IsValid() const { return m_valid; }
    int GetPointCount() const { return m_n; }
    double GetLogMagnitude(int k) const { return m_logMagnitude[k]; }
    const std::vector<double>& GetNumerator() const { return m_numerator; }
    const std::vector<double>& GetDenominator() const { return m_denominator; } // a0 = 1 first

private:
    bool Load(int n, int A, int B);
    void SetTarget(const std::vector<Complex>& response);
    // The model at every frequency for parameters x (b then a1..): numerator and denominator
    // (with the leading 1 when withOne).
    void Evaluate(
        const std::vector<double>& x, std::vector<Complex>& N, std::vector<Complex>& D, bool withOne) const;
    // Sum of squared log-magnitude differences of the model N / D to the target.
    double SquaredLogError(const std::vector<Complex>& N, const std::vector<Complex>& D) const;
    double RelativeError(double squaredError) const;

    bool m_valid = false;
    bool m_equationErrorSolved = false;
    bool m_refined = false;
    int m_n = 0;
    int m_A = 0;
    int m_B = 0;
    int m_P = 0;
    std::vector<Complex> m_target;
    std::vector<double> m_logMagnitude;
    double m_norm = 0;
    std::vector<double> m_frequency;
    std::vector<double> m_numerator;
    std::vector<double> m_denominator;
};

// Fits the response (n x 1 magnitudes in dB, or n x 2 real and imaginary parts) with A
// numerator and B denominator coefficients. kind 0: the target's magnitude in dB (n x 1);
// 1: the equation-error fit; 2: that fit refined; both as (max(A, B) + 1) x 2 with A and
// b0.. in column 0, B, 1, a1.. in column 1. false (result untouched) for other kinds, shapes
// or counts.
bool ComputePoleZeroResponse(const qorNumber& response, int A, int B, int kind, qorNumber& result);

} // namespace qor
