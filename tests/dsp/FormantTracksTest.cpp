// Formant tracks: the two extension rules (the built-in's and the atom's) on a grid worked by
// hand, and the numbering of tracks that cross so that the "lies below" relation forms a ring.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/lpc/FormantTracks.h"

namespace qor {
namespace {

// frames x slots grid from rows of increasing candidates (0: none).
std::vector<SFormantCell> Grid(const std::vector<std::vector<double>>& rows)
{
    std::vector<SFormantCell> grid;
    for (const std::vector<double>& row : rows)
        for (double f : row)
            grid.push_back(f > 0 ? SFormantCell { f, 0, kFormantFree } : SFormantCell {});
    return grid;
}

SFormantTrack Track(int start, std::vector<double> frequencies)
{
    SFormantTrack t;
    t.start = start;
    t.values.assign(frequencies.size(), 0);
    t.frequencies = std::move(frequencies);
    return t;
}

// Frame 2's 1110 is nearest to the track's 1010 (distance 100) but nearer still to the free
// 1190 of frame 1 (80); 900 is farther (110) and claimed by nobody.
const std::vector<std::vector<double>> kClaimedGrid = { { 1000, 1200 }, { 1010, 1190 }, { 900, 1110 } };

TEST(FormantTracks, NearestUnclaimedSkipsTheClaimedCandidate)
{
    std::vector<SFormantCell> grid = Grid(kClaimedGrid);
    std::vector<SFormantTrack> tracks
        = LinkFormantTracks(grid, 2, { 1, 3, EFormantExtension::NearestUnclaimed });
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].start, 0);
    EXPECT_EQ(tracks[0].frequencies, (std::vector<double> { 1000, 1010, 900 }));
    EXPECT_EQ(tracks[1].start, 0);
    EXPECT_EQ(tracks[1].frequencies, (std::vector<double> { 1200, 1190, 1110 }));
    NumberFormantTracks(tracks, 0);
    EXPECT_EQ(tracks[0].index, 0);
    EXPECT_EQ(tracks[1].index, 1);
}

TEST(FormantTracks, NearestOrEndStopsAtTheClaimedCandidate)
{
    std::vector<SFormantCell> grid = Grid(kClaimedGrid);
    std::vector<SFormantTrack> tracks = LinkFormantTracks(grid, 2, { 1, 3, EFormantExtension::NearestOrEnd });
    // The first track ends after two frames and is dropped; its cells stay used.
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].frequencies, (std::vector<double> { 1200, 1190, 1110 }));
    EXPECT_EQ(grid[0].link, 0);
    EXPECT_EQ(grid[2].link, kFormantTrackEnd);
    EXPECT_EQ(grid[4].link, kFormantFree);
    NumberFormantTracks(tracks, 2);
    EXPECT_EQ(tracks[0].index, 0);
}

TEST(FormantTracks, CompanionValuesCountInTheDistance)
{
    // 1000 -> 1030 is nearer in frequency (30) than 1000 -> 960 (40), but the companion value
    // 30 makes it sqrt(30^2 + 30^2) = 42.4.
    std::vector<SFormantCell> grid = { { 1000, 0, kFormantFree }, {}, { 1030, 30, kFormantFree },
        { 960, 0, kFormantFree }, { 1000, 0, kFormantFree }, {} };
    std::vector<SFormantTrack> tracks = LinkFormantTracks(grid, 2, { 1, 3, EFormantExtension::NearestOrEnd });
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].frequencies, (std::vector<double> { 1000, 960, 1000 }));
}

struct SNumberingCase {
    const char* name;
    int limit;
    std::vector<int> expected;
};

TEST(FormantTracks, NumberingOfStackedTracks)
{
    // Three steady tracks: each lies below the next.
    std::vector<SFormantTrack> tracks
        = { Track(0, { 500, 500, 500 }), Track(0, { 1500, 1500, 1500 }), Track(0, { 2500, 2500, 2500 }) };
    NumberFormantTracks(tracks, 0);
    EXPECT_EQ(tracks[0].index, 0);
    EXPECT_EQ(tracks[1].index, 1);
    EXPECT_EQ(tracks[2].index, 2);
}

TEST(FormantTracks, NumberingLooksPastTracksThatHaveEnded)
{
    // T0 (500 Hz, frames 0-9) runs under everything; T1 (1500 Hz, frames 0-1) has ended when
    // T2 (1500 Hz, frames 3-5) starts, and T2 still lies above T0 there; T3 (300 Hz, from
    // frame 4) starts below T0 and T2 but after T1 has ended, so it lies below neither T1 nor
    // anything through T1. Below: T0 {T3}, T1 {T0}, T2 {T0, T3}, T3 {}.
    std::vector<SFormantTrack> tracks = { Track(0, std::vector<double>(10, 500)), Track(0, { 1500, 1500 }),
        Track(3, { 1500, 1500, 1500 }), Track(4, { 300, 300, 300 }) };
    NumberFormantTracks(tracks, 0);
    std::vector<int> index;
    for (const SFormantTrack& t : tracks)
        index.push_back(t.index);
    EXPECT_EQ(index, (std::vector<int> { 1, 2, 2, 0 }));
}

TEST(FormantTracks, NumberingOfCrossingTracks)
{
    // Frame 1: T1 (900) starts below T0 (1000). Frame 2: T2 (850) starts below T1 (900) but
    // above T0 (800). Frame 3: T3 (780) starts below all three. The relation: 0 > 1 > 2 > 0,
    // and each of them > 3. Chains of distinct tracks: 0 1 2 3, 1 2 0 3, 2 0 1 3 (3 steps
    // each); a chain that may pass a track again goes round the ring up to the limit.
    const SNumberingCase cases[] = {
        { "distinct tracks", 0, { 3, 3, 3, 0 } },
        { "limit 4", 4, { 4, 4, 4, 0 } },
        { "limit 2", 2, { 2, 2, 2, 0 } },
    };
    for (const SNumberingCase& c : cases) {
        std::vector<SFormantTrack> tracks = { Track(0, { 1100, 1000, 800, 800, 800 }),
            Track(1, { 900, 900, 900, 900 }), Track(2, { 850, 850, 850 }), Track(3, { 780, 780 }) };
        NumberFormantTracks(tracks, c.limit);
        std::vector<int> index;
        for (const SFormantTrack& t : tracks)
            index.push_back(t.index);
        EXPECT_EQ(index, c.expected) << c.name;
    }
}

} // namespace
} // namespace qor
