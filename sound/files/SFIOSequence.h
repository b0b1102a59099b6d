// The signal stream of kind 2, "Sequence": samples synthesised on demand from items (pauses,
// constants, waveforms, noise, tones, copies of sound-file ranges, other WAVE items, tables),
// each with optional modifiers (envelope, IIR filter, linear-prediction filter, amplitude and
// frequency modulation).
// Scripts add items while the sequence is open; Complete sorts them and makes the sequence
// readable. Generators run in reading order: a sequence reads correctly from its start to its
// end once; Prerender keeps one rendering so that every later reading is identical.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "dsp/filters/IIRFilter.h"
#include "dsp/lpc/LpcSynthesizer.h"
#include "sound/files/SFIO.h"
#include "sound/wave/FunctionGen.h"

namespace qor {

class CShellTable;

// Item flags (options M, N and R of SIGNAL).
inline constexpr int SQI_MULTIPLY = 0x1;
inline constexpr int SQI_NORMALIZE = 0x100;
inline constexpr int SQI_REVERSE = 0x200;

// Parameter words of an item or a modifier, in order; "*" or a missing word is the default.
using SequenceParams = std::vector<std::wstring_view>;

// Parameter i read as a number, an integer or a position at rate; true and value unchanged
// when it is missing or "*", false when it cannot be read.
bool SequenceNumber(const SequenceParams& params, std::size_t i, double& value);
bool SequenceInteger(const SequenceParams& params, std::size_t i, int& value);
bool SequencePosition(const SequenceParams& params, std::size_t i, std::int64_t& value, double rate);
// A numeric field of table named by parameter i ("*" or missing: field 0); -1 when none.
int SequenceField(const SequenceParams& params, std::size_t i, const CShellTable& table);

class CSFIOSQI {
public:
    virtual ~CSFIOSQI() = default;

    // n samples of the source, before the modifiers, at position (relative to the item's begin).
    virtual bool Render(std::int64_t position, int n, float* out);
    // The source through the IIR filter, the linear-prediction filter, amplitude modulation
    // and envelope.
    bool RenderItem(std::int64_t position, int n, float* out);

    bool IsValid() const { return m_valid; }
    bool HasGenerator() const { return m_generator != nullptr; }

    // The modifiers; false refuses the modifier and leaves the item as it was. rate is the
    // sequence's.
    bool ApplyEnvelope(const SequenceParams& params, int kind, double rate);
    bool ApplyFilter(const SequenceParams& params, int iirClass, bool bandStop, double rate);
    // A linear-prediction (lattice) filter from a table of frames spread over the item:
    // coefficient field, order, gain field, gain mode, gain value, weighting.
    bool ApplyLPFilter(CShellTable* table, const SequenceParams& params, double rate);
    // table non-null: the table form (decibel for AMOD option D); otherwise the generator
    // form with the waveform letter S, R or T.
    bool ApplyAmplitudeModulation(
        const SequenceParams& params, wchar_t wave, CShellTable* table, bool decibel, double rate);
    // waveform S, R, T or W; unit for tables H (Hz), K (kHz) or C (cents).
    bool ApplyFrequencyModulation(
        const SequenceParams& params, wchar_t wave, CShellTable* table, wchar_t unit, double rate);

    std::int64_t m_begin = 0;
    std::int64_t m_length = 0;
    std::int64_t m_end = 0;
    int m_channel = 0; // 0 every channel, else 1-based
    int m_flags = 0;

protected:
    bool m_valid = false;
    std::unique_ptr<sFunctionGen> m_generator;

private:
    void ApplyEnvelopeGain(std::int64_t position, int n, float* out) const;
    std::unique_ptr<sFunctionGen> TableCurve(const SequenceParams& params, CShellTable& table,
        bool (*map)(double&, double, double), double scale, double divisor);

    std::vector<std::pair<std::int64_t, float>> m_envelope; // (offset, gain), sorted
    int m_envelopeKind = 0;
    std::unique_ptr<CIIRFilter> m_filter;
    std::unique_ptr<CLpcSynthesizer> m_lpFilter;
    std::unique_ptr<sFunctionGen> m_amod;
    float m_amodOffset = 0;
    std::unique_ptr<sFunctionGen> m_fmod;
};

class CSFIOSequence : public CSFIO {
public:
    CSFIOSequence(int channels, double rate);
    ~CSFIOSequence() override;

    // While open: the item joins the sequence (which owns it). Ignored afterwards.
    void AddItem(std::unique_ptr<CSFIOSQI> item);
    // While open: the i-th item, or the last added for i < 0; null otherwise.
    CSFIOSQI* GetItem(int i);
    bool IsOpen() const { return m_state == kOpen; }

    bool IsValid() const override { return m_state == kCompleted; }
    bool Complete() override;
    // Renders the completed sequence once into a cache that later reads copy from.
    bool Prerender();
    // Forward reading only (171 otherwise).
    CSFIOAccess* CreateAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last) override;
    int Transfer(int mode, std::int64_t frame, int n, void* buffer) override;

private:
    enum { kOpen, kCompleting, kCompleted };
    int TransferFloat(std::int64_t frame, int n, float* out);
    void Render(std::int64_t a, std::int64_t b, float* out);

    int m_state = kOpen;
    std::vector<std::unique_ptr<CSFIOSQI>> m_items;
    std::vector<float> m_cache;
    std::vector<float> m_scratch;
};

} // namespace qor
