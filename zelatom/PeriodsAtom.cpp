// PERIODS  WaveItem, F0, PeriodTable, NSampWindow, DeltaT, Interpolate, GlobalPeakPercentage,
//          PeriodDeviation, MaxF0, MaxCorrCandidates, CorrSearchThreshold
//
// The glottal pulses of every voiced stretch of an F0 track: the strongest extremum of one
// period around the stretch's middle is the first pulse; from it the analysis walks left and
// right, each step the lag of an autocorrelation peak within the period range the track
// expects, and climbs to the nearest magnitude maximum. The pulses go into the pulse table as
// (position, amplitude, marker) with marker 0 for a stretch's leftmost pulse, 2 for its
// rightmost, 3 for a lone pulse and 1 otherwise, the table sorted by position.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[] = { L"WaveItem", L"F0", L"PeriodTable", L"NSampWindow", L"DeltaT",
    L"Interpolate", L"GlobalPeakPercentage", L"PeriodDeviation", L"MaxF0", L"MaxCorrCandidates",
    L"CorrSearchThreshold", nullptr };
constexpr const wchar_t* kOutputs[] = { nullptr };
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

constexpr int kMarkFirst = 0;
constexpr int kMarkInner = 1;
constexpr int kMarkLast = 2;
constexpr int kMarkAlone = 3;

struct SLagCandidate {
    int lag = 0;
    double value = 0;
};

// Vertex of the parabola through (b - 1, d), (b, e), (b + 1, f): offset from b and value.
void ParabolaVertex(double d, double e, double f, double& offset, double& value)
{
    const double g = (d + f) / 2 - e;
    offset = 0;
    value = e;
    if (g != 0) {
        const double slope = (f - d) / 2;
        offset = -slope / (2 * g);
        value = g * offset * offset + slope * offset + e;
    }
}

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
        if (!pulses || !pulses->AreNumericFields(0, 3))
            return FailAt(L"input PeriodTable does not exist or has a bad layout", kBredanSource, __LINE__);
        int window = 0, interpolate = 0;
        double maxF0 = 0;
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
        if (!GetInput(IN_CANDIDATES)->GetIntParam(m_maxCandidates, 10))
            m_maxCandidates = 10;
        double unused = 0;
        GetInput(IN_THRESHOLD)->GetNumberParam(unused, 0);
        if (!read) {
            if (m_signal.empty())
                return FailAt(L"unable to load waveform into table item", kBredanSource, __LINE__);
            return Fail(FormatW(
                L"input signal has %d rows while expecting %d", 0, static_cast<int>(m_signal.size())));
        }
        m_rate = static_cast<int>(rate);
        try {
            CShellTableLock lock(*f0);
            const int frames = f0->GetNumEntries();
            m_f0.assign(static_cast<std::size_t>(frames), 0.0);
            m_positions.assign(static_cast<std::size_t>(frames), 0);
            double t = 0;
            for (int i = 0; i < frames; ++i, t += m_dt) {
                double v = 0;
                f0->GetNumber(i, 0, v);
                m_f0[i] = std::isfinite(v) ? v : 0;
                m_positions[i] = static_cast<long>(t * m_rate + 0.5);
            }
            m_candidates.reserve(static_cast<std::size_t>(std::max(m_maxCandidates, 1)));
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
            CShellTableLock lock(*m_pPulses);
            failure = Analyse();
            if (!failure) {
                const int key = 0, descending = 0;
                m_pPulses->Sort(1, &key, &descending, false);
                if (m_bInterpolate)
                    Interpolate();
            }
        } catch (const std::bad_alloc&) {
            failure = "storage";
        }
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
    double Magnitude(long i) const { return std::fabs(Sample(i)); }

    // The F0 the track expects at sample x: linear between the two frames that enclose it, the
    // nearest frame's value outside the track.
    double ExpectedF0(double x) const
    {
        const std::size_t n = m_positions.size();
        if (n == 0)
            return 0;
        if (x <= m_positions.front())
            return m_f0.front();
        if (x >= m_positions.back())
            return m_f0.back();
        const auto above = std::upper_bound(m_positions.begin(), m_positions.end(), x,
            [](double v, long p) { return v < static_cast<double>(p); });
        const std::size_t k = static_cast<std::size_t>(above - m_positions.begin());
        const double p0 = static_cast<double>(m_positions[k - 1]), p1 = static_cast<double>(m_positions[k]);
        if (p1 <= p0)
            return m_f0[k];
        return m_f0[k - 1] + (m_f0[k] - m_f0[k - 1]) * (x - p0) / (p1 - p0);
    }

    // From sample n to the nearest sample of larger magnitude that its neighbours do not
    // exceed.
    long Climb(long n) const
    {
        const long last = Length() - 1;
        const long left = n == 0 ? n : n - 1;
        long b = Magnitude(left) > Magnitude(n + 1) ? left : n + 1;
        b = std::clamp(b, 0L, last);
        while (
            b >= 1 && b <= last - 1 && (Magnitude(b - 1) > Magnitude(b) || Magnitude(b + 1) > Magnitude(b))) {
            if (Magnitude(b - 1) > Magnitude(b))
                --b;
            if (b + 1 <= last && Magnitude(b + 1) > Magnitude(b))
                ++b;
        }
        return b;
    }

    // The autocorrelation peaks of the segment that starts at p and runs in direction over
    // maxLag samples, at lags from minLag + 1; (maxLag, 1) when none.
    void FindLagCandidates(long p, int direction, int minLag, int maxLag)
    {
        m_segment.resize(static_cast<std::size_t>(maxLag));
        for (int j = 0; j < maxLag; ++j)
            m_segment[j] = Sample(p + direction * static_cast<long>(j));
        const auto correlation = [&](int k) {
            double r = 0;
            for (int n = 0; n + k < maxLag; ++n)
                r += m_segment[n] * m_segment[n + k];
            return r;
        };
        const double r0 = correlation(0);
        const double scale = r0 > 0 ? 1 / r0 : 1;
        // Only the lags minLag ... maxLag - 1 are looked at.
        const int from = std::max(minLag, 0);
        m_correlation.assign(static_cast<std::size_t>(std::max(maxLag - from, 0)), 0.0);
        for (int k = from; k < maxLag; ++k)
            m_correlation[k - from] = correlation(k) * scale;
        const auto r = [&](int k) { return m_correlation[static_cast<std::size_t>(k - from)]; };
        m_candidates.clear();
        bool any = false;
        for (int a = std::max(minLag + 1, 1); a < maxLag - 1; ++a) {
            if (!(r(a) > r(a - 1) && r(a) > r(a + 1)))
                continue;
            any = true;
            const SLagCandidate c { a, r(a) + 1 };
            if (static_cast<int>(m_candidates.size()) < m_maxCandidates)
                m_candidates.push_back(c);
            else if (!m_candidates.empty())
                *std::min_element(m_candidates.begin(), m_candidates.end(),
                    [](const SLagCandidate& x, const SLagCandidate& y) { return x.value < y.value; })
                    = c;
        }
        if (!any)
            m_candidates.push_back({ maxLag, 1 });
    }

    // The lag to the next pulse from p in direction, checked against the track; 0 when none.
    int ChooseLag(long p, int direction)
    {
        const auto best = [&]() {
            return std::max_element(m_candidates.begin(), m_candidates.end(),
                [](const SLagCandidate& x, const SLagCandidate& y) { return x.value < y.value; });
        };
        if (m_candidates.empty())
            return 0;
        auto chosen = best();
        SLagCandidate choice = *chosen;
        if (m_candidates.size() > 1) {
            m_candidates.erase(chosen);
            for (int i = 0; i < m_maxCandidates && !m_candidates.empty(); ++i) {
                const auto next = best();
                if (choice.value * m_threshold > next->value)
                    break;
                const auto deviation = [&](const SLagCandidate& c) {
                    const double implied = static_cast<double>(m_rate) / (c.lag + 1);
                    return std::fabs(implied - ExpectedF0(static_cast<double>(p + direction * c.lag)))
                        / c.value;
                };
                if (deviation(*next) > deviation(choice))
                    break;
                choice = *next;
                m_candidates.erase(next);
            }
        }
        return choice.lag;
    }

    // Appends (position, amplitude, marker); its entry index, or -1 when storage ran out.
    int Append(double position, double amplitude, int marker)
    {
        int row = -1;
        if (!m_pPulses->AppendEntries(&row, 1) || !m_pPulses->SetNumber(row, 0, position)
            || !m_pPulses->SetNumber(row, 1, amplitude) || !m_pPulses->SetNumber(row, 2, marker))
            return -1;
        return row;
    }

    // The amplitude of a walked pulse: the sample before it (its own at sample 0).
    double WalkedAmplitude(long p) const { return Sample(p > 0 ? p - 1 : p); }

    // Every stretch; null, "s" (storage) or "g" (no next pulse).
    const char* Analyse()
    {
        const std::size_t frames = m_f0.size();
        if (frames == 0 || m_signal.empty())
            return nullptr;
        double peak = 0;
        for (double v : m_signal)
            peak = std::max(peak, std::fabs(v));
        m_threshold = m_peakShare * peak;
        const long first = m_positions.front();
        const long last = m_positions.back();
        const long n = Length();
        std::size_t cursor = 0; // the frame cursor of the first pulses
        std::size_t i = 0;
        while (i < frames) {
            while (i < frames && !(m_f0[i] > 0))
                ++i;
            if (i >= frames)
                break;
            const std::size_t s = i;
            while (i + 1 < frames && m_f0[i + 1] > 0)
                ++i;
            const std::size_t e = i;
            ++i;
            const double middle = (m_positions[s] + m_positions[e]) * 0.5 / m_rate;
            const double f0 = (m_f0[s] + m_f0[e]) / 2;
            // The first pulse: the strongest extremum of one period around the middle.
            const long from = std::max(0L, static_cast<long>(std::floor(m_rate * (middle - 0.5 / f0))));
            const long to = std::min(static_cast<long>(std::ceil(m_rate * (middle + 0.5 / f0))), n - 1);
            if (from > to)
                continue;
            long top = from, bottom = from;
            for (long k = from; k <= to; ++k) {
                if (Sample(k) > Sample(top))
                    top = k;
                if (Sample(k) < Sample(bottom))
                    bottom = k;
            }
            const long at = Sample(top) > std::fabs(Sample(bottom)) ? top : bottom;
            const auto inWindow = [&](long k) { return k >= from && k <= to ? Sample(k) : 0.0; };
            double offset = 0, unusedValue = 0;
            ParabolaVertex(inWindow(at - 1), Sample(at), inWindow(at + 1), offset, unusedValue);
            const double refined = static_cast<double>(at) + offset;
            const long q = std::clamp(static_cast<long>(refined + 0.5), 0L, n - 1);
            const double amplitude = Sample(std::clamp(static_cast<long>(refined), 0L, n - 1));
            bool advanced = false;
            while (m_positions[cursor] < q && cursor + 1 < frames) {
                ++cursor;
                advanced = true;
            }
            double fq = ExpectedF0(static_cast<double>(q));
            if (advanced && m_positions[cursor] != m_positions[cursor - 1])
                fq = m_f0[cursor - 1]
                    + (m_f0[cursor] - m_f0[cursor - 1]) * static_cast<double>(q - m_positions[cursor - 1])
                        / static_cast<double>(m_positions[cursor] - m_positions[cursor - 1]);
            // An unvoiced neighbour frame may pull the track to 0: the stretch's mean then
            // stands in, so that every lag range is finite.
            if (!(fq > 0) || !std::isfinite(fq))
                fq = f0;
            const long climbed = Climb(q);
            const int firstRow = Append(static_cast<double>(climbed), amplitude, kMarkInner);
            if (firstRow < 0)
                return "s";
            int leftmost = firstRow, rightmost = firstRow;
            long leftPosition = climbed, rightPosition = climbed;
            // Left walk.
            double f = fq;
            for (long p = climbed; p >= first;) {
                const int minLag = static_cast<int>(m_rate / (f * (1 + m_deviation)) + 0.5);
                const int maxLag
                    = static_cast<int>(std::min(m_rate / (f * (1 - m_deviation)) + 0.5, double(n)));
                FindLagCandidates(p, -1, minLag, maxLag);
                const int lag = ChooseLag(p, -1);
                if (lag <= 0)
                    return "g";
                const long next = Climb(p - lag);
                if (next >= p || next < m_positions[s])
                    break;
                f = static_cast<double>(m_rate) / static_cast<double>(p - next);
                p = next;
                const int row = Append(static_cast<double>(p), WalkedAmplitude(p), kMarkInner);
                if (row < 0)
                    return "s";
                if (p < leftPosition) {
                    leftPosition = p;
                    leftmost = row;
                }
            }
            // Right walk, from the first pulse before its climb.
            f = fq;
            for (long p = q; p < last;) {
                const int minLag = static_cast<int>((1 - m_deviation) * m_rate / f + 0.5);
                const int maxLag
                    = static_cast<int>(std::min((1 + m_deviation) * m_rate / f + 0.5, double(n)));
                FindLagCandidates(p, 1, minLag, maxLag);
                const int lag = ChooseLag(p, 1);
                if (lag <= 0)
                    return "g";
                const long next = Climb(p + lag);
                if (next <= p || next > m_positions[e])
                    break;
                f = static_cast<double>(m_rate) / static_cast<double>(next - p);
                p = next;
                if (p <= rightPosition && p >= leftPosition)
                    continue; // the first pulse again (before and after its climb)
                const int row = Append(static_cast<double>(p), WalkedAmplitude(p), kMarkInner);
                if (row < 0)
                    return "s";
                if (p > rightPosition) {
                    rightPosition = p;
                    rightmost = row;
                }
            }
            if (leftmost == rightmost)
                m_pPulses->SetNumber(leftmost, 2, kMarkAlone);
            else {
                m_pPulses->SetNumber(leftmost, 2, kMarkFirst);
                m_pPulses->SetNumber(rightmost, 2, kMarkLast);
            }
        }
        return nullptr;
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
            const long t = static_cast<long>(position);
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
    double m_threshold = 0; // the peak threshold of the current step
    std::vector<double> m_f0;
    std::vector<long> m_positions; // sample of each frame
    std::vector<double> m_segment;
    std::vector<double> m_correlation;
    std::vector<SLagCandidate> m_candidates;
    CShellTable* m_pPulses = nullptr;
    CItemShare m_share;
};

} // namespace

std::unique_ptr<CSPAtom> MakePeriodsPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomUSERPERIODS>();
}

} // namespace qor
