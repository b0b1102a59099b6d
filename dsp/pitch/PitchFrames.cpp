/*
 * Finds the pitch candidates of signal frames by windowed autocorrelation. Init has to succeed
 * first: it stores the window and the window's own normalised autocorrelation, which the frames
 * then only read, so threads can share them. Analyse hands shares of the frames to AnalyseFrame,
 * which cuts out the samples, removes the local mean, windows, autocorrelates, picks peaks and
 * sets the local strengths.
 */
#include "dsp/pitch/PitchFrames.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "dsp/spectra/WindowShapes.h"
#include "platform/ParallelFor.h"

namespace qor {

bool CPitchFrameAnalysis::Init(int half)
{
    if (half < 1)
        return false;
    const int width = 2 * half;
    CFrameAutocorrelation correlation;
    if (!correlation.Init(width, half))
        return false;
    try {
        m_window.assign(static_cast<std::size_t>(width), 0.0);
        m_windowCorrelation.assign(static_cast<std::size_t>(half), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    MakeWindow(WINDOW_HANNING, false, m_window.data(), width, 0);
    std::copy(m_window.begin(), m_window.end(), correlation.Frame());
    const double* rw = correlation.Compute();
    for (int k = half; k-- > 0;)
        m_windowCorrelation[static_cast<std::size_t>(k)] = rw[k] / rw[0];
    // Set last: after a failed first Init m_half is still 0, and Analyse refuses to run.
    m_half = half;
    return true;
}

bool CPitchFrameAnalysis::Analyse(const SPitchFrameSetup& setup, const double* x, long n,
    std::span<const long> starts, std::vector<PitchFrame>& frames) const
{
    if (m_half < 1 || frames.size() < starts.size())
        return false;
    // Frames are independent until the path: each share has its own transform.
    std::atomic<bool> usable = true;
    ParallelFor(static_cast<int>(starts.size()), 256, [&](int begin, int end) {
        CFrameAutocorrelation correlation;
        if (!correlation.Init(2 * m_half, m_half)) {
            usable = false;
            return;
        }
        for (int i = begin; i < end; ++i)
            AnalyseFrame(setup, x, n, starts[static_cast<std::size_t>(i)], correlation,
                frames[static_cast<std::size_t>(i)]);
    });
    // On false, frames is only partly filled: a share without storage leaves its frames as they
    // were.
    return usable;
}

void CPitchFrameAnalysis::AnalyseFrame(const SPitchFrameSetup& s, const double* signal, long n, long start,
    CFrameAutocorrelation& correlation, PitchFrame& frame) const
{
    const int half = m_half;
    const int width = 2 * half;
    double* x = correlation.Frame();
    // Places from ... to - 1 hold signal, the rest zeros. With start -3, width 8 and n 100, from
    // is 3 and to is 8; a frame wholly outside the signal gets from equal to to and copies
    // nothing.
    const int from = static_cast<int>(std::clamp(-start, 0L, static_cast<long>(width)));
    const int to = static_cast<int>(std::clamp(n - start, static_cast<long>(from), static_cast<long>(width)));
    std::fill(x, x + from, 0.0);
    std::copy(signal + start + from, signal + start + to, x + from);
    std::fill(x + to, x + width, 0.0);
    // The zeros outside the signal take part in the local mean.
    const int meanFrom = std::max(half - s.meanReach, 0);
    const int meanTo = std::min(half + s.meanReach, width);
    double local = 0;
    for (int j = meanFrom; j < meanTo; ++j)
        local += x[j];
    local /= std::max(meanTo - meanFrom, 1);
    const double* w = m_window.data();
    for (int j = 0; j < width; ++j)
        x[j] = (x[j] - local) * w[j];
    const double localPeak = LargestMagnitude(x, std::max(s.peakFrom, 0), std::min(s.peakTo, width));
    const double intensity = std::min(localPeak / s.peak, 1.0);
    frame.clear();
    frame.push_back({});
    if (s.gateOnIntensity ? intensity > 0 : localPeak > 0) {
        double* r = correlation.Compute();
        const double r0 = r[0];
        // Only the lags read below are scaled.
        const int scaled = std::clamp(s.lastLag + 2, 0, half);
        if (s.normalising == EPitchNormalising::Twice)
            DivideTwice(r, r0 > 0 ? r0 : 1.0, m_windowCorrelation.data(), scaled);
        else if (r0 > 0)
            DivideByProducts(r, r0, m_windowCorrelation.data(), scaled);
        // The bounds keep k - 1 and k + 1 within the half lags Compute normalises. A strict rise
        // with an equal right neighbour allowed takes a flat top once, at its left end, and keeps
        // curvature above 0 for the divisions.
        for (int k = std::max(s.firstLag, 1); k <= std::min(s.lastLag, half - 2); ++k) {
            if (!(r[k] > s.voicing / 2 && r[k] > r[k - 1] && r[k] >= r[k + 1]))
                continue;
            // The parabola through the peak and its neighbours.
            const double slope = (r[k + 1] - r[k - 1]) / 2;
            // With r of 0.6, 0.8 and 0.7, slope is 0.05 and curvature 0.3: the vertex lies 0.167
            // lags to the right and strength is about 0.804.
            const double curvature = 2 * r[k] - r[k - 1] - r[k + 1];
            double strength = r[k] + slope * slope / (2 * curvature);
            if (strength > 1)
                strength = 1 / strength;
            OfferPitchCandidate(
                frame, s.slots, s.rate / (k + slope / curvature), strength, s.octaveCost, s.fmin);
        }
    }
    // Has to follow the last offer, as it overwrites the raw strengths. A frame that failed the
    // gate still gets its unvoiced slot filled in.
    SetLocalStrengths(frame, UnvoicedStrength(intensity, s.silence, s.voicing), s.octaveCost, s.fmax);
}

double RemoveMean(std::vector<double>& x)
{
    if (x.empty())
        return 0;
    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    // Measured on the centred values: 1, 2, 6 become -2, -1, 3 and give 3.
    double peak = 0;
    for (double& v : x) {
        v -= mean;
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

} // namespace qor
