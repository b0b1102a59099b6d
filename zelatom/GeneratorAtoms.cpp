// The tone generators, one block of samples per step:
//
//   ADDSYN   SR, L, F, A, P, N, DF, DA -> Y   additive synthesis of N sine partials with
//            continuous phases; frequencies and amplitudes as vectors or as series
//   SHEPARD  SR, L, F1, F2, A, T, Q -> Y     a Shepard-Risset glide between F1 and F2
//   FUNGEN1  SR, L, PAR -> Y                 carrier, frequency and amplitude modulator with
//            20 parameters from PAR, changed at once or as linear ramps
//
// Y is a number for L = 1 and a vector of L samples otherwise. Phases and time run on across
// steps and runs; only a new preparation resets them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/generators/Oscillators.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

// Produces sound in blocks from state that lives on between steps, so each block starts where the
// last one ended. The two generators built on CSPAtomTGenerator check their inputs in SecondPass;
// each Step then opens a write window on Y, lets Generate fill it through PutSample and closes it.
// ADDSYN rereads frequencies and amplitudes at the start of a block, while SHEPARD works from
// values fixed at preparation. FUNGEN1 stands apart: it owns an SFunGen1 record whose oscillators
// and parameter ramp advance once per sample. Preparation has to succeed before Step, because it
// sizes Y and the arrays that Step indexes.
constexpr double kTwoPi = 2 * std::numbers::pi;

// The value of a number input, or def for anything else.
double NumberOr(const CSPData* value, double def)
{
    return value && value->GetType() == SPDATA_NUMBER ? value->GetNumber() : def;
}

// ------------------------------------------------------------------------------------------
// CSPAtomTGenerator: sample rate, block output and time axis of ADDSYN and SHEPARD.

class CSPAtomTGenerator : public CSPAtomTwoPass {
public:
    // The order is fixed: BeginGenerate sets the pointer and room that PutSample uses, and
    // EndGenerate hands over the lone sample when L is 1. The input span is ignored because
    // Generate reads m_ppInputValues itself.
    EStep Step(InputSpan, OutputSpan out) override
    {
        if (!BeginGenerate(*out[0]))
            return AbortStep(L"generator output Y changed its shape");
        Generate();
        EndGenerate(*out[0]);
        return EStep::Done;
    }

protected:
    // Reads SR and L, shapes Y and sets t = 0; false for SR < 1 or L < 1.
    bool PrepareCommon()
    {
        int length = 0;
        // Written as a negated comparison so that NaN is refused too. Later divisions by the rate
        // rely on its being at least 1.
        if (!GetInput(1)->GetNumberParam(m_sampleRate, 44100) || !(m_sampleRate >= 1))
            return false;
        if (!GetInput(2)->GetIntParam(length, 1) || length < 1)
            return false;
        m_length = length;
        // Y becomes a plain number for L = 1 and a zeroed vector otherwise; BeginGenerate and
        // EndGenerate branch on the same condition.
        if (length == 1 ? !SetNumberOutput(1, 0) : !ZeroVector(1, length))
            return false;
        m_time = 0;
        return true;
    }

    // Sets the write pointer into Y; false when Y lost its shape.
    bool BeginGenerate(CSPData& y)
    {
        // The shape is checked again at each step because PutSample writes through a raw pointer
        // and trusts m_room alone; a shorter vector would be overrun.
        if (m_length > 1) {
            if (y.GetType() != SPDATA_VECTOR || y.GetLength() != m_length)
                return false;
            m_pWrite = y.GetVector(0);
        } else {
            m_pWrite = &m_scalar;
        }
        m_room = m_length;
        return true;
    }

    // Stores x when room is left; true while room is left afterwards.
    bool PutSample(double x)
    {
        // With L = 3 the calls return true, true, false, so a loop on the result computes exactly
        // three samples. A further call would store nothing and leave the time unchanged, but the
        // caller's oscillator phases would already have moved.
        if (m_room > 0) {
            *m_pWrite++ = x;
            --m_room;
            // Time advances per stored sample, not per block, so the glide of SHEPARD does not
            // depend on how the signal is cut into blocks.
            m_time += 1 / m_sampleRate;
        }
        return m_room > 0;
    }

    void EndGenerate(CSPData& y)
    {
        if (m_length == 1)
            y.UpdateNumber(m_scalar);
    }

    // Advances every partial's phase and returns the sum of a_i·sin(phase_i).
    double OscillatorBank(const double* f, const double* a, int n, double* phases) const
    {
        // The factor turns Hz into radians per sample: at 44100 Hz a partial of 440 Hz moves by
        // about 0.0627 rad. The phases array is updated in place and carries the continuity
        // between blocks.
        return SineBank(f, a, n, kTwoPi / m_sampleRate, phases);
    }

    // Fills the block with PutSample; the inputs are fetched.
    virtual void Generate() = 0;

    double m_sampleRate = 44100;
    // Read by SHEPARD for the position of its glide; ADDSYN needs only its stored phases.
    double m_time = 0; // seconds since preparation
    int m_length = 1;

private:
    // Stands in for the vector storage when L is 1, so PutSample needs no special case.
    double m_scalar = 0;
    // Set anew by BeginGenerate for each block and meaningful only until that block ends.
    double* m_pWrite = nullptr;
    int m_room = 0;
};

// ------------------------------------------------------------------------------------------
// ADDSYN

constexpr const wchar_t* kAddsynInputs[] = { L"SR", L"L", L"F", L"A", L"P", L"N", L"DF", L"DA", nullptr };
constexpr const wchar_t* kGeneratorOutputs[] = { L"Y", nullptr };
// The order matters: SecondPass tests the index of the match, 0 to 3, as the phase pattern.
constexpr const wchar_t* kPhaseKeywords[] = { L"Sin", L"Cos", L"SinCos", L"CosSin", nullptr };

// SecondPass settles the number of partials and their start phases. Generate recomputes both
// series once per block, so a changed input takes effect at a block boundary while the phases run
// on without a jump.
class CSPAtomTGADDSYN final : public CSPAtomTGenerator {
public:
    static constexpr SAtomPorts kPorts { kAddsynInputs, kGeneratorOutputs };

private:
    bool SecondPass() override
    {
        if (!PrepareCommon())
            return false;
        const CSPData* f = InputData(3);
        const CSPData* a = InputData(4);
        const int fType = f ? f->GetType() : SPDATA_EMPTY, aType = a ? a->GetType() : SPDATA_EMPTY;
        int n = 0;
        // The count comes from the first source that has one: N for two numbers, the length of A
        // when only F is a number, otherwise the length of F. In the last case A may be longer
        // than F, and its surplus values are ignored.
        if (fType == SPDATA_NUMBER && aType == SPDATA_NUMBER) {
            if (!GetInput(6)->GetIntParam(n, 1) || n < 1)
                return false;
        } else if (fType == SPDATA_NUMBER && aType == SPDATA_VECTOR) {
            n = a->GetLength();
        } else if (fType == SPDATA_VECTOR) {
            n = f->GetLength();
            if (!(aType == SPDATA_NUMBER || (aType == SPDATA_VECTOR && a->GetLength() >= n)))
                return false;
        } else {
            return false;
        }
        // Catches empty vectors, which pass the type tests above with a length of 0.
        if (n < 1)
            return false;
        // The phases, frequencies and amplitudes of N partials, asked for whole.
        RequireStorage(static_cast<std::uint64_t>(n), 3 * sizeof(double));
        // Built in a local vector and moved into the member only after P has been accepted. The
        // zeros remain when P is missing.
        std::vector<double> phases(n, 0.0);
        const CSPData* p = InputData(5);
        const int pType = p ? p->GetType() : SPDATA_EMPTY;
        if (pType == SPDATA_VECTOR) {
            if (p->GetLength() < n)
                return false;
            std::copy(p->GetVector(0), p->GetVector(0) + n, phases.begin());
        } else if (pType == SPDATA_NUMBER) {
            std::fill(phases.begin(), phases.end(), p->GetNumber());
        } else if (pType == SPDATA_STRING) {
            int keyword = -1;
            if (!GetInput(5)->GetKeyword(keyword, kPhaseKeywords) || keyword < 0)
                return false;
            constexpr double kHalfPi = std::numbers::pi / 2;
            for (int i = 0; i < n; ++i) {
                // Here i counts from 0, so SinCos gives the phases 0, pi/2, 0, pi/2 and CosSin the
                // reverse.
                const bool cosine
                    = keyword == 1 || (keyword == 2 && i % 2 == 1) || (keyword == 3 && i % 2 == 0);
                phases[i] = cosine ? kHalfPi : 0;
            }
        }
        m_count = n;
        // The three arrays get the same length n here, and Generate uses m_count as the bound for
        // all of them.
        m_phases = std::move(phases);
        m_frequencies.assign(n, 0.0);
        m_amplitudes.assign(n, 0.0);
        return true;
    }

    void Generate() override
    {
        // This array counts inputs from 0, whereas GetInput and InputData count from 1: F is in[2]
        // here and InputData(3) in SecondPass.
        const CSPData* const* in = m_ppInputValues.get();
        const CSPData* f = in[2];
        const CSPData* a = in[3];
        const int n = m_count;
        double* freq = m_frequencies.data();
        double* amp = m_amplitudes.data();
        if (f->GetType() == SPDATA_NUMBER) {
            const double f0 = f->GetNumber();
            // A missing DF falls back to F itself: F = 100 gives 100, 200, 300 Hz, while DF = 50
            // gives 100, 150, 200 Hz.
            const double df = NumberOr(in[6], f0);
            for (int i = 0; i < n; ++i)
                freq[i] = f0 + i * df;
        } else {
            // The vector may have changed its length since preparation; CopyFirst pads with zeros,
            // so missing partials stand still at 0 Hz instead of being read past the end.
            CopyFirst(*f, freq, n);
        }
        if (a->GetType() == SPDATA_NUMBER) {
            const double a0 = a->GetNumber();
            const double da = NumberOr(in[7], 1);
            // Logarithms need both values positive. A = 1 and DA = 0.5 give 1, 0.5, 0.25 up to
            // single precision rounding.
            if (a0 > 0 && da > 0) {
                // The series as a ramp of logarithms taken in single precision.
                const double logA = static_cast<float>(std::log(a0));
                const double logD = static_cast<float>(std::log(da));
                for (int i = 0; i < n; ++i)
                    amp[i] = std::exp(logA + i * logD);
            } else {
                // Covers zero and negative values: A = 1 with DA = -0.5 gives 1, -0.5, 0.25, and
                // DA = 0 leaves only the first partial, since pow(0, 0) is 1.
                for (int i = 0; i < n; ++i)
                    amp[i] = a0 * std::pow(da, i);
            }
        } else {
            CopyFirst(*a, amp, n);
        }
        // The bank runs before PutSample decides whether to go on, so the phases advance once for
        // each stored sample and the loop needs no counter.
        while (PutSample(OscillatorBank(freq, amp, n, m_phases.data()))) { }
    }

    // The first n values of a vector (zeros where it is shorter or no vector).
    static void CopyFirst(const CSPData& value, double* out, int n)
    {
        const int have = value.GetType() == SPDATA_VECTOR ? std::min(value.GetLength(), n) : 0;
        if (have > 0)
            std::copy(value.GetVector(0), value.GetVector(0) + have, out);
        std::fill(out + have, out + n, 0.0);
    }

    int m_count = 0; // N
    std::vector<double> m_phases, m_frequencies, m_amplitudes;
};

// ------------------------------------------------------------------------------------------
// SHEPARD

constexpr const wchar_t* kShepardInputs[] = { L"SR", L"L", L"F1", L"F2", L"A", L"T", L"Q", nullptr };
// More components than this would not fit any audible range.
constexpr int kMaxShepardComponents = 1024;

// A stack of components a factor Q apart moves together in one direction. Once it has moved by a
// whole factor Q, it is renumbered by one slot: a component enters at the F1 end and the one
// beyond the far end is dropped. F2 sets only the direction and the number of components.
class CSPAtomTGSHEPARD final : public CSPAtomTGenerator {
public:
    static constexpr SAtomPorts kPorts { kShepardInputs, kGeneratorOutputs };

private:
    bool SecondPass() override
    {
        if (!PrepareCommon())
            return false;
        double f1 = 0, f2 = 0, a = 0, t = 0, q = 0;
        const double nyquist = m_sampleRate / 2;
        if (!GetInput(3)->GetNumberParam(f1, 440) || !(f1 > 0 && f1 <= nyquist))
            return false;
        // Equal frequencies are refused because they give the glide no direction.
        if (!GetInput(4)->GetNumberParam(f2, 4400) || !(f2 > 0 && f2 <= nyquist) || f1 == f2)
            return false;
        if (!GetInput(5)->GetNumberParam(a, 1) || !(a > 0))
            return false;
        if (!GetInput(6)->GetNumberParam(t, 1) || !(t > 0))
            return false;
        if (!GetInput(7)->GetNumberParam(q, 2) || !(q > 1))
            return false;
        m_falling = f1 > f2;
        int n = 1;
        double reach = m_falling ? f1 / q : f1 * q;
        // Counts F1 and its powers of Q that lie short of F2. For 440 to 4400 with Q = 2 these are
        // 440, 880, 1760 and 3520, so n is 4; for 440 to 600 the first step already overshoots, n
        // stays 1 and the set-up fails.
        while (n < kMaxShepardComponents && (m_falling ? reach > f2 : reach < f2)) {
            ++n;
            reach = m_falling ? reach / q : reach * q;
        }
        if (n < 2 || n >= kMaxShepardComponents)
            return false;
        // The span covers n - 1 ratios, here 2^3 = 8, giving a range of 440 to 3520 Hz. The far
        // edge is the last component counted, not F2.
        const double span = std::pow(q, n - 1);
        m_low = m_falling ? f1 / span : f1;
        m_high = m_falling ? f1 : f1 * span;
        // The width of the bell on the same log(f + 1) scale that Generate uses for position; both
        // need the same offset of 1, or the bell's ends would miss m_low and m_high.
        m_range = std::log((m_high + 1) / (m_low + 1));
        m_amplitude = a;
        m_period = t;
        m_ratio = q;
        m_cycles = 0;
        m_count = n;
        m_phases.assign(n, 0.0);
        m_frequencies.assign(n, 0.0);
        m_amplitudes.assign(n, 0.0);
        return true;
    }

    void Generate() override
    {
        const int n = m_count;
        double* freq = m_frequencies.data();
        double* amp = m_amplitudes.data();
        double x = 0;
        do {
            // Subtracting the finished cycles keeps the exponent near 0 to 1 however long the
            // signal runs. With T = 1 and Q = 2, time 1.25 in the second cycle gives g = 2^0.25,
            // about 1.19, so a rising stack based at 440 Hz stands at about 523 Hz.
            const double g = std::pow(m_ratio, m_time / m_period - m_cycles);
            // Slot 0 is the end where components enter: the lowest for a rising glide, the highest
            // for a falling one.
            double b = m_falling ? m_high / g : m_low * g;
            if (m_falling ? b <= m_high / m_ratio : b >= m_low * m_ratio) {
                b = m_falling ? b * m_ratio : b / m_ratio;
                ++m_cycles;
                // Each phase moves with its component to the next slot, so the sounding components
                // continue without a click. The copy runs backward because source and target
                // overlap. The phase lost belongs to the component past the far edge, whose
                // amplitude is already 0.
                std::copy_backward(m_phases.begin(), m_phases.end() - 1, m_phases.end());
                // The entering component may start at any phase, as it begins at the edge of the
                // bell where the window is near 0.
                m_phases[0] = 0;
            }
            double f = b;
            for (int i = 0; i < n; ++i) {
                freq[i] = f;
                // While the stack is between renumberings its last component lies beyond the far
                // edge; it is silenced here because its position falls outside the bell.
                const bool outside = m_falling ? f < m_low : f > m_high;
                // A Hann bell over the logarithmic span of the components.
                const double position = std::log((f + 1) / (m_low + 1)) - m_range / 2;
                amp[i] = outside ? 0 : m_amplitude * CosineWindowAt(WINDOW_HANNING, position, m_range, 0);
                f = m_falling ? f / m_ratio : f * m_ratio;
            }
            // Silent components pass through the bank as well, so that their phases stay in step
            // with their frequencies.
            x = OscillatorBank(freq, amp, n, m_phases.data());
        } while (PutSample(x));
    }

    bool m_falling = false;
    double m_low = 0, m_high = 0, m_range = 1; // f_lo, f_hi, R
    double m_amplitude = 1, m_period = 1, m_ratio = 2; // A, T, Q
    double m_cycles = 0; // c
    int m_count = 0; // n
    std::vector<double> m_phases, m_frequencies, m_amplitudes;
};

// ------------------------------------------------------------------------------------------
// FUNGEN1

constexpr const wchar_t* kFungenInputs[] = { L"SR", L"L", L"PAR", nullptr };
// Five leading elements, of which 0 is the change flag and 1 the ramp time, followed by the 20
// parameters.
constexpr int kFungenPar = 25; // elements of PAR
constexpr int kGeneratorParameters = 20;
// The size of the phase array in SOscillator, and so the upper clamp of the harmonic count.
constexpr int kMaxHarmonics = 32;

// The values are the codes stored in PAR; Waveform() depends on their running from 0 to 4.
enum EWaveform { WAVE_SILENT, WAVE_SINE, WAVE_RECTANGLE, WAVE_TRIANGLE, WAVE_COMPLEX };

// One oscillator: its phase (radians, or samples for rectangle and triangle) and the phases
// of its harmonics.
struct SOscillator {
    double phase = 0;
    std::array<double, kMaxHarmonics> harmonics {};

    void Reset()
    {
        phase = 0;
        harmonics.fill(0);
    }

    // One sample of waveform w (frequency f, amplitude a, phase or duty p; harmonic count,
    // frequency step and amplitude ratio for the complex).
    double Sample(int w, double f, double a, double p, double count, double hf, double ha, double sr)
    {
        // A frequency outside the open range 0 to sr / 2, or NaN, gives silence and clears the
        // phases, so the oscillator starts afresh when it comes back. This applies per sample, so
        // deep modulation can mute single carrier samples.
        if (!(f > 0) || f >= sr / 2) {
            Reset();
            return 0;
        }
        const double period = sr / f;
        // Duty in samples: at 8000 Hz a 100 Hz wave has a period of 80, and p = 0.25 gives 20. The
        // clamp keeps both parts of the triangle longer than 0, which its divisions need. Sine and
        // complex use p unclamped, as a phase offset.
        const double duty = std::min(std::max(p, 0.01), 0.99) * period;
        switch (w) {
        case WAVE_SINE:
            phase = AdvancePhase(phase, kTwoPi * f / sr, kTwoPi);
            return a * std::sin(phase + p);
        case WAVE_RECTANGLE:
            phase = AdvancePhase(phase, 1, period);
            return a * SoftRectangle(phase, duty);
        case WAVE_TRIANGLE:
            phase = AdvancePhase(phase, 1, period);
            // Falls from a to -a during the duty part, then rises back. With period 80 and duty
            // 20, phase 10 gives 0, phase 20 gives -a and phase 50 gives 0 again.
            if (phase < duty)
                return a * (1 - 2 * phase / duty);
            return a * (2 * (phase - duty) / (period - duty) - 1);
        case WAVE_COMPLEX: {
            // Fractions are cut off and the result is held to 1 to 32, which keeps the index
            // inside harmonics: 3.7 gives 3 and 40 gives 32.
            const int m = count < 1 ? 1 : count < kMaxHarmonics ? static_cast<int>(count) : kMaxHarmonics;
            double sum = 0, amplitude = a;
            for (int k = 0; k < m; ++k) {
                // The step is relative to f: for f = 100 a step of 1 gives 100, 200, 300 Hz and
                // 0.5 gives 100, 150, 200 Hz. The amplitude is multiplied by ha from one harmonic
                // to the next.
                const double fk = f * (1 + k * hf);
                harmonics[k] = AdvancePhase(harmonics[k], kTwoPi * fk / sr, kTwoPi);
                sum += amplitude * std::sin(harmonics[k] + p);
                amplitude *= ha;
            }
            return sum;
        }
        default:
            return 0;
        }
    }
};

// The generator record: three oscillators, current values, increments and the ramp.
struct SFunGen1 {
    double sampleRate = 8000;
    std::array<SOscillator, 3> oscillators {}; // carrier, frequency and amplitude modulator
    // The parameter at index i comes from element i + 5 of PAR: carrier from 0, frequency
    // modulator from 10, amplitude modulator from 15.
    std::array<double, kGeneratorParameters> current {};
    std::array<double, kGeneratorParameters> increment {};
    long long rampSteps = 0;

    // The range test comes before the cast because converting NaN or a huge value to int is
    // undefined; such values become silent.
    static int Waveform(double v) { return v >= 0 && v < 5 ? static_cast<int>(v) : WAVE_SILENT; }

    // Starts from the current values even when an earlier ramp is unfinished, so a new target
    // bends the course without a jump.
    void SetParameters(const double* v, double rampTime)
    {
        const double steps = std::trunc(rampTime * sampleRate);
        // Old codes and the old count are saved first, since the loop below may overwrite them.
        const int oldWaves[3] = { Waveform(current[0]), Waveform(current[10]), Waveform(current[15]) };
        const double oldCount = current[4];
        for (int i = 0; i < kGeneratorParameters; ++i) {
            // Also taken for a negative or NaN ramp time, which then acts as an immediate change.
            if (!(steps >= 1)) {
                current[i] = v[i];
                increment[i] = 0;
            } else {
                // A ramp of 0.01 s at 8000 Hz has 80 steps, so a move from 100 to 180 Hz adds 1 Hz
                // per sample.
                increment[i] = (v[i] - current[i]) / steps;
            }
        }
        // The cap keeps the conversion within the range of long long for extreme ramp times.
        rampSteps = steps >= 1 ? static_cast<long long>(std::min(steps, 9e15)) : 0;
        const int waveIndex[3] = { 0, 10, 15 };
        for (int o = 0; o < 3; ++o) {
            const int i = waveIndex[o];
            const int w = Waveform(v[i]);
            // Codes must not be interpolated: a ramp from sine (1) to triangle (3) would pass
            // through rectangle (2).
            current[i] = w;
            increment[i] = 0;
            // The phase is in radians for some waveforms and in samples for others, so a value
            // left from the old waveform would be meaningless. An unchanged waveform keeps its
            // phase and runs on.
            if (w != oldWaves[o])
                oscillators[o].Reset();
        }
        // The harmonic count of a complex carrier also changes at once. Clearing the phases lets
        // old and new harmonics start together, instead of mixing running phases with stale ones.
        if (static_cast<int>(current[0]) == WAVE_COMPLEX) {
            current[4] = v[4];
            increment[4] = 0;
            if (current[4] != oldCount)
                oscillators[0].harmonics.fill(0);
        }
        // Sample() passes none of these slots to an oscillator, so they are held at 0.
        for (int i : { 7, 8, 9, 14, 19 }) {
            current[i] = 0;
            increment[i] = 0;
        }
    }

    double Sample()
    {
        if (rampSteps > 0) {
            // The increment is added before use: the first sample after a change has already moved
            // one step, and the last step lands on the target up to rounding.
            for (int i = 0; i < kGeneratorParameters; ++i)
                current[i] += increment[i];
            --rampSteps;
        }
        // Modulation is applied to a copy; written into current, it would add up from sample to
        // sample and disturb the ramp.
        std::array<double, kGeneratorParameters> w = current;
        const double sr = sampleRate;
        // The frequency modulator adds Hz: a 440 Hz carrier with a sine of depth 10 swings between
        // 430 and 450. The fixed arguments 1, 0, 1 reduce the complex waveform to a single sine
        // here.
        w[1] += oscillators[1].Sample(static_cast<int>(w[10]), w[11], w[12], w[13], 1, 0, 1, sr);
        // The amplitude modulator is relative: amplitude 0.5 with a sine of depth 0.2 moves
        // between 0.4 and 0.6. Both modulators run before the carrier, which needs their results
        // for the same sample.
        w[2] *= 1 + oscillators[2].Sample(static_cast<int>(w[15]), w[16], w[17], w[18], 1, 0, 1, sr);
        return oscillators[0].Sample(static_cast<int>(w[0]), w[1], w[2], w[3], w[4], w[5], w[6], sr);
    }
};

class CSPAtomTGFUNGEN1 final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kFungenInputs, kGeneratorOutputs };

    EStep Step(InputSpan, OutputSpan) override
    {
        const CSPData* par = m_ppInputValues[2];
        // If PAR is missing or too short at a step, the generator simply carries on with its
        // present parameters and ramp.
        if (par && par->GetType() == SPDATA_VECTOR && par->GetLength() >= kFungenPar) {
            double* p = par->GetVector(0);
            if (p[0] != 0) {
                m_generator.SetParameters(p + 5, p[1]);
                // Clearing the flag in the input vector itself marks the change as taken. If it
                // stayed set, each step would compute the ramp again from the current values, and
                // the target would be approached ever more slowly.
                p[0] = 0;
            }
        }
        CSPData& y = *m_ppOutputValues[0];
        if (y.GetType() != SPDATA_VECTOR || y.GetLength() != m_length)
            return AbortStep(L"FUNGEN1: output Y changed its shape");
        double* out = y.GetVector(0);
        for (int i = 0; i < m_length; ++i)
            out[i] = m_generator.Sample();
        return EStep::Done;
    }

private:
    bool SecondPass() override
    {
        double sr = 0;
        int length = 0;
        if (!GetInput(1)->GetNumber(sr) || !(sr >= 1))
            return Fail(L"input \"SR\" (sampling rate in Hz) must be a number greater/equal 1");
        if (!GetInput(2)->GetInt(length) || length < 4)
            return Fail(L"input \"L\" (buffer length) must be a number greater/equal 4");
        const CSPData* par = VectorAt(3);
        if (!par || par->GetLength() < kFungenPar)
            return Fail(
                FormatW(L"input \"Par\" (signal parameters) must be a vector with %d elements", kFungenPar));
        if (!ZeroVector(1, length))
            return Fail(L"create output buffer \"Y\" failed");
        m_length = length;
        // A fresh record clears phases, values and ramp. The sample rate has to be set after it,
        // as the assignment restores the default of 8000.
        m_generator = SFunGen1 {};
        m_generator.sampleRate = sr;
        double* p = par->GetVector(0);
        // Ramp time 0 loads the parameters at once, whatever elements 0 and 1 hold; the flag is
        // then cleared so that the first step does not apply them again.
        m_generator.SetParameters(p + 5, 0);
        p[0] = 0;
        return true;
    }

    int m_length = 0;
    SFunGen1 m_generator;
};

constexpr SAtomClass kGeneratorClasses[] = {
    { L"TG", L"ADDSYN", &MakePrototype<CSPAtomTGADDSYN>, L"Additive synthesis of sine partials.",
        { L"ADDSYN SR L F A P N DF DA",
            L"SR[Hz]=44100: the sampling rate, 1 or more\n"
            L"L[samples]=1: the samples made each step, 1 or more\n"
            L"F[Hz]: the frequencies of the partials, read each step; a vector (its length is the number of "
            L"partials) or a number, the frequency of the first partial (the others follow at steps of DF)\n"
            L"A: the amplitudes of the partials, read each step; a vector of at least as many values as "
            L"partials, or a number, the amplitude of the first partial (the others follow at ratios DA)\n"
            L"P[rad]=0: the start phases; a vector of at least one value per partial, a number for every "
            L"partial, or a keyword (partials counted from 1) {Sin: every phase 0; Cos: every phase pi/2; "
            L"SinCos: odd partials 0, even ones pi/2; CosSin: odd partials pi/2, even ones 0}\n"
            L"N=1: the number of partials when F and A are both numbers, 1 or more; otherwise the length of "
            L"F (of A when F is a number) sets it\n"
            L"DF[Hz]=F: the frequency step between partials when F is a number, read each step; the default "
            L"gives harmonics of F\n"
            L"DA=1: the amplitude ratio of each partial to the one before when A is a number, read each "
            L"step\n"
            L"Y: the sum of the partials; a number when L is 1, else a vector of L samples; phases run on "
            L"across steps and runs",
            L"101: SR or L below 1, F or A missing or neither number nor vector, A shorter than F, N "
            L"below 1, P shorter than the partials or an unknown keyword" } },
    { L"TG", L"SHEPARD", &MakePrototype<CSPAtomTGSHEPARD>, L"A Shepard-Risset glide between two frequencies.",
        { L"SHEPARD SR L F1 F2 A T Q",
            L"SR[Hz]=44100: the sampling rate, 1 or more\n"
            L"L[samples]=1: the samples made each step, 1 or more\n"
            L"F1[Hz]=440: the frequency where the glide starts, above 0 and at most SR/2\n"
            L"F2[Hz]=4400: the frequency the glide goes toward (up when above F1, down when below), above 0, "
            L"at most SR/2 and not F1\n"
            L"A=1: the peak amplitude of a component, above 0; components fade in and out with a raised "
            L"cosine over the logarithm of frequency\n"
            L"T[s]=1: the time in which each component moves by the ratio Q, above 0\n"
            L"Q=2: the frequency ratio between neighbouring components, above 1; F1 times powers of Q up to "
            L"F2 must give at least 2 components\n"
            L"Y: the signal; a number when L is 1, else a vector of L samples; the glide runs on across "
            L"steps and runs",
            L"101: SR or L below 1, F1 or F2 not in (0, SR/2] or equal, A or T not above 0, Q not above "
            L"1, or fewer than 2 or 1024 or more components" } },
    { L"TG", L"FUNGEN1", &MakePrototype<CSPAtomTGFUNGEN1>,
        L"A carrier with frequency and amplitude modulators.",
        { L"FUNGEN1 SR L PAR",
            L"SR[Hz]: the sampling rate, 1 or more\n"
            L"L[samples]: the samples made each step, 4 or more\n"
            L"PAR: a vector of at least 25 values (elements counted from 0), read each step: when element 0 "
            L"is not 0 the atom takes elements 5 to 24 as the new parameters and sets element 0 back to 0; "
            L"element 1 is the ramp time in s over which the parameters move linearly to the new values "
            L"(below one sample: at once; waveforms change at once); the parameters: 5 carrier waveform, 6 "
            L"carrier frequency in Hz, 7 carrier amplitude, 8 carrier phase in rad (duty 0.01 to 0.99 for "
            L"rectangle and triangle), 9 number of harmonics of the complex waveform (up to 32), 10 their "
            L"frequency step relative to the carrier, 11 their amplitude ratio, 15 frequency modulator "
            L"waveform, 16 its frequency in Hz, 17 its depth in Hz, 18 its phase or duty, 20 amplitude "
            L"modulator waveform, 21 its frequency in Hz, 22 its relative depth, 23 its phase or duty; the "
            L"waveform codes are 0 silent, 1 sine, 2 rectangle, 3 triangle, 4 complex; the set-up takes the "
            L"parameters at once\n"
            L"Y: the signal; a vector of L samples; an oscillator whose frequency is not in (0, SR/2) gives "
            L"0",
            L"101: SR below 1, L below 4, or PAR not a vector of 25 or more values" } },
};

} // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const SAtomClass> GeneratorAtoms()
{
    return kGeneratorClasses;
}

} // namespace qor
