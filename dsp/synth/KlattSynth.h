// SKlattSynth: a cascade/parallel formant synthesiser of the published Klatt design
// (D. H. Klatt, "Software for a cascade/parallel formant synthesizer", J. Acoust. Soc. Am.
// 67 (1980), 971-995): a glottal source (impulsive, natural or sampled) at four times the
// sample rate with flutter, tilt, breathiness and aspiration; frication noise; a cascade
// branch of up to eight formants with a nasal pole-zero pair; a parallel branch of six
// formants and a nasal formant with their own amplitudes; a bypass path and an output
// low-pass. One frame of 40 integer parameters gives N samples.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace qor {

inline constexpr int kKlattParameterCount = 40;

// The 40 parameters in frame order; −1 means "not given".
enum EKlattParameter {
    KP_F0,
    KP_AV,
    KP_F1,
    KP_B1,
    KP_F2,
    KP_B2,
    KP_F3,
    KP_B3,
    KP_F4,
    KP_B4,
    KP_F5,
    KP_B5,
    KP_F6,
    KP_B6,
    KP_FNZ,
    KP_BNZ,
    KP_FNP,
    KP_BNP,
    KP_ASP,
    KP_KOPEN,
    KP_ATURB,
    KP_TLT,
    KP_AF,
    KP_KSKEW,
    KP_A1,
    KP_B1P,
    KP_A2,
    KP_B2P,
    KP_A3,
    KP_B3P,
    KP_A4,
    KP_B4P,
    KP_A5,
    KP_B5P,
    KP_A6,
    KP_B6P,
    KP_ANP,
    KP_AB,
    KP_AVP,
    KP_GAIN0
};

// The parameter names as table fields and configuration IDs.
extern const wchar_t* const kKlattParameterNames[kKlattParameterCount];

using SKlattFrame = std::array<int, kKlattParameterCount>;

enum EKlattModel { KLATT_ALL_PARALLEL = 0, KLATT_CASCADE_PARALLEL = 1 };
enum EKlattSource { KLATT_IMPULSIVE = 1, KLATT_NATURAL = 2, KLATT_SAMPLED = 3 };
// Output taps (OUTMODE).
enum EKlattOutput {
    KLATT_OUT_ALL,
    KLATT_OUT_VOICE,
    KLATT_OUT_ASPIRATION,
    KLATT_OUT_FRICS,
    KLATT_OUT_GLOTOUT,
    KLATT_OUT_PAR_GLOTOUT,
    KLATT_OUT_OUTBYPAS,
    KLATT_OUT_SOURC
};

struct SKlattResonator {
    double a = 0, b = 0, c = 0;
    double p1 = 0, p2 = 0;
};

struct SKlattConfig {
    int output = KLATT_OUT_ALL;
    int rate = 10000;
    int samples = 0; // N per frame
    SKlattFrame fixed {}; // −1 where not fixed
    int model = KLATT_ALL_PARALLEL;
    int cascadeCount = 0;
    int source = KLATT_NATURAL;
    double sampleFactor = 0.00001;
    int flutter = 0;
    std::uint32_t seed = 5;
};

struct SKlattSynth {
    SKlattConfig config;
    double minusPiT = 0, twoPiT = 0;
    std::vector<double> samples; // the sampled source's table

    SKlattResonator glottalLowPass, r1c, r2c, r3c, r4c, r5c, r6c, r7c, r8c, rnpc, rnz;
    SKlattResonator r1p, r2p, r3p, r4p, r5p, r6p, rnpp, glottalShape, outputLowPass;

    SKlattFrame frame {};
    int t0 = 0, period = 0, open = 0, modulation = 0, skew = 0;
    double pulseA = 0, pulseB = 0, wave = 0, lastVoice = 0, lastParGlot = 0, noise = 0;
    double voiceGain = 0, parVoiceGain = 0, aspirationGain = 0, fricationGain = 0, bypassGain = 0;
    double breathGain = 0, outputGain = 0;
    double decay = 0, oneMinusDecay = 1;
    int av = 0;
    long flutterFrames = 0;
    int f0Hz = 0;
    std::minstd_rand random;
    std::vector<double> buffer; // one frame's samples
};

// Resonator coefficients of frequency f and bandwidth bw at the synthesiser's rate.
void KlattSetResonator(const SKlattSynth& s, double f, double bw, SKlattResonator& r);
void KlattSetAntiResonator(const SKlattSynth& s, double f, double bw, SKlattResonator& r);
// One step: y = a·x + b·y1 + c·y2 (resonator) or y = a·x + b·x1 + c·x2 (antiresonator).
inline double KlattResonate(SKlattResonator& r, double x)
{
    // The previous output enters last: one multiply-add on the recursion's path.
    const double y = (r.a * x + r.c * r.p2) + r.b * r.p1;
    r.p2 = r.p1;
    r.p1 = y;
    return y;
}
inline double KlattAntiResonate(SKlattResonator& r, double x)
{
    const double y = r.a * x + r.b * r.p1 + r.c * r.p2;
    r.p2 = r.p1;
    r.p1 = x;
    return y;
}
// 32.767 · 10^((dB − 88)/20).
double KlattDbToLinear(double db);

void KlattInit(SKlattSynth& s, const SKlattConfig& config);
// N samples of the frame (−1 entries take the fixed values, then the defaults) into out.
void KlattSynthesizeFrame(SKlattSynth& s, const SKlattFrame& frame, double* out);

// The pulse-shape value b for an open phase (quarter samples, 40 ... 263; above 263 the last).
int KlattPulseShape(int open);
// The natural glottal samples of the sampled source.
const std::vector<double>& KlattNaturalSamples();

} // namespace qor
