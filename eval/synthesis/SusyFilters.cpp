/*
 * Implements noise, filter cascades, echo networks and mixing for the synthesiser as built-ins
 * that keep no objects between calls. Noise, filter and echo each have a creating call that
 * returns a column holding parameters and running state. A later call passes that column back as
 * the first argument, works on a copy, and returns the advanced copy through HandBackArgument, so
 * that the next block continues where this one stopped. Random numbers come from the channels
 * shared through CSusyStateLock, while SusyMixBuiltin has no state at all.
 */
#include "eval/synthesis/SusyFilters.h"

#include <algorithm>
#include <vector>

#include "dsp/filters/SusyEcho.h"
#include "eval/core/BuiltinArguments.h"
#include "eval/synthesis/SusyEnvelope.h"
#include "eval/synthesis/SusyState.h"

namespace qor {

namespace {

bool IsSingleColumn(const qorNumber& v)
{
    return v.IsValid() && v.GetCols() == 1;
}

// The section count of a valid "susyFilter" descriptor, else 0.
int CascadeSections(const qorNumber& d)
{
    if (!d.IsColumnVector())
        return 0;
    const int k = TruncateToInt(d.GetValue(0, 0));
    // The row count must match the section count in the first value exactly; the product is taken
    // in 64 bits so that a huge k cannot overflow into a match.
    return k >= 1 && (static_cast<long long>(k) * SSusyFilterSection::kSize + 1 == d.GetRows()) ? k : 0;
}

double ThroughCascade(double* sections, int k, double x)
{
    // The sections run in series, each output being the next input. Their running state lives in
    // the array, so samples must be passed in time order.
    for (int i = 0; i < k; ++i)
        x = SSusyFilterSection::Process(sections + i * SSusyFilterSection::kSize, x);
    return x;
}

bool ReadEchoLayout(const qorNumber& d, SEchoLayout& layout)
{
    if (!d.IsColumnVector())
        return false;
    const double* v = d.GetColumnData(0);
    const int c = TruncateToInt(v[0]), cells = TruncateToInt(v[1]);
    if (c < 0 || cells < 0 || c > d.GetRows() || cells > d.GetRows())
        return false;
    // The column holds 12 values per tap, 10 fixed ones and the delay memory: one tap of length 5
    // needs 12 + 10 + 5 = 27 rows.
    if (12LL * c + 10 + cells != d.GetRows())
        return false;
    layout.taps = c;
    layout.cells = cells;
    // A network without taps is legal, but then it must have no delay memory either.
    if (c == 0 || cells == 0)
        return c == 0 && cells == 0;
    long long total = 0;
    for (int i = 0; i < c; ++i) {
        const int length = TruncateToInt(v[layout.TapAt(i)]);
        const int position = TruncateToInt(v[layout.TapAt(i) + 1]);
        // The position indexes the tap's own part of the memory, so one outside the length would
        // address cells beyond it.
        if (length < 1 || position < 0 || position >= length)
            return false;
        total += length;
    }
    return total == cells;
}

// Reads [c, values per tap, four filter values for each of c + 1 sections] and lays them out as an
// echo descriptor with empty memory.
bool CreateEcho(const SBuiltinCall& call)
{
    const qorNumber& p = call.Arg(0);
    if (!p.IsColumnVector())
        return false;
    const double* v = p.GetColumnData(0);
    const int rows = p.GetRows();
    const int c = TruncateToInt(v[0]);
    if (c < 0)
        return false;
    SEchoLayout layout;
    qorNumber d;
    // Without taps only one filter section remains. The zeros from SetAll already say 0 taps and 0
    // cells, which is what ReadEchoLayout expects.
    if (c == 0) {
        if (rows < 5 || !d.Allocate(layout.Rows(), 1) || !d.SetAll(0))
            return false;
        if (!SSusyFilterSection::Design(d.GetColumnData(0) + layout.SectionAt(0), v[1], v[2], v[3], v[4]))
            return false;
        call.result = std::move(d);
        return true;
    }
    // The row count tells the two forms apart: 1 + 2c + 4(c + 1) = 6c + 5 or 1 + 3c + 4(c + 1) =
    // 7c + 5. For c = 2 that is 17 or 19 rows.
    int perTap = 0;
    if (static_cast<long long>(6) * c + 5 == rows)
        perTap = 2;
    else if (static_cast<long long>(7) * c + 5 == rows)
        perTap = 3;
    else
        return false;
    // Summed in 64 bits, so the limit below is tested on the true total.
    long long cells = 0;
    for (int i = 0; i < c; ++i) {
        const int length = TruncateToInt(v[1 + perTap * i]);
        if (length < 1)
            return false;
        cells += length;
    }
    if (cells > qorNumber::kMaxRows / 2)
        return false;
    layout.taps = c;
    layout.cells = static_cast<int>(cells);
    if (!d.Allocate(layout.Rows(), 1) || !d.SetAll(0))
        return false;
    double* e = d.GetColumnData(0);
    e[0] = c;
    e[1] = layout.cells;
    for (int i = 0; i < c; ++i) {
        const double* tap = v + 1 + perTap * i;
        e[layout.TapAt(i)] = TruncateToInt(tap[0]);
        // The short form has a single gain g, stored as the pair -g and g; the long form gives
        // both gains. The tap position stays 0 from SetAll.
        e[layout.GainAt(i)] = perTap == 2 ? -tap[1] : tap[1];
        e[layout.GainAt(i) + 1] = perTap == 2 ? tap[1] : tap[2];
    }
    const double* groups = v + 1 + perTap * c;
    // Runs to c inclusive, as there is one section more than there are taps.
    for (int i = 0; i <= c; ++i) {
        const double* g = groups + 4 * i;
        if (!SSusyFilterSection::Design(e + layout.SectionAt(i), g[0], g[1], g[2], g[3]))
            return false;
    }
    call.result = std::move(d);
    return true;
}

// Noise state: [type, clip, smoothing, channel, previous, position].
enum { kNoiseType, kNoiseClip, kNoiseSmoothing, kNoiseChannel, kNoisePrevious, kNoisePosition, kNoiseSize };

// Tells a state column from creation parameters. CreateNoise accepts at most 3 rows, so its input
// cannot be mistaken for the 6 rows of a state.
bool IsNoiseState(const qorNumber& s)
{
    if (s.GetRows() != kNoiseSize || s.GetCols() != 1)
        return false;
    const double* v = s.GetColumnData(0);
    const int type = TruncateToInt(v[kNoiseType]);
    return (type == 0 || type == 1) && v[kNoiseClip] >= 0 && v[kNoiseSmoothing] >= 0 && v[kNoiseSmoothing] < 1
        && v[kNoisePosition] >= 0;
}

// Draws one sample and advances both the shared channel and the stored previous value. The caller
// must hold the state lock.
double NextNoiseSample(SSusyState& state, double* v)
{
    const int channel = TruncateToInt(v[kNoiseChannel]);
    double x = state.NextRandom(channel, 0, 0);
    // Type 1 approximates a normal distribution by adding 12 uniform values from about -1 to 1.
    // Each has variance 1/3, so the sum has variance 4, and halving it brings the standard
    // deviation to 1.
    if (TruncateToInt(v[kNoiseType]) == 1) {
        for (int i = 0; i < 11; ++i)
            x += state.NextRandom(channel, 0, 0);
        x *= 0.5;
    }
    // Zero turns clipping off; a positive value also keeps the lower bound of std::clamp below the
    // upper one.
    if (v[kNoiseClip] > 0)
        x = std::clamp(x, -v[kNoiseClip], v[kNoiseClip]);
    // One-pole smoothing of the clipped sample: with 0.9, a previous value of 1 and a new 0 give
    // 0.9. The stored value has no gain in it, so amplitude changes do not feed back.
    if (v[kNoiseSmoothing] > 0)
        x = (1 - v[kNoiseSmoothing]) * x + v[kNoiseSmoothing] * v[kNoisePrevious];
    v[kNoisePrevious] = x;
    return x;
}

bool CreateNoise(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    double type = 0, smoothing = 0, clip = 0;
    if (first.IsScalar()) {
        type = first.GetValue(0, 0);
        smoothing = ScalarOr(call, 1, 0);
        clip = ScalarOr(call, 2, 0);
    } else if (call.count == 1 && first.IsColumnVector() && first.GetRows() <= 3) {
        // The column form uses the argument order [type, smoothing, clip], which differs from the
        // order in the state.
        type = first.GetValue(0, 0);
        smoothing = first.GetValue(1, 0);
        clip = first.GetRows() > 2 ? first.GetValue(2, 0) : 0;
    } else {
        return false;
    }
    const int kind = TruncateToInt(type);
    if (kind != 0 && kind != 1)
        return false;
    qorNumber s(kNoiseSize, 1);
    double* v = s.GetColumnData(0);
    std::fill(v, v + kNoiseSize, 0.0);
    v[kNoiseType] = type;
    // An out-of-range clip or smoothing is replaced by 0, which switches it off and keeps the new
    // state acceptable to IsNoiseState.
    v[kNoiseClip] = clip > 0 ? clip : 0;
    v[kNoiseSmoothing] = smoothing > 0 && smoothing < 1 ? smoothing : 0;
    v[kNoiseChannel] = CSusyStateLock()->TakeChannel();
    call.result = std::move(s);
    return true;
}

} // namespace

bool SusyNoiseBuiltin(const SBuiltinCall& call)
{
    if (!IsNoiseState(call.Arg(0)))
        return CreateNoise(call);
    if (call.count == 1)
        return call.result.SetFilled(call.Arg(0).GetValue(kNoisePosition, 0), 1, 1);
    const qorNumber& second = call.Arg(1);
    // Changes go to a copy, so a call that fails further down leaves the caller's state as it was.
    qorNumber state(call.Arg(0));
    double* v = state.GetColumnData(0);
    int n = 0;
    const qorNumber* amplitude = nullptr;
    // The envelope follows the amplitude: the forms are (state, n, amplitude, envelope) and
    // (state, amplitude column, envelope).
    int envelopeIndex = 3;
    if (second.IsScalar()) {
        n = TruncateToInt(second.GetValue(0, 0));
        if (n < 0)
            return false;
        // A count of 0 restarts the noise on a newly taken channel; type, clip and smoothing are
        // kept.
        if (n == 0) {
            v[kNoiseChannel] = CSusyStateLock()->TakeChannel();
            v[kNoisePrevious] = 0;
            v[kNoisePosition] = 0;
            HandBackArgument(call, 0, std::move(state));
            return call.result.SetFilled(0, 1, 1);
        }
        if (call.count > 2) {
            amplitude = &call.Arg(2);
            if (!amplitude->IsScalar() && !(amplitude->GetCols() == 1 && amplitude->GetRows() == n))
                return false;
        }
    } else if (second.IsColumnVector()) {
        n = second.GetRows();
        amplitude = &second;
        envelopeIndex = 2;
    } else {
        return false;
    }
    SSusyEnvelope envelope;
    const bool enveloped = call.count > envelopeIndex;
    if (enveloped && !envelope.Attach(call.Arg(envelopeIndex)))
        return false;
    qorNumber out;
    if (!out.Allocate(n, 1))
        return false;
    double* y = out.GetColumnData(0);
    {
        // Held for the whole block, so other threads cannot draw from the channel in between.
        // Nothing inside may take the lock again, since the mutex is not recursive.
        CSusyStateLock lock;
        for (int i = 0; i < n; ++i) {
            const double gain = !amplitude ? 1
                : amplitude->IsScalar()    ? amplitude->GetValue(0, 0)
                                           : amplitude->GetValue(i, 0);
            double sample = NextNoiseSample(*lock, v) * gain;
            // The envelope's x is the sample position since the last restart, not the index in
            // this block: after a block of 100 samples the next one starts at 100.
            if (enveloped)
                sample *= envelope.Evaluate(v[kNoisePosition]);
            v[kNoisePosition] += 1;
            y[i] = sample;
        }
    }
    HandBackArgument(call, 0, std::move(state));
    call.result = std::move(out);
    return true;
}

bool SusyFilterBuiltin(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    const int k = CascadeSections(first);
    // With a single argument the column is read as design values, even if it would pass as a
    // descriptor.
    if (k == 0 || call.count == 1) {
        // Design: four values per section.
        if (call.count != 1 || !first.IsColumnVector() || first.GetRows() % 4 != 0)
            return false;
        const int sections = first.GetRows() / 4;
        qorNumber d;
        if (!d.Allocate(sections * SSusyFilterSection::kSize + 1, 1))
            return false;
        double* e = d.GetColumnData(0);
        e[0] = sections;
        const double* p = first.GetColumnData(0);
        for (int i = 0; i < sections; ++i)
            if (!SSusyFilterSection::Design(e + 1 + i * SSusyFilterSection::kSize, p[4 * i], p[4 * i + 1],
                    p[4 * i + 2], p[4 * i + 3]))
                return false;
        call.result = std::move(d);
        return true;
    }
    int n = 0;
    const qorNumber* input = nullptr;
    // With two arguments a scalar also counts as a one-row signal, so a plain number is filtered
    // as a single sample and not taken as a length.
    if (call.count == 2 && IsSingleColumn(call.Arg(1))) {
        input = &call.Arg(1);
        n = input->GetRows();
    } else if (call.count >= 3 && call.Arg(1).IsScalar() && IsSingleColumn(call.Arg(2))) {
        n = TruncateToInt(call.Arg(1).GetValue(0, 0));
        input = &call.Arg(2);
        if (n < 1)
            return false;
    } else {
        return false;
    }
    qorNumber d(first);
    qorNumber out;
    if (!out.Allocate(n, 1))
        return false;
    double* sections = d.GetColumnData(0) + 1;
    const double* x = input->GetColumnData(0);
    const int available = input->GetRows();
    double* y = out.GetColumnData(0);
    // Once the input runs out, zeros are fed in, so an n beyond its length returns the decaying
    // tail of the filter.
    for (int i = 0; i < n; ++i)
        y[i] = ThroughCascade(sections, k, i < available ? x[i] : 0.0);
    HandBackArgument(call, 0, std::move(d));
    call.result = std::move(out);
    return true;
}

bool SusyEchoBuiltin(const SBuiltinCall& call)
{
    SEchoLayout layout;
    // Anything that is not a valid descriptor can only be creation parameters, which must stand
    // alone.
    if (!ReadEchoLayout(call.Arg(0), layout))
        return call.count == 1 && CreateEcho(call);
    if (call.count == 1)
        return call.result.SetFilled(0, 1, 1);
    const qorNumber& second = call.Arg(1);
    qorNumber d(call.Arg(0));
    double* v = d.GetColumnData(0);
    int n = 0;
    const double* input = nullptr;
    int available = 0;
    if (second.IsScalar()) {
        n = TruncateToInt(second.GetValue(0, 0));
        if (n < 0)
            return false;
        // A count of 0 silences the network: positions, delay memory and filter states are
        // cleared, while lengths, gains and coefficients stay.
        if (n == 0) {
            for (int i = 0; i < layout.taps; ++i)
                v[layout.TapAt(i) + 1] = 0;
            std::fill(v + layout.Memory(), v + layout.Rows(), 0.0);
            for (int i = 0; i <= layout.taps; ++i)
                SSusyFilterSection::Clear(v + layout.SectionAt(i));
            HandBackArgument(call, 0, std::move(d));
            return call.result.SetFilled(0, 1, 1);
        }
    } else if (second.IsColumnVector()) {
        n = second.GetRows();
        input = second.GetColumnData(0);
        available = n;
    } else {
        return false;
    }
    // A third column replaces the input but not n. With a scalar second argument and no third one
    // the input is silence, and only the stored echoes sound.
    if (call.count > 2 && IsSingleColumn(call.Arg(2))) {
        input = call.Arg(2).GetColumnData(0);
        available = call.Arg(2).GetRows();
    }
    qorNumber out;
    if (!out.Allocate(n, 1))
        return false;
    double* y = out.GetColumnData(0);
    for (int i = 0; i < n; ++i)
        y[i] = EchoStep(v, layout, input && i < available ? input[i] : 0.0);
    HandBackArgument(call, 0, std::move(d));
    call.result = std::move(out);
    return true;
}

bool SusyMixBuiltin(const SBuiltinCall& call)
{
    // Arguments are pairs of signal and gain. The longest argument of either kind sets the output
    // length.
    int N = 0;
    for (int i = 0; i < call.count; ++i) {
        const qorNumber& a = call.Arg(i);
        if (!a.IsValid() || a.GetCols() != 1)
            return false;
        N = std::max(N, a.GetRows());
    }
    qorNumber out;
    if (N == 0 || !out.Allocate(N, 1) || !out.SetAll(0))
        return false;
    double* y = out.GetColumnData(0);
    for (int i = 0; i < call.count; i += 2) {
        const qorNumber& s = call.Arg(i);
        qorNumber unit;
        unit.SetFilled(1, 1, 1);
        // A last signal without a gain is taken at gain 1.
        const qorNumber& g = i + 1 < call.count ? call.Arg(i + 1) : unit;
        const int m = s.GetRows(), r = g.GetRows();
        const double* sv = s.GetColumnData(0);
        const double* gv = g.GetColumnData(0);
        // A scalar stretches to the length of its partner, and two scalars fill the whole output.
        // Two columns stop at the shorter one, so lengths 4 and 2 add to the first 2 samples only.
        const int count = m == 1 && r == 1 ? N : m == 1 ? r : r == 1 ? m : std::min(m, r);
        for (int k = 0; k < count; ++k)
            y[k] += (m == 1 ? sv[0] : sv[k]) * (r == 1 ? gv[0] : gv[k]);
    }
    call.result = std::move(out);
    return true;
}

} // namespace qor
