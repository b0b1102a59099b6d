// The phase-vocoder atoms:
//
//   PVANA  SIG, L, D, I, LFFT, FMT, TYPE, WIN, WTYPE, PTYPE -> A, B, SR, N
//          the windowed blocks of L samples of a mono WAVE item, one every D samples, folded
//          into transform frames of LFFT, as magnitude (or power) and instantaneous
//          frequency, phase difference or locked phase per bin
//   PVSYN  SIGOUT, L, D, I, LFFT, FMT, A, B, WIN, WTYPE, PTYPE -> N, I
//          such spectra back into a WAVE item by windowed overlap-add with the hop I, which
//          stretches time by I/D
//
// Both fold or unfold a frame at the running time position modulo LFFT, so that phases of one
// bin advance by k 2 pi D / LFFT per hop whatever the window length.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/spectra/PhaseAngle.h"
#include "dsp/spectra/SpectrumKernels.h"
#include "dsp/spectra/WindowShapes.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"
#include "zelatom/MathAtom.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kFilterSource = L"lib_spatomFilter";
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

constexpr const wchar_t* kFormats[] = { L"Complex", L"Amplitude", L"Power", nullptr };
constexpr const wchar_t* kWindowTypes[] = { L"normal", L"dual", L"tight", nullptr };
constexpr const wchar_t* kPhaseTypes[] = { L"frequencies", L"differences", L"lockedphase", nullptr };

enum EFormat { FORMAT_COMPLEX, FORMAT_AMPLITUDE, FORMAT_POWER };
enum EWindowType { WTYPE_NORMAL, WTYPE_DUAL, WTYPE_TIGHT };
enum EPhaseType { PTYPE_FREQUENCIES, PTYPE_DIFFERENCES, PTYPE_LOCKED };

// A hop h for the window length l: 1 <= h <= l/2 and l a multiple of h.
bool ValidHop(int hop, int length)
{
    return hop >= 1 && hop <= length / 2 && length % hop == 0;
}

// The settings both atoms read the same way.
struct SVocoderSettings {
    int length = 512; // L
    int analysisHop = 128; // D
    int synthesisHop = 128; // I
    int fftLength = 512; // LFFT
    int format = FORMAT_COMPLEX;
    int window = WINDOW_HANNING;
    int windowType = WTYPE_NORMAL;
    int phaseType = PTYPE_FREQUENCIES;
};

// The window of length L for the hop; normal and dual are scaled to sum 2, dual and tight
// divided by the (root of the, tight) sum of squares of each hop class. A normal synthesis
// window is divided by the sum of squares of the samples at multiples of the hop.
void MakeVocoderWindow(std::vector<double>& window, const SVocoderSettings& s, int hop, bool synthesis)
{
    window.assign(s.length, 0.0);
    const bool classes = s.windowType != WTYPE_NORMAL;
    MakeFrameWindow(
        window, s.window, s.windowType != WTYPE_TIGHT, classes ? hop : 0, s.windowType == WTYPE_TIGHT);
    if (synthesis && !classes) {
        double sum = 0;
        for (int k = 0; k < s.length; k += hop)
            sum += window[k] * window[k];
        if (sum > 0)
            for (double& w : window)
                w /= sum;
    }
}

// The base of the two atoms: the settings they read alike.
class CSPAtomFLTVocoder : public CSPAtomFLT {
public:
    CSPAtomFLTVocoder()
        : CSPAtomFLT(kFilterSource)
    {
    }

protected:
    // Reads L, D, I and LFFT from the inputs first .. first + 3, FMT from fmt and WIN, WTYPE
    // and PTYPE from win .. win + 2; with report, the first failure reports its text, else
    // it fails silently. False at the first failure.
    bool ReadSettings(SVocoderSettings& s, int first, int fmt, int win, bool report)
    {
        auto refuse = [&](const wchar_t* text, int line) { return report ? Fail(text, line) : false; };
        if (!GetInput(first)->GetIntParam(s.length, 512) || s.length < 16)
            return refuse(L"input L is not a number, or it is under age", 1102);
        if (!GetInput(first + 1)->GetIntParam(s.analysisHop, s.length / 4)
            || !ValidHop(s.analysisHop, s.length))
            return refuse(L"input D must be a number neither lower than one nor higher than one half of the "
                          L"input L, and, even more, L must be a multiple of D",
                1106);
        if (!GetInput(first + 2)->GetIntParam(s.synthesisHop, s.analysisHop)
            || !ValidHop(s.synthesisHop, s.length))
            return refuse(
                L"input I must be a number not lower than one nor higher than one half of the input "
                L"L, and, even more, L must be a multiple of I",
                1111);
        if (!GetInput(first + 3)->GetIntParam(s.fftLength, s.length) || s.fftLength < s.length)
            return refuse(L"input LFFT is not a number, or it is lower than input L", 1115);
        // The frames, window and spectra of the transform, asked for whole; a length past 2^30
        // has no power of two in the int range.
        RequireStorage(
            s.fftLength > (1 << 30) ? UINT64_MAX : static_cast<std::uint64_t>(NextPowerOfTwo(s.fftLength)),
            12 * sizeof(double));
        s.fftLength = NextPowerOfTwo(s.fftLength);
        if (!GetInput(fmt)->GetKeywordParam(s.format, kFormats, FORMAT_COMPLEX))
            return refuse(L"bad sixth input", 1119);
        if (!GetInput(win)->GetKeywordParam(s.window, GetWindowKeywords().data(), WINDOW_HANNING))
            return refuse(L"bad eighth input", 1122);
        if (!GetInput(win + 1)->GetKeywordParam(s.windowType, kWindowTypes, WTYPE_NORMAL))
            return refuse(L"bad ninth input", 1124);
        if (!GetInput(win + 2)->GetKeywordParam(s.phaseType, kPhaseTypes, PTYPE_FREQUENCIES))
            return refuse(L"bad tenth input", 1126);
        return true;
    }
};

// ---- PVANA ---------------------------------------------------------------------------------

constexpr const wchar_t* kPvanaInputs[]
    = { L"SIG", L"L", L"D", L"I", L"LFFT", L"FMT", L"TYPE", L"WIN", L"WTYPE", L"PTYPE", nullptr };
constexpr const wchar_t* kPvanaOutputs[] = { L"A", L"B", L"SR", L"N", nullptr };

class CSPAtomFLTPVANA final : public CSPAtomFLTVocoder {
public:
    static constexpr SAtomPorts kPorts { kPvanaInputs, kPvanaOutputs };

    bool SecondPass() override
    {
        const SVocoderSettings& s = m_settings;
        m_binWidth = m_rate / s.fftLength;
        m_frequencyFactor = m_rate / (kTwoPi * s.analysisHop);
        m_frame.assign(s.fftLength + 2, 0.0);
        m_buffer.assign(s.length, 0.0);
        m_previous.assign(s.fftLength / 2 + 1, 0.0);
        MakeVocoderWindow(m_window, s, s.analysisHop, false);
        m_fill = s.length;
        m_time = -s.length;
        m_fft = std::make_unique<CRealFFT>(s.fftLength, 1.0 / s.length);
        if (!m_fft->IsUsable() || !m_wave.Reserve(s.analysisHop)
            || !m_wave.ReadAhead(std::max(kWaveReadAheadFrames, s.analysisHop)))
            return Fail(L"unable to create temporary buffers (short on storage?)", 1190);
        m_frameCount = 0;
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 1199); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        const SVocoderSettings& s = m_settings;
        const int hop = s.analysisHop;
        m_time += hop;
        ShiftDown(m_buffer, hop);
        if (m_fill == s.length)
            m_fill += m_wave.Read(m_buffer.data() + (s.length - hop), hop);
        m_fill -= hop;
        if (m_fill > 0 && m_fill < s.length)
            std::fill(m_buffer.begin() + m_fill, m_buffer.end(), 0.0);
        const int bins = s.fftLength / 2 + 1;
        double* a = out[0]->GetVector(0);
        double* b = out[1]->GetVector(0);
        if (m_fill > 0) {
            Fold(m_fft->SampleBuffer());
            Convert(m_fft->ForwardBuffer(), a, b, bins);
        } else {
            std::fill(a, a + bins, 0.0);
            std::fill(b, b + bins, 0.0);
        }
        ++m_frameCount;
        return EStep::Done;
    }

private:
    bool FirstPass() override
    {
        switch (m_wave.Bind(GetOwner(), InputData(1), false)) {
        case WAVE_NOT_TEXT:
            return Fail(L"input SIG is not a string and does not denote a wave item", 1041);
        case WAVE_NO_ITEM:
            return Fail(L"input SIG does not denote a wave item", 1045);
        case WAVE_BAD_STREAM:
            return Fail(L"input SIG does not denote an existing wave item, or it is not monophon", 1050);
        case WAVE_NO_ACCESS:
            return Fail(L"input stream SIG is not readable and/or not of FLOAT type", 1055);
        case WAVE_BOUND:
            break;
        }
        SVocoderSettings& s = m_settings;
        if (!ReadSettings(s, 2, 6, 8, true))
            return false;
        int type = 0;
        if (!GetInput(7)->GetIntParam(type, 0) || type < 1)
            type = 0;
        m_threshold = type == 0 ? 0.0 : std::pow(10.0, type) * FLT_MIN;
        const int bins = s.fftLength / 2 + 1;
        if (!MakeVectorOutput(1, bins) || !MakeVectorOutput(2, bins))
            return Fail(L"unable to create output vectors (short on storage?)", 1131);
        m_rate = m_wave.GetSampleRate();
        if (!MakeNumberOutput(3, m_rate))
            return Fail(L"unable to create output signal (third output) - short on storage?", 1135);
        if (!MakeNumberOutput(4, SignalFrames(m_wave.GetLength(), s.length, s.analysisHop)))
            return Fail(L"unable to create output signal (third output) - short on storage?", 1137);
        return true;
    }

    // The steps that yield a frame over a stream of count samples (the reading rule of the
    // step, simulated).
    static long long SignalFrames(long long count, int length, int hop)
    {
        long long fill = length, steps = 0, remaining = count;
        do {
            if (fill == length) {
                const long long b = std::min<long long>(hop, remaining);
                remaining -= b;
                fill += b;
            }
            fill -= hop;
            ++steps;
        } while (fill > 0);
        return steps - 1;
    }

    // The frame, built in the transform's own buffer and scaled by 1/L on the way: sample i
    // goes to (r + i) mod LFFT, in runs of up to LFFT - r, then LFFT, ... samples; LFFT >= L,
    // so every place gets at most one sample, and the others are zero.
    void Fold(double* frame)
    {
        const int n = m_settings.fftLength, length = m_settings.length;
        const double scale = m_fft->GetScale();
        const double* window = m_window.data();
        const double* buffer = m_buffer.data();
        int r = PositiveModulo(m_time, n);
        std::fill(frame, frame + n, 0.0);
        for (int i = 0; i < length;) {
            const int run = std::min(length - i, n - r);
            double* out = frame + r;
#pragma omp simd
            for (int j = 0; j < run; ++j)
                out[j] = window[i + j] * buffer[i + j] * scale;
            i += run;
            r = 0;
        }
    }

    void Convert(const double* frame, double* a, double* b, int bins)
    {
        const SVocoderSettings& s = m_settings;
        if (s.format == FORMAT_COMPLEX) {
            for (int k = 0; k < bins; ++k) {
                a[k] = frame[2 * k];
                b[k] = frame[2 * k + 1];
            }
            return;
        }
        const double e = FrameAngle(m_frameCount * s.analysisHop, s.fftLength);
        // Magnitudes, phases and their differences in one branch-free pass over the bins; the
        // phase h of a bin is kept in m_previous, 0 for a bin at or below the threshold, whose
        // difference is then minus the previous phase.
        VocoderBinsToPhaseDifferences(
            frame, a, b, m_previous.data(), bins, m_threshold, s.format == FORMAT_AMPLITUDE);
        const double* previous = m_previous.data();
        if (s.phaseType == PTYPE_FREQUENCIES) {
            const double factor = m_frequencyFactor, width = m_binWidth;
#pragma omp simd
            for (int k = 0; k < bins; ++k)
                b[k] = b[k] * factor + k * width;
        } else if (s.phaseType != PTYPE_DIFFERENCES) {
            for (int k = 0; k < bins; ++k) {
                double v = std::fmod(-previous[k] - k * e, kTwoPi) - kPi;
                while (v < -kPi)
                    v += kTwoPi;
                b[k] = v;
            }
        }
    }

    CWaveItemStream m_wave;
    SVocoderSettings m_settings;
    double m_threshold = 0;
    double m_rate = 0; // SR
    double m_binWidth = 0; // SR / LFFT
    double m_frequencyFactor = 0; // SR / (2 pi D)
    std::vector<double> m_buffer; // L, the analysis buffer
    int m_fill = 0; // valid places of the analysis buffer
    long long m_time = 0; // time of the buffer's first sample
    std::vector<double> m_frame; // LFFT + 2
    std::vector<double> m_window; // L
    std::vector<double> m_previous; // LFFT/2 + 1 phases
    long long m_frameCount = 0;
    std::unique_ptr<CRealFFT> m_fft; // LFFT, scale 1/L
};

// ---- PVSYN ---------------------------------------------------------------------------------

constexpr const wchar_t* kPvsynInputs[]
    = { L"SIGOUT", L"L", L"D", L"I", L"LFFT", L"FMT", L"A", L"B", L"WIN", L"WTYPE", L"PTYPE", nullptr };
constexpr const wchar_t* kPvsynOutputs[] = { L"N", L"I", nullptr };

class CSPAtomFLTPVSYN final : public CSPAtomFLTVocoder {
public:
    static constexpr SAtomPorts kPorts { kPvsynInputs, kPvsynOutputs };

    bool SecondPass() override
    {
        const SVocoderSettings& s = m_settings;
        const int bins = s.fftLength / 2 + 1;
        if (!VectorInput(7, bins) || !VectorInput(8, bins))
            return false;
        m_rate = m_wave.GetSampleRate();
        m_binWidth = m_rate / s.fftLength;
        m_frequencyFactor = m_rate / (kTwoPi * s.analysisHop);
        m_phaseFactor = m_rate > 0 ? kTwoPi * s.synthesisHop / m_rate : 0;
        m_phasePeriod = m_rate > 0 ? m_rate / s.synthesisHop : 1;
        m_frame.assign(s.fftLength + 2, 0.0);
        m_out.assign(s.length, 0.0);
        m_phases.assign(bins, 0.0);
        m_magnitudes.assign(bins, 0.0);
        m_angles.assign(bins, 0.0);
        MakeVocoderWindow(m_window, s, s.synthesisHop, true);
        m_time = -static_cast<long long>(s.synthesisHop) * s.length / s.analysisHop;
        m_fft = std::make_unique<CRealFFT>(s.fftLength, s.length);
        const long long count = m_wave.GetLength();
        if (!m_fft->IsUsable() || !m_wave.Reserve(s.synthesisHop)
            || !MakeNumberOutput(1, static_cast<double>((count + s.synthesisHop - 1) / s.synthesisHop))
            || !MakeNumberOutput(2, -1))
            return false;
        m_wave.HoldWrites();
        m_frameCount = 0;
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 1399); }

    bool Stop() override { return StopWriting(m_wave, 1360); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const SVocoderSettings& s = m_settings;
        const int bins = s.fftLength / 2 + 1;
        const double* a = StepVector(m_ppInputValues[6], bins);
        const double* b = StepVector(m_ppInputValues[7], bins);
        if (!a || !b)
            return AbortStep(kShortInputText);
        const int hop = s.synthesisHop;
        m_time += hop;
        BuildFrame(a, b, bins);
        m_fft->Inverse(m_frame.data(), m_frame.data());
        int r = PositiveModulo(m_time, s.fftLength);
        for (int i = 0; i < s.length;) {
            const int run = std::min(s.length - i, s.fftLength - r);
            const double* in = m_frame.data() + r;
            for (int j = 0; j < run; ++j)
                m_out[i + j] += in[j] * m_window[i + j];
            i += run;
            r = 0;
        }
        const bool moved = m_time < 0 || m_wave.Write(m_out.data(), hop) > 0;
        ShiftDown(m_out, hop);
        if (!moved)
            RequestUnitStop();
        m_ppOutputValues[1]->UpdateNumber(
            m_time + hop < 0 ? -1.0 : static_cast<double>((m_time + hop) / hop));
        ++m_frameCount;
        return EStep::Done;
    }

private:
    bool FirstPass() override
    {
        const CSPData* name = InputData(1);
        if (!name || name->GetType() != SPDATA_STRING)
            return Fail(L"input SIGOUT is not a string and, hence, does not denote a wave item", 1303);
        if (m_wave.Bind(GetOwner(), name, true) != WAVE_BOUND)
            return false;
        if (!ReadSettings(m_settings, 2, 6, 9, false))
            return false;
        if (!MakeNumberOutput(1, 0) || !MakeNumberOutput(2, -1))
            return false;
        return true;
    }

    void BuildFrame(const double* a, const double* b, int bins)
    {
        const SVocoderSettings& s = m_settings;
        if (s.format == FORMAT_COMPLEX) {
            for (int k = 0; k < bins; ++k) {
                m_frame[2 * k] = a[k];
                m_frame[2 * k + 1] = b[k];
            }
            return;
        }
        // The magnitudes and the negated angles first; then the bins in a vector pass (cosine
        // is even, so the bins are c cos phi and -c sin phi).
        const double e = FrameAngle(m_frameCount * s.synthesisHop, s.fftLength);
        const double* magnitude = a;
        if (s.format != FORMAT_AMPLITUDE) {
            for (int k = 0; k < bins; ++k)
                m_magnitudes[k] = a[k] > 0 ? std::sqrt(a[k]) : 0.0;
            magnitude = m_magnitudes.data();
        }
        for (int k = 0; k < bins; ++k) {
            double phi = 0;
            if (s.phaseType == PTYPE_LOCKED) {
                phi = -std::fmod(kPi + b[k] + k * e, kTwoPi);
            } else {
                double& p = m_phases[k];
                p += s.phaseType == PTYPE_DIFFERENCES ? b[k] * m_frequencyFactor : b[k] - k * m_binWidth;
                // phi repeats when p moves by SR / I: keeping p within a period keeps phi exact
                // and its cosine quick over long runs.
                if (std::fabs(p) > m_phasePeriod)
                    p = std::fmod(p, m_phasePeriod);
                phi = p * m_phaseFactor;
            }
            m_angles[k] = -phi;
        }
        PolarToBins(magnitude, m_angles.data(), 0, 0, 2, m_frame.data(), bins);
    }

    CWaveItemStream m_wave;
    SVocoderSettings m_settings;
    double m_rate = 0; // SR of the written stream
    double m_binWidth = 0; // SR / LFFT
    double m_frequencyFactor = 0; // SR / (2 pi D)
    double m_phaseFactor = 0; // 2 pi I / SR
    double m_phasePeriod = 1; // SR / I, the period of the accumulated phases
    std::vector<double> m_out; // L, the output buffer
    long long m_time = 0; // output position
    std::vector<double> m_frame; // LFFT + 2
    std::vector<double> m_window; // L
    std::vector<double> m_phases; // LFFT/2 + 1 accumulated phases
    std::vector<double> m_magnitudes; // LFFT/2 + 1, of powers
    std::vector<double> m_angles; // LFFT/2 + 1, the bins' negated angles
    long long m_frameCount = 0;
    std::unique_ptr<CRealFFT> m_fft; // LFFT, scale L
};

constexpr SAtomClass kPhaseVocoderClasses[] = {
    { L"FLT", L"PVANA", &MakePrototype<CSPAtomFLTPVANA>,
        L"Phase-vocoder analysis of a mono WAVE item: magnitude and frequency, phase difference or locked "
        L"phase per bin.",
        { L"PVANA SIG L D I LFFT FMT TYPE WIN WTYPE PTYPE",
            L"SIG: the name of a mono WAVE item with a readable FLOAT stream, read D samples a step\n"
            L"L[samples]=512: the window length, 16 or more\n"
            L"D[samples]=L/4: the analysis hop, 1 to L/2, L a multiple of D\n"
            L"I[samples]=D: the synthesis hop, 1 to L/2, L a multiple of I; checked only\n"
            L"LFFT[samples]=L: the transform length, not below L, rounded up to a power of two; the windowed "
            L"block is folded into it at the running time position\n"
            L"FMT=Complex: what A and B give, a keyword (or its beginning) or its number {Complex: real and "
            L"imaginary parts, 0; Amplitude: magnitudes and phase values, 1; Power: powers and phase values, "
            L"2}\n"
            L"TYPE=0: a whole number t of 1 or more sets a power floor of 10^t times 1.18e-38; a bin at "
            L"or below it has phase 0; other values no floor\n"
            L"WIN=Hanning: the window, a keyword (or its beginning) or its number {Rectangle: 0; Hanning: 1; "
            L"Hamming: 2; Blackman: 3; Kaiser: 4; Bartlett: 5; TapRectangle: 6; NutTall: 7; FlatTop: 8; "
            L"Gaussian: 9}\n"
            L"WTYPE=normal: the scaling of the window, a keyword (or its beginning) or its number {normal: "
            L"sum 2, 0; dual: sum 2, then divided by the sum of squares of each hop class, 1; tight: divided "
            L"by the root of that sum, 2}\n"
            L"PTYPE=frequencies: what B gives with Amplitude or Power, a keyword (or its beginning) or its "
            L"number {frequencies: the instantaneous frequency of each bin in Hz, 0; differences: the phase "
            L"advance since the frame before less the bin's nominal advance in rad, 1; lockedphase: the "
            L"phase referred to the common time origin in [-pi, pi), 2}\n"
            L"A: the real parts, magnitudes or powers; a vector of LFFT/2 + 1 bins; the frame of step k "
            L"(from 1) ends with sample k D of the sound (zeros before its start and after its end); once "
            L"the last sample has left the frame A and B are zeros\n"
            L"B: the imaginary parts or the phase values of PTYPE; a vector of LFFT/2 + 1\n"
            L"SR[Hz]: the sampling rate of SIG; a number\n"
            L"N[frames]: the number of steps that give frames of the sound, fixed at set-up; a number",
            L"101: SIG names no mono WAVE item with a readable FLOAT stream, L below 16, D or I not a "
            L"valid hop, LFFT below L, or FMT, WIN, WTYPE or PTYPE not a known keyword" } },
    { L"FLT", L"PVSYN", &MakePrototype<CSPAtomFLTPVSYN>,
        L"Phase-vocoder spectra back into a WAVE item by overlap-add, stretching time by the ratio of hops.",
        { L"PVSYN SIGOUT L D I LFFT FMT A B WIN WTYPE PTYPE",
            L"SIGOUT: the name of a mono WAVE item with a writable FLOAT stream; each step from the one "
            L"whose frame reaches the time origin on writes I samples; the unit stops when writing fails\n"
            L"L[samples]=512: the window length, 16 or more, as in the analysis\n"
            L"D[samples]=L/4: the analysis hop, 1 to L/2, L a multiple of D, as in the analysis\n"
            L"I: as an input, the synthesis hop in samples, 1 to L/2, L a multiple of I, default D; time is "
            L"stretched by I/D; as an output, the number of hops written so far, -1 until the step "
            L"before the first write\n"
            L"LFFT[samples]=L: the transform length, not below L, rounded up to a power of two, as in the "
            L"analysis\n"
            L"FMT=Complex: what A and B hold, a keyword (or its beginning) or its number {Complex: real and "
            L"imaginary parts, 0; Amplitude: magnitudes and phase values, 1; Power: powers and phase values, "
            L"2}\n"
            L"A: the real parts, magnitudes or powers, read each step; a vector of LFFT/2 + 1\n"
            L"B: the imaginary parts or the phase values of PTYPE, read each step; a vector of LFFT/2 + 1\n"
            L"WIN=Hanning: the window, a keyword (or its beginning) or its number {Rectangle: 0; Hanning: 1; "
            L"Hamming: 2; Blackman: 3; Kaiser: 4; Bartlett: 5; TapRectangle: 6; NutTall: 7; FlatTop: 8; "
            L"Gaussian: 9}\n"
            L"WTYPE=normal: the scaling of the window, as in the analysis {normal: 0; dual: 1; tight: 2}\n"
            L"PTYPE=frequencies: what B holds with Amplitude or Power, as PVANA gives it {frequencies: Hz, "
            L"0; differences: rad per analysis hop, accumulated, 1; lockedphase: the phase itself, 2}\n"
            L"N: the number of hops of I that the length of SIGOUT holds at set-up; a number",
            L"101: SIGOUT names no WAVE item with a writable stream, L below 16, D or I not a valid "
            L"hop, LFFT below L, FMT, WIN, WTYPE or PTYPE not a known keyword, or A or B not a vector "
            L"of LFFT/2 + 1" } },
};

} // namespace

std::span<const SAtomClass> PhaseVocoderAtoms()
{
    return kPhaseVocoderClasses;
}

} // namespace qor
