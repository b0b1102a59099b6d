/*
 * Turns the textual parameters of a sequence entry into an item that can deliver its samples.
 * MakeSequenceItem picks a maker by kind number; the maker reads and checks the parameters and
 * then wraps a generator, a range of a sound file, another wave item or a linear-prediction
 * synthesizer. Lengths are in frames, and frequencies in Hz become fractions of the rate before
 * they reach a generator. Items set m_valid only once their source is ready, so callers must look
 * at it before rendering. Table-based makers hold the table's lock while they read it.
 */
#include "sound/wave/SequenceItems.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number/Units.h"
#include "runtime/items/ShellTable.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "sound/wave/SequenceLpc.h"

namespace qor {

namespace {

// The items whose source is a generator: the duration first, then the kind's numbers.
class CGeneratorItem : public CSFIOSQI {
public:
    CGeneratorItem(std::unique_ptr<sFunctionGen> generator, std::int64_t length)
    {
        m_generator = std::move(generator);
        m_length = length;
        // Tests the member, since the parameter has been moved from by now. Rendering is left to
        // the base class, which owns the generator.
        m_valid = m_generator && length > 0;
    }
};

// A duration of more than 0 frames at parameter 0.
bool Duration(const SequenceParams& params, double rate, std::int64_t& length)
{
    length = 0;
    return !params.empty() && SequencePosition(params, 0, length, rate) && length > 0;
}

// Bad parameters give a bare base item rather than a null pointer; null is kept for an unknown
// kind in MakeSequenceItem.
std::unique_ptr<CSFIOSQI> Refused()
{
    return std::make_unique<CSFIOSQI>();
}

std::unique_ptr<CSFIOSQI> Pause(const SequenceParams& params, int, double rate, const SSequenceItemSource&)
{
    std::int64_t length = 0;
    if (!Duration(params, rate, length))
        return Refused();
    // The constant generator's value is 1 times its amplitude, so an amplitude of 0 is silence.
    return std::make_unique<CGeneratorItem>(std::make_unique<sConstantGen>(0.0), length);
}

std::unique_ptr<CSFIOSQI> Value(const SequenceParams& params, int, double rate, const SSequenceItemSource&)
{
    std::int64_t length = 0;
    double value = 0;
    if (!Duration(params, rate, length) || !SequenceNumber(params, 1, value))
        return Refused();
    return std::make_unique<CGeneratorItem>(std::make_unique<sConstantGen>(value), length);
}

// Rectangle and triangle: amplitude 1, frequency rate/4 (0 < f <= rate/2), shape 0.5 (0 < s < 1).
template <class Gen>
std::unique_ptr<CSFIOSQI> Periodic(const SequenceParams& params, int, double rate, const SSequenceItemSource&)
{
    std::int64_t length = 0;
    double amplitude = 1, f = rate / 4, shape = 0.5;
    if (!Duration(params, rate, length) || !SequenceNumber(params, 1, amplitude)
        || !SequenceNumber(params, 2, f) || !SequenceNumber(params, 3, shape) || f <= 0 || f > rate / 2
        || shape <= 0 || shape >= 1)
        return Refused();
    // The generator wants the frequency as a fraction of the rate: the default rate/4 becomes
    // 0.25, a period of 4 samples, of which a shape of 0.5 makes 2 the high part or the rise.
    return std::make_unique<CGeneratorItem>(std::make_unique<Gen>(amplitude, f / rate, shape), length);
}

std::unique_ptr<CSFIOSQI> Noise(const SequenceParams& params, int, double rate, const SSequenceItemSource&)
{
    std::int64_t length = 0;
    double amplitude = 1;
    if (!Duration(params, rate, length) || !SequenceNumber(params, 1, amplitude))
        return Refused();
    // This constructor seeds from the object's address, so equal parameters do not promise equal
    // samples.
    return std::make_unique<CGeneratorItem>(std::make_unique<sWhiteNoiseGen>(amplitude), length);
}

std::unique_ptr<CSFIOSQI> Tone(
    const SequenceParams& params, int flags, double rate, const SSequenceItemSource&)
{
    std::int64_t length = 0;
    double amplitude = 1, f = rate / 4, phase = 0, factor = 1, offset = 0;
    int harmonics = 1;
    if (!Duration(params, rate, length) || !SequenceNumber(params, 1, amplitude)
        || !SequenceNumber(params, 2, f) || !SequenceNumber(params, 3, phase)
        || !SequenceInteger(params, 4, harmonics) || !SequenceNumber(params, 5, factor)
        || !SequenceNumber(params, 6, offset))
        return Refused();
    // The highest harmonic decides: at a rate of 16000, eight harmonics of 1000 Hz just reach the
    // limit of 8000, and an offset of 1 Hz more is refused.
    if (f <= 0 || f > rate / 2 || harmonics < 1 || harmonics * f + offset > rate / 2)
        return Refused();
    // With a factor of 1, n sines of unit height add up to at most n, so the division keeps the
    // sum within the given amplitude.
    if (flags & SQI_NORMALIZE)
        amplitude /= harmonics;
    // The offset is handed over in radians per sample: 100 Hz at a rate of 16000 is about 0.0393.
    return std::make_unique<CGeneratorItem>(std::make_unique<sNSineWaveGen>(amplitude, f / rate, phase,
                                                harmonics, factor, 2 * std::numbers::pi * offset / rate),
        length);
}

// A range of one channel of the current sound file, forwards or (option R) backwards.
class CSegmentItem : public CSFIOSQI {
public:
    // Every early return leaves m_valid unset and possibly m_stream null, so Render may be called
    // on a valid item only.
    CSegmentItem(const SequenceParams& params, int flags, CSoundFile* file)
    {
        if (!file)
            return;
        const double rate = file->GetSampleRate();
        // ParseRange works in int, so the frame count is capped at the largest int before the
        // narrowing.
        const auto frames = static_cast<int>(std::min<std::int64_t>(file->GetFrameCount(), 0x7FFFFFFF));
        int begin = 0;
        int end = frames;
        int channel = 1;
        double gain = 1;
        // No range, an empty one or "*" keeps the defaults, the whole file.
        if (!params.empty() && params[0] != L"*" && !params[0].empty()) {
            int code = 0;
            if (!ParseRange(params[0], begin, end, &code, rate, frames))
                return;
        }
        // The end is exclusive, so begin equal to end is an empty range; this also refuses a file
        // without frames. Channels count from 1.
        if (begin >= end || end > frames || !SequenceInteger(params, 1, channel) || channel < 1
            || channel > file->GetChannelCount() || !SequenceNumber(params, 2, gain))
            return;
        CChannelSet set;
        if (!set.Select(channel))
            return;
        // The stream carries just the one selected channel, so n frames fill exactly n floats in
        // Render.
        m_stream = std::make_unique<CSFIOStream>(file, begin, end, set);
        if (!m_stream->IsValid())
            return;
        m_gain = static_cast<float>(gain);
        m_reverse = (flags & SQI_REVERSE) != 0;
        m_length = end - begin;
        m_valid = true;
    }

    bool Render(std::int64_t position, int n, float* out) override
    {
        // Held over the whole call, so the stream's ends and the transfer that relies on them
        // belong together.
        CriticalSectionLock hold(m_stream->GetLock());
        // Backwards, blocks are taken from the end and each is then turned round. For a range of
        // 1000 to 5000, position 0 with n = 100 reads frames 4900 to 4999 and delivers 4999 first.
        // Position + n must not exceed the length, or the read would start before the range.
        const std::int64_t frame
            = m_reverse ? m_stream->GetLast() - position - n : m_stream->GetFirst() + position;
        if (m_stream->Transfer(SOUNDFILE_READ | SAMPLE_FLOAT, frame, n, out) != n)
            return false;
        if (m_reverse)
            std::reverse(out, out + n);
        if (m_gain != 1.0f)
            std::for_each(out, out + n, [this](float& x) { x *= m_gain; });
        return true;
    }

private:
    std::unique_ptr<CSFIOStream> m_stream;
    float m_gain = 1;
    bool m_reverse = false;
};

// The signal of another one-channel WAVE item, held by its usage count.
class CWaveItem : public CSFIOSQI {
public:
    CWaveItem(const SequenceParams& params, CSFIO* stream, const CSFIO* sequence)
    {
        double gain = 1;
        // The sequence itself is refused as a source, as the item would need the output it is
        // helping to make. One channel is required because Render's buffer has room for n single
        // samples.
        if (!stream || stream == sequence || !stream->IsValid() || stream->GetChannelCount() != 1
            || !SequenceNumber(params, 0, gain))
            return;
        m_stream = stream;
        // The reference is taken only after all checks, together with m_stream; the destructor
        // therefore releases exactly what was taken, and nothing for a refused item.
        m_stream->AddRef();
        m_gain = static_cast<float>(gain);
        // The length is read once, here; a later change of the wave's length does not reach this
        // item.
        m_length = stream->GetLength();
        m_valid = true;
    }
    ~CWaveItem() override
    {
        if (m_stream)
            m_stream->ReleaseRef();
    }

    bool Render(std::int64_t position, int n, float* out) override
    {
        CriticalSectionLock hold(m_stream->GetLock());
        if (m_stream->Transfer(SOUNDFILE_READ | SAMPLE_FLOAT, m_stream->GetFirst() + position, n, out) != n)
            return false;
        if (m_gain != 1.0f)
            std::for_each(out, out + n, [this](float& x) { x *= m_gain; });
        return true;
    }

private:
    CSFIO* m_stream = nullptr;
    float m_gain = 1;
};

// A cyclic waveform from a numeric field of an extended table: duration, amplitude, field,
// step denominator, step numerator.
std::unique_ptr<CSFIOSQI> Table(
    const SequenceParams& params, int flags, double rate, const SSequenceItemSource& source)
{
    std::int64_t length = 0;
    double amplitude = 1, denominator = 1, numerator = 1;
    if (!source.table || !Duration(params, rate, length) || !SequenceNumber(params, 1, amplitude)
        || amplitude == 0 || !SequenceNumber(params, 3, denominator) || !SequenceNumber(params, 4, numerator)
        || denominator <= 0 || numerator <= 0)
        return Refused();
    CShellTable& table = *source.table;
    // Held until the return, so that the field number, the entry count and the values come from
    // one state of the table. The values are copied, and the finished item no longer needs the
    // table.
    CShellTableLock hold(table);
    const int field = SequenceField(params, 2, table);
    if (!table.IsExtended() || table.GetNumEntries() < 2 || field < 0)
        return Refused();
    std::vector<double> values(static_cast<std::size_t>(table.GetNumEntries()));
    double peak = 0;
    for (std::size_t e = 0; e < values.size(); ++e) {
        table.GetNumber(static_cast<int>(e), field, values[e]);
        peak = std::max(peak, std::fabs(values[e]));
    }
    // A largest magnitude of 4 turns amplitude 1 into 0.25. A column of zeros has no peak to
    // divide by and keeps its amplitude.
    if ((flags & SQI_NORMALIZE) && peak > 0)
        amplitude /= peak;
    // The ratio sets the entries passed per sample: 100 entries with numerator 1 and denominator 2
    // last 200 samples per cycle. The rate matters for the duration alone.
    return std::make_unique<CGeneratorItem>(
        std::make_unique<sTableLookupGen>(values, amplitude, numerator, denominator), length);
}

// Linear-prediction synthesis from a table of frames, one frame per entry.
class CLpcItem : public CSFIOSQI {
public:
    // Expects a synthesizer that is not null: the item is marked valid without a test, and the
    // destructor uses the pointer.
    CLpcItem(std::unique_ptr<CLpcSynthesizer> synthesizer, std::int64_t length)
        : m_synthesizer(std::move(synthesizer))
    {
        m_length = length;
        m_valid = true;
    }
    ~CLpcItem() override { m_synthesizer->FreeBuffers(); }

    bool Render(std::int64_t, int n, float* out) override
    {
        // The position is ignored and the synthesizer carries on from where it stopped, so blocks
        // have to be asked for in order, from the beginning and without gaps.
        m_synthesizer->Generate(out, n);
        return true;
    }

private:
    std::unique_ptr<CLpcSynthesizer> m_synthesizer;
};

// The order must match the keyword list in ReadLpcF0, whose index is compared with these values.
enum { kF0Normal, kF0Constant, kF0Factor };

// The F0 part from parameters 4 to 6 (field, mode, value): no field, a word that is no field,
// or mode "constant": every frame at the value (0 by default); "factor": the column times the
// value (1 by default); "normal", another word or no mode: the column as it is.
void ReadLpcF0(const SequenceParams& params, const CShellTable& table, SLpcSetup& setup)
{
    // Without a usable field the mode parameter is not even read: there is no column to take or
    // scale, so the constant is all that remains.
    setup.f0Field = params.size() > 3 ? table.FindField(params[3]) : -1;
    const int mode
        = setup.f0Field < 0 ? kF0Constant : LpcKeyword(params, 4, { L"normal", L"constant", L"factor" });
    if (mode == kF0Constant) {
        setup.flags |= LPC_CONSTANT_F0;
        setup.f0Value = LpcNumber(params, 5, 0);
    } else if (mode == kF0Factor) {
        setup.flags |= LPC_SCALE_F0;
        setup.f0Value = LpcNumber(params, 5, 1);
    }
}

// frame length, coefficient field, order, F0 field, F0 mode, F0 value, gain field, gain mode,
// gain value, weighting ("linear", "energy"), excitation ("pulse", "wavetable"); the item
// lasts one frame length per entry of the table.
std::unique_ptr<CSFIOSQI> LPSyn(
    const SequenceParams& params, int, double rate, const SSequenceItemSource& source)
{
    // Frame length, coefficient field and order have no default; the parameters after them may be
    // missing.
    if (!source.table || params.size() < 3)
        return Refused();
    SLpcSetup setup;
    std::int64_t frameLength = 0;
    if (!SequencePosition(params, 0, frameLength, rate) || frameLength <= 1
        || !SequenceInteger(params, 2, setup.order) || setup.order < 2)
        return Refused();
    setup.frameLength = static_cast<int>(frameLength);
    if (LpcKeyword(params, 10, { L"pulse", L"wavetable" }) == 1)
        setup.flags |= LPC_GLOTTAL_PULSE;
    CShellTable& table = *source.table;
    // Spans the field lookups and the loading, so the field numbers still fit the table when its
    // frames are read.
    CShellTableLock hold(table);
    const int entries = table.GetNumEntries();
    setup.coefficientField = SequenceField(params, 1, table);
    ReadLpcF0(params, table, setup);
    ReadLpcGain(params, 6, table, setup);
    // Only the coefficient field is indispensable here; a missing F0 field has already become the
    // constant mode.
    if (entries < 1 || setup.coefficientField < 0)
        return Refused();
    std::unique_ptr<CLpcSynthesizer> synthesizer = LoadLpcSynthesizer(table, setup, rate);
    if (!synthesizer)
        return Refused();
    // A frame length of 160 and 300 entries give 48000 frames, 3 seconds at a rate of 16000. The
    // product is formed in 64 bits.
    return std::make_unique<CLpcItem>(std::move(synthesizer), frameLength * entries);
}

using ItemMaker
    = std::unique_ptr<CSFIOSQI> (*)(const SequenceParams&, int, double, const SSequenceItemSource&);

// The position in this array is the kind number, from 0 for Pause to 9 for LPSyn, so a new maker
// belongs at the end; one put in between would renumber those after it. The two lambdas fit
// constructors that need only part of the source to the common signature.
constexpr ItemMaker kMakers[] = {
    &Pause,
    &Value,
    &Periodic<sRectangleGen>,
    &Periodic<sTriangleGen>,
    &Noise,
    &Tone,
    [](const SequenceParams& p, int flags, double, const SSequenceItemSource& s)
        -> std::unique_ptr<CSFIOSQI> { return std::make_unique<CSegmentItem>(p, flags, s.file); },
    [](const SequenceParams& p, int, double, const SSequenceItemSource& s) -> std::unique_ptr<CSFIOSQI> {
        return std::make_unique<CWaveItem>(p, s.wave, s.sequence);
    },
    &Table,
    &LPSyn,
};

} // namespace

std::unique_ptr<CSFIOSQI> MakeSequenceItem(
    int kind, const SequenceParams& params, int flags, double rate, const SSequenceItemSource& source)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= std::size(kMakers))
        return nullptr;
    std::unique_ptr<CSFIOSQI> item = kMakers[kind](params, flags, rate, source);
    // Set after construction, also on refused items, which is why makers that depend on the flags
    // receive them as an argument.
    item->m_flags = flags;
    return item;
}

} // namespace qor
