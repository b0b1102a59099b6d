// Audio-descriptor block atoms:
//
//   ADPAR1  TYPE, N, A, AW, AREF, ARANGE, DF, FMIN, FMAX -> Y, SPG
//           per step the level of the band FMIN .. FMAX (optionally A-weighted); with SPG or
//           SET1 also the band spectrum in dB; after N steps the levels turn into dB and SET1
//           adds eight descriptors per step computed over the whole block
//   ADSET1  N, A, AREF, HTH, DF, FMIN, FMAX, AFLOOR -> RES1
//           per step eight descriptors of the band FMIN .. FMAX: level, centroid, relative
//           spread, slope per octave, correlation with the first spectrum, irregularity,
//           standard deviation in dB and slope in dB per kHz
//   ADSET2  N, A, AREF, HTH, DF, FMIN, M, TYPE -> RES1
//           per step (up to N) the levels of M critical bands (TYPE 1, from the Bark value
//           FMIN) or third-octave bands (from FMIN Hz) of an amplitude spectrum, optionally
//           weighted by the threshold of hearing; neighbouring bands share their edge bin
//
// Preparation failures carry no text of their own. After N steps the outputs stay as they are.
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "base/number/SimpleEval.h"
#include "dsp/hearing/FrequencyWeighting.h"
#include "dsp/spectra/AudioDescriptorMeasures.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/AudioDescriptorAtom.h"

namespace qor {

namespace {

// max(0, 20 log10(sqrt(sum p^2) / ref)).
double BandLevel(const double* p, int n, double ref)
{
    // For p = {3, 4} and ref = 1 the root is 5, which gives 13.98 dB. A band without energy leads
    // to log10(0), minus infinity, and the max turns that into 0.
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += p[i] * p[i];
    return std::max(0.0, 20 * std::log10(std::sqrt(sum) / ref));
}

// Amplitude weights of the threshold of hearing for bins of width df.
std::vector<double> HearingThresholdWeights(int bins, double df)
{
    std::vector<double> g(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        const double f = i * df;
        // Bin 0 borrows the value of 1 kHz, because 0 to the power -0.8 would be infinite.
        const double k = f == 0 ? 1 : f / 1000;
        const double t = 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3))
            + 0.001 * std::pow(k, 4);
        // The threshold t in dB becomes its inverse as an amplitude factor: t = 20 gives 0.1. At 1
        // kHz t is about 3.37 and the weight about 0.68.
        g[static_cast<std::size_t>(i)] = 1 / std::pow(10, t / 20);
    }
    return g;
}

// The order of the names fixes the port numbers. Configure counts them from 1 (A is input 2) and
// Step from 0 (A is in[1]), so moving a name means changing both.
constexpr const wchar_t* kSet2Inputs[]
    = { L"N", L"A", L"AREF", L"HTH", L"DF", L"FMIN", L"M", L"TYPE", nullptr };
constexpr const wchar_t* kSet2Outputs[] = { L"RES1", nullptr };

// Configure turns the band limits into bin numbers once, and Step then only weights the spectrum
// and sums between those bins. The edges, the weights and the output shape all belong to the
// values seen in Configure; of the inputs, Step reads A alone.
class CSPAtomADESCADSET2 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kSet2Inputs, kSet2Outputs };

    bool Configure() override
    {
        const CSPData* nValue = InputData(1);
        const CSPData* a = InputData(2);
        double n = 0, df = 0, fmin = 0;
        int hth = 0, type = 0;
        // Written as !(n >= 2), the test also rejects NaN. The upper bound keeps the later cast to
        // int in range; a fraction is dropped there, so 2.9 becomes 2.
        if (!nValue || nValue->GetType() != SPDATA_NUMBER || !GetInput(1)->GetNumber(n) || !(n >= 2)
            || n > 1e8)
            return false;
        m_blocks = static_cast<int>(std::trunc(n));
        if (!a || a->GetType() != SPDATA_VECTOR || !GetInput(3)->GetNumber(m_ref) || !(m_ref > 0)
            || !GetInput(4)->GetBoolParam(hth, 0) || !GetInput(5)->GetNumber(df) || !(df > 0)
            || !GetInput(6)->GetNumber(fmin) || !GetInput(7)->GetInt(m_bands) || m_bands < 1
            || m_bands > 10000 || !GetInput(8)->GetIntParam(type, 0))
            return false;
        m_len = a->GetLength();
        m_edges.assign(static_cast<std::size_t>(m_bands) + 1, 0);
        double frequency = fmin;
        for (int k = 0; k <= m_bands; ++k) {
            // A critical band edge is computed afresh from FMIN + k Bark. A third-octave edge is a
            // running product, so k = 0 must leave FMIN itself untouched; three factors of 2^(1/3)
            // make one octave.
            if (type == 1)
                frequency = BarkToHz(fmin + k);
            else if (k > 0)
                frequency *= std::pow(2.0, 1.0 / 3);
            // Rounds to the nearest bin. With FMIN = 100 Hz, DF = 10 Hz and third octaves, the
            // first edges are 100, 126 and 158.7 Hz, which give bins 10, 13 and 16.
            const double edge = std::trunc(frequency / df + 0.5);
            // Checked while still a double, so that NaN, infinity or a huge value never reaches
            // the cast to int. An accepted edge is a valid index into A.
            if (!(edge >= 0) || !(edge < m_len))
                return false;
            m_edges[static_cast<std::size_t>(k)] = static_cast<int>(edge);
            // Equal edges are allowed, as happens when a band is narrower than a bin. Falling ones
            // are not, so in Step every band has at least one bin.
            if (k > 0 && m_edges[static_cast<std::size_t>(k)] < m_edges[static_cast<std::size_t>(k) - 1])
                return false;
        }
        // An empty vector is the mark for no weighting, which Step tests for.
        m_weights = hth ? HearingThresholdWeights(m_len, df) : std::vector<double>();
        m_work.assign(static_cast<std::size_t>(m_len), 0.0);
        if (GetOutput(1)->WaitForConsumers()->SetArrayFilled(m_bands, m_blocks, 0.0) != SPDATA_ARRAY)
            return false;
        m_step = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        // The output has m_blocks rows, so a further step must return before it writes.
        if (m_step >= m_blocks)
            return EStep::Done;
        const CSPData* a = in[1];
        // The edges were checked against m_len only; a shorter vector would be read past its end.
        if (a->GetType() != SPDATA_VECTOR || a->GetLength() != m_len)
            return AbortStep(L"atom ADSET2, input A changed its length since the preparation");
        const double* x = a->GetVector(0);
        for (int i = 0; i < m_len; ++i)
            m_work[static_cast<std::size_t>(i)]
                = m_weights.empty() ? x[i] : x[i] * m_weights[static_cast<std::size_t>(i)];
        const CSPData::ColumnPointers res = out[0]->GetMatrix();
        for (int b = 0; b < m_bands; ++b) {
            const int first = m_edges[static_cast<std::size_t>(b)];
            const int last = m_edges[static_cast<std::size_t>(b) + 1];
            // Both edges belong to the band, hence the + 1. Edges 10, 13 and 16 give the bins 10
            // to 13 and 13 to 16, and the energy of bin 13 counts in both bands.
            res[b][m_step] = BandLevel(m_work.data() + first, last - first + 1, m_ref);
        }
        ++m_step;
        return EStep::Done;
    }

private:
    int m_blocks = 0, m_bands = 0, m_len = 0, m_step = 0;
    double m_ref = 1;
    std::vector<int> m_edges; // M + 1 bins
    std::vector<double> m_weights, m_work;
};

constexpr const wchar_t* kSet1Inputs[]
    = { L"N", L"A", L"AREF", L"HTH", L"DF", L"FMIN", L"FMAX", L"AFLOOR", nullptr };
constexpr const wchar_t* kSet1Outputs[] = { L"RES1", nullptr };

// Step takes one band through three forms in the same buffer m_band: weighted amplitudes, levels
// in dB, and levels above the floor. Each descriptor has to be computed while the buffer holds the
// form it needs, so the blocks of Step cannot be reordered freely. m_first keeps the amplitudes of
// step 0 for the correlation.
class CSPAtomADESCADSET1 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kSet1Inputs, kSet1Outputs };

    bool Configure() override
    {
        const CSPData* nValue = InputData(1);
        const CSPData* a = InputData(2);
        const CSPData* fminValue = InputData(6);
        const CSPData* fmaxValue = InputData(7);
        double n = 0, df = 0, fmin = 0, fmax = 0;
        int hth = 0, kmax = 0;
        if (!nValue || nValue->GetType() != SPDATA_NUMBER || !GetInput(1)->GetNumber(n) || !(n >= 2)
            || n > 1e8)
            return false;
        m_blocks = static_cast<int>(std::trunc(n));
        if (!a || a->GetType() != SPDATA_VECTOR || !GetInput(3)->GetNumber(m_ref) || !(m_ref > 0)
            || !GetInput(4)->GetBoolParam(hth, 0) || !GetInput(5)->GetNumber(df) || !(df > 0) || !fminValue
            || fminValue->GetType() != SPDATA_NUMBER || !GetInput(6)->GetNumber(fmin) || !fmaxValue
            || fmaxValue->GetType() != SPDATA_NUMBER || !GetInput(7)->GetNumber(fmax)
            || !GetInput(8)->GetNumberParam(m_floor, 0) || !std::isfinite(m_floor))
            return false;
        m_len = a->GetLength();
        // Both bins must lie within A and kmax must be above m_kmin. The band therefore has at
        // least two bins, which the line fits need for a slope.
        if (!BandBin(fmin, df, m_kmin) || !BandBin(fmax, df, kmax) || m_kmin < 0 || kmax >= m_len
            || m_kmin >= kmax)
            return false;
        // Both end bins count: bins 10 to 20 make 11.
        m_n = kmax - m_kmin + 1;
        m_freq = BandFrequencies(m_kmin, m_n, df);
        // The octave axis needs a positive first frequency; a band from bin 0 has none, and its
        // slope per octave stays 0.
        m_octave.assign(static_cast<std::size_t>(m_n), 0.0);
        // Distances are in octaves from the first bin of the band: if that is at 100 Hz, 200 Hz
        // lies at 1 and 400 Hz at 2.
        if (m_freq[0] > 0)
            for (int j = 0; j < m_n; ++j)
                m_octave[static_cast<std::size_t>(j)]
                    = std::log2(m_freq[static_cast<std::size_t>(j)] / m_freq[0]);
        m_weights = hth ? HearingThresholdWeights(m_len, df) : std::vector<double>();
        m_band.assign(static_cast<std::size_t>(m_n), 0.0);
        m_first.assign(static_cast<std::size_t>(m_n), 0.0);
        if (GetOutput(1)->WaitForConsumers()->SetArrayFilled(8, m_blocks, 0.0) != SPDATA_ARRAY)
            return false;
        m_step = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        if (m_step >= m_blocks)
            return EStep::Done;
        const CSPData* a = in[1];
        if (a->GetType() != SPDATA_VECTOR || a->GetLength() != m_len)
            return AbortStep(L"atom ADSET1, input A changed its length since the preparation");
        const double* x = a->GetVector(0);
        double* p = m_band.data();
        for (int j = 0; j < m_n; ++j) {
            const int i = m_kmin + j;
            // The weights are indexed by the bin of the whole spectrum, i, while the band buffer
            // starts at 0 for bin m_kmin.
            p[j] = m_weights.empty() ? x[i] : x[i] * m_weights[static_cast<std::size_t>(i)];
        }
        const CSPData::ColumnPointers res = out[0]->GetMatrix();
        const int row = m_step;
        res[0][row] = BandLevel(p, m_n, m_ref);
        // Must come before the conversion to dB below, since p points into m_band and the
        // correlation is one of amplitudes. Row 0 has no earlier spectrum to compare with and gets
        // 0.
        if (row == 0) {
            m_first = m_band;
            res[4][row] = 0;
        } else {
            res[4][row] = LineFit(p, m_first.data(), m_n).correlation;
        }
        double mean = 0;
        for (int j = 0; j < m_n; ++j) {
            // From here on p holds levels, cut off at 0 dB: with m_ref = 1 an amplitude of 10
            // becomes 20 dB, while 0.5 (about -6 dB) and 0 both become 0.
            p[j] = std::max(0.0, 20 * std::log10(p[j] / m_ref));
            mean += p[j];
        }
        mean /= m_n;
        double var = 0;
        for (int j = 0; j < m_n; ++j)
            var += (p[j] - mean) * (p[j] - mean);
        // Divides by the count of bins, unlike ADPAR1, which divides by the count less one; the
        // two atoms give slightly different deviations for the same levels.
        res[6][row] = std::sqrt(var / m_n);
        double irregularity = 0;
        for (int j = 0; j + 3 < m_n; ++j)
            irregularity += p[j + 1] - (p[j] + p[j + 1] + p[j + 2]) / 3;
        res[5][row] = irregularity;
        double s = 0;
        for (int j = 0; j < m_n; ++j) {
            // Overwrites the levels with their excess over the floor, so the mean and deviation
            // have to be done by now. With a floor of 30, levels of 50 and 20 become 20 and 0, and
            // s is 20.
            p[j] = std::max(0.0, p[j] - m_floor);
            s += p[j];
        }
        // s is the total weight handed to Centroid. When no bin rises above the floor there is no
        // weight to share out, and the four columns that depend on it are set to 0.
        if (s > 0) {
            const SCentroid c = Centroid(p, m_freq.data(), m_n, s);
            res[1][row] = c.centroid;
            res[2][row] = c.spread;
            // The frequency axis is in Hz, so the factor 1000 turns dB per Hz into dB per kHz:
            // 0.002 becomes 2.
            res[7][row] = 1000 * LineFit(m_freq.data(), p, m_n).slope;
            res[3][row] = m_freq[0] > 0 ? LineFit(m_octave.data(), p, m_n).slope : 0;
        } else {
            res[1][row] = res[2][row] = res[3][row] = res[7][row] = 0;
        }
        ++m_step;
        return EStep::Done;
    }

private:
    int m_blocks = 0, m_len = 0, m_kmin = 0, m_n = 0, m_step = 0;
    double m_ref = 1, m_floor = 0;
    std::vector<double> m_freq, m_octave, m_weights, m_band, m_first;
};

constexpr const wchar_t* kPar1Inputs[]
    = { L"TYPE", L"N", L"A", L"AW", L"AREF", L"ARANGE", L"DF", L"FMIN", L"FMAX", nullptr };
constexpr const wchar_t* kPar1Outputs[] = { L"Y", L"SPG", nullptr };
constexpr const wchar_t* kPar1Types[] = { L"RMS", L"SPG", L"SET1", nullptr };
constexpr const wchar_t* kPar1Weightings[] = { L"NONE", L"A", nullptr };
// Positions in kPar1Types, to be kept in step with it. SPG, position 1, needs no constant because
// the code only asks whether the type is RMS and whether it is SET1.
constexpr int kPar1Rms = 0, kPar1Set1 = 2;
// Column 0 is the level; columns 1 to 8 are the descriptors that FinishBlock writes.
constexpr int kPar1Columns = 9;
// Levels this far below the loudest one stand in for bins or frames without energy.
constexpr double kPar1Range = 120;

// Works in two phases. Each Step stores one linear band level and, unless the type is RMS, one row
// of the spectrogram in dB, while m_blockMax follows the loudest bin. The last step calls
// FinishBlock, which turns the levels into dB and, for SET1, reads the stored spectrogram back to
// fill the other columns. Until then column 0 of Y is linear and the rest of it is zero.
class CSPAtomADESCADPAR1 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kPar1Inputs, kPar1Outputs };

    bool Configure() override
    {
        const CSPData* a = InputData(3);
        int weighting = 0, kmax = 0;
        double df = 0, fmin = 0, fmax = 0;
        if (!GetInput(1)->GetKeywordParam(m_type, kPar1Types, kPar1Rms) || !GetInput(2)->GetInt(m_blocks)
            || m_blocks <= 1 || m_blocks > 100000000 || !a || a->GetType() != SPDATA_VECTOR
            || !GetInput(4)->GetKeywordParam(weighting, kPar1Weightings, 0) || !GetInput(5)->GetNumber(m_ref)
            || !(m_ref > 0))
            return false;
        // ARANGE is read for SET1 alone; with the other types its value does not matter.
        if (m_type == kPar1Set1
            && (!GetInput(6)->GetNumber(m_range) || !(m_range > 0) || !std::isfinite(m_range)))
            return false;
        if (!GetInput(7)->GetNumber(df) || !(df > 0) || !GetInput(8)->GetNumber(fmin)
            || !GetInput(9)->GetNumber(fmax))
            return false;
        m_len = a->GetLength();
        if (!BandBin(fmin, df, m_kmin) || !BandBin(fmax, df, kmax))
            return false;
        m_n = kmax - m_kmin + 1;
        // At least two bins are required because FinishBlock divides by m_n - 1.
        if (m_kmin < 0 || m_n < 2 || m_kmin + m_n > m_len)
            return false;
        m_freq = BandFrequencies(m_kmin, m_n, df);
        // The reference goes in as the factor 1 / m_ref, so the band values are already relative
        // to AREF and neither Step nor FinishBlock divides by it again.
        m_gain = BandGains(m_freq, weighting == 1, 1 / m_ref);
        m_band.assign(static_cast<std::size_t>(m_n), 0.0);
        m_first.assign(static_cast<std::size_t>(m_n), 0.0);
        CSPData* y = GetOutput(1)->WaitForConsumers();
        // SET1 needs a matrix for Y and the other types a vector. Step and FinishBlock choose
        // their access by the same m_type, so the shape and the type must agree.
        if (m_type == kPar1Set1 ? y->SetArrayFilled(kPar1Columns, m_blocks, 0.0) != SPDATA_ARRAY
                                : y->SetVectorFilled(m_blocks, 0.0) != SPDATA_VECTOR)
            return false;
        if (m_type != kPar1Rms
            && GetOutput(2)->WaitForConsumers()->SetArrayFilled(m_n, m_blocks, 0.0) != SPDATA_ARRAY)
            return false;
        // A new preparation starts a new block: the row counter and the running maximum must not
        // carry over from an earlier one.
        m_step = 0;
        m_hasMax = false;
        m_blockMax = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        if (m_step >= m_blocks)
            return EStep::Done;
        const CSPData* a = in[2];
        if (a->GetType() != SPDATA_VECTOR || a->GetLength() != m_len)
            return AbortStep(L"atom ADPAR1, input A changed its length since the preparation");
        const double* x = a->GetVector(0);
        double sum = 0, largest = 0;
        for (int j = 0; j < m_n; ++j) {
            const double w = x[m_kmin + j] * m_gain[static_cast<std::size_t>(j)];
            m_band[static_cast<std::size_t>(j)] = w;
            sum += w * w;
            largest = j == 0 ? w : std::max(largest, w);
        }
        CSPData* y = out[0];
        // Column 0 of the matrix and the plain vector are both a run of m_blocks doubles, so the
        // code after this line treats the two alike.
        double* levels = m_type == kPar1Set1 ? y->GetMatrix()[0] : y->GetVector(0);
        levels[m_step] = std::sqrt(sum);
        // A frame without a positive value has no level of its own: it neither moves the block
        // maximum nor lets minus infinity into the spectrogram; its bins take the floor below
        // the block maximum so far (0 dB when there is none yet).
        double floor = (m_hasMax ? m_blockMax : 0) - kPar1Range;
        // A largest value of 1 gives 0 dB and a floor of -120 for this step. The test also keeps
        // log10 away from zero and negative values. The block maximum is that of single bins, not
        // of band levels.
        if (largest > DBL_MIN) {
            const double lmax = 20 * std::log10(largest);
            floor = lmax - kPar1Range;
            if (!m_hasMax || lmax > m_blockMax)
                m_blockMax = lmax;
            m_hasMax = true;
        }
        if (m_type != kPar1Rms) {
            const CSPData::ColumnPointers spg = out[1]->GetMatrix();
            for (int j = 0; j < m_n; ++j) {
                const double w = m_band[static_cast<std::size_t>(j)];
                spg[j][m_step] = w > DBL_MIN ? 20 * std::log10(w) : floor;
            }
        }
        // Becomes true once per block, since later steps return at the top. A second call would
        // take the logarithm of levels that are already in dB.
        if (++m_step == m_blocks)
            FinishBlock(levels);
        return EStep::Done;
    }

private:
    // Needs the complete block: the silent level depends on the largest of all levels, and the
    // range of SET1 hangs from the final m_blockMax.
    void FinishBlock(double* levels)
    {
        double m = levels[0];
        for (int r = 1; r < m_blocks; ++r)
            m = std::max(m, levels[r]);
        // With a largest level of 10, which is 20 dB, silent steps get -100 dB. If no step has
        // energy, all get -120 dB.
        const double silent = (m > DBL_MIN ? 20 * std::log10(m) : 0) - kPar1Range;
        for (int r = 0; r < m_blocks; ++r)
            levels[r] = levels[r] > DBL_MIN ? 20 * std::log10(levels[r]) : silent;
        if (m_type != kPar1Set1)
            return;
        // For SET1 column 0 of this matrix is the levels array just converted, so the loop below
        // starts writing at column 1.
        const CSPData::ColumnPointers res = m_ppOutputValues[0]->GetMatrix();
        const CSPData::ColumnPointers spg = m_ppOutputValues[1]->GetMatrix();
        // The band buffer is free again after the last step and serves here as a copy of one
        // spectrogram row, which leaves SPG itself unchanged.
        double* d = m_band.data();
        for (int r = 0; r < m_blocks; ++r) {
            double mean = 0;
            for (int j = 0; j < m_n; ++j) {
                d[j] = spg[j][r];
                mean += d[j];
            }
            mean /= m_n;
            double var = 0;
            for (int j = 0; j < m_n; ++j)
                var += (d[j] - mean) * (d[j] - mean);
            res[1][r] = mean;
            res[2][r] = std::sqrt(var / (m_n - 1));
            res[3][r] = 1000 * LineFit(m_freq.data(), d, m_n).slope;
            // Stores the row of step 0 in dB, before the range is applied to d below. The
            // correlation therefore compares whole dB rows, whereas ADSET1 compares amplitudes.
            if (r == 0) {
                m_first = m_band;
                res[7][r] = 0;
            } else {
                res[7][r] = LineFit(d, m_first.data(), m_n).correlation;
            }
            double s = 0;
            for (int j = 0; j < m_n; ++j) {
                // Measures each bin from a line m_range below the loudest bin of the block. With
                // m_blockMax = 70 and m_range = 60 the line is at 10 dB: a bin at 45 dB counts 35
                // and one at 5 dB counts 0.
                d[j] = std::max(0.0, d[j] + m_range - m_blockMax);
                s += d[j];
            }
            res[4][r] = s / m_n;
            // A row lying wholly below the range has no weight for a centroid, so its three
            // columns become 0.
            if (s > 0) {
                const SCentroid c = Centroid(d, m_freq.data(), m_n, s);
                res[5][r] = c.centroid;
                res[6][r] = c.spread;
                res[8][r] = c.skewness;
            } else {
                res[5][r] = res[6][r] = res[8][r] = 0;
            }
        }
        // Row 0 would only be compared with itself, so it takes the value of row 1. That row
        // exists because Configure refuses fewer than two steps.
        res[7][0] = res[7][1];
    }

    int m_type = 0, m_blocks = 0, m_len = 0, m_kmin = 0, m_n = 0, m_step = 0;
    double m_ref = 1, m_range = 0, m_blockMax = 0;
    bool m_hasMax = false;
    std::vector<double> m_freq, m_gain, m_band, m_first;
};

// The column numbers in these texts are the indices of res in the code above, and the input names
// follow the port lists, so a change to either has to be made here too.
constexpr SAtomClass kDescriptorClasses[] = {
    { L"ADESC", L"ADSET2", &MakePrototype<CSPAtomADESCADSET2>,
        L"The levels of critical bands or third-octave bands of an amplitude spectrum per step.",
        { L"ADSET2 N A AREF HTH DF FMIN M TYPE",
            L"N: the count of steps analysed, a number from 2 on; later steps change nothing\n"
            L"A: the amplitude spectrum, a vector of n bins DF apart from 0 Hz, read every step\n"
            L"AREF: the reference amplitude of 0 dB, above 0\n"
            L"HTH=0: weighting {0: none; 1: each bin weighted by the inverse of the threshold of hearing}\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"FMIN: the lower edge of the first band: in Bark for TYPE 1, else in Hz\n"
            L"M: the count of bands, 1 to 10000; every edge must fall within A\n"
            L"TYPE=0: the bands, their edges rounded to bins, neighbouring bands sharing their edge bin {1: "
            L"critical bands one Bark wide from FMIN Bark; another number: third octaves from FMIN Hz}\n"
            L"RES1[dB]: a matrix of M columns and N rows: row i holds the levels of the bands in step "
            L"i, the root of the sum of squares over AREF, at least 0 dB" } },
    { L"ADESC", L"ADSET1", &MakePrototype<CSPAtomADESCADSET1>,
        L"Eight spectral descriptors of a band per step.",
        { L"ADSET1 N A AREF HTH DF FMIN FMAX AFLOOR",
            L"N: the count of steps analysed, a number from 2 on; later steps change nothing\n"
            L"A: the amplitude spectrum, a vector of n bins DF apart from 0 Hz, read every step\n"
            L"AREF: the reference amplitude of 0 dB, above 0\n"
            L"HTH=0: weighting {0: none; 1: each bin weighted by the inverse of the threshold of hearing}\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"FMIN[Hz]: the lower edge of the band, a number rounded to a bin\n"
            L"FMAX[Hz]: the upper edge of the band, a number rounded to a bin above that of FMIN and within "
            L"A\n"
            L"AFLOOR[dB]=0: the level subtracted from the bin levels (those below it counting 0) for the "
            L"centroid, spread and slopes\n"
            L"RES1: a matrix of 8 columns and N rows, row i for step i: 0: the band level in dB over "
            L"AREF, at least 0; 1: the centroid in Hz; 2: the spread relative to the centroid; 3: the "
            L"slope in dB per octave, 0 for a band from 0 Hz; 4: the correlation of the bin amplitudes "
            L"with those of step 0 (0 in row 0); 5: the irregularity, the sum of each level less the "
            L"mean of it and its neighbours; 6: the standard deviation of the bin levels in dB; 7: the "
            L"slope in dB per kHz" } },
    { L"ADESC", L"ADPAR1", &MakePrototype<CSPAtomADESCADPAR1>,
        L"The level of a band per step, with its band spectrum and descriptors.",
        { L"ADPAR1 TYPE N A AW AREF ARANGE DF FMIN FMAX",
            L"TYPE=RMS: what is given {RMS: Y only; SPG: Y and SPG; SET1: Y with nine descriptors, and SPG}\n"
            L"N: the count of steps analysed, 2 to 100000000; later steps change nothing\n"
            L"A: the amplitude spectrum, a vector of n bins DF apart from 0 Hz, read every step\n"
            L"AW=NONE: weighting {NONE: none; A: the A curve}\n"
            L"AREF: the reference amplitude of 0 dB, above 0\n"
            L"ARANGE[dB]: for SET1 only, above 0: the range below the largest bin level of the N steps that "
            L"counts for the columns 4 to 6 and 8\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"FMIN[Hz]: the lower edge of the band, rounded to a bin\n"
            L"FMAX[Hz]: the upper edge of the band, rounded to a bin; the band has at least 2 bins within A\n"
            L"Y: RMS and SPG: a vector of N; SET1: a matrix of 9 columns and N rows whose column 0 is that "
            L"vector. Value i is the root of the sum of squares of the weighted band in step i over AREF; "
            L"after step N the values turn into dB, a step without energy taking 120 dB below the largest. "
            L"The other columns, made after step N, per row: 1: the mean of the SPG row in dB; 2: its "
            L"standard deviation; 3: its slope in dB per kHz; 4: the mean of its levels above the range; 5: "
            L"the centroid in Hz of those; 6: their spread relative to the centroid; 7: the correlation of "
            L"the row with row 0 (row 0 taking that of row 1); 8: their skewness\n"
            L"SPG[dB]: SPG and SET1: a matrix of one column per bin of the band and N rows: the bin "
            L"levels of each step over AREF, a bin without energy taking 120 dB below the loudest bin "
            L"of its step" } },
};

} // namespace

// The table has static storage, so the span stays valid for as long as the program runs.
std::span<const SAtomClass> AudioDescriptorAtoms()
{
    return kDescriptorClasses;
}

} // namespace qor
