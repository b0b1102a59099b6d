// Audio-descriptor event atoms: a percentile background of a level delivered step by step
// and the events that rise above it.
//
//   ADASEG    A1, A2, TABPAR, TABSEG
//             one or two magnitude spectra per step; every event (a short-term level some dB
//             above the background for long enough) becomes an entry of TABSEG with its
//             times, background, spectral level, core and level quantiles per channel
//   ADRECORD  X1, X2, WOUT, TPAR, TSEG
//             one or two blocks of samples per step; the blocks of every event, with pre-roll
//             and post-roll, are appended to the WAVE item WOUT and each recorded stretch to
//             TSEG as the text "first length gap" (in frames)
//
// Parameters come from field 0 of the entries of a parameter table (defaults beyond its end).
// The atoms hold shares of their tables while they exist and lock a table for each access.
// Preparation failures carry no text of their own. A stopped run continues where it ended;
// destroying the atom writes what is still pending (ADASEG its open event, ADRECORD the
// marked blocks in its ring and the open segment entry).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/hearing/FrequencyWeighting.h"
#include "dsp/spectra/AudioDescriptorMeasures.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "sound/wave/ShellWave.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/AudioDescriptorAtom.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kSource = L"Lib_ADesc";
constexpr const wchar_t* kNoOutputs[] = { nullptr };

// Field 0 of entries 0 .. count - 1 of a parameter table into values: entries beyond the
// table's end keep the defaults already in values. False for an item that is not a table, a
// field 0 that is not numeric, fewer than minEntries entries or an unreadable entry.
bool ReadParameterTable(const CSPUnit* owner, const CSPData* name, double* values, int count, int minEntries)
{
    CShellTable* table = FindTable(owner, name);
    if (!table)
        return false;
    CShellTableLock hold(*table);
    const int entries = table->GetNumEntries();
    if (!table->AreNumericFields(0, 1) || entries < minEntries)
        return false;
    // An unreadable entry stops the loop with values partly overwritten, so the callers give up
    // their preparation then.
    for (int k = 0; k < count && k < entries; ++k)
        if (!table->GetNumber(k, 0, values[k]))
            return false;
    return true;
}

// trunc(t / dt + 0.5) as a step count, or -1 when it is out of reach.
int StepsOf(double t, double dt)
{
    // Adding 0.5 rounds a positive time to the nearest step: 1 s at 0.4 s per step is 2.5 + 0.5
    // and gives 3. The range test also fails for NaN and infinity, which keeps the conversion to
    // int defined.
    const double steps = std::trunc(t / dt + 0.5);
    return steps >= -1e8 && steps <= 1e8 ? static_cast<int>(steps) : -1;
}

double Db(double power)
{
    return 10 * std::log10(power);
}

// ---- ADASEG ---------------------------------------------------------------------------------

constexpr const wchar_t* kSegInputs[] = { L"A1", L"A2", L"TABPAR", L"TABSEG", nullptr };
// An enumerator is at once the entry number in TABPAR and the index into kSegDefaults and p, so
// the order here is part of the table's format.
enum ESegParameter {
    SEG_DT,
    SEG_DF,
    SEG_WEIGHTING,
    SEG_PREF,
    SEG_FMIN,
    SEG_FMAX,
    SEG_BACKGROUND_WINDOW,
    SEG_BACKGROUND_PERCENT,
    SEG_SPECTRAL_PERCENT,
    SEG_DETECTION_WINDOW,
    SEG_DETECTION_PERCENT,
    SEG_EVENT_DB,
    SEG_TOLERANCE_DB,
    SEG_MINIMUM_EVENT,
    SEG_CORE_DROP_DB,
    SEG_PARAMETERS
};
// Step time and bin spacing have no usable default: their 0 fails the later checks, and the
// minimum of 2 entries makes the table supply both.
constexpr double kSegDefaults[SEG_PARAMETERS] = { 0, 0, 1, 2e-5, 0, 8000, 60, 95, 25, 1, 95, 10, 6, 3, 10 };
constexpr int kSegFields = 5;
// An entry has 5 common fields and 9 per channel, so 14 fields with one channel and 23 with two.
constexpr int kSegChannelFields = 9;

// ChannelLevels turns the spectra of a step into powers, UpdateShortTerm takes a quantile over the
// last m_nh steps, and its ratio to the background opens or closes an event. While an event is
// open (m_start >= 0) the background stands still and RecordEvent stores the powers, from which
// AddSegment makes the table entry at the end.
class CSPAtomADESCADASEG final : public CSPAtomADESC {
public:
    ~CSPAtomADESCADASEG() override
    {
        // An event still open when the atom goes is written with the steps it has so far.
        if (m_ready && m_start >= 0) {
            // m_step already points past the last completed step, so the difference is the number
            // of recorded steps. Unlike the close in Step, m_nh is not subtracted here.
            const long long len = m_step - m_start;
            if (len >= m_nf)
                AddSegment(len);
        }
    }

    static constexpr SAtomPorts kPorts { kSegInputs, kNoOutputs, kStepInputsOnly };

    bool Configure() override
    {
        // The flag stays false when the preparation fails half way, which keeps the destructor
        // from writing an event out of partly set members.
        m_ready = false;
        if (!PrepareSegmentation())
            return false;
        m_ready = true;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        for (int c = 0; c < m_channels; ++c) {
            const double* a = StepVector(in[c], m_len);
            if (!a)
                return AbortStep(L"atom ADASEG, an input spectrum changed its length since the preparation");
            ChannelLevels(c, a);
        }
        if (m_warmUp) {
            // The short-term update has to come first. On the step that fills the detection window
            // it clears m_warmUp, and just then UpdateBackground works out a first background
            // instead of only storing. In the other order the background would still be 0 at the
            // next step, and any level would open an event.
            UpdateShortTerm();
            UpdateBackground();
        } else {
            UpdateShortTerm();
            // Levels are compared as powers: 10 dB makes m_g11 10, so a background of 50 needs a
            // short-term power above 500. m_start is set at the first such step and kept while the
            // level stays up.
            if (m_short / m_g11 > m_background) {
                if (m_start < 0)
                    m_start = m_step;
            } else {
                if (m_start >= 0) {
                    // The rest after taking off m_nh steps must still reach m_nf. With m_nh = 20
                    // and m_nf = 60, an event opened at step 100 and closed at step 190 has length
                    // 70 and is written; closed at step 170 it has 50 and is dropped.
                    const long long len = m_step - m_start - m_nh;
                    if (len >= m_nf && !AddSegment(len))
                        return AbortStepAt(
                            L"CSPAtomADESCADASEG::AddSegment: short on storage", kSource, __LINE__);
                    m_start = -1;
                }
                // The background takes in a step while the short-term level lies within the
                // tolerance on both sides: for 6 dB and a background of 100, between about 25 and
                // 398. Levels beyond that which do not open an event leave it unchanged.
                if (m_background > m_short / m_g12 && m_g12 * m_short > m_background)
                    UpdateBackground();
            }
        }
        // This comes after the decision, so the step that opens an event becomes row 0 of the
        // history and the step that closes it is not stored.
        if (m_start >= 0 && !RecordEvent())
            return AbortStepAt(L"CSPAtomADESCADASEG::Evaluate: short on storage", kSource, __LINE__);
        ++m_step;
        return EStep::Done;
    }

private:
    bool PrepareSegmentation()
    {
        const CSPData* a1 = InputData(1);
        if (!a1 || a1->GetType() != SPDATA_VECTOR)
            return false;
        m_len = a1->GetLength();
        m_channels = 1;
        // Anything but a vector at A2 means one channel. A vector of another length is refused,
        // since both channels share the band and its gains.
        if (const CSPData* a2 = InputData(2); a2 && a2->GetType() == SPDATA_VECTOR) {
            if (a2->GetLength() != m_len)
                return false;
            m_channels = 2;
        }
        double p[SEG_PARAMETERS];
        std::copy(std::begin(kSegDefaults), std::end(kSegDefaults), p);
        if (!ReadParameterTable(GetOwner(), InputData(3), p, SEG_PARAMETERS, 2))
            return false;
        m_dt = p[SEG_DT];
        // The windows must be well apart: 20 steps per detection window, 10 detection windows per
        // background window and 2 per shortest event. With the defaults 1, 60 and 3 s, DT may be
        // at most 0.05 s.
        if (!(m_dt > 0) || !(20 * m_dt <= p[SEG_DETECTION_WINDOW])
            || !(10 * p[SEG_DETECTION_WINDOW] <= p[SEG_BACKGROUND_WINDOW])
            || !(2 * p[SEG_DETECTION_WINDOW] <= p[SEG_MINIMUM_EVENT]))
            return false;
        m_nh = StepsOf(p[SEG_DETECTION_WINDOW], m_dt);
        m_nl = StepsOf(p[SEG_BACKGROUND_WINDOW], m_dt);
        m_nf = StepsOf(p[SEG_MINIMUM_EVENT], m_dt);
        if (m_nh < 1 || m_nl < 1 || m_nf < 1 || static_cast<double>(m_nl) * 2 * m_channels > 1e9)
            return false;
        const auto inPercent = [](double v) { return v >= 1 && v <= 99; };
        if (!inPercent(p[SEG_DETECTION_PERCENT]) || !inPercent(p[SEG_BACKGROUND_PERCENT])
            || !inPercent(p[SEG_SPECTRAL_PERCENT]))
            return false;
        // A percentage N becomes the fraction 1 - N / 100 for ComputeQuantile: 95 turns into 0.05
        // and 25 into 0.75.
        m_p10 = 1 - p[SEG_DETECTION_PERCENT] / 100;
        m_p7 = 1 - p[SEG_BACKGROUND_PERCENT] / 100;
        m_p8 = 1 - p[SEG_SPECTRAL_PERCENT] / 100;
        if (!(p[SEG_TOLERANCE_DB] >= 3) || !(p[SEG_TOLERANCE_DB] <= p[SEG_EVENT_DB])
            || !(p[SEG_CORE_DROP_DB] >= 3) || !std::isfinite(p[SEG_EVENT_DB])
            || !std::isfinite(p[SEG_CORE_DROP_DB]))
            return false;
        // The divisor is 10 because powers are compared: 10 dB is a factor of 10, 6 dB about 3.98.
        m_g11 = std::pow(10.0, p[SEG_EVENT_DB] / 10);
        m_g12 = std::pow(10.0, p[SEG_TOLERANCE_DB] / 10);
        m_g14 = std::pow(10.0, p[SEG_CORE_DROP_DB] / 10);
        m_pref = p[SEG_PREF];
        const double df = p[SEG_DF];
        if (!(m_pref > 0) || !(df > 0))
            return false;
        int kmax = 0;
        if (!BandBin(p[SEG_FMIN], df, m_kmin) || !BandBin(p[SEG_FMAX], df, kmax))
            return false;
        m_n = kmax - m_kmin + 1;
        if (m_kmin < 0 || m_n < 2 || m_kmin + m_n > m_len)
            return false;
        m_freq = BandFrequencies(m_kmin, m_n, df);
        m_gain = BandGains(m_freq, p[SEG_WEIGHTING] == 1, 1 / m_pref);
        m_work.assign(static_cast<std::size_t>(m_n), 0.0);
        CShellTable* segments = FindTable(GetOwner(), InputData(4));
        if (!segments)
            return false;
        {
            CShellTableLock hold(*segments);
            if (!segments->AreNumericFields(0, kSegFields + kSegChannelFields * m_channels))
                return false;
        }
        m_segments = ShareItem(segments);
        // The history starts with room for 100 s, which is 5000 steps at 0.02 s, and RecordEvent
        // doubles it for longer events.
        const double historyRows = std::trunc(100 / m_dt);
        m_historyRows = static_cast<int>(std::clamp(historyRows, 1.0, 1e7));
        // The histories, detections and background rings of every channel, asked for whole.
        RequireStorage(static_cast<std::uint64_t>(m_channels),
            (static_cast<std::uint64_t>(m_historyRows) + m_nh + 2 * static_cast<std::uint64_t>(m_nl) + 1)
                * sizeof(double));
        m_history.assign(static_cast<std::size_t>(m_channels),
            std::vector<double>(static_cast<std::size_t>(m_historyRows), 0.0));
        m_detection.assign(static_cast<std::size_t>(m_channels) * m_nh, 0.0);
        m_backgroundRing.assign(static_cast<std::size_t>(2 * m_channels) * m_nl, 0.0);
        // The scratch buffer is sized for the largest set a quantile is taken of: band, detection
        // window, background window or history.
        m_sorted.reserve(static_cast<std::size_t>(std::max({ m_n, m_nh, m_nl, m_historyRows })));
        m_k = m_j = 0;
        m_start = -1;
        m_step = 0;
        m_warmUp = true;
        m_short = m_background = m_spectral = 0;
        return true;
    }

    // P and Q of channel c from its spectrum a.
    void ChannelLevels(int c, const double* a)
    {
        double* w = m_work.data();
        double power = 0;
        for (int i = 0; i < m_n; ++i) {
            w[i] = a[m_kmin + i] * m_gain[static_cast<std::size_t>(i)];
            power += w[i] * w[i];
        }
        // Holding the power at 1 makes a silent channel read 0 dB and keeps zeros out of the later
        // ratios and logarithms. The sum is finished before the next loop turns w into dB values.
        m_power[c] = std::max(power, 1.0);
        for (int i = 0; i < m_n; ++i)
            w[i] = w[i] > 1 ? 20 * std::log10(w[i]) : 0;
        const double q = ComputeQuantile(w, m_n, m_p8, m_sorted);
        m_percentile[c] = q > 0 ? q : 0;
    }

    // The larger of the channels' quantiles of column c0 + stride c over rows; on equality the
    // later channel's.
    double LargestQuantile(const std::vector<double>& ring, int rows, int stride, int ringRows, double q)
    {
        double best = 0;
        for (int c = 0; c < m_channels; ++c) {
            // The detection ring has one column per channel, the background ring two, so with
            // stride 2 channel 1 starts at column 2. rows may be smaller than ringRows while a
            // ring is filling; the column offset still needs the full size.
            const double* column = ring.data() + static_cast<std::size_t>(c) * stride * ringRows;
            const double v = ComputeQuantile(column, rows, q, m_sorted);
            if (c == 0 || v >= best)
                best = v;
        }
        return best;
    }

    void UpdateShortTerm()
    {
        const std::size_t row = static_cast<std::size_t>(m_k % m_nh);
        for (int c = 0; c < m_channels; ++c)
            m_detection[static_cast<std::size_t>(c) * m_nh + row] = m_power[c];
        // There is no short-term level before m_nh steps have been seen. The step that completes
        // the window also ends the warm-up until the next preparation.
        if (++m_k >= m_nh) {
            m_warmUp = false;
            m_short = LargestQuantile(m_detection, m_nh, 1, m_nh, m_p10);
        }
    }

    void UpdateBackground()
    {
        // m_j advances just for steps that reach this method, so the window spans the last m_nl
        // accepted steps, not a fixed stretch of time. Steps taken while an event is open do not
        // enter it.
        const std::size_t row = static_cast<std::size_t>(m_j % m_nl);
        for (int c = 0; c < m_channels; ++c) {
            m_backgroundRing[static_cast<std::size_t>(2 * c) * m_nl + row] = m_power[c];
            m_backgroundRing[static_cast<std::size_t>(2 * c + 1) * m_nl + row] = m_percentile[c];
        }
        ++m_j;
        if (m_warmUp)
            return;
        // Until the ring has gone round, rows 0 .. m_j - 1 are the filled ones; right after the
        // warm-up that is m_nh rows.
        const int rows = static_cast<int>(std::min<long long>(m_j, m_nl));
        m_background = LargestQuantile(m_backgroundRing, rows, 2, m_nl, m_p7);
        double mean = 0;
        for (int c = 0; c < m_channels; ++c) {
            const double* column = m_backgroundRing.data() + static_cast<std::size_t>(2 * c + 1) * m_nl;
            double sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += column[r];
            // The spectral level averages dB values over steps and then over channels, whereas the
            // background is the larger channel's quantile of powers.
            mean += sum / rows;
        }
        m_spectral = mean / m_channels;
    }

    // The powers of the open event's current step into its history, grown when full.
    bool RecordEvent()
    {
        const long long q = m_step - m_start;
        // q grows by one per step, so a single doubling is enough. The limit below keeps 2 *
        // m_historyRows within an int.
        if (q >= m_historyRows) {
            if (m_historyRows > (1 << 28))
                return false;
            try {
                const int rows = 2 * m_historyRows;
                for (std::vector<double>& column : m_history)
                    column.resize(static_cast<std::size_t>(rows), 0.0);
                m_sorted.reserve(static_cast<std::size_t>(rows));
                // This is set after the columns and the scratch buffer have grown, so when an
                // allocation throws, m_historyRows still names a size that every column has.
                m_historyRows = rows;
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        for (int c = 0; c < m_channels; ++c)
            m_history[static_cast<std::size_t>(c)][static_cast<std::size_t>(q)] = m_power[c];
        return true;
    }

    // One entry for the event of len steps from the open start; false when it cannot be
    // appended.
    bool AddSegment(long long len)
    {
        len = std::min<long long>(len, m_historyRows);
        CShellTable* table = static_cast<CShellTable*>(m_segments.Get());
        if (!table || len < 1)
            return true;
        CShellTableLock hold(*table);
        int entry = -1;
        if (!table->AppendEntries(&entry, 1))
            return false;
        // Times count from the first step at 0, and the end is exclusive: start 100 with 70 steps
        // of 0.02 s gives 2, 3.4 and 1.4 s. m_background and m_spectral still hold their values
        // from before the event, as Step writes the entry before it updates them.
        const double start = static_cast<double>(m_start);
        const double fields[kSegFields]
            = { start * m_dt, (start + len) * m_dt, len * m_dt, Db(m_background), m_spectral };
        for (int f = 0; f < kSegFields; ++f)
            table->SetNumber(entry, f, fields[f]);
        const int n = static_cast<int>(len);
        for (int c = 0; c < m_channels; ++c) {
            const double* h = m_history[static_cast<std::size_t>(c)].data();
            static constexpr double kFractions[] = { 0.05, 0.95, 0.99 };
            double q[3] = {};
            ComputeQuantiles(h, n, kFractions, 3, q, m_sorted);
            double sum = 0;
            int peak = 0;
            for (int i = 0; i < n; ++i) {
                sum += h[i];
                if (h[i] > h[peak])
                    peak = i;
            }
            const double threshold = q[2] / m_g14;
            // The core grows from the peak to both sides and stops at the first step below the
            // threshold. With powers 10, 200, 1000, 300, 50, 400 and a threshold of 100 it covers
            // indices 1 to 3; the 400 behind the gap stays out.
            int first = peak, last = peak;
            while (first > 0 && h[first - 1] >= threshold)
                --first;
            while (last + 1 < n && h[last + 1] >= threshold)
                ++last;
            double core = 0;
            for (int i = first; i <= last; ++i)
                core += h[i];
            const int coreLength = last - first + 1;
            // Means are formed from powers and turned into dB afterwards, so loud steps dominate:
            // powers 1 and 99 average 50, about 17 dB, where the mean of their dB values would be
            // about 10.
            const double values[kSegChannelFields]
                = { (start + first) * m_dt, (start + first + coreLength) * m_dt, coreLength * m_dt,
                      first * m_dt, Db(q[0]), Db(q[1]), Db(q[2]), Db(core / coreLength), Db(sum / n) };
            const int k = kSegFields + kSegChannelFields * c;
            for (int f = 0; f < kSegChannelFields; ++f)
                table->SetNumber(entry, k + f, values[f]);
        }
        return true;
    }

    bool m_ready = false, m_warmUp = true;
    int m_len = 0, m_channels = 1, m_kmin = 0, m_n = 0, m_nh = 1, m_nl = 1, m_nf = 1, m_historyRows = 1;
    // The numbers in the names m_p7, m_p8, m_p10, m_g11, m_g12 and m_g14 are those of the TABPAR
    // entries they come from; the first three are quantile fractions, the others power ratios.
    double m_dt = 1, m_pref = 1, m_p10 = 0, m_p7 = 0, m_p8 = 0, m_g11 = 1, m_g12 = 1, m_g14 = 1;
    double m_short = 0, m_background = 0, m_spectral = 0;
    double m_power[2] = {}, m_percentile[2] = {};
    // The two rings need separate counters because the background ring passes over steps. m_start
    // and m_step count steps since the preparation, and m_start is -1 while no event is open.
    long long m_k = 0, m_j = 0, m_start = -1, m_step = 0;
    std::vector<double> m_freq, m_gain, m_work, m_sorted;
    std::vector<double> m_detection; // channels columns of nh rows
    std::vector<double> m_backgroundRing; // P0, Q0 (, P1, Q1) columns of nl rows
    std::vector<std::vector<double>> m_history; // per channel: the open event's powers
    CItemShare m_segments;
};

// ---- ADRECORD -------------------------------------------------------------------------------

constexpr const wchar_t* kRecInputs[] = { L"X1", L"X2", L"WOUT", L"TPAR", L"TSEG", nullptr };
enum ERecParameter {
    REC_WEIGHTING,
    REC_FMIN,
    REC_FMAX,
    REC_BACKGROUND_PERCENT,
    REC_BACKGROUND_WINDOW,
    REC_CONFIRMATION,
    REC_HANG,
    REC_PRE_ROLL,
    REC_POST_ROLL,
    REC_EVENT_DB,
    REC_TOLERANCE_DB,
    REC_PARAMETERS
};
// Each entry has a usable default, so TPAR may be an empty table with a numeric field 0.
constexpr double kRecDefaults[REC_PARAMETERS] = { 1, 0, 8000, 95, 60, 3, 2, 1, 1, 10, 6 };

// REC_ONSET falls back to REC_IDLE at the first quiet block and becomes REC_ACTIVE after m_nc
// blocks. REC_RELEASE returns to REC_ACTIVE at the first active block and to REC_IDLE after m_nh
// quiet ones.
enum ERecState { REC_IDLE, REC_ONSET, REC_ACTIVE, REC_RELEASE };

// The ring works as a delay line. Step stores the newest block, UpdateState marks blocks backwards
// in time once it knows they belong to an event, and Examine writes or drops the oldest one before
// its slot is reused. The delay allows pre-roll and confirmation before anything is written; TSEG
// gets an entry when a run of written blocks ends.
class CSPAtomADESCADRECORD final : public CSPAtomADESC {
public:
    ~CSPAtomADESCADRECORD() override
    {
        // The loop below starts after the last block that Step has examined: with 70 ring blocks
        // and m_step = 100 that was step 30, which leaves 31 .. 99. Blocks of an unconfirmed onset
        // or of a running release carry no mark and are not written.
        if (!m_ready)
            return;
        // The blocks still in the ring in the order of their steps: the marked ones are written,
        // then the open segment gets its entry. No step runs to take a failure's text.
        for (long long f = std::max(0LL, m_step - m_ringBlocks + 1); f < m_step; ++f)
            if (!Examine(static_cast<int>(f % m_ringBlocks)))
                break;
        AddSegment();
    }

    static constexpr SAtomPorts kPorts { kRecInputs, kNoOutputs, kStepInputsOnly };

    bool Configure() override
    {
        m_ready = false;
        if (!PrepareRecording())
            return false;
        m_ready = true;
        return true;
    }

    EStep Step(InputSpan in, OutputSpan) override
    {
        const double* x1 = StepVector(in[0], m_block);
        const double* x2 = m_channels == 2 ? StepVector(in[1], m_block) : nullptr;
        if (!x1 || (m_channels == 2 && !x2))
            return AbortStep(L"atom ADRECORD, an input block changed its length since the preparation");
        const double energy = m_channels == 2 ? (BandEnergy(x2) + BandEnergy(x1)) / 2 : BandEnergy(x1);
        const std::size_t slot = static_cast<std::size_t>(m_step % m_ringBlocks);
        // From the second step on, this slot was examined at the end of the step before, so its
        // old block may be overwritten. The new block stays unmarked until UpdateState claims it.
        m_marks[slot] = 0;
        float* samples = BlockSamples(static_cast<int>(slot));
        for (int i = 0; i < m_block; ++i) {
            samples[i * m_channels] = static_cast<float>(x1[i]);
            if (x2)
                samples[i * m_channels + 1] = static_cast<float>(x2[i]);
        }
        // Steps 0 .. m_nl feed the level ring unconditionally, so it is full at the first
        // comparison. Later just quiet blocks within the tolerance of the background enter it,
        // which keeps events from raising their own threshold.
        if (m_step > m_nl) {
            const bool active = energy > m_background * m_g9;
            if (!active && m_background > energy / m_g10 && m_background < m_g10 * energy)
                PushLevel(energy);
            UpdateState(active);
        } else {
            PushLevel(energy);
        }
        // Counting first makes m_step % m_ringBlocks the slot that the next step overwrites, which
        // holds the oldest block once the ring has gone round.
        ++m_step;
        if (!Examine(static_cast<int>(m_step % m_ringBlocks))) {
            // A short write stops the unit, while a failed table entry is just reported; the step
            // counts as done either way.
            if (m_writeFailed)
                RequestUnitStop();
            else
                ReportErrorAt(L"CSPAtomADESCADRECORD::AddSegment: short on storage", kSource, __LINE__);
        }
        return EStep::Done;
    }

private:
    bool PrepareRecording()
    {
        const CSPData* x1 = InputData(1);
        if (!x1 || x1->GetType() != SPDATA_VECTOR)
            return false;
        m_block = x1->GetLength();
        m_channels = 1;
        if (const CSPData* x2 = InputData(2); x2 && x2->GetType() == SPDATA_VECTOR) {
            if (x2->GetLength() != m_block)
                return false;
            m_channels = 2;
        }
        // The transform needs at least 8 points.
        if (m_block < 5 || m_block > (1 << 24))
            return false;
        // This finds the smallest power of two not below the block: 4800 samples give 8192, and
        // the minimum of 5 gives 8.
        m_fftLength = 1;
        while (m_fftLength < m_block)
            m_fftLength *= 2;
        CShellWave* wave = FindWave(GetOwner(), InputData(3));
        if (!wave || m_wave.Bind(GetOwner(), InputData(3), true, m_channels) != WAVE_BOUND
            || !m_wave.Reserve(m_block))
            return false;
        m_waveShare = ShareItem(wave);
        double p[REC_PARAMETERS];
        std::copy(std::begin(kRecDefaults), std::end(kRecDefaults), p);
        if (!ReadParameterTable(GetOwner(), InputData(4), p, REC_PARAMETERS, 0))
            return false;
        CShellTable* segments = FindTable(GetOwner(), InputData(5));
        if (!segments)
            return false;
        {
            CShellTableLock hold(*segments);
            if (segments->IsExtended() || segments->GetNumEntries() != 0)
                return false;
        }
        m_segments = ShareItem(segments);
        const double rate = m_wave.GetSampleRate();
        if (!(rate > 0))
            return false;
        // At a rate of 48000 and 4800 samples per block, df is about 5.86 Hz and a step lasts 0.1
        // s. The defaults then give 600 background, 30 confirmation and 20 hang blocks and 10 each
        // of pre-roll and post-roll.
        const double df = rate / m_fftLength;
        const double dt = m_block / rate;
        m_nl = StepsOf(p[REC_BACKGROUND_WINDOW], dt);
        m_nc = StepsOf(p[REC_CONFIRMATION], dt);
        m_nh = StepsOf(p[REC_HANG], dt);
        m_npre = StepsOf(p[REC_PRE_ROLL], dt);
        m_npost = StepsOf(p[REC_POST_ROLL], dt);
        // The band edges are cut down to a bin, not rounded as in ADASEG, and the upper one has to
        // stay below half the transform length.
        const double kmin = std::trunc(p[REC_FMIN] / df);
        const double kmax = std::trunc(p[REC_FMAX] / df);
        if (!(kmin >= 0) || !(kmin < kmax) || !(kmax < m_fftLength / 2))
            return false;
        m_kmin = static_cast<int>(kmin);
        m_n = static_cast<int>(kmax) - m_kmin + 1;
        m_fraction = 1 - p[REC_BACKGROUND_PERCENT] / 100;
        if (!(m_fraction >= 0.01 && m_fraction <= 0.99))
            return false;
        m_nl = std::max(m_nl, 10);
        m_nc = std::max(m_nc, 2);
        m_nh = std::max(m_nh, 1);
        m_npre = std::max(m_npre, 0);
        m_npost = std::max(m_npost, 0);
        // The hang time keeps two stretches apart. With release block r, the post-roll ends at r +
        // m_npost - 1 and the next onset comes at r + m_nh + 1 at the earliest, so at least one
        // unmarked block lies before its pre-roll. Pre-roll 15 and post-roll 10 with a hang of 20
        // raise it to 26.
        if (m_npre + m_npost > m_nh)
            m_nh = m_npre + m_npost + 1;
        if (static_cast<double>(m_nc) + 2.0 * m_nh > 1e6)
            return false;
        m_g9 = std::pow(10.0, p[REC_EVENT_DB] / 10);
        m_g10 = std::pow(10.0, p[REC_TOLERANCE_DB] / 10);
        if (!(m_g9 >= 2) || !(m_g10 <= m_g9))
            return false;
        m_fft = std::make_unique<CRealFFT>(m_fftLength);
        if (!m_fft->IsUsable())
            return false;
        // A real transform of N points has N / 2 + 1 complex bins, which take N + 2 numbers.
        m_spectrum.assign(static_cast<std::size_t>(m_fftLength) + 2, 0.0);
        m_weights.clear();
        if (p[REC_WEIGHTING] > 0) {
            // A weight is stored twice, for the real and the imaginary part, so BandEnergy can run
            // over both with one index. An empty vector stands for no weighting.
            m_weights.resize(2 * static_cast<std::size_t>(m_n));
            for (int j = 0; j < m_n; ++j)
                m_weights[2 * j] = m_weights[2 * j + 1] = FrequencyWeighting((m_kmin + j) * df, kWeightingA);
        }
        // The level ring and the block ring, asked for whole.
        RequireStorage(1,
            2 * static_cast<std::uint64_t>(m_nl) * sizeof(double)
                + (static_cast<std::uint64_t>(m_nc) + 2 * static_cast<std::uint64_t>(m_nh))
                    * (static_cast<std::uint64_t>(m_channels) * m_block * sizeof(float) + 1));
        m_levels.assign(static_cast<std::size_t>(m_nl), 0.0);
        m_sorted.reserve(static_cast<std::size_t>(m_nl));
        m_levelCount = 0;
        m_background = 0;
        m_step = 0;
        m_state = REC_IDLE;
        m_onset = m_release = 0;
        // The ring must hold the furthest block a mark can reach: confirming an onset goes back
        // m_nc + m_npre blocks, and m_npre is at most m_nh. With 30 and 20 it has 70 blocks, so a
        // block is written or dropped 69 steps after its own.
        m_ringBlocks = m_nc + 2 * m_nh;
        m_frameFloats = static_cast<std::size_t>(m_channels) * m_block;
        m_marks.assign(static_cast<std::size_t>(m_ringBlocks), 0);
        m_ring.assign(static_cast<std::size_t>(m_ringBlocks) * m_frameFloats, 0.0f);
        m_written = 0;
        m_segmentStart = -1;
        m_gap = 0;
        m_writeFailed = false;
        return true;
    }

    float* BlockSamples(int slot) { return m_ring.data() + static_cast<std::size_t>(slot) * m_frameFloats; }

    // The (weighted) power of bins kmin .. kmax of the block, zero-padded to the transform length.
    double BandEnergy(const double* x)
    {
        // The energy is not normalised to the transform length. That cancels out, because it is
        // compared with a background made of sums of the same kind.
        m_fft->Forward(x, m_block, m_spectrum.data());
        const double* bins = m_spectrum.data() + 2 * static_cast<std::size_t>(m_kmin);
        double energy = 0;
        for (int i = 0; i < 2 * m_n; ++i) {
            const double v = m_weights.empty() ? bins[i] : bins[i] * m_weights[static_cast<std::size_t>(i)];
            energy += v * v;
        }
        return energy;
    }

    void PushLevel(double energy)
    {
        // The ring keeps the last m_nl accepted levels; their order does not matter to a quantile.
        // With fewer than three levels the background stays 0, which Step does not read before the
        // ring is full.
        m_levels[static_cast<std::size_t>(m_levelCount % m_nl)] = energy;
        ++m_levelCount;
        if (m_levelCount >= m_nl)
            m_background = ComputeQuantile(m_levels.data(), m_nl, m_fraction, m_sorted);
        else if (m_levelCount > 2)
            m_background
                = ComputeQuantile(m_levels.data(), static_cast<int>(m_levelCount), m_fraction, m_sorted);
    }

    // Marks the blocks of steps first .. last for writing; steps before the run's first block
    // mark that block.
    void Mark(long long first, long long last)
    {
        // A last before first marks nothing, which is how a post-roll of 0 works. The steps must
        // still be in the ring, or the modulus would mark a newer block in the same slot.
        for (long long s = std::max(first, 0LL); s <= last; ++s)
            m_marks[static_cast<std::size_t>(s % m_ringBlocks)] = 1;
    }

    void UpdateState(bool active)
    {
        switch (m_state) {
        case REC_IDLE:
            if (active) {
                m_onset = m_step;
                m_state = REC_ONSET;
            }
            break;
        case REC_ONSET:
            // One quiet block discards the onset, and its blocks pass through the ring unmarked.
            if (!active) {
                m_state = REC_IDLE;
            } else if (m_step - m_onset >= m_nc) {
                // With m_nc = 30 and m_npre = 10, an onset at step 100 is confirmed at step 130,
                // and blocks 90 .. 130 are marked at once.
                Mark(m_onset - m_npre, m_step);
                m_state = REC_ACTIVE;
            }
            break;
        case REC_ACTIVE:
            if (active) {
                Mark(m_step, m_step);
            } else {
                // This block stays unmarked for now; REC_RELEASE settles whether it belongs to a
                // pause within the event or to the post-roll.
                m_release = m_step;
                m_state = REC_RELEASE;
            }
            break;
        case REC_RELEASE:
            if (active) {
                // The event goes on, so the pause since m_release is marked too and the recording
                // has no hole.
                Mark(m_release, m_step);
                m_state = REC_ACTIVE;
            } else if (m_step - m_release >= m_nh) {
                // The release block is the first of the post-roll: release 200 and m_npost = 10
                // mark 200 .. 209.
                Mark(m_release, m_release + m_npost - 1);
                m_state = REC_IDLE;
            }
            break;
        }
    }

    // The oldest block, at slot: written when marked, else the end of an open segment. False
    // when the write moved fewer frames than a block (m_writeFailed) or the entry could not be
    // appended.
    bool Examine(int slot)
    {
        m_writeFailed = false;
        if (m_marks[static_cast<std::size_t>(slot)] != 0) {
            const float* samples = BlockSamples(slot);
            for (int i = 0; i < m_block; ++i)
                std::copy(samples + i * m_channels, samples + (i + 1) * m_channels, m_wave.Frame(i));
            if (m_wave.WriteBuffer(m_block) < m_block) {
                m_writeFailed = true;
                return false;
            }
            // The start is noted after a successful write but before the count, so it is the index
            // of the stretch's first block among the blocks written.
            if (m_segmentStart < 0)
                m_segmentStart = m_written;
            ++m_written;
            return true;
        }
        // AddSegment resets m_gap when it closes a stretch, so counting this block afterwards
        // makes it part of the gap before the next one.
        const bool added = AddSegment();
        ++m_gap;
        return added;
    }

    // The entry of the open segment, if any: "first length gap" in frames.
    bool AddSegment()
    {
        if (m_segmentStart < 0)
            return true;
        bool added = false;
        if (auto* table = static_cast<CShellTable*>(m_segments.Get())) {
            CShellTableLock hold(*table);
            int entry = -1;
            if (table->AppendEntries(&entry, 1)) {
                // Block counts become frames here. With 4800 frames per block, a stretch of 41
                // blocks that starts after 50 written ones begins 240000 frames after GetFirst()
                // and is 196800 long.
                const long long first = m_wave.GetFirst() + static_cast<long long>(m_block) * m_segmentStart;
                const long long length = (m_written - m_segmentStart) * m_block;
                table->SetCell(entry, 0, FormatW(L"%lld %lld %lld", first, length, m_gap * m_block));
                added = true;
            }
        }
        // The stretch is closed even when the append failed, so a later call does not try it
        // again.
        m_segmentStart = -1;
        m_gap = 0;
        return added;
    }

    bool m_ready = false, m_writeFailed = false;
    int m_block = 0, m_channels = 1, m_fftLength = 8, m_kmin = 0, m_n = 0;
    int m_nl = 10, m_nc = 2, m_nh = 1, m_npre = 0, m_npost = 0, m_ringBlocks = 1;
    double m_fraction = 0.05, m_g9 = 10, m_g10 = 1, m_background = 0;
    long long m_levelCount = 0, m_step = 0, m_onset = 0, m_release = 0;
    // These three count blocks, not frames; m_segmentStart is -1 while no stretch is open.
    long long m_written = 0, m_segmentStart = -1, m_gap = 0;
    ERecState m_state = REC_IDLE;
    std::size_t m_frameFloats = 0;
    std::unique_ptr<CRealFFT> m_fft;
    std::vector<double> m_spectrum, m_weights, m_levels, m_sorted;
    std::vector<unsigned char> m_marks; // per ring block: 1 = to be written
    std::vector<float> m_ring; // ring blocks of frames (channels interleaved)
    CWaveItemStream m_wave;
    CItemShare m_waveShare, m_segments;
};

// The help texts repeat the defaults of kSegDefaults and kRecDefaults and the limits checked in
// the two preparations, so a change there has to be made here too.
constexpr SAtomClass kEventClasses[] = {
    { L"ADESC", L"ADASEG", &MakePrototype<CSPAtomADESCADASEG>,
        L"Events in one or two magnitude spectra, each written into a table with its measures.",
        { L"ADASEG A1 A2 TABPAR TABSEG",
            L"A1: the magnitude spectrum of channel 1, a vector of n bins, read every step; its band power "
            L"over the reference, at least 1, is the level of the step\n"
            L"A2: the spectrum of channel 2, a vector of n; any other value: one channel\n"
            L"TABPAR: the name of a parameter TABLE item with at least 2 entries in its numeric field 0, an "
            L"entry past its end taking its default: 0: the step time DT in s, above 0; 1: the bin spacing "
            L"in Hz, above 0; 2: A weighting when 1 (1); 3: the reference amplitude, above 0 (2e-5); 4: the "
            L"lower band edge in Hz (0); 5: the upper band edge in Hz (8000); 6: the background window in s, "
            L"at least 10 times entry 9 (60); 7: the background percentile, 1 to 99 (95); 8: the percentile "
            L"of the bin levels of the spectral level, 1 to 99 (25); 9: the detection window in s, at least "
            L"20 DT (1); 10: the detection percentile, 1 to 99 (95); 11: the rise in dB of the short-term "
            L"level over the background that makes an event (10); 12: the tolerance in dB within which the "
            L"background follows the level, 3 to entry 11 (6); 13: the shortest event in s, at least twice "
            L"entry 9 (3); 14: the drop in dB from the 99 % quantile that ends the core, at least 3 (10)\n"
            L"TABSEG: the name of a TABLE item with numeric fields 0 to 4 and 9 more per channel; each "
            L"event appends an entry, times in s from the first step at 0: 0: the start; 1: the end; 2: "
            L"the length; 3: the background in dB; 4: the spectral level in dB, the mean over the "
            L"background window of the entry 8 percentile of the bin levels; then per channel: the "
            L"start, end and length of the core, its offset from the start, the 5 %, 95 % and 99 % "
            L"quantiles of the step levels in dB, the mean level of the core and of the event in dB. An "
            L"event still open when the atom goes is written too" } },
    { L"ADESC", L"ADRECORD", &MakePrototype<CSPAtomADESCADRECORD>,
        L"The blocks of every event recorded into a WAVE item, with pre-roll and post-roll.",
        { L"ADRECORD X1 X2 WOUT TPAR TSEG",
            L"X1: a block of B samples each step, B from 5 to 16777216; its band power, by a transform "
            L"padded to a power of two, is the level of the step\n"
            L"X2: the block of channel 2, a vector of B, the level then being the mean of both channels; any "
            L"other value: one channel\n"
            L"WOUT: the name of a WAVE item of as many channels as blocks; the blocks of events are appended "
            L"to it after a delay of some blocks, and the unit stops when a write moves less than a block\n"
            L"TPAR: the name of a parameter TABLE item with a numeric field 0, an entry past its end taking "
            L"its default; times in s, counted in blocks of B over the rate of WOUT: 0: A weighting when "
            L"above 0 (1); 1: the lower band edge in Hz (0); 2: the upper band edge in Hz, below half the "
            L"rate (8000); 3: the background percentile, 1 to 99 (95); 4: the background window, at least 10 "
            L"blocks (60); 5: the time an event must last before it is recorded, at least 2 blocks (3); 6: "
            L"the hang time that ends it, at least 1 block and longer than pre-roll and post-roll together "
            L"(2); 7: the pre-roll (1); 8: the post-roll (1); 9: the rise in dB over the background that "
            L"makes an event, at least 3.01 (10); 10: the tolerance in dB within which the background "
            L"follows the level, at most entry 9 (6)\n"
            L"TSEG: the name of an empty plain TABLE item; each recorded stretch appends the text first "
            L"length gap: its first frame in WOUT, its length in frames and the frames of the input "
            L"left out before it" } },
};

} // namespace

// The span refers to the static array above, which outlives the call.
std::span<const SAtomClass> AudioEventAtoms()
{
    return kEventClasses;
}

} // namespace qor
