// The synthesiser's tone generators: sinusoids against numpy, block splitting, onset
// envelopes, partial sums with their normalisation, envelope waveforms and triggered voices.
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

std::vector<double> Joined(const std::vector<qorNumber>& parts)
{
    std::vector<double> all;
    for (const auto& p : parts)
        for (double v : Elements(p))
            all.push_back(v);
    return all;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

TEST(SusySTone, PlainSinusoidMatchesNumpyAndSplitsExactly)
{
    FakeResolver names;
    names.numbers[L"p"] = Vec({ 0.0123, 0.7 });
    auto& s = names.AddTable(L"S", Evaluate(L"susySTone(p)", &names).value);
    ASSERT_EQ(s.value.GetRows(), 23);
    auto a = Evaluate(L"susySTone(S, 100, 1)", &names);
    auto b = Evaluate(L"susySTone(S, 100, 1)", &names);
    ASSERT_TRUE(a.ok && b.ok) << a.error;
    const auto split = Joined({ a.value, b.value });
    ExpectNear(split, PythonValues("out(0.7 * np.sin(2 * np.pi * 0.0123 * np.arange(200)))"), 1e-9);
    EXPECT_EQ(Evaluate(L"susySTone(S)", &names).value.GetValue(0, 0), 200);

    // A reset needs a third argument; afterwards one call of 200 repeats the two of 100.
    EXPECT_EQ(Evaluate(L"susySTone(S, 0)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"susySTone(S, 0, 0)", &names).value.GetValue(0, 0), 0);
    EXPECT_EQ(Elements(Evaluate(L"susySTone(S, 200, 1)", &names).value), split);

    // A frequency factor per sample, an amplitude factor and the doubled frequency.
    Evaluate(L"susySTone(S, 0, 0)", &names);
    auto doubled = Evaluate(L"susySTone(S, 50, 2, 0.5)", &names);
    ASSERT_TRUE(doubled.ok);
    ExpectNear(Elements(doubled.value),
        PythonValues("out(0.35 * np.sin(2 * np.pi * 0.0246 * np.arange(50)))"), 1e-9);

    // A state that is no table item cannot be advanced; a failing call keeps the table.
    names.numbers[L"copy"] = s.value;
    EXPECT_EQ(Evaluate(L"susySTone(copy, 10, 1)", &names).error, 36);
    const auto before = Elements(s.value);
    names.numbers[L"wrong"] = Vec({ 1, 2, 3 });
    EXPECT_EQ(Evaluate(L"susySTone(S, 10, wrong)", &names).error, 33);
    EXPECT_EQ(Elements(s.value), before);
}

TEST(SusySTone, CreateRulesPhaseAndOnsetEnvelope)
{
    FakeResolver names;
    std::vector<double> seventeen(17, 0.0);
    seventeen[0] = 0.1;
    seventeen[1] = 1;
    qorNumber v;
    v.SetVector(seventeen.data(), 17);
    names.numbers[L"v"] = v;
    EXPECT_EQ(Evaluate(L"susySTone(v)", &names).error, 33);
    names.numbers[L"zero"] = Vec({ 0, 1 });
    EXPECT_EQ(Evaluate(L"susySTone(zero)", &names).error, 33);
    names.numbers[L"fm"] = Vec({ 0.1, 1, 0, 3 });
    EXPECT_EQ(Evaluate(L"susySTone(fm)", &names).error, 33);
    // The initial phase keeps its sign: -7 becomes -7 + 2 pi.
    names.numbers[L"neg"] = Vec({ 0.1, 1, -7 });
    auto neg = Evaluate(L"susySTone(neg)", &names);
    ASSERT_TRUE(neg.ok);
    EXPECT_NEAR(neg.value.GetValue(15, 0), std::fmod(-7.0, 2 * M_PI), 1e-15);
    EXPECT_NEAR(neg.value.GetValue(17, 0), std::fmod(-7.0, 2 * M_PI), 1e-15);

    // Linear onset from 0.2 over samples 2 ... 6, full from 6 to 10, linear offset to 0.5 by 14.
    // Frequency 0.25 with phase pi/2: the sinusoid is 1, 0, -1, 0, ...
    names.numbers[L"env"] = Vec({ 0.25, 1, M_PI / 2, 0, 0, 0, 0, 0, 0, 1, 0.2, 2, 6, 10, 14, 0.5 });
    names.AddTable(L"E", Evaluate(L"susySTone(env)", &names).value);
    auto shaped = Elements(Evaluate(L"susySTone(E, 16, 1)", &names).value);
    auto factor = [](double w) {
        if (w < 2)
            return 0.2;
        if (w < 6)
            return (w - 2) * 0.8 / 4 + 0.2;
        if (w < 10)
            return 1.0;
        if (w < 14)
            return 1 - (w - 10) * 0.5 / 4;
        return 0.5;
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(shaped[i], std::cos(M_PI / 2 * i) * factor(i), 1e-12) << i;
}

TEST(SusySTone, ModulatedTonesRepeatAfterAReseed)
{
    FakeResolver names;
    names.numbers[L"p"] = Vec({ 0.05, 1, 0, 2, 0.3, 0.5, 1, 0.2, 0 });
    auto draw = [&](bool split) {
        Evaluate(L"susySet(0, 0, 0, 0, 0, 4, 4242)");
        names.AddTable(L"S", Evaluate(L"susySTone(p)", &names).value);
        if (!split)
            return Elements(Evaluate(L"susySTone(S, 120, 1)", &names).value);
        return Joined({ Evaluate(L"susySTone(S, 70, 1)", &names).value,
            Evaluate(L"susySTone(S, 50, 1)", &names).value });
    };
    const auto whole = draw(false);
    EXPECT_EQ(draw(true), whole);
    // The modulation changes the signal from the second sample on.
    EXPECT_EQ(whole[0], 0);
    EXPECT_NE(whole[10], std::sin(2 * M_PI * 0.05 * 10));
}

TEST(SusyCTone, PartialSumsAndNormalisation)
{
    FakeResolver names;
    names.numbers[L"P"] = Mat(2, 2, { 0.01, 0.03, 1, 0.5 });
    auto& c = names.AddTable(L"C", Evaluate(L"susyCTone(P, 2)", &names).value);
    ASSERT_EQ(c.value.GetRows(), 4);
    ASSERT_EQ(c.value.GetCols(), 23);
    EXPECT_NEAR(c.value.GetValue(2, 0), 1 / 1.5, 1e-15);
    auto a = Evaluate(L"susyCTone(C, 30, 1)", &names);
    auto b = Evaluate(L"susyCTone(C, 30, 1)", &names);
    ASSERT_TRUE(a.ok && b.ok) << a.error;
    ExpectNear(Joined({ a.value, b.value }),
        PythonValues("n = np.arange(60)\nout((np.sin(2*np.pi*0.01*n) + 0.5*np.sin(2*np.pi*0.03*n)) / 1.5)"),
        1e-9);
    EXPECT_EQ(Evaluate(L"susyCTone(C)", &names).value.GetValue(0, 0), 60);

    // Frequency factors of n rows apply per partial even when the count is n.
    EXPECT_EQ(Evaluate(L"susyCTone(C, 0)", &names).value.GetValue(0, 0), 0);
    names.numbers[L"F"] = Vec({ 2, 1 });
    auto perPartial = Evaluate(L"susyCTone(C, 2, F)", &names);
    ASSERT_TRUE(perPartial.ok);
    ExpectNear(Elements(perPartial.value),
        { 0, (std::sin(2 * M_PI * 0.02) + 0.5 * std::sin(2 * M_PI * 0.03)) / 1.5 }, 1e-12);

    // Mode 2 with all amplitudes 0 keeps the factor 1; mode 3 fails.
    names.numbers[L"Z"] = Mat(2, 2, { 0.01, 0.03, 0, 0 });
    EXPECT_EQ(Evaluate(L"susyCTone(Z, 2)", &names).value.GetValue(2, 0), 1);
    EXPECT_EQ(Evaluate(L"susyCTone(Z, 3)", &names).error, 33);
    names.numbers[L"bad"] = Mat(4, 1, { 0.01, 1, 0, 5 });
    EXPECT_EQ(Evaluate(L"susyCTone(bad)", &names).error, 33);
}

TEST(SusyETone, WaveformPeriodsAndPhases)
{
    FakeResolver names;
    // A ramp 0 -> 1 over one period: at phase 2 pi k / 8 the value is k / 8.
    names.numbers[L"ramp"] = Mat(3, 5, { 0, 1, 0, 1, 0, 0, 2, 0, 1, 1, 1, 0, 0, 0, 0 });
    auto& e = names.AddTable(L"E", Evaluate(L"susyETone(0, ramp, 3)", &names).value);
    ASSERT_TRUE(e.value.IsValid());
    auto a = Elements(Evaluate(L"susyETone(E, 10, 0.125)", &names).value);
    ASSERT_EQ(a.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(a[i], (i % 8) / 8.0, 1e-12) << i; // starts at phase 0
    EXPECT_EQ(Evaluate(L"susyETone(E)", &names).value.GetValue(0, 0), 10);
    // After a reset the initial phase 3 holds.
    EXPECT_EQ(Evaluate(L"susyETone(E, 0)", &names).value.GetValue(0, 0), 0);
    EXPECT_NEAR(Evaluate(L"susyETone(E, 1)", &names).value.GetValue(0, 0), 3 / (2 * M_PI), 1e-12);

    // Mode 1: the phase counts samples over x1 = 4; K = 0 repeats the current value.
    names.numbers[L"steps"] = Mat(3, 5, { 0, 1, 0, 4, 0, 0, 2, 0, 0.25, 1, 1, 0, 0, 0, 0 });
    names.AddTable(L"M", Evaluate(L"susyETone(1, steps)", &names).value);
    ExpectNear(
        Elements(Evaluate(L"susyETone(M, 6, 1)", &names).value), { 0, 0.25, 0.5, 0.75, 0, 0.25 }, 1e-12);
    ExpectNear(Elements(Evaluate(L"susyETone(M, 3, 0)", &names).value), { 0.5, 0.5, 0.5 }, 1e-12);
    EXPECT_EQ(Evaluate(L"susyETone(2, steps)", &names).error, 33);
}

TEST(SusyRTone, TriggeredVoicesDurationsAndWaits)
{
    FakeResolver names;
    // Two voices, one partial each: duration, phase kind, frequency, amplitude, decay time.
    names.numbers[L"P"] = Mat(5, 2, { 3, 0, 0, 0, 0.1, 0.2, 1, 0.5, 0, 0 });
    auto& v = names.AddTable(L"V", Evaluate(L"susyRTone(P)", &names).value);
    ASSERT_EQ(v.value.GetRows(), 9);
    EXPECT_EQ(Elements(Evaluate(L"susyRTone(V, 4)", &names).value), std::vector<double>(4, 0.0));
    names.numbers[L"first"] = Vec({ 0, 5, -1 });
    EXPECT_EQ(Evaluate(L"susyRTone(V, 0, first, 2)", &names).value.GetValue(0, 0), 0);
    // Voice 0 sounds for its 3 samples at amplitude 2, then stays silent.
    auto out = Elements(Evaluate(L"susyRTone(V, 5)", &names).value);
    ExpectNear(out, { 0, 2 * std::sin(2 * M_PI * 0.1), 2 * std::sin(2 * M_PI * 0.2), 0, 0 }, 1e-12);
    // Voice 1 (no duration), with a gain per sample; the trigger of voice 0 again restarts it.
    names.numbers[L"both"] = Vec({ 0, 1 });
    Evaluate(L"susyRTone(V, 0, both, 1)", &names);
    names.numbers[L"g"] = Vec({ 1, 2, 3 });
    auto mixed = Elements(Evaluate(L"susyRTone(V, g)", &names).value);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(
            mixed[i], (i + 1) * (std::sin(2 * M_PI * 0.1 * i) + 0.5 * std::sin(2 * M_PI * 0.2 * i)), 1e-12);
    // A trigger without amplitude stops the voices.
    Evaluate(L"susyRTone(V, 0, both)", &names);
    EXPECT_EQ(Elements(Evaluate(L"susyRTone(V, 2)", &names).value), std::vector<double>(2, 0.0));
    // A negative time waits.
    v.value.At(1, 1) = -2;
    names.numbers[L"one"] = Vec({ 1 });
    Evaluate(L"susyRTone(V, 0, 1, 1)", &names);
    auto waited = Elements(Evaluate(L"susyRTone(V, 3)", &names).value);
    ExpectNear(waited, { 0, 0, 0 }, 1e-15); // sin(0) at time 0 as well
    EXPECT_NEAR(
        Evaluate(L"susyRTone(V, 1)", &names).value.GetValue(0, 0), 0.5 * std::sin(2 * M_PI * 0.2), 1e-12);
    EXPECT_EQ(Evaluate(L"susyRTone(V, 3, 1, g)", &names).error, 33);
}

} // namespace
} // namespace qor
