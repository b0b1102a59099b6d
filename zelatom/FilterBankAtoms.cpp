// The filter-bank atoms:
//
//   FFANA       WIN, L, TYPE, FMT -> A, B, SR    the spectra of the frames of a mono WAVE item
//   FFSYN       WOUT, L, TYPE, FMT, A, B          spectra back into a WAVE item by overlap-add
//   FFTFILTER1  X, H, TYP -> Y                    signal blocks filtered by a real response
//
// Frames (L the block length, a power of two of at least 16): NoOverlap frames are 2L long
// with the L samples of a block in their middle (positions L/2 .. 3L/2 - 1); HalfOverlap
// frames are the last L samples, Hanning-windowed, one every L/2 samples. A spectrum has the
// M/2 + 1 bins of the frame length M. FFANA then FFSYN with NoOverlap and one L and format
// give the signal back from its first sample.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/spectra/SpectrumKernels.h"
#include "dsp/spectra/WindowShapes.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"
#include "zelatom/MathAtom.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kFilterSource = L"lib_spatomFilter";

constexpr const wchar_t* kFrameTypes[] = { L"NoOverlap", L"HalfOverlap", nullptr };
constexpr const wchar_t* kFormats[] = { L"Complex", L"Amplitude", L"Power", nullptr };

enum EFrameType { FRAME_NO_OVERLAP, FRAME_HALF_OVERLAP };
enum EFormat { FORMAT_COMPLEX, FORMAT_AMPLITUDE, FORMAT_POWER };

// The frame length M of a block length L.
int FrameLength(int type, int block)
{
    return type == FRAME_HALF_OVERLAP ? block : 2 * block;
}

// Whether the block length L, rounded up to a power of two, gives a frame whose packed
// spectrum (M + 2 values) an int can count, and whose buffers can be had now.
bool FrameFits(int type, int block)
{
    if (block > (1 << 30))
        return false;
    const std::int64_t frame = std::int64_t { NextPowerOfTwo(block) } * (type == FRAME_HALF_OVERLAP ? 1 : 2);
    // The frame, overlap, window and block buffers and the transform's: a few frames' worth,
    // asked for whole.
    return frame + 2 <= std::numeric_limits<int>::max()
        && FitsInMemory(static_cast<std::uint64_t>(frame) + 2, 6 * sizeof(double));
}

// The Hanning window of HalfOverlap frames, without gain correction.
void MakeHanning(std::vector<double>& window, int n)
{
    window.assign(n, 0.0);
    MakeWindowByName(L"Hanning", false, window.data(), n, 0);
}

// The bins of a packed spectrum as the two vectors of a format.
void SpectrumToPair(const double* spectrum, int bins, int format, double* a, double* b)
{
    if (format == FORMAT_COMPLEX)
        SplitBins(spectrum, bins, a, b);
    else
        BinsToPolar(spectrum, bins, format == FORMAT_POWER, a, b);
}

// The two vectors of a format as the bins of a packed spectrum; magnitudes (bins places) takes
// the magnitudes of Power's powers.
void PairToSpectrum(
    const double* a, const double* b, int bins, int format, double* magnitudes, double* spectrum)
{
    if (format == FORMAT_COMPLEX) {
        JoinBins(a, b, bins, spectrum);
        return;
    }
    if (format == FORMAT_POWER) {
        for (int k = 0; k < bins; ++k)
            magnitudes[k] = std::sqrt(std::max(a[k], 0.0));
        a = magnitudes;
    }
    // (the angles b[k] as they are: time 0 turns no bin)
    PolarToBins(a, b, 0, 0, 2, spectrum, bins);
}

// ---- FFANA ---------------------------------------------------------------------------------

constexpr const wchar_t* kFfanaInputs[] = { L"WIN", L"L", L"TYPE", L"FMT", nullptr };
constexpr const wchar_t* kFfanaOutputs[] = { L"A", L"B", L"SR", nullptr };

class CSPAtomFLTFFANA final : public CSPAtomFLT {
public:
    CSPAtomFLTFFANA()
        : CSPAtomFLT(kFilterSource)
    {
    }

    static constexpr SAtomPorts kPorts { kFfanaInputs, kFfanaOutputs };

    bool FirstPass() override
    {
        switch (m_wave.Bind(GetOwner(), InputData(1), false)) {
        case WAVE_NOT_TEXT:
            return Fail(L"first input is not a string and, hence, does not denote a wave item", 103);
        case WAVE_NO_ITEM:
            return Fail(L"first input does not denote an existing wave item", 106);
        case WAVE_BAD_STREAM:
            return Fail(
                L"first input is not a valid stream, or its number of channels differs from one", 110);
        case WAVE_NO_ACCESS:
            return Fail(L"first input stream is not readable and/or not of FLOAT type", 114);
        case WAVE_BOUND:
            break;
        }
        if (!GetInput(2)->GetIntParam(m_block, 512) || m_block < 16)
            return Fail(L"second input is not a number, or it is under age", 118);
        if (!GetInput(3)->GetKeywordParam(m_type, kFrameTypes, FRAME_NO_OVERLAP))
            return Fail(L"bad third input", 122);
        if (!GetInput(4)->GetKeywordParam(m_format, kFormats, FORMAT_COMPLEX))
            return Fail(L"bad fourth input", 124);
        if (!FrameFits(m_type, m_block))
            return Fail(L"failed to create frame buffer (short on storage?)", 131);
        m_block = NextPowerOfTwo(m_block);
        m_frame = FrameLength(m_type, m_block);
        if (m_type == FRAME_HALF_OVERLAP) {
            m_saved.assign(m_block / 2, 0.0);
            MakeHanning(m_window, m_block);
        }
        m_buffer.assign(m_frame + 2, 0.0);
        // The largest read is L samples.
        if (!m_wave.Reserve(m_block) || !m_wave.ReadAhead(std::max(kWaveReadAheadFrames, m_block)))
            return Fail(L"failed to create frame buffer (short on storage?)", 131);
        m_first = true;
        m_fft = std::make_unique<CRealFFT>(m_frame, 2.0 / m_block);
        // NoOverlap's zeros around the block are written once: the forward transform leaves
        // its samples as they are and each step writes only the block.
        if (double* samples = m_fft->SampleBuffer())
            std::fill(samples, samples + m_frame, 0.0);
        const int bins = m_frame / 2 + 1;
        if (!MakeVectorOutput(1, bins) || !MakeVectorOutput(2, bins)
            || !MakeNumberOutput(3, m_wave.GetSampleRate()))
            return Fail(L"failed to create outputs (short on storage?)", 136);
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 139); }

    EStep Step(InputSpan, OutputSpan) override
    {
        // The frame is built, scaled and transformed in the transform's own storage (in the
        // frame buffer when the transform is unusable: the frame then stays untransformed).
        const bool usable = m_fft->IsUsable();
        double* frame = usable ? m_fft->SampleBuffer() : m_buffer.data();
        const double scale = usable ? m_fft->GetScale() : 1.0;
        const int half = m_block / 2;
        int read = 0;
        if (m_type == FRAME_NO_OVERLAP) {
            // scaled as they are read: the zeros around the block stay zeros
            read = m_wave.Read(frame + half, m_block, scale);
            std::fill(frame + half + read, frame + half + m_block, 0.0);
        } else {
            if (m_first) {
                read = m_wave.Read(frame, m_block);
                std::fill(frame + read, frame + m_block, 0.0);
            } else {
                std::copy(m_saved.begin(), m_saved.end(), frame);
                read = m_wave.Read(frame + half, half);
                std::fill(frame + half + read, frame + m_block, 0.0);
            }
            std::copy(frame + half, frame + m_block, m_saved.begin());
        }
        const int bins = m_frame / 2 + 1;
        double* a = m_ppOutputValues[0]->GetVector(0);
        double* b = m_ppOutputValues[1]->GetVector(0);
        if (read > 0) {
            if (m_type == FRAME_HALF_OVERLAP) {
#pragma omp simd
                for (int i = 0; i < m_block; ++i)
                    frame[i] = frame[i] * m_window[i] * scale;
            }
            SpectrumToPair(usable ? m_fft->ForwardBuffer() : frame, bins, m_format, a, b);
        } else {
            std::fill(a, a + bins, 0.0);
            std::fill(b, b + bins, 0.0);
        }
        m_first = false;
        return EStep::Done;
    }

private:
    CWaveItemStream m_wave;
    int m_block = 512; // L
    int m_frame = 1024; // M
    int m_type = FRAME_NO_OVERLAP;
    int m_format = FORMAT_COMPLEX;
    std::vector<double> m_buffer; // M + 2
    std::vector<double> m_saved; // L/2, HalfOverlap
    std::vector<double> m_window; // L, HalfOverlap
    bool m_first = true;
    std::unique_ptr<CRealFFT> m_fft;
};

// ---- FFSYN ---------------------------------------------------------------------------------

constexpr const wchar_t* kFfsynInputs[] = { L"WOUT", L"L", L"TYPE", L"FMT", L"A", L"B", nullptr };
constexpr const wchar_t* kNoPorts[] = { nullptr };
constexpr const wchar_t* kFfsynLengthText = L"inputs A and B must be both vectors of length %d";

class CSPAtomFLTFFSYN final : public CSPAtomFLT {
public:
    CSPAtomFLTFFSYN()
        : CSPAtomFLT(kFilterSource)
    {
    }

    static constexpr SAtomPorts kPorts { kFfsynInputs, kNoPorts, kStepInputsOnly };

    bool FirstPass() override
    {
        if (!InputData(1) || InputData(1)->GetType() != SPDATA_STRING)
            return Fail(L"input WOUT is not a string and, hence, does not denote a wave item", 203);
        switch (m_wave.Bind(GetOwner(), InputData(1), true)) {
        case WAVE_NOT_TEXT:
        case WAVE_NO_ITEM:
            return Fail(L"input WOUT does not denote an existing wave item", 206);
        case WAVE_BAD_STREAM:
            return Fail(
                L"input WOUT is not a valid wave stream, or its number of channels differs from one", 209);
        case WAVE_NO_ACCESS:
            return Fail(L"input stream WOUT is not readable and/or not of FLOAT type", 212);
        case WAVE_BOUND:
            break;
        }
        int block = 0;
        if (!GetInput(2)->GetIntParam(block, 512) || block < 16)
            return Fail(L"input L is not a number, or it is under age", 215);
        if (!GetInput(3)->GetKeywordParam(m_type, kFrameTypes, FRAME_NO_OVERLAP))
            return Fail(L"bad value for input TYP", 219);
        if (!GetInput(4)->GetKeywordParam(m_format, kFormats, FORMAT_COMPLEX))
            return Fail(L"bad value for input FMT", 221);
        if (!FrameFits(m_type, block))
            return Fail(L"failed to create buffers (short on storage?)", 226);
        m_block = NextPowerOfTwo(block);
        m_frame = FrameLength(m_type, m_block);
        m_buffer.assign(m_frame + 2, 0.0);
        m_overlap.assign(m_frame / 2, 0.0);
        m_magnitudes.assign(m_frame / 2 + 1, 0.0);
        if (!m_wave.Reserve(m_block))
            return Fail(L"failed to create buffers (short on storage?)", 226);
        m_wave.HoldWrites();
        m_first = true;
        m_fft = std::make_unique<CRealFFT>(m_frame, m_block / 2.0);
        return true;
    }

    bool SecondPass() override
    {
        const int bins = m_frame / 2 + 1;
        if (!VectorInput(5, bins) || !VectorInput(6, bins))
            return FailFmt(kFfsynLengthText, bins);
        m_lengthText = FormatLengthText(bins);
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 241); }

    bool Stop() override { return StopWriting(m_wave, 250); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const int bins = m_frame / 2 + 1;
        const double* a = StepVector(m_ppInputValues[4], bins);
        const double* b = StepVector(m_ppInputValues[5], bins);
        if (!a || !b)
            return AbortStep(m_lengthText);
        // The spectrum is built and transformed in the transform's own storage (in the frame
        // buffer when the transform is unusable: it then goes out untransformed); the
        // overlap-add, with the inverse's division by M and its scale, goes straight into the
        // stream's buffer, narrowed.
        const bool usable = m_fft->IsUsable();
        double* spectrum = usable ? m_fft->SpectrumBuffer() : m_buffer.data();
        PairToSpectrum(a, b, bins, m_format, m_magnitudes.data(), spectrum);
        const double* sums = usable ? m_fft->InverseBuffer() : spectrum;
        const double norm = usable ? 1.0 / m_frame : 1.0, scale = usable ? m_fft->GetScale() : 1.0;
        // HalfOverlap writes the n = L/2 values of a frame, NoOverlap the n = L values, but its
        // first frame only the last L/2 of them (the block's first sample lies at L/2).
        const int n = m_frame / 2;
        const int first = m_type == FRAME_NO_OVERLAP && m_first ? m_block / 2 : 0;
        OverlapAddNarrow(sums, norm, scale, m_overlap.data(), n, first, m_wave.Frame(0));
        const int written = m_wave.WriteBuffer(n - first);
        if (written <= 0)
            RequestUnitStop();
        m_first = false;
        return EStep::Done;
    }

private:
    static std::wstring FormatLengthText(int bins)
    {
        std::wstring text(kFfsynLengthText);
        text.replace(text.find(L"%d"), 2, std::to_wstring(bins));
        return text;
    }

    CWaveItemStream m_wave;
    int m_block = 512;
    int m_frame = 1024;
    int m_type = FRAME_NO_OVERLAP;
    int m_format = FORMAT_COMPLEX;
    std::vector<double> m_buffer; // M + 2
    std::vector<double> m_overlap; // M/2
    std::vector<double> m_magnitudes; // M/2 + 1, Power
    bool m_first = true;
    std::unique_ptr<CRealFFT> m_fft;
    std::wstring m_lengthText; // reported by a step whose A or B shrank
};

// ---- FFTFILTER1 ----------------------------------------------------------------------------

constexpr const wchar_t* kFilterInputs[] = { L"X", L"H", L"TYP", nullptr };
constexpr const wchar_t* kFilterOutputs[] = { L"Y", nullptr };

class CSPAtomFLTFFTFILTER1 final : public CSPAtomFLT {
public:
    CSPAtomFLTFFTFILTER1()
        : CSPAtomFLT(kFilterSource)
    {
    }

    static constexpr SAtomPorts kPorts { kFilterInputs, kFilterOutputs };

    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR || x->GetLength() < 16 || !IsPowerOfTwo(x->GetLength()))
            return false;
        m_block = x->GetLength();
        if (!GetInput(3)->GetKeywordParam(m_type, kFrameTypes, FRAME_NO_OVERLAP))
            return false;
        m_frame = FrameLength(m_type, m_block);
        if (!VectorInput(2, m_frame / 2 + 1))
            return false;
        if (m_type == FRAME_HALF_OVERLAP) {
            m_saved.assign(m_block / 2, 0.0);
            MakeHanning(m_window, m_block);
        }
        m_overlap.assign(m_frame / 2, 0.0);
        if (!MakeVectorOutput(1, m_frame / 2))
            return false;
        m_fft = std::make_unique<CRealFFT>(m_frame);
        if (!m_fft->IsUsable())
            return false;
        m_first = true;
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 331); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const int bins = m_frame / 2 + 1;
        const double* x = StepVector(m_ppInputValues[0], m_block);
        const double* h = StepVector(m_ppInputValues[1], bins);
        if (!x || !h)
            return AbortStep(kShortInputText);
        // The frame is built, transformed, filtered and transformed back in the transform's
        // own storage.
        const int half = m_block / 2;
        double* frame = m_fft->SampleBuffer();
        if (m_type == FRAME_NO_OVERLAP) {
            std::fill(frame, frame + half, 0.0);
            std::copy(x, x + m_block, frame + half);
            std::fill(frame + half + m_block, frame + m_frame, 0.0);
        } else {
            if (m_first) {
                std::copy(x, x + m_block, frame);
            } else {
                std::copy(m_saved.begin(), m_saved.end(), frame);
                std::copy(x, x + half, frame + half);
            }
            std::copy(frame + half, frame + m_block, m_saved.begin());
#pragma omp simd
            for (int i = 0; i < m_block; ++i)
                frame[i] *= m_window[i];
        }
        m_fft->ForwardBuffer();
        double* spectrum = m_fft->SpectrumBuffer();
#pragma omp simd
        for (int k = 0; k < bins; ++k) {
            spectrum[2 * k] *= h[k];
            spectrum[2 * k + 1] *= h[k];
        }
        const double* sums = m_fft->InverseBuffer();
        const double norm = 1.0 / m_frame;
        double* y = m_ppOutputValues[0]->GetVector(0);
        const int n = m_frame / 2;
#pragma omp simd
        for (int i = 0; i < n; ++i) {
            y[i] = m_overlap[i] + sums[i] * norm;
            m_overlap[i] = sums[n + i] * norm;
        }
        m_first = false;
        return EStep::Done;
    }

private:
    int m_block = 0; // L
    int m_frame = 0; // M
    int m_type = FRAME_NO_OVERLAP;
    std::vector<double> m_overlap; // M/2
    std::vector<double> m_saved; // L/2, HalfOverlap
    std::vector<double> m_window; // L, HalfOverlap
    bool m_first = true;
    std::unique_ptr<CRealFFT> m_fft; // not scaled: the overlap-add divides by M
};

constexpr SAtomClass kFilterBankClasses[] = {
    { L"FLT", L"FFANA", &MakePrototype<CSPAtomFLTFFANA>, L"The spectra of the frames of a mono WAVE item.",
        { L"FFANA WIN L TYPE FMT",
            L"WIN: the name of a mono WAVE item to read\n"
            L"L[samples]=512: the block length, at least 16, raised to a power of two\n"
            L"TYPE=NoOverlap: the frames {NoOverlap: 2 L samples, L new samples each step in the middle "
            L"(positions L / 2 to 3 L / 2 - 1) and zeros around them, the first block starting at the first "
            L"sample; HalfOverlap: the last L samples, Hanning-windowed, L / 2 new samples each step, the "
            L"first frame the first L samples}\n"
            L"FMT=Complex: what A and B hold {Complex: real and imaginary parts; Amplitude: magnitudes and "
            L"phases; Power: powers and phases}\n"
            L"A: a vector of M / 2 + 1, M the frame length: the real parts, magnitudes or powers of the bins "
            L"from 0 Hz to SR / 2, the frame scaled by 2 / L; zeros once the item is read to its end\n"
            L"B: a vector of M / 2 + 1: the imaginary parts or the phases in rad\n"
            L"SR[Hz]: a number: the sampling rate of the item" } },
    { L"FLT", L"FFSYN", &MakePrototype<CSPAtomFLTFFSYN>, L"Spectra back into a WAVE item by overlap-add.",
        { L"FFSYN WOUT L TYPE FMT A B",
            L"WOUT: the name of a mono WAVE item to write; the unit stops when a write moves nothing\n"
            L"L[samples]=512: the block length, at least 16, raised to a power of two\n"
            L"TYPE=NoOverlap: the frames, as FFANA makes them {NoOverlap: 2 L samples, L written each step, "
            L"the first step only the last L / 2, so that the block of FFANA returns to its place; "
            L"HalfOverlap: L samples, L / 2 written each step}\n"
            L"FMT=Complex: what A and B hold {Complex: real and imaginary parts; Amplitude: magnitudes and "
            L"phases; Power: powers and phases}\n"
            L"A: a vector of M / 2 + 1, M the frame length: the real parts, magnitudes or powers of the "
            L"bins, scaled as FFANA gives them\n"
            L"B: a vector of M / 2 + 1: the imaginary parts or the phases in rad" } },
    { L"FLT", L"FFTFILTER1", &MakePrototype<CSPAtomFLTFFTFILTER1>,
        L"Signal blocks filtered by a real frequency response.",
        { L"FFTFILTER1 X H TYP",
            L"X: a block of L samples each step, L a power of two of at least 16\n"
            L"H: a vector of M / 2 + 1 real gains, one per bin from 0 Hz to half the sampling rate, M the "
            L"frame length; read every step\n"
            L"TYP=NoOverlap: the frames {NoOverlap: 2 L samples, the block in the middle (positions L / 2 to "
            L"3 L / 2 - 1) and zeros around it; HalfOverlap: L samples, Hanning-windowed: the first block, "
            L"then the last L / 2 samples of the frame before and the first L / 2 values of X}\n"
            L"Y: a vector of M / 2 each step (L for NoOverlap, L / 2 for HalfOverlap): the filtered "
            L"frames overlap-added; for NoOverlap the first value of the first step lies L / 2 samples "
            L"before the first sample of X" } },
};

} // namespace

std::span<const SAtomClass> FilterBankAtoms()
{
    return kFilterBankClasses;
}

} // namespace qor
