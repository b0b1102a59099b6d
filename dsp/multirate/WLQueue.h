// CWLQueue: turns blocks of samples of any size into overlapping analysis frames of fixed
// length and hop; optionally conditions the input (twice the rate, half the band, the
// analytic signal), builds an octave pyramid of half-band-decimated copies, pads the signal
// at both ends for centred frames, and drops what has been consumed.
//
// Calling order: Init, Push until FramesAvailable() >= 1, GetFrame at the wanted levels,
// NextFrame; at the end of the input Flush, then the remaining frames; Reset to start over.
// Failures give false (or -1) and leave their code (EWLError) in GetError().
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/multirate/WLFilters.h"

namespace qor {

class CWLQueue {
public:
    // Option bits.
    static constexpr std::uint32_t kInputDouble = 0x1;
    static constexpr std::uint32_t kOutputDouble = 0x2;
    static constexpr std::uint32_t kCentred = 0x4;
    static constexpr std::uint32_t kNoConditioning = 0x8;

    enum EState : int { STATE_NEW = -42, STATE_READY = 17, STATE_CLOSED = -512 };

    CWLQueue() { Reset(true); }
    CWLQueue(const CWLQueue&) = delete;
    CWLQueue& operator=(const CWLQueue&) = delete;

    bool Init(
        std::uint32_t flags, int frameLen, int hop, int maxSize, int levels, double cutoff, double edge);
    // A null block means Flush.
    bool Push(const void* block, int n);
    // Pads the end of the signal and closes the input.
    bool Flush();
    bool EnsureCapacity(int n);
    // Copies the current frame of a level into dst; *len is its length in slots.
    bool GetFrame(void* dst, int* len, int level);
    int FramesAvailable() const;
    bool NextFrame();
    int GetFrameLength(int level) const;
    int GetFramePosition(int level) const;
    std::uint32_t HasFlag(std::uint32_t bits) const { return m_flags & bits; }
    bool IsReady() const { return m_state == STATE_READY || m_state == STATE_CLOSED; }
    // How many samples of total to feed, and how many frames that yields.
    bool Plan(int total, int* feed, int* frames);
    void Discard();
    void Reset(bool full);
    int GetError() const { return m_error; }

    int Levels() const { return m_levels; }
    int Hop() const { return m_hop; }
    int ValuesPerSlot() const { return m_valuesPerSlot; }
    int Fill(int level) const { return m_fill[static_cast<std::size_t>(level)]; }
    // The zeros put before the signal (centred frames), in level-0 slots.
    int StartPadding() const { return m_startPadding; }
    // The level-0 slot (counted from the start of the padded signal) that sample j of a
    // level's buffer, counted from the first sample ever stored there, stands for: the
    // decimator's output j is centred on its input 2j + 25.
    static double LevelToBase(int level, double j)
    {
        for (int k = level; k > 0; --k)
            j = 2 * j + CWLDecimator::kHalf;
        return j;
    }

private:
    bool Fail(int code)
    {
        m_error = code;
        return false;
    }
    std::uint32_t Mode() const { return m_flags & CWLResampler::kModeMask; }
    // The zeros padded at the start (atStart) or at the end, rounded up to whole blocks.
    int Padding(bool atStart) const;
    int BlockUnit() const { return 1 << m_levels; }

    std::uint32_t m_flags = 0;
    std::vector<int> m_frameLen;
    std::vector<int> m_fill;
    int m_hop = -1;
    int m_capacity = 0;
    int m_fetched = 0;
    int m_discarded = 0;
    int m_maxSize = -1;
    int m_levels = 0;
    int m_valuesPerSlot = 1;
    std::vector<std::vector<double>> m_buf;
    int m_error = WLERR_NONE;
    CWLDecimator m_decimator;
    CWLResampler m_resampler;
    int m_state = STATE_NEW;
    int m_startPadding = 0;
    std::vector<double> m_work; // the widened or conditioned block
};

} // namespace qor
