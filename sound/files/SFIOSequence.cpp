/*
 * Mixes timed, synthesised items into one interleaved signal and converts it to the sample kind a
 * reader asks for. Items are collected while the sequence is open; completing it sorts them by
 * begin, and the reading loops depend on that order. A read is cut into spans with a fixed set of
 * sounding items, and in each span the summing items are mixed before the multiplying ones. An
 * item's samples run from its source through its filters, amplitude modulation and envelope.
 * Generators continue from call to call, so spans must be rendered in order, unless a cached
 * rendering serves the read.
 */
#include "sound/files/SFIOSequence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "platform/Memory.h"
#include "runtime/items/ShellTable.h"
#include "sound/wave/SequenceLpc.h"

namespace qor {

// ---- parameters --------------------------------------------------------------------------------

namespace {

bool IsDefault(const SequenceParams& params, std::size_t i)
{
    // The size test comes first, so any index may be asked of a short parameter list.
    return i >= params.size() || params[i].empty() || params[i] == L"*";
}

} // namespace

bool SequenceNumber(const SequenceParams& params, std::size_t i, double& value)
{
    return IsDefault(params, i) || EvaluateDouble(params[i], value);
}

bool SequenceInteger(const SequenceParams& params, std::size_t i, int& value)
{
    return IsDefault(params, i) || EvaluateInteger(params[i], value);
}

bool SequencePosition(const SequenceParams& params, std::size_t i, std::int64_t& value, double rate)
{
    if (IsDefault(params, i))
        return true;
    // ParsePosition delivers an int, and value is written only once parsing has succeeded.
    int position = 0;
    if (!ParsePosition(params[i], position, rate, 0))
        return false;
    value = position;
    return true;
}

int SequenceField(const SequenceParams& params, std::size_t i, const CShellTable& table)
{
    const int field = IsDefault(params, i) ? 0 : table.FindField(params[i]);
    // The default field 0 is checked like a named one: a table whose first field is not numeric
    // also gives -1.
    return field >= 0 && table.AreNumericFields(field, 1) ? field : -1;
}

// ---- items ---------------------------------------------------------------------------------------

bool CSFIOSQI::Render(std::int64_t, int n, float* out)
{
    // The position is ignored because the generator carries on from its last sample. Callers must
    // ask for samples in sequence, without gaps or repeats.
    if (!m_generator)
        return false;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(m_generator->Next());
    return true;
}

bool CSFIOSQI::RenderItem(std::int64_t position, int n, float* out)
{
    if (!Render(position, n, out))
        return false;
    // Both filters work in place on the rendered samples. Modulation and envelope come later, so
    // the gain changes they make are not smoothed by the filters.
    if (m_filter)
        m_filter->FilterFloats(out, out, n, false);
    if (m_lpFilter)
        m_lpFilter->Filter(out, out, n);
    if (m_amod) {
        for (int i = 0; i < n; ++i)
            out[i] *= static_cast<float>(m_amod->Next()) + m_amodOffset;
    }
    if (!m_envelope.empty())
        ApplyEnvelopeGain(position, n, out);
    return true;
}

void CSFIOSQI::ApplyEnvelopeGain(std::int64_t position, int n, float* out) const
{
    // Relies on the points being sorted with distinct times, as ApplyEnvelope leaves them. As t
    // grows, k moves forwards to the last point at or before t. With points (0, 0), (100, 1) and
    // (200, 0), t = 150 selects k = 1 and the linear gain is 1 - 50/100 = 0.5.
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
        const std::int64_t t = position + i;
        while (k + 1 < m_envelope.size() && m_envelope[k + 1].first <= t)
            ++k;
        // Outside the points the sample keeps its level.
        if (k + 1 >= m_envelope.size() || t < m_envelope[k].first)
            continue;
        const auto [t0, g0] = m_envelope[k];
        const auto [t1, g1] = m_envelope[k + 1];
        const double span = static_cast<double>(t1 - t0);
        double gain = 0;
        if (m_envelopeKind == 1) {
            // Kind 1 joins two points with half a sine period. Between t0 = 0 and t1 = 100 the
            // centre is 50: the sine is -1 at t0, giving g0, 0 at the centre, giving the mean, and
            // it approaches 1 and g1 towards t1.
            const double centre = static_cast<double>((t0 + t1) / 2);
            gain = g0 == g1
                ? g0
                : (g0 + g1) / 2.0 + (g1 - g0) / 2.0 * std::sin(std::numbers::pi * (t - centre) / span);
        } else {
            gain = g0 + (g1 - g0) * static_cast<double>(t - t0) / span;
        }
        out[i] = static_cast<float>(out[i] * gain);
    }
}

bool CSFIOSQI::ApplyEnvelope(const SequenceParams& params, int kind, double rate)
{
    if (!m_envelope.empty())
        return false;
    // Points are gathered in a local list, so a refusal part way leaves the item unchanged.
    std::vector<std::pair<std::int64_t, float>> points;
    // Parameters come in pairs of time and gain. A last time without a gain is ignored, and so are
    // pairs after the eighth.
    for (std::size_t i = 0; i + 1 < params.size() && points.size() < 8; i += 2) {
        std::int64_t t = 0;
        double gain = 0;
        if (IsDefault(params, i) || !SequencePosition(params, i, t, rate)
            || !EvaluateDouble(params[i + 1], gain))
            return false;
        // A negative time counts back from the item's end: -100 in an item of 1000 samples means
        // 900.
        if (t < 0)
            t += m_length;
        if (t < 0 || t > m_length)
            return false;
        points.emplace_back(t, static_cast<float>(gain));
    }
    if (points.empty())
        return false;
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two points at one time would give a zero span, by which ApplyEnvelopeGain divides.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].first == points[i - 1].first)
            return false;
    // Missing end points are added with gain 0, so the envelope covers the whole item. A single
    // point (500, 1) in 1000 samples becomes a rise from 0 and a fall back to 0.
    if (points.front().first >= 1)
        points.insert(points.begin(), { 0, 0.0f });
    if (points.back().first < m_length)
        points.emplace_back(m_length, 0.0f);
    m_envelope = std::move(points);
    m_envelopeKind = kind;
    return true;
}

bool CSFIOSQI::ApplyFilter(const SequenceParams& params, int iirClass, bool bandStop, double rate)
{
    if (m_filter)
        return false;
    double low = 0, high = 0, ripple = 1, attenuation = 30;
    int order = 3;
    // Unreadable parameters keep their defaults.
    auto number = [&](std::size_t i, double& v) {
        // Reading into a copy protects the default from a failed evaluation.
        double read = v;
        if (SequenceNumber(params, i, read))
            v = read;
    };
    number(0, low);
    number(1, high);
    int readOrder = order;
    if (SequenceInteger(params, 2, readOrder))
        order = readOrder;
    number(3, ripple);
    number(4, attenuation);
    // Band edges become fractions of the sample rate: at 44100 Hz, 4410 Hz is 0.1 and the upper
    // limit 0.5 is 22050 Hz. If the second parameter is missing, high stays 0 and the filter is
    // refused.
    low /= rate;
    high /= rate;
    if (low < 0 || low >= high || high > 0.5 || order <= 1 || ripple <= 0 || attenuation <= 0)
        return false;
    auto filter = std::make_unique<CIIRFilter>();
    if (!filter->Design(low, high, order, ripple, attenuation, bandStop, iirClass))
        return false;
    m_filter = std::move(filter);
    return true;
}

bool CSFIOSQI::ApplyLPFilter(CShellTable* table, const SequenceParams& params, double rate)
{
    if (m_lpFilter || !table)
        return false;
    SLpcSetup setup;
    setup.flags = LPC_CONSTANT_F0;
    if (!SequenceInteger(params, 1, setup.order) || setup.order < 2)
        return false;
    // Held until the synthesizer is loaded, so that the entry count behind the frame length still
    // matches the rows being read.
    CShellTableLock hold(*table);
    const int entries = table->GetNumEntries();
    if (entries < 1)
        return false;
    // The table's entries share the item evenly: 100 entries over 44100 samples give frames of
    // 441. More entries than samples give 0, which is refused below.
    const std::int64_t frameLength = m_length / entries;
    if (frameLength <= 1 || frameLength > std::numeric_limits<int>::max())
        return false;
    setup.frameLength = static_cast<int>(frameLength);
    setup.coefficientField = SequenceField(params, 0, *table);
    if (setup.coefficientField < 0)
        return false;
    ReadLpcGain(params, 2, *table, setup);
    m_lpFilter = LoadLpcSynthesizer(*table, setup, rate);
    return m_lpFilter != nullptr;
}

namespace {

// The generator of a modulation: S sine (third parameter the phase), R rectangle or T
// triangle (the duty or peak); f in Hz.
std::unique_ptr<sFunctionGen> ModulationWave(
    wchar_t wave, const SequenceParams& params, double amplitude, double f, double rate)
{
    if (wave == L'S') {
        double phase = 0;
        if (!SequenceNumber(params, 2, phase))
            return nullptr;
        return std::make_unique<sSineWaveGen>(amplitude, f / rate, phase);
    }
    double shape = 0.5;
    // The shape divides the period in two, so 0 and 1, which would leave one part empty, are
    // refused.
    if (!SequenceNumber(params, 2, shape) || shape <= 0 || shape >= 1)
        return nullptr;
    if (wave == L'R')
        return std::make_unique<sRectangleGen>(amplitude, f / rate, shape);
    if (wave == L'T')
        return std::make_unique<sTriangleGen>(amplitude, f / rate, shape);
    return nullptr;
}

// Linear, Decibel and Cents share one signature so that TableCurve can take any of them as its
// map.
bool Linear(double& value, double scale, double)
{
    value *= scale;
    return true;
}
bool Decibel(double& value, double scale, double)
{
    // With scale 1, -20 dB gives a factor of 0.1 and 0 dB gives 1.
    value = std::pow(10.0, value / 20.0) * scale;
    return true;
}
bool Cents(double& value, double scale, double)
{
    // 1200 cents double the scale: 440 becomes 880. Values of -1000000 and below give exactly 0,
    // which the power alone would not express.
    value = value <= -1000000.0 ? 0.0 : std::pow(2.0, value / 1200.0) * scale;
    return true;
}

} // namespace

// The points (time, value) of a table as an envelope over the item's length: time field
// parameter 0 ("*": the entry index), value field parameter 1 ("*": field 0); each value
// mapped with scale and divided by divisor; times must increase strictly.
std::unique_ptr<sFunctionGen> CSFIOSQI::TableCurve(const SequenceParams& params, CShellTable& table,
    bool (*map)(double&, double, double), double scale, double divisor)
{
    CShellTableLock hold(table);
    if (!table.IsExtended() || table.GetNumEntries() < 2)
        return nullptr;
    const bool indexTime = IsDefault(params, 0);
    const int timeField = indexTime ? -1 : SequenceField(params, 0, table);
    const int valueField = SequenceField(params, 1, table);
    // timeField is also -1 when the entry index serves as time, so a missing field counts as an
    // error only in the other case.
    if ((!indexTime && timeField < 0) || valueField < 0)
        return nullptr;
    std::vector<std::pair<float, float>> points;
    for (int e = 0; e < table.GetNumEntries(); ++e) {
        double t = e;
        double v = 0;
        if ((!indexTime && !table.GetNumber(e, timeField, t)) || !table.GetNumber(e, valueField, v))
            return nullptr;
        // Written as a negated comparison so that a time that is not a number is refused along
        // with equal or falling times.
        if (!points.empty() && !(t > points.back().first))
            return nullptr;
        map(v, scale, 0);
        points.emplace_back(static_cast<float>(t), static_cast<float>(v / divisor));
    }
    // The generator takes its length as an int, so longer items are capped at the largest int.
    return std::make_unique<sTableEnvelopeGen>(
        points, static_cast<int>(std::min<std::int64_t>(m_length, 0x7FFFFFFF)));
}

bool CSFIOSQI::ApplyAmplitudeModulation(
    const SequenceParams& params, wchar_t wave, CShellTable* table, bool decibel, double rate)
{
    if (m_amod || params.size() < 2)
        return false;
    if (table) {
        double scale = 1;
        if (!SequenceNumber(params, 2, scale) || (decibel && scale <= 0))
            return false;
        m_amod = TableCurve(params, *table, decibel ? &Decibel : &Linear, scale, 1.0);
        // The table's values are the gain itself, so nothing is added to them.
        m_amodOffset = 0;
        return m_amod != nullptr;
    }
    double depth = 0, f = 0;
    if (!EvaluateDouble(params[0], depth) || !EvaluateDouble(params[1], f) || depth < 0 || depth > 1 || f <= 0
        || f > rate / 2)
        return false;
    // The wave is centred on 1 - depth/2. For depth 0.5 the amplitude is 0.25 and the offset 0.75,
    // so a wave swinging by its full amplitude keeps the gain between 0.5 and 1.
    m_amod = ModulationWave(wave, params, depth / 2, f, rate);
    m_amodOffset = static_cast<float>(1.0 - depth / 2);
    return m_amod != nullptr;
}

bool CSFIOSQI::ApplyFrequencyModulation(
    const SequenceParams& params, wchar_t wave, CShellTable* table, wchar_t unit, double rate)
{
    // The modulator acts on the item's own generator, so an item without one is refused. A second
    // modulation is refused too, which keeps the pointer given to the generator from being
    // replaced.
    if (!m_generator || m_fmod || params.size() < 2)
        return false;
    std::unique_ptr<sFunctionGen> modulator;
    if (table) {
        double scale = 1;
        if (!SequenceNumber(params, 2, scale) || (unit == L'C' && scale <= 0))
            return false;
        // Brings kilohertz to hertz; TableCurve then divides by the rate. A table value of 2 with
        // scale 1 at 44100 Hz becomes 2000/44100, about 0.045 cycles per sample.
        if (unit == L'K')
            scale *= 1000;
        modulator = TableCurve(params, *table, unit == L'C' ? &Cents : &Linear, scale, rate);
    } else if (wave == L'W') {
        double deviation = 0, power = 1;
        if (!EvaluateDouble(params[0], deviation) || !SequenceNumber(params, 1, power)
            || deviation < -rate / 2 || deviation > rate / 2)
            return false;
        modulator = std::make_unique<sSweepGen>(
            deviation / rate, static_cast<int>(std::min<std::int64_t>(m_length, 0x7FFFFFFF)), power);
    } else {
        double deviation = 0, f = 0;
        if (!EvaluateDouble(params[0], deviation) || !EvaluateDouble(params[1], f) || deviation < 0
            || deviation > rate / 2 || f <= 0 || f > rate / 2)
            return false;
        // The amplitude is half the deviation, in cycles per sample: 100 Hz at 44100 Hz gives
        // 50/44100.
        modulator = ModulationWave(wave, params, deviation / (2 * rate), f, rate);
    }
    if (!modulator)
        return false;
    m_fmod = std::move(modulator);
    // The generator receives a plain pointer while m_fmod keeps ownership, so m_fmod must stay in
    // place as long as the generator runs. The restart comes after the modulator is attached.
    m_generator->SetModulator(m_fmod.get());
    m_generator->Restart();
    return true;
}

// ---- the sequence ----------------------------------------------------------------------------------

CSFIOSequence::CSFIOSequence(int channels, double rate)
    : CSFIO(SFIO_SEQUENCE)
{
    m_channels = channels;
    m_sampleRate = rate;
    m_deviceRate = rate;
    m_channelSet.SelectAll();
}

CSFIOSequence::~CSFIOSequence() = default;

void CSFIOSequence::AddItem(std::unique_ptr<CSFIOSQI> item)
{
    CriticalSectionLock hold(m_lock);
    // An item that arrives after the sequence has closed is destroyed when this call returns.
    if (m_state == kOpen && item)
        m_items.push_back(std::move(item));
}

CSFIOSQI* CSFIOSequence::GetItem(int i)
{
    CriticalSectionLock hold(m_lock);
    if (m_state != kOpen || m_items.empty())
        return nullptr;
    // The returned pointer stays owned by the sequence. It survives later additions and the
    // sorting, since those move the owning pointers and not the items.
    if (i < 0)
        return m_items.back().get();
    return static_cast<std::size_t>(i) < m_items.size() ? m_items[static_cast<std::size_t>(i)].get()
                                                        : nullptr;
}

bool CSFIOSequence::Complete()
{
    CriticalSectionLock hold(m_lock);
    if (m_state == kCompleted)
        return true;
    // The lock is held throughout completion, so this state can be met here only by a nested call
    // on the same thread.
    if (m_state == kCompleting)
        return false;
    m_state = kCompleting;
    // TransferFloat and Render stop at the first item that begins too late, which is correct only
    // in this order. Items equal in begin and length keep the order in which they were added.
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
        return a->m_begin != b->m_begin ? a->m_begin < b->m_begin : a->m_length < b->m_length;
    });
    m_first = 0;
    m_last = 0;
    for (auto& item : m_items) {
        // Ends are exclusive and fixed here. Items of 1000 samples beginning at 0 and 500 end at
        // 1000 and 1500, so m_last is 1500.
        item->m_end = item->m_begin + item->m_length;
        m_last = std::max(m_last, item->m_end);
    }
    m_state = kCompleted;
    return true;
}

bool CSFIOSequence::Prerender()
{
    CriticalSectionLock hold(m_lock);
    if (m_state != kCompleted)
        return false;
    if (!m_cache.empty() || GetLength() == 0)
        return true;
    const std::int64_t samples = GetLength() * m_channels;
    std::vector<float> cache;
    // Passing this estimate does not guarantee the allocation, hence the catch below as well.
    if (!FitsInMemory(static_cast<std::uint64_t>(samples), sizeof(float)))
        return false;
    try {
        cache.resize(static_cast<std::size_t>(samples));
    } catch (const std::bad_alloc&) {
        return false;
    }
    constexpr std::int64_t kChunk = 65536;
    // A length of 150000 frames is rendered as 65536, 65536 and 18928. The pieces go in ascending
    // order because the generators advance with them.
    for (std::int64_t frame = 0; frame < GetLength(); frame += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, GetLength() - frame));
        TransferFloat(frame, n, cache.data() + frame * m_channels);
    }
    // Stored only after the last piece: TransferFloat copies from m_cache as soon as it is not
    // empty, so filling it directly would read back unrendered samples.
    m_cache = std::move(cache);
    return true;
}

CSFIOAccess* CSFIOSequence::CreateAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    // Generators cannot run backwards, so such a mode is refused along with writing.
    if ((mode & SOUNDFILE_ACCESS_MASK) != SOUNDFILE_READ || (mode & SOUNDFILE_BACKWARDS)) {
        error = SFIO_ERROR_NO_FILE;
        return nullptr;
    }
    return CreateCheckedAccess(mode, error, bufferFrames, first, last);
}

int CSFIOSequence::Transfer(int mode, std::int64_t frame, int n, void* buffer)
{
    CriticalSectionLock hold(m_lock);
    const int kind = mode & SAMPLE_KIND_MASK;
    if (kind == SAMPLE_FLOAT)
        return TransferFloat(frame, n, static_cast<float*>(buffer));
    // Tested before n sizes the vector, where a negative count would turn into a huge one.
    if (n < 0)
        return SFIO_OUT_OF_RANGE;
    std::vector<float> temp(static_cast<std::size_t>(n) * m_channels);
    const int result = TransferFloat(frame, n, temp.data());
    if (result > 0)
        ConvertSamples(SAMPLE_FLOAT, temp.data(), 0, 1, kind, buffer, 0, 1,
            static_cast<std::int64_t>(result) * m_channels, m_readGain);
    return result;
}

int CSFIOSequence::TransferFloat(std::int64_t frame, int n, float* out)
{
    // A request reaching past the end is refused as a whole, not shortened.
    if (m_state != kCompleted || n < 0 || frame < 0 || frame + n > GetLength())
        return SFIO_OUT_OF_RANGE;
    if (n == 0)
        return 0;
    if (!m_cache.empty()) {
        std::copy_n(m_cache.begin() + frame * m_channels, static_cast<std::size_t>(n) * m_channels, out);
        return n;
    }
    // Chunks inside which no item begins or ends.
    std::int64_t a = frame;
    const std::int64_t end = frame + n;
    while (a < end) {
        std::int64_t b = end;
        for (const auto& item : m_items) {
            // Since items are sorted by begin, the first one starting after a is the nearest start
            // and the rest can be skipped. Items over 0 to 1000 and 400 to 600 split a read of
            // 1000 frames at 400 and 600. b stays above a, so the loop advances.
            if (item->m_begin > a) {
                b = std::min(b, item->m_begin);
                break;
            }
            if (item->m_end > a)
                b = std::min(b, item->m_end);
        }
        Render(a, b, out + (a - frame) * m_channels);
        a = b;
    }
    return n;
}

void CSFIOSequence::Render(std::int64_t a, std::int64_t b, float* out)
{
    const int n = static_cast<int>(b - a);
    std::fill(out, out + static_cast<std::size_t>(n) * m_channels, 0.0f);
    // The scratch buffer grows to the largest span met and is reused between calls.
    if (m_scratch.size() < static_cast<std::size_t>(n))
        m_scratch.resize(static_cast<std::size_t>(n));
    float* temp = m_scratch.data();
    // Two passes are needed because a multiplying item may sort before a summing one, and would
    // then scale a mix that is still incomplete. Sums of 0.5 and 0.25 with a multiplier of 0.5
    // give 0.375.
    for (int multiply = 0; multiply < 2; ++multiply) {
        for (const auto& item : m_items) {
            if (item->m_begin > a)
                break;
            // Spans do not cross an item's end, so an end before b means the item was over by a.
            if (item->m_end < b || (item->m_flags & 0xF) != multiply)
                continue;
            // A source that cannot deliver contributes silence.
            if (!item->RenderItem(a - item->m_begin, n, temp))
                std::fill(temp, temp + n, 0.0f);
            // The item is rendered once and copied to its channels; rendering again for another
            // channel would advance its generator twice.
            for (int c = 0; c < m_channels; ++c) {
                if (item->m_channel != 0 && item->m_channel != c + 1)
                    continue;
                for (int i = 0; i < n; ++i) {
                    float& sample = out[static_cast<std::size_t>(i) * m_channels + c];
                    sample = multiply ? sample * temp[i] : sample + temp[i];
                }
            }
        }
    }
}

} // namespace qor
