// Pitch candidates of autocorrelation frames and the best path through them, shared by the
// "F0AC" built-in and the F0AC atom. A frame holds its used slots: slot 0 is the unvoiced
// candidate (frequency 0), slots 1 ... are voiced candidates with a frequency in Hz and a
// strength. Pure functions on caller data; any thread.
#pragma once

#include <memory>
#include <vector>

namespace qor {

struct SPitchSlot {
    double frequency = 0;
    double strength = 0;
    double rank = 0; // strength - octaveCost * log2(fmin / frequency) while candidates are offered
};

// The slots of one frame, unvoiced slot first.
using PitchFrame = std::vector<SPitchSlot>;

// Offers the candidate (frequency, strength) to a frame of at most maxSlots slots: it takes the
// next slot while one is free; otherwise it replaces the used voiced slot with the smallest
// strength - octaveCost * log2(fmin / frequency) (the first of equal ones) when its own value
// of that expression is larger.
void OfferPitchCandidate(
    PitchFrame& frame, int maxSlots, double frequency, double strength, double octaveCost, double fmin);

// Turns the raw strengths of the frame's slots into local strengths: a slot with a frequency
// in (0, fmax] gets strength - octaveCost * log2(fmax / frequency), every other slot gets the
// unvoiced strength.
void SetLocalStrengths(PitchFrame& frame, double unvoicedStrength, double octaveCost, double fmax);

// The unvoiced strength of a frame of relative intensity (0 ... 1).
double UnvoicedStrength(double intensity, double silence, double voicing);

struct SPitchPathCosts {
    double fmax = 0; // slots above it count as unvoiced
    double octaveJump = 0;
    double voicedUnvoiced = 0;
};

// The best path through the frames (local strengths set): one frequency per frame, 0 where the
// path takes an unvoiced slot (the unvoiced slot itself or a slot above fmax). Empty for no
// frames.
std::vector<double> BestPitchPath(const std::vector<PitchFrame>& frames, const SPitchPathCosts& costs);

// Elementwise, exactly as the loops they replace (each quotient rounded once, as in a scalar
// loop), on the processor's vector units: r[k] := r[k] / (scale * by[k]) and r[k] := r[k] /
// scale / by[k] for k below n.
void DivideByProducts(double* r, double scale, const double* by, int n);
void DivideTwice(double* r, double scale, const double* by, int n);
// The largest |x[j]| for j in [from, to) (0 for none); the same value as a loop in order.
double LargestMagnitude(const double* x, int from, int to);

// Linear autocorrelation r(k) = sum x(t) x(t + k), k below lags, of frames of up to width
// samples, through a real FFT long enough that none of those lags wraps (the process's cached
// plans, planned by estimate: measuring them would take longer than a track of minutes spends
// in them). Made in preparation, it allocates nothing per frame; one thread at a time.
class CFrameAutocorrelation {
public:
    CFrameAutocorrelation();
    ~CFrameAutocorrelation();
    CFrameAutocorrelation(const CFrameAutocorrelation&) = delete;
    CFrameAutocorrelation& operator=(const CFrameAutocorrelation&) = delete;

    // false when storage runs out, width is below 2 or lags is not in 1 ... width.
    bool Init(int width, int lags);
    // The width places of the next frame, all 0 after Init; Compute leaves them as they are.
    double* Frame() { return m_frame.get(); }
    // r(0 ... lags - 1) of the frame (valid until the next Compute).
    double* Compute();

private:
    struct SBuffers;
    std::unique_ptr<SBuffers> m_buffers;
    std::unique_ptr<double, void (*)(void*)> m_frame { nullptr, nullptr };
    int m_length = 0;
    int m_lags = 0;
};

} // namespace qor
