// CQuadraticFit: the least-squares parabola y = c0 + c1 x + c2 x^2 over n points with its rms
// and maximum errors, solved through the normal equations by LU decomposition with partial
// pivoting (LAPACK dgesv). Shared by the "AMUD2" and "AMUD3" analyses. One thread at a time.
#pragma once

#include <vector>

namespace qor {

class CQuadraticFit {
public:
    explicit CQuadraticFit(int n);

    // x(k) = start + k step for k = 0 ... n - 1.
    void SetXRamp(double start, double step);
    // Copies n x values.
    void SetX(const double* x);
    // Copies n y values and solves.
    bool Fit(const double* y);
    // Fits the y values set last. A singular system gives false, the coefficients and errors
    // keeping their previous values.
    bool Solve();

    int GetCount() const { return m_n; }
    double GetC0() const { return m_c[0]; }
    double GetC1() const { return m_c[1]; }
    double GetC2() const { return m_c[2]; }
    double GetRmsError() const { return m_rmsError; }
    double GetMaxError() const { return m_maxError; }
    int GetMaxErrorIndex() const { return m_maxErrorIndex; }

private:
    void BuildDesign();

    int m_n = 0;
    double m_c[3] = {};
    double m_rmsError = 0;
    double m_maxError = 0;
    int m_maxErrorIndex = 0;
    std::vector<double> m_design; // n x 3, point by point: 1, x, x^2
    std::vector<double> m_x;
    std::vector<double> m_y;
};

// base raised to the exponent (as a double), by pow.
double RaiseToPower(double base, int exponent);

} // namespace qor
