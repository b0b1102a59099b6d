// The wave-item writing and mixing atoms:
//
//   SIGOUT    SIG, X1 .. X8 -> SR, I, XMAX   one frame per step into the stream of a WAVE
//                                           item: a number, a vector or each array column
//                                           is one channel
//   RTSIGOUT  SIG, X1, X2, ON -> SR, L      blocks of one or two channels into a mono or
//                                           stereo item until it is full; ON <= 0 pauses
//   MIXALL    MODE, X1 .. X8 -> Y, YMax     the sum, average (MODE > 0) or weighted sum
//                                           (MODE a vector) of vectors and array columns
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/WideFormat.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveAtom.h"

namespace qor {

namespace {

constexpr int kChannelInputs = 8;

// What one of the inputs X1 .. X8 contributed at preparation.
struct SChannelInput {
    // An input of an unsupported type is recorded as empty too, and both atoms that use this
    // record then skip it.
    int type = SPDATA_EMPTY; // number, vector or array; 0 for none
    int length = 0; // rows of a vector or array
    int columns = 0; // channels it gives

    // With numbers false a number counts as no input at all, which is how MIXALL ignores scalars
    // while SIGOUT takes each as a one-channel constant.
    static SChannelInput Of(const CSPData* value, bool numbers)
    {
        switch (TypeOf(value)) {
        case SPDATA_NUMBER:
            return numbers ? SChannelInput { SPDATA_NUMBER, 0, 1 } : SChannelInput {};
        case SPDATA_VECTOR:
            return { SPDATA_VECTOR, value->GetLength(), 1 };
        case SPDATA_ARRAY:
            return { SPDATA_ARRAY, value->GetLength(), value->GetColumnCount() };
        default:
            return {};
        }
    }
    bool Matches(const CSPData* value) const
    {
        // An input that gave nothing at preparation is not watched, so whatever turns up there
        // later is ignored rather than aborting the step. This also lets MIXALL pass over numbers,
        // although the comparison below recognizes them.
        if (type == SPDATA_EMPTY)
            return true;
        const SChannelInput now = Of(value, true);
        return now.type == type && now.length == length && now.columns == columns;
    }
};

// Column k of a vector or array value (an array stored as one column answers by element).
const double* ColumnOf(const CSPData& value, int k, std::vector<double>& scratch)
{
    // The result points either into value or into scratch. In the latter case the next call with
    // the same scratch overwrites it, so a column must be used up before the next is fetched. For
    // a vector k plays no part.
    if (value.GetType() == SPDATA_VECTOR)
        return value.GetVector(0);
    const CSPData::ColumnPointers columns = value.GetMatrix();
    if (columns && columns.GetCount() > k)
        return columns[k];
    const int rows = value.GetLength();
    scratch.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        scratch[static_cast<std::size_t>(r)] = value.GetElement(r, k);
    return scratch.data();
}

constexpr const wchar_t* kSigoutInputs[]
    = { L"SIG", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", nullptr };
constexpr const wchar_t* kSigoutOutputs[] = { L"SR", L"I", L"XMAX", nullptr };

// Each step interleaves the inputs into one buffer of m_nLength frames and writes it at the
// cursor. SecondPass fixes the shape of every input, and Step relies on it for its indexing.
// InputData counts inputs from 1 while the spans of Step count from 0, so X1 is InputData(2) there
// and in[1] here.
class CSPAtomSFSIGOUT final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kSigoutInputs, kSigoutOutputs };

    bool SecondPass() override
    {
        const CSPData* sig = InputData(1);
        if (TypeOf(sig) != SPDATA_STRING)
            return FailInput(L"input %s is not a string and, hence, does not denote a wave item");
        if (!GetOwner() || !GetOwner()->FindShellItem(sig->GetString(), 9))
            return FailInput(L"input %s does not denote an existing wave item");
        CSFIO* stream = FindWaveStream(GetOwner(), sig);
        if (!stream)
            return FailInput(L"input %s does not have a valid input stream");
        int channels = 0;
        m_nLength = 0;
        for (int i = 0; i < kChannelInputs; ++i) {
            const CSPData* x = InputData(2 + i);
            m_inputs[i] = SChannelInput::Of(x, true);
            channels += m_inputs[i].columns;
            if (m_inputs[i].type != SPDATA_VECTOR && m_inputs[i].type != SPDATA_ARRAY)
                continue;
            // The first vector or array of nonzero length sets the frame length, and later ones
            // must equal it. Numbers have no length and are left out of the comparison.
            if (m_nLength == 0)
                m_nLength = m_inputs[i].length;
            else if (m_inputs[i].length != m_nLength)
                return Fail(FormatW(L"length of input %s is %d and differs from the frame length of %d",
                    GetInputName(2 + i), m_inputs[i].length, m_nLength));
        }
        // Numbers alone are not enough: at least one vector or array has to say how many frames a
        // step writes.
        if (m_nLength == 0)
            return FailAt(L"frame length is zero", kWaveSource, __LINE__);
        // The match is exact, so a surplus is refused as well. A number in X1, a three-column
        // array in X2 and a vector in X3 give 1 + 3 + 1 = 5 channels.
        if (channels != stream->GetChannelCount())
            return Fail(FormatW(L"there are %d input signals which is not enough for %d channels", channels,
                stream->GetChannelCount()));
        m_nChannels = channels;
        m_pCursor = MakeFloatCursor(*stream, SOUNDFILE_READWRITE, 0);
        if (!m_pCursor)
            return FailAt(FormatW(L"input %s is not a writable stream, or its type is other than FLOAT",
                              GetInputName(1)),
                kWaveSource, __LINE__);
        // The buffer is sized in a call of its own, so that a shortage of storage gets a different
        // message from a stream that cannot be written.
        if (!m_pCursor->SetBuffer(m_nLength))
            return Fail(
                FormatW(L"failed to set buffer for a frame length of %d - short on storage?", m_nLength));
        m_nFrames = 0;
        m_maximum = 0;
        // The rate is set here once; Step updates only outputs 2 and 3, which are out[1] and
        // out[2].
        return PrepareNumberOutput(*this, 1, stream->GetSampleRate()) && PrepareNumberOutput(*this, 2, 0)
            && PrepareNumberOutput(*this, 3, 0);
    }
    void InvalidState() override { FailAt(L"invalid state", kWaveSource, __LINE__); }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        float* buffer = m_pCursor->GetBuffer<float>();
        int c = 0;
        for (int i = 0; i < kChannelInputs; ++i) {
            const CSPData* x = in[1 + i];
            // This has to come before the copy: an array that gained a column would push c past
            // the channels the buffer was sized for, and a shorter vector would be read beyond its
            // end.
            if (!m_inputs[i].Matches(x))
                return AbortStep(
                    FormatW(L"atom SIGOUT, input X%d changed its type or length since preparation", i + 1));
            if (m_inputs[i].type == SPDATA_NUMBER) {
                const auto v = static_cast<float>(x->GetNumber());
                // A number is held constant over the whole frame. Channel c of sample f lies at f
                // * m_nChannels + c, so with 2 channels sample 3 of channel 1 is buffer[7].
                for (int f = 0; f < m_nLength; ++f)
                    buffer[f * m_nChannels + c] = v;
                ++c;
            } else if (m_inputs[i].type != SPDATA_EMPTY) {
                // c runs on across inputs, so channels follow the order X1 to X8 with the columns
                // of an array side by side.
                for (int k = 0; k < m_inputs[i].columns; ++k, ++c) {
                    const double* column = ColumnOf(*x, k, m_scratch);
                    for (int f = 0; f < m_nLength; ++f)
                        buffer[f * m_nChannels + c] = static_cast<float>(column[f]);
                }
            }
        }
        const int n = m_pCursor->Transfer(1.0f);
        if (n < 1)
            return AbortStepAt(L"atom SIGOUT, write failed", kWaveSource, __LINE__);
        // Only the n frames that were transferred count towards the peak, which may be fewer than
        // m_nLength. It is never reset between steps, so XMAX covers the run since preparation.
        for (int s = 0; s < n * m_nChannels; ++s)
            m_maximum = std::max(m_maximum, static_cast<double>(std::fabs(buffer[s])));
        ++m_nFrames;
        out[1]->UpdateNumber(m_nFrames);
        out[2]->UpdateNumber(m_maximum);
        return EStep::Done;
    }

private:
    bool FailInput(const wchar_t* format) { return Fail(FormatW(format, GetInputName(1))); }

    std::unique_ptr<CSFIOAccess> m_pCursor;
    std::array<SChannelInput, kChannelInputs> m_inputs {};
    int m_nLength = 0; // L
    int m_nChannels = 0;
    // Counts completed steps, each a block of m_nLength samples per channel, not single sample
    // frames.
    int m_nFrames = 0;
    double m_maximum = 0;
    std::vector<double> m_scratch;
};

constexpr const wchar_t* kRtsigoutInputs[] = { L"SIG", L"X1", L"X2", L"ON", nullptr };
constexpr const wchar_t* kRtsigoutOutputs[] = { L"SR", L"L", nullptr };

// Step appends one block at a time and tracks in m_position how much of the item's range has been
// used. Once the range is full it asks the owner to stop, and any further step returns without
// writing.
class CSPAtomSFRTSIGOUT final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kRtsigoutInputs, kRtsigoutOutputs };

    bool SecondPass() override
    {
        const CSPData* x1 = InputData(2);
        // X1 sets the block length for the whole run, and blocks under 16 samples are refused.
        if (TypeOf(x1) != SPDATA_VECTOR || x1->GetLength() < 16)
            return false;
        m_nLength = x1->GetLength();
        const CSPData* x2 = InputData(3);
        m_nInputs = 1;
        // X2 is optional: if it is not a vector the atom runs on X1 alone, but a vector of another
        // length is refused.
        if (TypeOf(x2) == SPDATA_VECTOR) {
            if (x2->GetLength() != m_nLength)
                return false;
            m_nInputs = 2;
        }
        CSFIO* stream = FindWaveStream(GetOwner(), InputData(1));
        if (!stream || stream->GetChannelCount() < 1 || stream->GetChannelCount() > 2)
            return false;
        m_nChannels = stream->GetChannelCount();
        m_pCursor = MakeFloatCursor(*stream, SOUNDFILE_READWRITE, m_nLength);
        if (!m_pCursor)
            return false;
        if (!PrepareNumberOutput(*this, 1, stream->GetSampleRate()) || !PrepareNumberOutput(*this, 2, 0))
            return false;
        // The limit is the cursor's own range, in frames, so it can be compared directly with
        // m_position, which grows by the block length.
        m_range = m_pCursor->GetLast() - m_pCursor->GetFirst();
        m_position = 0;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        const CSPData* on = m_ppInputValues[3];
        // ON pauses only when it is a number of 0 or less; an input of another type leaves the
        // atom running. A paused step returns before the inputs are checked and leaves m_position
        // alone, so writing resumes where it stopped.
        if (m_position >= m_range || (TypeOf(on) == SPDATA_NUMBER && on->GetNumber() <= 0))
            return EStep::Done;
        const CSPData* x1 = m_ppInputValues[1];
        const CSPData* x2 = m_ppInputValues[2];
        // The lengths are checked at every step because the loop below reads m_nLength samples
        // from each vector without looking again.
        if (TypeOf(x1) != SPDATA_VECTOR || x1->GetLength() != m_nLength
            || (m_nInputs == 2 && (TypeOf(x2) != SPDATA_VECTOR || x2->GetLength() != m_nLength)))
            return AbortStep(L"atom RTSIGOUT, input X1 or X2 changed its type or length since preparation");
        // A stereo item fed by X1 alone gets X1 in both channels.
        const double* left = x1->GetVector(0);
        const double* right = m_nInputs == 2 ? x2->GetVector(0) : left;
        float* buffer = m_pCursor->GetBuffer<float>();
        // For a mono item the stride is 1 and only left is written, even when X2 is connected. For
        // a stereo item, sample i goes to buffer[2i] and buffer[2i + 1].
        for (int i = 0; i < m_nLength; ++i) {
            buffer[i * m_nChannels] = static_cast<float>(left[i]);
            if (m_nChannels == 2)
                buffer[i * 2 + 1] = static_cast<float>(right[i]);
        }
        if (m_pCursor->Transfer(1.0f) < 1)
            return AbortStep(L"atom RTSIGOUT, signal write failed");
        m_position += m_nLength;
        // With a range of 1000 and blocks of 300 the position goes 300, 600, 900 and then 1200,
        // which is cut to 1000 so that L does not exceed the item's length. That same step
        // requests the stop.
        if (m_position >= m_range) {
            m_position = m_range;
            if (GetOwner())
                GetOwner()->RequestStop();
        }
        m_ppOutputValues[1]->UpdateNumber(static_cast<double>(m_position));
        return EStep::Done;
    }

private:
    std::unique_ptr<CSFIOAccess> m_pCursor;
    int m_nLength = 0;
    int m_nInputs = 1;
    int m_nChannels = 1;
    std::int64_t m_position = 0;
    std::int64_t m_range = 0;
};

constexpr const wchar_t* kMixallInputs[]
    = { L"MODE", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", nullptr };
constexpr const wchar_t* kMixallOutputs[] = { L"Y", L"YMax", nullptr };
enum { MIX_SUM, MIX_AVERAGE, MIX_WEIGHTED };

// Every vector and every array column counts as one channel, and each step adds them all up into
// Y. The mode, the number of channels and the length are settled in SecondPass, so changing a
// numeric MODE later has no effect until the atom is prepared again.
class CSPAtomSFMIXALL final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kMixallInputs, kMixallOutputs };

    bool SecondPass() override
    {
        m_nLength = 0;
        m_nChannels = 0;
        for (int i = 0; i < kChannelInputs; ++i) {
            m_inputs[i] = SChannelInput::Of(InputData(2 + i), false);
            if (m_inputs[i].type == SPDATA_EMPTY)
                continue;
            if (m_nLength != 0 && m_inputs[i].length != m_nLength)
                return false;
            m_nLength = m_inputs[i].length;
            m_nChannels += m_inputs[i].columns;
        }
        // Besides refusing an atom with nothing to mix, this guarantees at least one sample, which
        // Step needs when it dereferences the results of minmax_element.
        if (m_nChannels == 0 || m_nLength < 1)
            return false;
        const CSPData* mode = InputData(1);
        if (TypeOf(mode) == SPDATA_VECTOR) {
            // There must be a weight for each channel, not for each input: a two-column array and
            // a vector need three. Extra weights are allowed and go unused.
            if (mode->GetLength() < m_nChannels)
                return false;
            m_nMode = MIX_WEIGHTED;
        } else {
            // Any MODE that is neither a vector nor a positive number, including a missing one,
            // gives the plain sum.
            m_nMode = TypeOf(mode) == SPDATA_NUMBER && mode->GetNumber() > 0 ? MIX_AVERAGE : MIX_SUM;
        }
        if (!PrepareVectorOutput(*this, 1, m_nLength) || !PrepareNumberOutput(*this, 2, 0))
            return false;
        m_maximum = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const CSPData* mode = in[0];
        // MODE is checked again only when weights are in use, since only then does the loop index
        // into it. The first mismatch ends the search through the inputs.
        bool same
            = m_nMode != MIX_WEIGHTED || (TypeOf(mode) == SPDATA_VECTOR && mode->GetLength() >= m_nChannels);
        for (int i = 0; i < kChannelInputs && same; ++i)
            same = m_inputs[i].Matches(in[1 + i]);
        if (!same)
            return AbortStep(L"atom MIXALL, an input changed its type or length since preparation");
        double* y = out[0]->GetVector(0);
        // Y keeps its storage between steps and the loop below adds to it, so without the clearing
        // each block would pile up on the one before.
        std::fill(y, y + m_nLength, 0.0);
        int channel = 0;
        for (int i = 0; i < kChannelInputs; ++i) {
            if (m_inputs[i].type == SPDATA_EMPTY)
                continue;
            // channel keeps counting over all inputs and so picks the weight: with two columns in
            // X1 and a vector in X2, the columns take weights 0 and 1 and the vector takes weight
            // 2.
            for (int k = 0; k < m_inputs[i].columns; ++k, ++channel) {
                const double* column = ColumnOf(*in[1 + i], k, m_scratch);
                const double w = m_nMode == MIX_WEIGHTED ? mode->GetVector(0)[channel] : 1.0;
                for (int f = 0; f < m_nLength; ++f)
                    y[f] += column[f] * w;
            }
        }
        // The divisor is the number of channels, not of connected inputs: a sum of 2.0 over 4
        // channels becomes 0.5.
        if (m_nMode == MIX_AVERAGE)
            for (int f = 0; f < m_nLength; ++f)
                y[f] *= 1.0 / m_nChannels;
        // The largest magnitude is at one of the two extremes: with lo = -0.9 and hi = 0.4 the
        // block's peak is 0.9. YMax rises only when that exceeds the peak of the earlier steps.
        const auto [lo, hi] = std::minmax_element(y, y + m_nLength);
        m_maximum = std::max(m_maximum, std::max(std::fabs(*lo), std::fabs(*hi)));
        out[1]->UpdateNumber(m_maximum);
        return EStep::Done;
    }

private:
    std::array<SChannelInput, kChannelInputs> m_inputs {};
    int m_nMode = MIX_SUM;
    int m_nLength = 0;
    int m_nChannels = 0;
    double m_maximum = 0;
    std::vector<double> m_scratch;
};

} // namespace

// The atom classes have internal linkage, so other files can obtain them only through this
// function and the two after it, as plain CSPAtom prototypes.
std::unique_ptr<CSPAtom> MakeSigoutPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFSIGOUT>();
}

std::unique_ptr<CSPAtom> MakeRtsigoutPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFRTSIGOUT>();
}

std::unique_ptr<CSPAtom> MakeMixallPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFMIXALL>();
}

} // namespace qor
