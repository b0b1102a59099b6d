/*
 * Analyses a signal frame by linear prediction, and joins the resonance candidates of successive
 * frames into numbered tracks. LpcBuiltin windows the frame, runs the Levinson-Durbin recursion
 * and turns its outcome into a spectrum, predictor coefficients, reflection coefficients, areas or
 * radii. FormantsBuiltin checks its arguments and leaves the work to LinkFormantTracks, where a
 * CFormantLinker first marks the usable candidates and then searches them for tracks.
 * FormantIndices finally gives each track its column in the result, by how many others lie below
 * it in a chain.
 */
#include "eval/LpcBuiltins.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "eval/BuiltinArguments.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/lpc/LinearPrediction.h"

namespace qor {

namespace {

enum ELpcKind { kLpcSpectrum, kLpcPredictor, kLpcReflection, kLpcArea, kLpcRadius };

// The result stops at 2^30, so it always fits an int; a larger n gets a power below it.
int PowerOfTwoAtLeast(long long n)
{
    long long p = 1;
    while (p < n && p < (1LL << 30))
        p <<= 1;
    return static_cast<int>(p);
}

// sqrt(E / |A(e^jw)|^2) at w = 2 pi k / N for k = 0 ... N/2.
bool ModelSpectrum(const std::vector<double>& a, double E, int N, double* out)
{
    const int bins = N / 2 + 1;
    if (N >= 8) {
        // Two more than N, because the transform leaves N / 2 + 1 pairs of real and imaginary
        // parts in place. The copy below needs a to have at most N values, which LpcBuiltin
        // ensures by its choice of N.
        std::vector<double> data(static_cast<std::size_t>(N) + 2, 0.0);
        std::copy(a.begin(), a.end(), data.begin());
        if (!ForwardRealFFT(data.data(), N, 1))
            return false;
        for (int k = 0; k < bins; ++k)
            out[k] = std::sqrt(E / (data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1]));
        return true;
    }
    // Short lengths are summed directly. LpcBuiltin gets here with N = 4, when the order is 2 or 3
    // and no more than 4 points are asked for.
    for (int k = 0; k < bins; ++k) {
        double re = 0, im = 0;
        for (std::size_t j = 0; j < a.size(); ++j) {
            const double w = 2 * std::numbers::pi * k * static_cast<double>(j) / N;
            re += a[j] * std::cos(w);
            im -= a[j] * std::sin(w);
        }
        out[k] = std::sqrt(E / (re * re + im * im));
    }
    return true;
}

} // namespace

bool LpcBuiltin(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    const int h = x.GetRows();
    const int p = IntegerOr(call, 1, 20);
    // The default order of 20 thus needs at least 40 samples. An accepted order also means h is at
    // least 4, so the window's division by h - 1 is never by zero.
    if (p < 2 || p > h / 2)
        return false;
    const double c = std::clamp(ScalarOr(call, 2, 0), 0.0, 1.0);
    int kind = IntegerOr(call, 3, kLpcSpectrum);
    // An unknown kind falls back to the spectrum instead of failing.
    if (kind < kLpcSpectrum || kind > kLpcRadius)
        kind = kLpcSpectrum;
    const double nfft = ScalarOr(call, 4, h);

    const double* in = x.GetColumnData(0);
    std::vector<double> y(in, in + h);
    if (c > 0) {
        // Pre-emphasis shifts the frame by one sample and scales it by 2/h.
        for (int i = 0; i + 1 < h; ++i)
            y[i] = (in[i + 1] - c * in[i]) * 2 / h;
        // The last sample has no successor to take the difference with.
        y[h - 1] = 0;
    }
    // The symmetric Hamming window 0.54 - 0.46 cos(2 pi n / (N - 1)); the window shapes of
    // the DSP units are not used here, so that the frame's analysis stays fixed.
    // cos(step n) by rotation: one sine and cosine per frame instead of one per sample.
    const double step = 2 * std::numbers::pi / (h - 1);
    const double cs = std::cos(step), sn = std::sin(step);
    double cosine = 1, sine = 0;
    for (int n = 0; n < h; ++n) {
        y[n] *= 0.54 - 0.46 * cosine;
        // Held apart because the new sine still needs the old cosine. The weight above is taken
        // before the rotation, so sample 0 gets 0.54 - 0.46 = 0.08.
        const double next = cosine * cs - sine * sn;
        sine = sine * cs + cosine * sn;
        cosine = next;
    }
    std::vector<double> a(static_cast<std::size_t>(p) + 1), k(p), work(2 * static_cast<std::size_t>(p) + 1);
    const double E = LevinsonDurbin(y.data(), a.data(), k.data(), h, p, work.data());

    qorNumber& result = call.result;
    switch (kind) {
    case kLpcSpectrum: {
        // The transform must hold all p + 1 coefficients, whatever length was asked for: order 20
        // with 4 points gives 21, hence N = 32 and 17 rows. The negated test also refuses a NaN
        // length, which std::max lets through here.
        const double wanted = std::max(nfft, static_cast<double>(p + 1));
        if (!(wanted <= (1 << 30)))
            return false;
        const int N = PowerOfTwoAtLeast(static_cast<long long>(std::ceil(wanted)));
        return result.Allocate(N / 2 + 1, 1) && ModelSpectrum(a, E, N, result.GetColumnData(0));
    }
    case kLpcPredictor:
        if (!result.Allocate(p + 2, 1))
            return false;
        // E comes first, then all p + 1 coefficients including a[0], hence p + 2 rows. The other
        // kinds below have E and p values.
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
    // The product runs from the last section, taken as following one of area 1, back to the first,
    // so out[j] covers the coefficients j to p. With k = 0.5, -0.5 the areas are out[2] = 0.5 /
    // 1.5 = 0.333 and out[1] = 0.333 * 3 = 1.
    double B = 1;
    for (int j = p; j >= 1; --j) {
        B *= (1 + k[j - 1]) / (1 - k[j - 1]);
        out[j] = kind == kLpcArea ? B : std::sqrt(B);
    }
    return true;
}

namespace {

// States of a slot in m_w. A value of 0 or more is instead a link: the slot in the next frame
// where the track goes on.
constexpr double kNoCandidate = -3;
constexpr double kFree = -2;
constexpr double kTrackEnd = -1;

// A run of linked candidates: slot is its place in frame start, and the later slots follow from
// the links. values stays empty until Collect.
struct STrack {
    int start = 0;
    int slot = 0;
    int length = 0;
    std::vector<double> values;
};

// Joins candidates greedily, the closest pair first. Each slot belongs to at most one track, since
// only free slots are linked and none is freed again. Mark has to run before Search.
class CFormantLinker {
public:
    CFormantLinker(const double* candidates, int frames, int slots, double offset)
        : m_c(candidates)
        , m_frames(frames)
        , m_slots(slots)
        , m_offset(offset)
        , m_w(static_cast<std::size_t>(frames) * slots, kNoCandidate)
    {
    }

    // A frame's candidates end at its first value that is not positive: 500, 1500, 0, 2500 offers
    // two. They must rise strictly, or the whole input is refused. Without valid every frame
    // counts; with it, only frames whose entry is above 0.
    bool Mark(const double* valid)
    {
        for (int f = 0; f < m_frames; ++f) {
            if (valid && !(valid[f] > 0))
                continue;
            for (int s = 0; s < m_slots && Value(f, s) > 0; ++s) {
                if (s > 0 && !(Value(f, s) > Value(f, s - 1)))
                    return false;
                W(f, s) = kFree;
            }
        }
        return true;
    }

    std::vector<STrack> Search(int minLength)
    {
        std::vector<STrack> kept;
        int f0 = 0;
        // f0 advances only when no free similar pair is left between it and the next frame, so
        // several tracks can start in one frame. It ends because every other pass uses up two free
        // slots.
        while (f0 < m_frames - 1) {
            int c = -1, k = -1;
            double best = 0;
            for (int i = 0; i < m_slots; ++i) {
                if (W(f0, i) != kFree)
                    continue;
                for (int j = 0; j < m_slots; ++j) {
                    if (W(f0 + 1, j) != kFree || !Similar(Value(f0, i), Value(f0 + 1, j)))
                        continue;
                    const double d = std::fabs(Value(f0, i) - Value(f0 + 1, j));
                    if (c < 0 || d < best) {
                        c = i;
                        k = j;
                        best = d;
                    }
                }
            }
            if (c < 0) {
                ++f0;
                continue;
            }
            W(f0, c) = k;
            W(f0 + 1, k) = kTrackEnd;
            int length = 2, current = k;
            for (int f = f0 + 1; f < m_frames - 1; ++f) {
                const int next = Extension(f, current);
                if (next < 0)
                    break;
                W(f, current) = next;
                W(f + 1, next) = kTrackEnd;
                ++length;
                current = next;
            }
            // A track that is too short is dropped, but its slots stay taken, so no later track
            // runs through them.
            if (length >= minLength)
                kept.push_back({ f0, c, length, {} });
        }
        for (STrack& t : kept)
            Collect(t);
        return kept;
    }

private:
    double Value(int f, int s) const { return m_c[static_cast<std::size_t>(s) * m_frames + f]; }
    double& W(int f, int s) { return m_w[static_cast<std::size_t>(s) * m_frames + f]; }
    // The distance is relative to the sum, and the offset makes the test more lenient for small
    // values. With offset 1, 500 and 600 match (100 / 1102 = 0.091) but 500 and 620 do not (120 /
    // 1122 = 0.107).
    bool Similar(double a, double b) const { return std::fabs(a - b) / (a + b + 2 * m_offset) < 0.1; }

    // The free slot of frame f + 1 that continues the current slot of frame f, or -1.
    int Extension(int f, int current)
    {
        const double from = Value(f, current);
        int chosen = -1;
        double best = 0;
        for (int i = 0; i < m_slots; ++i) {
            if (W(f + 1, i) != kFree)
                continue;
            const double v = Value(f + 1, i);
            if (!Similar(from, v))
                continue;
            const double d = std::fabs(from - v);
            // A candidate is left alone when another free slot of frame f matches it more closely.
            // If the track is at 500 and a free 530 stands beside it, 540 is not taken: 10 is less
            // than 40.
            bool claimed = false;
            for (int j = 0; j < m_slots && !claimed; ++j)
                claimed = j != current && W(f, j) == kFree && Similar(Value(f, j), v)
                    && std::fabs(Value(f, j) - v) < d;
            if (!claimed && (chosen < 0 || d < best)) {
                chosen = i;
                best = d;
            }
        }
        return chosen;
    }

    // Follows the links from the first slot until a negative state, reading the values that Search
    // only linked.
    void Collect(STrack& t)
    {
        int slot = t.slot;
        for (int f = t.start; f < m_frames; ++f) {
            const double v = Value(f, slot);
            if (!(v > 0))
                break;
            t.values.push_back(v);
            const double next = W(f, slot);
            if (next < 0)
                break;
            slot = static_cast<int>(next);
        }
        t.length = static_cast<int>(t.values.size());
    }

    const double* m_c;
    int m_frames, m_slots;
    double m_offset;
    std::vector<double> m_w;
};

// Value of track t in frame f, or 0 outside it.
double TrackValueAt(const STrack& t, int f)
{
    const int i = f - t.start;
    return i >= 0 && i < t.length ? t.values[i] : 0;
}

// Formant numbers: the longest chain of tracks, each lying below the one before.
std::vector<int> FormantIndices(const std::vector<STrack>& tracks)
{
    // Needs the tracks ordered by start. Two overlapping tracks are compared in the frame where
    // the later one begins: earlier starters are looked up at this track's start, later ones at
    // their own.
    const int n = static_cast<int>(tracks.size());
    std::vector<std::vector<int>> below(n);
    for (int t = 0; t < n; ++t) {
        const STrack& tr = tracks[t];
        const double first = tr.values.empty() ? 0 : tr.values[0];
        for (int e = t - 1; e >= 0; --e) {
            const STrack& other = tracks[e];
            if (other.start + other.length <= tr.start)
                continue;
            const double v = TrackValueAt(other, tr.start);
            if (!(first > 0) || !(v > 0))
                break;
            if (first > v)
                below[t].push_back(e);
        }
        for (int q = t + 1; q < n; ++q) {
            const STrack& other = tracks[q];
            if (other.start >= tr.start + tr.length || other.start < tr.start)
                continue;
            const double v = TrackValueAt(tr, other.start);
            const double otherFirst = other.values.empty() ? 0 : other.values[0];
            if (!(otherFirst > 0) || !(v > 0))
                break;
            if (otherFirst < v)
                below[t].push_back(q);
        }
    }
    // Memoised depth; a track already on the path ends the chain, so crossing tracks cannot
    // loop.
    std::vector<int> depth(n, -1);
    std::vector<char> onPath(n, 0);
    std::function<int(int)> chain = [&](int t) {
        if (depth[t] >= 0)
            return depth[t];
        onPath[t] = 1;
        int best = 0;
        for (int b : below[t])
            if (!onPath[b])
                best = std::max(best, 1 + chain(b));
        onPath[t] = 0;
        depth[t] = best;
        return best;
    };
    std::vector<int> index(n);
    // A track with nothing below it gets 0. Three tracks starting together at 500, 1500 and 2500
    // get 0, 1 and 2; tracks that do not overlap in time may share a number.
    for (int t = 0; t < n; ++t)
        index[t] = chain(t);
    return index;
}

} // namespace

bool LinkFormantTracks(const double* candidates, int frames, int slots, const double* valid, double offset,
    int minLength, qorNumber& result)
{
    CFormantLinker linker(candidates, frames, slots, offset);
    if (!linker.Mark(valid))
        return false;
    std::vector<STrack> tracks = linker.Search(minLength);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        for (std::size_t j = i + 1; j < tracks.size(); ++j)
            if (tracks[j].start < tracks[i].start)
                std::swap(tracks[i], tracks[j]);
    result.Free();
    // Finding no track is no error here: the result stays freed, and the caller has to test it, as
    // FormantsBuiltin does.
    if (tracks.empty())
        return true;
    const std::vector<int> index = FormantIndices(tracks);
    const int columns = *std::max_element(index.begin(), index.end()) + 1;
    // Zero marks the frames in which a formant has no track.
    if (!result.Allocate(frames, columns) || !result.SetAll(0))
        return false;
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (int i = 0; i < tracks[t].length; ++i)
            result.At(tracks[t].start + i, index[t]) = tracks[t].values[i];
    return true;
}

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
    // A scalar here means no mask at all, whatever its value; a column gives one entry per frame.
    if (!valid.IsScalar() && !(valid.GetCols() == 1 && valid.GetRows() == frames))
        return false;
    double offset = 0, minLength = 0;
    // An offset of at least 1 keeps the divisor in Similar above zero; the negated comparison
    // refuses NaN as well.
    if (!GetScalarArgument(call, 3, offset) || !(offset >= 1) || !GetScalarArgument(call, 4, minLength))
        return false;
    const int minimum = TruncateToInt(minLength);
    if (minimum < 3 || minimum > frames)
        return false;
    qorNumber result;
    if (!LinkFormantTracks(candidates.GetColumnData(0), frames, slots,
            valid.IsScalar() ? nullptr : valid.GetColumnData(0), offset, minimum, result)
        || !result.IsValid())
        return false;
    // Moved only after success, so a failed call does not touch call.result.
    call.result = std::move(result);
    return true;
}

} // namespace qor
