// The synthesiser built-ins: settings, the seeded random channels against an independent
// Python implementation of the seeding and the WELL1024a step, noise, filter sections,
// echo, mixing and envelopes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/core/ExEval.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::PythonValues;
using test::Vec;

// Evaluates synthesiser expressions and checks what they leave behind for the next call. Settings
// and random channels outlive a single evaluation and are changed by susySet, susyRNG and
// susyReset, so the order of calls matters and a test that needs certain channels sets them first.
// Noise, filter and echo states instead live in resolver tables, which each generating call
// advances in place; envelopes are plain values without running state. Scalar turns a failed or
// non-scalar result into NaN, which equals nothing, so an EXPECT_EQ on it fails instead of passing
// by accident.
double Scalar(const std::wstring& text, FakeResolver* names = nullptr)
{
    auto out = Evaluate(text, names);
    return out.ok && out.value.IsScalar() ? out.value.GetValue(0, 0) : std::nan("");
}

// Each setter returns the value in force afterwards, so a refused argument shows up as the
// previous value and not as an error. Fractions are cut off for susyL: 2.9 becomes 2.
TEST(SusyState, SettingsKeepPositiveValuesOnly)
{
    FakeResolver names;
    names.numbers[L"v"] = Vec({ 1, 2 });
    // The starting rate is read, not assumed, because an earlier test in the same process may have
    // changed it.
    const double fs = Scalar(L"susyFS()");
    EXPECT_EQ(Scalar(L"susyFS(0)"), fs);
    EXPECT_EQ(Scalar(L"susyFS(-1)"), fs);
    EXPECT_EQ(Scalar(L"susyFS(v)", &names), fs);
    EXPECT_EQ(Scalar(L"susyFS(22050)"), 22050);
    EXPECT_EQ(Scalar(L"susyL(2.9)"), 2);
    EXPECT_EQ(Scalar(L"susyL(-3)"), 2);
    // With five arguments the channel count is untouched, so both sides agree in whichever order
    // the compiler evaluates them. The final 0 keeps susyL at 2.
    EXPECT_EQ(Scalar(L"susySet(16000, 100, 0.5, 2, 0)"), Scalar(L"susyRNG()"));
    EXPECT_EQ(Scalar(L"susyFS()"), 16000);
    EXPECT_EQ(Scalar(L"susyF0()"), 100);
    EXPECT_EQ(Scalar(L"susyA0()"), 0.5);
    EXPECT_EQ(Scalar(L"susyT()"), 2);
    EXPECT_EQ(Scalar(L"susyL()"), 2);
    EXPECT_EQ(Scalar(L"susySet(0, 0, 0, 0, 0, 8, 0)"), 8);
    EXPECT_EQ(Scalar(L"susyRNG(0, 5)"), 8);
    EXPECT_EQ(Scalar(L"susyRNG(3)"), 3);
    EXPECT_EQ(Scalar(L"susyReset()"), 3);
}

// Seeding by chained xorshift32 and the WELL1024a step, written from their definitions.
const char* kWellProgram = R"(
M = 0xffffffff
def seed_channels(seed, count):
    x = seed; chans = []
    for c in range(count):
        words = []
        for k in range(32):
            x ^= (x << 13) & M; x ^= x >> 17; x ^= (x << 5) & M
            words.append(x)
        chans.append([0, words]); x = words[15]
    return chans
def step(ch):
    i, V = ch
    z0 = V[(i + 31) % 32]; a = V[(i + 3) % 32]
    z1 = V[i] ^ a ^ (a >> 8)
    b = V[(i + 24) % 32]; c = V[(i + 10) % 32]
    z2 = b ^ ((b << 19) & M) ^ c ^ ((c << 14) & M)
    V[i] = z1 ^ z2
    i = (i + 31) % 32
    V[i] = (z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13)) & M
    ch[0] = i
    w = V[i] - (1 << 32) if V[i] >= (1 << 31) else V[i]
    return w / 2147483647.0
chans = seed_channels(12345, 4)
res = [step(chans[0]) for _ in range(40)]
res += [0.5 * sum(step(chans[1]) for _ in range(12)) for _ in range(10)]
out(res)
)";

// The reference holds 40 uniform values from channel 0, then 10 Gaussian ones from channel 1, each
// half the sum of 12 steps. Vectors of doubles are compared exactly, so the divisor and the order
// of summation must agree with the Python program, and channel 1 must be seeded from word 15 of
// channel 0, not from its last word.
TEST(SusyState, NoiseReproducesTheSeededChannelsBitForBit)
{
    auto want = PythonValues(kWellProgram);
    ASSERT_EQ(want.size(), 50u);
    FakeResolver names;
    // Reseeding comes first because creating a state takes the next channel: U must get 0 and G
    // must get 1, or the values would no longer line up with the reference.
    auto draw = [&] {
        EXPECT_EQ(Scalar(L"susySet(0, 0, 0, 0, 0, 4, 12345)"), 4);
        auto& uniform = names.AddTable(L"U", Evaluate(L"susyNoise(0)").value);
        auto& gauss = names.AddTable(L"G", Evaluate(L"susyNoise(1)").value);
        EXPECT_EQ(uniform.value.GetValue(3, 0), 0); // channel 0
        EXPECT_EQ(gauss.value.GetValue(3, 0), 1); // channel 1
        // Drawing 25 and then 15 values must equal 40 in one go, which holds only if the first
        // call writes its generator position back into the table.
        auto a = Evaluate(L"susyNoise(U, 25)", &names);
        auto b = Evaluate(L"susyNoise(U, 15)", &names);
        auto g = Evaluate(L"susyNoise(G, 10)", &names);
        EXPECT_TRUE(a.ok && b.ok && g.ok);
        EXPECT_EQ(Scalar(L"susyNoise(U)", &names), 40);
        std::vector<double> got = Elements(a.value);
        for (const auto* part : { &b.value, &g.value })
            for (double v : Elements(*part))
                got.push_back(v);
        return got;
    };
    EXPECT_EQ(draw(), want);
    // The same seed again repeats every value; so does "susyReset".
    EXPECT_EQ(draw(), want);
    // After the reset the first state created takes channel 0 again, so one call for 40 values
    // must match the first 40 of the reference.
    FakeResolver again;
    Scalar(L"susyReset()");
    again.AddTable(L"U", Evaluate(L"susyNoise(0)").value);
    auto repeat = Evaluate(L"susyNoise(U, 40)", &again);
    ASSERT_TRUE(repeat.ok);
    EXPECT_EQ(Elements(repeat.value), std::vector<double>(want.begin(), want.begin() + 40));
}

TEST(SusyState, ChannelsRoundRobinAndNoChannels)
{
    EXPECT_EQ(Scalar(L"susySet(0, 0, 0, 0, 0, 100, 5)"), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Evaluate(L"susyNoise(0)").value.GetValue(3, 0), i);
    EXPECT_EQ(Evaluate(L"susyNoise(0)").value.GetValue(3, 0), 0); // the 101st wraps
    // Setting the count also restarts the hand-out; with one channel each new state shares channel
    // 0.
    EXPECT_EQ(Scalar(L"susyRNG(1)"), 1);
    EXPECT_EQ(Evaluate(L"susyNoise(0)").value.GetValue(3, 0), 0);
    EXPECT_EQ(Evaluate(L"susyNoise(0)").value.GetValue(3, 0), 0);
    // A count that cannot be had leaves no channels: no channel is taken, noise is silent.
    EXPECT_EQ(Scalar(L"susyRNG(5000000)"), 1);
    FakeResolver names;
    auto& n = names.AddTable(L"N", Evaluate(L"susyNoise(0)").value);
    // A channel of -1 marks a state that got none; drawing from it succeeds and yields zeros.
    EXPECT_EQ(n.value.GetValue(3, 0), -1);
    EXPECT_EQ(Elements(Evaluate(L"susyNoise(N, 3)", &names).value), std::vector<double>(3, 0.0));
    // Brings channels back, since the empty set would otherwise persist into later tests of the
    // same process.
    EXPECT_EQ(Scalar(L"susyRNG(100, 173841)"), 100);
}

TEST(SusyNoise, CreateRulesClipResetAndFailures)
{
    Scalar(L"susySet(0, 0, 0, 0, 0, 2, 99)");
    EXPECT_EQ(Evaluate(L"susyNoise(2)").error, 33);
    // The second argument is the smoothing and the third the clip, stored in the opposite order in
    // rows 2 and 1. A smoothing of 1 and a negative clip are both stored as 0.
    auto smoothOne = Evaluate(L"susyNoise(0, 1, -3)");
    ASSERT_TRUE(smoothOne.ok);
    EXPECT_EQ(smoothOne.value.GetValue(1, 0), 0); // clip
    EXPECT_EQ(smoothOne.value.GetValue(2, 0), 0); // smoothing
    FakeResolver names;
    // Half the sum of 12 uniform values has a standard deviation of about 1 and can reach about 6,
    // so 500 draws would almost surely pass 1 without the clip.
    auto& g = names.AddTable(L"G", Evaluate(L"susyNoise(1, 0, 1)").value);
    auto clipped = Evaluate(L"susyNoise(G, 500)", &names);
    ASSERT_TRUE(clipped.ok);
    for (double v : Elements(clipped.value))
        ASSERT_LE(std::fabs(v), 1);
    // Taken before the two refused calls, to show that a failure does not advance the state.
    const auto before = Elements(g.value);
    names.numbers[L"a"] = Vec({ 1, 1, 1 });
    EXPECT_EQ(Evaluate(L"susyNoise(G, 2, a)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"susyNoise(G, -1)", &names).error, 33);
    EXPECT_EQ(Elements(g.value), before);
    EXPECT_EQ(Scalar(L"susyNoise(G, 0)", &names), 0);
    EXPECT_EQ(Scalar(L"susyNoise(G)", &names), 0);
    // An amplitude vector gives one sample per row; an envelope multiplies by position.
    names.numbers[L"env"] = Mat(3, 5, { 0, 1, 0, 10, 0, 0, 2, 0, 0, 0.1, 1, 0, 0, 0, 0 });
    // The three amplitudes set the number of samples, so no count is passed; above, a count of 2
    // contradicted them and failed.
    auto shaped = Evaluate(L"susyNoise(G, a, env)", &names);
    ASSERT_TRUE(shaped.ok);
    EXPECT_EQ(shaped.value.GetRows(), 3);
    EXPECT_EQ(shaped.value.GetValue(0, 0), 0); // the envelope is 0 at position 0
    // A state that is no table item cannot be advanced.
    names.numbers[L"s"] = g.value;
    EXPECT_EQ(Evaluate(L"susyNoise(s, 3)", &names).error, 36);
}

TEST(SusyFilter, SectionCasesEchoAndMix)
{
    FakeResolver names;
    const double twelfth = 1.0 / 12;
    names.numbers[L"p"] = Vec({ 1, 1, twelfth, 0 });
    // These parameters halve the output at each step: an impulse gives 0.5, 0.25, 0.125. The state
    // carries on into the tail call, whose two samples are 0.0625 and 0.03125.
    auto& f = names.AddTable(L"F", Evaluate(L"susyFilter(p)", &names).value);
    ASSERT_EQ(f.value.GetRows(), 9);
    names.numbers[L"x"] = Vec({ 1, 0, 0 });
    auto y = Evaluate(L"susyFilter(F, x)", &names);
    ASSERT_TRUE(y.ok);
    const auto v = Elements(y.value);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 0.5, 1e-15);
    EXPECT_NEAR(v[1], 0.25, 1e-15);
    EXPECT_NEAR(v[2], 0.125, 1e-15);
    // The tail form rings on with zero input.
    auto tail = Evaluate(L"susyFilter(F, 2, 0)", &names);
    ASSERT_TRUE(tail.ok);
    EXPECT_NEAR(tail.value.GetValue(1, 0), 0.03125, 1e-15);
    names.numbers[L"gain"] = Vec({ 0, 2, 0, 0 });
    names.AddTable(L"K", Evaluate(L"susyFilter(gain)", &names).value);
    EXPECT_EQ(Elements(Evaluate(L"susyFilter(K, x)", &names).value), (std::vector<double> { 2, 0, 0 }));
    names.numbers[L"bad"] = Vec({ 1, 1, 0.6, 0 });
    EXPECT_EQ(Evaluate(L"susyFilter(bad)", &names).error, 33);

    // One tap of length 3, g1 = 0, g2 = 1, two plain sections.
    names.numbers[L"e"] = Vec({ 1, 3, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0 });
    auto& echo = names.AddTable(L"E", Evaluate(L"susyEcho(e)", &names).value);
    // The state keeps the 12 parameters, 10 further values and one delay cell per sample of the
    // tap.
    ASSERT_EQ(echo.value.GetRows(), 12 + 10 + 3);
    names.numbers[L"in"] = Vec({ 1, 0, 0, 0 });
    EXPECT_EQ(Elements(Evaluate(L"susyEcho(E, in)", &names).value), (std::vector<double> { 2, 0, 0, 1 }));
    EXPECT_EQ(Scalar(L"susyEcho(E, 0)", &names), 0);
    EXPECT_EQ(Elements(Evaluate(L"susyEcho(E, in)", &names).value), (std::vector<double> { 2, 0, 0, 1 }));
    // No reset is needed before this run: the impulse comes out at index 3, so four samples later
    // the delay line no longer affects the output.
    EXPECT_EQ(Elements(Evaluate(L"susyEcho(E, 4, in)", &names).value), (std::vector<double> { 2, 0, 0, 1 }));

    names.numbers[L"a"] = Vec({ 1, 2, 3 });
    names.numbers[L"b"] = Vec({ 10, 20, 30, 40, 50 });
    // Arguments are multiplied in pairs and the products added; a last one without partner is
    // added as it is. Here 1 * 2 + 10 = 12, and past the end of a only b remains. The longest
    // vector sets the length, even when its factor is 0.
    EXPECT_EQ(
        Elements(Evaluate(L"susyMix(a, 2, b)", &names).value), (std::vector<double> { 12, 24, 36, 40, 50 }));
    EXPECT_EQ(
        Elements(Evaluate(L"susyMix(1, a, b, 0)", &names).value), (std::vector<double> { 1, 2, 3, 0, 0 }));
    EXPECT_EQ(Elements(Evaluate(L"susyMix(a, b)", &names).value), (std::vector<double> { 10, 40, 90, 0, 0 }));
}

TEST(SusyEnvelope, ShapesBuildAndTest)
{
    FakeResolver names;
    // Linear rise 0 -> 1 over [0, 0.5], then a cosine fall 1 -> 0 over [0.5, 1].
    names.numbers[L"pts"] = Mat(3, 4, { 0, 0, 0, 2, 0.5, 1, 0, 3, 1, 0, 0, 0 });
    auto built = Evaluate(L"susyEnv(0, pts)", &names);
    ASSERT_TRUE(built.ok) << built.error;
    names.numbers[L"env"] = built.value;
    EXPECT_EQ(Scalar(L"susyEnv(env)", &names), 1);
    names.numbers[L"u"] = Vec({ -0.1, 0, 0.25, 0.5, 0.75, 1, 1.1 });
    auto values = Elements(Evaluate(L"susyEnv(env, u)", &names).value);
    const double pi = std::acos(-1.0);
    // Positions before 0 and after 1 give 0. At 0.75 the cosine fall is half way: 1 - 0.5 * (1 -
    // cos(pi / 2)) = 0.5.
    const std::vector<double> want { 0, 0, 0.5, 1, 1 - 0.5 * (1 - std::cos(0.25 * pi / 0.5)), 0, 0 };
    ASSERT_EQ(values.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(values[i], want[i], 1e-12) << i;

    // A kind-2 position of -0.25 counts back from the end; a step switches at the middle.
    names.numbers[L"step"] = Mat(2, 4, { 0, 3, 2, 1, -0.25, 7, 2, 1 });
    names.numbers[L"s"] = Evaluate(L"susyEnv(0, step)", &names).value;
    EXPECT_EQ(
        Elements(Evaluate(L"susyEnv(s, u)", &names).value), (std::vector<double> { 0, 3, 3, 7, 7, 0, 0 }));

    // Three points in mode 1: both segments follow the one parabola through them.
    names.numbers[L"q"] = Mat(3, 2, { 0, 1, 0.5, 0, 1, 1 });
    names.numbers[L"pq"] = Evaluate(L"susyEnv(1, q)", &names).value;
    // 0.1 and 0.3 lie in the first segment and 0.8 in the second; the parabola gives 0.64, 0.16
    // and 0.36.
    names.numbers[L"w"] = Vec({ 0.1, 0.3, 0.8 });
    auto parabola = Elements(Evaluate(L"susyEnv(pq, w)", &names).value);
    for (size_t i = 0; i < 3; ++i) {
        const double x = std::vector<double> { 0.1, 0.3, 0.8 }[i];
        EXPECT_NEAR(parabola[i], 4 * (x - 0.5) * (x - 0.5), 1e-12);
    }

    names.numbers[L"four"] = Mat(3, 4, { 0, 1, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0 });
    // The one-argument form answers 0 for a matrix that is no envelope, where evaluating one is an
    // error.
    EXPECT_EQ(Scalar(L"susyEnv(four)", &names), 0);
    names.numbers[L"back"] = Mat(2, 2, { 0.5, 0, 0.2, 1 });
    EXPECT_EQ(Evaluate(L"susyEnv(0, back)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"susyEnv(2, pts)", &names).error, 33);
    // Raw points are not an envelope: they must go through the building call before positions can
    // be evaluated.
    EXPECT_EQ(Evaluate(L"susyEnv(pts, u)", &names).error, 33);
}

} // namespace
} // namespace qor
