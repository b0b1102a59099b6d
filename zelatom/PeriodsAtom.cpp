// PERIODS  WaveItem, F0, PeriodTable, NSampWindow, DeltaT, Interpolate, GlobalPeakPercentage,
//          PeriodDeviation, MaxF0, MaxCorrCandidates, CorrSearchThreshold
//
// The glottal pulses of every voiced stretch of an F0 track (the analysis is
// dsp/pitch/PulseAnalysis) go into the pulse table as (position, amplitude, marker), the table
// sorted by position; with Interpolate, each pulse then moves to the vertex of the parabola
// through its sample and their neighbours.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "dsp/pitch/PulseAnalysis.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

// The null entry ends the list; the IN_ numbers below must keep the same order.
constexpr const wchar_t* kInputs[] = { L"WaveItem", L"F0", L"PeriodTable", L"NSampWindow", L"DeltaT",
    L"Interpolate", L"GlobalPeakPercentage", L"PeriodDeviation", L"MaxF0", L"MaxCorrCandidates",
    L"CorrSearchThreshold", nullptr };
constexpr const wchar_t* kOutputs[] = { nullptr };
// Counted from 1, as GetInput and InputData do, so IN_WAVE belongs to kInputs[0].
enum {
    IN_WAVE = 1,
    IN_F0,
    IN_TABLE,
    IN_WINDOW,
    IN_DT,
    IN_INTERPOLATE,
    IN_PEAK,
    IN_DEVIATION,
    IN_MAXF0,
    IN_CANDIDATES,
    IN_THRESHOLD
};

// SecondPass checks the inputs and copies the wave and the F0 track into members, so Step works on
// those copies and locks only the pulse table. Step runs the whole analysis in one go; the results
// leave through that table, as the atom has no outputs.
class CSPAtomUSERPERIODS final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs, kStepInputsFetched };

    bool SecondPass() override
    {
        const CSPData* wave = InputData(IN_WAVE);
        if (TypeOf(wave) != SPDATA_STRING)
            return FailAt(L"input WaveItem is not a string and, hence, does not denote a wave item",
                kBredanSource, __LINE__);
        double rate = 0;
        bool read = false;
        // A wave that cannot be bound fails at once, while one that is bound but not read is
        // reported only after the other inputs are checked. The form !(rate >= 1) also refuses NaN
        // and keeps the truncated m_rate at 1 or more.
        const EWaveBind bound = ReadWholeWave(GetOwner(), wave, m_signal, rate, read);
        if (bound != WAVE_BOUND || !(rate >= 1))
            return FailAt(L"input WaveItem does not denote a wave item", kBredanSource, __LINE__);
        const CSPData* name = InputData(IN_F0);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(
                L"input F0 is not a string and, hence, does not denote an f0 table", kBredanSource, __LINE__);
        CShellTable* f0 = FindTable(GetOwner(), name);
        if (!f0 || !f0->AreNumericFields(0, 1))
            return FailAt(L"input table f0 does not exist or has a bad layout", kBredanSource, __LINE__);
        name = InputData(IN_TABLE);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(L"input PeriodTable is not a string and, hence, does not denote a table item",
                kBredanSource, __LINE__);
        CShellTable* pulses = FindTable(GetOwner(), name);
        // Append writes position, amplitude and marker to fields 0, 1 and 2, so all three must be
        // numeric.
        if (!pulses || !pulses->AreNumericFields(0, 3))
            return FailAt(L"input PeriodTable does not exist or has a bad layout", kBredanSource, __LINE__);
        int window = 0, interpolate = 0;
        double maxF0 = 0;
        // The initialisers run in order and read each of these parameters before the loop reports
        // the first that failed. GlobalPeakPercentage is a share strictly between 0 and 1, so ten
        // per cent is given as 0.1 and a value of 10 is refused; PeriodDeviation may also be 0.
        const struct {
            bool ok;
            const wchar_t* text;
        } checks[] = {
            { GetInput(IN_WINDOW)->GetIntParam(window, 0) && window > 0, L"bad input NSampWindow" },
            { GetInput(IN_DT)->GetNumberParam(m_dt, 0) && m_dt > 0, L"bad input DeltaT" },
            { GetInput(IN_INTERPOLATE)->GetBoolParam(interpolate, 0), L"bad input Interpolate" },
            { GetInput(IN_PEAK)->GetNumberParam(m_peakShare, 0.1) && m_peakShare > 0 && m_peakShare < 1,
                L"bad input GlobalPeakPercentage" },
            { GetInput(IN_DEVIATION)->GetNumberParam(m_deviation, 0.1) && m_deviation >= 0 && m_deviation < 1,
                L"bad input PeriodDeviation" },
            { GetInput(IN_MAXF0)->GetNumberParam(maxF0, 0), L"bad input MaxF0" },
        };
        for (const auto& check : checks)
            if (!check.ok)
                return FailAt(check.text, kBredanSource, __LINE__);
        m_bInterpolate = interpolate != 0;
        // An unreadable candidate count falls back to 10 instead of failing the set-up.
        if (!GetInput(IN_CANDIDATES)->GetIntParam(m_maxCandidates, 10))
            m_maxCandidates = 10;
        double unused = 0;
        GetInput(IN_THRESHOLD)->GetNumberParam(unused, 0);
        // An empty buffer is reported as a failed load, a sized one without its samples as 0 rows
        // against the expected count.
        if (!read) {
            if (m_signal.empty())
                return FailAt(L"unable to load waveform into table item", kBredanSource, __LINE__);
            return Fail(FormatW(
                L"input signal has %d rows while expecting %d", 0, static_cast<int>(m_signal.size())));
        }
        m_rate = static_cast<int>(rate);
        try {
            // Held only while the track is copied; later changes to the F0 table do not reach the
            // analysis.
            CShellTableLock lock(*f0);
            const int frames = f0->GetNumEntries();
            m_f0.assign(static_cast<std::size_t>(frames), 0.0);
            m_positions.assign(static_cast<std::size_t>(frames), 0);
            double t = 0;
            for (int i = 0; i < frames; ++i, t += m_dt) {
                double v = 0;
                f0->GetNumber(i, 0, v);
                // Infinite and NaN values enter the track as 0.
                m_f0[i] = std::isfinite(v) ? v : 0;
                // Rounds the frame time in seconds to the nearest sample: with DeltaT 0.005 and a
                // rate of 11025, frame 5 falls at 275.625 and gets sample 276.
                m_positions[i] = static_cast<long>(t * m_rate + 0.5);
            }
        } catch (const std::bad_alloc&) {
            return FailAt(L"failed to create buffers (short on storage?)", kBredanSource, __LINE__);
        }
        m_share = ShareItem(pulses);
        m_pPulses = pulses;
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kBredanSource, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        const char* failure = nullptr;
        try {
            // One lock spans appending, sorting and interpolating, so other users of the lock do
            // not see the rows in between. It ends with the try block, before a failure is
            // reported.
            CShellTableLock lock(*m_pPulses);
            failure = Analyse();
            if (!failure) {
                const int key = 0, descending = 0;
                // Sorts on field 0 alone, ascending. The table is not emptied first, so rows it
                // already held are sorted, and interpolated, along with the new ones.
                m_pPulses->Sort(1, &key, &descending, false);
                if (m_bInterpolate)
                    Interpolate();
            }
        } catch (const std::bad_alloc&) {
            failure = "storage";
        }
        // Only the first letter counts: "s" from Analyse and "storage" from the handler both mean
        // storage ran out.
        if (failure && failure[0] == 's')
            return AbortStepAt(L"short on storage", kBredanSource, __LINE__);
        if (failure)
            return AbortStepAt(L"atom PERIODS, GoToNextExtremumPosition() failed", kBredanSource, __LINE__);
        return EStep::Done;
    }

private:
    long Length() const { return static_cast<long>(m_signal.size()); }
    double Sample(long i) const
    {
        return i >= 0 && i < Length() ? m_signal[static_cast<std::size_t>(i)] : 0.0;
    }

    // Appends (position, amplitude, marker); false when storage ran out.
    bool Append(const SPulse& pulse)
    {
        // The chain stops at the first failure, so a row may stay in the table partly filled.
        int row = -1;
        return m_pPulses->AppendEntries(&row, 1) && m_pPulses->SetNumber(row, 0, pulse.position)
            && m_pPulses->SetNumber(row, 1, pulse.amplitude) && m_pPulses->SetNumber(row, 2, pulse.marker);
    }

    // Every stretch into the table; null, "s" (storage) or "g" (no next pulse).
    const char* Analyse()
    {
        CPulseAnalysis analysis(
            m_signal, m_f0, m_positions, { m_rate, m_peakShare, m_deviation, m_maxCandidates });
        std::vector<SPulse> pulses;
        const EPulseResult result = analysis.Run(pulses);
        // Pulses found before a failed run are still appended, and a failed append is reported in
        // preference to the run's own result.
        for (const SPulse& pulse : pulses)
            if (!Append(pulse))
                return "s";
        return result == EPulseResult::kDone ? nullptr : "g";
    }

    // Every entry at a sample 2 ... N - 2 moves to the vertex of the parabola through the
    // sample and its neighbours, its amplitude to the vertex value.
    void Interpolate()
    {
        const int entries = m_pPulses->GetNumEntries();
        for (int k = 0; k < entries; ++k) {
            double position = 0;
            if (!m_pPulses->GetNumber(k, 0, position) || !std::isfinite(position))
                continue;
            // The fraction is dropped and the offset is added to the whole sample, not to the old
            // position. Samples 1, 3, 2 at 56, 57, 58 put the vertex at about 57.17 with amplitude
            // 3.04.
            const long t = static_cast<long>(position);
            // Keeps both neighbours inside the signal: with 100 samples, t runs from 2 to 98 and t
            // + 1 reaches 99 at most.
            if (!(t > 1 && t < Length() - 1))
                continue;
            double offset = 0, value = 0;
            ParabolaVertex(Sample(t - 1), Sample(t), Sample(t + 1), offset, value);
            m_pPulses->SetNumber(k, 0, static_cast<double>(t) + offset);
            m_pPulses->SetNumber(k, 1, value);
        }
    }

    std::vector<double> m_signal;
    int m_rate = 0; // SR
    double m_dt = 0;
    bool m_bInterpolate = false;
    double m_peakShare = 0.1;
    double m_deviation = 0.1; // PD
    int m_maxCandidates = 10;
    std::vector<double> m_f0;
    // Parallel to m_f0: entry i of both belongs to row i of the F0 table.
    std::vector<long> m_positions; // sample of each frame
    CShellTable* m_pPulses = nullptr;
    CItemShare m_share;
};

} // namespace

std::unique_ptr<CSPAtom> MakePeriodsPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomUSERPERIODS>();
}

} // namespace qor
