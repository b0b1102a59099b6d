// Band edges of the channel vocoder on its five scales against numpy (equal steps of the warped
// frequency, mapped back), and every map but Greenwood agreeing with its inverse.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/hearing/CochlearVocoder.h"

namespace qor {
namespace {

TEST(CochlearVocoder, BandEdgesMatchNumpy)
{
    const struct {
        int scale;
        std::vector<double> expected; // 13 edges from 300 to 8000 Hz (Greenwood: a little wider)
    } cases[] = {
        { 0,
            { 299.99999999999994, 394.41369147665847, 518.5405334141486, 681.7316198804992, 896.2809493114329,
                1178.3515927270869, 1549.1933384829667, 2036.7435448070496, 2677.7318003286778,
                3520.446947173575, 4628.374920274876, 6084.981459478652, 8000.000000000001 } },
        { 1,
            { 300, 941.6666666666666, 1583.3333333333333, 2225, 2866.6666666666665, 3508.333333333333, 4150,
                4791.666666666666, 5433.333333333333, 6075, 6716.666666666666, 7358.333333333333, 8000 } },
        { 3,
            // 16.7·log10(1 + f/165.4) one way, 165.4·(10^(0.06·w) - 1) the other: not inverses
            { 300.9639378390518, 426.99526197142427, 587.0855974762435, 790.4391343725715, 1048.7474253624514,
                1376.861576768279, 1793.6460939829606, 2323.0634721899223, 2995.5518895155624,
                3849.7752113279307, 4934.845919950727, 6313.148774306411, 8063.927542204583 } },
        { 4,
            { 300.00000000000017, 497.54894103134507, 734.1234661652965, 1017.4330382144524,
                1356.7101162059637, 1763.0110216709065, 2249.576240750526, 2832.261903602008,
                3530.0565021039483, 4365.699684597338, 5366.423292872361, 6564.838790227182,
                8000.000000000002 } },
    };
    for (const auto& c : cases) {
        const std::vector<double> edges = VocoderBandEdges(c.scale, 300, 8000, 12);
        ASSERT_EQ(edges.size(), 13u);
        for (std::size_t i = 0; i < edges.size(); ++i)
            EXPECT_NEAR(edges[i], c.expected[i], 1e-9 * c.expected[i]) << c.scale << " " << i;
    }
}

TEST(CochlearVocoder, ScalesInvertThemselvesButGreenwood)
{
    for (int scale = 0; scale < CISIM_SCALES; ++scale) {
        if (scale == 3)
            continue; // below: the Greenwood pair is not an exact inverse
        for (const double f : { 300.0, 1000.0, 7999.0 }) {
            // the Bark inverse bisects to 1e-5 Bark: about a hertz at most here
            const double tolerance = scale == 2 ? 1.0 : 1e-9 * f;
            EXPECT_NEAR(UnwarpFrequency(scale, WarpFrequency(scale, f)), f, tolerance) << scale;
        }
    }
    // 165.4·(10^(0.06·16.7·log10(1 + f/165.4)) - 1), by Python's math module
    const struct {
        double f, back;
    } greenwood[] = { { 300, 300.9639378390518 }, { 1000, 1004.5596739088209 }, { 7999, 8062.917697593492 } };
    for (const auto& g : greenwood)
        EXPECT_NEAR(UnwarpFrequency(3, WarpFrequency(3, g.f)), g.back, 1e-9 * g.f) << g.f;
    // the linear scale's steps: 7700 / 12
    EXPECT_NEAR(VocoderBandEdges(1, 300, 8000, 12)[1] - 300, 641.6666666666666, 1e-9);
    EXPECT_EQ(UnwarpFrequency(3, 0), 0);
    EXPECT_EQ(UnwarpFrequency(2, 0), 0);
}

} // namespace
} // namespace qor
