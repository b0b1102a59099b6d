// Sample tables of the sequence generators against closed forms worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sound/wave/FunctionGen.h"

namespace qor {
namespace {

// Generators are checked here by pulling samples one at a time through Next and comparing them
// with values computed independently of the generator. The table test goes through this helper,
// while the tests of harmonics, modulation and noise call Next themselves, because their expected
// values come from a formula or a short list. Next moves the generator on, so the order of calls
// is the sample index and each check needs a newly made generator.
std::vector<double> Take(sFunctionGen& gen, int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(gen.Next());
    return values;
}

struct SGenCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    // Building inside the loop gives each row a generator that starts at sample 0.
    std::unique_ptr<sFunctionGen> (*make)();
    // Its length also sets how many samples are taken, so a row must run past the period or the
    // end of the curve to check what follows.
    std::vector<double> expected;
};

TEST(FunctionGen, SampleTables)
{
    // The rectangle has a period of 10 samples and passes through 0 at both edges, samples 1 and
    // 6. The sweep rows are amplitude * (i / 4) ^ exponent and restart at sample 4: with exponent
    // 2, sample 3 gives 9/16 and sample 4 gives 0.
    const SGenCase cases[] = {
        { "constant", [] { return std::unique_ptr<sFunctionGen>(new sConstantGen(0.25)); },
            { 0.25, 0.25, 0.25 } },
        { "quarter-rate sine", [] { return std::unique_ptr<sFunctionGen>(new sSineWaveGen(1, 0.25, 0)); },
            { 0, 1, 0, -1, 0, 1 } },
        { "sine with phase",
            [] { return std::unique_ptr<sFunctionGen>(new sSineWaveGen(2, 0.25, M_PI / 2)); },
            { 2, 0, -2, 0 } },
        { "rectangle", [] { return std::unique_ptr<sFunctionGen>(new sRectangleGen(1, 0.1, 0.5)); },
            { -1, 0, 1, 1, 1, 1, 0, -1, -1, -1, -1, 0, 1 } },
        { "triangle", [] { return std::unique_ptr<sFunctionGen>(new sTriangleGen(1, 0.25, 0.5)); },
            { -1, 0, 1, 0, -1, 0, 1 } },
        { "sweep", [] { return std::unique_ptr<sFunctionGen>(new sSweepGen(1, 4, 2)); },
            { 0, 1.0 / 16, 4.0 / 16, 9.0 / 16, 0, 1.0 / 16 } },
        { "linear sweep", [] { return std::unique_ptr<sFunctionGen>(new sSweepGen(2, 4, 1)); },
            { 0, 0.5, 1, 1.5, 0 } },
        { "table",
            [] {
                // Two samples per table entry: the value halfway is interpolated, and the last
                // entry leads back to the first, hence 0.5 again at sample 3.
                return std::unique_ptr<sFunctionGen>(new sTableLookupGen({ 0, 1 }, 1, 1, 2));
            },
            { 0, 0.5, 1, 0.5, 0, 0.5 } },
        { "scaled table",
            [] {
                return std::unique_ptr<sFunctionGen>(new sTableLookupGen({ 1, 3, 2 }, 2, 1, 1));
            },
            { 2, 6, 4, 2 } },
        { "envelope",
            [] {
                // Eleven samples cover x from 0 to 10 with both ends included, a step of 1; after
                // them the output stays 0.
                return std::unique_ptr<sFunctionGen>(
                    new sTableEnvelopeGen({ { 0.f, 0.f }, { 10.f, 1.f } }, 11));
            },
            { 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0, 0 } },
        { "envelope of three points",
            [] {
                // The x range 1 to 3 is spread over 5 samples, a step of 0.5: x = 1.5 lies between
                // 2 and 4 and gives 3.
                return std::unique_ptr<sFunctionGen>(
                    new sTableEnvelopeGen({ { 1.f, 2.f }, { 2.f, 4.f }, { 3.f, 0.f } }, 5));
            },
            { 2, 3, 4, 2, 0, 0 } },
    };
    for (const SGenCase& c : cases) {
        auto gen = c.make();
        const std::vector<double> got = Take(*gen, static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << c.name << " sample " << i;
    }
}

TEST(FunctionGen, HarmonicWeights)
{
    // Two harmonics of f = 1/8: factor 0.5 weights them 0.5 and 0.25, factor 1 both 1.
    const double w = 2 * M_PI / 8;
    for (double factor : { 0.5, 1.0 }) {
        sNSineWaveGen tone(1, 0.125, 0, 2, factor, 0);
        const double w1 = factor == 1 ? 1 : factor;
        const double w2 = factor == 1 ? 1 : factor * factor;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(tone.Next(), w1 * std::sin(w * i) + w2 * std::sin(2 * w * i), 1e-9)
                << factor << " " << i;
    }
    // An offset of 100 Hz at 8000 Hz shifts every harmonic by 100 Hz.
    const double offset = 2 * M_PI * 100 / 8000;
    sNSineWaveGen shifted(1, 0.125, 0, 2, 1, offset);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(shifted.Next(), std::sin(offset * i + w * i) + std::sin(offset * i + 2 * w * i), 1e-9);
}

TEST(FunctionGen, FrequencyModulation)
{
    // A constant deviation of 0.125 moves a sine of 0.125 to 0.25: 0, then 1, 0, -1 steps of a quarter.
    sSineWaveGen sine(1, 0.125, 0);
    sConstantGen deviation(0.125);
    sine.SetModulator(&deviation);
    const std::vector<double> expected = { 0, 1, 0, -1, 0 };
    for (double e : expected)
        EXPECT_NEAR(sine.Next(), e, 1e-9);
    // A rectangle of f = 0.1 with deviation 0.1 steps two samples at a time: positions 0, 2, .., 10.
    sRectangleGen rectangle(1, 0.1, 0.5);
    sConstantGen same(0.1);
    rectangle.SetModulator(&same);
    // These are samples 0, 2, 4, 6, 8 and 10 of the unmodulated rectangle row in SampleTables.
    const std::vector<double> doubled = { -1, 1, 1, 0, -1, -1 };
    for (double e : doubled)
        EXPECT_NEAR(rectangle.Next(), e, 1e-9);
}

TEST(FunctionGen, NoiseFollowsItsCongruence)
{
    sWhiteNoiseGen noise(0.5, 1234);
    unsigned state = 1234;
    for (int i = 0; i < 1000; ++i) {
        // The product stays below 2^31 for a state under 65536, so nothing wraps before the
        // modulo. Seed 1234 gives state 13267 first, hence (13267 - 32768) / 32768 * 0.5, about
        // -0.2976.
        state = (25173 * state + 13849) % 65536;
        const double expected = (static_cast<double>(state) - 32768) / 32768 * 0.5;
        const double got = noise.Next();
        ASSERT_DOUBLE_EQ(got, expected);
        ASSERT_GE(got, -0.5);
        // The upper bound is strict: state 0 maps to exactly -0.5, but the largest state, 65535,
        // stays just below 0.5.
        ASSERT_LT(got, 0.5);
    }
    sWhiteNoiseGen a(1);
    sWhiteNoiseGen b(1);
    int same = 0;
    for (int i = 0; i < 64; ++i)
        same += a.Next() == b.Next() ? 1 : 0;
    // Single samples may coincide by chance; only 64 equal pairs out of 64 mean that both started
    // from the same state.
    EXPECT_LT(same, 64) << "two generators made one after the other repeat each other";
}

} // namespace
} // namespace qor
