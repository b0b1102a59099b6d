// The frame analysis of autocorrelation pitch tracking, shared by the "F0AC" built-in and the
// F0AC atom: each frame of 2 half samples has its local mean taken off, is Hanning-windowed and
// autocorrelated, the autocorrelation is corrected by the window's own, and its peaks become
// the frame's pitch candidates with local strengths (see PitchPath.h). The two callers place
// their frames and bound their lags differently; those choices are the setup's.
#pragma once

#include <span>
#include <vector>

#include "dsp/pitch/PitchPath.h"

namespace qor {

// How the frame's autocorrelation r(k) is scaled by r(0) and the window's correlation w(k).
enum class EPitchNormalising {
    ByProduct, // r(k) / (r(0) w(k)); left as it is when r(0) is not above 0
    Twice, // r(k) / r(0) / w(k), with 1 for r(0) when it is not above 0
};

struct SPitchFrameSetup {
    double rate = 0; // samples per second
    double fmin = 0;
    double fmax = 0; // local strengths count voiced slots up to it
    int slots = 1; // the most slots of a frame, the unvoiced one included
    double silence = 0;
    double voicing = 0;
    double octaveCost = 0;
    double peak = 0; // the largest magnitude of the whole signal: intensities are relative to it
    int meanReach = 0; // the local mean covers frame places half - reach ... half + reach - 1
    int peakFrom = 0; // the local peak is looked for in frame places peakFrom ... peakTo - 1
    int peakTo = 0;
    int firstLag = 1; // peaks are looked for at lags firstLag ... lastLag
    int lastLag = 0;
    EPitchNormalising normalising = EPitchNormalising::ByProduct;
    // Candidates are looked for when the relative intensity is above 0 (true) or when the local
    // peak is (false): they differ only when the quotient underflows.
    bool gateOnIntensity = true;
};

class CPitchFrameAnalysis {
public:
    // Makes the window of 2 half samples and its normalised autocorrelation; false when storage
    // runs out or half is below 1.
    bool Init(int half);
    int Half() const { return m_half; }

    // Analyses frame i of the signal x (n samples, mean already taken off) starting at sample
    // starts[i] (samples outside the signal count as 0) into frames[i], which is cleared first;
    // shares of the frames run on their own threads. false when storage runs out.
    bool Analyse(const SPitchFrameSetup& setup, const double* x, long n, std::span<const long> starts,
        std::vector<PitchFrame>& frames) const;

private:
    void AnalyseFrame(const SPitchFrameSetup& setup, const double* x, long n, long start,
        CFrameAutocorrelation& correlation, PitchFrame& frame) const;

    int m_half = 0;
    std::vector<double> m_window;
    std::vector<double> m_windowCorrelation; // half values, 1 first
};

// Takes the mean of x off x; returns the largest magnitude left (0 for no values).
double RemoveMean(std::vector<double>& x);

} // namespace qor
