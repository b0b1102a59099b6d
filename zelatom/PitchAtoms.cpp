// The pitch, period and perturbation atoms:
//
//   F0AC          WaveItem, DeltaT, MinimumPitch, PeriodsPerWindow, MaxNCandidates,
//                 SilenceThreshold, VoicingThreshold, OctaveCost, OctaveJumpCost,
//                 VoicedUnvoicedCost, MaximumPitch -> F0, NFrames, NSampWindow, DeltaTOut
//                 the F0 track of a whole mono WAVE item by windowed, window-corrected
//                 autocorrelation with candidates and a best path (Boersma's method)
//   PERIODS       WaveItem, F0, PeriodTable, NSampWindow, DeltaT, Interpolate,
//                 GlobalPeakPercentage, PeriodDeviation, MaxF0, MaxCorrCandidates,
//                 CorrSearchThreshold
//                 the glottal pulses of the voiced stretches of an F0 track (field 0 of the F0
//                 table, one frame per DeltaT), appended to the pulse table
//   PERTURBATION  Table, OutputTable, SR, Jitter, Method, Parameter -> Ratio
//                 jitter or shimmer of every voiced stretch of a pulse table (the layout that
//                 PERIODS writes: position, amplitude, marker 0 first, 1 inner, 2 last, 3 alone)
//
// Both analyse everything they read in Prepare again in every step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "dsp/pitch/PitchFrames.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

// ---------------------------------------------------------------------------------------------
constexpr const wchar_t* kF0Inputs[] = { L"WaveItem", L"DeltaT", L"MinimumPitch", L"PeriodsPerWindow",
    L"MaxNCandidates", L"SilenceThreshold", L"VoicingThreshold", L"OctaveCost", L"OctaveJumpCost",
    L"VoicedUnvoicedCost", L"MaximumPitch", nullptr };
constexpr const wchar_t* kF0Outputs[] = { L"F0", L"NFrames", L"NSampWindow", L"DeltaTOut", nullptr };
// The values are the input numbers handed to InputData and GetInput. They count from 1 and follow
// the order of kF0Inputs, so an input added or moved in one list has to move in the other as well.
enum {
    F0_WAVE = 1,
    F0_DT,
    F0_FMIN,
    F0_PPW,
    F0_CANDIDATES,
    F0_SILENCE,
    F0_VOICING,
    F0_OCTAVE,
    F0_JUMP,
    F0_VOICED_UNVOICED,
    F0_FMAX
};

// SecondPass reads the whole signal, checks the settings and fixes the frame count, the window and
// the buffers. Step then finds the candidates of every frame and lets BestPitchPath pick one F0
// per frame. Step also narrows m_fmax and m_maxCand in place, so a later step starts from the
// narrowed values and not from the inputs; only SecondPass sets them afresh.
class CSPAtomUSERF0AC final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kF0Inputs, kF0Outputs };

    bool SecondPass() override
    {
        const CSPData* wave = InputData(F0_WAVE);
        if (TypeOf(wave) != SPDATA_STRING)
            return FailAt(L"input WaveItem is not a string and, hence, does not denote a wave item",
                kBredanSource, __LINE__);
        // The rate has to be at least 1 because it is cut to an int further down and then divides
        // the sample count. Written as a negated comparison, the test turns down NaN too.
        double rate = 0;
        bool read = false;
        if (ReadWholeWave(GetOwner(), wave, m_signal, rate, read) != WAVE_BOUND || !(rate >= 1))
            return FailAt(L"bad input WaveItem (non-existent or bad number of channels which must be one",
                kBredanSource, __LINE__);
        // Building this array runs all the conversions, in order, before the loop looks at one
        // result. The order matters: the MaximumPitch entry compares with m_fmin, which an earlier
        // entry has filled by then. The loop reports the first entry that failed, so the order
        // also decides which message the user sees.
        const struct {
            bool ok;
            const wchar_t* text;
        } checks[] = {
            { GetInput(F0_DT)->GetNumberParam(m_dt, 0) && m_dt >= 0, L"bad input DeltaT" },
            { GetInput(F0_FMIN)->GetNumberParam(m_fmin, 0) && m_fmin >= 0, L"bad input MinimumPitch" },
            { GetInput(F0_PPW)->GetIntParam(m_ppw, 0) && m_ppw > 0, L"bad input PeriodsPerWindow" },
            { GetInput(F0_CANDIDATES)->GetIntParam(m_maxCand, 0) && m_maxCand > 0,
                L"bad input MaxNCandidates" },
            { GetInput(F0_SILENCE)->GetNumberParam(m_silence, 0) && m_silence >= 0,
                L"bad input SilenceThreshold" },
            { GetInput(F0_VOICING)->GetNumberParam(m_voicing, 0) && m_voicing >= 0,
                L"bad input VoicingThreshold" },
            { GetInput(F0_OCTAVE)->GetNumberParam(m_octaveCost, 0) && m_octaveCost >= 0,
                L"bad input OctaveCost" },
            { GetInput(F0_JUMP)->GetNumberParam(m_jumpCost, 0) && m_jumpCost >= 0,
                L"bad input OctaveJumpCost" },
            { GetInput(F0_VOICED_UNVOICED)->GetNumberParam(m_vuCost, 0) && m_vuCost >= 0,
                L"bad input VoicedUnvoicedCost" },
            { GetInput(F0_FMAX)->GetNumberParam(m_fmax, 0) && m_fmax > m_fmin, L"bad input MaximumPitch" },
        };
        for (const auto& check : checks)
            if (!check.ok)
                return FailAt(check.text, kBredanSource, __LINE__);
        m_rate = static_cast<int>(rate);
        const int n = static_cast<int>(m_signal.size());
        const double duration = static_cast<double>(n) / m_rate;
        // The window of m_ppw periods of the lowest pitch must fit into the sound: 3 periods at 75
        // Hz need 0.04 s. An empty signal has duration 0, which makes the quotient infinite and
        // fails here. Passing also proves m_fmin above 0, since the quotient is positive, and the
        // divisions by m_fmin that follow rely on that.
        if (!(m_fmin >= m_ppw / duration))
            return FailAt(L"bad combination of inputs MinimumPitch/PeriodsPerWindow and duration",
                kBredanSource, __LINE__);
        // A limit below the ratio of highest to lowest pitch is raised, not refused. With 75 Hz,
        // 600 Hz and a limit of 4 the ratio is 8 and the limit becomes 9. Ratios above 10000 are
        // refused, as the limit multiplies the storage of every frame; a limit that already covers
        // the ratio is left alone, however large the ratio is.
        if (m_fmax / m_fmin > m_maxCand) {
            if (m_fmax / m_fmin > 10000)
                return FailAt(L"bad input MaxNCandidates", kBredanSource, __LINE__);
            m_maxCand = static_cast<int>(m_fmax / m_fmin) + 1;
        }
        // A step of 0 asks for a quarter of the window: 3 periods at 75 Hz last 0.04 s and give
        // 0.01 s. This has to come before the frame count, which divides by m_dt.
        if (m_dt <= 0)
            m_dt = 0.25 * m_ppw / m_fmin;
        // At least two whole steps must fit, so three frames is the least that gets through. The
        // upper bound keeps the cast to int below in range. A sound of 2 s with a step of 0.25 s
        // gives 8 steps and 9 frames, the first one centred at time 0.
        if (!(duration / m_dt >= 2) || duration / m_dt > 1e7)
            return FailAt(L"too few frames", kBredanSource, __LINE__);
        m_frames = static_cast<int>(duration / m_dt) + 1;
        // Half the window in samples, rounded: 44100 Hz, 3 periods and 75 Hz give 882, so the
        // window has 1764 samples. Rounding the half and doubling it keeps the window length even.
        m_half = static_cast<int>(m_rate * (m_ppw / m_fmin) * 0.5 + 0.5);
        if (m_half <= 1)
            return FailAt(L"inputs result in too low a halfNsampWindow", kBredanSource, __LINE__);
        // Tested only now, after the settings, so that a bad setting is reported ahead of a signal
        // that could not be read. The number of rows in the message is the size of m_signal.
        if (!read)
            return Fail(FormatW(L"missing or bad input signal, requiring %d rows", n));
        const int width = 2 * m_half;
        // All storage that grows with the frame count is obtained here. The size asked for covers,
        // per frame, the full candidate limit, the frame object and an int, and a bad_alloc from
        // any of these calls becomes an ordinary set-up failure.
        try {
            // Every frame's candidates, asked for whole before the first is made.
            RequireStorage(static_cast<std::uint64_t>(m_frames),
                static_cast<std::uint64_t>(m_maxCand) * sizeof(SPitchSlot) + sizeof(PitchFrame)
                    + sizeof(int));
            m_starts.assign(static_cast<std::size_t>(m_frames), 0);
            m_analysis.assign(static_cast<std::size_t>(m_frames), PitchFrame());
            for (PitchFrame& frame : m_analysis)
                frame.reserve(static_cast<std::size_t>(m_maxCand));
        } catch (const std::bad_alloc&) {
            return FailAt(L"failed to create buffers (short on storage?)", kBredanSource, __LINE__);
        }
        if (!m_frameAnalysis.Init(m_half))
            return FailAt(L"failed to create buffers (short on storage?)", kBredanSource, __LINE__);
        // Outputs are numbered from 1 here, in the order of kF0Outputs, whereas m_ppOutputValues
        // in Step counts from 0. The three numbers are final at this point; only the F0 vector is
        // filled later.
        if (!PrepareVectorOutput(*this, 1, m_frames) || !PrepareNumberOutput(*this, 2, m_frames)
            || !PrepareNumberOutput(*this, 3, width) || !PrepareNumberOutput(*this, 4, m_dt))
            return false;
        return true;
    }
    void InvalidState() override { FailAt(L"bad state", kBredanSource, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const int width = 2 * m_half;
        // The longest period sought, in whole samples: 44100 Hz over 75 Hz gives 588. The next
        // line turns it into a reach of half a period plus one sample, here 295.
        const int longest = static_cast<int>(m_rate / m_fmin); // L
        const int around = longest / 2 + 1; // v
        // The division is between integers, so 11025 Hz gives a ceiling of 2756 Hz. The limit has
        // to be applied before the setup and the path search read m_fmax, so that both work with
        // the same highest pitch.
        m_fmax = std::min(m_fmax, static_cast<double>(m_rate / 4));
        // The lag range ends at half the window or at the window divided by its number of periods,
        // whichever is shorter. For a window of 1764 samples and 3 periods that is 588, one
        // longest period; with one period per window the half decides.
        const int lags = std::min(width / 2, width / m_ppw);

        const double peak = RemoveMean(m_signal);
        // The peak goes into the setup as the reference for the whole sound, so a signal without
        // one ends the step before any frame is analysed. The negated test also stops on NaN.
        if (!(peak > 0))
            return AbortStepAt(L"atom F0AC, all signal samples are 0", kBredanSource, __LINE__);

        SPitchFrameSetup setup;
        setup.rate = m_rate;
        setup.fmin = m_fmin;
        setup.fmax = m_fmax;
        setup.slots = m_maxCand;
        setup.silence = m_silence;
        setup.voicing = m_voicing;
        setup.octaveCost = m_octaveCost;
        setup.peak = peak;
        // With fewer than two periods per window the range of the local mean (two longest
        // periods around the centre) is wider than the frame: it is clamped to the frame.
        setup.meanReach = longest;
        // The local peak is sought about half a longest period to each side of the window's
        // centre. With m_half 882 and a reach of 295 the bounds are 588 and 1178. With one period
        // per window the lower bound can come down to 0, and the upper one is held to the window
        // by the min.
        setup.peakFrom = m_half - around + 1;
        setup.peakTo = std::min(m_half + around, width - 1) + 1;
        setup.firstLag = 1;
        setup.lastLag = lags - 2;
        setup.normalising = EPitchNormalising::Twice;
        setup.gateOnIntensity = false;
        // t_i accumulated frame by frame, as one pass over the whole track would.
        double t = 0;
        for (long& start : m_starts) {
            // The rounded frame time becomes sample m_half - 1 of the window. Frame 0 with m_half
            // 882 therefore starts at -881, and windows near the end of the sound may run past it.
            // Analyse gets the signal length along with these starts, and they must not be assumed
            // to lie inside the signal.
            start = static_cast<long>(t * m_rate + 0.5) - m_half + 1;
            t += m_dt;
        }
        if (!m_frameAnalysis.Analyse(
                setup, m_signal.data(), static_cast<long>(m_signal.size()), m_starts, m_analysis))
            return AbortStep(L"CSPAtomUSERF0AC::Evaluate: short on storage");
        // The largest candidate count seen bounds the frames of the next step.
        int most = 1;
        for (const PitchFrame& frame : m_analysis)
            most = std::max(most, static_cast<int>(frame.size()));
        m_maxCand = most;
        std::vector<double> path;
        try {
            // Runs after Analyse because it chooses among the candidates stored in m_analysis. The
            // jump and voicing costs enter only here, while the octave cost and the two thresholds
            // went into the frame analysis.
            path = BestPitchPath(m_analysis, { m_fmax, m_jumpCost, m_vuCost });
        } catch (const std::bad_alloc&) {
            return AbortStep(L"CSPAtomUSERF0AC::Evaluate: short on storage");
        }
        CSPData* out = m_ppOutputValues[0];
        // The copy is made only into a vector of exactly m_frames values, as a shorter one would
        // be overrun. With any other output value the path is dropped and the step still ends as
        // done.
        if (TypeOf(out) == SPDATA_VECTOR && out->GetLength() == m_frames)
            std::copy(path.begin(), path.end(), out->GetVector(0));
        return EStep::Done;
    }

private:
    std::vector<double> m_signal;
    int m_rate = 0; // SR
    double m_dt = 0;
    double m_fmin = 0;
    double m_fmax = 0;
    int m_ppw = 0;
    int m_maxCand = 0;
    double m_silence = 0;
    double m_voicing = 0;
    double m_octaveCost = 0;
    double m_jumpCost = 0;
    double m_vuCost = 0;
    int m_frames = 0; // nFrames
    int m_half = 0; // the window has 2 half samples
    std::vector<long> m_starts; // the first sample of each frame
    std::vector<PitchFrame> m_analysis;
    CPitchFrameAnalysis m_frameAnalysis;
};

// ---------------------------------------------------------------------------------------------
constexpr const wchar_t* kPerturbationInputs[]
    = { L"Table", L"OutputTable", L"SR", L"Jitter", L"Method", L"Parameter", nullptr };
constexpr const wchar_t* kPerturbationOutputs[] = { L"Ratio", nullptr };
// Input numbers from 1 in the order of kPerturbationInputs; the two lists have to be changed
// together.
enum { PT_TABLE = 1, PT_OUTPUT, PT_SR, PT_JITTER, PT_METHOD, PT_PARAMETER };

// Pulse markers.
constexpr int kMarkFirst = 0;
// Marker 1 has no constant because the walk in ScanStretches passes over every value that is not
// one of these three.
constexpr int kMarkLast = 2;
constexpr int kMarkAlone = 3;

// SecondPass resolves both tables, checks the settings and notes how many pulses there are. Step
// locks the tables and walks the pulses: ScanStretches finds each stretch by its markers, Measure
// reduces it to one number, and the result is appended to the output table. Ratio keeps the last
// such number.
class CSPAtomUSERPERTURBATION final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPerturbationInputs, kPerturbationOutputs };

    bool SecondPass() override
    {
        const CSPData* name = InputData(PT_TABLE);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(L"input Table is not a string and, hence, does not denote a table item",
                kBredanSource, __LINE__);
        CShellTable* pulses = FindTable(GetOwner(), name);
        if (!pulses || !pulses->AreNumericFields(0, 2))
            return FailAt(L"input Table does not denote an existing table, or it has the wrong layout",
                kBredanSource, __LINE__);
        name = InputData(PT_OUTPUT);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(L"input OutputTable is not a string and, hence, does not denote a table item",
                kBredanSource, __LINE__);
        CShellTable* results = FindTable(GetOwner(), name);
        if (!results || !results->AreNumericFields(0, 3))
            return FailAt(
                L"input OutputTable does not denote an existing table item, or it has the wrong layout",
                kBredanSource, __LINE__);
        double rate = 0;
        // The bound of 2 to the power 31 keeps the cast below defined, and NaN fails the
        // comparison. The cast cuts the fraction, so 44100.7 counts as 44100.
        if (!GetInput(PT_SR)->GetNumber(rate) || !(std::fabs(rate) < 2147483648.0))
            return FailAt(L"input SR is not a number", kBredanSource, __LINE__);
        m_rate = static_cast<int>(rate);
        int jitter = 0;
        if (!GetInput(PT_JITTER)->GetInt(jitter))
            return FailAt(L"input Jitter is not a number", kBredanSource, __LINE__);
        m_bJitter = jitter != 0;
        if (!GetInput(PT_METHOD)->GetInt(m_method) || m_method < 0)
            return FailAt(L"input Method is not a number, or it is negative", kBredanSource, __LINE__);
        if (m_method >= 3)
            return FailAt(L"input Method is too high a number", kBredanSource, __LINE__);
        // An input that cannot be read becomes 0, which the range test below refuses with the same
        // message. The number has to be odd so that the averaging window has a middle value: 5
        // values have it at index 2.
        if (!GetInput(PT_PARAMETER)->GetInt(m_window))
            m_window = 0;
        if (m_window < 1 || m_window > 29 || m_window % 2 == 0)
            return FailAt(L"input Parameter is out of range, or it is even", kBredanSource, __LINE__);
        {
            // The entry count is taken under the lock and kept for all steps, so entries appended
            // afterwards are not scanned. That matters when both inputs name the same table: the
            // result rows land behind m_lastEntry and are not taken for pulses. An empty table
            // gives -1 and nothing to walk.
            CShellTableLock lock(*pulses);
            m_lastEntry = pulses->GetNumEntries() - 1;
        }
        try {
            // A stretch yields at most one value per pulse, so this capacity covers the longest
            // one possible. Measure clears the vector, which keeps its capacity, and its push_back
            // calls therefore do not allocate during a step.
            m_values.reserve(static_cast<std::size_t>(std::max(m_lastEntry + 1, 1)));
        } catch (const std::bad_alloc&) {
            return FailAt(L"failed to create buffers (short on storage?)", kBredanSource, __LINE__);
        }
        m_share = ShareItem(pulses);
        m_resultShare = ShareItem(results);
        m_pPulses = pulses;
        m_pResults = results;
        if (!PrepareNumberOutput(*this, 1, -1))
            return false;
        return true;
    }
    void InvalidState() override { FailAt(L"bad state", kBredanSource, __LINE__); }

    EStep Step(InputSpan, OutputSpan out) override
    {
        // Stays -1 when no stretch has a measure, the same value SecondPass gives the output.
        double ratio = -1;
        bool stored = true;
        {
            CShellTableLock pulseLock(*m_pPulses);
            // One table named for both inputs is locked once, through pulseLock. The block ends
            // both locks before the step reports a failure or updates its output.
            std::unique_ptr<CShellTableLock> resultLock;
            if (m_pResults != m_pPulses)
                resultLock = std::make_unique<CShellTableLock>(*m_pResults);
            stored = ScanStretches(ratio);
        }
        if (!stored)
            return AbortStepAt(L"short on storage", kBredanSource, __LINE__);
        out[0]->UpdateNumber(ratio);
        return EStep::Done;
    }

private:
    // Starts from NaN, so a value that GetNumber does not deliver matches no marker and fails the
    // position tests in ScanStretches.
    double Field(int entry, int field) const
    {
        double v = NAN;
        m_pPulses->GetNumber(entry, field, v);
        return v;
    }

    // Walks the stretches and appends a result entry for each that has a measure; false when
    // an entry could not be appended.
    bool ScanStretches(double& ratio)
    {
        // Each round looks for the next end marker from cursor on and resumes behind it. The walk
        // ends at the last entry noted by SecondPass, at an end marker without a start, at a
        // stretch left open, or at positions that are negative, NaN or descending.
        int cursor = 0;
        while (true) {
            const bool within = cursor <= m_lastEntry;
            int start = -1, end = -1;
            int i = cursor;
            for (; i <= m_lastEntry; ++i) {
                const double marker = Field(i, 2);
                // A second start marker before an end replaces the first: markers 0, 1, 0, 1, 2
                // give the stretch from entry 2 to entry 4.
                if (marker == kMarkFirst)
                    start = i;
                else if (marker == kMarkLast) {
                    end = i;
                    break;
                } else if (marker == kMarkAlone) {
                    // A lone pulse forms a stretch of one entry, which Measure turns down as too
                    // short, so the walk moves on without a result row.
                    start = end = i;
                    break;
                }
            }
            cursor = i + 1;
            if (!within || start < 0 || end < start || end >= m_pPulses->GetNumEntries())
                return true;
            const double startPos = Field(start, 0);
            const double endPos = Field(end, 0);
            if (!(startPos >= 0) || !(startPos <= endPos))
                return true;
            double measure = 0;
            if (!Measure(start, end, measure))
                continue;
            int row = -1;
            // The chain stops at the first call that fails, so row is used only once AppendEntries
            // has succeeded. Rows of earlier stretches are not taken back on failure.
            if (!m_pResults->AppendEntries(&row, 1) || !m_pResults->SetNumber(row, 0, startPos)
                || !m_pResults->SetNumber(row, 1, endPos) || !m_pResults->SetNumber(row, 2, measure))
                return false;
            ratio = measure;
        }
    }

    // The measure of the stretch s ... e; false when the stretch is too short for the method
    // or its values give no finite measure (a zero amplitude in dB, a zero mean).
    bool Measure(int s, int e, double& measure)
    {
        // Methods 0 and 1 need three pulses, which give two periods or three amplitudes and so at
        // least one difference. Method 2 with a window of 5 needs seven pulses, or six periods.
        // These limits keep n - 1 and n - p + 1 above 0 where they divide.
        if (m_method == 2 ? e < s + m_window + 1 : e < s + 2)
            return false;
        m_values.clear();
        // A stretch of k pulses gives k - 1 periods but k amplitudes. Amplitudes lose their sign,
        // so a negative pulse still has a usable ratio in dB.
        if (m_bJitter)
            for (int k = s; k < e; ++k)
                m_values.push_back(std::fabs(Field(k + 1, 0) - Field(k, 0)));
        else
            for (int k = s; k <= e; ++k)
                m_values.push_back(std::fabs(Field(k, 1)));
        const std::vector<double>& v = m_values;
        const std::size_t n = v.size();
        double mean = 0;
        for (double x : v)
            mean += x;
        mean /= static_cast<double>(n);
        double sum = 0;
        if (m_method == 2) {
            const std::size_t p = static_cast<std::size_t>(m_window);
            // The window slides by one value and is compared with its own middle value. Periods
            // 100, 103, 100, 97 with p = 3 give means 101 and 100 against 103 and 100, so the
            // differences are 2 and 0. Their mean of 1 over the overall mean of 100 gives 0.01.
            // With p = 1 every difference is 0.
            for (std::size_t w = 0; w + p <= n; ++w) {
                double local = 0;
                for (std::size_t j = 0; j < p; ++j)
                    local += v[w + j];
                sum += std::fabs(local / static_cast<double>(p) - v[w + (p - 1) / 2]);
            }
            measure = sum / static_cast<double>(n - p + 1) / mean;
        } else if (!m_bJitter && m_method == 0) {
            // Amplitudes 0.2, 0.1, 0.2 differ by about 6.02 dB at both steps, which is then the
            // measure. Taking the absolute value keeps a rise and a fall from cancelling.
            for (std::size_t i = 0; i + 1 < n; ++i)
                sum += std::fabs(20 * std::log10(v[i] / v[i + 1]));
            measure = sum / static_cast<double>(n - 1);
        } else {
            for (std::size_t i = 0; i + 1 < n; ++i)
                sum += std::fabs(v[i + 1] - v[i]);
            // Periods 100, 102, 101 have differences 2 and 1, mean 1.5. Method 1 divides by their
            // mean of 101 and gives about 0.0149; method 0 divides by the rate, at 44100 Hz about
            // 34 microseconds. Shimmer by method 0 was handled above, so the rate applies to
            // jitter only.
            measure = sum / static_cast<double>(n - 1) / (m_method == 1 ? mean : m_rate);
        }
        return std::isfinite(measure);
    }

    CShellTable* m_pPulses = nullptr;
    CShellTable* m_pResults = nullptr;
    CItemShare m_share;
    CItemShare m_resultShare;
    int m_rate = 0; // SR
    bool m_bJitter = true;
    int m_method = 0;
    int m_window = 1; // P
    int m_lastEntry = -1; // the pulse entries scanned: 0 ... this
    std::vector<double> m_values;
};

// Ties each class name to the function that makes its prototype and to its help text. The texts
// repeat limits enforced in the SecondPass methods, such as the ratio of 10000 and the range 1 to
// 29, so a changed check needs its text changed too.
constexpr SAtomClass kPitchClasses[] = {
    { L"USER", L"F0AC", &MakePrototype<CSPAtomUSERF0AC>,
        L"The F0 track of a whole mono WAVE item by autocorrelation and a best path.",
        { L"F0AC WaveItem DeltaT MinimumPitch PeriodsPerWindow MaxNCandidates SilenceThreshold "
          L"VoicingThreshold OctaveCost OctaveJumpCost VoicedUnvoicedCost MaximumPitch",
            L"WaveItem: the name of a mono WAVE item, read whole at set-up; every step analyses it again\n"
            L"DeltaT[s]=0: the frame step, 0 or more; 0 gives PeriodsPerWindow / MinimumPitch / 4\n"
            L"MinimumPitch[Hz]: the lowest F0 sought, at least PeriodsPerWindow over the duration of the "
            L"sound\n"
            L"PeriodsPerWindow: the number of periods of MinimumPitch in the analysis window, 1 or more\n"
            L"MaxNCandidates: the most F0 candidates of a frame, 1 or more; raised to MaximumPitch / "
            L"MinimumPitch + 1 when that is larger (up to 10000)\n"
            L"SilenceThreshold=0: the silence threshold, 0 or more; with the frame's peak relative to the "
            L"peak of the whole sound it sets the strength of the unvoiced candidate\n"
            L"VoicingThreshold=0: the voicing threshold, 0 or more; it sets the strength of the unvoiced "
            L"candidate with SilenceThreshold\n"
            L"OctaveCost=0: the strength a candidate loses per octave below MaximumPitch, 0 or more\n"
            L"OctaveJumpCost=0: the cost of an octave jump between frames on the path, 0 or more\n"
            L"VoicedUnvoicedCost=0: the cost of a change between voiced and unvoiced on the path, 0 or more\n"
            L"MaximumPitch[Hz]: the highest F0 sought, above MinimumPitch; at most a quarter of the sampling "
            L"rate is used\n"
            L"F0[Hz]: the F0 of every frame on the best path, 0 where unvoiced; a vector of NFrames; frame i "
            L"(from 0) is centred at i DeltaTOut seconds from the start of the sound, so the first frame is "
            L"centred at 0\n"
            L"NFrames[frames]: the number of frames, trunc(duration / DeltaTOut) + 1; a number\n"
            L"NSampWindow[samples]: the length of the analysis window, twice the rounded half of SR "
            L"PeriodsPerWindow / MinimumPitch; a number\n"
            L"DeltaTOut[s]: the frame step used; a number",
            L"101: WaveItem names no mono WAVE item, a setting not a number or out of range, "
            L"MaximumPitch not above MinimumPitch, MinimumPitch too low for the duration, fewer than 2 "
            L"frames, or a window of fewer than 4 samples" } },
    { L"USER", L"PERIODS", MakePeriodsPrototype,
        L"The glottal pulses of every voiced stretch of an F0 track, written into a table.",
        { L"PERIODS WaveItem F0 PeriodTable NSampWindow DeltaT Interpolate GlobalPeakPercentage "
          L"PeriodDeviation MaxF0 MaxCorrCandidates CorrSearchThreshold",
            L"WaveItem: the name of a mono WAVE item, read whole at set-up\n"
            L"F0: the name of a TABLE item whose numeric field 0 holds the F0 track in Hz, one entry per "
            L"frame, 0 where unvoiced; frame i (from 0) is at sample round(i DeltaT SR)\n"
            L"PeriodTable: the name of a TABLE item with at least 3 numeric fields; each step appends the "
            L"pulses (position in samples, amplitude, marker 0 first, 1 inner, 2 last, 3 alone) and sorts "
            L"the table by position\n"
            L"NSampWindow[samples]: the analysis window of the track, above 0; checked only\n"
            L"DeltaT[s]: the frame step of the track, above 0\n"
            L"Interpolate=No: whether each pulse moves to the vertex of the parabola through its sample and "
            L"their neighbours {No: whole samples; Yes: the vertex, with its value as amplitude}\n"
            L"GlobalPeakPercentage=0.1: the share of the global peak a pulse must reach, between 0 and 1\n"
            L"PeriodDeviation=0.1: the largest relative deviation of a period from the track's period, 0 to "
            L"below 1\n"
            L"MaxF0[Hz]=0: checked to be a number only\n"
            L"MaxCorrCandidates=10: the most candidates of the correlation search\n"
            L"CorrSearchThreshold=0: not used",
            L"101: WaveItem names no mono WAVE item, F0 or PeriodTable names no TABLE item of that "
            L"form, or NSampWindow, DeltaT, Interpolate, GlobalPeakPercentage, PeriodDeviation or MaxF0 "
            L"bad or out of range" } },
    { L"USER", L"PERTURBATION", &MakePrototype<CSPAtomUSERPERTURBATION>,
        L"Jitter or shimmer of every voiced stretch of a pulse table.",
        { L"PERTURBATION Table OutputTable SR Jitter Method Parameter",
            L"Table: the name of a pulse TABLE item as PERIODS writes it (position in samples, amplitude, "
            L"marker 0 first, 1 inner, 2 last, 3 alone); a stretch runs from a marker 0 to the next marker "
            L"2\n"
            L"OutputTable: the name of a TABLE item with 3 numeric fields; each step appends one entry per "
            L"stretch with a measure: the start and end position and the measure\n"
            L"SR[Hz]: the sampling rate of the positions, a number\n"
            L"Jitter: what is measured, a number {0: shimmer, the amplitudes; any other: jitter, the periods "
            L"between pulses}\n"
            L"Method: the measure, 0 to 2 {0: the mean absolute difference of neighbours, for jitter divided "
            L"by SR (s), for shimmer of the amplitudes in dB; 1: the mean absolute difference of neighbours "
            L"over the mean; 2: the mean absolute difference between each value and the mean of the "
            L"Parameter values around it, over the mean}\n"
            L"Parameter: the number of values averaged by method 2, odd, 1 to 29 (checked for every method)\n"
            L"Ratio: the measure of the last stretch measured in the step, -1 for none; a number",
            L"101: Table or OutputTable names no TABLE item of that form, SR, Jitter or Method not a "
            L"number, Method not 0 to 2, or Parameter not odd from 1 to 29" } },
};

} // namespace

// The span views an array of static storage duration, so it stays valid for the whole run and the
// caller has nothing to release.
std::span<const SAtomClass> PitchAtoms()
{
    return kPitchClasses;
}

} // namespace qor
