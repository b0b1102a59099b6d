/*
 * Derives linear-prediction results from one signal frame and links formant candidates of many
 * frames into tracks. The prediction path copies the frame, applies optional pre-emphasis and then
 * a window, and runs the recursion that yields predictor, reflection coefficients and error
 * energy; the requested kind decides what is returned or processed further. The track path
 * rearranges the candidates from columns into frames, has them linked and numbered, and writes
 * each track into the column of its number.
 */
#include "eval/signal/LpcBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/lpc/FormantTracks.h"
#include "dsp/lpc/LinearPrediction.h"
#include "dsp/spectra/WindowShapes.h"
#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// The values are the numbers scripts pass as the fourth argument, 0 to 4. The range test in
// LpcBuiltin uses the first and last names, so a new kind has to keep those at the ends.
enum ELpcKind { kLpcSpectrum, kLpcPredictor, kLpcReflection, kLpcArea, kLpcRadius };

// sqrt(E / |A(e^jw)|^2) at w = 2 pi k / N for k = 0 ... N/2.
bool ModelSpectrum(const std::vector<double>& a, double E, int N, double* out)
{
    // a has at most N values.
    std::vector<double> data(static_cast<std::size_t>(N) + 2, 0.0);
    // The buffer holds N / 2 + 1 pairs of real and imaginary parts, hence N + 2 values; the real
    // transform works in place and needs the coefficients copied in, followed by zeros.
    if (N >= 8) {
        std::copy(a.begin(), a.end(), data.begin());
        if (!ForwardRealFFT(data.data(), N, 1))
            return false;
    } else {
        // Lengths too short for the real FFT.
        CPlainTransform dft(EFFTWKind::RealToComplex, N, static_cast<std::size_t>(N), data.size());
        if (!dft.IsUsable())
            return false;
        dft.ForwardPacked(a.data(), static_cast<int>(a.size()), data.data());
    }
    // Entries 2k and 2k + 1 are the two parts of bin k, so their squares add up to the squared
    // magnitude of the predictor polynomial.
    for (int k = 0; k <= N / 2; ++k)
        out[k] = std::sqrt(E / (data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1]));
    return true;
}

} // namespace

// Analyses one frame in a fixed order: pre-emphasis, window, recursion, then the output of the
// chosen kind. For the kinds other than the spectrum, row 0 of the result is the error energy E.
bool LpcBuiltin(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    const int h = x.GetRows();
    const int p = IntegerOr(call, 1, 20);
    // The order needs at least 2 coefficients and at most half the frame; a frame of 3 samples
    // therefore fails for any order.
    if (p < 2 || p > h / 2)
        return false;
    const double c = std::clamp(ScalarOr(call, 2, 0), 0.0, 1.0);
    int kind = IntegerOr(call, 3, kLpcSpectrum);
    // An unknown kind falls back to the spectrum instead of failing the call.
    if (kind < kLpcSpectrum || kind > kLpcRadius)
        kind = kLpcSpectrum;
    const double nfft = ScalarOr(call, 4, h);

    const double* in = x.GetColumnData(0);
    std::vector<double> y(in, in + h);
    // At c = 0 the whole step is skipped, the scaling by 2/h included, so E is on another scale
    // than with a small positive c.
    if (c > 0) {
        // Pre-emphasis shifts the frame by one sample and scales it by 2/h.
        for (int i = 0; i + 1 < h; ++i)
            y[i] = (in[i + 1] - c * in[i]) * 2 / h;
        // The last sample has no successor to take a difference with.
        y[h - 1] = 0;
    }
    // The symmetric Hamming window 0.54 - 0.46 cos(2 pi n / (N - 1)).
    std::vector<double> window(static_cast<std::size_t>(h));
    MakeWindow(WINDOW_HAMMING, false, window.data(), h, 0);
    for (int n = 0; n < h; ++n)
        y[n] *= window[n];
    // Room for p + 1 predictor values, counting the leading one, and p reflection coefficients.
    std::vector<double> a(static_cast<std::size_t>(p) + 1), k(p), work(2 * static_cast<std::size_t>(p) + 1);
    const double E = LevinsonDurbin(y.data(), a.data(), k.data(), h, p, work.data());

    qorNumber& result = call.result;
    switch (kind) {
    case kLpcSpectrum: {
        // The length is at least p + 1, which ModelSpectrum relies on when it copies the
        // coefficients into N values. The negated test also refuses NaN, and the limit keeps the
        // power of two within an int. A frame of 400 samples with no length given leads to N = 512
        // and 257 rows.
        const double wanted = std::max(nfft, static_cast<double>(p + 1));
        if (!(wanted <= (1 << 30)))
            return false;
        const int N = NextPowerOfTwo(static_cast<int>(std::ceil(wanted)));
        // The transform's work array and the half spectrum, asked for together.
        if (!FitsInMemory(static_cast<std::uint64_t>(N) + 2 + N / 2 + 1, sizeof(double)))
            return false;
        return result.Allocate(N / 2 + 1, 1) && ModelSpectrum(a, E, N, result.GetColumnData(0));
    }
    case kLpcPredictor:
        // One row for E and p + 1 for the predictor.
        if (!result.Allocate(p + 2, 1))
            return false;
        result.At(0, 0) = E;
        std::copy(a.begin(), a.end(), result.GetColumnData(0) + 1);
        return true;
    default:
        break;
    }
    if (!result.Allocate(p + 1, 1))
        return false;
    double* out = result.GetColumnData(0);
    out[0] = E;
    if (kind == kLpcReflection) {
        std::copy(k.begin(), k.end(), out + 1);
        return true;
    }
    // Builds the areas from the last section back to the first, each being the one after it times
    // (1 + k) / (1 - k), starting from 1 beyond the last. For k = 0.5, 0.6 section 2 gets 1.6 /
    // 0.4 = 4 and section 1 gets 4 * 3 = 12; the radii are the roots, 2 and 3.46.
    double B = 1;
    for (int j = p; j >= 1; --j) {
        B *= (1 + k[j - 1]) / (1 - k[j - 1]);
        out[j] = kind == kLpcArea ? B : std::sqrt(B);
    }
    return true;
}

namespace {

// The candidates' tracks as a frames x (D + 1) matrix (empty without a track); false for a
// frame whose candidates do not increase. Frames whose valid entry is <= 0 take no part (valid
// may be null). The candidates are column-major, one row per frame.
bool FormantMatrix(const double* candidates, int frames, int slots, const double* valid, double offset,
    int minLength, qorNumber& result)
{
    // Each frame lists its candidates in its first slots, up to the first value <= 0.
    std::vector<SFormantCell> grid(static_cast<std::size_t>(frames) * slots);
    for (int f = 0; f < frames; ++f) {
        // A frame that takes no part keeps its default cells, so its row still exists and the
        // frame numbers of the tracks stay right.
        if (valid && !(valid[f] > 0))
            continue;
        SFormantCell* cells = grid.data() + static_cast<std::size_t>(f) * slots;
        for (int s = 0; s < slots; ++s) {
            // The candidates are stored column by column while the grid is stored frame by frame,
            // hence the two different index formulas.
            const double v = candidates[static_cast<std::size_t>(s) * frames + f];
            if (!(v > 0))
                break;
            // Only values ahead of the first one that is not positive are compared, and equal
            // neighbours fail too.
            if (s > 0 && !(v > cells[s - 1].frequency))
                return false;
            cells[s] = { v, 0, kFormantFree };
        }
    }
    std::vector<SFormantTrack> tracks
        = LinkFormantTracks(grid, slots, { offset, minLength, EFormantExtension::NearestUnclaimed });
    result.Free();
    if (tracks.empty())
        return true;
    // The numbers given here become the result's columns, so they must be set before the largest
    // is looked up.
    NumberFormantTracks(tracks, 0);
    int columns = 0;
    for (const SFormantTrack& t : tracks)
        columns = std::max(columns, t.index + 1);
    // Cells that no track covers stay 0, as in frames before a track starts or after it ends.
    if (!result.Allocate(frames, columns) || !result.SetAll(0))
        return false;
    for (const SFormantTrack& t : tracks)
        for (int i = 0; i < t.Length(); ++i)
            result.At(t.start + i, t.index) = t.frequencies[static_cast<std::size_t>(i)];
    return true;
}

} // namespace

// Checks the shapes before linking: at least 5 frames and 2 slots, and a validity argument that is
// a scalar, meaning all frames, or a column with one value per frame.
bool FormantsBuiltin(const SBuiltinCall& call)
{
    if (call.count < 5)
        return false;
    const qorNumber& candidates = call.Arg(0);
    const int frames = candidates.GetRows(), slots = candidates.GetCols();
    if (frames < 5 || slots < 2)
        return false;
    const qorNumber& second = call.Arg(1);
    if (!second.IsScalar() && (second.GetRows() != frames || second.GetCols() != slots))
        return false;
    const qorNumber& valid = call.Arg(2);
    if (!valid.IsScalar() && !(valid.GetCols() == 1 && valid.GetRows() == frames))
        return false;
    double offset = 0, minLength = 0;
    if (!GetScalarArgument(call, 3, offset) || !(offset >= 1) || !GetScalarArgument(call, 4, minLength))
        return false;
    const int minimum = TruncateToInt(minLength);
    // The minimum track length lies between 3 and the number of frames.
    if (minimum < 3 || minimum > frames)
        return false;
    // The matrix is built in a local object, so a failure leaves the call's result untouched.
    qorNumber result;
    if (!FormantMatrix(candidates.GetColumnData(0), frames, slots,
            valid.IsScalar() ? nullptr : valid.GetColumnData(0), offset, minimum, result)
        || !result.IsValid())
        return false;
    call.result = std::move(result);
    return true;
}

} // namespace qor
