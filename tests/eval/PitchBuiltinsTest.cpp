// "F0AC" against Praat's "To Pitch (ac)" with the same parameters on a numpy pulse train with
// a known F0 contour and on a sentence spoken by espeak-ng, a pure tone against its frequency,
// and "HCOMB" on hand-made harmonic spectra.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::PythonValues;

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "qor_pitch_" + std::to_string(getpid()) + "_" + name;
}

// Lines of a command's standard output, read as "time f0" pairs.
std::vector<std::pair<double, double>> PraatTrack(const std::string& wav)
{
    const std::string script = TempPath("pitch.praat");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(script.c_str(), "w"), &std::fclose);
        if (!f)
            return {};
        std::fputs("form args\n  sentence file\nendform\nRead from file: file$\n"
                   "To Pitch (ac): 0.01, 75, 15, \"no\", 0.05, 0.4, 0.01, 0.4, 0.2, 400\n"
                   "n = Get number of frames\nfor i to n\n  t = Get time from frame number: i\n"
                   "  f = Get value in frame: i, \"Hertz\"\n  if f = undefined\n    f = 0\n  endif\n"
                   "  appendInfoLine: fixed$(t, 6), \" \", fixed$(f, 6)\nendfor\n",
            f.get());
    }
    std::unique_ptr<FILE, test::SPipeClose> pipe(popen(("praat --run " + script + " " + wav).c_str(), "r"));
    std::vector<std::pair<double, double>> track;
    double t = 0, f = 0;
    while (pipe && std::fscanf(pipe.get(), "%lf %lf", &t, &f) == 2)
        track.emplace_back(t, f);
    pipe.reset();
    std::remove(script.c_str());
    return track;
}

// The 16-bit samples of the WAVE file (written by the Python program before), as numbers in
// -1 ... 1, followed by the sample rate as the last value.
qorNumber ReadBack(std::vector<double> values, double& fs)
{
    fs = values.back();
    values.pop_back();
    qorNumber x;
    x.SetVector(values.data(), static_cast<int>(values.size()));
    return x;
}

struct SAgreement {
    int matched = 0;
    int voicingAgrees = 0;
    int bothVoiced = 0;
    int withinOnePercent = 0;
    int withinFivePercent = 0;
};

// Our frame k lies at k * step + D / fs with D = trunc(window * fs) / 2; Praat's frames are
// matched by time.
SAgreement Compare(
    const std::vector<double>& ours, double fs, const std::vector<std::pair<double, double>>& praat)
{
    SAgreement a;
    const double half = std::floor(0.04 * fs) / 2;
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const double t = 0.01 * k + std::floor(half) / fs;
        for (const auto& [tp, fp] : praat) {
            if (std::fabs(tp - t) > 0.003)
                continue;
            ++a.matched;
            if ((ours[k] > 0) == (fp > 0))
                ++a.voicingAgrees;
            if (ours[k] > 0 && fp > 0) {
                ++a.bothVoiced;
                if (std::fabs(ours[k] - fp) <= 0.01 * fp)
                    ++a.withinOnePercent;
                if (std::fabs(ours[k] - fp) <= 0.05 * fp)
                    ++a.withinFivePercent;
            }
            break;
        }
    }
    return a;
}

// Praat refines the lag by sinc interpolation, F0AC by a parabola: on speech a few frames
// differ by a little more than 1 %, never by an octave.
void ExpectAgreement(const std::string& makeWave, double sharePrecise)
{
    const std::string wav = TempPath("signal.wav");
    const std::vector<double> values = PythonValues("import scipy.io.wavfile as wf\n" + makeWave
        + "\nq = np.round(np.clip(x, -1, 1) * 32767).astype(np.int16)\n"
          "wf.write('"
        + wav + "', fs, q)\nout(q / 32768.0)\nout([fs])\n");
    ASSERT_GT(values.size(), 1000u) << "python3 with numpy and scipy is needed";
    double fs = 0;
    FakeResolver names;
    names.numbers[L"x"] = ReadBack(values, fs);
    names.numbers[L"fs"] = test::Vec({ fs });
    const auto praat = PraatTrack(wav);
    std::remove(wav.c_str());
    ASSERT_GT(praat.size(), 10u) << "praat is needed";
    const auto out = Evaluate(L"F0AC(x, fs, 0.01, 75, 400, 3, 15, 0.05, 0.4, 0.01, 0.4, 0.2)", &names);
    ASSERT_TRUE(out.ok);
    const SAgreement a = Compare(Elements(out.value), fs, praat);
    EXPECT_GE(a.matched, static_cast<int>(praat.size()) - 2);
    EXPECT_GE(a.voicingAgrees, 0.95 * a.matched);
    EXPECT_GT(a.bothVoiced, a.matched / 3);
    EXPECT_GE(a.withinOnePercent, sharePrecise * a.bothVoiced);
    EXPECT_EQ(a.withinFivePercent, a.bothVoiced);
}

TEST(F0AC, PulseTrainWithAKnownContourAgreesWithPraat)
{
    // 2 s at 16 kHz: F0 glides from 110 to 230 Hz, with 0.3 s of silence in the middle; each
    // pulse is a decaying resonance at 700 Hz.
    ExpectAgreement("fs = 16000\nt = np.arange(int(2 * fs)) / fs\n"
                    "f0 = 110 + 120 * t / 2\nph = np.cumsum(f0) / fs\n"
                    "pulses = np.zeros_like(t)\nidx = np.nonzero(np.diff(np.floor(ph)) > 0)[0] + 1\n"
                    "pulses[idx] = 1.0\n"
                    "k = np.arange(200) / fs\nh = np.exp(-k * 300) * np.sin(2 * np.pi * 700 * k)\n"
                    "x = np.convolve(pulses, h)[:len(t)]\n"
                    "x[(t > 0.9) & (t < 1.2)] = 0\nx = 0.5 * x / np.max(np.abs(x))",
        1.0);
}

TEST(F0AC, SpokenSentenceAgreesWithPraat)
{
    const std::string wav = TempPath("espeak.wav");
    const std::string command
        = "espeak-ng -w " + wav + " 'The quick brown fox jumps over the lazy dog while we measure its pitch'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "espeak-ng is needed";
    ExpectAgreement("import scipy.io.wavfile as wf0\nfs, raw = wf0.read('" + wav
            + "')\nimport os\nos.remove('" + wav + "')\nx = raw / 32768.0",
        0.95);
}

TEST(F0AC, PureToneGivesItsFrequencyInEveryFrame)
{
    const double fs = 16000;
    std::vector<double> x(16000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3 * std::sin(2 * M_PI * 200 * i / fs);
    FakeResolver names;
    names.numbers[L"x"].SetVector(x.data(), static_cast<int>(x.size()));
    const auto out = Evaluate(L"F0AC(x, 16000, 0, 0, 0)", &names);
    ASSERT_TRUE(out.ok);
    const auto f0 = Elements(out.value);
    ASSERT_GE(f0.size(), 90u);
    for (double f : f0)
        EXPECT_NEAR(f, 200, 0.5);
}

TEST(F0AC, RefusesWhatItCannotAnalyse)
{
    FakeResolver names;
    std::vector<double> zeros(8000, 0.0), tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin(2 * M_PI * 150 * i / 8000.0);
    names.numbers[L"z"].SetVector(zeros.data(), 8000);
    names.numbers[L"x"].SetVector(tone.data(), 8000);
    names.numbers[L"r"] = test::Mat(1, 4, { 1, 2, 3, 4 });
    for (const wchar_t* text : { L"F0AC(z, 8000)", L"F0AC(x, 1000)", L"F0AC(x, 8000, 0, 300, 200)",
             L"F0AC(r, 8000)", L"F0AC(x, 0)", L"F0AC(x, 8000, 0, 5)" }) {
        const auto out = Evaluate(text, &names);
        EXPECT_FALSE(out.ok) << std::string(text, text + std::wcslen(text));
        EXPECT_EQ(out.error, 33);
    }
    EXPECT_TRUE(Evaluate(L"F0AC(x, 8000)", &names).ok);
}

// 128 bins: peaks 1/h at bins 20h with neighbours half as high, bin 40's neighbours uneven
// (0.3 and 0.2 around 0.5); between them a background alternating 0.01 (even bins) and 0.02.
qorNumber HarmonicSpectrum()
{
    std::vector<double> y(128);
    for (int k = 0; k < 128; ++k)
        y[k] = k % 2 == 0 ? 0.01 : 0.02;
    for (int h = 1; 20 * h < 127; ++h) {
        y[20 * h] = 1.0 / h;
        y[20 * h - 1] = y[20 * h + 1] = 0.5 / h;
    }
    y[39] = 0.3;
    y[41] = 0.2;
    qorNumber v;
    v.SetVector(y.data(), 128);
    return v;
}

TEST(HCOMB, StrongestPeakGivesTheHarmonicsAndTheirMeanFundamental)
{
    FakeResolver names;
    names.numbers[L"s"] = HarmonicSpectrum();
    const auto out = Evaluate(L"HCOMB(0, 0, s, 10, 30)", &names);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.value.GetRows(), 7);
    ASSERT_EQ(out.value.GetCols(), 3);
    // Bin 40: parabola through 0.3, 0.5, 0.2 has its vertex at -0.1 bins, value 0.5025.
    const double positions[] = { 20, 39.9, 60, 80, 100, 120 };
    const double levels[] = { 1, 0.5025, 1.0 / 3, 0.25, 0.2, 1.0 / 6 };
    for (int h = 1; h <= 6; ++h) {
        EXPECT_NEAR(out.value.GetValue(h, 0), positions[h - 1], 1e-12) << h;
        EXPECT_NEAR(out.value.GetValue(h, 1), levels[h - 1], 1e-12) << h;
        EXPECT_EQ(out.value.GetValue(h, 2), h);
    }
    EXPECT_NEAR(out.value.GetValue(0, 0), 419.9 / 21, 1e-12);
    EXPECT_EQ(out.value.GetValue(0, 1), 0);
}

TEST(HCOMB, MasksMarkTheHalfWidthOrTheWholePeak)
{
    FakeResolver names;
    names.numbers[L"s"] = HarmonicSpectrum();
    const auto whole = Evaluate(L"HCOMB(0, 1, s, 10, 30, 1, 1, 0, 4, 0, 4, 0)", &names);
    const auto narrow = Evaluate(L"HCOMB(0, 1, s, 10, 30)", &names);
    ASSERT_TRUE(whole.ok);
    ASSERT_TRUE(narrow.ok);
    ASSERT_EQ(whole.value.GetRows(), 128);
    for (int k = 0; k < 128; ++k) {
        const int offset = (k + 10) % 20 - 10; // distance to the nearest multiple of 20
        const bool nearPeak = k >= 18 && k <= 122;
        EXPECT_EQ(whole.value.GetValue(k, 0), nearPeak && std::abs(offset) <= 2 ? 1 : 0) << k;
        EXPECT_EQ(narrow.value.GetValue(k, 0), nearPeak && std::abs(offset) <= 1 ? 1 : 0) << k;
    }
}

TEST(HCOMB, NoHarmonicGivesRowZeroAlone)
{
    // Offset 100: the first harmonic searched, at bin 20 x 101, lies beyond the spectrum, so
    // the table has row 0 (estimate 0, 0, 0) alone, stored as a column.
    FakeResolver names;
    names.numbers[L"s"] = HarmonicSpectrum();
    for (int run = 0; run < 5; ++run) {
        test::LeaveStaleDoubles(3);
        const auto out = Evaluate(L"HCOMB(0, 0, s, 10, 30, 1, 1, 100)", &names);
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.value.GetRows(), 3);
        ASSERT_EQ(out.value.GetCols(), 1);
        EXPECT_EQ(Elements(out.value), std::vector<double>(3, 0.0));
    }
}

TEST(HCOMB, NoPeakGivesAnEmptyMaskOrFails)
{
    FakeResolver names;
    names.numbers[L"s"] = HarmonicSpectrum();
    names.numbers[L"flat"] = test::Vec({ 1, 1, 1, 1, 1, 1, 1, 1 });
    const auto mask = Evaluate(L"HCOMB(0, 1, flat, 1, 6)", &names);
    ASSERT_TRUE(mask.ok);
    EXPECT_EQ(Elements(mask.value), std::vector<double>(8, 0.0));
    EXPECT_EQ(Evaluate(L"HCOMB(0, 0, flat, 1, 6)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"HCOMB(0, 0)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"HCOMB(0, 0, 5, 1, 6)", &names).error, 33);
    // A share of 1 or more refuses every peak.
    EXPECT_EQ(Evaluate(L"HCOMB(0, 0, s, 10, 30, 1, 1, 0, 4, 1)", &names).error, 33);
}

} // namespace
} // namespace qor
