// CBlockDecimator: the outputs of a decimating CIIRFilter (every factor-th output of its
// recursion, from cleared histories) computed a block of factor inputs at a time. The filter's
// recursion is linear, so the outputs of the last na steps after a block follow from those
// before it and the block's inputs through fixed coefficients: one small matrix product per
// delivered output replaces factor steps of the recursion. The outputs equal those of
// CIIRFilter::FilterDoubles(..., true) within rounding, not to the bit: the block coefficients
// come from the recursion run in long double, so the two differ by the direct form's own
// rounding (about 1e-12 of the signal's level for order 3, more for higher orders and factors). Made from the filter once; one thread at a time.
#pragma once

#include <vector>

namespace qor {

class CIIRFilter;

class CBlockDecimator {
public:
    // False (and an unusable object) when the filter does not decimate (factor below 2), has
    // no denominator or its orders exceed 16. Frames of up to frameLength inputs are then
    // decimated without allocating.
    bool Init(const CIIRFilter& filter, int frameLength);
    bool IsUsable() const { return m_factor > 1; }
    int GetFactor() const { return m_factor; }

    // The n / factor outputs of a frame of n inputs, from cleared histories, into dst; returns
    // their count.
    int Decimate(const double* src, double* dst, int n);

private:
    int m_factor = 0; // K
    int m_na = 0; // outputs carried from block to block
    int m_nb = 0; // inputs before a block that still reach its outputs
    int m_span = 0; // K + nb inputs per block
    std::vector<double> m_carry; // na x na: next state from the state
    std::vector<double> m_feed; // span x na: next state from the block's inputs, input-major
    std::vector<double> m_feed4; // order 3: span x 4, the fourth 0
    std::vector<double> m_carry4; // order 3: the carry's columns, 3 x 4, the fourth 0
    std::vector<double> m_padded; // nb zeros, then the frame
};

} // namespace qor
