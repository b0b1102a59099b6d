// Audio-descriptor frame atoms: one table entry per step from one spectrum.
//
//   ADANA1  A, AREF, A0, AW, DF, FMIN, FMAX, DT, DATA
//           level (dB re AREF), centroid, relative spread and skewness of the dB spectrum
//           above A0, correlation with the previous step's dB spectrum and the slope
//           (dB per kHz, sign reversed) of the band FMIN .. FMAX, optionally A-weighted
//   ADANA3  A, AREF, AW, L0, DF, FMIN, FMAX, DATA
//           power sum, centroid and relative spread of the amplitudes, the same of the dB
//           values above L0, and the slope of the dB values
//   ADANA2  X, A, PARAM, DATA -> T
//           five signal-state measures of a level spectrum A (dB) averaged over a window of
//           steps, a score of 0 .. 100 from them, and the running time T of the steps whose
//           score exceeds a threshold
//
// The tables are TABLE items named by the text inputs; the atom holds a share of its result
// table while it exists and locks it for every entry. Preparation failures carry no text of
// their own.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/hearing/FrequencyWeighting.h"
#include "dsp/spectra/AudioDescriptorMeasures.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/AudioDescriptorAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kSource = L"Lib_ADesc";
// ADANA2 uses the same width: its five window means fill fields 0 .. 4 and the score field 5. A
// change here reaches the value arrays of the three atoms and the field check of
// NumericResultTable.
constexpr int kDescriptorFields = 6;

// The result table that name names: a TABLE item with fields 0 .. 5 numeric, shared.
CItemShare NumericResultTable(const CSPUnit* owner, const CSPData* name)
{
    CShellTable* table = FindTable(owner, name);
    if (!table)
        return {};
    {
        // The lock covers the field check and ends with this block, before the share is taken. A
        // missing table or a field that is not numeric gives an empty share, which Configure sees
        // as a null Get() and turns into a failed preparation.
        CShellTableLock hold(*table);
        if (!table->AreNumericFields(0, kDescriptorFields))
            return {};
    }
    return ShareItem(table);
}

// Appends one entry of values (fields 0 .. 5); false when the table refuses the entry.
bool AppendDescriptors(CShellTable& table, const double (&values)[kDescriptorFields])
{
    // One lock spans the append and the six writes, so code that also locks the table cannot meet
    // a half-filled entry.
    CShellTableLock hold(table);
    int entry = -1;
    if (!table.AppendEntries(&entry, 1))
        return false;
    for (int f = 0; f < kDescriptorFields; ++f)
        table.SetNumber(entry, f, values[f]);
    return true;
}

// The band of a spectrum of length nA: kmin = trunc(FMIN/DF + 0.5), n bins up to FMAX.
bool SpectrumBand(double fmin, double fmax, double df, int nA, int& kmin, int& n)
{
    int kmax = 0;
    // kmin and n may already be changed when the result is false. With DF = 10, FMIN = 100 and
    // FMAX = 1000 the edges are bins 10 and 100, n is 91, and the spectrum needs at least 101
    // values. A single bin is refused, since no line can be fitted through one point.
    if (!BandBin(fmin, df, kmin) || !BandBin(fmax, df, kmax))
        return false;
    n = kmax - kmin + 1;
    return kmin >= 0 && n >= 2 && kmin + n <= nA;
}

// Slope of y over the frequencies f in dB per kHz, sign reversed.
double ReversedSlope(const double* f, const double* y, int n)
{
    // The factor 1000 turns dB per Hz into dB per kHz, and the minus makes a falling spectrum
    // positive: -0.01 dB per Hz becomes 10.
    return -1000 * LineFit(f, y, n).slope;
}

// ---- ADANA1 ---------------------------------------------------------------------------------

constexpr const wchar_t* kAna1Inputs[]
    = { L"A", L"AREF", L"A0", L"AW", L"DF", L"FMIN", L"FMAX", L"DT", L"DATA", nullptr };
constexpr const wchar_t* kNoOutputs[] = { nullptr };

// Configure fixes the band, its frequencies and its gains once. Step then uses m_work twice, first
// for amplitudes over AREF to get the energy, then for dB values to get slope, correlation and
// centroid. m_previous carries the dB values of the last appended step into the next one.
class CSPAtomADESCADANA1 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kAna1Inputs, kNoOutputs, kStepInputsOnly };

    bool Configure() override
    {
        // InputData and GetInput count the ports from 1 in the order of kAna1Inputs, while the
        // span given to Step counts from 0: A is port 1 here and in[0] there.
        const CSPData* a = InputData(1);
        double df = 0, fmin = 0, fmax = 0, dt = 1;
        int aw = 0;
        // Comparisons of the form !(v > 0) also refuse a NaN. DT just has to pass its check; no
        // descriptor depends on it.
        if (!a || a->GetType() != SPDATA_VECTOR || !GetInput(2)->GetNumber(m_ref) || !(m_ref > 0)
            || !GetInput(3)->GetNumber(m_threshold) || !GetInput(4)->GetInt(aw) || !GetInput(5)->GetNumber(df)
            || !(df > 0) || !GetInput(6)->GetNumber(fmin) || !GetInput(7)->GetNumber(fmax)
            || !GetInput(8)->GetNumberParam(dt, 1.0) || !(dt > 0))
            return false;
        m_len = a->GetLength();
        if (!SpectrumBand(fmin, fmax, df, m_len, m_kmin, m_n))
            return false;
        m_freq = BandFrequencies(m_kmin, m_n, df);
        // The value 1 alone selects the weighting here, whereas ADANA3 takes a number above 0: aw
        // = 2 is unweighted in this atom and weighted in that one.
        m_gain = BandGains(m_freq, aw == 1);
        m_work.assign(static_cast<std::size_t>(m_n), 0.0);
        m_previous.assign(static_cast<std::size_t>(m_n), 0.0);
        m_data = NumericResultTable(GetOwner(), InputData(9));
        return m_data.Get() != nullptr;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        // The band was checked against m_len in Configure, so a shorter vector would let x[m_kmin
        // + i] run past its end.
        const double* x = StepVector(in[0], m_len);
        if (!x)
            return AbortStep(L"atom ADANA1, input A changed its length since the preparation");
        double* w = m_work.data();
        const double scale = 1 / m_ref;
        double energy = 0;
        // The energy has to be summed in this loop, because the next one overwrites the amplitudes
        // in w with dB values.
        for (int i = 0; i < m_n; ++i) {
            w[i] = x[m_kmin + i] * m_gain[static_cast<std::size_t>(i)] * scale;
            energy += w[i] * w[i];
        }
        double values[kDescriptorFields] = {};
        // A band weaker than the reference is held at 1 and reads 0 dB; an energy of 10000 gives
        // 40 dB.
        values[0] = 10 * std::log10(std::max(energy, 1.0));
        for (int i = 0; i < m_n; ++i)
            w[i] = w[i] > 1 ? 20 * std::log10(w[i]) : 0;
        values[5] = ReversedSlope(m_freq.data(), w, m_n);
        CShellTable& table = *static_cast<CShellTable*>(m_data.Get());
        // The table, not a step counter, tells whether there is a step to compare with. If it is
        // emptied during a run, the next correlation is 0 again.
        bool empty = false;
        {
            CShellTableLock hold(table);
            empty = table.GetNumEntries() == 0;
        }
        values[4] = empty ? 0 : LineFit(w, m_previous.data(), m_n).correlation;
        const SCentroid c = ExcessCentroid(w, m_freq.data(), m_n, m_threshold);
        values[1] = c.centroid;
        values[2] = c.spread;
        values[3] = c.skewness;
        if (!AppendDescriptors(table, values))
            return AbortStep(L"CSPAtomADESCADANA1::Evaluate: short on storage");
        // This follows the correlation and the append. Copied earlier, the spectrum would be
        // correlated with itself.
        std::copy(m_work.begin(), m_work.end(), m_previous.begin());
        return EStep::Done;
    }

private:
    int m_len = 0, m_kmin = 0, m_n = 0;
    double m_ref = 1, m_threshold = 0;
    std::vector<double> m_freq, m_gain, m_work, m_previous;
    CItemShare m_data;
};

// ---- ADANA3 ---------------------------------------------------------------------------------

constexpr const wchar_t* kAna3Inputs[]
    = { L"A", L"AREF", L"AW", L"L0", L"DF", L"FMIN", L"FMAX", L"DATA", nullptr };

// This atom carries nothing from step to step, and its amplitudes keep their own unit: AREF enters
// just as the offset m_refDb of the dB values, so the power sum in field 0 does not change with
// it. m_work holds amplitudes first and dB values afterwards, which fixes the order of the
// calculations in Step.
class CSPAtomADESCADANA3 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kAna3Inputs, kNoOutputs, kStepInputsOnly };

    bool Configure() override
    {
        const CSPData* a = InputData(1);
        double ref = 0, df = 0, fmin = 0, fmax = 0;
        int aw = 0;
        if (!a || a->GetType() != SPDATA_VECTOR || !GetInput(2)->GetNumber(ref) || !(ref > 0)
            || !GetInput(3)->GetInt(aw) || !GetInput(4)->GetNumber(m_threshold) || !GetInput(5)->GetNumber(df)
            || !(df > 0) || !GetInput(6)->GetNumber(fmin) || !GetInput(7)->GetNumber(fmax))
            return false;
        // Subtracting this from 20 log10(w) equals dividing w by the reference, so it is worked
        // out once. A reference of 0.00002 gives about -94, and an amplitude of 1 then reads about
        // 94 dB.
        m_refDb = 20 * std::log10(ref);
        m_len = a->GetLength();
        if (!SpectrumBand(fmin, fmax, df, m_len, m_kmin, m_n))
            return false;
        m_freq = BandFrequencies(m_kmin, m_n, df);
        m_gain = BandGains(m_freq, aw > 0);
        m_work.assign(static_cast<std::size_t>(m_n), 0.0);
        m_data = NumericResultTable(GetOwner(), InputData(8));
        return m_data.Get() != nullptr;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        const double* x = StepVector(in[0], m_len);
        if (!x)
            return AbortStep(L"atom ADANA3, input A changed its length since the preparation");
        double* w = m_work.data();
        double values[kDescriptorFields] = {};
        for (int i = 0; i < m_n; ++i) {
            w[i] = x[m_kmin + i] * m_gain[static_cast<std::size_t>(i)];
            values[0] += w[i] * w[i];
        }
        // The centroid of the amplitudes must be taken before the next loop replaces them by
        // levels.
        const SCentroid linear = ExcessCentroid(w, m_freq.data(), m_n, 0);
        values[1] = linear.centroid;
        values[2] = linear.spread;
        for (int i = 0; i < m_n; ++i)
            w[i] = 20 * std::log10(w[i]) - m_refDb;
        values[5] = ReversedSlope(m_freq.data(), w, m_n);
        const SCentroid level = ExcessCentroid(w, m_freq.data(), m_n, m_threshold);
        values[3] = level.centroid;
        values[4] = level.spread;
        if (!AppendDescriptors(*static_cast<CShellTable*>(m_data.Get()), values))
            return AbortStep(L"CSPAtomADESCADANA3::Evaluate: short on storage");
        return EStep::Done;
    }

private:
    int m_len = 0, m_kmin = 0, m_n = 0;
    double m_refDb = 0, m_threshold = 0;
    std::vector<double> m_freq, m_gain, m_work;
    CItemShare m_data;
};

// ---- ADANA2 ---------------------------------------------------------------------------------

constexpr const wchar_t* kAna2Inputs[] = { L"X", L"A", L"PARAM", L"DATA", nullptr };
constexpr const wchar_t* kAna2Outputs[] = { L"T", nullptr };
constexpr int kMeasures = 5;
constexpr int kRanges = 5;
// Five triples of low, high and on start here, and 5 + 3 * 5 = 20 is kScoreEntry, so these
// constants have to change together.
constexpr int kFirstRangeEntry = 5;
constexpr int kScoreEntry = 20;
constexpr double kDefaultScore = 50;

// ReadParameters sets on just for lo < hi, which keeps a zero width out of the division in Ramp.
struct SScoreRange {
    double lo = 0, hi = 0;
    bool on = false;
};

// The ramp from 0.05 at lo to 0.95 at hi.
double Ramp(double x, const SScoreRange& range)
{
    const double halfPi = 2 * std::atan(1.0);
    // t is the tangent of 81 degrees, about 6.31, so the arctangent reaches -0.9 and 0.9 of a
    // right angle at the two ends: x = lo gives 0.5 * (1 - 0.9) = 0.05, the middle 0.5 and x = hi
    // 0.95. Outside the range the curve runs on towards 0 and 1 without a step.
    const double t = std::fabs(std::tan((2 * 0.05 - 1) * halfPi));
    return 0.5 * (1 + std::atan(t * (2 * (x - range.lo) / (range.hi - range.lo) - 1)) / halfPi);
}

// The product of two ramps' geometric mean, one ramp, or 1 when neither range is on.
double RampPair(double a, const SScoreRange& ra, double b, const SScoreRange& rb)
{
    // The square root lets a pair weigh as much as a single range: ramps of 0.9 and 0.4 give 0.6.
    if (ra.on && rb.on)
        return std::sqrt(Ramp(b, rb) * Ramp(a, ra));
    if (ra.on)
        return Ramp(a, ra);
    if (rb.on)
        return Ramp(b, rb);
    return 1;
}

// An analysed step leaves five measures in a ring of m_rows rows. From the step that fills the
// ring on, the means over it and the score made from them become an entry of DATA, and a score
// above the threshold adds the step time to T. Steps skipped at the start leave ring, table and T
// as they are.
class CSPAtomADESCADANA2 final : public CSPAtomADESC {
public:
    static constexpr SAtomPorts kPorts { kAna2Inputs, kAna2Outputs };

    bool FirstPass() override
    {
        MakeNumberOutput(1, 0);
        return true;
    }

    bool Configure() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR || x->GetLength() < 1)
            return false;
        m_n = x->GetLength();
        // ReadParameters must precede the allocation of the ring, as it sets m_rows. A needs the
        // length of X because ComputeParameters walks both with one index.
        if (!VectorInput(2, m_n) || !ReadParameters())
            return false;
        m_work.assign(static_cast<std::size_t>(m_n), 0.0);
        m_ring.assign(static_cast<std::size_t>(kMeasures) * m_rows, 0.0);
        CShellTable* data = FindTable(GetOwner(), InputData(4));
        if (!data || !MakeNumberOutput(1, 0))
            return false;
        m_data = ShareItem(data);
        m_analysed = 0;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        // A skipped step returns before its inputs are looked at and does not count in m_analysed.
        if (m_skip > 0) {
            --m_skip;
            return EStep::Done;
        }
        const double* x = StepVector(in[0], m_n);
        const double* a = StepVector(in[1], m_n);
        if (!x || !a)
            return AbortStep(L"atom ADANA2, inputs X and A changed their length since the preparation");
        bool over = false;
        if (!ComputeParameters(x, a, over))
            return AbortStepAt(L"CSPAtomADESCADANA2::ComputeParameters: short on storage", kSource, __LINE__);
        // T is accumulated in the output itself: three steps of 0.5 s over the threshold give 1.5.
        if (over)
            out[0]->UpdateNumber(out[0]->GetNumber() + m_stepTime);
        return EStep::Done;
    }

private:
    bool ReadParameters()
    {
        CShellTable* table = FindTable(GetOwner(), InputData(3));
        if (!table)
            return false;
        CShellTableLock hold(*table);
        const int entries = table->GetNumEntries();
        if (!table->AreNumericFields(0, 1) || entries < 3)
            return false;
        // Entry k of field 0; a missing entry gives fallback, an unreadable one fails.
        bool good = true;
        // An unreadable entry is remembered in good and reported at the end, so members may
        // already be changed when the method returns false.
        const auto param = [&](int k, double fallback) {
            double v = fallback;
            if (k < entries && !table->GetNumber(k, 0, v))
                good = false;
            return v;
        };
        if (!(param(0, 0) > 0))
            return false;
        // The step time has to be known before the StepCount calls, which divide by it.
        m_stepTime = param(1, 0);
        if (!(m_stepTime > 0))
            return false;
        // Peaks are searched among amplitudes, so the threshold is converted once: 40 dB becomes
        // 100.
        m_threshold = std::pow(10.0, param(2, 0) / 20);
        const double settle = param(3, 0);
        const double window = param(4, 0);
        m_skip = entries > 3 ? StepCount(settle) : 2;
        m_rows = entries > 4 ? StepCount(window) : 2;
        // Range r takes entries 5 + 3r to 7 + 3r, the last one 17 to 19. Missing entries read 0,
        // which leaves a range off, as does a low end that is not below the high end.
        for (int r = 0; r < kRanges; ++r) {
            SScoreRange& range = m_ranges[r];
            range.lo = param(kFirstRangeEntry + 3 * r, 0);
            range.hi = param(kFirstRangeEntry + 3 * r + 1, 0);
            range.on = param(kFirstRangeEntry + 3 * r + 2, 0) > 0 && range.lo < range.hi;
        }
        m_scoreThreshold = param(kScoreEntry, kDefaultScore);
        if (!(m_scoreThreshold >= 1 && m_scoreThreshold <= 99))
            m_scoreThreshold = kDefaultScore;
        return good;
    }

    // max(2, trunc(t / p1)), bounded so that the ring stays addressable.
    int StepCount(double t) const
    {
        // With a step time of 0.1 s, 0.55 s gives trunc(5.5) = 5 steps and 0.15 s gives 2. A NaN
        // fails the comparison and gives 2 as well.
        const double steps = std::trunc(t / m_stepTime);
        return steps > 2 ? static_cast<int>(std::min(steps, 1e7)) : 2;
    }

    // The measures of one step into the ring; once the ring is full, their means and the score
    // as a new entry of DATA. over: whether the score exceeds its threshold. False when the
    // entry cannot be appended.
    bool ComputeParameters(const double* x, const double* levels, bool& over)
    {
        over = false;
        double* a = m_work.data();
        const int n = m_n;
        double sx = 0, s = 0;
        for (int i = 0; i < n; ++i) {
            a[i] = std::pow(10.0, levels[i] / 20);
            sx += std::pow(10.0, x[i] / 20);
            s += a[i];
        }
        const double m = s / n;
        double var = 0;
        for (int i = 0; i < n; ++i)
            var += (a[i] - m) * (a[i] - m);
        var /= n;
        const double sd = std::sqrt(var);
        double outliers = 0;
        // The limit is judged on amplitudes, not on dB. Nine bins of 1 and one of 11 have mean 2
        // and deviation 3, so the limit is 8 and the bin of 11 makes measure 1 equal to 100 * 11 /
        // 20 = 55.
        for (int i = 0; i < n; ++i)
            if (a[i] > m + 2 * sd)
                outliers += a[i];
        double tonal = 0;
        if (n > 4) {
            // A peak is not below its neighbours, and both flanks go on falling one bin further
            // out. The test reads i - 2 and i + 2, hence the loop limits and the need for 5 bins.
            for (int i = 2; i < n - 2; ++i) {
                if (a[i] > m_threshold && a[i - 1] > a[i - 2] && a[i] >= a[i - 1] && a[i] >= a[i + 1]
                    && a[i + 1] > a[i + 2]) {
                    tonal += a[i - 1] + a[i] + a[i + 1];
                    // With the loop's own increment the search goes on at i + 3, whose left
                    // neighbour is i + 2, so no bin enters the tonal sum twice.
                    i += 2;
                }
            }
        }
        // Sorting destroys the bin order, so it has to follow the peak search. Afterwards a[n - c]
        // is the c-th largest amplitude.
        std::sort(a, a + n);
        // The share of bins that carries 90 % of the amplitude sum, counted from the largest.
        double fraction = 1;
        double acc = 0;
        const double target = 0.9 * s;
        for (int c = 1; c <= n; ++c) {
            const double v = a[n - c];
            acc += v;
            if (acc >= target) {
                // The last bin counts in part. For amplitudes 6 and 4 the target is 9, the second
                // bin brings acc to 10, and 2 + (9 - 10) / 4 = 1.75 bins of 2 give 0.875, so
                // measure 4 is 12.5.
                fraction = (v > 0 ? c + (target - acc) / v : c) / n;
                break;
            }
        }
        const double d[kMeasures] = { 20 * std::log10(sx), 100 * outliers / s, 100 * tonal / s,
            10 * std::log10(var), 100 * (1 - fraction) };
        // The row wraps, so the newest step replaces the oldest once the ring is full. Each
        // measure occupies m_rows consecutive places.
        const std::size_t row = static_cast<std::size_t>(m_analysed % m_rows);
        for (int k = 0; k < kMeasures; ++k)
            m_ring[static_cast<std::size_t>(k) * m_rows + row] = d[k];
        // With m_rows = 5 the fifth analysed step writes the first entry; before that, over stays
        // false.
        if (++m_analysed < m_rows)
            return true;
        double means[kDescriptorFields] = {};
        for (int k = 0; k < kMeasures; ++k) {
            const double* column = m_ring.data() + static_cast<std::size_t>(k) * m_rows;
            double sum = 0;
            for (int r = 0; r < m_rows; ++r)
                sum += column[r];
            means[k] = sum / m_rows;
        }
        means[5] = Score(means);
        over = means[5] > m_scoreThreshold;
        CShellTable& table = *static_cast<CShellTable*>(m_data.Get());
        CShellTableLock hold(table);
        int entry = -1;
        if (!table.AppendEntries(&entry, 1))
            return false;
        for (int f = 0; f < kDescriptorFields; ++f)
            table.SetNumber(entry, f, means[f]);
        return true;
    }

    double Score(const double (&m)[kDescriptorFields]) const
    {
        // The ranges follow the parameter table, not the measures: m_ranges[1] belongs to measure
        // 3, m_ranges[2] and m_ranges[3] to measures 1 and 2. With the five ranges off p is 1 and
        // the score 100, above any threshold ReadParameters lets through. One range at its middle
        // alone gives 100 * sqrt(0.5), about 70.7.
        const double f = RampPair(m[0], m_ranges[0], m[3], m_ranges[1]);
        const double g = RampPair(m[1], m_ranges[2], m[2], m_ranges[3]);
        const double h = m_ranges[4].on ? Ramp(m[4], m_ranges[4]) : 1;
        const double p = f * g * h;
        // A NaN fails this comparison too and scores 0.
        if (!(p > 0))
            return 0;
        return p > 1 ? 100 : 100 * std::sqrt(p);
    }

    int m_n = 0, m_rows = 2, m_skip = 2;
    long long m_analysed = 0;
    double m_stepTime = 1, m_threshold = 0, m_scoreThreshold = kDefaultScore;
    SScoreRange m_ranges[kRanges];
    std::vector<double> m_work, m_ring; // ring: 5 columns of m_rows rows
    CItemShare m_data;
};

// A row binds a command name to the factory of its class and its help text. The texts list the
// inputs in port order and state limits that Configure and ReadParameters enforce, so they have to
// change along with the code.
constexpr SAtomClass kFrameClasses[] = {
    { L"ADESC", L"ADANA1", &MakePrototype<CSPAtomADESCADANA1>,
        L"Level, centroid, spread, skewness, correlation and slope of a dB spectrum per step.",
        { L"ADANA1 A AREF A0 AW DF FMIN FMAX DT DATA",
            L"A: the amplitude spectrum, a vector of n bins DF apart from 0 Hz, read every step\n"
            L"AREF: the reference amplitude of 0 dB, above 0; bins below it count 0 dB\n"
            L"A0[dB]: the level the centroid, spread and skewness count only the excess over\n"
            L"AW: weighting, a number {1: the A curve; another number: none}\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"FMIN[Hz]: the lower edge of the band, rounded to a bin\n"
            L"FMAX[Hz]: the upper edge of the band, rounded to a bin; the band has at least 2 bins within A\n"
            L"DT[s]=1: the step time, above 0; only checked\n"
            L"DATA: the name of a TABLE item whose fields 0 to 5 are numeric; each step appends an "
            L"entry: 0: the band level in dB over AREF, at least 0; 1: the centroid in Hz of the bin "
            L"levels above A0; 2: their spread relative to the centroid; 3: their skewness; 4: the "
            L"correlation of the bin levels with those of the step before (0 while the table is empty); "
            L"5: the slope of the bin levels in dB per kHz, sign reversed" } },
    { L"ADESC", L"ADANA3", &MakePrototype<CSPAtomADESCADANA3>,
        L"Power sum, centroid, spread and slope of a spectrum per step.",
        { L"ADANA3 A AREF AW L0 DF FMIN FMAX DATA",
            L"A: the amplitude spectrum, a vector of n bins DF apart from 0 Hz, read every step\n"
            L"AREF: the reference amplitude of 0 dB, above 0\n"
            L"AW: weighting, a number {above 0: the A curve; 0 or below: none}\n"
            L"L0[dB]: the level the centroid and spread of the levels count only the excess over\n"
            L"DF[Hz]: the bin spacing, above 0\n"
            L"FMIN[Hz]: the lower edge of the band, rounded to a bin\n"
            L"FMAX[Hz]: the upper edge of the band, rounded to a bin; the band has at least 2 bins within A\n"
            L"DATA: the name of a TABLE item whose fields 0 to 5 are numeric; each step appends an "
            L"entry: 0: the sum of the squared amplitudes of the band; 1: the centroid in Hz of the "
            L"amplitudes; 2: their spread relative to the centroid; 3: the centroid in Hz of the bin "
            L"levels over AREF above L0; 4: their spread relative to the centroid; 5: the slope of the "
            L"bin levels in dB per kHz, sign reversed" } },
    { L"ADESC", L"ADANA2", &MakePrototype<CSPAtomADESCADANA2>,
        L"Signal-state measures of a level spectrum and the running time of steps above a score.",
        { L"ADANA2 X A PARAM DATA",
            L"X[dB]: a level spectrum, a vector of n values, read every step: measure 0 is 20 log10 of the "
            L"sum of its amplitudes\n"
            L"A[dB]: a level spectrum, a vector of n values, read every step, for the measures 1 to 4: 1: "
            L"the share in % of the amplitude sum in bins above the mean plus twice the standard deviation; "
            L"2: the share in % in tonal peaks of 3 bins above the threshold; 3: 10 log10 of the variance of "
            L"the amplitudes; 4: 100 times 1 less the share of the bins that carries 90 % of the sum\n"
            L"PARAM: the name of a TABLE item with at least 3 entries in its numeric field 0: 0: above 0; 1: "
            L"the step time p in s, above 0; 2: the threshold of tonal peaks in dB; 3: the time in s of the "
            L"steps skipped at the start, at least 2 steps; 4: the time in s of the window of steps the "
            L"measures are averaged over, at least 2 steps; 5 to 19: five ranges of three entries, low, high "
            L"and on (above 0), for the measures 0, 3, 1, 2 and 4 in that order; 20: the score threshold, 1 "
            L"to 99 (50)\n"
            L"DATA: the name of a TABLE item; once the window is full each step appends an entry: fields 0 "
            L"to 4 the means of the measures over the window, field 5 the score from 0 to 100 that the "
            L"ranges give\n"
            L"T[s]: a number: the step time p times the count of steps whose score exceeded the "
            L"threshold, 0 at the start" } },
};

} // namespace

// The span refers to the static array above; the caller owns nothing, and the rows outlive the
// call.
std::span<const SAtomClass> AudioDescriptorFrameAtoms()
{
    return kFrameClasses;
}

} // namespace qor
