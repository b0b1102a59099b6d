// The frequency-domain chain for microphone arrays:
//
//   MACSM1     X, SR, F, MIC -> YR, YI          spectra of every microphone at the listed
//                                              frequencies (rounded to the block's bins)
//   MACSM2     X, I, N, MIC, AVR -> YR, YI       FFT bins of every microphone, or their sum
//                                              with phases rescaled to the centre bin
//   MACSM3     XR, XI, CC -> YR, YI              cross-spectral matrices (or coherences)
//   MACSMMF    XR, XI, F, MIC, SRC, C, TODO, PEAK -> Y, V
//                                              source maps over a grid by one of eight
//                                              steering rules, or a peak analysis per map
//   MACSMSIMU  MIC, SRC, F, C, QTYPE -> YR, YI   the matrix point sources or plane waves give
//
// Shapes read at Prepare are checked every step: a changed input ends the run with a text.
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/fft/RealFFT.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/NumacGeometry.h"

namespace qor {

namespace {

using Complex = std::complex<double>;

// ---- MACSM1 --------------------------------------------------------------------------------

constexpr const wchar_t* kMacsm1Inputs[] = { L"X", L"SR", L"F", L"MIC", nullptr };
constexpr const wchar_t* kMacsm1Outputs[] = { L"YR", L"YI", nullptr };

// Evaluates the Fourier sum directly at a few frequencies instead of running a whole FFT.
// SecondPass rounds the frequencies and tabulates their cosines and sines once; Step only
// multiplies and adds, at a cost of samples times microphones times frequencies.
class CSPAtomNUMAC_MACSM1 final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kMacsm1Inputs, kMacsm1Outputs };

    bool SecondPass() override
    {
        // Sets m_n and m_channels, the shape that Step later demands of X.
        if (!ReadSignalBlock(1, m_n, m_channels))
            return Fail(L"input is not an array", 101);
        double sr = 0;
        if (!GetInput(2)->GetNumber(sr) || !(sr > 0))
            return Fail(L"bad or missing SR", 104);
        // One text for each way the table read can fail; the slot without a text is null.
        static constexpr STableTexts kFTexts {
            L"input F is not a string and, hence, does not denote a table item",
            L"input F does not denote an existing table item",
            L"input F lacks the required numeric field and/or does not contain any entries", nullptr
        };
        if (const ETableRead code = ReadNumberColumn(3, m_freqs); code != READ_OK)
            return FailRead(code, kFTexts, 107);
        // A frequency on a multiple of SR / n fits a whole number of periods into the block, so
        // other such frequencies do not leak into its sum. With SR = 48000 and n = 1024 the
        // spacing is 46.875 Hz, and 1000 Hz becomes bin 21, 984.375 Hz.
        const double delta = sr / m_n;
        for (double& f : m_freqs)
            f = std::floor(f / delta + 0.5) * delta;
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a table item",
            L"input MIC does not denote an existing table item",
            L"input table MIC does not supply data for at least two channels",
            L"input table MIC does not contain at least five numeric fields"
        };
        if (const ETableRead code = ReadMicTable(4, 2, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 112);
        // Step uses channel - 1 as a column of X without a further test, so the mapping has to be
        // checked against the block here.
        if (!ChannelsFit(m_mics, m_channels))
            return Fail(L"bad channel mapping  (input MIC)", 118);
        // Rows follow the entries of MIC and columns the entries of F; Step writes by the same
        // indices.
        const int nF = static_cast<int>(m_freqs.size());
        if (!MakeMatrixOutput(1, static_cast<int>(m_mics.size()), nF)
            || !MakeMatrixOutput(2, static_cast<int>(m_mics.size()), nF))
            return Fail(L"failed to create outputs (short on storage?)", 122);
        // Must come after the rounding, since the tables are built from the values now in m_freqs.
        MakeTwiddles(sr);
        return true;
    }
    void InvalidState() override { ReportBadState(L"bad state %d"); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        // The tables and the channel mapping hold only for the shape seen at preparation, so
        // another shape ends the run before anything is read.
        const CSPData* x = StepMatrix(1, m_n, m_channels);
        if (!x)
            return AbortShape(1);
        const std::size_t n = static_cast<std::size_t>(m_n);
        for (std::size_t j = 0; j < m_freqs.size(); ++j) {
            // The table of frequency j starts at 2 j n, with its sines n further on. For n = 1024
            // and j = 1 the cosines start at 2048 and the sines at 3072.
            const double* cosine = m_twiddles.data() + 2 * j * n;
            const double* sine = cosine + n;
            double* yr = NumacColumn(out[0], static_cast<int>(j));
            double* yi = NumacColumn(out[1], static_cast<int>(j));
            // Dividing the weight by n makes the result independent of the block length: with
            // weight 1, a cosine of amplitude 1 on a bin between 0 and SR / 2 gives a real part of
            // 0.5.
            for (std::size_t m = 0; m < m_mics.size(); ++m)
                ProjectChannel(NumacColumn(x, m_mics[m].channel - 1), cosine, sine, m_mics[m].weight / m_n,
                    yr[m], yi[m]);
        }
        return EStep::Done;
    }

private:
    // cos(2 pi f t / SR) and -sin(2 pi f t / SR), t = 0 .. n-1, for every frequency.
    void MakeTwiddles(double sr)
    {
        const std::size_t n = static_cast<std::size_t>(m_n);
        m_twiddles.assign(2 * n * m_freqs.size(), 0.0);
        for (std::size_t j = 0; j < m_freqs.size(); ++j) {
            // The phase advance per sample in radians.
            const double w = 2 * std::numbers::pi * m_freqs[j] / sr;
            for (std::size_t t = 0; t < n; ++t) {
                m_twiddles[2 * j * n + t] = std::cos(w * static_cast<double>(t));
                // The sign is stored in the table, so ProjectChannel can form the imaginary part
                // of e^(-j w t) with a plain sum.
                m_twiddles[2 * j * n + n + t] = -std::sin(w * static_cast<double>(t));
            }
        }
    }

    // Correlates m_n samples of one channel with one cosine and one sine table. The tables must
    // have been made for the same m_n.
    void ProjectChannel(
        const double* x, const double* cosine, const double* sine, double scale, double& re, double& im) const
    {
        double a = 0, b = 0;
        for (int t = 0; t < m_n; ++t) {
            a += x[t] * cosine[t];
            b += x[t] * sine[t];
        }
        re = a * scale;
        im = b * scale;
    }

    int m_n = 0;
    int m_channels = 0;
    // In the order of the MIC table, which is also the row order of the outputs.
    std::vector<NumacWorkspace> m_mics;
    // Rounded to multiples of SR / n, not as listed in the table.
    std::vector<double> m_freqs;
    std::vector<double> m_twiddles; // per frequency: n cosines, n negated sines
};

// ---- MACSM2 --------------------------------------------------------------------------------

constexpr const wchar_t* kMacsm2Inputs[] = { L"X", L"I", L"N", L"MIC", L"AVR", nullptr };
constexpr const wchar_t* kMacsm2Outputs[] = { L"YR", L"YI", nullptr };

// Runs one zero-padded real FFT per microphone and takes either a run of N bins or one
// phase-corrected sum around a centre bin. SecondPass settles the length and proves that the
// wanted bins exist, so Step indexes m_buffer without tests.
class CSPAtomNUMAC_MACSM2 final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kMacsm2Inputs, kMacsm2Outputs };

    bool SecondPass() override
    {
        if (!ReadSignalBlock(1, m_n, m_channels))
            return Fail(L"input X is not an array", 151);
        // The smallest power of two that holds the block, at least 2: n = 1000 gives 1024, and n =
        // 1024 stays at 1024.
        m_fftLen = 2;
        while (m_fftLen < m_n)
            m_fftLen *= 2;
        int avr = 1;
        if (!GetInput(5)->GetBoolParam(avr, 1))
            return Fail(L"bad input AVR", 156);
        m_average = avr != 0;
        if (!GetInput(2)->GetInt(m_bin))
            return Fail(L"input I is not a number", 159);
        if (!GetInput(3)->GetInt(m_count))
            return Fail(L"input N is not a number", 161);
        const int half = m_fftLen / 2;
        // Both forms keep clear of bin 0 and of bin L/2, and the first keeps m_bin + k above 0, by
        // which Step divides. With L = 64, half is 32: I = 10 and N = 3 take bins 7 to 13 when
        // summing and 10 to 12 otherwise, while I = 30 and N = 3 fail both ways, reaching 33 or
        // 32. N = 0 is allowed only when summing and leaves the centre bin alone.
        const bool fits = m_average ? m_count >= 0 && m_bin - m_count > 0 && m_bin + m_count < half
                                    : m_bin > 0 && m_count > 0 && m_bin + m_count - 1 < half;
        if (!fits)
            return Fail(L"bad ibin/nbin/nfft combination, check inputs", 166);
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a table item",
            L"input MIC is not an existing table item",
            L"input table MIC does not contain entries for at least two channels",
            L"input table MIC does not contain at least five numerical fields"
        };
        if (const ETableRead code = ReadMicTable(4, 2, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 170);
        if (!ChannelsFit(m_mics, m_channels))
            return Fail(L"input MIC specifies a bad channel mapping", 174);
        const int nM = static_cast<int>(m_mics.size());
        // Summing yields a single value per microphone, hence one column instead of N.
        if (!MakeMatrixOutput(1, nM, m_average ? 1 : m_count)
            || !MakeMatrixOutput(2, nM, m_average ? 1 : m_count))
            return Fail(L"failed to create outputs (short on storage?)", 178);
        // L real samples turn into L/2 + 1 complex bins, stored as pairs, which takes L + 2
        // values.
        m_buffer.assign(static_cast<std::size_t>(m_fftLen) + 2, 0.0);
        // Below 8 points the pointer stays null, and Transform takes that as the sign to compute
        // the bins directly.
        m_fft = m_fftLen >= 8 ? std::make_unique<CRealFFT>(m_fftLen) : nullptr;
        return true;
    }
    void InvalidState() override { ReportBadState(L"invalid state %d"); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        const CSPData* x = StepMatrix(1, m_n, m_channels);
        if (!x)
            return AbortShape(1);
        // m_buffer is shared by the microphones and overwritten by the next Transform, so the
        // results of one are copied out before the next begins.
        for (std::size_t m = 0; m < m_mics.size(); ++m) {
            Transform(NumacColumn(x, m_mics[m].channel - 1), m_mics[m].weight);
            if (!m_average) {
                for (int j = 0; j < m_count; ++j) {
                    // Bin b lies at 2 b (real) and 2 b + 1 (imaginary). Output column j takes bin
                    // I + j.
                    NumacColumn(out[0], j)[m] = m_buffer[2 * static_cast<std::size_t>(m_bin + j)];
                    NumacColumn(out[1], j)[m] = m_buffer[2 * static_cast<std::size_t>(m_bin + j) + 1];
                }
                continue;
            }
            // The sum starts from the centre bin as it is, since its phase factor would be 1; the
            // loop below skips k = 0 for that reason.
            double re = m_buffer[2 * static_cast<std::size_t>(m_bin)];
            double im = m_buffer[2 * static_cast<std::size_t>(m_bin) + 1];
            for (int k = -m_count; k <= m_count; ++k) {
                if (k == 0)
                    continue;
                const std::size_t b = static_cast<std::size_t>(m_bin + k);
                // Magnitude and phase are split because only the phase is rescaled; the neighbour
                // keeps its full magnitude in the sum.
                const double a = std::hypot(m_buffer[2 * b], m_buffer[2 * b + 1]);
                double phase = std::atan2(m_buffer[2 * b + 1], m_buffer[2 * b]);
                // The range must be fixed before scaling, because a whole turn no longer cancels
                // once it is multiplied by a fraction. A phase of -pi/2 becomes 3 pi/2, and at I =
                // 10 and bin 12 it scales to 5 pi/4 rather than to -5 pi/12.
                if (phase < 0)
                    phase += 2 * std::numbers::pi;
                // The phase of a pure delay grows in proportion to frequency, so the factor I / (I
                // + k) carries a neighbour's phase over to the centre bin, as long as that phase
                // is within one turn.
                phase *= static_cast<double>(m_bin) / (m_bin + k);
                re += a * std::cos(phase);
                im += a * std::sin(phase);
            }
            // The outputs have one column in this mode, so the microphone index alone addresses
            // the value.
            out[0]->GetVector(0)[m] = re;
            out[1]->GetVector(0)[m] = im;
        }
        return EStep::Done;
    }

private:
    // The weighted channel, zero-padded to L, into the bins of m_buffer (unnormalised).
    void Transform(const double* x, double g)
    {
        // Clears the bins of the previous microphone and at the same time supplies the zero
        // padding behind the m_n samples.
        std::fill(m_buffer.begin(), m_buffer.end(), 0.0);
        for (int t = 0; t < m_n; ++t)
            m_buffer[static_cast<std::size_t>(t)] = x[t] * g;
        // The transform works in place: the samples go in and the bins come out in the same
        // buffer.
        if (m_fft) {
            m_fft->Forward(m_buffer.data());
            return;
        }
        // Transforms of 2 or 4 points, directly (the buffer holds L + 2 values).
        double samples[4] = {};
        // The bins are written back into m_buffer, so the samples are copied aside first;
        // otherwise the first bin would destroy the input of the second. Four values are enough,
        // as m_fft is null only for L of 2 or 4.
        std::copy(m_buffer.begin(), m_buffer.begin() + m_fftLen, samples);
        // Goes up to and including L/2. For L = 4 that is three bins, filling the buffer's 6
        // values exactly.
        for (int b = 0; b <= m_fftLen / 2; ++b) {
            double re = 0, im = 0;
            for (int t = 0; t < m_fftLen; ++t) {
                const double w = 2 * std::numbers::pi * b * t / m_fftLen;
                re += samples[t] * std::cos(w);
                im -= samples[t] * std::sin(w);
            }
            m_buffer[2 * static_cast<std::size_t>(b)] = re;
            m_buffer[2 * static_cast<std::size_t>(b) + 1] = im;
        }
    }

    int m_n = 0, m_channels = 0, m_fftLen = 2;
    int m_bin = 0, m_count = 0;
    bool m_average = true;
    std::vector<NumacWorkspace> m_mics;
    std::vector<double> m_buffer; // L + 2
    std::unique_ptr<CRealFFT> m_fft;
};

// ---- MACSM3 --------------------------------------------------------------------------------

constexpr const wchar_t* kMacsm3Inputs[] = { L"XR", L"XI", L"CC", nullptr };
constexpr const wchar_t* kMacsm3Outputs[] = { L"YR", L"YI", nullptr };

// Turns a column of microphone spectra into one full n by n matrix, stored as a column of n*n
// rows. Frequencies are handled independently, and a step starts from its own input without
// averaging over earlier ones.
class CSPAtomNUMAC_MACSM3 final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kMacsm3Inputs, kMacsm3Outputs };

    bool SecondPass() override
    {
        int rowsI = 0, colsI = 0;
        if (!NumacShape(InputData(1), m_n, m_cols) || !NumacShape(InputData(2), rowsI, colsI))
            return Fail(L"bad or missing XR and/or XI", 201);
        if (m_n < 2 || m_cols < 1)
            return Fail(L"XR does not contain at least two rows and one column", 203);
        // Step walks through both parts with the same indices, so XI must have the shape of XR
        // exactly.
        if (rowsI != m_n || colsI != m_cols)
            return Fail(L"XI and XR are not of the same type", 205);
        int cc = 0;
        if (!GetInput(3)->GetBoolParam(cc, 0))
            return Fail(L"bad input CC", 208);
        m_coherence = cc != 0;
        // Row r + c n of an output column is the matrix element (r, c), the layout MACSMMF expects
        // for its XR and XI.
        if (!MakeMatrixOutput(1, m_n * m_n, m_cols) || !MakeMatrixOutput(2, m_n * m_n, m_cols))
            return Fail(L"failed to create outputs (short on storage?)", 211);
        return true;
    }
    void InvalidState() override { ReportBadState(L"bad state %d"); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        // Both parts are checked before anything is written, so a changed shape does not leave
        // half-updated matrices behind.
        const CSPData* xr = StepMatrix(1, m_n, m_cols);
        if (!xr)
            return AbortShape(1);
        const CSPData* xi = StepMatrix(2, m_n, m_cols);
        if (!xi)
            return AbortShape(2);
        for (int c = 0; c < m_cols; ++c)
            CrossSpectra(
                NumacColumn(xr, c), NumacColumn(xi, c), NumacColumn(out[0], c), NumacColumn(out[1], c));
        return EStep::Done;
    }

private:
    // C(r, c) = x_r conj(x_c) at r + c n. Coherences divide by the two powers; a pair with a
    // silent microphone has no coherence and gets 0 (never a division by zero).
    void CrossSpectra(const double* xr, const double* xi, double* yr, double* yi) const
    {
        const int n = m_n;
        for (int r = 0; r < n; ++r) {
            // The power of microphone r, used for the diagonal and, with coherences, for the norms
            // of its whole row.
            const double pr = xr[r] * xr[r] + xi[r] * xi[r];
            // With coherences the diagonal is 1 even where the power is 0; the rule for silent
            // microphones applies to pairs only.
            yr[r + r * n] = m_coherence ? 1.0 : pr;
            yi[r + r * n] = 0;
            // Only the part below the diagonal is computed. The other half follows because
            // swapping r and c conjugates the product.
            for (int c = 0; c < r; ++c) {
                // For x_r = 1 + 2j and x_c = 3 + 1j this gives 1*3 + 2*1 = 5 and, on the next
                // line, 2*3 - 1*1 = 5, so C(r, c) = 5 + 5j and the mirrored element is 5 - 5j.
                double re = xr[r] * xr[c] + xi[r] * xi[c];
                double im = xi[r] * xr[c] - xr[r] * xi[c];
                if (m_coherence) {
                    // The example above has powers 5 and 10, so the norm is the root of 50 and
                    // both parts become 0.707. From a single pair of spectra the magnitude is 1 up
                    // to rounding, and only the phase carries information.
                    const double norm = std::sqrt(pr * (xr[c] * xr[c] + xi[c] * xi[c]));
                    // The comparison is also false for a NaN norm, which therefore gives 0 as
                    // well.
                    re = norm > 0 ? re / norm : 0;
                    im = norm > 0 ? im / norm : 0;
                }
                yr[r + c * n] = re;
                yi[r + c * n] = im;
                yr[c + r * n] = re;
                yi[c + r * n] = -im;
            }
        }
    }

    int m_n = 0;
    int m_cols = 0;
    bool m_coherence = false;
};

// ---- MACSMMF -------------------------------------------------------------------------------

constexpr const wchar_t* kMacsmmfInputs[]
    = { L"XR", L"XI", L"F", L"MIC", L"SRC", L"C", L"TODO", L"PEAK", nullptr };
constexpr const wchar_t* kMacsmmfOutputs[] = { L"Y", L"V", nullptr };
// Pairs in the order of ESteeringRule, with the diagonal first and without it second. SecondPass
// decodes the index by halving, so a new rule has to be added as a pair and at the same place in
// both lists.
constexpr const wchar_t* kSteeringRules[] = { L"CSIF_MP", L"CSIF_MP_NA", L"CCIF_MP", L"CCIF_MP_NA",
    L"CSPF_MP", L"CSPF_MP_NA", L"CSPF_PW", L"CSPF_PW_NA", nullptr };

// The values equal the keyword index divided by two: CSPF_MP_NA is index 5, which gives rule 2,
// RULE_CSPF, with the diagonal left out.
enum ESteeringRule { RULE_CSIF, RULE_CCIF, RULE_CSPF, RULE_CSPF_PW };

// Must match the elements y[0] to y[9] that AnalysePeak writes.
constexpr int kPeakRows = 10;

// The side-lobe analysis of one profile in dB around its peak c.
struct SProfile {
    // Width and distance count grid points, not lengths. Zero means that nothing was found.
    double width = 0;
    double distance = 0;
    // The level of the side lobe itself in dB, not its difference from the peak.
    double level = 0;
};

// Compares with two neighbours on either side, so i must lie from 2 to n - 3. Equal values pass,
// which lets a flat top count.
bool IsLocalTop(const double* v, int i)
{
    return v[i] >= v[i - 1] && v[i] >= v[i - 2] && v[i] >= v[i + 1] && v[i] >= v[i + 2];
}

// Walks outward from the peak on both sides: first to the point where the level has dropped by 6
// dB, then through the valley to where it rises again, then to the first local top. A side that
// meets the border too early contributes nothing, and the results are combined from what was
// found.
SProfile ProfileWidth(const double* v, int n, int c)
{
    SProfile result;
    // A peak within three points of a border is not analysed and gives zeros. With n = 41, c may
    // be 3 to 37; profiles shorter than 7 points cannot qualify.
    if (c < 3 || c >= n - 3)
        return result;
    const double t = v[c] - 6;
    int leftHalf = 0, rightHalf = 0;
    bool leftLobe = false, rightLobe = false;
    double leftDistance = 0, leftLevel = 0, rightDistance = 0, rightLevel = 0;
    int e = c - 1;
    // Stops at the first point below the threshold. Index 0 is not examined, so a flank that is
    // still high at index 1 counts as not found.
    while (e >= 1 && !(v[e] < t))
        --e;
    if (e >= 1) {
        leftHalf = c - e;
        int k = e;
        // The lobe search may begin only beyond the valley, where the level climbs over two steps
        // in a row going left. Starting at e could mistake a ripple on the main lobe's own flank
        // for a side lobe.
        while (k > 2 && !(v[k] > v[k + 1] && v[k + 1] > v[k + 2]))
            --k;
        if (k > 2) {
            // From the rise outward the first top wins, so the nearest side lobe is reported, not
            // the highest. The bound of 2 keeps the lookups of IsLocalTop inside the profile.
            for (int i = k; i >= 2; --i) {
                if (IsLocalTop(v, i)) {
                    leftLobe = true;
                    leftDistance = c - i;
                    leftLevel = v[i];
                    break;
                }
            }
        }
    }
    e = c + 1;
    while (e <= n - 1 && !(v[e] < t))
        ++e;
    if (e <= n - 1) {
        rightHalf = e - c;
        int k = std::max(e, 2);
        // On this side the rise is recognised when v[k] exceeds both points before it. If there is
        // none, k reaches n and the search below does not run.
        while (k < n && !(v[k] > v[k - 1] && v[k] > v[k - 2]))
            ++k;
        for (int i = k; i < n - 2; ++i) {
            if (IsLocalTop(v, i)) {
                rightLobe = true;
                rightDistance = i - c;
                rightLevel = v[i];
                break;
            }
        }
    }
    // With one flank missing its half is 0, and the found one is doubled on the assumption of a
    // symmetric lobe: halves of 3 and 5 give 8, a single 3 gives 6, none gives 0.
    if (leftHalf > 0 && rightHalf > 0)
        result.width = leftHalf + rightHalf;
    else
        result.width = 2.0 * (leftHalf + rightHalf);
    // Two side lobes are averaged, the levels as dB values; a single one is reported as it is.
    if (leftLobe && rightLobe) {
        result.distance = (leftDistance + rightDistance) / 2;
        result.level = (leftLevel + rightLevel) / 2;
    } else if (leftLobe || rightLobe) {
        result.distance = leftLobe ? leftDistance : rightDistance;
        result.level = leftLobe ? leftLevel : rightLevel;
    }
    return result;
}

// Steers the microphone matrix to the points of a grid and writes one map per frequency.
// SecondPass resolves the rule, tables, grid and normalisation; Step then evaluates MapValue point
// by point and, with PEAK, reduces the finished map to ten numbers through AnalysePeak.
class CSPAtomNUMAC_MACSMMF final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kMacsmmfInputs, kMacsmmfOutputs };

    bool SecondPass() override
    {
        if (!GetInput(6)->GetNumberParam(m_c, 343) || !(m_c > 0))
            return Fail(L"bad C (it should be a number higher than zero)", 301);
        int todo = -1;
        if (!GetInput(7)->GetKeyword(todo, kSteeringRules) || todo < 0)
            return Fail(L"bad input TODO, check with documentation", 304);
        // Even keyword indices keep the diagonal and odd ones drop it.
        m_rule = todo / 2;
        m_diagonal = todo % 2 == 0;
        int peak = 0;
        if (!GetInput(8)->GetBoolParam(peak, 0))
            return Fail(L"bad input PEAK, check documentation", 308);
        m_peak = peak != 0;
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a shell table",
            L"input MIC does not denote an existing shell table",
            L"input table MIC does not contain at least five numerical fields",
            L"input table MIC does not contain at least five numerical fields"
        };
        // The microphones and frequencies have to be read before XR and XI, because their counts
        // define the expected shape: 8 microphones and 3 frequencies need 64 rows and 3 columns.
        if (const ETableRead code = ReadMicTable(4, 2, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 311);
        static constexpr STableTexts kFTexts {
            L"input F is not a string and, hence, does not denote a table item",
            L"input F does not denota a table item",
            L"input table F must consist of at least one numerical field and must contain at least one entry",
            nullptr
        };
        if (const ETableRead code = ReadNumberColumn(3, m_freqs); code != READ_OK)
            return FailRead(code, kFTexts, 316);
        const int nM = static_cast<int>(m_mics.size());
        const int nF = static_cast<int>(m_freqs.size());
        int rows = 0, cols = 0;
        if (!NumacShape(InputData(1), rows, cols) || rows != nM * nM || cols != nF)
            return Fail(L"bad input XR", 321);
        if (!NumacShape(InputData(2), rows, cols) || rows != nM * nM || cols != nF)
            return Fail(L"bad input XI", 323);
        static constexpr STableTexts kSrcTexts {
            L"input SRC is not a string and, hence, does not denote a table item",
            L"input SRC does not denote an existing table item",
            L"input table SRC must contain exactly ten entries, and must consist of at least one numerical "
            L"field",
            L"input table SRC specifies a bad combination of values - check documentation"
        };
        if (const ETableRead code = ReadGridTable(5, m_grid); code != READ_OK)
            return FailRead(code, kSrcTexts, 326);
        // Needs the microphones as well as the grid, since a point carries its distances to them,
        // and the plane-wave rule takes different ones from the spherical rules.
        m_points = m_grid.Build(m_rule == RULE_CSPF_PW, m_mics);
        const int nP = static_cast<int>(m_points.size());
        // V depends only on the grid and is filled here once; Step writes nothing but Y.
        CSPData* v = GetOutput(2)->WaitForConsumers();
        if (v->SetArrayFilled(3, nP, 0.0) != SPDATA_ARRAY)
            return Fail(L"failed to create output V (short on storage?)", 332);
        double* const columns[] = { NumacColumn(v, 0), NumacColumn(v, 1), NumacColumn(v, 2) };
        for (int p = 0; p < nP; ++p) {
            columns[0][p] = m_points[static_cast<std::size_t>(p)].x;
            columns[1][p] = m_points[static_cast<std::size_t>(p)].y;
            columns[2][p] = m_points[static_cast<std::size_t>(p)].z;
        }
        // The reciprocal of the number of matrix elements in the sum: for 4 microphones 1/16 with
        // the diagonal and 1/12 without. At least two microphones were demanded above, so the
        // second form cannot divide by zero.
        m_nu = 1.0 / (m_diagonal ? nM * nM : nM * nM - nM);
        if (!MakeMatrixOutput(1, m_peak ? kPeakRows : nP, nF))
            return Fail(L"failed to create output Y (short on storage?)", 340);
        m_steer.assign(static_cast<std::size_t>(nM), Complex());
        // Work space for Step, sized here so that it need not allocate. The profile serves both
        // grid directions in turn and takes the longer one.
        m_map.assign(m_peak ? static_cast<std::size_t>(nP) : 0, 0.0);
        m_profile.assign(m_peak ? static_cast<std::size_t>(std::max(m_grid.Nu(), m_grid.Nv())) : 0, 0.0);
        return true;
    }
    void InvalidState() override { ReportBadState(L"bad state %d"); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        const int nM = static_cast<int>(m_mics.size());
        const int nF = static_cast<int>(m_freqs.size());
        const CSPData* xr = StepMatrix(1, nM * nM, nF);
        if (!xr)
            return AbortShape(1);
        const CSPData* xi = StepMatrix(2, nM * nM, nF);
        if (!xi)
            return AbortShape(2);
        for (int j = 0; j < nF; ++j) {
            const double k = NumacWavenumber(m_freqs[static_cast<std::size_t>(j)], m_c);
            const double* re = NumacColumn(xr, j);
            const double* im = NumacColumn(xi, j);
            double* y = NumacColumn(out[0], j);
            // Without PEAK the map is written straight into Y. With PEAK, Y has only ten rows, so
            // the map goes to m_map first.
            double* h = m_peak ? m_map.data() : y;
            for (std::size_t p = 0; p < m_points.size(); ++p)
                h[p] = MapValue(m_points[p], k, re, im);
            if (m_peak)
                AnalysePeak(m_freqs[static_cast<std::size_t>(j)], y);
        }
        return EStep::Done;
    }

private:
    // The rules as one steered sum: with q_m = g_m e^(j k d_m) (e^(-j k d_m) for plane waves)
    // S = [diagonal] sum |q_m|^2 Re C(m, m) + 2 sum_{a<b} Re(q_b conj(q_a) C(b, a)), where
    // g_m is 1/d_m (CSIF), 1 (CCIF, plane waves) or d_m / mean(d) (CSPF). Column a of the
    // matrix holds C(b, a) for b > a at a n + b, so each a needs one pass over a column.
    double MapValue(const NumacWorkspace& point, double k, const double* re, const double* im)
    {
        const std::size_t n = m_mics.size();
        const double sign = m_rule == RULE_CSPF_PW ? -1.0 : 1.0;
        // Used by CSPF only. Dividing by the mean makes the weights average 1: distances of 1 and
        // 3 give 0.5 and 1.5.
        const double mean = point.distanceSum / static_cast<double>(n);
        double q = 0; // CSIF: sum of u_m^2 (with the diagonal) + 2 sum u_a u_b
        double uSum = 0, uSquares = 0;
        for (std::size_t m = 0; m < n; ++m) {
            const double d = point.focus[m];
            double g = 1;
            if (m_rule == RULE_CSIF)
                g = 1 / d;
            else if (m_rule == RULE_CSPF)
                g = d / mean;
            // The steering vector is rebuilt for each point and frequency, because its phase is
            // the product of wavenumber and distance.
            m_steer[m] = std::polar(g, sign * k * d);
            if (m_rule == RULE_CSIF) {
                // The square of the CSIF weight; the sums of u and of its square are what the norm
                // below needs.
                const double u = 1 / (d * d);
                uSum += u;
                uSquares += u * u;
            }
        }
        const double s = SteeredMatrixSum(m_steer.data(), re, im, n, m_diagonal);
        if (m_rule == RULE_CSIF) {
            // The square of the sum less the sum of squares is twice the sum over pairs, which
            // saves a double loop. For distances 1 and 2, u is 1 and 0.25: 1.5625 - 1.0625 = 0.5 =
            // 2 * 1 * 0.25. With the diagonal the whole 1.5625 remains.
            q = (m_diagonal ? uSquares : 0) + (uSum * uSum - uSquares);
            return std::sqrt(s * s / q * m_nu);
        }
        // Equals |S| times the root of m_nu, so a negative sum, possible without the diagonal,
        // maps to its magnitude. For 4 microphones, unit weights, matching phases and a matrix of
        // unit magnitudes S is 16, and the value is 16 / 4 = 4.
        return std::sqrt(s * s * m_nu);
    }

    // Y: frequency, peak level, then per grid coordinate the peak index, main-lobe width,
    // side-lobe distance and side-lobe level.
    void AnalysePeak(double f, double* y)
    {
        const int nu = m_grid.Nu();
        const int nv = m_grid.Nv();
        // Of several equal maxima the first is taken, the one with the lowest index.
        const auto top = std::max_element(m_map.begin(), m_map.end());
        const int d = static_cast<int>(top - m_map.begin());
        // u runs fastest in the map, so the quotient is the index along v and the remainder the
        // index along u. With nu = 21, element 50 is r = 2 and c = 8.
        const int r = d / nu;
        const int c = d % nu;
        y[0] = f;
        // The map holds power-like values, hence the factor 10 and not 20. A map of zeros gives
        // minus infinity.
        y[1] = 10 * std::log10(*top);
        // The cut along u through the peak: nu neighbouring elements of row r.
        for (int i = 0; i < nu; ++i)
            m_profile[static_cast<std::size_t>(i)]
                = 10 * std::log10(m_map[static_cast<std::size_t>(r * nu + i)]);
        SProfile first = ProfileWidth(m_profile.data(), nu, c);
        // An index counted from 0 within the grid, not a coordinate.
        y[2] = c;
        y[3] = first.width;
        y[4] = first.distance;
        y[5] = first.level;
        // The cut along v through the peak, in steps of nu. It overwrites the first cut, whose
        // results have already been stored.
        for (int i = 0; i < nv; ++i)
            m_profile[static_cast<std::size_t>(i)]
                = 10 * std::log10(m_map[static_cast<std::size_t>(i * nu + c)]);
        // The length is passed explicitly because m_profile may be longer than this cut.
        SProfile second = ProfileWidth(m_profile.data(), nv, r);
        y[6] = r;
        y[7] = second.width;
        y[8] = second.distance;
        y[9] = second.level;
    }

    double m_c = 343;
    int m_rule = RULE_CSIF;
    bool m_diagonal = true;
    bool m_peak = false;
    // Normalises for the number of summed elements; fixed at preparation by the microphone count
    // and m_diagonal.
    double m_nu = 1;
    std::vector<NumacWorkspace> m_mics;
    std::vector<double> m_freqs;
    SNumacGrid m_grid;
    std::vector<NumacWorkspace> m_points;
    std::vector<Complex> m_steer; // nM
    std::vector<double> m_map; // nP, with PEAK
    std::vector<double> m_profile; // max(nu, nv), with PEAK
};

// ---- MACSMSIMU -----------------------------------------------------------------------------

constexpr const wchar_t* kMacsmsimuInputs[] = { L"MIC", L"SRC", L"F", L"C", L"QTYPE", nullptr };
constexpr const wchar_t* kMacsmsimuOutputs[] = { L"YR", L"YI", nullptr };

// Builds the matrix that MACSMMF could map, from known sources instead of measurements. SecondPass
// reads the sources and works out their geometry for the microphones; Step adds them one by one
// into the outputs.
class CSPAtomNUMAC_MACSMSIMU final : public CSPAtomNUMAC {
public:
    static constexpr SAtomPorts kPorts { kMacsmsimuInputs, kMacsmsimuOutputs };

    bool SecondPass() override
    {
        double c = 343;
        if (!GetInput(4)->GetNumberParam(c, 343) || !(c > 0))
            return Fail(L"bad input C", 401);
        double f = 0;
        if (!GetInput(3)->GetNumber(f) || !(f > 0))
            return Fail(L"bad input F", 404);
        m_k = NumacWavenumber(f, c);
        static constexpr STableTexts kMicTexts {
            L"input MIC is not a string and, hence, does not denote a table item",
            L"input MIC does not denote an existing shell table",
            L"input table MIC does not consist of at least five numerical fields",
            L"input table MIC does not consist of at least five numerical fields"
        };
        // One microphone is enough here, while the analysing atoms ask for two.
        if (const ETableRead code = ReadMicTable(1, 1, m_mics); code != READ_OK)
            return FailRead(code, kMicTexts, 408);
        static constexpr STableTexts kSrcTexts {
            L"input SRC is not a string and, hence, does not denote a table item",
            L"input SRC does not denote an existing table item",
            L"input table SRC is not of the appropriate size and structure",
            L"input table SRC places a source of sine angles off its sphere"
        };
        int qtype = 0;
        if (const ETableRead code = ReadSources(2); code != READ_OK)
            return FailRead(code, kSrcTexts, 412);
        if (!GetInput(5)->GetBoolParam(qtype, 0))
            return Fail(L"bad input QTYPE", 418);
        // Runs only after the sources, the microphones and QTYPE are known, as the geometry of a
        // source depends on all three.
        for (SSource& s : m_sources)
            s.point.SetGridPoint(m_type, s.a, s.b, s.c, qtype != 0, m_mics);
        m_planeWave = qtype != 0;
        const int n2 = static_cast<int>(m_mics.size() * m_mics.size());
        // The whole matrix as one vector of n*n values, since there is a single frequency.
        if (!MakeVectorOutput(1, n2) || !MakeVectorOutput(2, n2))
            return Fail(L"failed to create outputs (short on storage?)", 424);
        return true;
    }
    void InvalidState() override { ReportBadState(L"bad state"); }

    // The outputs are zeroed in Prepare only, and each step adds every source again: after n
    // steps they hold n times the matrix. Scripts rely on this accumulation (an average over
    // steps is the output divided by the step count).
    EStep Step(InputSpan, OutputSpan out) override
    {
        double* re = out[0]->GetVector(0);
        double* im = out[1]->GetVector(0);
        // Sources are added as separate matrices, without cross terms between them, so they act as
        // uncorrelated. The matrix holds powers, which is why the amplitude enters squared: 3
        // counts as 9.
        for (const SSource& s : m_sources)
            AddNumacSource(s.point.focus, m_k, s.amplitude * s.amplitude, m_planeWave, re, im);
        return EStep::Done;
    }

private:
    // The coordinates a, b and c are read according to m_type; point is filled later, by
    // SecondPass.
    struct SSource {
        double a = 0, b = 0, c = 0, amplitude = 0;
        NumacWorkspace point;
    };

    // Entry 0 the position type, then a, b, c, A per source; surplus entries are ignored.
    ETableRead ReadSources(int input)
    {
        ETableRead code = READ_OK;
        // A null table means that the lookup has already put the reason into code.
        CShellTable* table = LookUpTable(input, code);
        if (!table)
            return code;
        // Lives until the function returns, so it spans the reads below as well as the early
        // exits.
        CShellTableLock lock(*table);
        const CShellTableNumbers numbers(*table);
        // Entry 0 is the type and four entries make a source: 9 entries hold two sources, and 11
        // also hold two, with two entries left over. Fewer than 5 give none and are refused.
        const int count = (numbers.GetNumEntries() - 1) / 4;
        if (numbers.GetNumEntries() < 5 || count < 1 || !table->AreNumericFields(0, 1))
            return READ_SHAPE;
        double type = 0;
        numbers.GetAddressedNumber(0, 0, type);
        m_type = NumacInteger(type);
        m_sources.assign(static_cast<std::size_t>(count), SSource());
        for (int s = 0; s < count; ++s) {
            SSource& source = m_sources[static_cast<std::size_t>(s)];
            // Source s begins at entry 4 s + 1, so the second source takes entries 5 to 8.
            numbers.GetAddressedNumber(4 * s + 1, 0, source.a);
            numbers.GetAddressedNumber(4 * s + 2, 0, source.b);
            numbers.GetAddressedNumber(4 * s + 3, 0, source.c);
            numbers.GetAddressedNumber(4 * s + 4, 0, source.amplitude);
            double x = 0, y = 0, z = 0;
            // Called only to learn whether the position exists; the coordinates it returns are
            // dropped, since SetGridPoint works from a, b and c.
            if (!NumacPosition(m_type, source.a, source.b, source.c, x, y, z))
                return READ_VALUES;
        }
        return READ_OK;
    }

    double m_k = 0;
    int m_type = 0;
    bool m_planeWave = false;
    std::vector<NumacWorkspace> m_mics;
    std::vector<SSource> m_sources;
};

// Binds the names to their classes and documents them. The defaults in the texts, such as C=343
// and AVR=Yes, repeat the values passed in SecondPass, and the PEAK rows repeat the order in
// AnalysePeak, so they have to change together.
constexpr SAtomClass kNumacArrayClasses[] = {
    { L"NUMAC_", L"MACSM1", &MakePrototype<CSPAtomNUMAC_MACSM1>,
        L"Spectra of every microphone at the listed frequencies.",
        { L"MACSM1 X SR F MIC",
            L"X: the signal block, read each step; an array of n samples by channel columns (or a vector) "
            L"whose shape stays as at set-up\n"
            L"SR[Hz]: the sampling rate, above 0\n"
            L"F: the name of a TABLE item whose field 0 holds the frequencies in Hz, one an entry; each is "
            L"rounded to the nearest multiple of SR/n\n"
            L"MIC: the name of a TABLE item with one entry per microphone, at least 2, fields 0 to 4 "
            L"numeric: x, y, z, the channel (column of X, from 1) and the weight\n"
            L"YR: the real parts, weight/n times the sum of x(t) e^(-j 2 pi f t / SR); a matrix of one row "
            L"per microphone and one column per frequency (a vector for one frequency)\n"
            L"YI: the imaginary parts, shaped as YR",
            L"101: X not a signal block, SR not above 0, F or MIC not a TABLE item of that form, or a "
            L"channel of MIC outside X" } },
    { L"NUMAC_", L"MACSM2", &MakePrototype<CSPAtomNUMAC_MACSM2>,
        L"FFT bins of every microphone, or their sum.",
        { L"MACSM2 X I N MIC AVR",
            L"X: the signal block, read each step; an array of n samples by channel columns (or a vector), "
            L"zero-padded to the FFT length L, the power of two not below n (at least 2)\n"
            L"I[bins]: the first bin, or with AVR the centre bin; a number\n"
            L"N[bins]: the number of bins, or with AVR the bins taken on each side of I; a number\n"
            L"MIC: the name of a TABLE item with one entry per microphone, at least 2, fields 0 to 4 "
            L"numeric: x, y, z, the channel (column of X, from 1) and the weight\n"
            L"AVR=Yes: whether the bins are summed {No: bins I to I+N-1 with I above 0 and I+N-1 below L/2; "
            L"Yes: bin I plus bins I-N to I+N with their phases (0 to 2 pi) scaled by I over their bin, with "
            L"I-N above 0 and I+N below L/2}\n"
            L"YR: the real parts of the weighted, unnormalised transforms; a matrix of one row per "
            L"microphone and N columns, or with AVR a vector of one value per microphone\n"
            L"YI: the imaginary parts, shaped as YR",
            L"101: X not a signal block, AVR not a yes/no value, I or N not a number or out of range, "
            L"MIC not a TABLE item of that form, or a channel of MIC outside X" } },
    { L"NUMAC_", L"MACSM3", &MakePrototype<CSPAtomNUMAC_MACSM3>, L"Cross-spectral matrices or coherences.",
        { L"MACSM3 XR XI CC",
            L"XR: the real parts of the spectra, read each step; n rows (microphones, 2 or more) by one "
            L"column per frequency\n"
            L"XI: the imaginary parts, shaped as XR\n"
            L"CC=No: what YR and YI hold {No: the cross spectra X(r) conj(X(c)); Yes: the coherences, the "
            L"cross spectra divided by the square roots of both powers, 1 on the diagonal and 0 for a silent "
            L"microphone}\n"
            L"YR: the real parts of the matrices, element (r, c) at row r + c n; n*n rows by the columns of "
            L"XR (a vector for one column)\n"
            L"YI: the imaginary parts, shaped as YR",
            L"101: XR or XI not numeric, XR with fewer than 2 rows, XI shaped otherwise than XR, or CC "
            L"not a yes/no value" } },
    { L"NUMAC_", L"MACSMMF", &MakePrototype<CSPAtomNUMAC_MACSMMF>,
        L"Source maps over a grid by one of eight steering rules, or a peak analysis per map.",
        { L"MACSMMF XR XI F MIC SRC C TODO PEAK",
            L"XR: the real parts of the cross-spectral matrices, read each step; n*n rows (n microphones) by "
            L"one column per frequency of F\n"
            L"XI: the imaginary parts, shaped as XR\n"
            L"F: the name of a TABLE item whose field 0 holds the frequencies in Hz, one an entry\n"
            L"MIC: the name of a TABLE item with one entry per microphone, at least 2, fields 0 to 4 "
            L"numeric: x, y, z, the channel and the weight\n"
            L"SRC: the name of a TABLE item of exactly ten entries, field 0: the position type (0 Cartesian, "
            L"1 tangents of angles in degrees, 2 sines of angles in degrees), j0, j1, u0, du, i0, i1, v0, dv "
            L"and the distance w of the grid plane; the points have u = j du + u0 for j from j0 to j1 and v "
            L"= i dv + v0 for i from i0 to i1, u fastest\n"
            L"C[m/s]=343: the speed of sound, above 0; lengths are in its unit\n"
            L"TODO: the steering rule, a keyword or its number; _NA leaves out the diagonal (the "
            L"auto-spectra) {CSIF_MP: spherical waves weighted 1/d, 0; CSIF_MP_NA: 1; CCIF_MP: spherical "
            L"waves unweighted, 2; CCIF_MP_NA: 3; CSPF_MP: spherical waves weighted d over the mean d, 4; "
            L"CSPF_MP_NA: 5; CSPF_PW: plane waves, 6; CSPF_PW_NA: 7}\n"
            L"PEAK=No: what Y gives {No: the maps; Yes: a peak analysis of each map}\n"
            L"Y: the map values, one row per grid point and one column per frequency; with PEAK 10 rows per "
            L"frequency: the frequency, the peak level in dB, then along u and along v each the peak index, "
            L"the main-lobe width at -6 dB in points, the side-lobe distance in points and the side-lobe "
            L"level in dB\n"
            L"V: the grid points, an array of 3 columns (x, y, z) and one row per point, fixed at set-up",
            L"101: C not above 0, TODO or PEAK not a known value, F, MIC or SRC not a TABLE item of "
            L"that form or with bad grid values, or XR or XI not of n*n rows by the number of "
            L"frequencies" } },
    { L"NUMAC_", L"MACSMSIMU", &MakePrototype<CSPAtomNUMAC_MACSMSIMU>,
        L"The cross-spectral matrix that point sources or plane waves give.",
        { L"MACSMSIMU MIC SRC F C QTYPE",
            L"MIC: the name of a TABLE item with one entry per microphone, at least 1, fields 0 to 4 "
            L"numeric: x, y, z, the channel and the weight\n"
            L"SRC: the name of a TABLE item, field 0: entry 0 the position type (0 Cartesian, 1 tangents of "
            L"angles in degrees, 2 sines of angles in degrees), then four entries per source: a, b, c and "
            L"the amplitude; entries left over are ignored\n"
            L"F[Hz]: the frequency, above 0\n"
            L"C[m/s]=343: the speed of sound, above 0; lengths are in its unit\n"
            L"QTYPE=No: the kind of source {No: point sources (monopoles) at the positions; Yes: plane waves "
            L"from their directions}\n"
            L"YR: the real parts of the matrix, element (r, c) at r + c n; a vector of n*n; each step adds "
            L"the matrix again, so after k steps it holds k times the matrix\n"
            L"YI: the imaginary parts, as YR",
            L"101: C or F not above 0, MIC or SRC not a TABLE item of that form, a sine-angle source "
            L"off its sphere, or QTYPE not a yes/no value" } },
};

} // namespace

// Hands out a view of the constant table, not a copy; the table has static storage and outlives
// its callers.
std::span<const SAtomClass> NumacArrayAtoms()
{
    return kNumacArrayClasses;
}

} // namespace qor
