// The denoising atoms:
//
//   DENOISE1  X, SR, K, O, R, S1, S2, N1, N2 -> Y
//             one spectrum per step: a recursively smoothed copy S of X, a noise level from
//             the statistics of S in a signal band and a noise band, and Y = min(S/G, 1)·X
//   DENOISE2  SR, L, D, PAR, HPRE, HPOST, X1, X2 -> Y1, Y2, XL, H1, H2
//             the same for one or two channels with its settings in the vector PAR (read at
//             every step), optional weighting curves before and after the gain, a joint mode
//             that takes the noise statistics from the second channel, and a long-term
//             smoothed input XL
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

// The value of a number input, or def for anything else.
double NumberOr(const CSPData* value, double def)
{
    return value && value->GetType() == SPDATA_NUMBER ? value->GetNumber() : def;
}

// A band of bins: first bin and bin count.
struct SBand {
    int first = 0;
    int count = 0;
};

// Mean and mean square of values[first .. first + count - 1].
void BandMoments(const double* values, const SBand& band, double& mean, double& meanSquare)
{
    // The caller must keep first + count within the array, since nothing is checked here; MakeBand
    // and TakeBand see to that. The values 1, 2, 3 give a mean of 2 and a mean square of 4.667,
    // and so a variance of 0.667 with divisor count.
    double sum = 0, sum2 = 0;
    for (int i = band.first; i < band.first + band.count; ++i) {
        sum += values[i];
        sum2 += values[i] * values[i];
    }
    // An empty band gives 0 for both instead of a division by zero.
    mean = band.count > 0 ? sum / band.count : 0;
    meanSquare = band.count > 0 ? sum2 / band.count : 0;
}

// Sample standard deviation (divisor count - 1) and mean over a band.
double BandDeviation(const double* values, const SBand& band, double* meanOut = nullptr)
{
    double mean = 0, meanSquare = 0;
    // The mean needs a pass of its own before the squared differences can be summed. This loses
    // less precision than subtracting the squared mean from the mean square. The values 1, 2, 3
    // give sqrt(2 / 2) = 1.
    BandMoments(values, band, mean, meanSquare);
    // Stored before the early return, so a band of one value still delivers its mean along with a
    // deviation of 0.
    if (meanOut)
        *meanOut = mean;
    if (band.count < 2)
        return 0;
    double sum = 0;
    for (int i = band.first; i < band.first + band.count; ++i)
        sum += (values[i] - mean) * (values[i] - mean);
    return std::sqrt(sum / (band.count - 1));
}

// ------------------------------------------------------------------------------------------
// DENOISE1

constexpr const wchar_t* kDenoise1Inputs[]
    = { L"X", L"SR", L"K", L"O", L"R", L"S1", L"S2", L"N1", L"N2", nullptr };
constexpr const wchar_t* kDenoise1Outputs[] = { L"Y", nullptr };

// Preparation fixes the bin count and both bands; each step updates the smoothed spectrum, derives
// one noise level from it and turns that into a gain per bin. K, O and R are read anew in every
// step, while SR and the band edges hold from preparation on. The smoothed spectrum carries over
// between steps, so a step's result depends on those before it.
class CSPAtomFLTDENOISE1 final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kDenoise1Inputs, kDenoise1Outputs };

    EStep Step(InputSpan in, OutputSpan) override
    {
        // k weighs the new spectrum: with the default of 0.7071 a bin that jumps from 0 to 1 reads
        // 0.7071 after one step and 0.9142 after two.
        double k = NumberOr(in[2], std::sqrt(0.5));
        if (k < 0)
            k = 0.0001;
        else if (k > 1)
            k = 0.9999;
        const double levelO = NumberOr(in[3], 18);
        const double levelR = NumberOr(in[4], 12);
        const CSPData& x = *in[0];
        double* y = m_ppOutputValues[0]->GetVector(0);
        // A value that is not a vector counts as length 0 and so ends the step below. A vector
        // longer than m_bins passes, and its first m_bins values are used.
        const int n = x.GetType() == SPDATA_VECTOR ? std::min(x.GetLength(), m_bins) : 0;
        if (!y || n < m_bins)
            return AbortStep(L"DENOISE1: the spectrum X changed its length since preparation");
        const double* xv = x.GetVector(0);
        double* s = m_smoothed.data();
        for (int i = 0; i < n; ++i)
            s[i] = (1 - k) * s[i] + k * xv[i];
        double meanS = 0, squareS = 0, meanN = 0, squareN = 0;
        BandMoments(s, m_signal, meanS, squareS);
        BandMoments(s, m_noise, meanN, squareN);
        // Variance as mean square minus squared mean. Rounding can leave a tiny negative result
        // for a nearly constant band, which the test varS > 0 below keeps out of the divisor.
        const double varS = squareS - meanS * meanS;
        const double varN = squareN - meanN * meanN;
        // Decibels become amplitude factors: 18 dB gives 7.94 and 12 dB gives 3.98.
        const double o = std::pow(10.0, levelO / 20);
        double r = std::pow(10.0, levelR / 20);
        // The margin shrinks when the signal band varies more than the noise band: varS = 4 and
        // varN = 1 turn 3.98 into 0.995. Otherwise r keeps its full value, so the ratio cannot
        // raise it.
        if (varS > 0 && varS > varN)
            r = r * varN / varS;
        const double g = (r + o) * meanN;
        // With g = 8 a bin whose smoothed value is 2 passes at a quarter of its input, and one at
        // 8 or more passes unchanged. A level of 0, below 0 or NaN takes the other branch and
        // gives zeros.
        if (g > 0) {
            for (int i = 0; i < m_bins; ++i)
                y[i] = std::min(s[i] / g, 1.0) * xv[i];
        } else {
            std::fill(y, y + m_bins, 0.0);
        }
        return EStep::Done;
    }

private:
    bool FirstPass() override
    {
        ShapeLikeInput(1, 1);
        return true;
    }

    bool SecondPass() override
    {
        const CSPData* x = VectorAt(1);
        // Two bins are the least that work, because the bin spacing below divides by n - 1.
        if (!x || x->GetLength() < 2)
            return false;
        const int n = x->GetLength();
        double sr = 0;
        if (!GetInput(2)->GetNumberParam(sr, 1) || !(sr >= 1))
            return false;
        double f[4] = {};
        // At SR = 16000 and 257 bins the spacing w is 31.25 Hz, so the default signal band of 320
        // to 3680 Hz covers bins 10 to 117 and the noise band of 4320 to 7680 Hz bins 138 to 245.
        const double defaults[4] = { 0.02 * sr, 0.23 * sr, 0.27 * sr, 0.48 * sr };
        for (int i = 0; i < 4; ++i) {
            if (!GetInput(6 + i)->GetNumberParam(f[i], defaults[i]))
                return false;
        }
        const double w = sr * 0.5 / (n - 1);
        if (!MakeBand(f[0], f[1], w, n, m_signal) || !MakeBand(f[2], f[3], w, n, m_noise))
            return false;
        if (!ZeroVector(1, n))
            return false;
        m_bins = n;
        // Each preparation restarts the smoothing from zeros, so the first steps of a run show S
        // still rising.
        m_smoothed.assign(n, 0.0);
        return true;
    }

    static bool MakeBand(double low, double high, double w, int n, SBand& band)
    {
        // Both edge bins belong to the band, and first < last demands at least two of them. The
        // test runs on doubles, before the casts, and is negated so that a NaN or a number too
        // large for int is refused instead of converted.
        const double first = std::trunc(low / w), last = std::trunc(high / w);
        if (!(first >= 0 && first < last && last < n))
            return false;
        band.first = static_cast<int>(first);
        band.count = static_cast<int>(last) - band.first + 1;
        return true;
    }

    // Also the length of m_smoothed and of Y.
    int m_bins = 0;
    SBand m_signal, m_noise;
    std::vector<double> m_smoothed; // S
};

// ------------------------------------------------------------------------------------------
// DENOISE2

constexpr const wchar_t* kDenoise2Inputs[]
    = { L"SR", L"L", L"D", L"PAR", L"HPRE", L"HPOST", L"X1", L"X2", nullptr };
constexpr const wchar_t* kDenoise2Outputs[] = { L"Y1", L"Y2", L"XL", L"H1", L"H2", nullptr };
// ReadSettings reads up to index 11, so a shorter PAR has to be refused.
constexpr int kParCount = 12;

// Input ports count from 1, as GetInput expects, so Step subtracts 1 to index its span. The output
// names below count from 0 for direct indexing, while ZeroVector and OutputValue are called with 1
// to 5.
enum EDenoise2Port { IN_SR = 1, IN_L, IN_D, IN_PAR, IN_HPRE, IN_HPOST, IN_X1, IN_X2 };
enum EDenoise2Output { OUT_Y1, OUT_Y2, OUT_XL, OUT_H1, OUT_H2 };

// Each step takes one of three paths: one channel, two separate channels, or the joint mode, where
// channel 2 supplies the noise statistics for channel 1. The settings live in members that
// ReadSettings overwrites with acceptable values, so an element of PAR out of range leaves the
// last accepted one in force. XL is fed back from its own output buffer, which makes that buffer
// part of the state.
class CSPAtomFLTDENOISE2 final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kDenoise2Inputs, kDenoise2Outputs };

    bool Start() override
    {
        if (!CSPAtom::Start())
            return false;
        // m_bins above 0 shows that SecondPass has sized the buffers. XL must be cleared along
        // with the smoothed columns because the next step blends into what it finds there. The
        // settings taken from PAR are not reset here.
        if (GetState() == ATOM_RUNNING && m_bins > 0) {
            for (int o = 1; o <= 5; ++o) {
                CSPData& value = OutputValue(o);
                if (double* v = value.GetVector(0))
                    std::fill(v, v + value.GetLength(), 0.0);
            }
            std::fill(m_weighted.begin(), m_weighted.end(), 0.0);
            std::fill(m_smoothed.begin(), m_smoothed.end(), 0.0);
        }
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        double* out[5];
        for (int o = 0; o < 5; ++o) {
            CSPData& value = *m_ppOutputValues[o];
            // A buffer of another length becomes a null pointer, so the null tests below cover
            // missing and wrongly sized outputs alike.
            out[o] = value.GetLength() == m_bins ? value.GetVector(0) : nullptr;
        }
        const double* x1 = SpectrumOf(in[IN_X1 - 1]);
        const double* x2 = m_stereo ? SpectrumOf(in[IN_X2 - 1]) : nullptr;
        if (!x1 || (m_stereo && !x2) || !out[0] || !out[1] || !out[2] || !out[3] || !out[4])
            return AbortStep(L"DENOISE2: a spectrum changed its length since preparation");
        // The settings must be read before the branches, since m_xlWeight and m_coupling choose
        // among them. They are read after the length checks, so an aborted step leaves settings
        // and smoothed state untouched.
        ReadSettings(in[IN_PAR - 1]);
        // SecondPass decides whether a curve is used. One whose length changes later becomes null
        // here and acts as no weighting; it does not end the step.
        const double* hpre = m_hpre ? SpectrumOf(in[IN_HPRE - 1]) : nullptr;
        const double* hpost = m_hpost ? SpectrumOf(in[IN_HPOST - 1]) : nullptr;
        const int b = m_bins;
        double* xl = out[OUT_XL];
        // A weight of 0 clears XL, one strictly between 0 and 1 blends, and exactly 1 leaves XL as
        // it was, which is what the blend would give.
        if (m_xlWeight == 0)
            std::fill(xl, xl + b, 0.0);
        const bool blend = m_xlWeight > 0 && m_xlWeight < 1;
        const double a = m_xlWeight;
        bool success = false;
        if (!m_stereo) {
            if (blend) {
                for (int i = 0; i < b; ++i)
                    xl[i] = a * xl[i] + (1 - a) * x1[i];
            }
            // The smoothing has to come before Gain, which reads the smoothed column this call
            // updates.
            const double* w1 = WeightAndSmooth(0, x1, hpre);
            success = Gain(w1, Smoothed(0), Smoothed(0), hpost, out[OUT_H1], out[OUT_Y1]);
            if (success)
                CopyChannel(out);
        } else if (m_coupling == 0) {
            if (blend) {
                for (int i = 0; i < b; ++i)
                    xl[i] = a * xl[i] + (1 - a) * (x1[i] + x2[i]);
            }
            const double* w1 = WeightAndSmooth(0, x1, hpre);
            const double* w2 = WeightAndSmooth(1, x2, hpre);
            // Channel 2 is skipped when channel 1 has no positive noise level, and a failure in
            // either channel zeroes the gains and outputs of both below.
            success = Gain(w1, Smoothed(0), Smoothed(0), hpost, out[OUT_H1], out[OUT_Y1])
                && Gain(w2, Smoothed(1), Smoothed(1), hpost, out[OUT_H2], out[OUT_Y2]);
        } else {
            if (blend) {
                for (int i = 0; i < b; ++i)
                    xl[i] = a * xl[i] + (1 - a) * x2[i];
            }
            const double* w1 = WeightAndSmooth(0, x1, hpre);
            // The returned input is not needed, but the call must stay: it updates the second
            // smoothed column, from which Gain takes the noise statistics.
            WeightAndSmooth(1, x2, hpre);
            success = Gain(w1, Smoothed(0), Smoothed(1), hpost, out[OUT_H1], out[OUT_Y1]);
            if (success)
                CopyChannel(out);
        }
        // Gain returns before writing when it fails, so old values would otherwise remain in the
        // outputs. XL is left out because its average does not depend on the gain.
        if (!success) {
            for (int o : { OUT_Y1, OUT_Y2, OUT_H1, OUT_H2 })
                std::fill(out[o], out[o] + b, 0.0);
        }
        return EStep::Done;
    }

private:
    bool FirstPass() override
    {
        double l = 0, d = 0;
        // Unusable values for L or D are no failure yet: this pass then leaves the outputs
        // unshaped, and SecondPass repeats the test and fails.
        if (!GetInput(IN_L)->GetNumber(l) || !(l >= 16) || !GetInput(IN_D)->GetNumber(d) || !(d > 0) || d > l)
            return true;
        const int b = NextPowerOfTwo(static_cast<int>(l)) / 2 + 1;
        for (int o = 1; o <= 5; ++o)
            ZeroVector(o, b);
        return true;
    }

    bool SecondPass() override
    {
        double l = 0, d = 0, sr = 0;
        if (!GetInput(IN_L)->GetNumber(l) || !(l >= 16) || !GetInput(IN_D)->GetNumber(d) || !(d > 0) || d > l)
            return false;
        // L = 400 is raised to 512 and gives 257 bins.
        const int b = NextPowerOfTwo(static_cast<int>(l)) / 2 + 1;
        for (int o = 1; o <= 5; ++o) {
            if (!ZeroVector(o, b))
                return false;
        }
        if (!GetInput(IN_SR)->GetNumber(sr) || !(sr >= 1))
            return false;
        // SR = 16000 with 257 bins gives steps of 62.5 Hz, so an edge of 1000 Hz falls on bin 16.
        m_binStep = sr / (b - 1);
        const CSPData* x1 = VectorAt(IN_X1);
        if (!x1 || x1->GetLength() != b)
            return false;
        const CSPData* x2 = VectorAt(IN_X2);
        if (x2 && x2->GetLength() != b)
            return false;
        // The channel count is settled here for all steps. An X2 vector of the wrong length has
        // already failed above and does not fall back to one channel.
        m_stereo = x2 != nullptr;
        const CSPData* par = VectorAt(IN_PAR);
        if (!par || par->GetLength() < kParCount)
            return false;
        const CSPData* hpre = VectorAt(IN_HPRE);
        const CSPData* hpost = VectorAt(IN_HPOST);
        m_hpre = hpre && hpre->GetLength() == b;
        m_hpost = hpost && hpost->GetLength() == b;
        m_bins = b;
        // With 257 bins band 1 starts as bins 0 to 63 and band 2 as bins 128 to 255. As L is at
        // least 16, b is at least 9, so even the smallest band 1 has the two bins a deviation
        // needs.
        m_band1 = { 0, b / 4 };
        m_band2 = { b / 2, b / 2 };
        m_xlWeight = 0.01;
        m_k = 0.5;
        m_levelO = 18;
        m_levelR = 12;
        m_p9 = 1;
        m_coupling = 0;
        const int channels = m_stereo ? 2 : 1;
        m_weighted.assign(static_cast<std::size_t>(channels) * b, 0.0);
        m_smoothed.assign(static_cast<std::size_t>(channels) * b, 0.0);
        return true;
    }

    const double* SpectrumOf(const CSPData* value) const
    {
        return value && value->GetType() == SPDATA_VECTOR && value->GetLength() == m_bins
            ? value->GetVector(0)
            : nullptr;
    }

    // Takes every element of PAR that lies in its range.
    void ReadSettings(const CSPData* parValue)
    {
        if (!parValue || parValue->GetType() != SPDATA_VECTOR || parValue->GetLength() < kParCount)
            return;
        const double* par = parValue->GetVector(0);
        TakeBand(par[0], par[1], m_band1);
        TakeBand(par[2], par[3], m_band2);
        // These ranges are written as conditions to accept, so a NaN fails each of them and
        // changes nothing.
        if (par[4] >= 0 && par[4] <= 1)
            m_xlWeight = par[4];
        if (par[5] > 0.0001 && par[5] < 0.9999)
            m_k = par[5];
        if (par[6] >= 0)
            m_levelO = par[6];
        if (par[7] >= 0)
            m_levelR = par[7];
        // Zero and negative values are stored as well; they switch the divisor off, because Gain
        // divides when m_p9 is above 0.
        if (!std::isnan(par[9]))
            m_p9 = par[9];
        // Truncation makes 0.7 a 0, so the joint mode needs exactly 1.
        if (par[11] >= 0 && par[11] <= 1)
            m_coupling = static_cast<int>(par[11]);
    }

    void TakeBand(double low, double high, SBand& band) const
    {
        // Both edges are accepted or refused together. At 62.5 Hz per bin, 500 to 1000 Hz gives
        // bins 8 to 16, a count of 9. A band of a single bin is refused, since its deviation would
        // be 0, and the previous band stays.
        const double first = std::trunc(low / m_binStep), last = std::trunc(high / m_binStep);
        if (!(first >= 0) || !(last >= first))
            return;
        const double count = last - first + 1;
        if (count > 1 && first + count <= m_bins) {
            band.first = static_cast<int>(first);
            band.count = static_cast<int>(count);
        }
    }

    double* Weighted(int channel) { return m_weighted.data() + static_cast<std::size_t>(channel) * m_bins; }
    double* Smoothed(int channel) { return m_smoothed.data() + static_cast<std::size_t>(channel) * m_bins; }

    // The weighted input of the channel (x itself without HPRE); its smoothed column follows.
    const double* WeightAndSmooth(int channel, const double* x, const double* hpre)
    {
        const double* input = x;
        if (hpre) {
            double* w = Weighted(channel);
            for (int i = 0; i < m_bins; ++i)
                w[i] = x[i] * hpre[i];
            input = w;
        }
        double* s = Smoothed(channel);
        // m_k weighs the old value here, the reverse of k in DENOISE1: at 0.9 a jump from 0 to 1
        // reads 0.1 after one step.
        for (int i = 0; i < m_bins; ++i)
            s[i] = m_k * s[i] + (1 - m_k) * input[i];
        return input;
    }

    // x is the input to scale, p its smoothed column and q the column that supplies the noise
    // statistics; p and q are the same except in the joint mode. On failure h and y stay
    // unwritten, and the caller has to clear them.
    bool Gain(
        const double* x, const double* p, const double* q, const double* hpost, double* h, double* y) const
    {
        double sd1 = BandDeviation(p, m_band1);
        double mean2 = 0;
        const double sd2 = BandDeviation(q, m_band2, &mean2);
        if (m_p9 > 0)
            sd1 /= m_p9;
        // Deviations of 1 in band 1 and 2 in band 2 give g = 4, and with the default levels a
        // noise level of (3.98 * 4 + 7.94) = 23.87 times the mean of band 2. A deviation of 0 in
        // band 1 keeps g at 1 and avoids the division.
        const double g = sd1 > 0 && sd2 > sd1 ? (sd2 / sd1) * (sd2 / sd1) : 1;
        const double level = (std::pow(10.0, m_levelR / 20) * g + std::pow(10.0, m_levelO / 20)) * mean2;
        // Negated so that a NaN level fails too, before it can reach the division below.
        if (!(level > 0))
            return false;
        for (int i = 0; i < m_bins; ++i) {
            h[i] = std::min(p[i] / level, 1.0);
            y[i] = x[i] * h[i] * (hpost ? hpost[i] : 1);
        }
        return true;
    }

    void CopyChannel(double* const* out) const
    {
        std::copy(out[OUT_Y1], out[OUT_Y1] + m_bins, out[OUT_Y2]);
        std::copy(out[OUT_H1], out[OUT_H1] + m_bins, out[OUT_H2]);
    }

    int m_bins = 0; // B
    double m_binStep = 1;
    SBand m_band1, m_band2;
    double m_xlWeight = 0.01; // a
    double m_k = 0.5;
    double m_levelO = 18, m_levelR = 12;
    double m_p9 = 1;
    int m_coupling = 0;
    bool m_stereo = false, m_hpre = false, m_hpost = false;
    // Holds data when HPRE is in use; without it WeightAndSmooth returns the input itself.
    std::vector<double> m_weighted; // B per channel
    std::vector<double> m_smoothed; // B per channel
};

constexpr SAtomClass kDenoiseClasses[] = {
    { L"FLT", L"DENOISE1", &MakePrototype<CSPAtomFLTDENOISE1>,
        L"Spectral noise reduction of one spectrum per step.",
        { L"DENOISE1 X SR K O R S1 S2 N1 N2",
            L"X: the spectrum, a vector of n values, n at least 2, for 0 Hz to SR / 2; read every step\n"
            L"SR[Hz]=1: the sampling rate, at least 1\n"
            L"K=0.7071: the weight of a new spectrum in the smoothed spectrum S = (1 - K) S + K X, read "
            L"every step and kept within 0.0001 to 0.9999\n"
            L"O[dB]=18: the offset of the noise level above the mean of S over the noise band, read every "
            L"step\n"
            L"R[dB]=12: the further margin, scaled by the variance of S over the noise band divided by that "
            L"over the signal band when the signal band varies more; read every step\n"
            L"S1[Hz]=0.02 SR: the lower edge of the signal band\n"
            L"S2[Hz]=0.23 SR: the upper edge of the signal band, above S1\n"
            L"N1[Hz]=0.27 SR: the lower edge of the noise band\n"
            L"N2[Hz]=0.48 SR: the upper edge of the noise band, above N1 and within the spectrum\n"
            L"Y: a vector of n each step: X times the smaller of 1 and S divided by the noise level; "
            L"zeros when the noise level is not above 0" } },
    { L"FLT", L"DENOISE2", &MakePrototype<CSPAtomFLTDENOISE2>,
        L"Spectral noise reduction of one or two channels with weighting curves and a joint mode.",
        { L"DENOISE2 SR L D PAR HPRE HPOST X1 X2",
            L"SR[Hz]: the frequency of the last bin, at least 1: the B bins lie SR / (B - 1) apart\n"
            L"L[samples]: the frame length, at least 16; the spectra have B = P / 2 + 1 bins, P the smallest "
            L"power of two not below L\n"
            L"D[samples]: the frame shift, above 0 and at most L; only checked\n"
            L"PAR: a vector of at least 12 settings, read every step; a value out of its range leaves its "
            L"setting as it was: 0 and 1: the edges in Hz of band 1 (at first its lowest B / 4 bins); 2 and "
            L"3: those of band 2 (at first its upper half); 4: the weight a of XL, 0 to 1 (0.01); 5: the "
            L"smoothing K, 0.0001 to 0.9999 (0.5), S = K S + (1 - K) X; 6: O in dB, at least 0 (18); 7: R in "
            L"dB, at least 0 (12); 9: the divisor of the deviation in band 1, used when above 0 (1); 11: the "
            L"joint mode, 0 or 1 (0); 8 and 10 are not read\n"
            L"HPRE: a vector of B: weights applied to each input before the smoothing; any other value: "
            L"none\n"
            L"HPOST: a vector of B: weights applied to the outputs Y1 and Y2; any other value: none\n"
            L"X1: the spectrum of channel 1, a vector of B\n"
            L"X2: the spectrum of channel 2, a vector of B; when empty, one channel; in the joint mode the "
            L"noise statistics come from it\n"
            L"Y1: a vector of B: X1 (weighted by HPRE) times H1 and HPOST\n"
            L"Y2: a vector of B: channel 2 as Y1; a copy of Y1 with one channel or in the joint mode\n"
            L"XL: a vector of B: the long-term input XL = a XL + (1 - a) X, X being X1, X1 + X2 with two "
            L"separate channels, or X2 in the joint mode; zeros when a is 0; XL starts from zeros at every "
            L"RUN, as the smoothed spectra do\n"
            L"H1: a vector of B: the gain, the smaller of 1 and S over the noise level (10^(R / 20) g + "
            L"10^(O / 20)) times the mean of S in band 2, g the squared ratio of the deviations of band 2 "
            L"and band 1 when above 1; zeros with Y1 when the level is not above 0\n"
            L"H2: a vector of B: the gain of channel 2, or a copy of H1" } },
};

} // namespace

std::span<const SAtomClass> DenoiseAtoms()
{
    return kDenoiseClasses;
}

} // namespace qor
