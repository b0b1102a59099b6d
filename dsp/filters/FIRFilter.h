// A transversal filter with windowed-sinc band-pass taps. Owned by one user and run on one thread
// at a time; an empty filter copies its input.
#pragma once

#include <vector>

namespace qor {

class qorNumber;

class CFIRFilter {
public:
    // With free, drops the taps; without, clears the delay line. Both restart the count.
    void Reset(bool free);
    void Clear() { Reset(true); }

    // Edges as fractions of the rate: low 0 gives a low-pass, high 0.5 a high-pass. At least 5
    // taps, always an odd number; Hamming-windowed. False (and an empty filter) when low >= high
    // or when memory cannot hold the taps.
    bool DesignBandpass(double low, double high, int taps);

    // Filters n samples (dst may be src); returns the samples processed since the last reset.
    int FilterBlock(const double* src, double* dst, int n);

    // The taps as a vector; an empty filter leaves out alone.
    void GetCoefficients(qorNumber& out) const;

    int GetTapCount() const { return static_cast<int>(m_taps.size()); }

private:
    int m_processed = 0;
    std::vector<double> m_taps; // h[0..N-1]
    std::vector<double> m_delay; // oldest first, newest last
};

} // namespace qor
