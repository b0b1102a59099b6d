// CALIBS (band bins, frames 3 .. N-2 of a run, silent spectra, refusals), HRTFR1 (nearest
// direction across +-180 degrees, resampling, the gain and delay of each ear, the mirrored
// table when only one ear has one, DF limits) and MYATOM (every kind of second operand).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "AtomHarness.h"

namespace qor::test {
namespace {

using std::wstring;

// Connects input i (1-based) of h to an array of the given columns.
void SetArrayInput(CAtomHarness& h, int i, const std::vector<std::vector<double>>& columns)
{
    // Builds an output holding the table and wires it to the input as if another atom had produced
    // it. There must be at least one column, and all columns must be as long as the first, whose
    // size is taken as the row count.
    auto source = std::make_unique<CSPOut>();
    std::vector<const double*> pointers;
    for (const auto& c : columns)
        pointers.push_back(c.data());
    CSPData* data = source->Lock();
    data->SetArrayColumns(
        static_cast<int>(columns.size()), static_cast<int>(columns[0].size()), pointers.data());
    source->Unlock(false);
    // The input is connected through a raw pointer, so the harness has to take over the source
    // afterwards to keep it alive beyond this function. Moving the unique_ptr leaves the object's
    // address unchanged, and so the connection stays valid.
    h.atom->GetInput(i)->Connect(source.get());
    // The harness may have been built with fewer inputs than i, as when input 7 is set after five
    // were given. The places between stay null.
    if (h.sources.size() < static_cast<std::size_t>(i))
        h.sources.resize(static_cast<std::size_t>(i));
    h.sources[static_cast<std::size_t>(i - 1)] = std::move(source);
}

Vector CalibSpectrum(double peak)
{
    // With the DF of 10 used below, bin 100 lies at 1000, the band centre FC. The other 199 bins
    // add up to 1.99.
    Vector x(200, 0.01);
    x[100] = peak;
    return x;
}

TEST(Calibs, BandAmplitudeAndShareOverFramesThreeToNMinusTwo)
{
    CAtomHarness h(L"CALIBS", { CalibSpectrum(1), 10.0, 1000.0, 100.0, 6.0 });
    ASSERT_TRUE(h.Prepare()) << h.Error();
    // Outputs 4 and 5 are the first and last bin of the band, both included: 94 to 106 is 13 bins,
    // the peak and twelve others.
    EXPECT_EQ(h.Values(4), Vector { 94 });
    EXPECT_EQ(h.Values(5), Vector { 106 });
    EXPECT_EQ(h.Values(6), Vector { 6 });
    // The peaks are 1, 4, 9, 16, 25 and 36, different in every frame, so a result taken from a
    // wrong frame would show. Of N = 6 frames only s = 2 and s = 3 count.
    for (int s = 0; s < 6; ++s) {
        h.SetVector(1, CalibSpectrum((s + 1.0) * (s + 1.0)));
        ASSERT_TRUE(h.Step());
    }
    // frames 3 and 4: peaks 9 and 16; the band holds the peak and 12 bins of 0.01
    const Vector a = h.Values(1);
    const Vector e = h.Values(2);
    ASSERT_EQ(a.size(), 2u);
    // The amplitude is the square root of the peak bin alone, 9 giving 3; the root of the band's
    // sum 9.12 would not pass. The share below does use the sums, 9.12 of 10.99 for the first
    // frame.
    EXPECT_DOUBLE_EQ(a[0], 3);
    EXPECT_DOUBLE_EQ(a[1], 4);
    EXPECT_NEAR(e[0], (9 + 0.12) / (9 + 1.99), 1e-14);
    EXPECT_NEAR(e[1], (16 + 0.12) / (16 + 1.99), 1e-14);
}

TEST(Calibs, SilenceGivesZeros)
{
    CAtomHarness h(L"CALIBS", { Vector(200, 0.0), 10.0, 1000.0, 100.0, 6.0 });
    ASSERT_TRUE(h.Prepare());
    // Four steps are enough to reach frames 3 and 4, the two that are reported. An all-zero
    // spectrum must give a share of 0 and not the NaN of 0 / 0.
    for (int s = 0; s < 4; ++s)
        ASSERT_TRUE(h.Step());
    EXPECT_EQ(h.Values(1), (Vector { 0, 0 }));
    EXPECT_EQ(h.Values(2), (Vector { 0, 0 }));
}

TEST(Calibs, Refusals)
{
    // Two cases put the band outside the spectrum: FC 10 with BW 100 reaches below bin 0, and with
    // 100 bins the centre bin 100 is already past the last one, 99.
    const struct {
        Value x, df, fc, bw, n;
        const wchar_t* text;
    } cases[] = {
        { 1.0, 10.0, 1000.0, 100.0, 6.0, L"input is not a vector" },
        { Vector(200, 0.0), 10.0, 1000.0, 100.0, 5.0, L"bad DF, FC, BW, and/or no. of frames" },
        { Vector(200, 0.0), 10.0, 10.0, 100.0, 6.0,
            L"calculated a bad number of pins - check FC, BW, and DF" },
        { Vector(100, 0.0), 10.0, 1000.0, 100.0, 6.0,
            L"calculated a bad number of pins - check FC, BW, and DF" },
        { Vector(200, 0.0), wstring(L"x"), 1000.0, 100.0, 6.0, L"DF is not a number" },
    };
    for (const auto& c : cases) {
        CAtomHarness h(L"CALIBS", { c.x, c.df, c.fc, c.bw, c.n });
        EXPECT_FALSE(h.Prepare());
        EXPECT_EQ(h.Error().substr(0, std::wstring(c.text).size()), c.text);
    }
}

// A table of three directions (azimuth, elevation, three magnitudes at DF, 2 DF, 3 DF).
std::vector<std::vector<double>> Table()
{
    // The outer list holds columns, so a direction is read downwards: the row at -170 has the
    // magnitudes 1, 2, 4, the row at 0 has 10, 20, 30 and the row at 90 has 20, 40, 60. No two
    // rows start alike, so the first magnitude tells which row was chosen.
    return { { -170, 0, 90 }, { 0, 0, 0 }, { 1, 10, 20 }, { 2, 20, 40 }, { 4, 30, 60 } };
}

TEST(Hrtfr1, NearestDirectionGainAndDelayPerEar)
{
    const int n = 513;
    const double sr = 44100, df = 50, d = 0.1, c = 343;
    const double dfspe = sr * 0.5 / (n - 1);
    ASSERT_DOUBLE_EQ(dfspe, 43.06640625);
    // a source at distance 2 m, azimuth 170 (the row at -170 is 20 degrees away, the one at
    // 90 80), gain 3; only HL: the right ear reads HL at -170 (the row at -170 itself)
    CAtomHarness h(L"HRTFR1",
        { Vector(n, 1.0), Vector(n, 0.0), Vector { 2, 0, 170, 3 }, sr, df, SEmpty {}, SEmpty {}, d, c });
    SetArrayInput(h, 6, Table());
    ASSERT_TRUE(h.Prepare()) << h.Error();
    ASSERT_TRUE(h.Step()) << h.Error();
    constexpr double pi = std::numbers::pi;
    const double az = 170 * pi / 180;
    for (int ear = 0; ear < 2; ++ear) {
        // Each ear lies d off the centre, and the shift has opposite signs for the two. For this
        // source the left distance is about 2.020 and the right about 1.985, so the gains are
        // about 1.485 and 1.511.
        const double offset = ear == 0 ? d : -d;
        const double y = 2 * std::sin(az) + offset, x = 2 * std::cos(az);
        const double o = std::hypot(x, y);
        const double gain = 3 / o;
        // The phase step per bin comes from the path difference to the centre distance 2, not from
        // the whole path. It is negative for the nearer right ear.
        const double delta = (o - 2) / c * 2 * pi * dfspe;
        const Vector amplitude = h.Values(1 + 3 * ear);
        const Vector phase = h.Values(2 + 3 * ear);
        const Vector level = h.Values(3 + 3 * ear);
        // These bins reach every branch below: 0 and 43.07 Hz hold the first magnitude, 86.13 and
        // 129.20 Hz fall in the two interpolated stretches, and 172.27 and 4306.64 Hz hold the
        // last one.
        for (int k : { 0, 1, 2, 3, 4, 100 }) {
            // row -170: values 1, 2, 4 at 50, 100, 150 Hz
            const double f = k * dfspe;
            const double mag = f <= 50 ? 1
                : f >= 150             ? 4
                : f <= 100             ? 1 + (f - 50) / 50
                                       : 2 + 2 * (f - 100) / 50;
            EXPECT_NEAR(amplitude[static_cast<std::size_t>(k)], mag * gain, 1e-12) << ear << " " << k;
            EXPECT_NEAR(level[static_cast<std::size_t>(k)], 20 * std::log10(mag * gain), 1e-12)
                << ear << " " << k;
            // fmod keeps the sign of its first argument, so the right ear's phases are expected in
            // (-2 pi, 0] and not wrapped to positive values.
            EXPECT_NEAR(phase[static_cast<std::size_t>(k)], std::fmod(k * delta, 2 * pi), 1e-12)
                << ear << " " << k;
        }
    }
}

TEST(Hrtfr1, SourceAtTheCentreDoublesTheGain)
{
    // With distance 0 both ears are 0.1 away, where gain / o would be 10. The expected values show
    // a factor of 2 instead, so the gain is limited close to the head.
    CAtomHarness h(L"HRTFR1", { Vector(513, 1.0), Vector(513, 0.0), Vector { 0, 0, 90, 1 }, 44100.0, 50.0 });
    SetArrayInput(h, 7, Table());
    ASSERT_TRUE(h.Prepare()) << h.Error();
    ASSERT_TRUE(h.Step());
    // HR row 90 for the right ear: 20 below 50 Hz, times 2 (o = 0.1)
    EXPECT_DOUBLE_EQ(h.Values(4)[0], 40);
    // the left ear reads HR at -90: the row at -170 is 80 away, the one at 0 90: value 1
    EXPECT_DOUBLE_EQ(h.Values(1)[0], 2);
}

TEST(Hrtfr1, Refusals)
{
    // The bin spacing is again 22050 / 512 = 43.07, so a DF of 40 is finer than the spectrum
    // itself.
    const struct {
        double df;
        const wchar_t* text;
    } cases[] = {
        { 40, L"bad fifth input (DF), or invalid combination with dfspe and srate" },
        { 5000, L"bad fifth input (DF), or invalid combination with dfspe and srate" },
    };
    for (const auto& c : cases) {
        CAtomHarness h(
            L"HRTFR1", { Vector(513, 1.0), Vector(513, 0.0), Vector { 1, 0, 0, 1 }, 44100.0, c.df });
        SetArrayInput(h, 6, Table());
        EXPECT_FALSE(h.Prepare());
        EXPECT_EQ(h.Error().substr(0, std::wstring(c.text).size()), c.text);
    }
    CAtomHarness none(
        L"HRTFR1", { Vector(513, 1.0), Vector(513, 0.0), Vector { 1, 0, 0, 1 }, 44100.0, 50.0 });
    EXPECT_FALSE(none.Prepare());
    EXPECT_EQ(none.Error().substr(0, 44), L"bad input HL and/or HR (one of them is NULL)");
    // This harness has no HL or HR either, yet the message is about P: the length check comes
    // before the one for missing tables.
    CAtomHarness shortP(
        L"HRTFR1", { Vector(513, 1.0), Vector(512, 0.0), Vector { 1, 0, 0, 1 }, 44100.0, 50.0 });
    EXPECT_FALSE(shortP.Prepare());
    EXPECT_EQ(shortP.Error(), L"input P is not a vector of length 513");
}

TEST(MyAtom, EveryKindOfOperand)
{
    const Vector v { 1, -2, 3 };
    // A number scales the vector and a vector multiplies it place by place, so { 2, 0, -1 } gives
    // { 2, 0, -3 }. An empty operand acts like "on". The product -2 × 0 is -0.0, which compares
    // equal to 0.
    const struct {
        Value any;
        Vector expected;
    } cases[] = {
        { wstring(L"on"), v },
        { wstring(L"On"), v },
        { wstring(L"off"), { 0, 0, 0 } },
        { 0.5, { 0.5, -1, 1.5 } },
        { SEmpty {}, v },
        { Vector { 2, 0, -1 }, { 2, 0, -3 } },
    };
    for (const auto& c : cases) {
        CAtomHarness h(L"MYATOM", { v, c.any });
        ASSERT_TRUE(h.Prepare()) << h.Error();
        ASSERT_TRUE(h.Step());
        EXPECT_EQ(h.Values(1), c.expected);
    }
    // Differing lengths are not refused by Prepare; they surface in the step, which reports the
    // error and leaves zeros of the first vector's length.
    CAtomHarness h(L"MYATOM", { v, Vector { 1, 2 } });
    ASSERT_TRUE(h.Prepare());
    h.Step();
    EXPECT_EQ(h.Error(), L"atom MYATOM, inputs are vectors of different length");
    EXPECT_EQ(h.Values(1), (Vector { 0, 0, 0 }));
    CAtomHarness bad(L"MYATOM", { 1.0 });
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error().substr(0, 35), L"input VECTOR must be of type vector");
}

} // namespace
} // namespace qor::test
