// CBlockDecimator: the outputs of a decimating CIIRFilter (every factor-th output of its
// recursion, from cleared histories) computed a block of factor inputs at a time. The filter's
// recursion is linear, so the outputs of the last na steps after a block follow from those
// before it and the block's inputs through fixed coefficients: one small matrix product per
// delivered output replaces factor steps of the recursion. The outputs equal those of
// CIIRFilter::FilterDoubles(..., true) within rounding, not to the bit: the block coefficients
// come from the recursion run in long double, so the two differ by the direct form's own
// rounding (about 1e-12 of the signal's level for order 3, more for higher orders and
// factors). Order 3 (the decimators' own) splits a frame into stretches of blocks that run
// side by side from cleared states, each then corrected by what the true state before it
// contributes (its decaying free response), so that the recursions do not wait on each other;
// there the state is that of the transposed direct form, so that a block reads only its own
// inputs. Made from the filter once; one thread at a time.
#pragma once

#include <vector>

namespace qor {

class CIIRFilter;

class CBlockDecimator {
public:
    // Order 3 runs this many stretches of blocks side by side when each has kMinChain blocks.
    static constexpr int kChains = 4;
    static constexpr int kMinChain = 4;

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
    // Order 3 in kChains stretches of m_chainLength blocks from cleared states, then each
    // stretch's outputs corrected by what the true state before it adds.
    int DecimateInStretches(const double* x, double* dst, int count);
    // The stretches' tables, for frames of frameLength inputs (none for other orders or
    // frames of fewer than kChains * kMinChain blocks).
    void InitStretches(const CIIRFilter& filter, int frameLength);

    int m_factor = 0; // K
    int m_na = 0; // outputs carried from block to block
    int m_nb = 0; // inputs before a block that still reach its outputs
    int m_span = 0; // K + nb inputs per block
    std::vector<double> m_carry; // na x na: next state from the state
    std::vector<double> m_feed; // span x na: next state from the block's inputs, input-major
    std::vector<double> m_feed4; // order 3: span x 4, the fourth 0
    std::vector<double> m_carry4; // order 3: the carry's columns, 3 x 4, the fourth 0
    std::vector<double> m_padded; // nb zeros, then the frame; for stretches that reach past
                                  // the frame's blocks, the frame, then zeros
    int m_chainLength = 0; // blocks per stretch, 0: no stretches
    std::vector<double> m_chainFeed; // K x 4: a block's state and last output from each input
    std::vector<double> m_chainCarry; // 3 x 4: the same from each value of the state before it
    std::vector<double> m_reach; // 3 x len: the output row of the chain carry times its j-th
                                 // power, column-major
    std::vector<double> m_stretchCarry; // 3 x 3: the chain carry's state part to the power len
    std::vector<double> m_chainOut; // kChains x len outputs from cleared states
};

} // namespace qor
