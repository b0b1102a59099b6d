// The spectrum atoms:
//
//   SPECTRUM  X, TYP, C, LFFT, PLO, PMA1, PMA2, PMV, TRM -> Y, P, LFFT
//             the short-time spectrum of the frame X by FFT (a power-of-two length) or DFT (an
//             even length), as packed complex values, real and imaginary parts, power, linear
//             magnitude or level in dB, with the phases in P
//   FFTPAR    X, SR -> LFFT, DF   the FFT length SPECTRUM takes for frames of X and its bin width
//   CEPSTRUM  X, N, I, C -> Y     the real cepstrum of the half spectrum X, or with the lifter
//             (N given) the spectrum smoothed by keeping quefrencies I to N only
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/spectra/SpectrumBins.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

constexpr double kPi = std::numbers::pi;

constexpr const wchar_t* kSpectrumInputs[]
    = { L"X", L"TYP", L"C", L"LFFT", L"PLO", L"PMA1", L"PMA2", L"PMV", L"TRM", nullptr };
constexpr const wchar_t* kSpectrumOutputs[] = { L"Y", L"P", L"LFFT", nullptr };
// The position of a keyword is its ESpectrumType value, so both lists must keep the same order.
// The same holds for kMethods and EMethod.
constexpr const wchar_t* kSpectrumTypes[]
    = { L"Complex", L"Power", L"LInear", L"LOgarithmic", L"RealImag", nullptr };
constexpr const wchar_t* kMethods[] = { L"DFT", L"FFT", nullptr };
// One row of port types: the nine inputs first, then the three outputs, in the order of the name
// lists above.
constexpr int kSpectrumTable[] = {
    SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, //
    SIG_VECTOR, SIG_VECTOR, SIG_NUMBER, //
};

enum ESpectrumType { SPEC_COMPLEX, SPEC_POWER, SPEC_LINEAR, SPEC_LOG, SPEC_REALIMAG };
enum EMethod { METHOD_DFT, METHOD_FFT };

// A number input's value, or NaN for anything else.
double NumberOrNaN(const CSPData* value)
{
    // NaN stands for "not given": it can be tested with isnan, and it fails comparisons such as
    // lower >= 0, so an absent limit switches itself off.
    return value && value->GetType() == SPDATA_NUMBER ? value->GetNumber() : std::nan("");
}

// SecondPass fixes the frame length, the transform length and the output sizes. Step scales the
// frame, transforms it and turns the packed bins into the form TYP asks for. C, PLO and the phase
// limits are read again at each step; the other settings hold until the next preparation.
class CSPAtomDSPSPECTRUM final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kSpectrumInputs, kSpectrumOutputs, kStepAllPorts,
        DspSignature(kSpectrumTable, 1) };

    // Settles everything that determines a buffer size, so that Step can write without checking
    // sizes beyond the frame length. TYP and TRM are read before the outputs are made, because
    // they decide the sizes.
    bool SecondPass() override
    {
        m_frame = InputData(1)->GetLength();
        if (!GetInput(9)->GetKeywordParam(m_method, kMethods, METHOD_FFT))
            return FailAt(
                L"bad ninth input (transformation method), expected 'DFT' or 'FFT')", kDspSource, 233);
        if (!GetInput(2)->GetKeywordParam(m_type, kSpectrumTypes, SPEC_LOG))
            return FailAt(L"bad or missing spectrum type (second input)", kDspSource, 236);
        int lfft = 0;
        // Without a number the frame length itself is taken. A shorter transform is refused, since
        // the frame must fit in completely.
        if (!GetInput(4)->GetIntParam(lfft, m_frame) || lfft < m_frame)
            return FailAt(L"bad or missing window length (fourth input)", kDspSource, 240);
        // A transform length past 2^30 has no power of two in the int range.
        if (lfft > (1 << 30))
            return FailAt(L"short on storage", kDspSource, 257);
        // A frame of 400 gives 512 for FFT and 400 for DFT; 401 gives 402 for DFT. This is the
        // only place where TRM has an effect: which transform object runs depends on the length
        // alone.
        m_length = m_method == METHOD_FFT ? NextPowerOfTwo(lfft) : lfft + lfft % 2;
        // A real signal needs only the bins 0 to L/2, both ends included: 257 for a length of 512.
        const int bins = m_length / 2 + 1;
        // Complex output holds a real and an imaginary part for each bin, which makes 2 * (L/2 +
        // 1) = L + 2 values.
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_type == SPEC_COMPLEX ? m_length + 2 : bins, 0)
            != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kDspSource, 247);
        // P is not sized for Complex, so Step must return for that type before it touches P.
        if (m_type != SPEC_COMPLEX
            && GetOutput(2)->WaitForConsumers()->SetVectorFilled(bins, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create second output", kDspSource, 250);
        if (!StoreNumber(*GetOutput(3)->WaitForConsumers(), m_length))
            return FailAt(L"cannot create third output", kDspSource, 252);
        // Both are cleared first so that exactly one exists afterwards, even when a new
        // preparation crosses the length of 8. Later code picks its buffers by testing m_fft
        // alone.
        m_fft.reset();
        m_dft.reset();
        if (m_length >= 8)
            m_fft = std::make_unique<CRealFFT>(m_length);
        else
            m_dft = std::make_unique<CPlainTransform>(
                EFFTWKind::RealToComplex, m_length, m_length, static_cast<std::size_t>(m_length) + 2);
        if (m_fft ? !m_fft->IsUsable() : !m_dft->IsUsable())
            return FailAt(L"short on storage", kDspSource, 257);
        // The phases are the dearest part of a step: skipped when nothing can read them.
        m_phaseRead = IsOutputRead(2);
        // Used only with the plain transform; the FFT brings its own buffers, so these stay empty
        // for it.
        m_spectrum.assign(m_fft ? 0 : m_length + 2, 0.0);
        m_scaled.assign(m_fft ? 0 : m_frame, 0.0);
        return true;
    }

    // Produces one spectrum per frame. Complex, RealImag and levels without phases return early;
    // the other cases first get powers in Y, which the phase limits need, and convert them at the
    // end.
    EStep Step(InputSpan, OutputSpan) override
    {
        const CSPData& x = *m_ppInputValues[0];
        // The scaling below reads m_frame samples, and the buffers were sized from that length, so
        // a frame of another length cannot be processed.
        if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_frame)
            return AbortStep(L"SPECTRUM: the frame X changed its length since preparation");
        // C has two roles: for LOgarithmic it becomes an offset added to the levels, for Complex,
        // Power and LInear a factor on the frame. Without a number the neutral values 1 and 0
        // remain.
        double c = 1, offset = 0;
        const double cValue = NumberOrNaN(m_ppInputValues[2]);
        if (!std::isnan(cValue)) {
            if (m_type == SPEC_LOG || m_type == SPEC_REALIMAG)
                offset = cValue;
            else
                c = cValue > 0 ? cValue : 1e-12;
        }
        // Divides by the frame length N, not by the padded length L, since padding adds no signal.
        // In a plain Fourier sum, a sine of amplitude 1 with whole periods in N samples adds up to
        // N/2 in its bin; the factor 2/N brings that to 1, which is 0 dB.
        const double f = 2 * c / m_frame;
        // The scaled frame goes straight into the transform's input, zero-padded to L.
        const double* frame = x.GetVector(0);
        // The FFT reads its input from its own buffer, so scaling directly into it saves a copy.
        // That buffer needs zeros up to L, whereas the plain transform is told the frame length
        // and gets just N samples.
        double* scaled = m_fft ? m_fft->SampleBuffer() : m_scaled.data();
        // A factor of 1 leaves every sample as it is, bit for bit.
        ScalePadded(frame, m_frame, f, scaled, m_fft ? m_length : m_frame);
        // Whichever transform runs, this pointer ends up at L/2 + 1 packed pairs, with the real
        // part of bin k at 2k and the imaginary part at 2k + 1.
        const double* spectrum = m_spectrum.data();
        if (m_fft) {
            spectrum = m_fft->ForwardBuffer();
        } else {
            m_dft->ForwardPacked(scaled, m_frame, m_spectrum.data());
        }

        CSPData& y = *m_ppOutputValues[0];
        CSPData& p = *m_ppOutputValues[1];
        double* out = y.GetVector(0);
        const int bins = m_length / 2 + 1;
        // The packed layout is already the output format, so it is copied unchanged, and the
        // return comes before P is used.
        if (m_type == SPEC_COMPLEX) {
            std::copy(spectrum, spectrum + m_length + 2, out);
            return EStep::Done;
        }
        double* phase = p.GetVector(0);
        if (m_type == SPEC_REALIMAG) {
            for (int k = 0; k < bins; ++k) {
                out[k] = spectrum[2 * k];
                phase[k] = spectrum[2 * k + 1];
            }
            return EStep::Done;
        }
        if (m_type == SPEC_LOG && !m_phaseRead) {
            // Nothing reads the phases, so nothing masks them: the levels in one pass.
            PackedLevels(spectrum, bins, out, offset);
            return EStep::Done;
        }
        const double delay = NumberOrNaN(m_ppInputValues[4]);
        const double lower = NumberOrNaN(m_ppInputValues[5]);
        const double upper = NumberOrNaN(m_ppInputValues[6]);
        // Without a number the masked bins get the phase 0.
        const double maskValue
            = std::isnan(NumberOrNaN(m_ppInputValues[7])) ? 0 : NumberOrNaN(m_ppInputValues[7]);
        // NaN and negative numbers both leave the limit inactive. A limit of 0 is active but masks
        // nothing, because no power lies below it.
        const bool lowerActive = lower >= 0;
        // An upper limit below an active lower one is ignored; otherwise the two together would
        // mask each bin. With PMA1 0.5 and PMA2 0.2 only the 0.5 applies.
        const bool upperActive = upper >= 0 && (!lowerActive || upper >= lower);
        // Y holds powers from here until the conversion at the end, and the masking loop relies on
        // that. A null phase pointer is passed when P has no reader.
        PowerAndPhase(spectrum, bins, out, m_phaseRead ? phase : nullptr);
        if (m_phaseRead && (!std::isnan(delay) || lowerActive || upperActive)) {
            for (int k = 0; k < bins; ++k) {
                const double power = out[k];
                double angle = phase[k];
                // Bin k turns by 2 pi k PLO / L. With L 512, PLO 128 and k 1 that is pi/2: a phase
                // of 0 gives fmod(-2.5 pi, 2 pi) = -0.5 pi, and adding pi gives 0.5 pi. fmod keeps
                // the sign of its first argument, so taking off 2 pi beforehand keeps that
                // argument negative for delays of 0 or more, and the result lies above -pi and at
                // most at pi.
                if (!std::isnan(delay))
                    angle = std::fmod(angle - 2 * kPi - 2 * kPi * k * delay / m_length, 2 * kPi) + kPi;
                // The limits are magnitudes but Y holds powers, so the limits are squared: 0.1 is
                // compared as 0.01. A bin exactly at a limit keeps its phase. The mask comes after
                // the delay so that PMV is written as given and not rotated.
                if ((lowerActive && power < lower * lower) || (upperActive && power > upper * upper))
                    angle = maskValue;
                phase[k] = angle;
            }
        }
        // Power needs no conversion and passes both branches. LInear takes the root in place, with
        // a negative power treated as 0 so that no NaN can arise from it.
        if (m_type == SPEC_LINEAR) {
#pragma omp simd
            for (int k = 0; k < bins; ++k)
                out[k] = std::sqrt(out[k] < 0 ? 0.0 : out[k]);
        } else if (m_type == SPEC_LOG) {
            PowerToLevel(out, bins, offset);
        }
        return EStep::Done;
    }

private:
    int m_type = SPEC_LOG;
    int m_method = METHOD_FFT;
    bool m_phaseRead = true; // P has a reader
    int m_frame = 0; // N
    int m_length = 0; // L
    std::unique_ptr<CRealFFT> m_fft; // lengths of 8 and more
    std::unique_ptr<CPlainTransform> m_dft; // shorter lengths
    std::vector<double> m_scaled; // N, for the DFT (the FFT has its own)
    std::vector<double> m_spectrum; // L + 2, for the DFT
};

constexpr const wchar_t* kFftParInputs[] = { L"X", L"SR", nullptr };
constexpr const wchar_t* kFftParOutputs[] = { L"LFFT", L"DF", nullptr };

// Does all its work at set-up: both outputs depend only on the frame length and the sampling rate,
// so Step has nothing to compute.
class CSPAtomDSPFFTPAR final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kFftParInputs, kFftParOutputs, kStepHandOnly };

    bool SecondPass() override
    {
        int frame = 0;
        double rate = 0;
        if (!GetInput(1)->GetInt(frame) || frame < 2)
            return FailAt(L"bad first input (window length)", kDspSource, 1002);
        // The negated comparison also refuses NaN, which a plain test for rate <= 0 would let
        // through.
        if (!GetInput(2)->GetNumber(rate) || !(rate > 0))
            return FailAt(L"bad or missing sampling rate (second input)", kDspSource, 1006);
        const int length = NextPowerOfTwo(frame);
        // A frame of 400 at 16000 Hz gives a length of 512 and a bin width of 31.25 Hz. If the
        // length cannot be stored, the bin width is not written.
        return StoreNumber(*GetOutput(1)->WaitForConsumers(), length)
            && StoreNumber(*GetOutput(2)->WaitForConsumers(), rate / length);
    }
    void InvalidState() override
    {
        Fail(FormatW(L"internal error, m_Stat=%d", static_cast<int>(GetState())));
        FailAt(L"invalid state", kDspSource, 1015);
    }

    EStep Step(InputSpan, OutputSpan) override { return EStep::Done; }
};

constexpr const wchar_t* kCepstrumInputs[] = { L"X", L"N", L"I", L"C", nullptr };
constexpr const wchar_t* kCepstrumOutputs[] = { L"Y", nullptr };
constexpr int kCepstrumTable[] = { SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR };

// The count a lifter setting gives: below 0 none, below 1 that fraction of half, else itself.
int LifterCount(double value, int half)
{
    if (value < 0)
        return 0;
    // Values from 0 up to but not including 1 are a share of half, cut to a whole number: with
    // half 256, 0.1 gives 25 and 0.5 gives 128. The value 1 is already a count and means one
    // quefrency, not the whole half.
    if (value < 1)
        return static_cast<int>(value * half);
    return static_cast<int>(value);
}

// Works in one of two modes, chosen at set-up by whether N is given. Both take the inverse
// transform of X; without the lifter its first half is the result, with it a range of quefrencies
// is kept and transformed forward again into a smoothed spectrum.
class CSPAtomDSPCEPSTRUM final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kCepstrumInputs, kCepstrumOutputs, kStepAllPorts,
        DspSignature(kCepstrumTable, 1) };

    bool SecondPass() override
    {
        const int b = InputData(1)->GetLength();
        // For a power of two L the bin count b = L/2 + 1 lies above L/2 and not above L, so the
        // next power of two is L itself. The check then refuses other counts: 257 bins give 512
        // and 514 = 514, but 256 bins give 256 and 512 is not 258. With 3 bins the equation holds,
        // yet L is 4 and too short.
        m_length = std::max(2, NextPowerOfTwo(b));
        if (2 * b != m_length + 2 || m_length < 8)
            return FailAt(L"bad FFT length", kDspSource, 1402);
        const CSPData* n = InputData(2);
        // The mode is kept in a member because it also decides the length of Y; Step must follow
        // the same choice even though it reads the value of N anew.
        m_lifter = n && !n->IsEmpty();
        if (m_lifter) {
            if (n->GetType() != SPDATA_NUMBER)
                return FailAt(L"second input must be a number", kDspSource, 1410);
            const CSPData* i = InputData(3);
            if (i && !i->IsEmpty() && i->GetType() != SPDATA_NUMBER)
                return FailAt(L"third input must be a number", kDspSource, 1414);
            // The default is stored in the input itself, so Step reads it in the same way as a
            // supplied value.
            if (!i || i->IsEmpty())
                GetInput(3)->StoreNumber(0);
        }
        const CSPData* c = InputData(4);
        // The neutral value depends on the mode: C is a factor without the lifter, hence 1, and an
        // added offset with it, hence 0.
        if (!c || c->IsEmpty())
            GetInput(4)->StoreNumber(m_lifter ? 0 : 1);
        else if (c->GetType() != SPDATA_NUMBER)
            return FailAt(L"fourth input must be a number", kDspSource, 1422);
        // The cepstrum has L/2 quefrencies, while the smoothed spectrum has as many bins as X, L/2
        // + 1.
        const int outputs = m_lifter ? m_length / 2 + 1 : m_length / 2;
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(outputs, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kDspSource, 1426);
        m_fft = std::make_unique<CRealFFT>(m_length);
        if (!m_fft->IsUsable())
            return FailAt(L"short on storage", kDspSource, 1430);
        // Two more than L, so the same buffer can hold either L samples or L/2 + 1 packed complex
        // bins. Both transforms in Step run in place on it.
        m_work.assign(m_length + 2, 0.0);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        const CSPData& x = *m_ppInputValues[0];
        const int half = m_length / 2;
        // The loop below reads L/2 + 1 bins, so a vector of another length ends the step before
        // anything is read.
        if (x.GetType() != SPDATA_VECTOR || x.GetLength() != half + 1)
            return AbortStep(kShortInputText);
        const double* in = x.GetVector(0);
        for (int k = 0; k <= half; ++k) {
            m_work[2 * k] = in[k];
            // X is a real spectrum, so the imaginary parts are set to 0. They must be written at
            // each step, because the buffer still holds the results of the last one.
            m_work[2 * k + 1] = 0;
        }
        m_fft->Inverse(m_work.data(), m_work.data());
        CSPData& y = *m_ppOutputValues[0];
        double* out = y.GetVector(0);
        const double c = m_ppInputValues[3] ? m_ppInputValues[3]->GetNumber() : 0;
        if (!m_lifter) {
            // The inverse of a real half spectrum is symmetric, so the second half of the buffer
            // would repeat these values and is left out.
            for (int q = 0; q < half; ++q)
                out[q] = c * m_work[q];
            return EStep::Done;
        }
        const int e = LifterCount(m_ppInputValues[1]->GetNumber(), half);
        const int s = LifterCount(m_ppInputValues[2] ? m_ppInputValues[2]->GetNumber() : 0, half);
        // Returns before Y is written, so the output keeps the values of the step before, or the
        // zeros from set-up.
        if (s >= half - 1 || e <= 1)
            return EStep::Done;
        // First the number of quefrencies to keep, cut so that the range ends at half at the
        // latest: with half 256, I 250 and N 20 only 6 remain. Once s is added below, o is the
        // index just past the range, here 256.
        int o = s + e <= half ? e : half - s;
        if (s > 0) {
            std::fill(m_work.begin(), m_work.begin() + s, 0.0);
            std::fill(m_work.begin() + (m_length - s), m_work.begin() + m_length, 0.0);
            o += s;
        }
        // o is at most half, so the range cannot run backwards; at exactly half there is nothing
        // between its ends to clear.
        if (o < m_length - o)
            std::fill(m_work.begin() + o, m_work.begin() + (m_length - o), 0.0);
        // Overwrites the quefrencies with packed bins, of which the loop below takes the real
        // parts only. C is added after the transform, so it shifts all bins alike.
        m_fft->Forward(m_work.data());
        for (int k = 0; k <= half; ++k)
            out[k] = m_work[2 * k] + c;
        return EStep::Done;
    }

private:
    bool m_lifter = false;
    int m_length = 0; // L
    std::unique_ptr<CRealFFT> m_fft;
    std::vector<double> m_work; // L + 2
};

// Each entry ties a class and atom name to the function that makes its prototype, followed by the
// help text: the call, the ports and the errors. A change of a default or range in a SecondPass or
// Step above has to be repeated in these texts.
constexpr SAtomClass kSpectrumClasses[] = {
    { L"DSP", L"CEPSTRUM", &MakePrototype<CSPAtomDSPCEPSTRUM>,
        L"The real cepstrum of a half spectrum, or the spectrum smoothed by a lifter.",
        { L"CEPSTRUM X N I C",
            L"X: the half spectrum (a real one, such as levels), read each step; a vector of L/2 + 1 bins, L "
            L"a power of two of 8 or more\n"
            L"N: the lifter length in quefrencies, a number; left empty, no lifter; below 0 none, below 1 "
            L"that share of L/2, else the whole number\n"
            L"I=0: the first quefrency the lifter keeps, counted as N\n"
            L"C: without the lifter the factor of the cepstrum (default 1); with it the offset added to the "
            L"smoothed spectrum (default 0); read each step\n"
            L"Y: without the lifter, C times the inverse transform of X (divided by L), a vector of L/2 "
            L"quefrencies; with it, the spectrum of quefrencies I to I+N-1 (and their mirror) only, plus C, "
            L"a vector of L/2 + 1 bins, left as it was when I is L/2 - 1 or more or N is 1 or less",
            L"101: X not a vector of L/2 + 1 for a power of two L of 8 or more, or N, I or C given but "
            L"not a number" } },
    { L"DSP", L"SPECTRUM", &MakePrototype<CSPAtomDSPSPECTRUM>,
        L"The short-time spectrum of a frame by FFT or DFT: complex, power, magnitude or level, with the "
        L"phases.",
        { L"SPECTRUM X TYP C LFFT PLO PMA1 PMA2 PMV TRM",
            L"X: the frame, read each step; a vector of N samples, N fixed at set-up; it is multiplied by "
            L"2C/N and zero-padded to the transform length\n"
            L"TYP=LOgarithmic: what Y and P give, a keyword (or its beginning) or its number {Complex: Y the "
            L"packed spectrum, real and imaginary part of each bin, L + 2 values, P not written, 0; Power: "
            L"powers, 1; LInear: magnitudes, 2; LOgarithmic: levels 10 log10 of the power in dB, 3; "
            L"RealImag: Y the real and P the imaginary parts, 4}\n"
            L"C: read each step when it is a number; for LOgarithmic an offset in dB added to the levels "
            L"(default 0); for Complex, Power and LInear a scale of the frame, values not above 0 taken as "
            L"1e-12 (default 1); not used by RealImag\n"
            L"LFFT: as an input, the transform length in samples, not below N (default N), rounded up to a "
            L"power of two for FFT and to an even number for DFT; as an output, that length L, a number\n"
            L"PLO[samples]: a delay the phases are referred to, read each step when it is a number: the "
            L"phase of bin k becomes mod(phase - 2 pi - 2 pi k PLO / L, 2 pi) + pi\n"
            L"PMA1: a magnitude, read each step when it is a number of 0 or more: bins below it get the "
            L"phase PMV\n"
            L"PMA2: a magnitude, read each step when it is a number of 0 or more (and not below PMA1): bins "
            L"above it get the phase PMV\n"
            L"PMV[rad]=0: the phase of the bins masked by PMA1 and PMA2\n"
            L"TRM=FFT: the transform, a keyword or its number {DFT: a direct transform of an even length, 0; "
            L"FFT: a power-of-two length, 1}\n"
            L"Y: the spectrum of TYP; a vector of L/2 + 1 bins (L + 2 values for Complex)\n"
            L"P[rad]: the phases of the bins as the angle of each bin, -pi to pi, or the imaginary parts "
            L"for RealImag; a vector of L/2 + 1; computed only when P is connected",
            L"101: X not a vector, TRM or TYP not a known keyword, or LFFT below N" } },
    { L"DSP", L"FFTPAR", &MakePrototype<CSPAtomDSPFFTPAR>,
        L"The FFT length SPECTRUM takes for frames of X and its bin width.",
        { L"FFTPAR X SR",
            L"X: the frame, a vector (its length counts) or a number, the frame length, 2 or more; read at "
            L"set-up\n"
            L"SR[Hz]: the sampling rate, above 0\n"
            L"LFFT[samples]: the power of two not below the frame length, fixed at set-up; a number\n"
            L"DF[Hz]: the bin width SR / LFFT, fixed at set-up; a number",
            L"101: X below 2 or not a number or vector, or SR not above 0" } },
};

} // namespace

// As the array has static lifetime, the caller may keep the span.
std::span<const SAtomClass> SpectrumAtoms()
{
    return kSpectrumClasses;
}

} // namespace qor
