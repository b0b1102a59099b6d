/*
 * Renders blocks of samples for four script builtins, each keeping its running state in the
 * script's own first argument between calls. The content of that argument, or the number of
 * arguments, decides whether a call creates a state or works on an existing one; the second
 * argument then separates a reset from a block. A block call copies the state, checks the other
 * arguments, advances the copy sample by sample and hands it back last, so a failed call leaves
 * the caller's state untouched. Times count in samples, and two pi, random numbers and random
 * phases come from the shared, locked synthesiser state.
 */
#include "eval/synthesis/SusyTones.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/generators/Oscillators.h"
#include "eval/core/BuiltinArguments.h"
#include "eval/synthesis/SusyEnvelope.h"
#include "eval/synthesis/SusyState.h"

namespace qor {

namespace {

// ---- one partial: a sinusoid with random modulation and an onset/offset envelope ----

enum EPartialField {
    // The values up to kInitialPhase are settings that generation leaves alone; those from kPhase
    // on are running values that Reset rebuilds. kSToneIndex and kCToneColumn are indexed by these
    // enumerators, so a change of order here needs the same change in both tables, and
    // kPartialFields must stay last because it serves as the count.
    kFmKind,
    kBaseFrequency,
    kFmDepth,
    kFmSmoothing,
    kAmKind,
    kBaseAmplitude,
    kAmDepth,
    kAmSmoothing,
    kEnvelopeKind,
    kAttackStart,
    kAttackEnd,
    kReleaseStart,
    kReleaseEnd,
    kStartLevel,
    kEndLevel,
    kInitialPhase,
    kPhase,
    kFrequency,
    kFrequencyNoise,
    kAmplitude,
    kAmplitudeNoise,
    kChannel,
    kPartialFields
};

// Where each field lives: in the 23-value "susySTone" state, and in a "susyCTone" row.
constexpr int kSToneIndex[kPartialFields]
    = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22 };
// Column 0 is absent because it holds the tone's header. Columns 1 to 6 belong to the frequency
// and 7 to 12 to the amplitude, each group ending with its current value and its last noise value.
constexpr int kCToneColumn[kPartialFields]
    = { 1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 21, 22, 5, 6, 11, 12, 20 };
// The order of the create parameters p0 ... p15.
constexpr EPartialField kCreateOrder[16] = { kBaseFrequency, kBaseAmplitude, kInitialPhase, kFmKind, kFmDepth,
    kFmSmoothing, kAmKind, kAmDepth, kAmSmoothing, kEnvelopeKind, kStartLevel, kAttackStart, kAttackEnd,
    kReleaseStart, kReleaseEnd, kEndLevel };

constexpr int kSToneSize = 23;
// Slot 16 holds the elapsed samples and is skipped by kSToneIndex, so Load and Store never touch
// it: the callers read, clear and write it themselves. With the 22 partial fields it makes up the
// 23 values.
constexpr int kSToneTime = 16;

// A working copy of one partial, in enumerator order whatever the stored layout. It is filled by
// Load or from create parameters, and changes reach the matrix only through Store.
struct SPartial {
    double v[kPartialFields] = {};

    // Field f is read index[f] * stride values after state. The stride is 1 for a single column;
    // for a row of a "susyCTone" matrix it is the row count, because matrices are stored column by
    // column. With 4 rows, column 22 of a partial lies 88 values after its column 0.
    void Load(const double* state, const int* index, int stride)
    {
        for (int f = 0; f < kPartialFields; ++f)
            v[f] = state[static_cast<std::ptrdiff_t>(index[f]) * stride];
    }
    void Store(double* state, const int* index, int stride) const
    {
        for (int f = 0; f < kPartialFields; ++f)
            state[static_cast<std::ptrdiff_t>(index[f]) * stride] = v[f];
    }

    int Kind(EPartialField f) const { return TruncateToInt(v[f]); }

    // Returns the running values to their settings. The elapsed time lies outside the partial, so
    // the caller has to clear it as well.
    void Reset(SSusyState& state)
    {
        v[kFrequency] = v[kBaseFrequency];
        v[kAmplitude] = v[kBaseAmplitude];
        v[kPhase] = v[kInitialPhase];
        v[kFrequencyNoise] = v[kAmplitudeNoise] = 0;
        // Only a modulated partial takes a channel, so plain sinusoids do not move the round-robin
        // cursor. Without a channel the value is -1, for which NextRandom gives 0.
        v[kChannel] = Kind(kFmKind) > 0 || Kind(kAmKind) > 0 ? state.TakeChannel() : -1;
    }

    // The onset/offset factor at time w.
    double OnsetFactor(double w) const
    {
        // Kinds 1 to 4 combine the two ramp shapes: 1 is linear at both ends, 2 has an exponential
        // attack, 3 an exponential release, and 4 is exponential at both. Kind 0 switches the
        // envelope off.
        const int kind = Kind(kEnvelopeKind);
        if (kind <= 0)
            return 1;
        const double as = v[kAttackStart], ae = v[kAttackEnd], rs = v[kReleaseStart], re = v[kReleaseEnd];
        const double s0 = v[kStartLevel], s1 = v[kEndLevel];
        // An exponential ramp covers all but a thousandth of its distance. With a start level of 0
        // and an attack from 0 to 100, time 50 gives 1 - exp(0.5 * L), about 0.968, where the
        // linear ramp gives 0.5.
        const double L = std::log(0.001);
        if (w < as)
            return s0;
        // The earlier test has already handled w < as, so as <= w < ae holds here and the divisor
        // ae - as is above 0. An attack of zero length skips this branch and goes straight to 1.
        if (w < ae)
            return kind == 1 || kind == 3 ? (w - as) * (1 - s0) / (ae - as) + s0
                                          : std::exp((w - as) * L / (ae - as)) * (s0 - 1) + 1;
        if (w < rs)
            return 1;
        // The same reasoning keeps re - rs above 0. When the release ends at or before its start,
        // this branch is never reached and the factor drops from 1 to the end level at rs.
        if (w < re)
            return kind <= 2 ? 1 - (w - rs) * (1 - s1) / (re - rs)
                             : std::exp((w - rs) * L / (re - rs)) * (1 - s1) + s1;
        return s1;
    }

    // The random modulation after a sample's phase step.
    void Modulate(SSusyState& state)
    {
        const int channel = TruncateToInt(v[kChannel]);
        // Handles one modulated quantity. The previous noise value is passed back to NextRandom
        // for smoothing, so it has to survive between calls as part of the state.
        auto update = [&](EPartialField kind, EPartialField noise, EPartialField depth,
                          EPartialField smoothing, EPartialField base, EPartialField current) {
            const int k = Kind(kind);
            if (k == 0)
                return;
            v[noise] = state.NextRandom(channel, v[noise], v[smoothing]);
            // Kind 1 treats the depth as an absolute deviation, other non-zero kinds as a share of
            // the base. With base 0.01, depth 0.002 and noise 0.5, kind 1 gives 0.011 and kind 2
            // gives 0.01001.
            v[current] = k == 1 ? v[base] + v[depth] * v[noise] : v[base] * (1 + v[depth] * v[noise]);
        };
        // Both modulations draw from the same channel, frequency first. Swapping the two lines
        // would change the random sequence each of them receives.
        update(kFmKind, kFrequencyNoise, kFmDepth, kFmSmoothing, kBaseFrequency, kFrequency);
        update(kAmKind, kAmplitudeNoise, kAmDepth, kAmSmoothing, kBaseAmplitude, kAmplitude);
    }

    // The phase moves by the frequency in force during the sample just rendered, and only then is
    // a new frequency drawn for the next one. Frequency is in cycles per sample: 0.01 with factor
    // 1 advances the phase by a hundredth of two pi.
    void Step(SSusyState& state, double factor)
    {
        v[kPhase] = AdvancePhase(v[kPhase], v[kFrequency] * state.twoPi * factor, state.twoPi);
        Modulate(state);
    }

    // The create parameters' rules; sTone adds the checks only "susySTone" makes.
    bool Valid(bool sTone) const
    {
        // Kinds are compared after truncation to an integer, so 2.9 passes as 2. The range tests
        // are written so that a NaN smoothing value fails them.
        auto kindIn = [&](EPartialField f, int high) { return Kind(f) >= 0 && Kind(f) <= high; };
        auto smoothing = [&](EPartialField f) { return v[f] >= 0 && v[f] < 1; };
        if (!kindIn(kFmKind, 2) || !smoothing(kFmSmoothing) || !kindIn(kAmKind, 2)
            || !smoothing(kAmSmoothing))
            return false;
        // A "susyCTone" partial may have a zero or negative base frequency or amplitude, which
        // lets a column of the parameter matrix be silent or inverted; "susySTone" insists on
        // positive values.
        if (sTone && (!(v[kBaseFrequency] > 0) || !(v[kBaseAmplitude] > 0) || !kindIn(kEnvelopeKind, 4)))
            return false;
        // With the envelope off, its times and levels are never read, so they are not checked.
        // This is what lets a short parameter list leave them at 0.
        if (Kind(kEnvelopeKind) <= 0)
            return true;
        const bool order = v[kAttackStart] >= 0 && v[kAttackStart] <= v[kAttackEnd]
            && v[kAttackEnd] <= v[kReleaseStart] && v[kReleaseEnd] >= 1;
        const bool levels = v[kStartLevel] >= 0 && v[kEndLevel] >= 0 && v[kEndLevel] <= 1;
        if (!order || !levels || Kind(kEnvelopeKind) > 4)
            return false;
        // Only "susySTone" limits the start level to 1 and requires the release to end no earlier
        // than it starts.
        return !sTone || (v[kStartLevel] <= 1 && v[kReleaseStart] <= v[kReleaseEnd]);
    }
};

// A per-sample factor argument: 1 x 1 for all samples or a column of count values.
struct SFactor {
    // Points into the argument's own data when the factor is a column, so the arguments must stay
    // in place until the last sample has been computed.
    const double* values = nullptr;
    double constant = 1;
    bool Read(const SBuiltinCall& call, int index, int count)
    {
        // An omitted argument is accepted and leaves the constant factor 1.
        if (index >= call.count)
            return true;
        const qorNumber& a = call.Arg(index);
        if (a.IsScalar()) {
            constant = a.GetValue(0, 0);
            return true;
        }
        if (a.GetCols() != 1 || a.GetRows() != count)
            return false;
        values = a.GetColumnData(0);
        return true;
    }
    double operator[](int i) const { return values ? values[i] : constant; }
};

// An optional envelope argument: used only when valid.
bool OptionalEnvelope(const SBuiltinCall& call, int index, SSusyEnvelope& envelope)
{
    // An argument that does not attach as an envelope is ignored and does not fail the call,
    // unlike the envelope argument of "susyRTone".
    return index < call.count && envelope.Attach(call.Arg(index));
}

// The count form (state, n, ...) or the vector form (state, column, ...) of a generator:
// n samples, and the index of the argument that carries the first per-sample factor.
struct SGenerateForm {
    int count = 0;
    int factorIndex = 0;
};

// The callers answer the one-argument call themselves before asking for a form, because
// ReadGenerateForm reads the second argument unconditionally.
enum class ECallForm { kInvalid, kReset, kGenerate };

// The form of a call after its state: a count below 1 resets; a count of at least 1 (with at
// least minCountArgs arguments) or a vector (any shape but 1 x 1 with anyShape, else a column)
// generates.
ECallForm ReadGenerateForm(const SBuiltinCall& call, int minCountArgs, bool anyShape, SGenerateForm& form)
{
    const qorNumber& second = call.Arg(1);
    if (second.IsScalar()) {
        const double n = second.GetValue(0, 0);
        // Written as a negation so that NaN counts as a reset too. A count of 0.5 also resets,
        // while 2.7 generates 2 samples.
        if (!(n >= 1))
            return ECallForm::kReset;
        // The upper bound is checked while n is still a double, since converting an out-of-range
        // value to int would be undefined.
        if (call.count < minCountArgs || !(n <= qorNumber::kMaxRows))
            return ECallForm::kInvalid;
        form = { static_cast<int>(n), 2 };
        return ECallForm::kGenerate;
    }
    if (anyShape ? !second.IsValid() : !second.IsColumnVector())
        return ECallForm::kInvalid;
    // In the vector form the vector is itself the first factor, hence index 1, and its row count
    // sets the block length. The later arguments sit one place earlier than in the count form.
    form = { second.GetRows(), 1 };
    return ECallForm::kGenerate;
}

// Create parameters have at most 16 rows, so a column of 23 cannot be mistaken for them.
bool IsSToneState(const qorNumber& s)
{
    return s.GetRows() == kSToneSize && s.GetCols() == 1;
}

// Missing trailing parameters stay 0, so frequency and amplitude alone are enough: two rows give a
// plain sinusoid without modulation or envelope.
bool CreateSTone(const SBuiltinCall& call)
{
    const qorNumber& p = call.Arg(0);
    if (call.count != 1 || !p.IsColumnVector() || p.GetRows() > 16)
        return false;
    SPartial partial;
    for (int i = 0; i < p.GetRows(); ++i)
        partial.v[kCreateOrder[i]] = p.GetValue(i, 0);
    if (!partial.Valid(true))
        return false;
    CSusyStateLock state;
    // Reduced before Reset, which copies the initial phase into the running one. fmod keeps the
    // sign, so a negative phase stays negative.
    partial.v[kInitialPhase] = std::fmod(partial.v[kInitialPhase], state->twoPi);
    partial.Reset(*state);
    qorNumber out(kSToneSize, 1);
    // Store leaves the time slot alone, so this is what starts the tone at time 0.
    out.SetAll(0);
    partial.Store(out.GetColumnData(0), kSToneIndex, 1);
    call.result = std::move(out);
    return true;
}

// ---- "susyCTone" ----

constexpr int kCToneColumns = 23;

// Stored in rows 0 to 3 of column 0, which is why the matrix has at least 4 rows even for fewer
// partials.
struct SCToneHeader {
    int n = 0;
    int mode = 0;
    double factor = 1;
    double time = 0;
};

// Recognises a state by its 23 columns and by a first cell that agrees with the row count.
// Parameters for 23 partials have that width too, but a first base frequency below 1 truncates to
// 0 and is therefore read as a create call.
bool AttachCTone(const qorNumber& d, SCToneHeader& header)
{
    if (d.GetCols() != kCToneColumns || d.GetRows() < 4)
        return false;
    header.n = TruncateToInt(d.GetValue(0, 0));
    if (header.n < 1 || d.GetRows() != std::max(4, header.n))
        return false;
    header.mode = TruncateToInt(d.GetValue(1, 0));
    header.factor = d.GetValue(2, 0);
    header.time = d.GetValue(3, 0);
    return true;
}

void WriteCToneHeader(qorNumber& d, const SCToneHeader& header)
{
    d.At(0, 0) = header.n;
    d.At(1, 0) = header.mode;
    d.At(2, 0) = header.factor;
    d.At(3, 0) = header.time;
}

// Resets the partials inside d but changes the factor and time only in header, so WriteCToneHeader
// has to follow. The state passed in must already be locked.
void ResetCTone(qorNumber& d, SCToneHeader& header, SSusyState& state)
{
    double sum = 0;
    for (int j = 0; j < header.n; ++j) {
        SPartial p;
        p.Load(d.GetElementPtr(j, 0), kCToneColumn, d.GetRows());
        p.Reset(state);
        p.Store(d.GetElementPtr(j, 0), kCToneColumn, d.GetRows());
        sum += std::fabs(p.v[kBaseAmplitude]);
    }
    // Base amplitudes 1, -0.5 and 0.5 sum to 2 in magnitude, so mode 2 gives the factor 0.5, mode
    // 1 gives 1/3 and mode 0 leaves 1. If all amplitudes are 0, mode 2 falls back to 1 and avoids
    // a division by zero.
    const double divisor = header.mode == 2 ? sum : header.mode == 1 ? header.n : 1;
    header.factor = divisor > 0 ? 1 / divisor : 1;
    header.time = 0;
}

// Factors per partial j and sample i: one for all, one per partial, one per sample, or a
// sample x partial matrix.
struct SPartialFactors {
    // Borrowed from the call's arguments; null stands for an omitted argument and yields the
    // factor 1.
    const qorNumber* m = nullptr;
    enum { kAll, kPerPartial, kPerSample, kMatrix } kind = kAll;
    double Get(int i, int j) const
    {
        if (!m)
            return 1;
        switch (kind) {
        case kAll:
            return m->GetValue(0, 0);
        case kPerPartial:
            return m->GetValue(j, 0);
        case kPerSample:
            return m->GetValue(i, 0);
        default:
            return m->GetValue(i, j);
        }
    }
    bool Read(const qorNumber& a, int n, int count)
    {
        m = &a;
        // The order of the tests settles an ambiguity: when the block has as many samples as there
        // are partials, a column is taken as one factor per partial, not per sample.
        if (a.GetCols() == 1) {
            if (a.GetRows() == 1)
                kind = kAll;
            else if (a.GetRows() == n)
                kind = kPerPartial;
            else if (a.GetRows() == count)
                kind = kPerSample;
            else
                return false;
            return true;
        }
        kind = kMatrix;
        return a.GetCols() == n && a.GetRows() == count;
    }
};

// Each column of P describes one partial in the kCreateOrder sequence. All columns are validated
// before the lock is taken, so a rejected call consumes no random channels.
bool CreateCTone(const SBuiltinCall& call)
{
    const qorNumber& P = call.Arg(0);
    if (call.count > 2 || P.GetRows() < 2)
        return false;
    SCToneHeader header;
    header.n = P.GetCols();
    if (call.count == 2) {
        double mode = 0;
        if (!GetScalarArgument(call, 1, mode))
            return false;
        header.mode = TruncateToInt(mode);
        if (header.mode < 0 || header.mode > 2)
            return false;
    }
    qorNumber d;
    if (!d.Allocate(std::max(4, header.n), kCToneColumns) || !d.SetAll(0))
        return false;
    // Rows past the sixteenth are ignored here, whereas "susySTone" refuses them.
    const int rows = std::min(P.GetRows(), 16);
    for (int j = 0; j < header.n; ++j) {
        SPartial p;
        for (int i = 0; i < rows; ++i)
            p.v[kCreateOrder[i]] = P.GetValue(i, j);
        if (!p.Valid(false))
            return false;
        p.Store(d.GetElementPtr(j, 0), kCToneColumn, d.GetRows());
    }
    {
        CSusyStateLock state;
        ResetCTone(d, header, *state);
    }
    WriteCToneHeader(d, header);
    call.result = std::move(d);
    return true;
}

// ---- "susyETone" ----

struct SEToneState {
    // The mode, initial phase, time and phase occupy columns 1 to 4 of this row, inside the same
    // matrix that describes the waveform.
    int row = 0; // the last row
    int mode = 0;
    double initialPhase = 0;
    double time = 0;
    double phase = 0;
};

// Returning false sends the caller to CreateETone, so a waveform whose last row holds an unknown
// mode or a negative time is not taken as a running state.
bool AttachETone(const qorNumber& d, SSusyEnvelope& waveform, SEToneState& s)
{
    if (!waveform.Attach(d))
        return false;
    s.row = d.GetRows() - 1;
    const double mode = d.GetValue(s.row, 1);
    s.mode = TruncateToInt(mode);
    s.initialPhase = d.GetValue(s.row, 2);
    s.time = d.GetValue(s.row, 3);
    s.phase = d.GetValue(s.row, 4);
    return (s.mode == 0 || s.mode == 1) && s.time >= 0;
}

void StoreETone(qorNumber& d, const SEToneState& s)
{
    d.At(s.row, 1) = s.mode;
    d.At(s.row, 2) = s.initialPhase;
    d.At(s.row, 3) = s.time;
    d.At(s.row, 4) = s.phase;
}

bool CreateETone(const SBuiltinCall& call)
{
    double mode = 0;
    if (call.count < 2 || call.count > 3 || !GetScalarArgument(call, 0, mode))
        return false;
    const int m = TruncateToInt(mode);
    double phase = 0;
    if (call.count > 2 && !GetScalarArgument(call, 2, phase))
        return false;
    if (m != 0 && m != 1)
        return false;
    qorNumber d(call.Arg(1));
    SSusyEnvelope waveform;
    if (!d.IsValid() || !waveform.Attach(d))
        return false;
    // Mode 0 stretches the waveform's range to 0 ... two pi, so that one pass through it is one
    // cycle, and attaches again to pick up the cells just written. Mode 1 keeps the range as given
    // and measures the phase in the waveform's own units.
    if (m == 0) {
        const double twoPi = CSusyStateLock()->twoPi;
        d.At(0, 2) = 0;
        d.At(0, 3) = twoPi;
        if (!waveform.Attach(d))
            return false;
        phase = std::fmod(phase, twoPi);
        // fmod keeps the sign of its first operand, so a negative phase is lifted by one period:
        // -1 becomes about 5.283.
        if (phase < 0)
            phase += twoPi;
    } else {
        phase = std::fmod(phase, waveform.x1);
        if (phase < 0)
            phase += waveform.x1;
    }
    StoreETone(d, { d.GetRows() - 1, m, phase, 0, 0 });
    call.result = std::move(d);
    return true;
}

// ---- "susyRTone" ----

struct SVoiceLayout {
    // Partials a voice has room for. Five header values are followed by four blocks of d values:
    // with d = 2 the increments are in rows 5 and 6, amplitudes in 7 and 8, decays in 9 and 10,
    // phases in 11 and 12, 13 rows in all.
    int d = 0;
    int Increment(int k) const { return 5 + k; }
    int Amplitude(int k) const { return 5 + d + k; }
    int Decay(int k) const { return 5 + 2 * d + k; }
    int Phase(int k) const { return 5 + 3 * d + k; }
};
enum { kVoiceAmplitude, kVoiceTime, kVoiceDuration, kVoicePhaseKind, kVoicePartials };

bool ReadVoiceLayout(const qorNumber& v, SVoiceLayout& layout)
{
    if (v.GetCols() < 1 || v.GetRows() < 9)
        return false;
    layout.d = (v.GetRows() - 5) / 4;
    return layout.d >= 1 && 4 * layout.d + 5 == v.GetRows();
}

// Silences a voice and at the same time prepares its next start: the phases are set here, so
// triggering needs only an amplitude. Phase kind 3 draws new random phases at each stop, 1 spaces
// the partials by a quarter cycle, 2 by half a cycle, and other kinds start at 0.
void StopVoice(double* voice, const SVoiceLayout& layout, SSusyState& state)
{
    voice[kVoiceAmplitude] = 0;
    voice[kVoiceTime] = 0;
    const int kind = TruncateToInt(voice[kVoicePhaseKind]);
    // The matrix comes back from the script, so the partial count is clamped to keep the phase
    // rows within the column.
    const int m = std::clamp(TruncateToInt(voice[kVoicePartials]), 0, layout.d);
    const double pi = std::numbers::pi;
    for (int k = 0; k < m; ++k) {
        double phase = 0;
        // The integer is scaled by 1/32768 to a fraction of a cycle below 1; 16384 gives half a
        // cycle.
        if (kind == 3)
            phase = state.NextPhaseInteger() * std::ldexp(1.0, -15) * state.twoPi;
        else if (kind == 1)
            phase = std::fmod(k * pi / 2, state.twoPi);
        else if (kind == 2)
            phase = std::fmod(k * pi, state.twoPi);
        voice[layout.Phase(k)] = phase;
    }
}

// A column holds the duration, the phase kind, then d frequencies, d amplitudes and d decay times,
// hence 2 + 3d rows. One voice without a usable partial makes the whole call fail.
bool CreateVoices(const SBuiltinCall& call)
{
    const qorNumber& P = call.Arg(0);
    const int c = P.GetCols();
    if (P.GetRows() < 5 || (P.GetRows() - 2) % 3 != 0 || c < 1)
        return false;
    SVoiceLayout layout;
    layout.d = (P.GetRows() - 2) / 3;
    qorNumber out;
    if (!out.Allocate(4 * layout.d + 5, c) || !out.SetAll(0))
        return false;
    CSusyStateLock state;
    for (int v = 0; v < c; ++v) {
        const double* p = P.GetColumnData(v);
        double* voice = out.GetColumnData(v);
        int m = 0;
        // Counting stops at the first partial whose frequency is not strictly between 0 and 0.5
        // cycles per sample or whose amplitude is 0, so shorter voices can be padded with zeros.
        // Usable partials after such a gap are dropped.
        while (m < layout.d && p[2 + m] > 0 && p[2 + m] < 0.5 && p[layout.d + 2 + m] != 0)
            ++m;
        if (m == 0)
            return false;
        voice[kVoiceDuration] = p[0];
        voice[kVoicePhaseKind] = p[1];
        voice[kVoicePartials] = m;
        for (int k = 0; k < m; ++k) {
            voice[layout.Increment(k)] = state->twoPi * p[2 + k];
            voice[layout.Amplitude(k)] = p[layout.d + 2 + k];
            const double decay = p[2 * layout.d + 2 + k];
            // The decay time is the number of samples until a partial falls to a thousandth: after
            // exactly that many, exp(t * rate) is 0.001. A time of 0 or less means no decay.
            voice[layout.Decay(k)] = decay > 0 ? std::log(0.001) / decay : 0;
        }
        StopVoice(voice, layout, *state);
    }
    call.result = std::move(out);
    return true;
}

// Adds to out without clearing it, so the caller supplies zeros. Each voice runs through the block
// on its own, and the state must stay locked because a voice that ends may draw random phases.
void RenderVoices(qorNumber& voices, const SVoiceLayout& layout, const SSusyEnvelope* envelope,
    SSusyState& state, double* out, int n)
{
    const double twoPi = state.twoPi;
    for (int c = 0; c < voices.GetCols(); ++c) {
        double* voice = voices.GetColumnData(c);
        if (voice[kVoiceAmplitude] == 0)
            continue;
        const int m = std::clamp(TruncateToInt(voice[kVoicePartials]), 0, layout.d);
        for (int i = 0; i < n; ++i) {
            const double t = voice[kVoiceTime];
            // While its time is negative a voice is silent and its phases stand still; only the
            // time counts up.
            if (t >= 0) {
                double s = 0;
                for (int k = 0; k < m; ++k) {
                    double& phase = voice[layout.Phase(k)];
                    s += voice[layout.Amplitude(k)] * std::exp(t * voice[layout.Decay(k)]) * std::sin(phase);
                    phase = AdvancePhase(phase, voice[layout.Increment(k)], twoPi);
                }
                double v = s * voice[kVoiceAmplitude];
                if (envelope)
                    v *= envelope->Evaluate(t);
                out[i] += v;
            }
            voice[kVoiceTime] = t + 1;
            // A duration of 100 sounds for times 0 to 99. Once stopped, the voice must leave the
            // loop, or its cleared time would start counting again. A duration of 0 rings until
            // the script stops it.
            if (voice[kVoiceDuration] > 0 && voice[kVoiceTime] >= voice[kVoiceDuration]) {
                StopVoice(voice, layout, state);
                break;
            }
        }
    }
}

} // namespace

bool SusySineTone(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    if (!IsSToneState(first))
        return CreateSTone(call);
    if (call.count == 1)
        return call.result.SetFilled(first.GetValue(kSToneTime, 0), 1, 1);
    SGenerateForm form;
    const ECallForm kind = ReadGenerateForm(call, 3, false, form);
    if (kind == ECallForm::kReset) {
        // Even a reset needs the third argument, as a count does, although its value is not read.
        if (call.count < 3)
            return false;
        qorNumber state(first);
        SPartial p;
        p.Load(state.GetColumnData(0), kSToneIndex, 1);
        // The temporary lock lasts to the end of this statement and so covers the channel taken by
        // Reset.
        p.Reset(*CSusyStateLock());
        p.Store(state.GetColumnData(0), kSToneIndex, 1);
        state.At(kSToneTime, 0) = 0;
        HandBackArgument(call, 0, std::move(state));
        return call.result.SetFilled(0, 1, 1);
    }
    if (kind == ECallForm::kInvalid)
        return false;
    SFactor frequency, amplitude;
    if (!frequency.Read(call, form.factorIndex, form.count)
        || !amplitude.Read(call, form.factorIndex + 1, form.count))
        return false;
    SSusyEnvelope timeEnvelope, curve;
    const bool timed = OptionalEnvelope(call, form.factorIndex + 2, timeEnvelope);
    const bool curved = OptionalEnvelope(call, form.factorIndex + 3, curve);
    qorNumber state(first);
    qorNumber out;
    if (!out.Allocate(form.count, 1))
        return false;
    SPartial p;
    p.Load(state.GetColumnData(0), kSToneIndex, 1);
    double time = state.GetValue(kSToneTime, 0);
    double* y = out.GetColumnData(0);
    {
        // Held for the whole block because each step may draw random numbers. The mutex is not
        // recursive, so nothing inside the loop may create another CSusyStateLock.
        CSusyStateLock lock;
        for (int i = 0; i < form.count; ++i) {
            const double h = frequency[i];
            // The sample uses the phase, amplitude and frequency as they stand before the step, so
            // the first sample after a reset has exactly the initial phase. The curve is looked up
            // at the frequency actually heard, the current one times the factor.
            double v = std::sin(p.v[kPhase]) * p.v[kAmplitude] * amplitude[i];
            v *= p.OnsetFactor(time);
            if (curved)
                v *= curve.Evaluate(p.v[kFrequency] * h);
            if (timed)
                v *= timeEnvelope.Evaluate(time);
            time += 1;
            p.Step(*lock, h);
            y[i] = v;
        }
    }
    p.Store(state.GetColumnData(0), kSToneIndex, 1);
    state.At(kSToneTime, 0) = time;
    HandBackArgument(call, 0, std::move(state));
    call.result = std::move(out);
    return true;
}

bool SusyComplexTone(const SBuiltinCall& call)
{
    SCToneHeader header;
    if (!AttachCTone(call.Arg(0), header))
        return CreateCTone(call);
    if (call.count == 1)
        return call.result.SetFilled(header.time, 1, 1);
    qorNumber d(call.Arg(0));
    SGenerateForm form;
    // Any shape is allowed for the second argument because it may be a matrix of frequency factors
    // with a row per sample and a column per partial.
    const ECallForm kind = ReadGenerateForm(call, 3, true, form);
    if (kind == ECallForm::kReset) {
        {
            CSusyStateLock state;
            ResetCTone(d, header, *state);
        }
        WriteCToneHeader(d, header);
        HandBackArgument(call, 0, std::move(d));
        return call.result.SetFilled(0, 1, 1);
    }
    if (kind == ECallForm::kInvalid)
        return false;
    SPartialFactors F, A;
    if (!F.Read(call.Arg(form.factorIndex), header.n, form.count))
        return false;
    if (form.factorIndex + 1 < call.count && !A.Read(call.Arg(form.factorIndex + 1), header.n, form.count))
        return false;
    SSusyEnvelope timeEnvelope, curve;
    const bool timed = OptionalEnvelope(call, form.factorIndex + 2, timeEnvelope);
    const bool curved = OptionalEnvelope(call, form.factorIndex + 3, curve);
    qorNumber out;
    if (!out.Allocate(form.count, 1))
        return false;
    // Held outside the matrix during the block, so each field is gathered and scattered once and
    // not for every sample.
    std::vector<SPartial> partials(header.n);
    for (int j = 0; j < header.n; ++j)
        partials[j].Load(d.GetElementPtr(j, 0), kCToneColumn, d.GetRows());
    double* y = out.GetColumnData(0);
    {
        CSusyStateLock lock;
        for (int i = 0; i < form.count; ++i) {
            double s = 0;
            for (int j = 0; j < header.n; ++j) {
                const SPartial& p = partials[j];
                double weight = A.Get(i, j);
                if (curved)
                    weight *= curve.Evaluate(p.v[kFrequency] * F.Get(i, j));
                s += std::sin(p.v[kPhase]) * p.v[kAmplitude] * weight * p.OnsetFactor(header.time);
            }
            double v = header.factor * s;
            if (timed)
                v *= timeEnvelope.Evaluate(header.time);
            header.time += 1;
            // Stepping waits until the whole sum is formed, and goes through the partials in
            // order. Partials can share a channel when there are more of them than channels, so
            // this order decides which one receives which random number.
            for (int j = 0; j < header.n; ++j)
                partials[j].Step(*lock, F.Get(i, j));
            y[i] = v;
        }
    }
    for (int j = 0; j < header.n; ++j)
        partials[j].Store(d.GetElementPtr(j, 0), kCToneColumn, d.GetRows());
    WriteCToneHeader(d, header);
    HandBackArgument(call, 0, std::move(d));
    call.result = std::move(out);
    return true;
}

bool SusyEnvelopeTone(const SBuiltinCall& call)
{
    SSusyEnvelope waveform;
    SEToneState s;
    if (!AttachETone(call.Arg(0), waveform, s))
        return CreateETone(call);
    if (call.count == 1)
        return call.result.SetFilled(s.time, 1, 1);
    const qorNumber& second = call.Arg(1);
    qorNumber d(call.Arg(0));
    SGenerateForm form;
    // Unlike ReadGenerateForm, this asks for no further arguments with a count, so the factor K
    // may be left out, and a second argument that is neither a count nor a column, such as a
    // matrix, resets the tone.
    if (second.IsScalar() && second.GetValue(0, 0) >= 1) {
        const double n = second.GetValue(0, 0);
        if (!(n <= qorNumber::kMaxRows))
            return false;
        form = { static_cast<int>(n), 2 };
    } else if (second.IsColumnVector()) {
        form = { second.GetRows(), 1 };
    } else {
        s.time = 0;
        s.phase = s.initialPhase;
        StoreETone(d, s);
        HandBackArgument(call, 0, std::move(d));
        return call.result.SetFilled(0, 1, 1);
    }
    SFactor K, amplitude;
    if (!K.Read(call, form.factorIndex, form.count)
        || !amplitude.Read(call, form.factorIndex + 1, form.count))
        return false;
    SSusyEnvelope timeEnvelope;
    const bool timed = OptionalEnvelope(call, form.factorIndex + 2, timeEnvelope);
    qorNumber out;
    if (!out.Allocate(form.count, 1))
        return false;
    // The waveform views the descriptor the call reads; its state cells are not part of it.
    const double twoPi = CSusyStateLock()->twoPi;
    const double x1 = waveform.x1;
    double* y = out.GetColumnData(0);
    for (int i = 0; i < form.count; ++i) {
        double v = waveform.Evaluate(s.phase) * amplitude[i];
        if (timed)
            v *= timeEnvelope.Evaluate(s.time);
        const double k = K[i];
        // In mode 0, k is in cycles per sample. In mode 1 the phase moves by 1 per sample and k
        // shortens the period: with x1 = 100 and k = 2 the period passed is 50. A k of 0 or less
        // holds the phase in mode 1.
        if (s.mode == 0)
            s.phase = AdvancePhase(s.phase, twoPi * k, x1);
        else if (k > 0)
            s.phase = AdvancePhase(s.phase, 1, x1 / k);
        s.time += 1;
        y[i] = v;
    }
    StoreETone(d, s);
    HandBackArgument(call, 0, std::move(d));
    call.result = std::move(out);
    return true;
}

bool SusyVoiceTone(const SBuiltinCall& call)
{
    SVoiceLayout layout;
    // One argument always means creation here, so this builtin has no call that returns the
    // elapsed time.
    if (call.count == 1)
        return CreateVoices(call);
    if (!ReadVoiceLayout(call.Arg(0), layout))
        return false;
    const qorNumber& second = call.Arg(1);
    qorNumber voices(call.Arg(0));
    const int c = voices.GetCols();
    // A count below 1, or NaN, controls the voices without rendering: with two arguments all of
    // them stop, otherwise the third names the voices to start or stop.
    if (second.IsScalar() && !(second.GetValue(0, 0) >= 1)) {
        if (call.count == 2) {
            CSusyStateLock state;
            for (int v = 0; v < c; ++v)
                StopVoice(voices.GetColumnData(v), layout, *state);
        } else {
            const qorNumber& indexes = call.Arg(2);
            if (indexes.GetCols() != 1)
                return false;
            const qorNumber* amplitude = call.count > 3 ? &call.Arg(3) : nullptr;
            if (amplitude && !amplitude->IsScalar()
                && !(amplitude->GetCols() == 1 && amplitude->GetRows() == indexes.GetRows()))
                return false;
            CSusyStateLock state;
            for (int i = 0; i < indexes.GetRows(); ++i) {
                const int v = TruncateToInt(indexes.GetValue(i, 0));
                // Voice numbers start at 0, and those outside the bank are skipped without failing
                // the call. A number listed twice is handled twice, in order.
                if (v < 0 || v >= c)
                    continue;
                const double a = !amplitude ? 0
                    : amplitude->IsScalar() ? amplitude->GetValue(0, 0)
                                            : amplitude->GetValue(i, 0);
                // Only the amplitude is written, so a voice that is already sounding changes its
                // level and keeps its time and phases; to restart it, stop it first. A missing or
                // zero amplitude stops the voice.
                if (a != 0)
                    voices.At(kVoiceAmplitude, v) = a;
                else
                    StopVoice(voices.GetColumnData(v), layout, *state);
            }
        }
        HandBackArgument(call, 0, std::move(voices));
        return call.result.SetFilled(0, 1, 1);
    }
    SGenerateForm form;
    if (ReadGenerateForm(call, 2, false, form) != ECallForm::kGenerate)
        return false;
    SFactor gain;
    if (!gain.Read(call, form.factorIndex, form.count))
        return false;
    SSusyEnvelope envelope;
    // An envelope that is present but does not attach fails the call; an omitted one leaves valid
    // unset and RenderVoices gets null.
    if (form.factorIndex + 1 < call.count && !envelope.Attach(call.Arg(form.factorIndex + 1)))
        return false;
    qorNumber out;
    if (!out.Allocate(form.count, 1) || !out.SetAll(0))
        return false;
    double* y = out.GetColumnData(0);
    // The temporary lock is held until RenderVoices returns. The gain is applied afterwards to the
    // finished mix, so it scales all voices alike.
    RenderVoices(voices, layout, envelope.valid ? &envelope : nullptr, *CSusyStateLock(), y, form.count);
    for (int i = 0; i < form.count; ++i)
        y[i] *= gain[i];
    HandBackArgument(call, 0, std::move(voices));
    call.result = std::move(out);
    return true;
}

} // namespace qor
