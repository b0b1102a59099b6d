/*
 * Fits a ratio of two polynomials in e^-iw, with A numerator and B denominator coefficients, to a
 * response sampled at n frequencies from 0 to pi. A Fit method loads the sizes and sets the
 * target, building a phase first if only magnitudes are given. SolveEquationError then finds
 * coefficients by repeated weighted linear least squares, and RefineLogMagnitude starts from these
 * to minimise the squared log magnitude error. Each stage runs once per target, guarded by its
 * flag, and both write the same coefficient vectors. ComputePoleZeroResponse wraps the whole path
 * for a matrix argument.
 */
#include "dsp/lpc/PoleZeroModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <numeric>

#include <cblas.h>
#include <lapacke.h>

#include "dsp/fft/RealDft.h"

namespace qor {

namespace {

constexpr int kMaxIterations = 1000;
// Each trial halves the step, so the smallest one tried is 2^-39.
constexpr int kLineSearchTrials = 40;

// Complex division with a zero divisor giving 0.
CPoleZeroModel::Complex Divide(CPoleZeroModel::Complex a, CPoleZeroModel::Complex b)
{
    return b == 0.0 ? CPoleZeroModel::Complex(0) : a / b;
}

// y = M x or y = M^T x for the column-major rows x cols matrix M.
void MatrixTimesVector(
    bool transposed, const std::vector<double>& M, int rows, int cols, const double* x, double* y)
{
    cblas_dgemv(CblasColMajor, transposed ? CblasTrans : CblasNoTrans, rows, cols, 1.0, M.data(), rows, x, 1,
        0.0, y, 1);
}

// M += factor a b^T for the square order n matrix M.
void AddOuterProduct(std::vector<double>& M, int n, double factor, const double* a, const double* b)
{
    cblas_dger(CblasColMajor, n, n, factor, a, 1, b, 1, M.data(), n);
}

} // namespace

void CPoleZeroModel::Clear()
{
    *this = CPoleZeroModel();
}

// The model is cleared even when the sizes are refused. The denominator's first coefficient is
// fixed at 1, which leaves A + B - 1 unknowns. With A = B = 3 at least 13 points are needed; as n
// is never below 7 here, the division by n - 1 is sound.
bool CPoleZeroModel::Load(int n, int A, int B)
{
    Clear();
    if (A <= 0 || B <= 1 || !(2 * static_cast<long long>(A + B) < n))
        return false;
    m_n = n;
    m_A = A;
    m_B = B;
    m_P = A + B - 1;
    m_frequency.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        m_frequency[k] = k * std::numbers::pi / (n - 1);
    return true;
}

// The norm of the log magnitudes is kept as the divisor for RelativeError.
void CPoleZeroModel::SetTarget(const std::vector<Complex>& response)
{
    m_target = response;
    m_logMagnitude.resize(m_target.size());
    double sum = 0;
    for (std::size_t k = 0; k < m_target.size(); ++k) {
        const Complex h = m_target[k];
        m_logMagnitude[k] = 0.5 * std::log(h.real() * h.real() + h.imag() * h.imag());
        sum += m_logMagnitude[k] * m_logMagnitude[k];
    }
    m_norm = std::sqrt(sum);
    m_valid = true;
}

bool CPoleZeroModel::FitComplexResponse(const double* real, const double* imaginary, int n, int A, int B)
{
    if (!real || !imaginary || !Load(n, A, B))
        return false;
    std::vector<Complex> response(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        response[k] = { real[k], imaginary[k] };
    SetTarget(response);
    return true;
}

// The n points are bins 0 to N/2 of a real transform of length N = 2n - 2, so n = 9 gives N = 16.
// Null values or an even n return before Load and leave an earlier model untouched; later failures
// leave it cleared.
bool CPoleZeroModel::FitMagnitudeResponse(const double* values, int n, int A, int B, bool valuesAreLogs)
{
    if (!values || n % 2 == 0 || !Load(n, A, B))
        return false;
    const int N = 2 * n - 2;
    CRealDft dft(N);
    if (!dft.IsValid()) {
        Clear();
        return false;
    }
    // The real cepstrum of the log magnitude, folded onto the causal half.
    std::vector<Complex> spectrum(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        spectrum[k] = valuesAreLogs ? values[k] : std::log(values[k]);
    std::vector<double> cepstrum;
    dft.Inverse(spectrum, cepstrum);
    // Entry 0 stays as it is; for n = 9, entries 1 to 7 are doubled and 8 to 15 cleared.
    for (int i = 1; i < N; ++i)
        cepstrum[i] = i <= n - 2 ? 2 * cepstrum[i] : 0.0;
    dft.Forward(cepstrum, spectrum);
    for (Complex& c : spectrum)
        c = std::exp(c);
    std::vector<double> impulse;
    dft.Inverse(spectrum, impulse);
    // The minimum-phase response at the n frequencies: the DFT of length N at bins 0..n-1.
    dft.Forward(impulse, spectrum);
    SetTarget(spectrum);
    return true;
}

// x holds the A numerator coefficients, then the denominator's from the second on: with A = 2 and
// B = 3, x[2] and x[3] belong to e^-iw and e^-2iw. withOne adds the fixed leading 1; a search
// direction is evaluated without it, because that term does not change.
void CPoleZeroModel::Evaluate(
    const std::vector<double>& x, std::vector<Complex>& N, std::vector<Complex>& D, bool withOne) const
{
    N.assign(static_cast<std::size_t>(m_n), 0.0);
    D.assign(static_cast<std::size_t>(m_n), withOne ? 1.0 : 0.0);
    for (int k = 0; k < m_n; ++k) {
        const double w = m_frequency[k];
        for (int j = 0; j < m_A; ++j)
            N[k] += x[j] * std::polar(1.0, -j * w);
        for (int l = 1; l < m_B; ++l)
            D[k] += x[m_A + l - 1] * std::polar(1.0, -l * w);
    }
}

double CPoleZeroModel::SquaredLogError(const std::vector<Complex>& N, const std::vector<Complex>& D) const
{
    double sum = 0;
    for (int k = 0; k < m_n; ++k) {
        // A zero N or D makes the quotient 0 and its log minus infinity, so the error becomes
        // infinite and the line search turns such a point down.
        const double r = m_logMagnitude[k] - std::log(std::abs(Divide(N[k], D[k])));
        sum += r * r;
    }
    return sum;
}

double CPoleZeroModel::RelativeError(double squaredError) const
{
    // A target of log magnitudes all 0 has no norm: its errors count as they are.
    return std::sqrt(squaredError) / (m_norm > 0 ? m_norm : 1.0);
}

// Multiplying the model equation by D makes it linear in the unknowns: N - H (D - 1) = H. Each
// frequency gives two real rows, the real parts in the first n and the imaginary parts in the next
// n, which keeps the coefficients real. Later calls return the stored outcome.
bool CPoleZeroModel::SolveEquationError()
{
    if (!m_valid || m_equationErrorSolved)
        return m_equationErrorSolved;
    const int n = m_n;
    const int rows = 2 * n;
    const int P = m_P;
    std::vector<double> weight(static_cast<std::size_t>(n), 1.0);
    std::vector<double> system(static_cast<std::size_t>(rows) * P);
    std::vector<double> rhs(static_cast<std::size_t>(rows));
    std::vector<double> x, previous;
    std::vector<Complex> N, D;
    double previousError = 0;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        for (int k = 0; k < n; ++k) {
            const double w = m_frequency[k];
            const Complex h = m_target[k];
            auto put = [&](int column, Complex value) {
                system[static_cast<std::size_t>(column) * rows + k] = value.real();
                system[static_cast<std::size_t>(column) * rows + n + k] = value.imag();
            };
            for (int j = 0; j < m_A; ++j)
                put(j, weight[k] * std::polar(1.0, -j * w));
            for (int l = 1; l < m_B; ++l)
                put(m_A + l - 1, -weight[k] * h * std::polar(1.0, -l * w));
            rhs[k] = weight[k] * h.real();
            rhs[n + k] = weight[k] * h.imag();
        }
        // A rank-deficient system leaves the previous solution in place.
        std::vector<double> a = system;
        std::vector<double> b = rhs;
        // The solver overwrites both arrays and leaves the solution in the first P entries of b.
        if (LAPACKE_dgels(LAPACK_COL_MAJOR, 'N', rows, P, 1, a.data(), rows, b.data(), rows) != 0) {
            if (previous.empty())
                return false;
            x = previous;
            break;
        }
        x.assign(b.begin(), b.begin() + P);
        Evaluate(x, N, D, true);
        const double error = RelativeError(SquaredLogError(N, D));
        if (!previous.empty()) {
            // q is the relative gain of this round: an error going from 0.20 to 0.25 gives -0.2,
            // and the earlier, better solution is taken back.
            const double q = previousError / error - 1;
            if (!(q >= 1e-7)) { // also an exact fit (0 / 0) ends here
                if (q < 0)
                    x = previous;
                break;
            }
        }
        if (error == 0)
            break;
        // The weight is the log error divided by the equation error, so that the next linear solve
        // approximates a fit of logarithms. With H = 2, N = 1 and D = 1 the equation error is 1
        // and the weight ln 2 = 0.693. Where both errors vanish, 0 / 0 is replaced by 1.
        for (int k = 0; k < n; ++k) {
            const Complex model = Divide(N[k], D[k]);
            const double w
                = std::abs(std::log(m_target[k]) - std::log(model)) / std::abs(m_target[k] * D[k] - N[k]);
            weight[k] = std::isfinite(w) ? w : 1.0;
        }
        previous = x;
        previousError = error;
    }
    m_numerator.assign(x.begin(), x.begin() + m_A);
    m_denominator.assign(1, 1.0);
    m_denominator.insert(m_denominator.end(), x.begin() + m_A, x.end());
    m_equationErrorSolved = true;
    return true;
}

// Quasi-Newton descent (BFGS) on the coefficients. G approximates the inverse of the Hessian and
// starts as the identity, so the first direction is plain steepest descent. The result replaces
// the linear solution, and a later SolveEquationError call does not bring that back.
bool CPoleZeroModel::RefineLogMagnitude()
{
    if (m_refined || !SolveEquationError())
        return m_refined;
    const int n = m_n;
    const int P = m_P;
    const double a0 = m_denominator[0];
    std::vector<double> x(static_cast<std::size_t>(P));
    for (int j = 0; j < m_A; ++j)
        x[j] = m_numerator[j] / a0;
    for (int l = 1; l < m_B; ++l)
        x[m_A + l - 1] = m_denominator[l] / a0;
    std::vector<double> G(static_cast<std::size_t>(P) * P, 0.0);
    for (int i = 0; i < P; ++i)
        G[static_cast<std::size_t>(i) * P + i] = 1;
    std::vector<double> J(static_cast<std::size_t>(n) * P);
    std::vector<double> r(static_cast<std::size_t>(n));
    std::vector<Complex> N, D, Nd, Dd;
    // Gradient g = -2 J^T r at x; returns E(x).
    auto gradient = [&](const std::vector<double>& at, std::vector<double>& g) {
        Evaluate(at, N, D, true);
        double E = 0;
        for (int k = 0; k < n; ++k) {
            const double w = m_frequency[k];
            r[k] = m_logMagnitude[k] - std::log(std::abs(Divide(N[k], D[k])));
            E += r[k] * r[k];
            // The derivative of ln|N/D| is Re(e^-ijw / N) for a numerator coefficient and
            // -Re(e^-ilw / D) for a denominator one. J is stored by columns, n rows each.
            for (int j = 0; j < m_A; ++j)
                J[static_cast<std::size_t>(j) * n + k] = Divide(std::polar(1.0, -j * w), N[k]).real();
            for (int l = 1; l < m_B; ++l)
                J[static_cast<std::size_t>(m_A + l - 1) * n + k]
                    = -Divide(std::polar(1.0, -l * w), D[k]).real();
        }
        g.resize(static_cast<std::size_t>(P));
        MatrixTimesVector(true, J, n, P, r.data(), g.data());
        for (double& e : g)
            e *= -2;
        return E;
    };
    std::vector<double> g, gNew, d(static_cast<std::size_t>(P)), s(static_cast<std::size_t>(P)),
        y(static_cast<std::size_t>(P)), Gy(static_cast<std::size_t>(P)), trial(static_cast<std::size_t>(P));
    double E = gradient(x, g);
    double error = RelativeError(E);
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        MatrixTimesVector(false, G, P, P, g.data(), d.data());
        for (double& e : d)
            e = -e;
        // Line search: N and D are linear in x, so the model at x + t d combines the two.
        Evaluate(x, N, D, true);
        Evaluate(d, Nd, Dd, false);
        double t = 1;
        bool accepted = false;
        std::vector<Complex> Nt(static_cast<std::size_t>(n)), Dt(static_cast<std::size_t>(n));
        // Tries t = 1, 0.5, 0.25 and so on until the error is no larger than E. If none succeeds
        // the point stays put, s and rho are 0, G is left alone and the unchanged error ends the
        // outer loop.
        for (int trialCount = 0; trialCount < kLineSearchTrials; ++trialCount, t /= 2) {
            for (int k = 0; k < n; ++k) {
                Nt[k] = N[k] + t * Nd[k];
                Dt[k] = D[k] + t * Dd[k];
            }
            if (SquaredLogError(Nt, Dt) <= E) {
                accepted = true;
                break;
            }
        }
        if (accepted)
            for (int i = 0; i < P; ++i)
                trial[i] = x[i] + t * d[i];
        else
            trial = x;
        const double Enew = gradient(trial, gNew);
        for (int i = 0; i < P; ++i) {
            s[i] = trial[i] - x[i];
            y[i] = gNew[i] - g[i];
        }
        const double rho = std::inner_product(s.begin(), s.end(), y.begin(), 0.0);
        // rho divides every term of the update, so a zero step or an unchanged gradient must skip
        // it.
        if (rho != 0) {
            MatrixTimesVector(false, G, P, P, y.data(), Gy.data());
            const double yGy = std::inner_product(y.begin(), y.end(), Gy.begin(), 0.0);
            AddOuterProduct(G, P, (1 + yGy / rho) / rho, s.data(), s.data());
            // G is symmetric: s y^T G = s (G y)^T.
            AddOuterProduct(G, P, -1 / rho, s.data(), Gy.data());
            AddOuterProduct(G, P, -1 / rho, Gy.data(), s.data());
        }
        x = trial;
        g = gNew;
        E = Enew;
        const double previousError = error;
        error = RelativeError(E);
        // Written as a negation so that NaN stops too: after an exact fit the next round has a
        // zero gradient, does not move and compares 0 / 0.
        if (!(previousError / error - 1 > 1e-13))
            break;
    }
    m_numerator.assign(x.begin(), x.begin() + m_A);
    m_denominator.assign(1, 1.0);
    m_denominator.insert(m_denominator.end(), x.begin() + m_A, x.end());
    m_refined = true;
    return true;
}

// One column is taken as magnitudes in dB, two as real and imaginary parts. Kind 0 gives the
// target's log magnitude in dB without fitting, though A and B must still pass Load; kind 1 gives
// the linear solution and kind 2 the refined one. result is assigned only on success.
bool ComputePoleZeroResponse(const qorNumber& response, int A, int B, int kind, qorNumber& result)
{
    if (kind < 0 || kind > 2 || !response.IsValid() || response.GetCols() > 2)
        return false;
    const double* e = response.GetColumnData(0);
    // One scan from column 0 over the element count relies on the columns lying one after another.
    if (!std::all_of(e, e + response.GetElementCount(), [](double v) { return std::isfinite(v); }))
        return false;
    const int n = response.GetRows();
    // The model works in natural logs: 20 dB becomes ln 10, about 2.303.
    constexpr double kDbToNeper = std::numbers::ln10 / 20;
    CPoleZeroModel model;
    if (response.GetCols() == 1) {
        std::vector<double> logs(response.GetColumnData(0), response.GetColumnData(0) + n);
        for (double& v : logs)
            v *= kDbToNeper;
        if (!model.FitMagnitudeResponse(logs.data(), n, A, B, true))
            return false;
    } else if (!model.FitComplexResponse(response.GetColumnData(0), response.GetColumnData(1), n, A, B)) {
        return false;
    }
    qorNumber out;
    if (kind == 0) {
        if (!out.Allocate(n, 1))
            return false;
        for (int k = 0; k < n; ++k)
            out.GetColumnData(0)[k] = model.GetLogMagnitude(k) / kDbToNeper;
    } else {
        if (!(kind == 1 ? model.SolveEquationError() : model.RefineLogMagnitude()))
            return false;
        // The first row holds A and B, and the shorter column is padded with 0: A = 3 and B = 2
        // give four rows, the second column being 2, 1, the second denominator coefficient and 0.
        if (!out.SetFilled(0, std::max(A, B) + 1, 2))
            return false;
        *out.GetElementPtr(0, 0) = A;
        *out.GetElementPtr(0, 1) = B;
        for (int j = 0; j < A; ++j)
            *out.GetElementPtr(j + 1, 0) = model.GetNumerator()[j];
        for (int l = 0; l < B; ++l)
            *out.GetElementPtr(l + 1, 1) = model.GetDenominator()[l];
    }
    result = std::move(out);
    return true;
}

} // namespace qor
