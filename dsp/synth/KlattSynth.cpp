/*
 * Turns frames of integer parameters into sound samples by sending a glottal pulse and noise
 * through second-order filters. KlattInit must run first, as it sets the rate constants that the
 * coefficient functions read. KlattSynthesizeFrame then resolves the parameters, sets the filters,
 * varies F0 and runs the sample loop. Filter memories, pitch position and random state stay in
 * SKlattSynth between frames, so frames must be made in order. Filters change at the frame's
 * start, whereas pitch, voicing gain and pulse shape wait for PitchSyncReset at the end of the
 * running period.
 */
#include "dsp/synth/KlattSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

// The order must follow EKlattParameter, as must that of kDefaults below.
const wchar_t* const kKlattParameterNames[kKlattParameterCount] = { L"F0", L"AV", L"F1", L"B1", L"F2", L"B2",
    L"F3", L"B3", L"F4", L"B4", L"F5", L"B5", L"F6", L"B6", L"FNZ", L"BNZ", L"FNP", L"BNP", L"ASP", L"Kopen",
    L"Aturb", L"TLT", L"AF", L"Kskew", L"A1", L"B1p", L"A2", L"B2p", L"A3", L"B3p", L"A4", L"B4p", L"A5",
    L"B5p", L"A6", L"B6p", L"ANP", L"AB", L"AVp", L"Gain0" };

namespace {

constexpr SKlattFrame kDefaults = { 1000, 60, 500, 60, 1500, 90, 2500, 150, 3250, 200, 3700, 200, 4990, 500,
    280, 90, 280, 90, 0, 50, 0, 0, 0, 0, 60, 180, 60, 250, 60, 320, 60, 350, 60, 500, 60, 1500, 0, 0, 0, 60 };

void SetGained(const SKlattSynth& s, double f, double bw, double gain, SKlattResonator& r)
{
    KlattSetResonator(s, f, bw, r);
    // KlattSetResonator has just written a afresh, so the gain does not build up from frame to
    // frame.
    r.a *= gain;
}

// Fixed values over the frame's, then defaults for what is still not given.
void ResolveFrame(SKlattSynth& s, const SKlattFrame& given)
{
    for (int i = 0; i < kKlattParameterCount; ++i) {
        // Only -1 leaves a parameter open: a 0 in config.fixed is a fixed value and overrides the
        // frame.
        int v = s.config.fixed[static_cast<std::size_t>(i)] != -1
            ? s.config.fixed[static_cast<std::size_t>(i)]
            : given[static_cast<std::size_t>(i)];
        if (v == -1)
            v = kDefaults[static_cast<std::size_t>(i)];
        s.frame[static_cast<std::size_t>(i)] = v;
    }
    const SKlattFrame& p = s.frame;
    // F0 is given in tenths of a hertz: 1000 means 100 Hz.
    s.f0Hz = p[KP_F0] / 10;
    s.av = std::max(p[KP_AV] - 7, 0);
    s.aspirationGain = KlattDbToLinear(p[KP_ASP]) * 0.05;
    s.fricationGain = KlattDbToLinear(p[KP_AF]) * 0.25;
    s.parVoiceGain = KlattDbToLinear(p[KP_AVP]);
    s.bypassGain = KlattDbToLinear(p[KP_AB]) * 0.05;
    // The default 60 gives 57 dB, and so does any value of 3 or less.
    int gain0 = p[KP_GAIN0] - 3;
    if (gain0 <= 0)
        gain0 = 57;
    s.outputGain = KlattDbToLinear(gain0);
}

// Only coefficients are replaced. The filter memories p1 and p2 are kept, so the sound rings on
// across the frame boundary.
void SetFrameResonators(SKlattSynth& s)
{
    const SKlattFrame& p = s.frame;
    const int count = s.config.cascadeCount;
    if (count > 7)
        KlattSetResonator(s, 7500, 600, s.r8c);
    if (count > 6)
        KlattSetResonator(s, 6500, 500, s.r7c);
    if (count > 5)
        KlattSetResonator(s, p[KP_F6], p[KP_B6], s.r6c);
    if (count > 4)
        KlattSetResonator(s, p[KP_F5], p[KP_B5], s.r5c);
    KlattSetResonator(s, p[KP_F4], p[KP_B4], s.r4c);
    KlattSetResonator(s, p[KP_F3], p[KP_B3], s.r3c);
    KlattSetResonator(s, p[KP_F2], p[KP_B2], s.r2c);
    KlattSetResonator(s, p[KP_F1], p[KP_B1], s.r1c);
    KlattSetResonator(s, p[KP_FNP], p[KP_BNP], s.rnpc);
    KlattSetAntiResonator(s, p[KP_FNZ], p[KP_BNZ], s.rnz);
    SetGained(s, p[KP_F1], p[KP_B1P], KlattDbToLinear(p[KP_A1]) * 0.4, s.r1p);
    SetGained(s, p[KP_FNP], p[KP_BNP], KlattDbToLinear(p[KP_ANP]) * 0.6, s.rnpp);
    SetGained(s, p[KP_F2], p[KP_B2P], KlattDbToLinear(p[KP_A2]) * 0.15, s.r2p);
    SetGained(s, p[KP_F3], p[KP_B3P], KlattDbToLinear(p[KP_A3]) * 0.06, s.r3p);
    SetGained(s, p[KP_F4], p[KP_B4P], KlattDbToLinear(p[KP_A4]) * 0.04, s.r4p);
    SetGained(s, p[KP_F5], p[KP_B5P], KlattDbToLinear(p[KP_A5]) * 0.022, s.r5p);
    SetGained(s, p[KP_F6], p[KP_B6P], KlattDbToLinear(p[KP_A6]) * 0.03, s.r6p);
    KlattSetResonator(s, 0, s.config.rate / 2, s.outputLowPass);
}

// Slow quasi-random F0 variation from three sines, taken at the frame's start time in
// seconds (sampling the sines at the integer frame counter would alias their rates).
void Flutter(SKlattSynth& s)
{
    const double t
        = static_cast<double>(s.config.samples) * static_cast<double>(s.flutterFrames) / s.config.rate;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    const double sines
        = std::sin(kTwoPi * 12.7 * t) + std::sin(kTwoPi * 7.1 * t) + std::sin(kTwoPi * 4.7 * t);
    // With an F0 of 100 Hz, flutter 50 and a sine sum of 1 this adds 10 tenths, or 1 Hz. It must
    // follow ResolveFrame, which rewrites the frame each time, so the shifts do not pile up.
    s.frame[KP_F0] += static_cast<int>(sines * (s.f0Hz / 100.0) * (s.config.flutter / 50.0) * 10);
    ++s.flutterFrames;
}

void PitchSyncReset(SKlattSynth& s, int sampleInFrame)
{
    SKlattFrame& p = s.frame;
    if (p[KP_F0] > 0) {
        // Counted in quarter samples, hence 4 times 10 for the tenths of a hertz: rate 10000 and
        // F0 1000 give 400, or 100 samples.
        s.t0 = 40 * s.config.rate / p[KP_F0];
        s.voiceGain = KlattDbToLinear(s.av);
        s.modulation = s.av > 0 ? s.t0 / 2 : s.t0;
        s.breathGain = KlattDbToLinear(p[KP_ATURB]) * 0.1;
        int open = 4 * p[KP_KOPEN];
        if (s.config.source == KLATT_IMPULSIVE && open > 263)
            open = 263;
        if (open >= s.t0 - 1)
            open = s.t0 - 2;
        // The lower limit comes last and so wins over the period's length; KlattPulseShape takes
        // no value below 40.
        if (open < 40)
            open = 40;
        s.open = open;
        s.pulseB = KlattPulseShape(open);
        // NaturalSource lowers pulseA by pulseB at each step and sums it. Starting from a third of
        // open, the wave peaks a third of the way through the open phase, crosses zero at about
        // two thirds and ends negative. For open = 200 these points lie near steps 66 and 132.
        s.pulseA = s.pulseB * open * 0.333;
        KlattSetResonator(s, 0, s.config.rate / open, s.glottalShape);
        const double g = open * 0.00833;
        s.glottalShape.a *= g * g;
        // Keeps a shortened period at least as long as the open phase.
        if (p[KP_KSKEW] > s.t0 - open)
            p[KP_KSKEW] = s.t0 - open;
        // The stored sign flips each time, so long and short periods alternate around the same
        // mean: t0 = 400 with a skew of 20 gives 420, then 380.
        s.skew = s.skew >= 0 ? p[KP_KSKEW] : -p[KP_KSKEW];
        s.t0 += s.skew;
        s.skew = -s.skew;
    } else {
        // Without voicing a period lasts one sample, so a new F0 is picked up almost at once.
        s.t0 = 4;
        s.voiceGain = 0;
        s.breathGain = 0;
        s.pulseA = s.pulseB = 0;
        s.modulation = 4;
    }
    // Unvoiced resets come once per sample; the tilt is then recomputed only at the frame's first
    // sample.
    if (s.t0 != 4 || sampleInFrame == 0) {
        s.decay = 0.033 * p[KP_TLT];
        s.oneMinusDecay = s.decay > 0 ? 1 - s.decay : 1;
    }
}

double ImpulsiveSource(SKlattSynth& s)
{
    // The period stands at 1 after a reset, so the two opposite pulses fall on steps 1 and 2;
    // entry 0 serves only the very first step.
    static const double kDoublet[] = { 0.0, 13000000.0, -13000000.0 };
    const double v = s.period < 3 ? kDoublet[s.period] : 0.0;
    return KlattResonate(s.glottalShape, v);
}

double NaturalSource(SKlattSynth& s)
{
    if (s.period < s.open) {
        s.pulseA -= s.pulseB;
        s.wave += s.pulseA;
        return s.wave * 0.028;
    }
    s.wave = 0;
    return 0;
}

double SampledSource(SKlattSynth& s)
{
    // The source runs before the first PitchSyncReset, when t0 is still 0 and the division below
    // would fail.
    if (s.t0 == 0)
        return 0;
    const std::vector<double>& table = s.samples;
    // Stretches the table over one period: with 100 entries and t0 = 400, period 6 falls at 1.5,
    // midway between entries 1 and 2.
    const double position = static_cast<double>(s.period) / s.t0 * static_cast<double>(table.size());
    const std::size_t i = static_cast<std::size_t>(position);
    if (i >= table.size())
        return 0;
    const double next = i + 1 < table.size() ? table[i + 1] : 0.0;
    return (table[i] + (position - static_cast<double>(i)) * (next - table[i])) * s.config.sampleFactor;
}

} // namespace

double KlattDbToLinear(double db)
{
    // 88 dB gives 32.767 and every 20 dB less a tenth of that. 0 dB still gives about 0.0013, not
    // silence.
    return 32.767 * std::pow(10.0, (db - 88) / 20);
}

void KlattSetResonator(const SKlattSynth& s, double f, double bw, SKlattResonator& r)
{
    const double radius = std::exp(s.minusPiT * bw);
    r.c = -radius * radius;
    r.b = 2 * radius * std::cos(s.twoPiT * f);
    // Makes the gain 1 at zero frequency, whatever f and bw are.
    r.a = 1 - r.b - r.c;
}

void KlattSetAntiResonator(const SKlattSynth& s, double f, double bw, SKlattResonator& r)
{
    // The cosine ignores the sign of f, so the negation changes nothing. The lines below invert
    // the resonator: with equal frequency and bandwidth, as in the defaults for FNZ and FNP, the
    // nasal zero and pole cancel.
    KlattSetResonator(s, f > 0 ? -f : -1, bw, r);
    r.a = 1 / r.a;
    r.b = -r.a * r.b;
    r.c = -r.a * r.c;
}

void KlattInit(SKlattSynth& s, const SKlattConfig& config)
{
    s = SKlattSynth {};
    s.config = config;
    s.minusPiT = -std::numbers::pi / config.rate;
    s.twoPiT = 2 * std::numbers::pi / config.rate;
    // Needs the two constants set above. As this filter steps four times per sample, its 950 Hz at
    // rate 10000 acts as 3800 Hz.
    KlattSetResonator(s, config.rate * 950 / 10000, config.rate * 630 / 10000, s.glottalLowPass);
    s.samples = KlattNaturalSamples();
    s.random.seed(config.seed);
}

void KlattSynthesizeFrame(SKlattSynth& s, const SKlattFrame& given, double* out)
{
    // The samples are made into a buffer of the engine's own, so that the stores of the loop
    // cannot alias the engine's state, and copied out at the end.
    s.buffer.resize(static_cast<std::size_t>(std::max(s.config.samples, 0)));
    ResolveFrame(s, given);
    SetFrameResonators(s);
    Flutter(s);
    const int count = s.config.cascadeCount;
    const bool cascade = s.config.model == KLATT_CASCADE_PARALLEL;
    SKlattResonator* const chain[] = { &s.r8c, &s.r7c, &s.r6c, &s.r5c, &s.r4c, &s.r3c, &s.r2c, &s.r1c };
    // The glottal low-pass runs four times a sample, the longest chain of the loop: a local
    // copy keeps its state out of memory.
    SKlattResonator lowPass = s.glottalLowPass;
    for (int ns = 0; ns < s.config.samples; ++ns) {
        // Gives -8191 to 8191, evenly around 0.
        const int r = static_cast<int>(s.random() % 16383) - 8191;
        s.noise = r + 0.75 * s.noise;
        // The halving below works on a copy, so the filtered noise carried in s.noise is not
        // affected.
        double noise = s.noise;
        if (s.period > s.modulation)
            noise *= 0.5;
        double voice = 0;
        for (int n4 = 0; n4 < 4; ++n4) {
            double v = 0;
            switch (s.config.source) {
            case KLATT_IMPULSIVE:
                v = ImpulsiveSource(s);
                break;
            case KLATT_SAMPLED:
                v = SampledSource(s);
                break;
            default:
                v = NaturalSource(s);
                break;
            }
            // At the very first step t0 is 0, so this also performs the initial setup.
            if (s.period >= s.t0) {
                s.period = 0;
                PitchSyncReset(s, ns);
            }
            voice = KlattResonate(lowPass, v);
            ++s.period;
        }
        // Only the last of the four low-passed values is used, which brings the source down to the
        // sample rate. The tilt filter then mixes in the previous output: TLT 10 weighs it 0.33
        // against 0.67.
        voice = s.lastVoice * s.decay + voice * s.oneMinusDecay;
        s.lastVoice = voice;
        if (s.period < s.open)
            voice += s.breathGain * r;
        const double aspiration = s.aspirationGain * noise;
        const double glotout = s.voiceGain * voice + aspiration;
        const double parGlotout = s.parVoiceGain * voice + aspiration;
        double cascaded = 0;
        if (cascade && count > 0) {
            cascaded = KlattResonate(s.rnpc, KlattAntiResonate(s.rnz, glotout));
            // Runs from the highest formant in use down to the first: count = 5 starts at
            // chain[3], which is r5c, and ends at r1c.
            for (int k = std::min(count, 8); k >= 1; --k)
                cascaded = KlattResonate(*chain[8 - k], cascaded);
        }
        const double p1 = KlattResonate(s.r1p, parGlotout);
        const double pnp = KlattResonate(s.rnpp, parGlotout);
        const double frics = s.fricationGain * noise;
        // The upper parallel formants and the bypass get the change in the voice since the last
        // sample, plus frication.
        const double sourc = frics + parGlotout - s.lastParGlot;
        s.lastParGlot = parGlotout;
        const double p6 = KlattResonate(s.r6p, sourc);
        const double p5 = KlattResonate(s.r5p, sourc);
        const double p4 = KlattResonate(s.r4p, sourc);
        const double p3 = KlattResonate(s.r3p, sourc);
        const double p2 = KlattResonate(s.r2p, sourc);
        const double bypass = s.bypassGain * sourc;
        double y = 0;
        switch (s.config.output) {
        case KLATT_OUT_VOICE:
            y = voice;
            break;
        case KLATT_OUT_ASPIRATION:
            y = aspiration;
            break;
        case KLATT_OUT_FRICS:
            y = frics;
            break;
        case KLATT_OUT_GLOTOUT:
            y = glotout;
            break;
        case KLATT_OUT_PAR_GLOTOUT:
            y = parGlotout;
            break;
        case KLATT_OUT_OUTBYPAS:
            y = bypass;
            break;
        case KLATT_OUT_SOURC:
            y = sourc;
            break;
        default:
            // The subtractions make the signs alternate: bypass - p2 + p3 - p4 + p5 - p6 +
            // (cascaded + p1 + pnp).
            y = cascaded + p1 + pnp;
            y = p6 - y;
            y = p5 - y;
            y = p4 - y;
            y = p3 - y;
            y = p2 - y;
            y = bypass - y;
            break;
        }
        s.buffer[static_cast<std::size_t>(ns)] = KlattResonate(s.outputLowPass, y) * s.outputGain / 32768;
    }
    // Without this the low-pass would start each frame from stale memory.
    s.glottalLowPass = lowPass;
    std::copy(s.buffer.begin(), s.buffer.end(), out);
}

} // namespace qor
