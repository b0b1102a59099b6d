/*
 * Converts rational transfer functions between coefficients and roots, evaluates their responses,
 * and passes level spectra on to envelope and fundamental estimation. The two transfer built-ins
 * first parse a matrix into a coefficient or a root model, which checks its shape against the
 * counts stored in it, and then hand that model to a converter or a magnitude routine.
 * PoleZeroTransfer picks its task by the number of arguments, PoleZeroPlane by a mode number. The
 * spectrum built-ins only validate their arguments before calling the analysis code. No state is
 * kept between calls, and bad input is reported by returning false.
 */
#include "eval/signal/PoleZeroBuiltins.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/lpc/PoleZeroModel.h"
#include "dsp/lpc/SpectralModels.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

using Complex = std::complex<double>;

// A coefficient model: row 0 (nb, na), b1 ... bnb down column 0, a1 ... ana down column 1.
struct SCoefficientModel {
    // Without the counts: b[0] is b1 and a[0] is a1.
    std::vector<double> b, a;
};

// The row count must match the longer column exactly, which also bounds the copies below. With nb
// 3 and na 2 the matrix has 4 rows, and the spare cell in column 1 is ignored. minNa lets a caller
// demand a longer denominator.
bool ReadCoefficientModel(const qorNumber& m, int minNa, SCoefficientModel& model)
{
    if (m.GetCols() != 2 || m.GetRows() < 2)
        return false;
    const int nb = TruncateToInt(m.GetValue(0, 0)), na = TruncateToInt(m.GetValue(0, 1));
    if (nb <= 0 || na < minNa || m.GetRows() != std::max(nb, na) + 1)
        return false;
    model.b.assign(m.GetColumnData(0) + 1, m.GetColumnData(0) + 1 + nb);
    model.a.assign(m.GetColumnData(1) + 1, m.GetColumnData(1) + 1 + na);
    return true;
}

// A pole-zero model: 2 rows, column 0 (nz, np), then the zeros' and the poles' (modulus,
// angle in units of pi) columns; expanded into complex roots, pairs as both members.
struct SRootModel {
    std::vector<Complex> zeros, poles;
};

// nz and np count columns, not roots, so the expanded lists can be up to twice as long.
bool ReadRootModel(const qorNumber& m, SRootModel& model)
{
    if (m.GetRows() != 2 || m.GetCols() < 1)
        return false;
    const int nz = TruncateToInt(m.GetValue(0, 0)), np = TruncateToInt(m.GetValue(1, 0));
    // The sum is taken in long long because two large counts could overflow an int.
    if (nz < 0 || np < 0 || static_cast<long long>(nz) + np + 1 != m.GetCols())
        return false;
    auto expand = [&](int from, int count, std::vector<Complex>& roots) {
        for (int c = from; c < from + count; ++c) {
            const double rho = m.GetValue(0, c), theta = m.GetValue(1, c);
            // An angle strictly between 0 and 1 stands for a conjugate pair: (0.9, 0.25) becomes
            // 0.9 at plus and minus pi / 4. Otherwise the root is real, negated for an angle of
            // exactly 1.
            if (theta > 0 && theta < 1) {
                roots.push_back(std::polar(rho, std::numbers::pi * theta));
                roots.push_back(std::polar(rho, -std::numbers::pi * theta));
            } else {
                roots.emplace_back(theta == 1 ? -rho : rho, 0.0);
            }
        }
    };
    expand(1, nz, model.zeros);
    expand(1 + nz, np, model.poles);
    return true;
}

// Finds both root sets before allocating, then writes them in the shape ReadRootModel takes: the
// counts in column 0, the zeros' columns, then the poles'. A negative count from the root finder
// fails the call.
bool RootsOfModel(const SCoefficientModel& model, qorNumber& result)
{
    qorNumber zeros, poles;
    const int nz = GetPolynomialRootsPolar(model.b.data(), static_cast<int>(model.b.size()), &zeros);
    const int np = GetPolynomialRootsPolar(model.a.data(), static_cast<int>(model.a.size()), &poles);
    if (nz < 0 || np < 0 || !result.Allocate(2, nz + np + 1))
        return false;
    result.At(0, 0) = nz;
    result.At(1, 0) = np;
    for (int c = 0; c < nz; ++c)
        for (int r = 0; r < 2; ++r)
            result.At(r, 1 + c) = zeros.GetValue(r, c);
    for (int c = 0; c < np; ++c)
        for (int r = 0; r < 2; ++r)
            result.At(r, 1 + nz + c) = poles.GetValue(r, c);
    return true;
}

// Ascending coefficients of the monic polynomial with the given roots, prod (z - r).
std::vector<Complex> PolynomialOfRoots(const std::vector<Complex>& roots)
{
    std::vector<Complex> c { 1.0 };
    for (const Complex& r : roots) {
        // Multiplying by (z - r) shifts the coefficients up one power, then subtracts r times the
        // old ones. Going upwards, c[k + 1] is still unchanged when c[k] needs it. Roots 2 and 3
        // give {1}, {-2, 1}, {6, -5, 1}.
        c.insert(c.begin(), 0.0); // times z
        for (std::size_t k = 0; k + 1 < c.size(); ++k)
            c[k] -= r * c[k + 1];
    }
    return c;
}

bool CoefficientsOfRoots(const SRootModel& model, qorNumber& result)
{
    const auto num = PolynomialOfRoots(model.zeros);
    const auto den = PolynomialOfRoots(model.poles);
    const double norm = den[0].real();
    // The constant term is the product of the negated poles, so a pole at the origin makes it 0
    // and the scaling impossible.
    if (norm == 0 || !std::isfinite(norm))
        return false;
    const int P = static_cast<int>(num.size()), Q = static_cast<int>(den.size());
    if (!result.Allocate(2, std::max(P, Q) + 1) || !result.SetAll(0))
        return false;
    result.At(0, 0) = P;
    result.At(1, 0) = Q;
    for (int k = 0; k < P; ++k)
        result.At(0, 1 + k) = num[k].real() / norm;
    for (int k = 0; k < Q; ++k)
        result.At(1, 1 + k) = den[k].real() / norm;
    return true;
}

// The response's frequencies in radians per sample: a scalar count N over 0 ... pi, or a
// column of fractions of pi.
bool ReadFrequencies(const qorNumber& f, std::vector<double>& w)
{
    w.clear();
    if (f.IsScalar()) {
        // A 1 x 1 argument is taken as a count, not as one frequency. At least 2 points are needed
        // for the division by n - 1; a count of 5 gives 0, pi / 4, pi / 2, 3 pi / 4 and pi.
        const int n = TruncateToInt(f.GetValue(0, 0));
        if (n < 2 || n > qorNumber::kMaxRows)
            return false;
        w.resize(n);
        for (int i = 0; i < n; ++i)
            w[i] = i * std::numbers::pi / (n - 1);
        return true;
    }
    if (!f.IsColumnVector())
        return false;
    const double* v = f.GetColumnData(0);
    for (int i = 0; i < f.GetRows(); ++i)
        w.push_back(v[i] * std::numbers::pi);
    return true;
}

// Magnitude of the sum of c[k] exp(-jwk), evaluated directly for one frequency.
double SeriesMagnitude(const std::vector<double>& c, double w)
{
    Complex sum = 0;
    for (std::size_t k = 0; k < c.size(); ++k)
        sum += c[k] * std::polar(1.0, -w * static_cast<double>(k));
    return std::abs(sum);
}

// The product of the distances from the point exp(jw) to the zeros, divided by those to the poles.
// A zero at 1 contributes 2 at w = pi. A pole exactly on the point makes the result infinite, or
// NaN when a zero lies there too.
double RootMagnitude(const SRootModel& model, double w)
{
    const Complex z = std::polar(1.0, w);
    double h = 1;
    for (const Complex& r : model.zeros)
        h *= std::abs(z - r);
    for (const Complex& r : model.poles)
        h /= std::abs(z - r);
    return h;
}

bool ColumnOf(const std::vector<double>& values, qorNumber& result)
{
    return !values.empty() && result.SetVector(values.data(), static_cast<int>(values.size()));
}

// Mode 2 reads argument 1 as coefficients, any other mode as roots. The optional fourth argument
// is a linear gain.
bool MagnitudeResponse(const SBuiltinCall& call, int mode)
{
    if (call.count < 3)
        return false;
    std::vector<double> w;
    if (!ReadFrequencies(call.Arg(2), w) || w.size() < 2)
        return false;
    const double gain = ScalarOr(call, 3, 1);
    std::vector<double> out(w.size());
    if (mode == 2) {
        SCoefficientModel model;
        if (!ReadCoefficientModel(call.Arg(1), 1, model))
            return false;
        for (std::size_t i = 0; i < w.size(); ++i)
            out[i] = SeriesMagnitude(model.b, w[i]) / SeriesMagnitude(model.a, w[i]) * gain;
    } else {
        SRootModel model;
        if (!ReadRootModel(call.Arg(1), model))
            return false;
        for (std::size_t i = 0; i < w.size(); ++i)
            out[i] = RootMagnitude(model, w[i]) * gain;
    }
    return ColumnOf(out, call.result);
}

// A sine whose phase advances by its own step per sample and whose amplitude is the model's
// magnitude at that sample's w. Here w is in radians per sample, not in fractions of pi as in
// ReadFrequencies.
bool WeightedOscillator(const SBuiltinCall& call)
{
    if (call.count != 5)
        return false;
    SRootModel model;
    const qorNumber& w = call.Arg(2);
    const qorNumber& step = call.Arg(3);
    double phase = 0;
    if (!ReadRootModel(call.Arg(1), model) || !w.IsColumnVector() || !step.IsColumnVector()
        || w.GetRows() != step.GetRows() || !GetScalarArgument(call, 4, phase))
        return false;
    const double twoPi = 2 * std::numbers::pi;
    phase = std::fmod(phase, twoPi);
    std::vector<double> out(w.GetRows());
    for (int i = 0; i < w.GetRows(); ++i) {
        // The step is added before the sine, so the first sample is already one step past the
        // given phase. Reducing by 2 pi keeps the phase small, and so precise, over long columns.
        phase = std::fmod(phase + step.GetValue(i, 0), twoPi);
        out[i] = RootMagnitude(model, w.GetValue(i, 0)) * std::sin(phase);
    }
    return ColumnOf(out, call.result);
}

} // namespace

// One argument gives the roots, two the response in dB at that many points, three or four a
// response computed from argument 0 directly, without the coefficient model check.
bool PoleZeroTransfer(const SBuiltinCall& call)
{
    if (call.count > 4)
        return false;
    if (call.count >= 3) {
        const int m = IntegerOr(call, 1, 0), n = IntegerOr(call, 2, 0), kind = IntegerOr(call, 3, 0);
        return ComputePoleZeroResponse(call.Arg(0), m, n, kind, call.result);
    }
    SCoefficientModel model;
    if (!ReadCoefficientModel(call.Arg(0), 2, model))
        return false;
    if (call.count == 1)
        return RootsOfModel(model, call.result);
    double points = 0;
    // The negated comparisons also refuse NaN, so the cast below is within range.
    if (!GetScalarArgument(call, 1, points) || !(points > 2) || !(points <= qorNumber::kMaxRows))
        return false;
    const int n = static_cast<int>(points);
    return call.result.Allocate(n, 1)
        && ComputeResponseDb(model.b.data(), static_cast<int>(model.b.size()), model.a.data(),
            static_cast<int>(model.a.size()), call.result.GetColumnData(0), n);
}

bool PoleZeroPlane(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    if (!first.IsValid())
        return false;
    // The mode is the top left element of argument 0, so a larger matrix is accepted there as
    // well.
    switch (TruncateToInt(first.GetValue(0, 0))) {
    case 0: {
        SCoefficientModel model;
        return ReadCoefficientModel(call.Arg(1), 1, model) && RootsOfModel(model, call.result);
    }
    case 1: {
        SRootModel model;
        return ReadRootModel(call.Arg(1), model) && CoefficientsOfRoots(model, call.result);
    }
    case 2:
        return MagnitudeResponse(call, 2);
    case 3:
        return MagnitudeResponse(call, 3);
    case 4:
        return WeightedOscillator(call);
    default:
        return false;
    }
}

bool SpectralEnvelopeBuiltin(const SBuiltinCall& call)
{
    const qorNumber& spectrum = call.Arg(0);
    double binWidth = 0, spacing = 0;
    // The harmonic spacing must cover at least three bins: a bin width of 10 needs a spacing of 30
    // or more.
    if (call.count < 3 || call.count > 4 || !spectrum.IsColumnVector()
        || !GetScalarArgument(call, 1, binWidth) || !GetScalarArgument(call, 2, spacing) || !(binWidth > 0)
        || !(spacing >= 3 * binWidth))
        return false;
    double mode = 0;
    if (call.count > 3 && !GetScalarArgument(call, 3, mode))
        return false;
    const int m = TruncateToInt(mode);
    if (m < 0 || m > 2)
        return false;
    // Filled separately and moved in at the end, so a failed computation leaves call.result as it
    // was.
    qorNumber out;
    if (!out.Allocate(spectrum.GetRows(), 1)
        || !ComputeSpectralEnvelope(
            m, spectrum.GetColumnData(0), spectrum.GetRows(), binWidth, spacing, out.GetColumnData(0)))
        return false;
    call.result = std::move(out);
    return true;
}

bool SpectralF0Builtin(const SBuiltinCall& call)
{
    const qorNumber& spectrum = call.Arg(0);
    double binWidth = 0, fmin = 0, fmax = 0;
    if (call.count < 4 || call.count > 5 || !spectrum.IsColumnVector()
        || !GetScalarArgument(call, 1, binWidth) || !GetScalarArgument(call, 2, fmin)
        || !GetScalarArgument(call, 3, fmax) || !(binWidth > 0) || !(fmin >= 0) || !(fmax > fmin))
        return false;
    // The peak count defaults to 5 and may not fall below 3. When given, it is the top left
    // element of its argument.
    int npeaks = 5;
    if (call.count > 4) {
        if (!call.Arg(4).IsValid())
            return false;
        npeaks = TruncateToInt(call.Arg(4).GetValue(0, 0));
    }
    if (npeaks < 3)
        return false;
    return call.result.SetFilled(
        EstimateF0FromPeaks(spectrum.GetColumnData(0), spectrum.GetRows(), binWidth, fmin, fmax, npeaks), 1,
        1);
}

} // namespace qor
