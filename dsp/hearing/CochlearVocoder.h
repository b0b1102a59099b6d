// A channel vocoder of the kind that simulates hearing with a cochlear implant, and its
// frequency scales and band edges.
//
// A frame (optionally band-passed and pre-emphasised) is split into n bands equally spaced on
// a frequency scale; each band's envelope (rectified and low-passed) modulates band-limited
// noise or a sine at the band centre; the bands are summed, optionally follow the input's
// level and are scaled by a gain. Filter, oscillator and noise states carry over from frame to
// frame; the noise and the oscillators' start phases come from a generator seeded in Init, so
// runs repeat exactly. Owned by one user and run on one thread at a time.
#pragma once

#include <random>
#include <vector>

#include "dsp/filters/IIRFilter.h"

namespace qor {

// Scales: 0 ln f, 1 linear, 2 Bark, 3 Greenwood (cochlear map), 4 mel.
inline constexpr int CISIM_SCALES = 5;

double WarpFrequency(int scale, double f);
double UnwarpFrequency(int scale, double w);

// n + 1 edges spaced equally on the scale from lo to hi; on the Greenwood scale, whose inverse
// is not exact, a little wider.
std::vector<double> VocoderBandEdges(int scale, double lo, double hi, int n);

// The settings of the vocoder (frequencies in Hz, orders of Butterworth filters).
struct SCochlearVocoderSettings {
    bool inputBand = false; // the input band-passed from lo to hi
    int inputOrder = 4;
    bool preemphasis = true; // a high-pass from preemphasisEdge
    double preemphasisEdge = 1200;
    int preemphasisOrder = 1;
    int channels = 12;
    int scale = 0; // of the band edges
    double lo = 300, hi = 8000;
    int bandOrder = 4;
    int envelopeMode = 0; // 0: rectified and low-passed (the only one)
    double envelopeEdge = 160;
    int envelopeOrder = 2;
    int carrier = 0; // 0 noise, 1 sine
    int follower = 0; // 1: the output follows the input's level
    double gain = 1;
    double followerTime = 0; // seconds, with the follower

    // Whether the settings are usable at the sampling rate sr.
    bool IsValid(double sr) const;
};

class CCochlearVocoder {
public:
    // For frames of length samples at the sampling rate sr; false when the settings are not
    // valid there or a filter cannot be designed.
    bool Init(const SCochlearVocoderSettings& settings, double sr, int length);
    // One frame: y from x, length values each (as Init set). Allocates nothing.
    void Process(const double* x, double* y);

private:
    struct SChannel {
        CIIRFilter band, envelope, noiseBand;
        double increment = 0, phase = 0; // sine carrier, in table steps
    };

    bool BuildFilters();
    void MakeSineTable();
    void RunOscillator(SChannel& c);

    SCochlearVocoderSettings m_settings;
    double m_sr = 0;
    int m_len = 0;
    bool m_sines = false, m_follower = false;
    double m_d = 0;
    double m_inPower = 0, m_outPower = 0;
    CIIRFilter m_input, m_emphasis;
    std::vector<SChannel> m_channels;
    int m_tableSize = 0;
    std::vector<double> m_sine;
    std::vector<double> m_work, m_band, m_carrier, m_noise;
    std::mt19937 m_generator;
    std::uniform_real_distribution<double> m_uniform { -1.0, 1.0 };
};

} // namespace qor
