/*
 * Buffers pushed sample blocks as doubles and serves overlapping frames from them, at full rate or
 * from successively halved copies. Push appends to level 0 and passes just the newly added samples
 * down the levels, with m_fill counting the slots held on each. Frames are addressed by m_fetched
 * − m_discarded, which lets Discard shift the buffers without disturbing absolute positions. Init
 * and a soft Reset both end in Flush on an empty queue, which lays down the starting zeros; a
 * later Flush adds the final ones and closes the input.
 */
#include "dsp/multirate/WLQueue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "platform/Memory.h"

namespace qor {

bool CWLQueue::Init(
    std::uint32_t flags, int frameLen, int hop, int maxSize, int levels, double cutoff, double edge)
{
    Reset(true);
    const std::uint32_t mode = flags & CWLResampler::kModeMask;
    if (frameLen < 1)
        return Fail(WLERR_FRAME_LENGTH);
    if (hop < 1)
        return Fail(WLERR_HOP);
    if ((flags & kNoConditioning) && mode)
        return Fail(WLERR_CONDITIONING);
    // The pyramid is built from the raw input only: a conditioning mode with levels would
    // leave level 0 unwritten.
    if (levels >= 1 && mode)
        return Fail(WLERR_CONDITIONING);
    m_valuesPerSlot = 1;
    if (levels < 1) {
        m_levels = 0;
        m_frameLen = { frameLen };
        if (mode) {
            if (!m_resampler.Init(mode, &m_error)) {
                m_frameLen.clear();
                return false;
            }
            if (flags & (CWLResampler::kDoubleRate | CWLResampler::kAnalytic))
                m_valuesPerSlot = 2;
        }
    } else {
        if (!m_decimator.Design(levels, cutoff, edge, &m_error))
            return false;
        const int unit = 1 << levels;
        // The hop is rounded up to a multiple of 2^levels so that m_hop >> level is exact on every
        // level: with 3 levels a hop of 100 becomes 104, or 13 slots on the deepest. Callers
        // should read the effective value from Hop().
        hop = (hop + unit - 1) / unit * unit;
        m_frameLen = { frameLen };
        for (int k = 0; k < levels; ++k) {
            // Counts the outputs that a filter reaching kHalf samples to each side yields at every
            // second position lying wholly inside the frame: 1024 slots give (1024 − 50 + 1) / 2 =
            // 487.
            const int next = (m_frameLen.back() - 2 * CWLDecimator::kHalf + 1) / 2;
            if (next < 3) {
                m_frameLen.clear();
                m_decimator.Reset(true);
                return Fail(WLERR_FRAME_LENGTH);
            }
            m_frameLen.push_back(next);
        }
        m_levels = levels;
    }
    m_buf.assign(static_cast<std::size_t>(m_levels) + 1, {});
    m_fill.assign(static_cast<std::size_t>(m_levels) + 1, 0);
    m_hop = hop;
    m_flags = flags;
    m_maxSize = maxSize;
    m_state = STATE_READY;
    m_fetched = m_discarded = 0;
    // This lays down the starting zeros through Push, so the state, buffers, flags and hop must
    // already be set.
    if (!Flush()) {
        const int code = m_error;
        Reset(true);
        m_error = code;
        return false;
    }
    return true;
}

int CWLQueue::Padding(bool atStart) const
{
    if (!(m_flags & kCentred))
        return 0;
    // Half a frame of zeros centres the first frame near the first sample. The resampler's delay
    // is taken off at the start and added at the end, where it needs extra input to bring out the
    // last samples.
    int p = (m_frameLen[0] + 1) / 2;
    if (Mode())
        p += atStart ? -m_resampler.Delay() : m_resampler.Delay();
    if (p <= 0)
        return 0;
    // Push accepts whole blocks only; with 3 levels, 513 zeros become 520.
    const int unit = BlockUnit();
    return (p + unit - 1) / unit * unit;
}

bool CWLQueue::Flush()
{
    if (m_state != STATE_READY)
        return Fail(WLERR_STATE);
    // An empty level 0 means the start of the signal, anything else its end. Centred queues
    // already hold their starting zeros after Init, so flushing one without any pushed samples
    // still closes it.
    const bool hadData = m_fill[0] > 0;
    const int p = Padding(!hadData);
    if (p > 0) {
        bool ok = false;
        if (m_flags & kInputDouble) {
            const std::vector<double> zeros(static_cast<std::size_t>(p), 0.0);
            ok = Push(zeros.data(), p);
        } else {
            const std::vector<float> zeros(static_cast<std::size_t>(p), 0.0f);
            ok = Push(zeros.data(), p);
        }
        if (!ok)
            return false;
    }
    // The state changes after the zeros are in, because Push refuses a closed queue.
    if (hadData)
        m_state = STATE_CLOSED;
    else
        m_startPadding = std::max(p, 0);
    return true;
}

bool CWLQueue::EnsureCapacity(int n)
{
    const int unit = BlockUnit();
    // The minimum of 16384 slots avoids regrowing for small blocks. Rounding to the block unit
    // keeps size >> k exact on each level.
    int b = std::max(n, 16384);
    b = (b + unit - 1) / unit * unit;
    if (m_capacity >= b)
        return true;
    // The first block holds b slots; later growth doubles, keeping the contents.
    const int size = m_capacity == 0 ? b : 2 * b;
    // The pyramid's levels halve: together less than twice the first, asked for whole.
    if (!FitsInMemory(2 * static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(m_valuesPerSlot),
            sizeof(double)))
        return Fail(WLERR_STORAGE);
    try {
        for (int k = 0; k <= m_levels; ++k)
            m_buf[static_cast<std::size_t>(k)].resize(static_cast<std::size_t>(size >> k) * m_valuesPerSlot);
    } catch (const std::bad_alloc&) {
        return Fail(WLERR_STORAGE);
    }
    m_capacity = size;
    return true;
}

bool CWLQueue::Push(const void* block, int n)
{
    if (!block)
        return Flush();
    if (m_state != STATE_READY)
        return Fail(WLERR_STATE);
    // A block that is not a multiple of 2^levels is refused whole, and nothing of it is stored.
    if (n < 1 || n % BlockUnit() != 0)
        return Fail(WLERR_BLOCK);
    // Capacities double past the need: a need beyond a quarter of the int range cannot be had.
    if (n > INT_MAX / 4 - m_fill[0])
        return Fail(WLERR_STORAGE);
    if (!EnsureCapacity(m_fill[0] + n))
        return false;
    const double* src = static_cast<const double*>(block);
    if (!(m_flags & kInputDouble)) {
        m_work.resize(static_cast<std::size_t>(n));
        src = WLFloatToDouble(static_cast<const float*>(block), m_work.data(), n);
    }
    if (Mode()) {
        // The resampler fills one slot per input sample, so m_fill advances by n even when a slot
        // holds two values.
        double* dst = m_buf[0].data() + static_cast<std::size_t>(m_fill[0]) * m_valuesPerSlot;
        m_resampler.Process(src, n, dst);
        m_fill[0] += n;
    } else {
        std::copy(src, src + n, m_buf[0].data() + m_fill[0]);
        int added = n;
        m_fill[0] += n;
        for (int k = 0; k < m_levels; ++k) {
            const std::size_t ks = static_cast<std::size_t>(k);
            // Each level reads only the tail that the level above has just gained, and the count
            // returned by the decimator becomes the tail for the next one.
            const double* from = m_buf[ks].data() + (m_fill[ks] - added);
            double* to = m_buf[ks + 1].data() + m_fill[ks + 1];
            added = m_decimator.Process(k, from, added, to);
            m_fill[ks + 1] += added;
        }
    }
    // Consumed frames are dropped only once level 0 exceeds a positive m_maxSize; otherwise the
    // buffers keep everything until Discard is called directly.
    if (m_maxSize > 0 && m_maxSize < m_fill[0])
        Discard();
    return true;
}

bool CWLQueue::GetFrame(void* dst, int* len, int level)
{
    if (!IsReady())
        return Fail(WLERR_STATE);
    if (!dst)
        return Fail(WLERR_NO_BUFFER);
    if (level < 0 || level > m_levels)
        return Fail(WLERR_LEVEL);
    const std::size_t k = static_cast<std::size_t>(level);
    const int length = m_frameLen[k];
    if (len)
        *len = length;
    // The start is relative to what is still buffered: with 7 frames fetched, 4 discarded and a
    // hop of 104, level 2 starts at 3 · 26 = 78.
    const int start = (m_fetched - m_discarded) * (m_hop >> level);
    if (m_fill[k] < start + length)
        return Fail(WLERR_MORE_INPUT);
    const double* from = m_buf[k].data() + static_cast<std::size_t>(start) * m_valuesPerSlot;
    const int count = length * m_valuesPerSlot;
    if (m_flags & kOutputDouble)
        std::copy(from, from + count, static_cast<double*>(dst));
    else
        WLDoubleToFloat(from, static_cast<float*>(dst), count);
    return true;
}

int CWLQueue::FramesAvailable() const
{
    if (!IsReady())
        return -1;
    // End of the current frame on level 0. With a frame of 1024, a hop of 256, 1600 slots filled
    // and nothing fetched, (1600 − 1024) / 256 + 1 gives 3 frames.
    const int c = (m_fetched - m_discarded) * m_hop + m_frameLen[0];
    if (m_fill[0] < c)
        return 0;
    return (m_fill[0] - c) / m_hop + 1;
}

bool CWLQueue::NextFrame()
{
    if (!IsReady())
        return Fail(WLERR_STATE);
    // Advancing does not require a complete frame; GetFrame then reports WLERR_MORE_INPUT until
    // enough has been pushed.
    ++m_fetched;
    return true;
}

int CWLQueue::GetFrameLength(int level) const
{
    if (!IsReady() || level < 0 || level > m_levels)
        return -1;
    return m_frameLen[static_cast<std::size_t>(level)];
}

int CWLQueue::GetFramePosition(int level) const
{
    if (!IsReady() || level < 0 || level > m_levels)
        return -1;
    // Counts from the start of the padded signal, so discarding does not change it.
    return (m_hop >> level) * m_fetched;
}

bool CWLQueue::Plan(int total, int* feed, int* frames)
{
    if (!IsReady())
        return Fail(WLERR_STATE);
    if (total < 1)
        return Fail(WLERR_BLOCK);
    const int fed = total / BlockUnit() * BlockUnit();
    // For a centred, unconditioned frame of 1024 with a hop of 256, 1000 samples plus 512 zeros at
    // each end make 2024 slots, hence 4 frames. Nothing is pushed here.
    const long long padded = static_cast<long long>(Padding(true)) + fed + Padding(false);
    if (feed)
        *feed = fed;
    if (frames)
        *frames = padded < m_frameLen[0] ? 0 : static_cast<int>((padded - m_frameLen[0]) / m_hop) + 1;
    return true;
}

void CWLQueue::Discard()
{
    if (!IsReady() || m_discarded >= m_fetched)
        return;
    const std::size_t deepest = static_cast<std::size_t>(m_levels);
    // The number of frames to drop is decided on the deepest level, where a hop is smallest, and
    // then applied to all of them.
    const int h = m_hop >> m_levels;
    int j = 0;
    while (m_discarded + j < m_fetched && m_frameLen[deepest] + j * h < m_fill[deepest])
        ++j;
    if (j == 0)
        return;
    m_discarded += j;
    int s = j * h;
    // The shift doubles on the way up so that the levels stay aligned: two frames of 13 slots on
    // level 3 drop 26, 52, 104 and 208.
    for (int k = m_levels; k >= 0; --k, s *= 2) {
        const std::size_t ks = static_cast<std::size_t>(k);
        const int drop = std::min(s, m_fill[ks]);
        std::vector<double>& buf = m_buf[ks];
        const std::size_t vps = static_cast<std::size_t>(m_valuesPerSlot);
        m_fill[ks] -= drop;
        // The blocks keep their size: growing them again for the next block would cost more
        // than the space they hold.
        std::move(buf.begin() + static_cast<std::ptrdiff_t>(drop * vps),
            buf.begin() + static_cast<std::ptrdiff_t>((drop + m_fill[ks]) * vps), buf.begin());
    }
}

void CWLQueue::Reset(bool full)
{
    m_decimator.Reset(false);
    if (full) {
        m_resampler.Free();
        m_frameLen.clear();
        m_fill.clear();
        m_buf.clear();
        m_work.clear();
        m_levels = 0;
        m_flags = 0;
        m_maxSize = -1;
        m_hop = -1;
        m_capacity = 0;
        m_fetched = m_discarded = 0;
        m_valuesPerSlot = 1;
        m_state = STATE_NEW;
        m_startPadding = 0;
        return;
    }
    if (!IsReady())
        return;
    // A soft reset starts the same analysis over: the conditioner keeps its design and
    // only its delay lines are cleared.
    m_resampler.Restart();
    for (std::vector<double>& buf : m_buf)
        buf.clear();
    std::fill(m_fill.begin(), m_fill.end(), 0);
    // With no capacity recorded, the next Push sizes the cleared buffers again.
    m_capacity = 0;
    m_fetched = m_discarded = 0;
    m_state = STATE_READY;
    Flush();
}

} // namespace qor
