#include "dsp/lpc/FormantTracks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qor {

bool FormantCandidatesNear(const SFormantCell& a, const SFormantCell& b, double offset, double& distance)
{
    const double df = a.frequency - b.frequency, dv = a.value - b.value;
    distance = std::sqrt(df * df + dv * dv);
    return distance / (a.frequency + b.frequency + 2 * offset) < 0.1;
}

namespace {

class CFormantGrid {
public:
    CFormantGrid(std::span<SFormantCell> grid, int slots, const SFormantLinking& linking)
        : m_grid(grid)
        , m_slots(slots)
        , m_frames(slots > 0 ? static_cast<int>(grid.size() / static_cast<std::size_t>(slots)) : 0)
        , m_linking(linking)
    {
    }

    std::vector<SFormantTrack> Link()
    {
        std::vector<SFormantTrack> kept;
        int f0 = 0;
        while (f0 < m_frames - 1) {
            int c = -1, k = -1;
            double best = 0;
            for (int i = 0; i < m_slots; ++i) {
                if (Cell(f0, i).link != kFormantFree)
                    continue;
                for (int j = 0; j < m_slots; ++j) {
                    double d = 0;
                    if (Cell(f0 + 1, j).link == kFormantFree && Near(Cell(f0, i), Cell(f0 + 1, j), d)
                        && (c < 0 || d < best)) {
                        c = i;
                        k = j;
                        best = d;
                    }
                }
            }
            if (c < 0) {
                ++f0;
                continue;
            }
            Cell(f0, c).link = k;
            Cell(f0 + 1, k).link = kFormantTrackEnd;
            int length = 2, current = k;
            for (int f = f0 + 1; f < m_frames - 1; ++f) {
                const int next = Extension(f, current);
                if (next < 0)
                    break;
                Cell(f, current).link = next;
                Cell(f + 1, next).link = kFormantTrackEnd;
                ++length;
                current = next;
            }
            if (length >= m_linking.minLength)
                kept.push_back(Collect(f0, c, length));
        }
        return kept;
    }

private:
    SFormantCell& Cell(int f, int s) { return m_grid[static_cast<std::size_t>(f) * m_slots + s]; }

    bool Near(const SFormantCell& a, const SFormantCell& b, double& distance) const
    {
        return FormantCandidatesNear(a, b, m_linking.offset, distance);
    }

    // Whether a free candidate of frame f lies nearer to the candidate than distance.
    bool Claimed(int f, const SFormantCell& candidate, double distance)
    {
        for (int j = 0; j < m_slots; ++j) {
            double d = 0;
            if (Cell(f, j).link == kFormantFree && Near(Cell(f, j), candidate, d) && d < distance)
                return true;
        }
        return false;
    }

    // The free slot of frame f + 1 that continues the current slot of frame f, or -1. The
    // current cell is already used, so it never claims a candidate.
    int Extension(int f, int current)
    {
        const SFormantCell& from = Cell(f, current);
        const bool skipClaimed = m_linking.extension == EFormantExtension::NearestUnclaimed;
        int chosen = -1;
        double best = 0;
        for (int i = 0; i < m_slots; ++i) {
            const SFormantCell& next = Cell(f + 1, i);
            double d = 0;
            if (next.link != kFormantFree || !Near(from, next, d) || !(chosen < 0 || d < best))
                continue;
            if (skipClaimed && Claimed(f, next, d))
                continue;
            chosen = i;
            best = d;
        }
        if (!skipClaimed && chosen >= 0 && Claimed(f, Cell(f + 1, chosen), best))
            return -1;
        return chosen;
    }

    SFormantTrack Collect(int start, int slot, int length)
    {
        SFormantTrack track;
        track.start = start;
        track.frequencies.reserve(static_cast<std::size_t>(length));
        track.values.reserve(static_cast<std::size_t>(length));
        for (int f = start; f < start + length; ++f) {
            const SFormantCell& cell = Cell(f, slot);
            track.frequencies.push_back(cell.frequency);
            track.values.push_back(cell.value);
            slot = cell.link;
        }
        return track;
    }

    std::span<SFormantCell> m_grid;
    int m_slots, m_frames;
    SFormantLinking m_linking;
};

// Frequency of a track at frame f, 0 outside it.
double FrequencyAt(const SFormantTrack& t, int f)
{
    const int i = f - t.start;
    return i >= 0 && i < t.Length() ? t.frequencies[static_cast<std::size_t>(i)] : 0;
}

double FirstFrequency(const SFormantTrack& t)
{
    return t.frequencies.empty() ? 0 : t.frequencies[0];
}

// The tracks lying directly below each track. Within each direction the scan ends at the first
// comparison with a value <= 0 (candidates are positive, so only an empty track ends it).
// Tracks come in order of their first frame: looking back, only the earlier tracks still
// running at a track's start are compared (a track that has ended stays ended for every later
// one), and looking ahead the scan stops at the first track that starts after this one ends.
std::vector<std::vector<int>> TracksBelow(std::span<const SFormantTrack> tracks)
{
    const int n = static_cast<int>(tracks.size());
    std::vector<std::vector<int>> below(static_cast<std::size_t>(n));
    std::vector<int> running; // earlier tracks not yet ended, in order
    for (int t = 0; t < n; ++t) {
        const SFormantTrack& tr = tracks[t];
        const double first = FirstFrequency(tr);
        std::erase_if(running, [&](int e) { return tracks[e].start + tracks[e].Length() <= tr.start; });
        for (auto e = running.rbegin(); e != running.rend(); ++e) {
            const double v = FrequencyAt(tracks[*e], tr.start);
            if (!(first > 0) || !(v > 0))
                break;
            if (first > v)
                below[t].push_back(*e);
        }
        for (int q = t + 1; q < n; ++q) {
            const SFormantTrack& other = tracks[q];
            if (other.start >= tr.start + tr.Length())
                break;
            if (other.start < tr.start)
                continue;
            const double v = FrequencyAt(tr, other.start);
            const double otherFirst = FirstFrequency(other);
            if (!(otherFirst > 0) || !(v > 0))
                break;
            if (otherFirst < v)
                below[t].push_back(q);
        }
        running.push_back(t);
    }
    return below;
}

// Longest chains over the "lies below" relation. A track from which no ring is reachable has
// one longest chain whatever came before it, so it is computed once; the tracks that reach a
// ring (rare: only crossing tracks make one) are searched path by path.
class CFormantChains {
public:
    explicit CFormantChains(std::vector<std::vector<int>> below)
        : m_below(std::move(below))
        , m_state(m_below.size(), kUnvisited)
        , m_depth(m_below.size(), 0)
        , m_onPath(m_below.size(), 0)
    {
    }

    // The longest chain from t; -1 when a ring is reachable from t.
    int Acyclic(int t)
    {
        if (m_state[t] == kDone)
            return m_depth[t];
        if (m_state[t] == kRing || m_state[t] == kOpen)
            return -1;
        m_state[t] = kOpen;
        int best = 0;
        bool ring = false;
        for (int b : m_below[t]) {
            const int d = Acyclic(b);
            if (d < 0)
                ring = true;
            else
                best = std::max(best, d + 1);
        }
        m_state[t] = ring ? kRing : kDone;
        m_depth[t] = best;
        return ring ? -1 : best;
    }

    // The longest chain from t that holds each track once. The search is exponential in the
    // size of a ring, so it ends after a fixed number of steps over all tracks; a track whose
    // search is cut short gets the longest chain found until then.
    int Simple(int t)
    {
        if (Acyclic(t) >= 0)
            return m_depth[t];
        if (m_searchSteps == 0)
            return 0;
        --m_searchSteps;
        m_onPath[t] = 1;
        int best = 0;
        for (int b : m_below[t])
            if (!m_onPath[b])
                best = std::max(best, 1 + Simple(b));
        m_onPath[t] = 0;
        return best;
    }

private:
    enum : char { kUnvisited, kOpen, kDone, kRing };
    std::vector<std::vector<int>> m_below;
    std::vector<char> m_state;
    std::vector<int> m_depth;
    std::vector<char> m_onPath;
    long m_searchSteps = 1'000'000;
};

} // namespace

std::vector<SFormantTrack> LinkFormantTracks(
    std::span<SFormantCell> grid, int slots, const SFormantLinking& linking)
{
    return CFormantGrid(grid, slots, linking).Link();
}

void NumberFormantTracks(std::span<SFormantTrack> tracks, int limit)
{
    CFormantChains chains(TracksBelow(tracks));
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const int depth = chains.Acyclic(static_cast<int>(t));
        if (limit > 0)
            tracks[t].index = depth < 0 ? limit : std::min(depth, limit);
        else
            tracks[t].index = depth < 0 ? chains.Simple(static_cast<int>(t)) : depth;
    }
}

} // namespace qor
