// The two tables of the published Klatt synthesiser (D. H. Klatt, J. Acoust. Soc. Am. 67
// (1980), 971-995, program listing): the pulse-shape values b of the natural source for open
// phases of 40 ... 263 quarter samples (close to 1920000 / open², as printed), and the 100
// samples of a natural glottal period used by the sampled source.
#include <algorithm>

#include "dsp/synth/KlattSynth.h"

namespace qor {

namespace {

const short kPulseShape[224] = {
    1200, 1142, 1088, 1038, 991, 948, 907, 869, 833, 799, 768, 738, 710, 683, 658, 634, 612, 590, 570, 551,
    533, 515, 499, 483, 468, 454, 440, 427, 415, 403, 391, 380, 370, 360, 350, 341, 332, 323, 315, 307,
    300, 292, 285, 278, 272, 265, 259, 253, 247, 242, 237, 231, 226, 221, 217, 212, 208, 204, 199, 195,
    192, 188, 184, 180, 177, 174, 170, 167, 164, 161, 158, 155, 153, 150, 147, 145, 142, 140, 137, 135,
    133, 131, 128, 126, 124, 122, 120, 119, 117, 115, 113, 111, 110, 108, 106, 105, 103, 102, 100, 99,
    97, 96, 95, 93, 92, 91, 90, 88, 87, 86, 85, 84, 83, 82, 80, 79, 78, 77, 76, 75,
    75, 74, 73, 72, 71, 70, 69, 68, 68, 67, 66, 65, 64, 64, 63, 62, 61, 61, 60, 59,
    59, 58, 57, 57, 56, 56, 55, 55, 54, 54, 53, 53, 52, 52, 51, 51, 50, 50, 49, 49,
    48, 48, 47, 47, 46, 46, 45, 45, 44, 44, 43, 43, 42, 42, 41, 41, 41, 41, 40, 40,
    39, 39, 38, 38, 38, 38, 37, 37, 36, 36, 36, 36, 35, 35, 35, 35, 34, 34, 33, 33,
    33, 33, 32, 32, 32, 32, 31, 31, 31, 31, 30, 30, 30, 30, 29, 29, 29, 29, 28, 28,
    28, 28, 27, 27,
};

const double kNaturalSamples[100] = {
    -310, -400, 530, 356, 224, 89, 23, -10, -58, -16, 461, 599, 536, 701, 770, 605, 497, 461, 560, 404,
    110, 224, 131, 104, -97, 155, 278, -154, -1165, -598, 737, 125, -592, 41, 11, -247, -10, 65, 92, 80,
    -304, 71, 167, -1, 122, 233, 161, -43, 278, 479, 485, 407, 266, 650, 134, 80, 236, 68, 260, 269,
    179, 53, 140, 275, 293, 296, 104, 257, 152, 311, 182, 263, 245, 125, 314, 140, 44, 203, 230, -235,
    -286, 23, 107, 92, -91, 38, 464, 443, 176, 98, -784, -2449, -1891, -1045, -1600, -1462, -1384, -1261, -949, -730,
};

} // namespace

int KlattPulseShape(int open)
{
    // Open phases above the table (possible with the natural and sampled sources) take its
    // last value.
    const int i = std::clamp(open - 40, 0, 223);
    return kPulseShape[i];
}

const std::vector<double>& KlattNaturalSamples()
{
    static const std::vector<double> samples(std::begin(kNaturalSamples), std::end(kNaturalSamples));
    return samples;
}

} // namespace qor
