// The wave-item reading atoms:
//
//   ASIGIN   SIG, REV, L, K, D, TYP -> X1 .. X8, SR, N, I, XMAX   consecutive frames of L
//   SSIGIN   SIG, REV, L, S, K, D, TYP -> ...                     a frame sliding by S
//   CSIGIN   SIG, REV, L, S, K, D, TYP -> ...                     the same, starting centred
//                                                                 on the first sample
//   RSIGIN   SIG, REV, L, POS, K, D, TYP -> X1 .. X8, SR, XMAX    a frame centred on POS
//   RTSIGIN  SIG, L, LOOP, DONE -> X1, X2, SR                     blocks of a mono or stereo
//                                                                 stream, looping or stopping
//
// The frames come as one vector per channel (or, with TYP yes, one array with the channels as
// columns), scaled by the gains K and filtered by y = g*x - D*y'.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/number/TargetClones.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveAtom.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

enum ESigInKind { SIGIN_A, SIGIN_S, SIGIN_C, SIGIN_R };

constexpr const wchar_t* kChannelNames[] = { L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8" };

constexpr const wchar_t* kAsiginInputs[] = { L"SIG", L"REV", L"L", L"K", L"D", L"TYP", nullptr };
constexpr const wchar_t* kSsiginInputs[] = { L"SIG", L"REV", L"L", L"S", L"K", L"D", L"TYP", nullptr };
constexpr const wchar_t* kRsiginInputs[] = { L"SIG", L"REV", L"L", L"POS", L"K", L"D", L"TYP", nullptr };
constexpr const wchar_t* kFramedOutputs[]
    = { L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"SR", L"N", L"I", L"XMAX", nullptr };
constexpr const wchar_t* kRsiginOutputs[]
    = { L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"SR", L"XMAX", nullptr };

// The value of a sample as the cursors give them: a float, or a 16-bit sample read as the file
// holds it, s 2^-15 (exactly the float a conversion would have given).
inline double SampleValue(float s)
{
    return s;
}
inline double SampleValue(std::int16_t s)
{
    return s * 0x1p-15;
}

// count mono samples from src times g into dst; the result is the largest of maximum and their
// magnitudes (NaN samples count for nothing). Built for the widest vector units at hand.
template <class Sample>
QOR_VECTOR_CLONES double ScaleMonoFrame(double* dst, const Sample* src, int count, double g, double maximum)
{
#pragma omp simd reduction(max : maximum)
    for (int i = 0; i < count; ++i) {
        const double y = g * SampleValue(src[i]);
        dst[i] = y;
        const double a = std::fabs(y);
        maximum = a > maximum ? a : maximum;
    }
    return maximum;
}

// The same for channel samples step samples apart (one channel of interleaved frames). A
// constant step (stereo) lets the loop load whole vectors and pick every other sample.
template <int ConstantStep, class Sample>
QOR_VECTOR_CLONES double ScaleChannelFrame(
    double* dst, const Sample* src, std::ptrdiff_t variableStep, int count, double g, double maximum)
{
    const std::ptrdiff_t step = ConstantStep > 0 ? ConstantStep : variableStep;
#pragma omp simd reduction(max : maximum)
    for (int i = 0; i < count; ++i) {
        const double y = g * SampleValue(src[i * step]);
        dst[i] = y;
        const double a = std::fabs(y);
        maximum = a > maximum ? a : maximum;
    }
    return maximum;
}

class CSPAtomSFIN : public CSPAtom {
public:
    explicit CSPAtomSFIN(ESigInKind kind)
        : m_kind(kind)
    {
    }

    bool FirstPass() override
    {
        if (CSPOut* i = Out(L"I"))
            i->WaitForConsumers()->SetNumber(0);
        return true;
    }

    bool SecondPass() override
    {
        // The ports each step updates, found once by name.
        m_nPosInput = m_kind == SIGIN_R ? In(L"POS") : 0;
        m_nIndexOutput = FindOutput(L"I");
        m_nMaximumOutput = FindOutput(L"XMAX");
        if (!PrepareStream())
            return false;
        const std::int64_t frames = m_pCursor->GetLast() - m_pCursor->GetFirst();
        int buffer = m_nLength;
        switch (m_kind) {
        case SIGIN_A:
            m_nFrames = static_cast<int>((frames + m_nLength - 1) / m_nLength);
            break;
        case SIGIN_S: {
            if (m_nLength % m_nShift != 0)
                return Fail(FormatW(
                    L"frame length %d must be a multiple of frame shift %d but isn't", m_nLength, m_nShift));
            buffer = m_nShift;
            const std::int64_t d = (frames + m_nLength) / m_nShift;
            m_nFrames = static_cast<int>(frames % m_nShift != 0 ? d : d - 1);
            break;
        }
        case SIGIN_C:
            buffer = m_nLength / 2;
            m_nFrames = static_cast<int>((frames + m_nShift - 1) / m_nShift) + 1;
            break;
        case SIGIN_R:
            break;
        }
        if (!m_pCursor->SetBuffer(buffer)
            || (m_kind != SIGIN_R && !m_ahead.Start(*m_pCursor, std::max(kWaveReadAheadFrames, m_nLength))))
            return Fail(FormatW(L"unable to set buffer for %d frames - short on storage?", buffer));
        m_nNext = 0;
        if (CSPOut* n = Out(L"N"))
            n->WaitForConsumers()->SetNumber(m_nFrames);
        if (CSPOut* i = Out(L"I"))
            i->WaitForConsumers()->SetNumber(0);
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kWaveSource, __LINE__); }

    EStep Step(InputSpan in, OutputSpan) override
    {
        if (m_kind == SIGIN_R) {
            ReadAt(in[m_nPosInput - 1]);
        } else {
            bool read = false;
            if (m_nNext < m_nFrames) {
                int hop = m_kind == SIGIN_A ? m_nLength : m_nShift;
                if (m_kind == SIGIN_C && m_nNext == 0)
                    hop = m_nLength / 2;
                read = ReadFrame(hop);
                if (read) {
                    Update(m_nIndexOutput, m_nNext);
                    ++m_nNext;
                }
            }
            // The end is told with the last frame: the run then stops after the step that
            // delivers it, and no atom behind this one works on that frame again.
            if (!read || m_nNext >= m_nFrames) {
                static constexpr const wchar_t* kEndTexts[] = { L"atom ASIGIN, end of signal or read failed",
                    L"atom SSIGIN, end of signal or read failed",
                    L"atom CSIGIN, end of signal or read failed" };
                ReportErrorW(kEndTexts[m_kind]);
            }
        }
        Update(m_nMaximumOutput, m_maximum);
        return EStep::Done;
    }

private:
    CSPOut* Out(const wchar_t* name) const { return GetOutput(FindOutput(name)); }
    int In(const wchar_t* name) const { return FindInput(name); }
    // Output index (1-based; 0 for none) becomes the number value.
    void Update(int index, double value)
    {
        if (index > 0)
            m_ppOutputValues[index - 1]->UpdateNumber(value);
    }

    bool PrepareStream()
    {
        CSPIn* l = GetInput(In(L"L"));
        if (!l)
            return FailAt(L"input L is missing", kWaveSource, __LINE__);
        if (!l->GetIntParam(m_nLength, 1024) || m_nLength < 4)
            return FailAt(L"input L must be a number not lower than four", kWaveSource, __LINE__);
        m_nShift = m_nLength;
        if (CSPIn* s = GetInput(In(L"S"))) {
            if (!s->GetIntParam(m_nShift, m_nLength / 4) || m_nShift < 1 || m_nShift > m_nLength)
                return FailAt(L"input S must be a number neither lower than one nor higher than input L",
                    kWaveSource, __LINE__);
        }
        int reverse = 0, array = 0;
        GetInput(In(L"REV"))->GetBoolParam(reverse, 0);
        if (!GetInput(In(L"D"))->GetNumberParam(m_damping, 0) || !(m_damping >= 0 && m_damping <= 1))
            return FailAt(L"input D must be a number neither lower than zero nor higher than one",
                kWaveSource, __LINE__);
        GetInput(In(L"TYP"))->GetBoolParam(array, 0);
        m_bArray = array != 0;
        const CSPData* sig = InputData(In(L"SIG"));
        if (!sig)
            return FailAt(L"missing input SIG", kWaveSource, __LINE__);
        if (sig->GetType() != SPDATA_STRING)
            return FailAt(L"input SIG must be a string denoting a wave item", kWaveSource, __LINE__);
        CSFIO* stream = FindWaveStream(GetOwner(), sig);
        if (!stream && !GetOwner()->FindShellItem(sig->GetString(), 9))
            return FailAt(L"input SIG does not denote an existing wave item", kWaveSource, __LINE__);
        if (!stream || stream->GetChannelCount() < 1)
            return FailAt(L"input SIG is not a valid input stream, and/or it lacks any channels", kWaveSource,
                __LINE__);
        m_nChannels = stream->GetChannelCount();
        const CSPData* k = InputData(In(L"K"));
        m_gains.clear();
        if (TypeOf(k) == SPDATA_NUMBER) {
            m_gains.assign(static_cast<std::size_t>(m_nChannels), k->GetNumber());
        } else if (TypeOf(k) == SPDATA_VECTOR) {
            if (k->GetLength() < m_nChannels)
                return Fail(FormatW(
                    L"length of input K is too short (%d) - it must provide data for each of the %d channels",
                    k->GetLength(), m_nChannels));
            m_gains.assign(k->GetVector(0), k->GetVector(0) + m_nChannels);
        } else if (TypeOf(k) != SPDATA_EMPTY) {
            return FailAt(L"input K has a bad type - if supplied, it has to be a number or a vector",
                kWaveSource, __LINE__);
        }
        // 16-bit files are read as they are and converted once, into the frames.
        m_sampleKind = stream->GetStoredSampleKind() == SAMPLE_PCM16 ? SAMPLE_PCM16 : SAMPLE_FLOAT;
        m_pCursor = MakeSampleCursor(
            *stream, m_sampleKind, SOUNDFILE_READ | (reverse ? SOUNDFILE_BACKWARDS : 0), 0);
        if (!m_pCursor)
            return FailAt(
                L"input stream SIG is not readable and/or not of FLOAT type", kWaveSource, __LINE__);
        m_states.assign(m_damping != 0 ? static_cast<std::size_t>(m_nChannels) : 0, 0.0);
        if (CSPOut* sr = Out(L"SR"))
            sr->WaitForConsumers()->SetNumber(stream->GetSampleRate());
        if (CSPOut* xmax = Out(L"XMAX"))
            xmax->WaitForConsumers()->SetNumber(0);
        m_maximum = 0;
        if (!m_bArray) {
            for (int c = 0; c < m_nChannels; ++c) {
                const wchar_t* name = c < 8 ? kChannelNames[c] : L"X9";
                CSPOut* x = c < 8 ? Out(name) : nullptr;
                if (!x)
                    return Fail(FormatW(L"output %s is missing", name));
                if (x->WaitForConsumers()->SetVectorFilled(m_nLength, 0) != SPDATA_VECTOR)
                    return Fail(FormatW(L"failed to create output %s (short on storage?)", name));
            }
        } else {
            CSPOut* x = Out(L"X1");
            if (!x)
                return FailAt(L"output X1 is missing", kWaveSource, __LINE__);
            if (x->WaitForConsumers()->SetArrayFilled(m_nChannels, m_nLength, 0) == SPDATA_EMPTY)
                return Fail(FormatW(L"failed to create output X1 (short on storage?)"));
        }
        return true;
    }

    // The frame of channel c in this step's outputs: a vector, or a column of the array.
    double* ChannelFrame(int c) const
    {
        if (!m_bArray)
            return m_ppOutputValues[c]->GetVector(0);
        const CSPData::ColumnPointers columns = m_ppOutputValues[0]->GetMatrix();
        return columns ? columns[c] : m_ppOutputValues[0]->GetVector(0);
    }

    // The next n frames of the cursor, interleaved, at frames: read ahead when the cursor
    // allows it. The number of frames, 0 at the end, or a negative error.
    int NextFrames(int n, const void*& frames)
    {
        if (m_ahead.IsOn() && n <= m_ahead.GetFrames())
            return m_ahead.Next(*m_pCursor, n, frames);
        if (m_pCursor->GetBufferFrames() != n || m_pCursor->GetBuffer<void>() == nullptr)
            m_pCursor->SetBuffer(n);
        frames = m_pCursor->GetBuffer<void>();
        return m_pCursor->Transfer(1.0f);
    }

    // count samples of channel c from the interleaved frames at from (of the cursor's sample
    // kind), scaled and filtered.
    void ReadChannel(double* dst, const void* from, int c, int count, bool reset)
    {
        if (m_sampleKind == SAMPLE_PCM16)
            ReadChannelOf(dst, static_cast<const std::int16_t*>(from), c, count, reset);
        else
            ReadChannelOf(dst, static_cast<const float*>(from), c, count, reset);
    }

    template <class Sample> void ReadChannelOf(double* dst, const Sample* from, int c, int count, bool reset)
    {
        const Sample* src = from + c;
        const double g = m_gains.empty() ? 1.0 : m_gains[static_cast<std::size_t>(c)];
        double* state = m_states.empty() ? nullptr : &m_states[static_cast<std::size_t>(c)];
        if (state && reset)
            *state = 0;
        // The running maximum stays in a local: a member would be stored at every sample, as
        // dst might alias it. NaN samples leave it as it is.
        double maximum = m_maximum;
        if (state) {
            for (int i = 0; i < count; ++i, src += m_nChannels) {
                double y = g * SampleValue(*src);
                y -= *state * m_damping;
                *state = y;
                dst[i] = y;
                maximum = std::max(maximum, std::fabs(y));
            }
        } else if (m_nChannels == 1) {
            maximum = ScaleMonoFrame(dst, src, count, g, maximum);
        } else {
            maximum = m_nChannels == 2 ? ScaleChannelFrame<2>(dst, src, 2, count, g, maximum)
                                       : ScaleChannelFrame<0>(dst, src, m_nChannels, count, g, maximum);
        }
        m_maximum = maximum;
    }

    bool ReadFrame(int hop)
    {
        const void* from = nullptr;
        const int n = NextFrames(hop, from);
        if (n < 0)
            return false;
        const int fresh = std::min(n, hop);
        for (int c = 0; c < m_nChannels; ++c) {
            double* frame = ChannelFrame(c);
            std::copy(frame + hop, frame + m_nLength, frame);
            ReadChannel(frame + m_nLength - hop, from, c, fresh, false);
            std::fill(frame + m_nLength - hop + fresh, frame + m_nLength, 0.0);
        }
        return true;
    }

    void ReadAt(const CSPData* pos)
    {
        if (TypeOf(pos) != SPDATA_NUMBER)
            return;
        const auto p = static_cast<std::int64_t>(pos->GetNumber());
        if (m_pCursor->Seek(p) != p)
            return;
        const int half = m_nLength / 2;
        const std::int64_t start = p - half;
        const int zeros = start < 0 ? static_cast<int>(half - p) : 0;
        m_pCursor->Seek(std::max<std::int64_t>(start, 0));
        int n = m_pCursor->Transfer(1.0f);
        if (n < 0) {
            ReportErrorAt(L"atom=RSIGIN, zero length signal frame", kWaveSource, __LINE__);
            return;
        }
        n = std::min(n, m_nLength - zeros);
        for (int c = 0; c < m_nChannels; ++c) {
            double* frame = ChannelFrame(c);
            std::fill(frame, frame + zeros, 0.0);
            ReadChannel(frame + zeros, m_pCursor->GetBuffer<void>(), c, n, true);
            std::fill(frame + zeros + n, frame + m_nLength, 0.0);
        }
    }

    ESigInKind m_kind;
    std::unique_ptr<CSFIOAccess> m_pCursor;
    int m_sampleKind = SAMPLE_FLOAT; // of m_pCursor
    CSFIOReadAhead m_ahead; // of m_pCursor, for the sliding kinds
    int m_nChannels = 0;
    int m_nLength = 1024; // L
    int m_nShift = 256; // S
    std::vector<double> m_gains; // per channel, when K is given
    std::vector<double> m_states; // per channel, when D is not 0
    double m_damping = 0; // D
    double m_maximum = 0;
    bool m_bArray = false;
    int m_nFrames = 0; // N
    int m_nNext = 0; // the index of the next frame
    int m_nPosInput = 0; // POS (RSIGIN)
    int m_nIndexOutput = 0; // I, 0 for none
    int m_nMaximumOutput = 0; // XMAX, 0 for none
};

template <ESigInKind Kind> class CSPAtomSFSIGIN final : public CSPAtomSFIN {
public:
    CSPAtomSFSIGIN()
        : CSPAtomSFIN(Kind)
    {
    }
    // The reader at positions reads its position input every step; the framed readers read
    // their inputs in the preparation only.
    static constexpr SAtomPorts kPorts { Kind == SIGIN_A ? kAsiginInputs
            : Kind == SIGIN_R                            ? kRsiginInputs
                                                         : kSsiginInputs,
        Kind == SIGIN_R ? kRsiginOutputs : kFramedOutputs,
        Kind == SIGIN_R ? kStepAllPorts : kStepOutputsFetched };
};

constexpr const wchar_t* kRtsiginInputs[] = { L"SIG", L"L", L"LOOP", L"DONE", nullptr };
constexpr const wchar_t* kRtsiginOutputs[] = { L"X1", L"X2", L"SR", nullptr };

class CSPAtomSFRTSIGIN final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kRtsiginInputs, kRtsiginOutputs, kStepOutputsFetched };

    bool SecondPass() override
    {
        int loop = 0, done = 1;
        if (!GetInput(2)->GetIntParam(m_nLength, 1024) || m_nLength < 16
            || !GetInput(3)->GetBoolParam(loop, 0) || !GetInput(4)->GetBoolParam(done, 1))
            return false;
        m_bLoop = loop != 0;
        m_bDone = done != 0;
        CSFIO* stream = FindWaveStream(GetOwner(), InputData(1));
        if (!stream || stream->GetChannelCount() < 1 || stream->GetChannelCount() > 2)
            return false;
        m_nChannels = stream->GetChannelCount();
        m_pCursor = MakeFloatCursor(*stream, SOUNDFILE_READ, m_nLength);
        if (!m_pCursor)
            return false;
        const std::int64_t frames = m_pCursor->GetLast() - m_pCursor->GetFirst();
        if (frames / m_nLength < 2)
            return false;
        m_nBlocks = static_cast<int>((frames + m_nLength - 1) / m_nLength);
        if (!PrepareVectorOutput(*this, 1, m_nLength) || !PrepareVectorOutput(*this, 2, m_nLength)
            || !PrepareNumberOutput(*this, 3, stream->GetSampleRate()))
            return false;
        m_nBlock = 0;
        return true;
    }

    EStep Step(InputSpan, OutputSpan out) override
    {
        double* x1 = out[0]->GetVector(0);
        double* x2 = out[1]->GetVector(0);
        if (m_nBlock >= m_nBlocks) {
            if (m_bLoop) {
                m_nBlock = 0;
                m_pCursor->Seek(0);
            } else {
                std::fill(x1, x1 + m_nLength, 0.0);
                std::fill(x2, x2 + m_nLength, 0.0);
                if (m_bDone && GetOwner())
                    GetOwner()->RequestStop();
            }
            return EStep::Done;
        }
        const int n = m_pCursor->Transfer(1.0f);
        if (n < 1)
            return AbortStep(L"atom RTSIGIN, signal read failed");
        ++m_nBlock;
        const float* buffer = m_pCursor->GetBuffer<float>();
        for (int i = 0; i < n; ++i) {
            x1[i] = buffer[i * m_nChannels];
            x2[i] = buffer[i * m_nChannels + m_nChannels - 1];
        }
        std::fill(x1 + n, x1 + m_nLength, 0.0);
        std::fill(x2 + n, x2 + m_nLength, 0.0);
        return EStep::Done;
    }

private:
    std::unique_ptr<CSFIOAccess> m_pCursor;
    int m_nLength = 1024;
    int m_nChannels = 1;
    bool m_bLoop = false;
    bool m_bDone = true;
    int m_nBlocks = 0;
    int m_nBlock = 0;
};

} // namespace

std::unique_ptr<CSPAtom> MakeAsiginPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFSIGIN<SIGIN_A>>();
}

std::unique_ptr<CSPAtom> MakeSsiginPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFSIGIN<SIGIN_S>>();
}

std::unique_ptr<CSPAtom> MakeCsiginPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFSIGIN<SIGIN_C>>();
}

std::unique_ptr<CSPAtom> MakeRsiginPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFSIGIN<SIGIN_R>>();
}

std::unique_ptr<CSPAtom> MakeRtsiginPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFRTSIGIN>();
}

} // namespace qor
