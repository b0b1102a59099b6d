// Formant tracks of a synthetic vowel (120 Hz pulses through resonators at 700, 1220 and
// 2600 Hz, made by scipy): "LPC" per frame, the poles by "pztf", the tracks by "FORMANTS".
// F1 to F3 lie within 5 % of the resonators, and within 5 % of Praat's burg formants of the
// same sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eval/core/ExEval.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Evaluate;
using test::FakeResolver;
using test::PythonValues;

constexpr double kRate = 16000;
const double kFormants[3] = { 700, 1220, 2600 };

std::string VowelProgram(const std::string& wav)
{
    return "import scipy.signal as ss, wave\n"
           "fs = 16000; n = 8000\n"
           "x = np.zeros(n); x[::int(round(fs / 120))] = 1.0\n"
           "for f, b in ((700, 80), (1220, 90), (2600, 120)):\n"
           "    r = math.exp(-math.pi * b / fs)\n"
           "    x = ss.lfilter([1.0], [1.0, -2 * r * math.cos(2 * math.pi * f / fs), r * r], x)\n"
           "x = 0.5 * x / np.max(np.abs(x))\n"
           "with wave.open('"
        + wav
        + "', 'wb') as w:\n"
          "    w.setnchannels(1); w.setsampwidth(2); w.setframerate(fs)\n"
          "    w.writeframes((x * 32767).astype('<i2').tobytes())\n"
          "out(x)";
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(FormantTracks, SyntheticVowelAgainstResonatorsAndPraat)
{
    const std::string wav = ::testing::TempDir() + "qor_vowel_" + std::to_string(getpid()) + ".wav";
    const std::vector<double> x = PythonValues(VowelProgram(wav));
    ASSERT_EQ(x.size(), 8000u);
    const int frame = 400, hop = 100, order = 10;
    const int frames = (static_cast<int>(x.size()) - frame) / hop + 1;
    const int slots = 6;
    qorNumber candidates(frames, slots);
    candidates.SetAll(0);
    FakeResolver names;
    for (int f = 0; f < frames; ++f) {
        qorNumber chunk;
        chunk.SetVector(x.data() + f * hop, frame);
        names.numbers[L"x"] = chunk;
        // Pulses through resonators have no glottal tilt to undo: no pre-emphasis.
        auto lpc = Evaluate(L"LPC(x, 10, 0, 1)", &names);
        ASSERT_TRUE(lpc.ok) << lpc.error;
        // The poles are the roots of z^p + a1 z^(p-1) + ... + ap: ascending ap ... a1, 1.
        qorNumber model(order + 2, 2);
        model.SetAll(0);
        model.At(0, 0) = 1;
        model.At(0, 1) = order + 1;
        model.At(1, 0) = 1;
        for (int k = 0; k <= order; ++k)
            model.At(1 + k, 1) = lpc.value.GetValue(1 + order - k, 0);
        names.numbers[L"m"] = model;
        auto pz = Evaluate(L"pztf(m)", &names);
        ASSERT_TRUE(pz.ok) << pz.error;
        int slot = 0;
        for (int c = 1; c < pz.value.GetCols() && slot < slots; ++c) {
            const double modulus = pz.value.GetValue(0, c), angle = pz.value.GetValue(1, c);
            const double frequency = angle * kRate / 2, bandwidth = -std::log(modulus) * kRate / M_PI;
            if (angle > 0 && angle < 1 && frequency > 90 && frequency < kRate / 2 - 90 && bandwidth < 600)
                candidates.At(f, slot++) = frequency;
        }
    }
    names.numbers[L"c"] = candidates;
    auto tracks = Evaluate(L"FORMANTS(c, 0, 1, 50, 5)", &names);
    ASSERT_TRUE(tracks.ok) << tracks.error;
    ASSERT_GE(tracks.value.GetCols(), 3);
    double ours[3];
    for (int d = 0; d < 3; ++d) {
        std::vector<double> steady;
        for (int f = 5; f < frames - 5; ++f)
            if (tracks.value.GetValue(f, d) > 0)
                steady.push_back(tracks.value.GetValue(f, d));
        ASSERT_GT(steady.size(), static_cast<size_t>(frames / 2)) << "F" << d + 1;
        ours[d] = Median(steady);
        EXPECT_NEAR(ours[d], kFormants[d], 0.05 * kFormants[d]) << "F" << d + 1;
    }

    // Praat's burg formants of the same file (three formants below 3500 Hz, as many as the
    // vowel has), the medians over the same span.
    const std::string script = ::testing::TempDir() + "qor_vowel_" + std::to_string(getpid()) + ".praat";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(script.c_str(), "w"), &std::fclose);
        ASSERT_TRUE(f);
        std::fprintf(f.get(),
            "sound = Read from file: \"%s\"\n"
            "formant = To Formant (burg): 0.00625, 3, 3500, 0.025, 50\n"
            "for i to 3\n"
            "  q = Get quantile: i, 0.05, 0.45, \"hertz\", 0.5\n"
            "  appendInfoLine: fixed$ (q, 6)\n"
            "endfor\n",
            wav.c_str());
    }
    std::unique_ptr<FILE, test::SPipeClose> pipe(
        popen(("praat --run " + script + " 2>/dev/null").c_str(), "r"));
    ASSERT_TRUE(pipe);
    std::vector<double> praat;
    char line[128];
    while (std::fgets(line, sizeof line, pipe.get()))
        praat.push_back(std::strtod(line, nullptr));
    pipe.reset();
    std::remove(script.c_str());
    std::remove(wav.c_str());
    ASSERT_EQ(praat.size(), 3u) << "praat did not run";
    for (int d = 0; d < 3; ++d)
        EXPECT_NEAR(ours[d], praat[d], 0.05 * praat[d]) << "F" << d + 1 << " against Praat";
}

} // namespace
} // namespace qor
