// "F0AC" and "HCOMB".
#include "eval/signal/PitchBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/pitch/PitchFrames.h"
#include "eval/core/BuiltinArguments.h"
#include "platform/Memory.h"

namespace qor {

namespace {

// A parameter of "F0AC": counts only when given as a scalar greater than 0.
double PositiveOr(const SBuiltinCall& call, int index, double fallback)
{
    // Zero, negative and NaN values take the fallback, since NaN > 0 is false. Passing 0 therefore
    // selects the default and cannot switch a cost off.
    double v = 0;
    return GetScalarArgument(call, index, v) && v > 0 ? v : fallback;
}

// The checked parameters of one pitch call. ReadSetup fills it in seconds and hertz first, then
// derives the sample counts at the end from fs.
struct SAutocorrelationSetup {
    double fs = 0;
    double step = 0;
    double fmin = 75;
    double fmax = 400;
    int periods = 3;
    int slots = 15;
    double silence = 0.05;
    double voicing = 0.4;
    double octaveCost = 0.01;
    double octaveJump = 0.4;
    double voicedUnvoiced = 0.2;
    int half = 0; // D: the window has 2D samples
    int longestLag = 0; // m
    int maxLag = 0; // Lmax
    int frames = 0;
};

// Reads the optional arguments over the defaults, then derives window, lags and frame count. The
// limits are tested before the casts to int, so no cast sees an unrepresentable value. With fs
// 8000 and the defaults, the window is 3 / 75 = 0.04 s or 320 samples, the step 0.01 s, half 160,
// longestLag 106 and maxLag 105.
bool ReadSetup(const SBuiltinCall& call, int n, SAutocorrelationSetup& s)
{
    if (!GetScalarArgument(call, 1, s.fs) || !(s.fs > 0) || !std::isfinite(s.fs))
        return false;
    const double step = PositiveOr(call, 2, 0);
    s.fmin = PositiveOr(call, 3, s.fmin);
    s.fmax = PositiveOr(call, 4, s.fmax);
    const double periods = std::trunc(PositiveOr(call, 5, s.periods));
    const double slots = std::trunc(PositiveOr(call, 6, s.slots));
    s.silence = PositiveOr(call, 7, s.silence);
    s.voicing = PositiveOr(call, 8, s.voicing);
    s.octaveCost = PositiveOr(call, 9, s.octaveCost);
    s.octaveJump = PositiveOr(call, 10, s.octaveJump);
    s.voicedUnvoiced = PositiveOr(call, 11, s.voicedUnvoiced);
    // An infinite argument passes PositiveOr but fails here for the frequencies, periods and
    // slots. A period count such as 0.5 truncates to 0 and is refused, while slots of 0 are raised
    // further down.
    if (!(s.fmax > s.fmin) || s.fmax > s.fs / 4 || periods < 1 || periods > 1000 || slots > 10000)
        return false;
    s.periods = static_cast<int>(periods);
    s.slots = static_cast<int>(slots);
    const double window = s.periods / s.fmin;
    s.step = step > 0 ? step : window / 4;
    // The slots must number at least the whole part of fmax / fmin. A range of 75 to 2000 Hz
    // raises the default 15 to 26.
    if (s.fmax / s.fmin > s.slots) {
        if (s.fmax / s.fmin > 10000)
            return false;
        s.slots = static_cast<int>(s.fmax / s.fmin);
    }
    s.slots = std::max(s.slots, 1);
    const double duration = n / s.fs;
    // The signal must hold two windows, and neighbouring windows must overlap by at least half. An
    // empty signal has duration 0 and fails here too.
    if (window > duration || s.step > window / 2 || window > duration / 2)
        return false;
    const double windowSamples = window * s.fs;
    if (windowSamples > 1e8)
        return false;
    s.longestLag = static_cast<int>(s.fs / s.fmin);
    s.half = static_cast<int>(windowSamples) / 2;
    // The half window must reach the longest lag. One period per window can never do that, so in
    // effect periods starts at 2.
    if (s.half <= 1 || s.half < s.longestLag)
        return false;
    // The lag of one period, rounded, less 2: min(160, 107) - 2 = 105 in the 8000 Hz case.
    s.maxLag = std::min(s.half, static_cast<int>(std::lround(2.0 * s.half / s.periods))) - 2;
    // Windows start at 0, step, 2 step and so on. A signal of 1.005 s with the default window
    // gives 0.965 / 0.01, so 96 frames, and the last one ends about a step or more before the
    // signal does.
    const double frames = std::trunc((duration - window) / s.step);
    if (!(frames >= 1) || frames > 1e8)
        return false;
    s.frames = static_cast<int>(frames);
    return true;
}

// The arguments of "HCOMB" after clamping. The bin range has no useful default: with both bins 0
// neither search method finds a fundamental.
struct SCombSetup {
    bool comb = false;
    bool marks = false;
    int lowBin = 0;
    int highBin = 0;
    double divisor = 1;
    double harmonicStep = 1;
    double offset = 0;
    int searchWidth = 4;
    double share = 0;
    int validityWidth = 4;
    int markWidth = 1;
};

// The integer bin of a local maximum together with its interpolated place and height. Callers test
// bin, not position, to see whether a peak was found.
struct SSpectrumPeak {
    int bin = -1; // -1: none
    double position = 0;
    double level = 0;
};

// The strongest peak of y over bins a ... z that passes the validity test, refined by the
// parabola through it and its neighbours.
SSpectrumPeak FindSpectrumPeak(const double* y, int count, int a, int z, const SCombSetup& s)
{
    SSpectrumPeak peak;
    // Only interior bins are tried, so both neighbours exist. The comparison with their mean
    // rejects flat runs such as 3, 3, 3 but accepts the edge of a plateau such as 1, 3, 3. Among
    // equal peaks the lowest bin stays.
    for (int k = std::max(a, 1); k <= std::min(z, count - 2); ++k) {
        if (y[k] >= y[k - 1] && y[k] >= y[k + 1] && y[k] > (y[k - 1] + y[k + 1]) / 2
            && (peak.bin < 0 || y[k] > y[peak.bin]))
            peak.bin = k;
    }
    if (peak.bin < 0)
        return peak;
    const int k = peak.bin;
    // The three bins of the peak are part of the energy they are compared with, so a share of 1 or
    // more is treated as unreachable.
    if (s.share >= 1)
        return {};
    // The peak and its neighbours must hold the given share of the energy around them. For 1, 2,
    // 4, 2, 1 and a width of 2 that is 24 / 26, about 0.92. When the strongest peak fails, no
    // weaker one is tried.
    if (s.share > 0) {
        double around = 0;
        for (int j = std::max(k - s.validityWidth, 0); j <= std::min(k + s.validityWidth, count - 1); ++j)
            around += y[j] * y[j];
        if (y[k - 1] * y[k - 1] + y[k] * y[k] + y[k + 1] * y[k + 1] < s.share * around)
            return {};
    }
    peak.position = k;
    peak.level = y[k];
    // For levels 2, 4, 3 the curvature is -1.5 and the slope 0.5, so the vertex lies 0.167 bins
    // above k at a level of about 4.04.
    const double curvature = (y[k + 1] + y[k - 1]) / 2 - y[k];
    if (curvature != 0) {
        const double slope = (y[k + 1] - y[k - 1]) / 2;
        const double delta = -slope / (2 * curvature);
        peak.position = k + delta;
        peak.level = curvature * delta * delta + slope * delta + y[k];
    }
    return peak;
}

// The comb's fundamental in bins, 0 when none: the local maximum of the comb values with the
// smallest value.
double CombFundamental(const double* y, int count, const SCombSetup& s)
{
    if (s.lowBin < 0 || s.highBin >= count || s.lowBin >= s.highBin)
        return 0;
    // Ten candidates per bin, a tenth of a bin apart before the division. Bins 20 to 40 give 210
    // candidates from 20.0 to 40.9.
    const int candidates = 10 * (s.highBin - s.lowBin + 1);
    const auto candidate = [&](int i) { return (s.lowBin + i / 10.0) / s.divisor; };
    std::vector<double> value(static_cast<std::size_t>(candidates), 0.0);
    for (int i = 0; i < candidates; ++i) {
        const double f = candidate(i);
        // Candidates outside this range keep the value 0, which the choice below ignores.
        if (f < 3 || f >= count / 4)
            continue;
        double sum = 0;
        int harmonics = 0;
        // The bound leaves bin b + 1 readable for the linear interpolation. Dividing by the number
        // of harmonics keeps low candidates, which have more of them, from gaining by count alone.
        for (int h = 1; static_cast<int>(h * f) < count - 1; ++h) {
            const double at = h * f;
            const int b = static_cast<int>(at);
            const double v = y[b] + (at - b) * (y[b + 1] - y[b]);
            sum += v * v;
            ++harmonics;
        }
        value[static_cast<std::size_t>(i)] = harmonics > 0 ? sum / harmonics : 0;
    }
    int chosen = -1;
    // The first and last candidates lack a neighbour and cannot be chosen. On a tie the strict
    // comparison keeps the lower frequency.
    for (int i = 1; i + 1 < candidates; ++i) {
        const double v = value[static_cast<std::size_t>(i)];
        if (v > 0 && v >= value[static_cast<std::size_t>(i - 1)]
            && v >= value[static_cast<std::size_t>(i + 1)]
            && (chosen < 0 || v < value[static_cast<std::size_t>(chosen)]))
            chosen = i;
    }
    return chosen < 0 ? 0 : candidate(chosen);
}

// A positive width marks a fixed band clipped to the spectrum. Width 0 walks down both flanks
// until the level rises: in 1, 2, 5, 3, 3, 4 with the peak at bin 2, bins 0 to 4 are marked.
void MarkPeak(const double* y, int count, int bin, int width, double* mask)
{
    mask[bin] = 1;
    if (width > 0) {
        for (int j = std::max(bin - width, 0); j <= std::min(bin + width, count - 1); ++j)
            mask[j] = 1;
        return;
    }
    for (int j = bin; j > 0 && y[j - 1] <= y[j]; --j)
        mask[j - 1] = 1;
    for (int j = bin; j + 1 < count && y[j + 1] <= y[j]; ++j)
        mask[j + 1] = 1;
}

} // namespace

// Finds a fundamental e in bins, searches for a peak near e times each harmonic number, and
// returns either a 0/1 mask over the bins or a table. Table row 0 holds the refined fundamental,
// and the rows after it hold position, level and harmonic number.
bool HarmonicComb(const SBuiltinCall& call)
{
    if (!IsColumnArgument(call, 2))
        return false;
    SCombSetup s;
    s.comb = ScalarOr(call, 0, 0) != 0;
    s.marks = ScalarOr(call, 1, 0) != 0;
    s.lowBin = IntegerOr(call, 3, s.lowBin);
    s.highBin = IntegerOr(call, 4, s.highBin);
    // std::max keeps a NaN given as its first argument, so the finite test below still sees it.
    s.divisor = std::max(ScalarOr(call, 5, s.divisor), 1.0);
    s.harmonicStep = std::max(ScalarOr(call, 6, s.harmonicStep), 1.0);
    s.offset = ScalarOr(call, 7, s.offset);
    // Any negative offset stands for 1.
    if (s.offset < 0)
        s.offset = 1;
    s.searchWidth = std::max(IntegerOr(call, 8, s.searchWidth), 3);
    s.share = ScalarOr(call, 9, s.share);
    s.validityWidth = std::max(IntegerOr(call, 10, s.validityWidth), 2);
    s.markWidth = std::max(IntegerOr(call, 11, s.markWidth), 0);
    if (!std::isfinite(s.divisor) || !std::isfinite(s.harmonicStep) || !std::isfinite(s.offset)
        || s.lowBin == INT_MIN || s.highBin == INT_MIN || s.searchWidth > 1000000 || s.validityWidth > 1000000
        || s.markWidth > 1000000)
        return false;
    const qorNumber& spectrum = call.Arg(2);
    const int count = spectrum.GetRows();
    const double* y = spectrum.GetColumnData(0);

    double e = 0;
    if (s.comb)
        e = CombFundamental(y, count, s);
    else {
        // The strongest peak is taken as a multiple of the fundamental: a peak at bin 60 with
        // divisor 3 gives 20. The comb's candidates are already divided.
        const SSpectrumPeak peak = FindSpectrumPeak(y, count, s.lowBin, s.highBin, s);
        if (peak.bin >= 0)
            e = peak.position / s.divisor;
    }
    // Without a fundamental, a mask request succeeds with zeros and a table request fails.
    if (!(e > 0)) {
        if (!s.marks)
            return false;
        call.result.SetFilled(0, count, 1);
        return true;
    }
    // The harmonics below the spectrum's end, counted before they are searched: more of them
    // than bins (a fundamental and step below one bin, as a huge divisor gives) cannot give
    // distinct harmonics, and their count is unbounded by the data.
    if (!((count / e - s.offset) / s.harmonicStep <= count))
        return false;
    struct SHarmonic {
        SSpectrumPeak peak;
        double number;
    };
    std::vector<SHarmonic> found;
    // Harmonic numbers are step + offset, 2 step + offset and so on, computed from j so that
    // rounding does not accumulate. With step 2 and offset 1 they are 3, 5, 7. For e = 20.2, 100
    // bins and the defaults, the searches centre on bins 20, 40, 60 and 80.
    double t = s.harmonicStep + s.offset;
    for (int j = 2; e * t < count; ++j) {
        const int b = static_cast<int>(e * t);
        const SSpectrumPeak peak = FindSpectrumPeak(y, count, b - s.searchWidth, b + s.searchWidth, s);
        if (peak.bin >= 0)
            found.push_back({ peak, t });
        t = j * s.harmonicStep + s.offset;
    }
    if (s.marks) {
        call.result.SetFilled(0, count, 1);
        double* mask = call.result.GetColumnData(0);
        for (const SHarmonic& h : found)
            MarkPeak(y, count, h.peak.bin, s.markWidth, mask);
        return true;
    }
    // Without harmonics the table has row 0 alone, stored as a column.
    const int rows = static_cast<int>(found.size()) + 1;
    if (!call.result.Allocate(rows, 3))
        return false;
    // The sum of positions over the sum of numbers gives higher harmonics more weight: 20.2, 40.3
    // and 60.6 for 1, 2, 3 give 121.1 / 6 = 20.18.
    double positions = 0, numbers = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        *call.result.GetElementPtr(row, 0) = found[i].peak.position;
        *call.result.GetElementPtr(row, 1) = found[i].peak.level;
        *call.result.GetElementPtr(row, 2) = found[i].number;
        positions += found[i].peak.position;
        numbers += found[i].number;
    }
    // No harmonic found: the estimate is 0 rather than 0 / 0.
    *RequestedElement(call.result, rows, 0, 0) = numbers != 0 ? positions / numbers : 0;
    *RequestedElement(call.result, rows, 0, 1) = 0;
    *RequestedElement(call.result, rows, 0, 2) = 0;
    return true;
}

// Checks the arguments, removes the mean, lets the frame analysis collect pitch candidates per
// window, then picks one path through them.
bool PitchByAutocorrelation(const SBuiltinCall& call)
{
    if (!IsColumnArgument(call, 0))
        return false;
    const qorNumber& signal = call.Arg(0);
    const int n = signal.GetRows();
    SAutocorrelationSetup s;
    if (!ReadSetup(call, n, s))
        return false;

    // A copy, so the mean is not taken out of the caller's argument.
    std::vector<double> x(signal.GetColumnData(0), signal.GetColumnData(0) + n);
    const double peak = RemoveMean(x);
    if (!(peak > 0) || !std::isfinite(peak))
        return false;

    CPitchFrameAnalysis analysis;
    if (!analysis.Init(s.half))
        return false;
    const int m = s.longestLag;
    SPitchFrameSetup setup;
    setup.rate = s.fs;
    setup.fmin = s.fmin;
    setup.fmax = s.fmax;
    setup.slots = s.slots;
    setup.silence = s.silence;
    setup.voicing = s.voicing;
    setup.octaveCost = s.octaveCost;
    setup.peak = peak;
    setup.meanReach = m;
    // A stretch of about one longest period around the window's centre. With half 160 and m 106 it
    // runs from 106 to 212. ReadSetup's half >= longestLag keeps it inside the window.
    setup.peakFrom = s.half - (m / 2 + 1);
    setup.peakTo = setup.peakFrom + m;
    setup.firstLag = 2;
    setup.lastLag = s.maxLag;
    setup.normalising = EPitchNormalising::ByProduct;
    setup.gateOnIntensity = true;
    // Every frame reserves its slots: the whole set is asked for before the first.
    const std::uint64_t frameBytes = sizeof(long) + sizeof(PitchFrame)
        + static_cast<std::uint64_t>(s.slots) * sizeof(PitchFrame::value_type);
    if (!FitsInMemory(static_cast<std::uint64_t>(s.frames), frameBytes))
        return false;
    std::vector<long> starts(static_cast<std::size_t>(s.frames));
    std::vector<PitchFrame> frames(static_cast<std::size_t>(s.frames));
    for (int k = 0; k < s.frames; ++k) {
        // The centre is rounded to a sample. Frame 0 starts at 0, and at 8000 Hz with a 0.01 s
        // step frame 1 has centre 240 and start 80.
        const long centre = static_cast<long>((k * s.step + static_cast<double>(s.half) / s.fs) * s.fs + 0.5);
        starts[static_cast<std::size_t>(k)] = centre - s.half;
        frames[static_cast<std::size_t>(k)].reserve(static_cast<std::size_t>(s.slots));
    }
    if (!analysis.Analyse(setup, x.data(), n, starts, frames))
        return false;
    // The jump and voicing-change costs act only here, between frames, while octaveCost went into
    // the frame analysis.
    const std::vector<double> path = BestPitchPath(frames, { s.fmax, s.octaveJump, s.voicedUnvoiced });
    return call.result.SetVector(path.data(), static_cast<int>(path.size()));
}

} // namespace qor
