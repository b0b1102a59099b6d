// CWLArray and the float delivery of the wavelet analyser: float input, float frequency lists
// and float coefficients give the double path's values rounded to floats.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/multirate/WLArray.h"
#include "dsp/multirate/WLWaveletAnalyser.h"

namespace qor {
namespace {

// Checks that one set of numbers survives storage and delivery as doubles or floats, first in
// CWLArray alone and then through the whole analyser. RunTone does the second part: InitList fixes
// the element kinds by flags, blocks of samples go into the analyser's queue, Analyse delivers a
// frame whenever one is available, and GetCoefficients reads that same frame again. Its results
// for both kinds are then compared with each other. InitList has to succeed before frequencies or
// coefficients can be fetched, and the last test covers that order along with bad lists and
// arguments.
TEST(WLArray, AllocFreeAndCopyOutBothKinds)
{
    CWLArray empty;
    EXPECT_FALSE(empty.Alloc(0, true));
    EXPECT_EQ(empty.Length(), 0);
    double sink[1] = { 7 };
    // With nothing stored the call returns null and leaves the destination alone, which the 7 in
    // sink shows.
    EXPECT_EQ(empty.CopyOut(true, sink), nullptr);
    EXPECT_EQ(sink[0], 7);
    EXPECT_EQ(empty.CopyOut(false).Length(), 0);

    // 0.1 and 1e-3 have no exact binary form, so their float and double versions differ; -2.5 is
    // exact in both.
    const std::vector<double> values = { 0.1, -2.5, 1e-3 };
    for (const bool asDouble : { true, false }) {
        SCOPED_TRACE(asDouble ? "doubles" : "floats");
        CWLArray a(3, asDouble);
        ASSERT_EQ(a.Length(), 3);
        EXPECT_EQ(a.IsDouble(), asDouble);
        EXPECT_EQ(a.Get(2), 0.0); // zeroed
        EXPECT_FALSE(a.Assign(values.data(), 4)); // does not fit
        ASSERT_TRUE(a.Assign(values.data(), 3));
        EXPECT_EQ(a.CopyOut(true, nullptr), nullptr);

        std::vector<double> d(3);
        std::vector<float> f(3);
        EXPECT_EQ(a.CopyOut(true, d.data()), d.data());
        EXPECT_EQ(a.CopyOut(false, f.data()), f.data());
        // Without a destination, CopyOut returns a new array of the requested kind, here the
        // opposite one, so both conversions are covered.
        const CWLArray copy = a.CopyOut(!asDouble);
        ASSERT_EQ(copy.Length(), 3);
        EXPECT_EQ(copy.IsDouble(), !asDouble);
        for (std::size_t i = 0; i < 3; ++i) {
            // A float array rounds on Assign and widening does not undo it: 0.1 reads back as
            // about 0.1000000015.
            const double stored = asDouble ? values[i] : static_cast<double>(static_cast<float>(values[i]));
            EXPECT_EQ(d[i], stored);
            EXPECT_EQ(f[i], static_cast<float>(values[i]));
            EXPECT_EQ(copy.Get(static_cast<int>(i)), asDouble ? static_cast<float>(values[i]) : stored);
        }
        a.Free();
        EXPECT_EQ(a.Length(), 0);
        EXPECT_EQ(a.Data(), nullptr);
    }
}

// Without kListDoubles and kDoubles, the list, samples and results are floats, so tests that pass
// kBase alone must hand over float buffers.
constexpr std::uint32_t kBase = CWLWaveletAnalyser::kCentred | CWLWaveletAnalyser::kAmpPhase;

// A 1 kHz tone at 16 kHz through an analyser of the list 500, 1000, 2000 Hz; input, list and
// output as doubles (bits 0x1 and 0x2) or as floats. Returns every frame's interleaved pairs
// as doubles, and checks GetCoefficients against what Analyse wrote.
std::vector<double> RunTone(bool doubles)
{
    // The list and the samples are passed as const void*, so these flags alone tell the analyser
    // the element type and must match the pointers chosen below.
    const std::uint32_t flags
        = kBase | (doubles ? CWLWaveletAnalyser::kListDoubles | CWLWaveletAnalyser::kDoubles : 0u);
    const std::vector<double> listD = { 500, 1000, 2000 };
    const std::vector<float> listF = { 500, 1000, 2000 };
    CWLWaveletAnalyser a;
    // The argument just before the list pointer is its length, 3 here.
    EXPECT_TRUE(a.InitList(flags, 64, 16000, 5, 3, 2, 3,
        doubles ? static_cast<const void*>(listD.data()) : listF.data(), -1, 0.45, 0.4, 0))
        << a.GetError();
    const CWLArray freqs = a.GetFrequencies();
    EXPECT_EQ(freqs.Length(), 3);
    EXPECT_EQ(freqs.IsDouble(), doubles);
    // All three frequencies are whole numbers that a float holds exactly, so equality is right for
    // both kinds.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(freqs.Get(i), listD[static_cast<std::size_t>(i)]);

    std::vector<double> out;
    CWLQueue& q = *a.GetQueue();
    std::vector<double> blockD(64);
    std::vector<float> blockF(64);
    // The cosine runs on start + i, so the tone continues across the 64 blocks without a phase
    // jump; one period is 16 samples.
    for (int start = 0; start < 4096; start += 64) {
        for (int i = 0; i < 64; ++i) {
            blockD[static_cast<std::size_t>(i)]
                = std::cos(2 * std::numbers::pi * 1000 * (start + i) / 16000.0);
            blockF[static_cast<std::size_t>(i)] = static_cast<float>(blockD[static_cast<std::size_t>(i)]);
        }
        EXPECT_TRUE(q.Push(doubles ? static_cast<const void*>(blockD.data()) : blockF.data(), 64));
        // One push may complete no frame or several. The loop ends only because Analyse takes a
        // frame off the count.
        while (q.FramesAvailable() >= 1) {
            // Fresh buffers for each frame keep values of the previous one from satisfying the
            // comparisons.
            std::vector<double> pairsD(6), magD(3), phaseD(3);
            std::vector<float> pairsF(6), magF(3), phaseF(3);
            EXPECT_TRUE(
                doubles ? a.Analyse(magD.data(), phaseD.data()) : a.Analyse(magF.data(), phaseF.data()));
            // Part -1 asks for magnitude and phase interleaved, two values per frequency; part 1
            // below asks for the phases alone.
            EXPECT_NE(doubles ? a.GetCoefficients(-1, pairsD.data()) : a.GetCoefficients(-1, pairsF.data()),
                nullptr);
            const CWLArray phases = a.GetCoefficients(1);
            EXPECT_EQ(phases.IsDouble(), doubles);
            for (std::size_t i = 0; i < 3; ++i) {
                const double mag = doubles ? magD[i] : magF[i];
                const double phase = doubles ? phaseD[i] : phaseF[i];
                EXPECT_EQ(doubles ? pairsD[2 * i] : pairsF[2 * i], mag);
                EXPECT_EQ(doubles ? pairsD[2 * i + 1] : pairsF[2 * i + 1], phase);
                EXPECT_EQ(phases.Get(static_cast<int>(i)), phase);
                // Each frame adds six values, with the magnitude of frequency i at 2 * i and its
                // phase right after it.
                out.push_back(mag);
                out.push_back(phase);
            }
        }
    }
    return out;
}

TEST(WaveletAnalyserFloats, FloatPathGivesTheDoublePathRounded)
{
    const std::vector<double> d = RunTone(true);
    const std::vector<double> f = RunTone(false);
    // More than 60 values means more than ten frames, so the indexing from mid below stays in
    // range.
    ASSERT_GT(d.size(), 60u);
    ASSERT_EQ(f.size(), d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Float input rounds each sample by 2^-24 relative; the sums stay within 1e-5.
        EXPECT_NEAR(f[i], d[i], 1e-5) << i;
        // Delivered as floats: exactly representable.
        EXPECT_EQ(f[i], static_cast<double>(static_cast<float>(f[i])));
    }
    // The tone itself: magnitude about 1 at 1000 Hz (index 1), far below at 500 and 2000 Hz.
    const std::size_t mid = d.size() / 2 / 6 * 6;
    // mid is rounded down to the start of a frame: 378 values would give 189, then 31 whole
    // frames, then 186. Offsets 0, 2 and 4 are therefore the three magnitudes.
    EXPECT_NEAR(d[mid + 2], 1.0, 0.02);
    EXPECT_LT(d[mid], 0.1);
    EXPECT_LT(d[mid + 4], 0.1);
}

TEST(WaveletAnalyserFloats, RefusalsOfTheDeliveryCalls)
{
    CWLWaveletAnalyser a;
    float buf[6] = {};
    // Before any InitList the buffer is valid but there is no state to read, so the error is
    // WLERR_STATE.
    EXPECT_EQ(a.GetCoefficients(0, buf), nullptr);
    EXPECT_EQ(a.GetError(), WLERR_STATE);
    EXPECT_EQ(a.GetFrequencies().Length(), 0);
    EXPECT_EQ(a.GetError(), WLERR_STATE);

    // The repeated 200 is refused, so the list has to rise strictly.
    const std::vector<float> bad = { 100, 200, 200 };
    EXPECT_FALSE(a.InitList(kBase, 64, 16000, 5, 3, 2, 3, bad.data(), -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_LIST_ORDER);
    EXPECT_FALSE(a.InitList(kBase, 64, 16000, 5, 3, 2, 3, nullptr, -1, 0.45, 0.4, 0));
    EXPECT_EQ(a.GetError(), WLERR_NO_BUFFER);

    const std::vector<float> good = { 100, 8000 };
    // The same object initialises after two refusals, and 8000 Hz, exactly half the sampling rate,
    // is accepted as a list entry.
    ASSERT_TRUE(a.InitList(kBase, 64, 16000, 5, 3, 2, 2, good.data(), -1, 0.45, 0.4, 0)) << a.GetError();
    // A part number out of range reports the same code as a missing buffer, even though buf is
    // valid.
    EXPECT_EQ(a.GetCoefficients(2, buf), nullptr);
    EXPECT_EQ(a.GetError(), WLERR_NO_BUFFER);
    EXPECT_EQ(a.GetCoefficients(-1, nullptr), nullptr);
    // The form returning an array has no null to give, so it signals refusal by an empty array.
    EXPECT_EQ(a.GetCoefficients(-2).Length(), 0);
    EXPECT_EQ(a.GetFrequencies(nullptr), nullptr);
}

} // namespace
} // namespace qor
