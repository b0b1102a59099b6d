// "Ticks2F1", "ASp2OSp", "Sig2OSp" and "OTrack1".
#include "eval/signal/OrderAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/RealFFT.h"
#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// The rotation frequency of one block of tick samples: rising edges through the upper
// quarter threshold after the signal was below the lower one.
double BlockRotation(const double* x, int n, double fs, double pulses)
{
    // The thresholds lie a quarter of the range inside the extremes: values from 0 to 4 give 1 and
    // 3. The gap between them keeps noise around one level from counting as several pulses.
    const auto [low, high] = std::minmax_element(x, x + n);
    const double lo = *low + (*high - *low) / 4;
    const double hi = *high - (*high - *low) / 4;
    int i = 0;
    // Skips a pulse that is already high at the start, since its rising edge was not seen. A
    // constant block never falls below lo and ends with 0.
    while (i < n && !(x[i] < lo))
        ++i;
    if (i >= n)
        return 0;
    bool isHigh = false;
    // The first rising edge only marks the start, so edges counts the intervals between pulses,
    // not the pulses.
    long first = -1, last = 0, edges = 0;
    for (; i < n; ++i) {
        if (!isHigh && x[i] > hi) {
            isHigh = true;
            if (first < 0)
                first = i;
            else {
                ++edges;
                last = i;
            }
        } else if (isHigh && x[i] < lo)
            isHigh = false;
    }
    if (edges == 0)
        return 0;
    // Mean interval in samples, turned into a pulse rate and then into rotations. Edges at 100,
    // 200 and 300 with fs = 1000 and 2 pulses per turn give 100 samples, 10 pulses and 5 turns per
    // second.
    return fs / (static_cast<double>(last - first) / static_cast<double>(edges)) / pulses;
}

// Samples the amplitude spectrum a (m values) at a step of s bins into out (prefilled).
void SampleOrders(const double* a, int m, double s, std::vector<double>& out)
{
    // A step that is not positive leaves the prefilled output as it is, order 0 included.
    if (!(s > 0) || out.empty())
        return;
    out[0] = a[0];
    for (std::size_t i = 1; i < out.size(); ++i) {
        const double centre = static_cast<double>(i) * s;
        // Steps of up to one bin take the nearest bin. Wider steps take the largest value around
        // the centre, so that a narrow peak between two sampling points is not lost: s = 4 and i =
        // 2 search bins 6 to 11.
        if (s <= 1) {
            const double index = std::trunc(centre + 0.5);
            // The positions grow with i, so once one reaches the last bin the later ones would
            // too, and the rest keeps the fill value.
            if (!(index < m - 1))
                break;
            out[i] = a[static_cast<long>(index)];
        } else {
            const double from = std::trunc(centre - s / 2);
            const double to = std::trunc(centre + s / 2) + 1;
            if (!(to < m - 1))
                break;
            out[i] = *std::max_element(a + static_cast<long>(from), a + static_cast<long>(to) + 1);
        }
    }
}

// The order spectrum of an amplitude spectrum from the optional arguments 3 (step), 4
// (orders) and 5 (fill); false for a bad count.
bool OrderSpectrum(const SBuiltinCall& call, const double* a, int m, double binWidth, double rotation,
    bool stepMustBePositive)
{
    const double step = ScalarOr(call, 3, 0.1);
    const double orders = std::trunc(ScalarOr(call, 4, 500));
    const double fill = ScalarOr(call, 5, 0);
    // The negated comparison also refuses a NaN count. A step that is not positive passes when the
    // flag is off and then yields nothing but the fill value.
    if (!(orders > 1) || orders > 1e8 || (stepMustBePositive && !(step > 0)))
        return false;
    // The orders and the result they are copied into.
    if (!FitsInMemory(static_cast<std::uint64_t>(orders), 2 * sizeof(double)))
        return false;
    std::vector<double> out(static_cast<std::size_t>(orders), fill);
    // Converts the order step into bins: a rotation of 50, a step of 0.1 and a bin width of 2.5
    // make 2 bins per output value.
    SampleOrders(a, m, rotation * step / binWidth, out);
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

// NaN fails the comparison and infinity the finiteness test, so the callers can divide by the
// value.
bool PositiveScalar(const SBuiltinCall& call, int index, double& value)
{
    return GetScalarArgument(call, index, value) && value > 0 && std::isfinite(value);
}

} // namespace

// With three arguments the whole signal is one block and the result a scalar; with a block length
// the result is a column with one rotation value per block.
bool TicksToRotation(const SBuiltinCall& call)
{
    double fs = 0, pulses = 0;
    if (!IsColumnArgument(call, 0) || !PositiveScalar(call, 1, fs) || !PositiveScalar(call, 2, pulses))
        return false;
    const qorNumber& ticks = call.Arg(0);
    const int n = ticks.GetRows();
    const double* x = ticks.GetColumnData(0);
    if (call.count < 4) {
        call.result.SetFilled(BlockRotation(x, n, fs, pulses), 1, 1);
        return true;
    }
    double length = 0;
    // The length may not exceed the signal, so at least one block fits. A length of 4.5 passes and
    // is cut to 4.
    if (!GetScalarArgument(call, 3, length) || !(length > 4) || length > n)
        return false;
    const int block = static_cast<int>(length);
    // Blocks follow each other without overlap unless a hop is given. A hop of at least 1 is
    // needed for the loop below to advance.
    double hop = ScalarOr(call, 4, block);
    if (!(hop >= 1 && hop <= block))
        return false;
    const int step = static_cast<int>(hop);
    std::vector<double> out;
    // Takes whole blocks only and drops the tail: 12 samples with block 5 and hop 3 start at 0, 3
    // and 6.
    for (int start = 0; start + block <= n; start += step)
        out.push_back(BlockRotation(x + start, block, fs, pulses));
    if (out.empty())
        return false;
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

// The spectrum is used as given; the order step is not checked here, unlike in
// SignalToOrderSpectrum.
bool AmplitudeToOrderSpectrum(const SBuiltinCall& call)
{
    double binWidth = 0, rotation = 0;
    if (!IsColumnArgument(call, 0) || !PositiveScalar(call, 1, binWidth)
        || !PositiveScalar(call, 2, rotation))
        return false;
    const qorNumber& a = call.Arg(0);
    return OrderSpectrum(call, a.GetColumnData(0), a.GetRows(), binWidth, rotation, false);
}

bool SignalToOrderSpectrum(const SBuiltinCall& call)
{
    double fs = 0, rotation = 0;
    if (!IsColumnArgument(call, 0) || !PositiveScalar(call, 1, fs) || !PositiveScalar(call, 2, rotation)
        || !(rotation < fs / 4))
        return false;
    const qorNumber& x = call.Arg(0);
    const int n = x.GetRows();
    // Keeps the doubling below at or under 2^29, well within an int.
    if (n > (1 << 29))
        return false;
    // The transform length is the smallest power of two that holds the signal, and at least 2. It
    // also sets the bin width: 1000 samples at fs = 8000 use 1024 points, with bins 7.8125 apart.
    int length = 2;
    while (length < n)
        length *= 2;
    std::vector<double> spectrum(static_cast<std::size_t>(length) + 2);
    if (length >= 8) {
        CRealFFT fft(length);
        if (!fft.IsUsable())
            return false;
        fft.Forward(x.GetColumnData(0), n, spectrum.data());
    } else {
        // Lengths too short for the real FFT.
        CPlainTransform dft(
            EFFTWKind::RealToComplex, length, static_cast<std::size_t>(length), spectrum.size());
        if (!dft.IsUsable())
            return false;
        dft.ForwardPacked(x.GetColumnData(0), n, spectrum.data());
    }
    std::vector<double> magnitudes(static_cast<std::size_t>(length / 2 + 1));
    // The parts of bin k lie next to each other. The magnitudes are not divided by the length, so
    // they grow with it.
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
    return OrderSpectrum(
        call, magnitudes.data(), static_cast<int>(magnitudes.size()), fs / length, rotation, true);
}

// Searches the spectrum around each requested order for its largest bin, refines the level with a
// parabola and returns one level per order, none below floor.
bool OrderTrack(const SBuiltinCall& call)
{
    double binWidth = 0, rotation = 0;
    if (!IsColumnArgument(call, 0) || !PositiveScalar(call, 1, binWidth) || !PositiveScalar(call, 2, rotation)
        || call.count < 4)
        return false;
    const qorNumber& orders = call.Arg(3);
    if (!orders.IsScalar() && !orders.IsColumnVector())
        return false;
    const double width = ScalarOr(call, 4, 0.1);
    const double floor = ScalarOr(call, 5, 0);
    const qorNumber& spectrum = call.Arg(0);
    const int m = spectrum.GetRows();
    const double* y = spectrum.GetColumnData(0);
    const double r = rotation / binWidth;
    std::vector<double> out;
    for (int i = 0; i < orders.GetRows(); ++i) {
        const double g = orders.GetValue(i, 0);
        // Turns the order band into bins, clipped to the spectrum. With r = 50, order 2 and width
        // 0.1 the band from 97.5 to 102.5 becomes bins 97 to 103.
        const double from = std::max(0.0, std::trunc(r * (g - width / 2)));
        const double to = std::min(static_cast<double>(m - 1), std::trunc(r * (g + width / 2)) + 1);
        // The range is empty when the band lies beyond the spectrum; the order still gets a value,
        // so the results stay aligned with the requests.
        if (!(from <= to)) {
            out.push_back(floor);
            continue;
        }
        const long a = static_cast<long>(from), z = static_cast<long>(to);
        const long j = std::max_element(y + a, y + z + 1) - y;
        double level = y[j];
        // Interpolation needs both neighbours and a true local maximum. At the edge of the
        // searched range the largest bin may lie on the slope of a peak outside it.
        if (j > 0 && j < m - 1 && y[j] >= y[j - 1] && y[j] >= y[j + 1]) {
            const double t = (y[j + 1] + y[j - 1]) / 2 - y[j];
            // t is 0 when the three values are equal, where the parabola has no vertex.
            if (t != 0) {
                const double b = (y[j + 1] - y[j - 1]) / 2;
                // u is the offset of the vertex from bin j. For 3, 5, 4 t is -1.5, b is 0.5 and u
                // is 1/6, which lifts the level from 5 to about 5.04.
                const double u = -b / (2 * t);
                level = y[j] + t * u * u + b * u;
            }
        }
        out.push_back(std::max(level, floor));
    }
    return call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

} // namespace qor
