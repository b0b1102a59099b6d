// Formant tracks from per-frame candidates, for the "FORMANTS" built-in and the FORMANTS atom:
// candidates of neighbouring frames that lie near each other are linked into tracks, and each
// track is numbered by the longest chain of tracks lying below it (0 for the lowest). Pure
// computation on the caller's grid; any thread, one call at a time per grid.
#pragma once

#include <span>
#include <vector>

namespace qor {

// The link of a grid cell: no candidate, a candidate not yet in a track, the last point of a
// track, or (0 and up) the slot of the next frame that continues the track.
inline constexpr int kFormantEmpty = -3;
inline constexpr int kFormantFree = -2;
inline constexpr int kFormantTrackEnd = -1;

struct SFormantCell {
    double frequency = 0;
    double value = 0; // companion value (amplitude, bandwidth); 0 when there is none
    int link = kFormantEmpty;
};

// How a track grows into the next frame, taking from the free candidates near its last point.
enum class EFormantExtension {
    // The nearest one to which no other free candidate of the track's frame lies nearer.
    NearestUnclaimed,
    // The nearest one; the track ends when another free candidate of the track's frame lies
    // nearer to it.
    NearestOrEnd,
};

struct SFormantLinking {
    double offset = 0; // frequency added twice to the denominator of the nearness test
    int minLength = 3; // shorter tracks are dropped (their candidates stay used)
    EFormantExtension extension = EFormantExtension::NearestUnclaimed;
};

struct SFormantTrack {
    int start = 0; // first frame
    int index = 0; // formant number, 0 for the lowest
    std::vector<double> frequencies; // one per frame from start on
    std::vector<double> values;

    int Length() const { return static_cast<int>(frequencies.size()); }
};

// Two candidates are near when sqrt(df^2 + dv^2) / (f_a + f_b + 2 offset) < 0.1; distance
// receives the numerator.
bool FormantCandidatesNear(const SFormantCell& a, const SFormantCell& b, double offset, double& distance);

// Links the free cells of grid (frame after frame, slots cells each) into tracks: the nearest
// pair of free candidates of two neighbouring frames starts a track (the first frame that has
// one, scanning slots in order, ties to the first), which then grows by the extension rule;
// the search goes on at the same frame until it has no pair left. Links are written into the
// grid. The tracks kept come in order of their first frame, index 0.
std::vector<SFormantTrack> LinkFormantTracks(
    std::span<SFormantCell> grid, int slots, const SFormantLinking& linking);

// Sets each track's index to the number of steps of the longest chain of tracks starting with
// it in which each lies below the one before (tracks in order of their first frame). An
// earlier track lies below a later one still running when the later one starts, if its value
// there is lower than the later one's first value; a later track starting inside this one lies
// below it if its first value is lower than this one's value there.
// With limit > 0 a chain may pass a track again (crossing tracks can form a ring) and the
// index is at most limit; a track from which a ring is reachable gets limit. With limit 0 a
// chain holds each track once and the index is unbounded; the search over rings is
// exponential in their size, so it is cut off after a fixed number of steps (a million), after
// which a track gets the longest chain found so far.
void NumberFormantTracks(std::span<SFormantTrack> tracks, int limit);

} // namespace qor
