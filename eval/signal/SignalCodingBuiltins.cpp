/*
 * Converts column vectors between sample codings and measures them: statistics of integer codes,
 * moments of a spectrum, and level figures of a waveform. The four public functions work
 * independently; each checks its arguments and returns false when they do not fit. Conversion
 * passes through a 16-bit linear sample, with Decode handling the source side and Encode the
 * target side. The statistics can add to a histogram argument, so counts may build up over several
 * calls.
 */
#include "eval/signal/SignalCodingBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/coding/G711.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// v truncated toward zero and clamped to low..high (NaN gives 0).
int ClampedInteger(double v, int low, int high)
{
    if (std::isnan(v))
        return 0;
    // Clamping happens while the value is still a double, so infinities and huge numbers never
    // reach the cast, which would be undefined for them.
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(low), static_cast<double>(high)));
}

std::int16_t Decode(double v, int coding, double scale)
{
    switch (coding) {
    case kCodingFloat:
        // With scale 1, 0.5 becomes 16384, while 1.0 would become 32768 and is held at 32767.
        return static_cast<std::int16_t>(ClampedInteger(v * 32768 / scale, -32768, 32767));
    case kCodingLinear16:
        return static_cast<std::int16_t>(ClampedInteger(v, -32768, 32767));
    case kCodingLinear8:
        // The clamp comes before the multiplication, so the product fits 16 bits: -128 gives
        // -32768 and 127 gives 32512.
        return static_cast<std::int16_t>(ClampedInteger(v, -128, 127) * 256);
    case kCodingALaw:
        return ALawToLinear(static_cast<std::uint8_t>(ClampedInteger(v, 0, 255)));
    // ConvertSampleCoding has already rejected codings outside the enum, so only mu-law arrives
    // here.
    default:
        return MuLawToLinear(static_cast<std::uint8_t>(ClampedInteger(v, 0, 255)));
    }
}

double Encode(std::int16_t v, int coding, double scale)
{
    switch (coding) {
    case kCodingFloat:
        return v * scale / 32768;
    case kCodingLinear16:
        return v;
    case kCodingLinear8:
        // The shift rounds toward minus infinity, not toward zero: 255 gives 0 but -1 gives -1.
        return v >> 8;
    case kCodingALaw:
        return LinearToALaw(v);
    default:
        return LinearToMuLaw(v);
    }
}

} // namespace

bool ConvertSampleCoding(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const int from = IntegerOr(call, 1, kCodingFloat);
    const int to = IntegerOr(call, 2, kCodingLinear16);
    const double scale = ScalarOr(call, 3, 1);
    // This range test relies on the enum being contiguous, with float first and mu-law last.
    auto valid = [](int coding) { return coding >= kCodingFloat && coding <= kCodingMuLaw; };
    // The negated comparison also rejects a NaN scale; zero must be kept out because Decode
    // divides by it.
    if (!x.IsColumnVector() || !valid(from) || !valid(to) || !(scale > 0))
        return false;
    qorNumber result(x);
    // Equal codings leave the values as they are, without the clamping or rounding that the 16-bit
    // step would bring.
    if (from != to) {
        double* e = result.GetColumnData(0);
        for (int i = 0; i < result.GetRows(); ++i)
            e[i] = Encode(Decode(e[i], from, scale), to, scale);
    }
    call.result = std::move(result);
    return true;
}

bool IntegerSampleStatistics(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const int bits = IntegerOr(call, 1, 16);
    if (!x.IsColumnVector() || bits < 8 || bits > 24)
        return false;
    const int L = 1 << bits;
    const int half = L / 2;
    qorNumber fresh;
    qorNumber* histogram = &fresh;
    if (call.count > 2) {
        histogram = &call.ChangeArg(2);
        histogram->SetMark(true);
    }
    // A histogram that already has L rows keeps its counts, so this call adds to them; one of
    // another shape is replaced by zeros.
    if (histogram->GetRows() != L || histogram->GetCols() != 1) {
        if (!histogram->Allocate(L, 1) || !histogram->SetAll(0))
            return false;
    }
    double* counts = histogram->GetColumnData(0);
    const double* e = x.GetColumnData(0);
    int counted = 0;
    double low = 0, high = 0;
    for (int i = 0; i < x.GetRows(); ++i) {
        // The lower limit is one below -half because truncation moves toward zero: with 16 bits,
        // -32768.5 still counts as code -32768.
        if (!(e[i] > -half - 1.0 && e[i] < half)) // NaN is never counted
            continue;
        const int k = static_cast<int>(std::trunc(e[i]));
        if (k < -half || k >= half)
            continue;
        // Adding half maps the lowest code to row 0; with 8 bits, -128 goes to row 0 and 127 to
        // row 255.
        counts[k + half] += 1;
        low = counted == 0 ? k : std::min(low, static_cast<double>(k));
        high = counted == 0 ? k : std::max(high, static_cast<double>(k));
        ++counted;
    }
    // Codes between low and high that have no count. Low and high come from this call alone, but
    // the counts may include earlier ones. Codes 1, 1, 4 in a new histogram leave 2 and 3 empty,
    // so gaps is 2.
    double gaps = 0;
    if (counted > 0)
        for (int k = static_cast<int>(low); k <= static_cast<int>(high); ++k)
            gaps += counts[k + half] == 0 ? 1 : 0;
    const double values[10] = { static_cast<double>(x.GetRows()), static_cast<double>(counted), low, high,
        static_cast<double>(L), static_cast<double>(-half), static_cast<double>(half - 1),
        counted ? low : 0.0, counted ? high : 0.0, gaps };
    return call.result.SetVector(values, 10);
}

bool SpectralDescriptors(const SBuiltinCall& call)
{
    const qorNumber& f = call.Arg(0);
    const qorNumber& a = call.Arg(1);
    if (!f.IsColumnVector() || !a.IsColumnVector() || f.GetRows() != a.GetRows())
        return false;
    const int n = f.GetRows();
    const double* pf = f.GetColumnData(0);
    const double* pa = a.GetColumnData(0);
    double M = 0, first = 0;
    for (int i = 0; i < n; ++i) {
        M += pa[i];
        first += pa[i] * pf[i];
    }
    // Also stops empty input and a NaN sum, before M is used as a divisor.
    if (!(M > 0))
        return false;
    // Amplitude-weighted mean frequency: f = 100, 200 with a = 1, 3 gives 700 / 4 = 175. The
    // spread is then sqrt(7500 / 4), about 43.3, and the skewness about -1.15.
    const double c = first / M;
    double second = 0, third = 0;
    for (int i = 0; i < n; ++i) {
        const double d = pf[i] - c;
        second += pa[i] * d * d;
        third += pa[i] * d * d * d;
    }
    const double s = std::sqrt(second / M);
    const double g = third / M / (s * s * s);
    const int which = call.count > 2 && call.Arg(2).IsValid() ? TruncateToInt(call.Arg(2).GetValue(0, 0)) : 0;
    const double all[3] = { c, s, g };
    if (which >= 1 && which <= 3)
        return call.result.SetFilled(all[which - 1], 1, 1);
    return call.result.SetVector(all, 3);
}

bool WaveformDescriptors(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector() || x.GetRows() < 3)
        return false;
    double rate = 1;
    if (call.count > 1 && call.Arg(1).IsScalar())
        rate = call.Arg(1).GetValue(0, 0);
    if (!(rate >= 1))
        return false;
    auto first = [&call](int index) {
        return index < call.count && call.Arg(index).IsValid() ? TruncateToInt(call.Arg(index).GetValue(0, 0))
                                                               : 0;
    };
    const int centre = first(2);
    int flags = first(3);
    const int n = x.GetRows();
    const double* e = x.GetColumnData(0);
    double mean = 0;
    for (int i = 0; i < n; ++i)
        mean += e[i];
    mean /= n;
    const double shift = (centre & 1) ? mean : 0.0;
    double E = 0, S = 0, P = 0;
    for (int i = 0; i < n; ++i) {
        const double v = e[i] - shift;
        E += v * v;
        S += std::fabs(v);
        P = std::max(P, std::fabs(v));
    }
    double rms = 0, ratio = 0, crest = 0, crossings = 0;
    // A signal that is zero after the shift skips this block, which avoids dividing by zero and
    // leaves the four figures at 0.
    if (P > 0) {
        rms = std::sqrt(E / n);
        ratio = rms / S;
        crest = P / rms;
        int count = 0;
        // Only a strict sign change between neighbours counts, so 1, 0, -1 adds nothing.
        for (int k = 1; k < n; ++k)
            count += e[k - 1] * e[k] < 0 ? 1 : 0;
        crossings = static_cast<double>(count) / n * rate;
    }
    // Without flags every descriptor is given.
    if ((flags & 0x3F) == 0)
        flags = 0x3F;
    // The order here fixes the meaning of the flag bits: flags 5 returns mean and P, in that
    // order.
    const double all[6] = { mean, rms, P, ratio, crest, crossings };
    std::vector<double> out;
    for (int bit = 0; bit < 6; ++bit)
        if (flags & (1 << bit))
            out.push_back(all[bit]);
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

} // namespace qor
