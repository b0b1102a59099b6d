/*
 * Builds analysis windows in arrays of doubles, measures the gain factor that makes up for the
 * noise power a window removes, and rescales finished windows or interleaved channel data. A
 * window asked for by name is first turned into a keyword position, which serves as its type.
 * MakeWindow fills the array with ones, lets Shape multiply or overwrite them, and then measures
 * the factor on a fixed noise sequence. CosineSumOf feeds both the sampled cosine windows and the
 * continuous shape, so the two use the same coefficients.
 */
#include "dsp/spectra/WindowShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/number/NumericAlgorithms.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// The order must match WindowType, since the position found for a name is used as the type. It
// also settles short names: "H" gives Hanning, which stands before Hamming.
constexpr const wchar_t* kWindowKeywords[] = { L"Rectangle", L"Hanning", L"Hamming", L"Blackman", L"Kaiser",
    L"Bartlett", L"TapRectangle", L"NutTall", L"FlatTop", L"Gaussian", nullptr };

constexpr double kPi = std::numbers::pi;

// The coefficients a_m of the generalised cosine windows, sum (-1)^m a_m cos(2 pi m k / (n - 1));
// no terms for the other types.
struct SCosineSum {
    double a[3];
    int terms;
};

// The coefficients are returned as magnitudes; CosineSum alternates their signs, while
// CosineWindowAt adds them all.
SCosineSum CosineSumOf(int type, double parameter)
{
    switch (type) {
    case WINDOW_HANNING:
        return { { 0.5, 0.5 }, 2 };
    case WINDOW_HAMMING:
        return { { 0.54, 0.46 }, 2 };
    case WINDOW_BLACKMAN: {
        // The default 0.16 gives the coefficients 0.42, 0.5 and 0.08.
        const double alpha = parameter > 0 && parameter <= 0.25 ? parameter : 0.16;
        return { { (1 - alpha) / 2, 0.5, alpha / 2 }, 3 };
    }
    default:
        return { {}, 0 };
    }
}

// Multiplies into w, which must hold ones on entry, and divides by n - 1, so n must be at least 2.
// Hanning with n = 5 gives 0, 0.5, 1, 0.5, 0.
void CosineSum(double* w, int n, const SCosineSum& sum)
{
    for (int k = 0; k < n; ++k) {
        const double x = 2 * kPi * k / (n - 1);
        double v = 0;
        double sign = 1;
        for (int m = 0; m < sum.terms; ++m, sign = -sign)
            v += sign * sum.a[m] * std::cos(static_cast<double>(m) * x);
        w[k] *= v;
    }
}

// Windows of our own fill the first half and its mirror image; the centre of an odd length
// keeps its 1.
template <class Shape> void Symmetric(double* w, int n, Shape shape)
{
    for (int k = 0; k < n / 2; ++k) {
        const double v = shape(kPi * k / (n - 1));
        w[k] = v;
        w[n - 1 - k] = v;
    }
}

void Kaiser(double* w, int n, double beta)
{
    // The slope is kept in single precision, as window kits take it.
    const double alpha = static_cast<float>(2 * beta / (n - 1));
    const double half = (n - 1) / 2.0;
    // I0 of a large beta overflows: the ratio is taken of the scaled functions.
    const double edge = alpha * half;
    for (int k = 0; k < n; ++k) {
        const double d = k - half;
        // At the centre of an odd length d is 0 and the argument equals edge, so the ratio is 1;
        // this holds because edge is built from the same rounded slope.
        w[k] *= BesselI0Ratio(alpha * std::sqrt(std::max(0.0, half * half - d * d)), edge);
    }
}

void Bartlett(double* w, int n)
{
    const double half = (n - 1) / 2.0;
    // For n = 5, half is 2 and the values are 0, 0.5, 1, 0.5, 0.
    for (int k = 0; k < n; ++k)
        w[k] *= k <= half ? 2.0 * k / (n - 1) : 2.0 - 2.0 * k / (n - 1);
}

void TaperedRectangle(double* w, int n)
{
    // The taper takes about a tenth of the length at each end. Below n = 12, m is 1 and the window
    // stays all ones; n = 12 gives m = 2 and the end values 0 and 0.5.
    const int m = (n - 2) / 10 + 1;
    if (m < 2)
        return;
    for (int k = 0; k < m; ++k) {
        const double v = (1 - std::cos(kPi * k / m)) / 2;
        w[k] = v;
        w[n - 1 - k] = v;
    }
}

// Needs n >= 2 and an array of ones: some shapes multiply into it, and others leave the middle
// untouched.
void Shape(int type, double* w, int n, double parameter)
{
    if (const SCosineSum sum = CosineSumOf(type, parameter); sum.terms > 0) {
        CosineSum(w, n, sum);
        return;
    }
    switch (type) {
    case WINDOW_KAISER:
        Kaiser(w, n, parameter > 0 ? parameter : 8);
        break;
    case WINDOW_BARTLETT:
        Bartlett(w, n);
        break;
    case WINDOW_TAPRECTANGLE:
        TaperedRectangle(w, n);
        break;
    case WINDOW_NUTTALL:
        // At the centre phi is pi / 2 and all terms add up to 1, which matches the 1 that
        // Symmetric leaves there.
        Symmetric(w, n, [](double phi) {
            return 0.3635819 - 0.4891775 * std::cos(2 * phi) + 0.1365995 * std::cos(4 * phi)
                - 0.0106411 * std::cos(6 * phi);
        });
        break;
    case WINDOW_FLATTOP:
        Symmetric(w, n, [](double phi) {
            return 0.21557895 - 0.41663158 * std::cos(2 * phi) + 0.277263158 * std::cos(4 * phi)
                - 0.083578947 * std::cos(6 * phi) + 0.006947368 * std::cos(8 * phi);
        });
        break;
    case WINDOW_GAUSSIAN: {
        // With the default width 3 the end values are exp(-4.5), about 0.011.
        const double width = parameter > 0 && parameter < 20 ? parameter : 3;
        Symmetric(w, n, [width](double phi) {
            const double x = 0.5 - phi / kPi; // 0.5 - k / (n - 1)
            return std::exp(-2 * width * width * x * x);
        });
        break;
    }
    default:
        break;
    }
}

// The fixed noise sequence of the correction factor: a linear congruential generator seeded
// with 1 that yields integers 0 ... 32767, private to each call so that threads do not
// disturb each other's sequence.
class CNoiseSequence {
public:
    double Next()
    {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The first state
        // is 2745024, so the first value is 41 / 32767.
        m_state = m_state * 214013u + 2531011u;
        return static_cast<double>((m_state >> 16) & 0x7FFF) / 32767.0;
    }

private:
    std::uint32_t m_state = 1;
};

} // namespace

std::span<const wchar_t* const> GetWindowKeywords()
{
    return kWindowKeywords;
}

double MakeWindow(int type, bool normalise, double* values, int n, double parameter)
{
    if (n <= 0)
        return 1;
    for (int i = 0; i < n; ++i)
        values[i] = 1;
    if (type <= WINDOW_RECTANGLE || type > WINDOW_GAUSSIAN)
        return 1;
    // The shapes divide by n - 1. A single value therefore stays 1, and its factor comes out as 1.
    if (n > 1)
        Shape(type, values, n, parameter);
    CNoiseSequence noise;
    double plain = 0;
    double weighted = 0;
    for (int i = 0; i < n; ++i) {
        const double r = noise.Next();
        plain += r * r;
        weighted += values[i] * values[i] * r * r;
    }
    const double factor = std::sqrt(plain / weighted);
    if (normalise)
        for (int i = 0; i < n; ++i)
            values[i] *= factor;
    return factor;
}

double CosineWindowAt(int type, double offset, double width, double parameter)
{
    const SCosineSum sum = CosineSumOf(type, parameter);
    if (sum.terms == 0)
        return 1;
    // From the centre the terms all add: cos(m (x + pi)) = (-1)^m cos(m x).
    const double x = 2 * kPi * offset / width;
    // At offset 0 Hanning gives 0.5 + 0.5 = 1; half a width away it gives 0.5 - 0.5 = 0.
    double v = 0;
    for (int m = 0; m < sum.terms; ++m)
        v += sum.a[m] * std::cos(static_cast<double>(m) * x);
    return v;
}

double MakeWindowByName(std::wstring_view name, bool normalise, double* values, int n, double parameter)
{
    const int type = name.empty() ? -1 : FindKeywordN(name, kWindowKeywords, 0, 0);
    return MakeWindow(type, normalise, values, n, parameter);
}

void NormalizeWindowSum(double* values, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    const double factor = 2 / sum;
    for (int i = 0; i < n; ++i)
        values[i] *= factor;
}

void NormalizeChannels(double* values, int n, int sections, bool root)
{
    if (sections < 1 || n < 1)
        return;
    // With n = 7 and 3 sections, frames is 2: section 0 takes its energy from values 0 and 3, but
    // value 6 is divided as well.
    const int frames = n / sections;
    for (int s = 0; s < sections && s < n; ++s) {
        double energy = 0;
        for (int f = 0; f < frames; ++f) {
            const double v = values[f * sections + s];
            energy += v * v;
        }
        const double divisor = root ? std::sqrt(energy) : energy;
        for (int j = s; j < n; j += sections)
            values[j] /= divisor;
    }
}

} // namespace qor
