// The multirate frame queue, its half-band decimator and its input conditioner: frame
// arithmetic against worked cases, filters against numpy and scipy (MultirateExpectations.h).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "MultirateExpectations.h"
#include "dsp/multirate/WLQueue.h"
#include "platform/Memory.h"

namespace qor {
namespace {

// Samples go in and come out as double. With neither flag the queue works in float, as
// FloatFramesAndInput does.
constexpr std::uint32_t kDoubles = CWLQueue::kInputDouble | CWLQueue::kOutputDouble;

// One Init call and what it must lead to. When error is not 0 the remaining fields are unused.
struct SInitCase {
    std::uint32_t flags;
    int frameLen, hop, levels;
    int error; // 0: Init succeeds
    std::vector<int> frameLens; // per level, when it succeeds
    int hopAfter;
    int fillAfterInit; // zeros padded at the start
};

TEST(MultirateQueue, InitTable)
{
    // A level needs a full 51-sample window for its first output and one more output per two
    // samples, so a frame of n becomes floor((n - 51) / 2) + 1: 512, 231, 91, 21. A fourth level
    // would need 51 samples from 21 and is refused. The hop is rounded up to a multiple of
    // 2^levels, 100 to 104 for three levels. Centred frames pad half a frame, rounded up: 51 for
    // 101.
    const SInitCase cases[] = {
        { kDoubles, 512, 128, 2, 0, { 512, 231, 91 }, 128, 0 },
        { kDoubles, 101, 10, 2, WLERR_FRAME_LENGTH, {}, 0, 0 },
        { kDoubles, 512, 100, 3, 0, { 512, 231, 91, 21 }, 104, 0 },
        { kDoubles, 512, 100, 4, WLERR_FRAME_LENGTH, {}, 0, 0 },
        { kDoubles, 1024, 100, 3, 0, { 1024, 487, 219, 85 }, 104, 0 },
        { kDoubles, 0, 10, 0, WLERR_FRAME_LENGTH, {}, 0, 0 },
        { kDoubles, 10, 0, 0, WLERR_HOP, {}, 0, 0 },
        { kDoubles | 0x8 | 0x40000, 10, 5, 0, WLERR_CONDITIONING, {}, 0, 0 },
        { kDoubles | 0x40000, 512, 64, 2, WLERR_CONDITIONING, {}, 0, 0 },
        { kDoubles | 0x30000, 64, 16, 0, WLERR_MODE, {}, 0, 0 },
        { kDoubles | CWLQueue::kCentred, 101, 10, 0, 0, { 101 }, 10, 51 },
        { kDoubles | CWLQueue::kCentred | 0x40000, 101, 10, 0, 0, { 101 }, 10, 0 },
        { kDoubles | CWLQueue::kCentred, 256, 64, 2, 0, { 256, 103, 27 }, 64, 128 },
    };
    for (const SInitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameLen << " hop " << c.hop << " levels "
                                        << c.levels << " flags " << std::hex << c.flags);
        CWLQueue q;
        const bool ok = q.Init(c.flags, c.frameLen, c.hop, -1, c.levels, 0.45, 0.4);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(q.GetError(), c.error);
            EXPECT_FALSE(q.IsReady());
            continue;
        }
        ASSERT_TRUE(ok) << q.GetError();
        for (std::size_t k = 0; k < c.frameLens.size(); ++k)
            EXPECT_EQ(q.GetFrameLength(static_cast<int>(k)), c.frameLens[k]);
        // The level after the last one answers -1, which also proves that no further level was
        // made.
        EXPECT_EQ(q.GetFrameLength(static_cast<int>(c.frameLens.size())), -1);
        EXPECT_EQ(q.Hop(), c.hopAfter);
        EXPECT_EQ(q.Fill(0), c.fillAfterInit);
    }
}

TEST(MultirateQueue, BlocksMustBeWholePyramidSteps)
{
    CWLQueue q;
    // Three levels halve the rate three times, so a block must be a multiple of 2^3 = 8 samples:
    // 12 is refused and 16 taken. An empty block is refused with the same code.
    ASSERT_TRUE(q.Init(kDoubles, 512, 104, -1, 3, 0.45, 0.4));
    const std::vector<double> block(16, 1.0);
    EXPECT_FALSE(q.Push(block.data(), 12));
    EXPECT_EQ(q.GetError(), WLERR_BLOCK);
    EXPECT_FALSE(q.Push(block.data(), 0));
    EXPECT_EQ(q.GetError(), WLERR_BLOCK);
    EXPECT_TRUE(q.Push(block.data(), 16));
    EXPECT_EQ(q.Fill(0), 16);
}

TEST(MultirateQueue, CentredPaddingAtBothEnds)
{
    // Without conditioning 51 zeros at each end; analytic: none at the start, 51 + 254 at the end.
    for (const auto& [flags, end] : { std::pair { kDoubles | CWLQueue::kCentred, 51 },
             std::pair { kDoubles | CWLQueue::kCentred | 0x40000, 305 } }) {
        CWLQueue q;
        ASSERT_TRUE(q.Init(flags, 101, 10, -1, 0, 0.45, 0.4));
        const int start = q.Fill(0);
        const std::vector<double> x(200, 0.5);
        ASSERT_TRUE(q.Push(x.data(), 200));
        ASSERT_TRUE(q.Flush());
        // Taking off the start padding and the 200 samples pushed leaves what Flush appended.
        EXPECT_EQ(q.Fill(0) - start - 200, end);
        // Closed: no more input, the frames remain.
        EXPECT_FALSE(q.Push(x.data(), 10));
        EXPECT_EQ(q.GetError(), WLERR_STATE);
        // Room for two doubles per sample, since analytic output holds a real and an imaginary
        // part. The length reported is still 101, counted in samples.
        std::vector<double> frame(202);
        int len = 0;
        EXPECT_TRUE(q.GetFrame(frame.data(), &len, 0));
        EXPECT_EQ(len, 101);
    }
}

TEST(MultirateQueue, PlanCountsFramesOfThePaddedSignal)
{
    CWLQueue q;
    ASSERT_TRUE(q.Init(kDoubles | CWLQueue::kCentred, 256, 64, -1, 2, 0.45, 0.4));
    int feed = 0, frames = 0;
    ASSERT_TRUE(q.Plan(1000, &feed, &frames));
    EXPECT_EQ(feed, 1000);
    // Half a frame of 128 zeros at both ends makes 1256 samples, and floor((1256 - 256) / 64) + 1
    // is 16.
    EXPECT_EQ(frames, 16);
    ASSERT_TRUE(q.Plan(1003, &feed, &frames));
    // Two levels need blocks of 4, so 1003 is cut down to 1000. A length of 0 leaves nothing to
    // feed and is an error.
    EXPECT_EQ(feed, 1000);
    EXPECT_FALSE(q.Plan(0, &feed, &frames));
    EXPECT_EQ(q.GetError(), WLERR_BLOCK);
    // Feeding the plan yields exactly that many frames.
    std::vector<double> x(1000, 1.0);
    ASSERT_TRUE(q.Push(x.data(), 1000));
    // Flush adds the closing padding that the plan counted. Without it the 1128 samples held would
    // cover just 14 frames.
    ASSERT_TRUE(q.Flush());
    EXPECT_EQ(q.FramesAvailable(), 16);
    std::vector<double> frame(256);
    int len = 0;
    for (int f = 0; f < 16; ++f) {
        // The levels of one frame are read before NextFrame, which moves on the whole pyramid.
        for (int k = 0; k <= 2; ++k)
            ASSERT_TRUE(q.GetFrame(frame.data(), &len, k)) << "frame " << f << " level " << k;
        ASSERT_TRUE(q.NextFrame());
    }
    EXPECT_FALSE(q.GetFrame(frame.data(), &len, 0));
    EXPECT_EQ(q.GetError(), WLERR_MORE_INPUT);
}

TEST(MultirateQueue, FramesFollowTheInputWithDiscarding)
{
    // A ramp in blocks of 7; every frame must hold the ramp from its position, with and
    // without a buffer bound (which discards consumed samples).
    for (const int maxSize : { -1, 64 }) {
        CWLQueue q;
        ASSERT_TRUE(q.Init(kDoubles, 50, 20, maxSize, 0, 0.45, 0.4));
        std::vector<double> frame(50);
        int len = 0;
        EXPECT_FALSE(q.GetFrame(frame.data(), &len, 0));
        EXPECT_EQ(q.GetError(), WLERR_MORE_INPUT);
        // The ramp stays in whole numbers that a double holds exactly, so the frames can be
        // compared without a tolerance.
        double next = 0;
        int checked = 0;
        for (int b = 0; b < 300; ++b) {
            std::vector<double> block(7);
            for (double& v : block)
                v = next++;
            ASSERT_TRUE(q.Push(block.data(), 7));
            while (q.FramesAvailable() >= 1) {
                ASSERT_TRUE(q.GetFrame(frame.data(), &len, 0));
                // The position counts from the first sample ever pushed, not from the start of the
                // buffer, so it must stay right after consumed samples are dropped.
                const int pos = q.GetFramePosition(0);
                for (int i = 0; i < 50; ++i)
                    ASSERT_EQ(frame[static_cast<std::size_t>(i)], pos + i);
                q.NextFrame();
                ++checked;
            }
        }
        // 300 blocks of 7 give 2100 samples. The first frame takes 50 and each further one 20, so
        // 103 frames are expected.
        EXPECT_EQ(checked, (2100 - 50) / 20 + 1);
        if (maxSize > 0) {
            EXPECT_LT(q.Fill(0), 16384 + 7);
        }
    }
}

TEST(MultirateQueue, FloatFramesAndInput)
{
    CWLQueue q;
    ASSERT_TRUE(q.Init(0, 4, 2, -1, 0, 0.45, 0.4));
    const float x[] = { 1.5f, -2, 3, 4, 5, 6 };
    ASSERT_TRUE(q.Push(x, 6));
    // Frames of 4 with a hop of 2 start at samples 0 and 2, so six samples hold two. The second is
    // 3, 4, 5, 6.
    EXPECT_EQ(q.FramesAvailable(), 2);
    float frame[4] = {};
    int len = 0;
    q.NextFrame();
    ASSERT_TRUE(q.GetFrame(frame, &len, 0));
    EXPECT_EQ(frame[0], 3.0f);
    EXPECT_EQ(frame[3], 6.0f);
    EXPECT_FALSE(q.GetFrame(nullptr, &len, 0));
    EXPECT_EQ(q.GetError(), WLERR_NO_BUFFER);
    EXPECT_FALSE(q.GetFrame(frame, &len, 1));
    EXPECT_EQ(q.GetError(), WLERR_LEVEL);
}

TEST(MultirateDecimator, TapsAndDesignChecks)
{
    CWLDecimator d;
    int error = 0;
    ASSERT_TRUE(d.Design(2, 0.45, 0.4, &error));
    for (int i = 0; i < CWLDecimator::kLength; ++i)
        EXPECT_NEAR(d.Taps()[i], test::kDecimatorTaps[static_cast<std::size_t>(i)], 1e-15);
    for (const auto& [cutoff, edge] :
        { std::pair { 0.45, 0.05 }, std::pair { 0.4, 0.4 }, std::pair { 0.6, 0.4 } }) {
        // Cleared on each pass, so that a code left by the previous refusal cannot satisfy the
        // check.
        error = 0;
        EXPECT_FALSE(d.Design(1, cutoff, edge, &error));
        EXPECT_EQ(error, WLERR_DECIMATOR);
        EXPECT_EQ(CWLDecimator::CheckDesign(cutoff, edge, nullptr), -1);
    }
    EXPECT_EQ(CWLDecimator::CheckDesign(0.45, 0.4, nullptr), 25);
}

TEST(MultirateDecimator, FirstOutputAtTheFullWindow)
{
    CWLDecimator d;
    ASSERT_TRUE(d.Design(1, 0.45, 0.4, nullptr));
    std::vector<double> x(100, 1.0), y(100);
    // History carries over between calls: 50 samples fall one short of the window, and a single
    // further sample completes it. The third call adds 24 outputs to that one, 25 in total.
    EXPECT_EQ(d.Process(0, x.data(), 50, y.data()), 0);
    EXPECT_EQ(d.Process(0, x.data(), 1, y.data()), 1);
    EXPECT_EQ(d.Process(0, x.data(), 49, y.data()), 24); // 100 samples in all: floor(51 / 2)
}

TEST(MultirateDecimator, PyramidKeepsTheAmplitudeOfA1kHzTone)
{
    // 16 kHz input; level 1 runs at 8 kHz. Its steady-state amplitude is the taps' gain.
    CWLQueue q;
    ASSERT_TRUE(q.Init(kDoubles, 1024, 64, -1, 1, 0.45, 0.4));
    std::vector<double> x(8192);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(n) / 16000.0);
    ASSERT_TRUE(q.Push(x.data(), 8192));
    std::vector<double> frame(1024);
    int len = 0;
    // Frames may be skipped unread. Ten hops of 64 start the frame at input sample 640, well
    // inside the 8192 pushed.
    for (int f = 0; f < 10; ++f)
        q.NextFrame();
    ASSERT_TRUE(q.GetFrame(frame.data(), &len, 1));
    ASSERT_EQ(len, 487);
    double peak = 0;
    for (int i = 0; i < len; ++i)
        peak = std::max(peak, std::abs(frame[static_cast<std::size_t>(i)]));
    // Samples at 8 kHz of a 1 kHz tone fall within cos(pi/8) of the peak; the extremes over
    // 487 samples include the crest within 1e-3 when the phase drifts, so take the maximum
    // of the fitted amplitude instead: sum of squares over whole periods.
    double energy = 0;
    // The tone has 8 samples per period at 8 kHz, so 480 samples are 60 whole periods. Over these
    // the squares sum to 480 A^2 / 2 whatever the phase, while all 487 would include part of a
    // period.
    for (int i = 0; i < 480; ++i)
        energy += frame[static_cast<std::size_t>(i)] * frame[static_cast<std::size_t>(i)];
    const double amplitude = std::sqrt(2 * energy / 480);
    EXPECT_NEAR(amplitude, test::kDecimatorGain1k[0], 1e-6);
    EXPECT_LE(peak, test::kDecimatorGain1k[0] + 1e-9);
}

TEST(MultirateResampler, AnalyticConditionerMatchesHilbert)
{
    CWLResampler r;
    int error = 0;
    ASSERT_TRUE(r.Init(CWLResampler::kAnalytic, &error));
    // The same 254 samples reappear as the extra end padding in CentredPaddingAtBothEnds.
    EXPECT_EQ(r.Delay(), 254);
    for (int i = 0; i < CWLResampler::kLength; ++i) {
        EXPECT_NEAR(r.LowPassTaps()[i], test::kLowPassTaps[static_cast<std::size_t>(i)], 1e-15);
        EXPECT_NEAR(r.HilbertTaps()[i], test::kHilbertTaps[static_cast<std::size_t>(i)], 1e-15);
    }
    // The output interleaves real and imaginary parts, so it needs twice the input's length.
    std::vector<double> x(4096), y(2 * 4096);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = std::cos(2 * std::numbers::pi * 0.05 * static_cast<double>(n) + 0.3);
    ASSERT_EQ(r.Process(x.data(), 4096, y.data()), 4096);
    double worst = 0;
    for (std::size_t i = 0; i < 1024; ++i) {
        // The output lags the input by 254 samples, so this slot belongs to input sample 1536 + i.
        // The 1024 samples compared are the middle of the 4096, away from the ends where the two
        // methods differ.
        const std::size_t slot = 1536 + 254 + i;
        worst = std::max(worst, std::abs(y[2 * slot] - test::kToneAnalyticRe[i]));
        worst = std::max(worst, std::abs(y[2 * slot + 1] - test::kToneAnalyticIm[i]));
    }
    EXPECT_LT(worst, 1e-3); // scipy's FFT-based transform leaks a little at the edges
    EXPECT_FALSE(r.Init(0x30000, &error));
    EXPECT_EQ(error, WLERR_MODE);
}

TEST(MultirateQueue, SoftResetKeepsTheConditioner)
{
    CWLQueue q;
    ASSERT_TRUE(q.Init(kDoubles | 0x20000, 64, 32, -1, 0, 0.45, 0.4));
    std::vector<double> x(512, 1.0), a(64), b(64);
    int len = 0;
    ASSERT_TRUE(q.Push(x.data(), 512));
    for (int f = 0; f < 8; ++f)
        q.NextFrame();
    ASSERT_TRUE(q.GetFrame(a.data(), &len, 0));
    // Goes back to an empty queue without a second Init. The same input must then give the same
    // frame bit for bit, which fails if the filter is lost or starts from another state.
    q.Reset(false);
    ASSERT_TRUE(q.Push(x.data(), 512));
    for (int f = 0; f < 8; ++f)
        q.NextFrame();
    ASSERT_TRUE(q.GetFrame(b.data(), &len, 0));
    EXPECT_EQ(a, b);
    // A constant input of 1 comes out as the sum of the low-pass taps, its gain at 0 Hz.
    EXPECT_NEAR(b[0], test::kLowPassDcGain[0], 1e-9);
}

TEST(MultirateQueue, GrowthThatCannotBeHadIsRefusedBeforeTheBlockIsRead)
{
    CWLQueue q;
    ASSERT_TRUE(q.Init(kDoubles, 512, 128, -1, 0, 0.45, 0.4));
    const std::vector<double> block(16, 1.0);
    ASSERT_TRUE(q.Push(block.data(), 16));
    // Blocks that the pointer does not hold: each is refused before it is read.
    // 2^29 slots, doubled as the queue grows, leave the int range.
    EXPECT_FALSE(q.Push(block.data(), 1 << 29));
    EXPECT_EQ(q.GetError(), WLERR_STORAGE);
    // 2^26 slots (levels of 1 GB) under a budget that gives nothing beyond small requests.
    SetMemoryBudget(1);
    // The result is stored and checked after the budget is put back, so the limit covers this one
    // call and does not reach the checks or later tests.
    const bool grown = q.Push(block.data(), 1 << 26);
    SetMemoryBudget(0);
    EXPECT_FALSE(grown);
    EXPECT_EQ(q.GetError(), WLERR_STORAGE);
    // The queue keeps what it held and takes more.
    EXPECT_EQ(q.Fill(0), 16);
    EXPECT_TRUE(q.Push(block.data(), 16));
    EXPECT_EQ(q.Fill(0), 32);
}

} // namespace
} // namespace qor
