// The synthesiser's filter sections and delay network against the closed forms of their
// impulse responses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "dsp/filters/SusyEcho.h"

namespace qor {
namespace {

std::vector<double> Impulse(double* s, int n)
{
    std::vector<double> h;
    for (int i = 0; i < n; ++i)
        h.push_back(SSusyFilterSection::Process(s, i == 0 ? 1.0 : 0.0));
    return h;
}

TEST(SusyFilterSectionTest, ImpulseResponsesOfEveryType)
{
    const double gain = 1.5, f = 0.05, r = 0.9;
    const double sine = std::sin(2 * std::numbers::pi * f), theta = 2 * std::numbers::pi * f;
    const double a1 = 1 - sine, a2 = (1 - sine) / 2;
    // The resonator's gain makes its magnitude at f equal to gain.
    const double g = gain * (1 - r) * std::sqrt(1 - 2 * r * std::cos(2 * theta) + r * r);
    const auto resonator = [&](int n) {
        return n < 0 ? 0.0 : g * std::pow(r, n) * std::sin((n + 1) * theta) / std::sin(theta);
    };
    struct SCase {
        int type;
        std::function<double(int)> h;
    };
    const SCase cases[] = {
        { 0, [&](int n) { return n == 0 ? gain : 0.0; } },
        { 1, [&](int n) { return gain * a1 * std::pow(sine, n); } },
        { 2, [&](int n) { return gain * (n == 0 ? a2 : a2 * (1 + sine) * std::pow(sine, n - 1)); } },
        { 3, [&](int n) { return gain * a1 * std::pow(-sine, n); } },
        { 4, [&](int n) { return gain * (n == 0 ? a2 : -a2 * (1 + sine) * std::pow(-sine, n - 1)); } },
        { 5, resonator },
        { 6, [&](int n) { return resonator(n) - resonator(n - 2); } },
    };
    for (const SCase& c : cases) {
        double s[SSusyFilterSection::kSize];
        ASSERT_TRUE(SSusyFilterSection::Design(s, c.type, gain, f, r)) << c.type;
        const auto h = Impulse(s, 40);
        for (int n = 0; n < 40; ++n)
            EXPECT_NEAR(h[n], c.h(n), 1e-12) << c.type << " " << n;
        // Cleared, it starts again from rest.
        SSusyFilterSection::Clear(s);
        EXPECT_NEAR(Impulse(s, 1)[0], c.h(0), 1e-12) << c.type;
    }
    // The resonator's steady-state amplitude at f is the gain: its responses to a sine and a
    // cosine there are the two legs of that amplitude.
    double s[SSusyFilterSection::kSize], c[SSusyFilterSection::kSize];
    ASSERT_TRUE(SSusyFilterSection::Design(s, 5, gain, f, r));
    ASSERT_TRUE(SSusyFilterSection::Design(c, 5, gain, f, r));
    for (int n = 0; n < 2000; ++n) {
        const double ys = SSusyFilterSection::Process(s, std::sin(theta * n));
        const double yc = SSusyFilterSection::Process(c, std::cos(theta * n));
        if (n >= 1000) {
            EXPECT_NEAR(std::hypot(ys, yc), gain, 1e-9) << n;
        }
    }
}

TEST(SusyFilterSectionTest, RefusesTypesAndRanges)
{
    struct SCase {
        double type, f, r;
    };
    const SCase refused[] = { { -1, 0.1, 0.5 }, { 7, 0.1, 0.5 }, { NAN, 0.1, 0.5 }, { 5, -0.01, 0.5 },
        { 5, 0.51, 0.5 }, { 5, 0.1, -0.1 }, { 2, 0.1, 1.1 }, { 1, NAN, 0.5 } };
    for (const SCase& c : refused) {
        double s[SSusyFilterSection::kSize] = {};
        EXPECT_FALSE(SSusyFilterSection::Design(s, c.type, 1, c.f, c.r))
            << c.type << " " << c.f << " " << c.r;
    }
    // Gain only takes any frequency and radius; a fractional type counts as its whole part.
    double s[SSusyFilterSection::kSize];
    EXPECT_TRUE(SSusyFilterSection::Design(s, 0, 2, 9, -9));
    EXPECT_EQ(SSusyFilterSection::Process(s, 3), 6);
    EXPECT_TRUE(SSusyFilterSection::Design(s, 0.7, 2, 9, -9));
    EXPECT_EQ(SSusyFilterSection::Process(s, 3), 6);
    // A section whose type was overwritten passes nothing.
    s[0] = 7;
    EXPECT_EQ(SSusyFilterSection::Process(s, 3), 0);
}

TEST(SusyEchoTest, OneTapIsACombWithFeedForward)
{
    // w[n] = x[n] + g1 w[n - L]; y[n] = (go + gt) w[n] + gt g2 w[n - L].
    const int L = 3;
    const double g1 = 0.5, g2 = -0.25, gt = 2, go = 0.75;
    SEchoLayout layout { .taps = 1, .cells = L };
    std::vector<double> v(static_cast<std::size_t>(layout.Rows()), 0.0);
    v[0] = 1;
    v[1] = L;
    v[layout.TapAt(0)] = L;
    v[layout.GainAt(0)] = g1;
    v[layout.GainAt(0) + 1] = g2;
    ASSERT_TRUE(SSusyFilterSection::Design(&v[layout.SectionAt(0)], 0, gt, 0, 0));
    ASSERT_TRUE(SSusyFilterSection::Design(&v[layout.SectionAt(1)], 0, go, 0, 0));
    for (int n = 0; n < 20; ++n) {
        const double y = EchoStep(v.data(), layout, n == 0 ? 1.0 : 0.0);
        const int k = n / L;
        const double expected
            = n % L != 0 ? 0.0 : (go + gt) * std::pow(g1, k) + (k >= 1 ? gt * g2 * std::pow(g1, k - 1) : 0.0);
        EXPECT_DOUBLE_EQ(y, expected) << n;
        EXPECT_EQ(v[layout.TapAt(0) + 1], (n + 1) % L) << n;
    }
}

TEST(SusyEchoTest, NoTapsIsOneSection)
{
    SEchoLayout layout;
    std::vector<double> v(static_cast<std::size_t>(layout.Rows()), 0.0);
    ASSERT_TRUE(SSusyFilterSection::Design(&v[layout.SectionAt(0)], 1, 1, 0.1, 0));
    const double sine = std::sin(2 * std::numbers::pi * 0.1);
    for (int n = 0; n < 10; ++n)
        EXPECT_NEAR(EchoStep(v.data(), layout, n == 0 ? 1.0 : 0.0), (1 - sine) * std::pow(sine, n), 1e-15)
            << n;
}

} // namespace
} // namespace qor
