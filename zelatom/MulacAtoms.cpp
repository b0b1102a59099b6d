// The MULAC atoms: short-time spectra whose phases refer to one common time origin, so that
// spectra can be edited between analysis and synthesis.
//
//   MULACGA      SIG, L, D, WFUNC, WTYPE -> A, P           a mono WAVE item, one frame a step
//   MULACGS      A, P, SIG, L, D, WFUNC, WTYPE, POFS       back into a WAVE item, one hop a step
//   MULACRTA     L, D, WFUNC, WTYPE, X1, X2, ATYPE -> A1, P1, A2, P2, LT, POS, DP
//                one or two channels arriving as vectors of D samples
//   MULACRTS     L, D, WFUNC, WTYPE, A1, P1, A2, P2, ATYPE -> Y1, Y2, ON, LT, POS, DP
//                one or two channels back into vectors of D samples
//   MULACRTALOG  L, D, WFUNC, WTYPE, X1 .. X4, REF, AVR -> A1 .. A4, Y1 .. Y4
//                level spectra in dB of up to four channels, optionally averaged
//
// Frames: a window of L, a hop D, a transform of N = the power of two not below L (N/2 + 1
// bins). The running position starts at -L and grows by D a step; synthesis atoms output their
// first hop in the step where it reaches 0.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/spectra/PhaseAngle.h"
#include "dsp/spectra/SineCosine.h"
#include "dsp/spectra/SpectrumKernels.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"
#include "zelatom/MathAtom.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kMulacSource = L"mulacAnaSyn";
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The texts of the frame settings, which differ a little from atom to atom.
struct SFrameTexts {
    int minimumHop;
    const wchar_t* hop;
    const wchar_t* windowFunction;
    const wchar_t* windowType;
    int line; // of the first; the others follow
};

constexpr SFrameTexts kAnalysisTexts { 1,
    L"input D is not a number not less than one and not higher than input L",
    L"bad value for input WFUNC - see documentation", L"bad value for input WTYPE - see documentation", 120 };
constexpr SFrameTexts kSynthesisTexts { 1,
    L"input D must be a number not less than one, but not higher than input L",
    L"bad value for input WFUNC - check documentation", L"bad value for input WTYPE - check documentation",
    420 };
constexpr SFrameTexts kRealTimeTexts { 4,
    L"input D must be a number not lower than four, but, at the same time, not higher than input L",
    L"bad value for input WFUNC - check documentation", L"bad value for input WTYPE - check documentation",
    720 };
constexpr SFrameTexts kLevelTexts { 4,
    L"input D must be a number not lower than four, but, on the other hand, not higher than input L",
    L"bad value for input WFUNC", L"bad value for input WTYPE", 1320 };

// The frame arithmetic the five atoms share.
class CSPAtomFLTMULAC : public CSPAtomFLT {
public:
    CSPAtomFLTMULAC()
        : CSPAtomFLT(kMulacSource)
    {
    }

protected:
    // Reads L, D, WFUNC and WTYPE from the inputs first .. first + 3; false (reported) at the
    // first failure.
    bool ReadFrameSettings(int first, const SFrameTexts& texts)
    {
        if (!GetInput(first)->GetIntParam(m_len, 512) || m_len < 16)
            return Fail(L"input L is not a number, or it is under age", texts.line);
        if (!GetInput(first + 1)->GetIntParam(m_hop, m_len / 4) || m_hop < texts.minimumHop || m_hop > m_len)
            return Fail(texts.hop, texts.line + 1);
        if (!GetInput(first + 2)->GetKeywordParam(m_windowType, GetWindowKeywords().data(), WINDOW_HANNING))
            return Fail(texts.windowFunction, texts.line + 2);
        int norm = 0;
        if (!GetInput(first + 3)->GetBoolParam(norm, 0))
            return Fail(texts.windowType, texts.line + 3);
        m_windowNorm = norm != 0;
        // The frames of L, their transform of the next power of two and the spectra: a few
        // frames' worth, asked for whole; a transform length no int holds cannot be had.
        if (m_len > (1 << 30))
            throw std::bad_alloc();
        m_fftLen = NextPowerOfTwo(m_len);
        RequireStorage(static_cast<std::uint64_t>(m_fftLen), 8 * sizeof(double));
        return true;
    }

    int Bins() const { return m_fftLen / 2 + 1; }

    // Reports "failed to create output NAME" and the tail with output i's name; false.
    bool FailOutput(int i, const wchar_t* tail, int line)
    {
        const std::wstring text = std::wstring(L"failed to create output ") + GetOutputName(i) + tail;
        return Fail(text.c_str(), line);
    }

    // The window of an analysis (sum 2, or with WTYPE the squares overlap-adding to 1) or of
    // a synthesis (its product with the analysis window overlap-adds to 1), for the transform
    // m_fft (made before): with its scale (and the inverse transform's 1/N) taken in, so that
    // a step multiplies once.
    void MakeAnalysisWindow()
    {
        m_window.assign(m_len, 0.0);
        MakeFrameWindow(m_window, m_windowType, !m_windowNorm, m_windowNorm ? m_hop : 0, true);
        ScaleWindow(m_fft->GetScale());
    }
    void MakeSynthesisWindow()
    {
        m_window.assign(m_len, 0.0);
        MakeFrameWindow(m_window, m_windowType, !m_windowNorm, m_hop, m_windowNorm);
        ScaleWindow(m_fft->GetScale() / m_fftLen);
    }

    // The spectrum of signal x window, zero-padded to N (scaled as the transform says), built
    // and transformed in the transform's own storage: its N + 2 doubles.
    const double* Analyse(const double* signal)
    {
        double* frame = m_fft->SampleBuffer();
        WindowFrame(signal, m_window.data(), m_len, frame);
        std::fill(frame + m_len, frame + m_fftLen, 0.0);
        return m_fft->ForwardBuffer();
    }

    // row += the windowed inverse transform (scaled as the transform says, over L values) of
    // a magnitude and a phase spectrum with the phase a_k = P[k] + offset + k delta, where
    // delta = 2 pi t / N (cosine and sine take it unreduced: their period does the modulo);
    // the last hop places of row take the sums without reading what was there.
    // With out, the first hop values of row, complete with this frame, go there narrowed
    // instead (row keeps what they were before).
    void Synthesise(const double* magnitude, const double* phase, long long t, double offset, double* row,
        float* out = nullptr)
    {
        PolarToBins(
            magnitude, phase, offset, PositiveModulo(t, m_fftLen), m_fftLen, m_fft->SpectrumBuffer(), Bins());
        if (out)
            AddWindowedOut(m_fft->InverseBuffer(), m_window.data(), m_len, m_hop, m_hop, row, out);
        else
            AddWindowed(m_fft->InverseBuffer(), m_window.data(), m_len, m_hop, row);
    }

    void ScaleWindow(double scale)
    {
        for (double& w : m_window)
            w *= scale;
    }

    int m_len = 512; // L
    int m_hop = 128; // D
    int m_fftLen = 512; // N
    int m_windowType = WINDOW_HANNING;
    bool m_windowNorm = false; // WTYPE
    long long m_pos = 0;
    std::vector<double> m_signal; // channels x L, the real-time atoms
    std::vector<double> m_window; // L
    std::unique_ptr<CRealFFT> m_fft;
};

// ---- MULACGA -------------------------------------------------------------------------------

constexpr const wchar_t* kGaInputs[] = { L"SIG", L"L", L"D", L"WFUNC", L"WTYPE", nullptr };
constexpr const wchar_t* kGaOutputs[] = { L"A", L"P", nullptr };

class CSPAtomFLTMULACGA final : public CSPAtomFLTMULAC {
public:
    static constexpr SAtomPorts kPorts { kGaInputs, kGaOutputs };

    bool FirstPass() override
    {
        switch (m_wave.Bind(GetOwner(), InputData(1), false)) {
        case WAVE_NOT_TEXT:
            return Fail(L"input SIG is not a string and, consequently, does not denote a wave item", 103);
        case WAVE_NO_ITEM:
            return Fail(L"input SIG does not denote an existing wave item", 107);
        case WAVE_BAD_STREAM:
            return Fail(L"input SIG is not a valid wave stream, and/or it is not mono", 111);
        case WAVE_NO_ACCESS:
            return Fail(L"input stream SIG is not readable and/or not of FLOAT type", 115);
        case WAVE_BOUND:
            break;
        }
        if (!ReadFrameSettings(2, kAnalysisTexts))
            return false;
        if (!MakeVectorOutput(1, Bins()))
            return Fail(L"failed to create output A (short on storage?)", 130);
        if (!MakeVectorOutput(2, Bins()))
            return Fail(L"failed to create output P (short on storage?)", 133);
        return true;
    }

    bool SecondPass() override
    {
        m_fft = std::make_unique<CRealFFT>(m_fftLen, 1.0 / m_len);
        if (!m_fft->IsUsable())
            return Fail(L"failed to create working buffer (short on storage?)", 140);
        MakeAnalysisWindow();
        m_avail = m_len;
        m_pos = -m_len;
        if (!m_frame.Reset(m_len, m_hop) || !m_wave.Reserve(m_hop)
            || !m_wave.ReadAhead(std::max(kWaveReadAheadFrames, m_hop)))
            return Fail(L"failed to create buffer (short on storage?)", 146);
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 199); }

    EStep Step(InputSpan, OutputSpan) override
    {
        m_pos += m_hop;
        m_frame.Advance(false);
        double* signal = m_frame.Values();
        const int read = m_avail == m_len ? m_wave.Read(signal + (m_len - m_hop), m_hop) : 0;
        std::fill(signal + (m_len - m_hop) + std::max(read, 0), signal + m_len, 0.0);
        m_avail += std::max(read, 0);
        m_avail -= m_hop;
        if (m_avail > 0 && m_avail < m_len)
            std::fill(signal + m_avail, signal + m_len, 0.0);
        if (m_avail <= 0) {
            RequestUnitStop();
            return EStep::Done;
        }
        const double* spectrum = Analyse(signal);
        double* a = m_ppOutputValues[0]->GetVector(0);
        double* p = m_ppOutputValues[1]->GetVector(0);
        // P[k] is the angle of bin k less k h, plus pi, in [-pi, pi); -pi for a silent bin.
        // The angles k h first (a recurrence), into P; then the bins in a branch-free pass.
        BinsToMagnitudesAndPhases(
            spectrum, a, p, Bins(), PositiveModulo(m_pos + m_len - m_hop, m_fftLen), m_fftLen);
        return EStep::Done;
    }

private:
    CWaveItemStream m_wave;
    CSlidingFrame m_frame; // the L samples of the signal
    int m_avail = 0; // samples of the sound still in the frame
};

// ---- MULACGS -------------------------------------------------------------------------------

constexpr const wchar_t* kGsInputs[]
    = { L"A", L"P", L"SIG", L"L", L"D", L"WFUNC", L"WTYPE", L"POFS", nullptr };
constexpr const wchar_t* kNoPorts[] = { nullptr };

class CSPAtomFLTMULACGS final : public CSPAtomFLTMULAC {
public:
    static constexpr SAtomPorts kPorts { kGsInputs, kNoPorts, kStepInputsOnly };

    bool SecondPass() override
    {
        switch (m_wave.Bind(GetOwner(), InputData(3), true)) {
        case WAVE_NOT_TEXT:
            return Fail(L"input SIG is not a string and, consequently, does not denote a wave item", 403);
        case WAVE_NO_ITEM:
            return Fail(L"input SIG does not denote an existing wave item", 407);
        case WAVE_BAD_STREAM:
            return Fail(L"input SIG is not a valid input stream, or it is not mono", 411);
        case WAVE_NO_ACCESS:
            return Fail(L"input stream SIG is not writable and/or not of FLOAT type", 415);
        case WAVE_BOUND:
            break;
        }
        if (!ReadFrameSettings(4, kSynthesisTexts))
            return false;
        if (!VectorInput(1, Bins()))
            return FailFmt(L"input A must be a vector of length %d", Bins());
        if (!VectorInput(2, Bins()))
            return FailFmt(L"input P must be a vector of length %d", Bins());
        int offset = 0;
        if (!GetInput(8)->GetIntParam(offset, 0))
            return Fail(L"input POFS must be a number", 431);
        m_posOffset = offset;
        m_fft = std::make_unique<CRealFFT>(m_fftLen, static_cast<double>(m_len));
        if (!m_fft->IsUsable())
            return Fail(L"failed to create working buffer (short on storage?)", 436);
        MakeSynthesisWindow();
        m_pos = -m_len;
        if (!m_frame.Reset(m_len, m_hop) || !m_wave.Reserve(m_hop))
            return Fail(L"failed to create buffer (short on storage?)", 442);
        m_lengthText[0] = L"input A must be a vector of length " + std::to_wstring(Bins());
        m_lengthText[1] = L"input P must be a vector of length " + std::to_wstring(Bins());
        m_wave.HoldWrites();
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 499); }

    bool Stop() override { return StopWriting(m_wave, 450); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const double* a = StepVector(m_ppInputValues[0], Bins());
        const double* p = StepVector(m_ppInputValues[1], Bins());
        if (!a || !p)
            return AbortStep(m_lengthText[a ? 1 : 0]);
        m_pos += m_hop;
        // From position 0 on, the frame's first hop, complete with this step's frame, goes
        // straight into the stream's buffer.
        const bool out = m_pos >= 0;
        Synthesise(a, p, m_posOffset + m_pos + m_len - m_hop, kPi, m_frame.Values(),
            out ? m_wave.Frame(0) : nullptr);
        if (out && m_wave.WriteBuffer(m_hop) <= 0)
            RequestUnitStop();
        m_frame.Advance(false); // the next synthesis writes the new hop
        return EStep::Done;
    }

private:
    CWaveItemStream m_wave;
    CSlidingFrame m_frame; // the overlap-add of the last L samples
    long long m_posOffset = 0; // POFS
    std::wstring m_lengthText[2]; // A, P
};

// ---- MULACRTA ------------------------------------------------------------------------------

constexpr const wchar_t* kRtaInputs[] = { L"L", L"D", L"WFUNC", L"WTYPE", L"X1", L"X2", L"ATYPE", nullptr };
constexpr const wchar_t* kRtaOutputs[] = { L"A1", L"P1", L"A2", L"P2", L"LT", L"POS", L"DP", nullptr };

class CSPAtomFLTMULACRTA final : public CSPAtomFLTMULAC {
public:
    static constexpr SAtomPorts kPorts { kRtaInputs, kRtaOutputs };

    bool FirstPass() override
    {
        if (!ReadFrameSettings(1, kRealTimeTexts))
            return false;
        int power = 0;
        if (!GetInput(7)->GetBoolParam(power, 0))
            return Fail(L"bad value for input ATYPE - check documentation", 726);
        m_spectrumType = power != 0;
        for (int i = 1; i <= 4; ++i)
            if (!MakeVectorOutput(i, Bins()))
                return FailOutput(i, L" (short on storage?)", 730 + i);
        if (!MakeNumberOutput(5, m_fftLen) || !MakeNumberOutput(6, -m_len) || !MakeNumberOutput(7, 0))
            return Fail(L"failed to create outputs (short on storage?)", 740);
        return true;
    }

    bool SecondPass() override
    {
        if (!VectorInput(5, m_hop))
            return FailFmt(L"input X1 must be a vector of length %d", m_hop);
        m_channels = VectorInput(6, m_hop) ? 2 : 1;
        m_signal.assign(static_cast<std::size_t>(m_channels) * m_len, 0.0);
        m_pos = -m_len;
        m_fft = std::make_unique<CRealFFT>(m_fftLen);
        if (!m_fft->IsUsable())
            return Fail(L"failed to create signal (short on storage?)", 760);
        MakeAnalysisWindow();
        m_lengthText[0] = L"input X1 must be a vector of length " + std::to_wstring(m_hop);
        m_lengthText[1] = L"input X2 must be a vector of length " + std::to_wstring(m_hop);
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 799); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const double* x[2] = { StepVector(m_ppInputValues[4], m_hop),
            m_channels == 2 ? StepVector(m_ppInputValues[5], m_hop) : nullptr };
        for (int c = 0; c < m_channels; ++c)
            if (!x[c])
                return AbortStep(m_lengthText[c]);
        m_pos += m_hop;
        const int step = PositiveModulo(m_pos, m_fftLen); // bin k turns by 2 pi k step / N
        m_ppOutputValues[5]->UpdateNumber(static_cast<double>(m_pos));
        m_ppOutputValues[6]->UpdateNumber(kTwoPi * static_cast<double>(m_pos) / m_fftLen);
        for (int c = 0; c < m_channels; ++c) {
            const std::span<double> row(m_signal.data() + static_cast<std::size_t>(c) * m_len, m_len);
            ShiftDown(row, m_hop);
            std::copy(x[c], x[c] + m_hop, row.end() - m_hop);
            const double* work = Analyse(row.data());
            double* a = m_ppOutputValues[2 * c]->GetVector(0);
            double* p = m_ppOutputValues[2 * c + 1]->GetVector(0);
            // P[k] is the angle of bin k less its turn in [0, 2 pi); 0 for a silent bin.
            for (int k = 0; k < Bins(); ++k) {
                const double re = work[2 * k], im = work[2 * k + 1];
                double w = re * re + im * im;
                double phase = 0;
                const double kd = BinAngle(k, step, m_fftLen);
                if (w > kSilentPower) {
                    phase = PhaseAngle(im, re) - kd; // in (-3 pi, pi]
                    while (phase < 0)
                        phase += kTwoPi;
                } else {
                    w = 0;
                }
                p[k] = phase;
                a[k] = m_spectrumType ? w : std::sqrt(w);
            }
        }
        return EStep::Done;
    }

private:
    int m_channels = 1;
    bool m_spectrumType = false; // ATYPE: power instead of magnitude
    std::wstring m_lengthText[2];
};

// ---- MULACRTS ------------------------------------------------------------------------------

constexpr const wchar_t* kRtsInputs[]
    = { L"L", L"D", L"WFUNC", L"WTYPE", L"A1", L"P1", L"A2", L"P2", L"ATYPE", nullptr };
constexpr const wchar_t* kRtsOutputs[] = { L"Y1", L"Y2", L"ON", L"LT", L"POS", L"DP", nullptr };

class CSPAtomFLTMULACRTS final : public CSPAtomFLTMULAC {
public:
    static constexpr SAtomPorts kPorts { kRtsInputs, kRtsOutputs };

    bool FirstPass() override
    {
        if (!ReadFrameSettings(1, kRealTimeTexts))
            return false;
        int power = 0;
        if (!GetInput(9)->GetBoolParam(power, 0))
            return Fail(L"bad value for input ATYPE", 1026);
        m_spectrumType = power != 0;
        for (int i = 1; i <= 2; ++i)
            if (!MakeVectorOutput(i, m_hop))
                return FailOutput(i, L" - short on storage?", 1030 + i);
        if (!MakeNumberOutput(3, 0) || !MakeNumberOutput(4, m_fftLen) || !MakeNumberOutput(5, -m_len)
            || !MakeNumberOutput(6, 0))
            return Fail(L"failed to create outputs (short on storage?)", 1040);
        return true;
    }

    bool SecondPass() override
    {
        if (!VectorInput(5, Bins()))
            return FailFmt(L"input A1 must be a vector of length %d", Bins());
        if (!VectorInput(6, Bins()))
            return FailFmt(L"input P1 must be a vector of length %d", Bins());
        m_channels = 1;
        if (VectorInput(7, Bins())) {
            if (!VectorInput(8, Bins()))
                return FailFmt(L"input P2 must be a vector of length %d", Bins());
            m_channels = 2;
        }
        m_signal.assign(static_cast<std::size_t>(m_channels) * m_len, 0.0);
        m_magnitude.assign(Bins(), 0.0);
        m_pos = -m_len;
        m_fft = std::make_unique<CRealFFT>(m_fftLen);
        if (!m_fft->IsUsable())
            return Fail(L"failed to create signal (short on storage?)", 1060);
        MakeSynthesisWindow();
        for (int i = 0; i < 4; ++i)
            m_lengthText[i] = std::wstring(L"input ") + GetInputName(5 + i) + L" must be a vector of length "
                + std::to_wstring(Bins());
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 1099); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const double* a[2]
            = { StepVector(m_ppInputValues[4], Bins()), StepVector(m_ppInputValues[6], Bins()) };
        const double* p[2]
            = { StepVector(m_ppInputValues[5], Bins()), StepVector(m_ppInputValues[7], Bins()) };
        for (int c = 0; c < m_channels; ++c)
            if (!a[c] || !p[c])
                return AbortStep(m_lengthText[2 * c + (a[c] ? 1 : 0)]);
        m_pos += m_hop;
        if (m_pos >= 0)
            m_ppOutputValues[2]->UpdateNumber(1);
        m_ppOutputValues[4]->UpdateNumber(static_cast<double>(m_pos));
        m_ppOutputValues[5]->UpdateNumber(kTwoPi * static_cast<double>(m_pos) / m_fftLen);
        for (int c = 0; c < m_channels; ++c) {
            const double* magnitude = a[c];
            // Powers become magnitudes here, never in the producer's vector: others read it too.
            if (m_spectrumType) {
                for (int k = 0; k < Bins(); ++k)
                    m_magnitude[k] = std::sqrt(std::max(a[c][k], 0.0));
                magnitude = m_magnitude.data();
            }
            const std::span<double> row(m_signal.data() + static_cast<std::size_t>(c) * m_len, m_len);
            Synthesise(magnitude, p[c], m_pos, 0, row.data());
            double* y = m_ppOutputValues[c]->GetVector(0);
            if (m_pos < 0)
                std::fill(y, y + m_hop, 0.0);
            else
                std::copy(row.begin(), row.begin() + m_hop, y);
            ShiftDown(row, m_hop);
        }
        return EStep::Done;
    }

private:
    int m_channels = 1;
    bool m_spectrumType = false; // ATYPE: powers instead of magnitudes
    std::vector<double> m_magnitude; // N/2 + 1, the magnitudes of powers
    std::wstring m_lengthText[4]; // A1, P1, A2, P2
};

// ---- MULACRTALOG ---------------------------------------------------------------------------

constexpr const wchar_t* kLogInputs[]
    = { L"L", L"D", L"WFUNC", L"WTYPE", L"X1", L"X2", L"X3", L"X4", L"REF", L"AVR", nullptr };
constexpr const wchar_t* kLogOutputs[] = { L"A1", L"A2", L"A3", L"A4", L"Y1", L"Y2", L"Y3", L"Y4", nullptr };
constexpr int kLogChannels = 4;
constexpr int kFirstX = 5; // input number of X1
constexpr int kAvrInput = 10;

class CSPAtomFLTMULACRTALOG final : public CSPAtomFLTMULAC {
public:
    static constexpr SAtomPorts kPorts { kLogInputs, kLogOutputs };

    bool FirstPass() override
    {
        if (!ReadFrameSettings(1, kLevelTexts))
            return false;
        double ref = 1;
        if (!GetInput(9)->GetNumberParam(ref, 1) || !(ref > 0))
            return Fail(L"input REF must be a number higher than zero", 1326);
        m_refInv = 1 / ref;
        for (int i = 1; i <= kLogChannels; ++i)
            if (!MakeVectorOutput(i, Bins()) || !MakeVectorOutput(kLogChannels + i, m_len))
                return FailOutput(i, L" (short on storage?)", 1330 + i);
        return true;
    }

    bool SecondPass() override
    {
        const CSPData* avr = InputData(kAvrInput);
        m_avrInput = avr && avr->GetType() == SPDATA_NUMBER ? kAvrInput - 1 : -1;
        int vectors = 0;
        for (int i = 0; i < kLogChannels; ++i) {
            const CSPData* x = InputData(kFirstX + i);
            if (!x || x->GetType() != SPDATA_VECTOR)
                continue;
            if (x->GetLength() != m_hop)
                return FailFmt(L"length of input %d is %d instead of %d as specified by input D",
                    kFirstX - 1 + i, x->GetLength(), m_hop);
            ++vectors;
        }
        if (vectors == 0)
            return FailFmt(L"none of the inputs %d to %d are vectors", kFirstX - 1, kFirstX + 2);
        m_spectrum.assign(Bins(), 0.0);
        m_pos = -m_len;
        m_fft = std::make_unique<CRealFFT>(m_fftLen);
        if (!m_fft->IsUsable())
            return Fail(L"failed to create spectrum buffer (short on storage?)", 1370);
        MakeAnalysisWindow();
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 1399); }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        double c = 0;
        if (m_avrInput >= 0) {
            const CSPData* avr = in[m_avrInput];
            const double a = avr && avr->GetType() == SPDATA_NUMBER ? avr->GetNumber() : 0;
            if (a > 0 && a < 1)
                c = std::sqrt(a);
        }
        for (int i = 0; i < kLogChannels; ++i) {
            const CSPData* x = in[kFirstX - 1 + i];
            if (!x || x->GetType() != SPDATA_VECTOR)
                continue;
            const double* samples = StepVector(x, m_hop);
            if (!samples)
                return AbortStep(FormatW(L"length of input %d is %d instead of %d as specified by input D",
                    kFirstX - 1 + i, x->GetLength(), m_hop));
            const std::span<double> row(out[kLogChannels + i]->GetVector(0), m_len);
            ShiftDown(row, m_hop);
            std::copy(samples, samples + m_hop, row.end() - m_hop);
            const double* work = Analyse(row.data());
            constexpr double kDecibels = 20 / std::numbers::ln10;
            for (int k = 0; k < Bins(); ++k) {
                const double s = std::hypot(work[2 * k], work[2 * k + 1]) * m_refInv;
                m_spectrum[k] = kDecibels * std::log(std::max(s, DBL_MIN));
            }
            double* a = out[i]->GetVector(0);
            for (int k = 0; k < Bins(); ++k)
                a[k] = c > 0 ? c * a[k] + (1 - c) * m_spectrum[k] : m_spectrum[k];
        }
        return EStep::Done;
    }

private:
    double m_refInv = 1; // 1 / REF
    int m_avrInput = -1; // index of AVR among the step's values, -1 when it holds no number
    std::vector<double> m_spectrum; // N/2 + 1 levels
};

// clang-format off
// The lines shared by the MULAC atoms.
#define QOR_MULAC_LENGTH_LINE                                                                            \
    L"L[samples]=512: the frame length, 16 or more; the transform length N is the power of two not "     \
    L"below L\n"

#define QOR_MULAC_HOP_1_LINE                                                                             \
    L"D[samples]=L/4: the hop, 1 to L\n"

#define QOR_MULAC_HOP_4_LINE                                                                             \
    L"D[samples]=L/4: the hop, 4 to L\n"

#define QOR_MULAC_WINDOW_LINE                                                                            \
    L"WFUNC=Hanning: the window, a keyword (or its beginning) or its number {Rectangle: 0; Hanning: "    \
    L"1; Hamming: 2; Blackman: 3; Kaiser: 4; Bartlett: 5; TapRectangle: 6; NutTall: 7; FlatTop: 8; "     \
    L"Gaussian: 9}\n"

#define QOR_MULAC_SCALING_LINE                                                                           \
    L"WTYPE=No: the scaling of the window {No: it sums to 2; Yes: its squares overlap-add to 1 at "      \
    L"hop D}\n"

#define QOR_MULAC_SYNTHESIS_WINDOW_LINES                                                                 \
    L"WFUNC=Hanning: the window, as in the analysis, a keyword (or its beginning) or its number "        \
    L"{Rectangle: 0; Hanning: 1; Hamming: 2; Blackman: 3; Kaiser: 4; Bartlett: 5; TapRectangle: 6; "     \
    L"NutTall: 7; FlatTop: 8; Gaussian: 9}\n"                                                            \
    L"WTYPE=No: the scaling of the window, as in the analysis {No: analysis window summing to 2; "       \
    L"Yes: square-root windows}\n"

#define QOR_MULAC_TRANSFORM_LINE                                                                         \
    L"LT[samples]: the transform length N; a number\n"

// Without its line feed.
#define QOR_MULAC_PHASE_STEP_LINE                                                                        \
    L"DP[rad]: 2 pi POS / N; a number"

constexpr SAtomClass kMulacClasses[] = {
    { L"FLT", L"MULACGA", &MakePrototype<CSPAtomFLTMULACGA>,
        L"Short-time spectra (amplitudes and phases to one time origin) of a mono WAVE item, one frame per "
        L"step.",
        { L"MULACGA SIG L D WFUNC WTYPE",
            L"SIG: the name of a mono WAVE item with a readable FLOAT stream, read D samples a step\n"
            QOR_MULAC_LENGTH_LINE
            QOR_MULAC_HOP_1_LINE
            QOR_MULAC_WINDOW_LINE
            L"WTYPE=No: the scaling of the window {No: it sums to 2; Yes: its squares overlap-add to 1 at "
            L"hop D, for a resynthesis with WTYPE Yes}\n"
            L"A: the magnitude spectrum of the frame, a vector of N/2 + 1 bins; the frame of step k (from 1) "
            L"ends with sample k D of the sound (zeros before its start and after its end); the unit stops "
            L"once the last sample has left the frame\n"
            L"P[rad]: the phases of the bins referred to one common time origin, a vector of N/2 + 1 values "
            L"in [-pi, pi); -pi for a silent bin",
            L"101: SIG names no mono WAVE item with a readable FLOAT stream, L below 16, D not in 1 to "
            L"L, or WFUNC or WTYPE not a known value" } },
    { L"FLT", L"MULACGS", &MakePrototype<CSPAtomFLTMULACGS>,
        L"Such spectra back into a WAVE item, one hop per step.",
        { L"MULACGS A P SIG L D WFUNC WTYPE POFS",
            L"A: the magnitude spectrum, read each step; a vector of N/2 + 1 bins (N the power of two not "
            L"below L)\n"
            L"P[rad]: the phases referred to the common time origin, as MULACGA gives them, read each step; "
            L"a vector of N/2 + 1 values\n"
            L"SIG: the name of a mono WAVE item with a writable FLOAT stream; each step from the one whose "
            L"frame reaches the time origin on overlap-adds the frame and writes D samples; the unit stops "
            L"when writing fails\n"
            L"L[samples]=512: the frame length, 16 or more\n"
            QOR_MULAC_HOP_1_LINE
            QOR_MULAC_SYNTHESIS_WINDOW_LINES
            L"POFS[samples]=0: an offset added to the time position the phases refer to",
            L"101: SIG names no mono WAVE item with a writable FLOAT stream, L below 16, D not in 1 to "
            L"L, WFUNC or WTYPE not a known value, A or P not a vector of N/2 + 1, or POFS not a number" } },
    { L"FLT", L"MULACRTA", &MakePrototype<CSPAtomFLTMULACRTA>,
        L"Short-time spectra to one time origin of one or two channels arriving as vectors.",
        { L"MULACRTA L D WFUNC WTYPE X1 X2 ATYPE",
            QOR_MULAC_LENGTH_LINE
            QOR_MULAC_HOP_4_LINE
            QOR_MULAC_WINDOW_LINE
            QOR_MULAC_SCALING_LINE
            L"X1: the first channel, read each step; a vector of D new samples\n"
            L"X2: the second channel, a vector of D samples, or left empty (anything else) for one channel\n"
            L"ATYPE=No: what A1 and A2 give {No: magnitudes; Yes: powers}\n"
            L"A1: the spectrum of channel 1 over the last L samples, a vector of N/2 + 1 bins\n"
            L"P1[rad]: the phases of channel 1 referred to the common time origin, a vector of N/2 + 1 "
            L"values in [0, 2 pi); 0 for a silent bin\n"
            L"A2: as A1 for channel 2 (zeros for one channel)\n"
            L"P2[rad]: as P1 for channel 2 (zeros for one channel)\n"
            QOR_MULAC_TRANSFORM_LINE
            L"POS[samples]: the position of the first sample of the frame, k D - L in step k (from 1), -L "
            L"before the first step; a number\n"
            QOR_MULAC_PHASE_STEP_LINE,
            L"101: L below 16, D not in 4 to L, WFUNC, WTYPE or ATYPE not a known value, or X1 not a "
            L"vector of D" } },
    { L"FLT", L"MULACRTS", &MakePrototype<CSPAtomFLTMULACRTS>,
        L"Such spectra of one or two channels back into vectors of samples.",
        { L"MULACRTS L D WFUNC WTYPE A1 P1 A2 P2 ATYPE",
            QOR_MULAC_LENGTH_LINE
            QOR_MULAC_HOP_4_LINE
            QOR_MULAC_SYNTHESIS_WINDOW_LINES
            L"A1: the spectrum of channel 1, read each step; a vector of N/2 + 1 bins\n"
            L"P1[rad]: the phases of channel 1 referred to the common time origin, read each step; a vector "
            L"of N/2 + 1 values\n"
            L"A2: the spectrum of channel 2, a vector of N/2 + 1, or left empty for one channel\n"
            L"P2[rad]: the phases of channel 2, a vector of N/2 + 1 when A2 is given\n"
            L"ATYPE=No: what A1 and A2 hold {No: magnitudes; Yes: powers}\n"
            L"Y1: D samples of channel 1 completed by the overlap-add; a vector of D, zeros while POS is "
            L"below 0\n"
            L"Y2: as Y1 for channel 2 (zeros for one channel)\n"
            L"ON: 0 until POS reaches 0, then 1; a number\n"
            QOR_MULAC_TRANSFORM_LINE
            L"POS[samples]: the time position of the frame, k D - L in step k (from 1); a number\n"
            QOR_MULAC_PHASE_STEP_LINE,
            L"101: L below 16, D not in 4 to L, WFUNC, WTYPE or ATYPE not a known value, A1 or P1 not a "
            L"vector of N/2 + 1, or A2 given without such a P2" } },
    { L"FLT", L"MULACRTALOG", &MakePrototype<CSPAtomFLTMULACRTALOG>,
        L"Level spectra in dB of up to four channels, optionally averaged.",
        { L"MULACRTALOG L D WFUNC WTYPE X1 X2 X3 X4 REF AVR",
            QOR_MULAC_LENGTH_LINE
            QOR_MULAC_HOP_4_LINE
            QOR_MULAC_WINDOW_LINE
            QOR_MULAC_SCALING_LINE
            L"X1: channel 1, read each step; a vector of D new samples, or not a vector for no channel\n"
            L"X2: channel 2, as X1\n"
            L"X3: channel 3, as X1\n"
            L"X4: channel 4, as X1; at least one of X1 to X4 must be a vector\n"
            L"REF=1: the magnitude of 0 dB, above 0\n"
            L"AVR: the smoothing, read each step when it was a number at set-up; a value a between 0 and 1 "
            L"gives A = c A + (1 - c) level with c the square root of a; other values no smoothing\n"
            L"A1[dB]: the level spectrum of channel 1 re REF over its last L samples, a vector of N/2 + 1 "
            L"bins (zeros without the channel)\n"
            L"A2[dB]: as A1 for channel 2\n"
            L"A3[dB]: as A1 for channel 3\n"
            L"A4[dB]: as A1 for channel 4\n"
            L"Y1: the last L samples of channel 1, the frame analysed; a vector of L\n"
            L"Y2: as Y1 for channel 2\n"
            L"Y3: as Y1 for channel 3\n"
            L"Y4: as Y1 for channel 4",
            L"101: L below 16, D not in 4 to L, WFUNC or WTYPE not a known value, REF not above 0, an X "
            L"vector not of length D, or no X a vector" } },
};

#undef QOR_MULAC_LENGTH_LINE
#undef QOR_MULAC_HOP_1_LINE
#undef QOR_MULAC_HOP_4_LINE
#undef QOR_MULAC_WINDOW_LINE
#undef QOR_MULAC_SCALING_LINE
#undef QOR_MULAC_SYNTHESIS_WINDOW_LINES
#undef QOR_MULAC_TRANSFORM_LINE
#undef QOR_MULAC_PHASE_STEP_LINE
// clang-format on

} // namespace

std::span<const SAtomClass> MulacAtoms()
{
    return kMulacClasses;
}

} // namespace qor
