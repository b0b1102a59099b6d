// The glottal pulses of every voiced stretch of an F0 track: the strongest extremum of one
// period around the stretch's middle is the first pulse; from it the analysis walks left and
// right, each step the lag of an autocorrelation peak within the period range the track
// expects, and climbs to the nearest magnitude maximum. Each pulse is (position, amplitude,
// marker) with marker 0 for a stretch's leftmost pulse, 2 for its rightmost, 3 for a lone pulse
// and 1 otherwise, in the order found (not sorted).
#pragma once

#include <span>
#include <vector>

namespace qor {

constexpr int kPulseFirst = 0;
constexpr int kPulseInner = 1;
constexpr int kPulseLast = 2;
constexpr int kPulseAlone = 3;

struct SPulse {
    double position = 0; // sample
    double amplitude = 0;
    int marker = kPulseInner;
};

struct SPulseSetup {
    int rate = 0; // samples per second
    double peakShare = 0.1; // the share of the largest magnitude that weighs the lag candidates
    double deviation = 0.1; // the allowed relative deviation of a period from the track's
    int maxCandidates = 10; // autocorrelation peaks kept per step
};

enum class EPulseResult {
    kDone,
    kNoNextPulse, // a walk found no lag to a next pulse; the pulses so far are kept
};

// Vertex of the parabola through (b - 1, d), (b, e), (b + 1, f): offset from b and value.
void ParabolaVertex(double d, double e, double f, double& offset, double& value);

// One analysis of a signal against an F0 track (a value in Hz per frame, at most 0 unvoiced,
// and the sample each frame lies at, ascending). Throws std::bad_alloc when short on storage.
class CPulseAnalysis {
public:
    CPulseAnalysis(std::span<const double> signal, std::span<const double> f0,
        std::span<const long> positions, const SPulseSetup& setup);

    // Appends the pulses of every voiced stretch to pulses.
    EPulseResult Run(std::vector<SPulse>& pulses);

private:
    struct SLagCandidate {
        int lag = 0;
        double value = 0;
    };

    long Length() const { return static_cast<long>(m_signal.size()); }
    double Sample(long i) const
    {
        return i >= 0 && i < Length() ? m_signal[static_cast<std::size_t>(i)] : 0.0;
    }
    double Magnitude(long i) const;
    double ExpectedF0(double x) const;
    long Climb(long n) const;
    void FindLagCandidates(long p, int direction, int minLag, int maxLag);
    int ChooseLag(long p, int direction);
    double WalkedAmplitude(long p) const { return Sample(p > 0 ? p - 1 : p); }

    std::span<const double> m_signal;
    std::span<const double> m_f0;
    std::span<const long> m_positions;
    SPulseSetup m_setup;
    double m_threshold = 0; // the peak threshold of the current run
    std::vector<double> m_segment;
    std::vector<double> m_correlation;
    std::vector<SLagCandidate> m_candidates;
};

} // namespace qor
