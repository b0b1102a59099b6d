// "PsaMeasure": bands, band levels of spectra, and Zwicker loudness against the published
// reference sounds and closed forms of the method's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EvalTestSupport.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;

constexpr int kBands = 28;
constexpr int kBand1k = 16;

// 28 levels at -60 dB except the given bands.
qorNumber Levels(std::initializer_list<std::pair<int, double>> set)
{
    std::vector<double> levels(kBands, -60);
    for (const auto& [band, level] : set)
        levels[band] = level;
    return test::Column(levels);
}

// The broadband machinery noise of the method's reference example (free field, 83.296 sone).
const std::vector<double> kMachineryNoise = { -60, -60, 78, 79, 89, 72, 80, 89, 75, 87, 85, 79, 86, 80, 71,
    70, 72, 71, 72, 74, 69, 65, 67, 77, 68, 58, 45, 30 };

// Core loudness of the 1 kHz critical band (threshold in quiet 3 dB, a0 0 dB, critical-band
// correction 1.5 dB) at band level L: 0.0635 10^(0.025 LTQ) ((0.75 + 0.25 10^((L - 1.5 - 3)/10))^0.25 - 1).
double Core1k(double level)
{
    return 0.0635 * std::pow(10.0, 0.075)
        * (std::pow(0.75 + 0.25 * std::pow(10.0, (level - 4.5) / 10), 0.25) - 1);
}

// Loudness of a lone 1 kHz band whose core c lies in (0.30, 0.42]: c over the band's 1.3 Bark
// (7.9 ... 9.2), then the upper slope falls through the ranges below 0.30 sone/Bark with the
// slopes of the high bands; each straight piece from n1 down to n2 at slope s adds
// (n1^2 - n2^2) / (2 s).
double LoneBandLoudness(double c)
{
    const double bounds[] = { c, 0.30, 0.22, 0.15, 0.10, 0.035, 0.0 };
    const double slopes[] = { 0.22, 0.17, 0.11, 0.08, 0.05, 0.02 };
    double n = 1.3 * c;
    for (int i = 0; i < 6; ++i)
        n += (bounds[i] * bounds[i] - bounds[i + 1] * bounds[i + 1]) / (2 * slopes[i]);
    return n;
}

TEST(PsaMeasureBands, CentresAndEdges)
{
    const auto centres = Evaluate(L"PsaMeasure(0)");
    ASSERT_TRUE(centres.ok);
    ASSERT_EQ(centres.value.GetRows(), kBands);
    ASSERT_EQ(centres.value.GetCols(), 1);
    // The preferred values of the base-ten steps 1000 10^((i - 16) / 10), rounded within 2 %.
    for (int i = 0; i < kBands; ++i)
        EXPECT_NEAR(centres.value.GetValue(i, 0) / (1000 * std::pow(10.0, (i - 16) / 10.0)), 1, 0.02) << i;
    EXPECT_EQ(centres.value.GetValue(16, 0), 1000);
    EXPECT_EQ(centres.value.GetValue(27, 0), 12500);

    const auto edges = Evaluate(L"PsaMeasure(0, 1)");
    ASSERT_TRUE(edges.ok);
    ASSERT_EQ(edges.value.GetRows(), kBands);
    ASSERT_EQ(edges.value.GetCols(), 2);
    EXPECT_EQ(edges.value.GetValue(0, 0), 22.4);
    EXPECT_EQ(edges.value.GetValue(0, 1), 28.2);
    EXPECT_EQ(edges.value.GetValue(27, 0), 11220);
    EXPECT_EQ(edges.value.GetValue(27, 1), 14130);
    for (int i = 0; i < kBands; ++i) {
        const double centre = centres.value.GetValue(i, 0);
        EXPECT_LT(edges.value.GetValue(i, 0), centre);
        EXPECT_GT(edges.value.GetValue(i, 1), centre);
        if (i > 0) {
            EXPECT_EQ(edges.value.GetValue(i, 0), edges.value.GetValue(i - 1, 1)) << i;
        }
    }
}

TEST(PsaMeasureSelfTest, ReproducesTheReferenceSounds)
{
    FakeResolver names;
    names.numbers[L"v"] = test::Vec({ 1, 2 });
    for (const wchar_t* call :
        { L"PsaMeasure(7)", L"PsaMeasure(-1)", L"PsaMeasure(v)", L"PsaMeasure(v, 1, 2)" }) {
        SCOPED_TRACE(call);
        const auto out = Evaluate(call, &names);
        ASSERT_TRUE(out.ok) << out.error;
        ASSERT_EQ(out.value.GetRows(), 2);
        ASSERT_EQ(out.value.GetCols(), 2);
        EXPECT_NEAR(out.value.GetValue(0, 0), 0.12605, 5e-6);
        EXPECT_EQ(out.value.GetValue(0, 1), 0.12605);
        EXPECT_NEAR(out.value.GetValue(1, 0), 83.296, 5e-4);
        EXPECT_EQ(out.value.GetValue(1, 1), 83.296);
    }
}

TEST(PsaMeasureLoudness, MachineryNoiseWithinTheReferenceTolerance)
{
    // Reference example of the method: 83.296 sone, to be met within 5 % and 0.1 sone.
    FakeResolver names;
    names.numbers[L"L"] = test::Column(kMachineryNoise);
    const auto n = Evaluate(L"PsaMeasure(2, 1, L)", &names);
    ASSERT_TRUE(n.ok);
    ASSERT_TRUE(n.value.IsScalar());
    EXPECT_NEAR(n.value.GetValue(0, 0), 83.296, 0.1);

    const auto record = Evaluate(L"PsaMeasure(3, 1, L)", &names);
    ASSERT_TRUE(record.ok);
    ASSERT_EQ(record.value.GetRows(), 242);
    ASSERT_EQ(record.value.GetCols(), 1);
    const double loudness = record.value.GetValue(0, 0);
    EXPECT_EQ(loudness, n.value.GetValue(0, 0));
    EXPECT_NEAR(record.value.GetValue(1, 0), 40 + 10 * std::log2(loudness), 1e-9);
    // N is the area under N'(z): the 0.1 Bark samples sum to it up to the sampling.
    double area = 0;
    for (int i = 2; i < 242; ++i) {
        EXPECT_GE(record.value.GetValue(i, 0), 0) << i;
        area += 0.1 * record.value.GetValue(i, 0);
    }
    EXPECT_NEAR(area, loudness, 0.01 * loudness);
}

TEST(PsaMeasureLoudness, OneKilohertzBandFollowsTheClosedForm)
{
    FakeResolver names;
    names.numbers[L"L40"] = Levels({ { kBand1k, 40 } });
    const double core = Core1k(40);
    ASSERT_GT(core, 0.30);
    ASSERT_LE(core, 0.42);
    const double expected = LoneBandLoudness(core);
    EXPECT_NEAR(expected, 0.9268, 1e-4); // close to, but not exactly, 1 sone
    EXPECT_NEAR(test::Scalar(L"PsaMeasure(2, 1, L40)", &names), expected, 1e-9);

    const auto record = Evaluate(L"PsaMeasure(3, 1, L40)", &names);
    ASSERT_TRUE(record.ok);
    const auto r = Elements(record.value);
    ASSERT_EQ(r.size(), 242u);
    EXPECT_NEAR(r[0], expected, 1e-9);
    EXPECT_NEAR(r[1], 40 * std::pow(expected + 0.0005, 0.35), 1e-9);
    // N'(z) at z = (i + 1) / 10 sits at record row i + 2: 0 below the band at 7.9 Bark, the
    // core from 8.0 to 9.2 Bark, then the slope 0.22 sone/Bark from the band limit.
    auto specific = [&r](double z) { return r[static_cast<std::size_t>(std::lround(z * 10)) + 1]; };
    EXPECT_EQ(specific(7.9), 0);
    EXPECT_NEAR(specific(8.0), core, 1e-12);
    EXPECT_NEAR(specific(9.2), core, 1e-12);
    EXPECT_NEAR(specific(9.3), core - (9.3 - 9.2001) * 0.22, 1e-9);
    EXPECT_EQ(specific(24.0), 0);
}

TEST(PsaMeasureLoudness, FieldSelection)
{
    FakeResolver names;
    names.numbers[L"L40"] = Levels({ { kBand1k, 40 } });
    names.numbers[L"L43"] = Levels({ { kBand1k, 43 } });
    const double free40 = test::Scalar(L"PsaMeasure(2, 1, L40)", &names);
    // The diffuse field raises the 1 kHz critical band by 3 dB.
    EXPECT_NEAR(test::Scalar(L"PsaMeasure(2, 0, L40)", &names),
        test::Scalar(L"PsaMeasure(2, 1, L43)", &names), 1e-12);
    EXPECT_GT(test::Scalar(L"PsaMeasure(2, 0, L40)", &names), free40);
    // Any positive value is the free field; a negative one keeps it.
    EXPECT_EQ(test::Scalar(L"PsaMeasure(2, 5, L40)", &names), free40);
    EXPECT_EQ(test::Scalar(L"PsaMeasure(2, -1, L40)", &names), free40);
}

TEST(PsaMeasureLoudness, SilenceAndSeveralColumns)
{
    FakeResolver names;
    names.numbers[L"quiet"] = Levels({});
    const auto record = Evaluate(L"PsaMeasure(3, 1, quiet)", &names);
    ASSERT_TRUE(record.ok);
    const auto r = Elements(record.value);
    EXPECT_EQ(r[0], 0);
    EXPECT_NEAR(r[1], 40 * std::pow(0.0005, 0.35), 1e-12);
    for (std::size_t i = 2; i < r.size(); ++i)
        EXPECT_EQ(r[i], 0) << i;

    // One result per column, in column order; a band below the threshold in quiet adds nothing.
    qorNumber three(kBands, 3);
    for (int i = 0; i < kBands; ++i) {
        *three.GetElementPtr(i, 0) = kMachineryNoise[static_cast<std::size_t>(i)];
        *three.GetElementPtr(i, 1) = i == kBand1k ? 40 : -60;
        *three.GetElementPtr(i, 2) = i == kBand1k ? 4 : -60;
    }
    names.numbers[L"three"] = three;
    const auto n = Evaluate(L"PsaMeasure(2, 1, three)", &names);
    ASSERT_TRUE(n.ok);
    ASSERT_EQ(n.value.GetRows(), 3);
    EXPECT_NEAR(n.value.GetValue(0, 0), 83.296, 5e-4);
    EXPECT_NEAR(n.value.GetValue(1, 0), LoneBandLoudness(Core1k(40)), 1e-9);
    EXPECT_EQ(n.value.GetValue(2, 0), 0);
    const auto records = Evaluate(L"PsaMeasure(3, 1, three)", &names);
    ASSERT_TRUE(records.ok);
    EXPECT_EQ(records.value.GetRows(), 242);
    EXPECT_EQ(records.value.GetCols(), 3);
}

TEST(PsaMeasureLoudness, LowBandsAreWeightedAndLoudLevelsStayFinite)
{
    FakeResolver names;
    // 50 Hz at 60 dB lies above the first weighting range (45 + 10 dB) and inside the second
    // (55 + 10 dB), which weights it by -10 dB to 50 dB; alone in the lowest critical band
    // (threshold 30 dB, no a0, correction -0.25 dB), whose core is then reduced by
    // 0.4 + 0.32 core^0.2.
    names.numbers[L"L50"] = Levels({ { 3, 60 } });
    const double raw = 0.0635 * std::pow(10.0, 0.75)
        * (std::pow(0.75 + 0.25 * std::pow(10.0, (50 + 0.25 - 30) / 10), 0.25) - 1);
    const double core = raw * (0.4 + 0.32 * std::pow(raw, 0.2));
    const auto record = Evaluate(L"PsaMeasure(3, 1, L50)", &names);
    ASSERT_TRUE(record.ok);
    EXPECT_NEAR(record.value.GetValue(2, 0), core, 1e-9); // z = 0.1 Bark (the bands at -60 dB add 1e-11)
    EXPECT_NEAR(record.value.GetValue(10, 0), core, 1e-9); // z = 0.9 Bark

    // Levels above every weighting range take the last one; nothing runs away.
    names.numbers[L"loud"] = Levels({ { 0, 140 }, { 5, 130 }, { kBand1k, 150 }, { 27, 300 } });
    const double n = test::Scalar(L"PsaMeasure(2, 1, loud)", &names);
    EXPECT_TRUE(std::isfinite(n));
    EXPECT_GT(n, 100);
}

TEST(PsaMeasureSpectrum, BandLevelsOfAFlatSpectrum)
{
    // Bins of 10 Hz, each of power 1, up to 19990 Hz; reference amplitude 2 (-6.02 dB). Each
    // band counts its multiples of 10 Hz from its lower to its upper edge (a bin on a shared
    // edge, 11220 Hz, belongs to the band below).
    const int counts[kBands] = { 0, 1, 1, 1, 2, 1, 3, 3, 3, 5, 6, 7, 9, 12, 14, 19, 23, 29, 36, 46, 58, 73,
        92, 116, 145, 184, 231, 291 };
    FakeResolver names;
    names.numbers[L"flat"] = test::Column(std::vector<double>(2000, 1.0));
    const auto out = Evaluate(L"PsaMeasure(1, flat, 10, 2)", &names);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), kBands);
    ASSERT_EQ(out.value.GetCols(), 1);
    for (int j = 0; j < kBands; ++j) {
        const double expected = counts[j] == 0 ? -60 : 10 * std::log10(counts[j]) - 20 * std::log10(2.0);
        EXPECT_NEAR(out.value.GetValue(j, 0), expected, 1e-12) << j;
    }
}

TEST(PsaMeasureSpectrum, UnfinishedBandsAndColumns)
{
    FakeResolver names;
    // Two spectra up to 1050 Hz: the 1 kHz band (891 ... 1122 Hz) is not finished, so it and
    // every band above stay at -60; the 800 Hz band is finished by the bin at 900 Hz.
    qorNumber two(106, 2);
    for (int k = 0; k < 106; ++k) {
        *two.GetElementPtr(k, 0) = 1;
        *two.GetElementPtr(k, 1) = k * 10 == 800 ? 1e-3 : 0; // -30 dB, and tiny levels clamp
    }
    names.numbers[L"two"] = two;
    const auto out = Evaluate(L"PsaMeasure(1, two, 10, 1)", &names);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.value.GetCols(), 2);
    EXPECT_NEAR(out.value.GetValue(15, 0), 10 * std::log10(19.0), 1e-12);
    EXPECT_NEAR(out.value.GetValue(15, 1), -30, 1e-12);
    for (int j = 16; j < kBands; ++j) {
        EXPECT_EQ(out.value.GetValue(j, 0), -60) << j;
        EXPECT_EQ(out.value.GetValue(j, 1), -60) << j;
    }
    names.numbers[L"faint"] = test::Vec({ 0, 0, 0, 1e-9, 0, 0 });
    const auto faint = Evaluate(L"PsaMeasure(1, faint, 10, 1)", &names);
    ASSERT_TRUE(faint.ok);
    EXPECT_EQ(faint.value.GetValue(1, 0), -60); // -90 dB clamps
}

TEST(PsaMeasureSpectrum, LoudnessOfASpectrumIsTheLoudnessOfItsBandLevels)
{
    FakeResolver names;
    // One bin at 1000 Hz of power 10^4 with reference 1: the 1 kHz band at 40 dB.
    std::vector<double> spectrum(2000, 0.0);
    spectrum[100] = 1e4;
    names.numbers[L"s"] = test::Column(spectrum);
    EXPECT_NEAR(test::Scalar(L"PsaMeasure(2, 1, s, 10, 1)", &names), LoneBandLoudness(Core1k(40)), 1e-9);
    const auto record = Evaluate(L"PsaMeasure(3, 1, s, 10, 1)", &names);
    ASSERT_TRUE(record.ok);
    EXPECT_EQ(record.value.GetRows(), 242);
    EXPECT_NEAR(record.value.GetValue(0, 0), LoneBandLoudness(Core1k(40)), 1e-9);
}

TEST(PsaMeasureFailures, BadCallsFailTheEvaluation)
{
    FakeResolver names;
    names.numbers[L"s"] = test::Column(std::vector<double>(100, 1.0));
    names.numbers[L"L"] = Levels({ { kBand1k, 40 } });
    names.numbers[L"L27"] = test::Column(std::vector<double>(27, 40.0));
    names.numbers[L"bad"] = Levels({ { 3, std::nan("") } });
    names.numbers[L"hot"] = Levels({ { 3, HUGE_VAL } });
    std::vector<double> broken(100, 1.0);
    broken[5] = std::nan("");
    names.numbers[L"sn"] = test::Column(broken);
    for (const wchar_t* call : {
             L"PsaMeasure(0, 1, 2)", // mode 0 takes one or two arguments
             L"PsaMeasure(1, s, 0, 1)", // bin width 0
             L"PsaMeasure(1, s, 10, 0)", // reference 0
             L"PsaMeasure(1, s, -10, 1)",
             L"PsaMeasure(1, s, 10)", // mode 1 takes four arguments
             L"PsaMeasure(1, s, 10, 1, 1)",
             L"PsaMeasure(1, 5, 10, 1)", // a spectrum of one value
             L"PsaMeasure(1, sn, 10, 1)", // NaN power
             L"PsaMeasure(1, s, s, 1)", // bin width not a scalar
             L"PsaMeasure(2, 1, L27)", // not 28 levels
             L"PsaMeasure(3, 1, 40)",
             L"PsaMeasure(2, 1, L, 1)", // four arguments
             L"PsaMeasure(2, 1)",
             L"PsaMeasure(2, s, L)", // field not a scalar
             L"PsaMeasure(2, 1, bad)", // NaN level
             L"PsaMeasure(3, 1, hot)", // +inf level
             L"PsaMeasure(2, 1, s, 0, 1)",
         }) {
        SCOPED_TRACE(call);
        const auto out = Evaluate(call, &names);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, 33);
    }
}

} // namespace
} // namespace qor
