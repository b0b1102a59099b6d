// "FOTDP": assigning per-frame frequency candidates to K numbered tracks (formants, for
// example) with a trained model and a best-path search over the frames.
//
// Modes: 1 and 2 train a histogram or a Gaussian model from labelled tracks (a matrix of
// frames) or finalise it (the scalar K); 3 counts a joint histogram of candidate columns;
// 11 and 12 decode with the histogram or the Gaussian model. The tables are handed back
// to the TABLE items they came from.
//
// The Gaussian statistics table (K x 10) is read for its model-wide parameters from cells
// (0, 0) (the minimum number of present tracks) and (0, 1) (the score weight): these are
// also track 0's lower and upper frequency bound, so one table serves both only when those
// bounds are chosen with that in mind.
#pragma once

#include <vector>

#include "eval/core/BuiltinTable.h"

namespace qor {

// One assignment of a frame's candidates to the tracks.
struct SPathHypothesis {
    int tracks = 0; // K
    int pattern = 0; // bit t set when track t is present
    std::vector<int> index; // candidate index per track, -1 when absent
    int back = -1; // linked hypothesis of the previous frame, -1 when unlinked
    double accumulated = 0;
    double local = 0;
    double link = 0;
};

struct SPathFrame {
    std::vector<double> candidates; // the frame's positive values, in column order
    std::vector<SPathHypothesis> hypotheses;
};

// The decoding parameters taken from the tables.
struct SPathModel {
    int kind = 1; // 1 histogram, 2 Gaussian
    int tracks = 0;
    double minPresent = 0;
    std::vector<double> lower, upper;
    double weight = 1;
    // histogram model
    const qorNumber* model = nullptr;
    const qorNumber* jumpHist = nullptr;
    double jumpBin = 1; // b
    // Gaussian model (per track)
    std::vector<double> mean, deviation, largestJump, jumpMean, jumpDeviation;
};

// Decodes candidates (N x at least K) into N x K frequencies; valid may be null. When
// diagnostics is given with N rows, its first columns (up to 6) receive the per-frame
// figures. false when the model leaves nothing to search.
bool DecodePaths(const SPathModel& model, const qorNumber& candidates, const qorNumber* valid,
    qorNumber& result, qorNumber* diagnostics);

// "FOTDP"(mode, ...).
bool MultiTrackPathSearch(const SBuiltinCall& call);

} // namespace qor
