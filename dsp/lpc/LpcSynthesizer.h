// An all-pole lattice filter driven by a table of frames (F0, gain and reflection coefficients
// per frame) with per-sample interpolation between frames and its own excitation: a pulse train
// in voiced frames, noise in unvoiced ones. It filters a signal or synthesises one. Set up once;
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace qor {

// Option bits of CLpcSynthesizer.
enum ELpcFlags {
    LPC_CONSTANT_F0 = 0x01, // no F0 column: every frame has the F0 value
    LPC_SCALE_F0 = 0x02, // F0s of the column times the F0 value
    LPC_GAIN_IS_ENERGY = 0x04, // gains are square-rooted
    LPC_CONSTANT_GAIN = 0x08, // no gain column: every frame has the gain value
    LPC_SCALE_GAIN = 0x10, // gains of the column times the gain value
    LPC_NORMALIZE_GAIN = 0x20, // the largest gain of the column becomes the gain value
    LPC_GLOTTAL_PULSE = 0x40, // voiced excitation by the stored glottal pulse
};

class CLpcSynthesizer {
public:
    CLpcSynthesizer(int flags, double rate, int frameLength, double f0Value, double gainValue);

    // frameCount rows of order coefficients (row after row); f0 and gain (frameCount values
    // each) may be null. False when already set up or the arguments are unusable.
    bool Setup(int frameCount, const double* coefficients, int order, const double* f0, const double* gain);
    bool IsSetUp() const { return m_setUp; }
    // The same arrays from a table, one frame per addressable entry: order coefficients from
    // the field firstCoefficientField on, and the F0 and gain columns when f0Field and
    // gainField are numeric fields (-1: none). A cell that cannot be read counts as 0. The
    // caller holds the table's lock. Table needs GetNumEntries(), AreNumericFields(field,
    // count), MapIndex(entry&, index) and GetNumber(entry, field, double&) (CShellTable).
    template <class Table>
    bool LoadFromTable(const Table* table, int firstCoefficientField, int order, int f0Field, int gainField);

    // Filters n samples through the lattice (dst may be src); nothing unless set up.
    void Filter(const float* src, float* dst, int n);
    // Synthesises n samples from the excitation; nothing unless set up.
    void Generate(float* dst, int n);
    void FreeBuffers();

    // The noise seed's source (taken modulo 65536 by Setup): the seconds of the system clock
    // unless one is given before Setup (tests inject theirs).
    using SeedSource = std::function<unsigned()>;
    void SetSeedSource(SeedSource source) { m_seedSource = std::move(source); }

private:
    void UpdateFrame();
    void NextExcitation(bool seed);
    // One sample through the lattice; then the coefficients, gain (and with advanceF0 the
    // F0) move on, and a new frame starts after the frame's last sample.
    double Step(double x, bool advanceF0);

    int m_flags;
    int m_order = 0;
    int m_frameCount = 0;
    int m_frameLength;
    double m_rate;
    double m_f0Value;
    double m_gainValue;
    std::vector<double> m_frames; // rows of F0, gain, k1 .. kN
    int m_frame = 0;
    int m_sampleInFrame = 0;
    int m_countdown = 0;
    int m_pulseIndex = 0;
    double m_excitation = 0;
    unsigned m_seed = 0;
    bool m_setUp = false;
    std::vector<double> m_k, m_dk, m_state;
    double m_f0 = 0, m_df0 = 0, m_gain = 0, m_dgain = 0;
    SeedSource m_seedSource;
};

template <class Table>
bool CLpcSynthesizer::LoadFromTable(
    const Table* table, int firstCoefficientField, int order, int f0Field, int gainField)
{
    if (m_setUp || !table || order < 2)
        return false;
    const int entries = table->GetNumEntries();
    if (entries < 1)
        return false;
    for (int j = 0; j < order; ++j)
        if (!table->AreNumericFields(firstCoefficientField + j, 1))
            return false;
    const bool hasF0 = table->AreNumericFields(f0Field, 1);
    const bool hasGain = table->AreNumericFields(gainField, 1);
    std::vector<double> coefficients(static_cast<std::size_t>(entries) * order, 0.0);
    std::vector<double> f0(hasF0 ? entries : 0, 0.0), gain(hasGain ? entries : 0, 0.0);
    auto cell = [table](int entry, int field) {
        double value = 0;
        return table->GetNumber(entry, field, value) ? value : 0.0;
    };
    for (int e = 0; e < entries; ++e) {
        int entry = 0;
        if (!table->MapIndex(entry, e))
            return false;
        if (hasF0)
            f0[e] = cell(entry, f0Field);
        if (hasGain)
            gain[e] = cell(entry, gainField);
        for (int j = 0; j < order; ++j)
            coefficients[static_cast<std::size_t>(e) * order + j] = cell(entry, firstCoefficientField + j);
    }
    return Setup(
        entries, coefficients.data(), order, hasF0 ? f0.data() : nullptr, hasGain ? gain.data() : nullptr);
}

// One lattice step: f = x; for m = N down to 1: f -= k[m-1] s[m-1], s[m] = k[m-1] f + s[m-1];
// s[0] = f; returns f * gain. With dk, each k[m-1] then moves on by dk[m-1] (the next
// sample's coefficients) in the same pass.
inline double LatticeStep(double x, double* __restrict k, double* __restrict s, double gain, int n,
    const double* __restrict dk = nullptr)
{
    double f = x;
    for (int m = n; m >= 1; --m) {
        const double km = k[m - 1];
        f -= km * s[m - 1];
        s[m] = km * f + s[m - 1];
        if (dk)
            k[m - 1] = km + dk[m - 1];
    }
    s[0] = f;
    return f * gain;
}

} // namespace qor
