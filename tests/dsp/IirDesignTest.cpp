// IIR designs against scipy.signal (butter, cheby1, ellip with the same edges and rate), the
// result codes of bad specifications, refused orders and stop bands, and designs on many threads.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "dsp/filters/IirDesign.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

// One design request, with the fields in the order DesignIirFilter takes its arguments. For
// elliptic filters the sign of stop picks its meaning: zero or below is an attenuation in dB,
// above zero a stop band edge in the unit of rate. The low-pass and high-pass rows leave edge2 at
// 0.
struct SDesignCase {
    int iirClass, type, order;
    double ripple, stop, rate, edge1, edge2;
};

// The scipy call that designs the same filter.
std::string ScipyCall(const SDesignCase& c)
{
    // Indexed by the type value, so the order must follow the IIR_ type constants, which start at
    // 1; slot 0 is a filler.
    static const char* const kTypes[] = { "", "lowpass", "bandpass", "highpass", "bandstop" };
    std::ostringstream s;
    // 17 significant digits carry a double through text unchanged, so scipy designs from exactly
    // the same numbers.
    s.precision(17);
    const bool band = c.type == IIR_BANDPASS || c.type == IIR_BANDSTOP;
    std::ostringstream wn;
    wn.precision(17);
    // scipy gets the edges in rising order, while DesignIirFilter gets them as the case gives
    // them. The row with 2000 and 300 thus also checks that swapped edges give the same filter.
    if (band)
        wn << "[" << std::min(c.edge1, c.edge2) << "," << std::max(c.edge1, c.edge2) << "]";
    else
        wn << c.edge1;
    // The argument lists differ: butter takes no ripple, cheby1 takes the ripple, and ellip also
    // takes the attenuation as a positive number, so a stop of -40 is written as 40.
    if (c.iirClass == IIR_BUTTERWORTH)
        s << "ss.butter(" << c.order << "," << wn.str();
    else if (c.iirClass == IIR_CHEBYSHEV)
        s << "ss.cheby1(" << c.order << "," << c.ripple << "," << wn.str();
    else
        s << "ss.ellip(" << c.order << "," << c.ripple << "," << -c.stop << "," << wn.str();
    s << ",btype='" << kTypes[c.type] << "',fs=" << c.rate << ")";
    return s.str();
}

TEST(IirDesign, MatchesScipy)
{
    const SDesignCase cases[] = {
        { IIR_BUTTERWORTH, IIR_LOWPASS, 2, 0, 0, 1, 0.25, 0 },
        { IIR_BUTTERWORTH, IIR_LOWPASS, 5, 0, 0, 8000, 250, 0 },
        { IIR_BUTTERWORTH, IIR_HIGHPASS, 1, 0, 0, 1, 0.25, 0 },
        { IIR_BUTTERWORTH, IIR_HIGHPASS, 4, 0, 0, 16000, 1000, 0 },
        { IIR_BUTTERWORTH, IIR_BANDPASS, 2, 0, 0, 8000, 500, 1500 },
        { IIR_BUTTERWORTH, IIR_BANDPASS, 3, 0, 0, 8000, 2000, 300 },
        { IIR_BUTTERWORTH, IIR_BANDSTOP, 3, 0, 0, 8000, 900, 1100 },
        { IIR_CHEBYSHEV, IIR_LOWPASS, 4, 1, 0, 1, 0.1, 0 },
        { IIR_CHEBYSHEV, IIR_LOWPASS, 5, 0.5, 0, 44100, 5000, 0 },
        { IIR_CHEBYSHEV, IIR_HIGHPASS, 3, 2, 0, 1, 0.3, 0 },
        { IIR_CHEBYSHEV, IIR_BANDPASS, 4, 1, 0, 1, 0.1, 0.2 },
        { IIR_CHEBYSHEV, IIR_BANDSTOP, 2, 0.5, 0, 1, 0.2, 0.3 },
        { IIR_ELLIPTIC, IIR_LOWPASS, 5, 0.5, -40, 1, 0.1, 0 },
        { IIR_ELLIPTIC, IIR_LOWPASS, 4, 1, -60, 16000, 2000, 0 },
        { IIR_ELLIPTIC, IIR_HIGHPASS, 3, 1, -50, 1, 0.2, 0 },
        { IIR_ELLIPTIC, IIR_HIGHPASS, 6, 0.1, -70, 48000, 3000, 0 },
        { IIR_ELLIPTIC, IIR_BANDPASS, 3, 0.5, -40, 1, 0.1, 0.2 },
        { IIR_ELLIPTIC, IIR_BANDPASS, 4, 1, -60, 8000, 1000, 2000 },
        { IIR_ELLIPTIC, IIR_BANDSTOP, 2, 1, -40, 1, 0.15, 0.25 },
    };
    // The cases share one Python run. Each prints its final order n, then n + 1 values of b and n
    // + 1 of a, which the loop below reads back in that sequence.
    std::string program = "import scipy.signal as ss\n";
    for (const SDesignCase& c : cases)
        program += "b, a = " + ScipyCall(c) + "\nout([len(a) - 1]); out(b); out(a)\n";
    const std::vector<double> reference = test::PythonValues(program);
    ASSERT_FALSE(reference.empty()) << "python3 with scipy is needed";
    // Read position in the flat reference list. A case takes 1 + 2(n + 1) values, 7 for a
    // second-order low-pass, so a wrong step would shift the cases after it.
    size_t at = 0;
    for (const SDesignCase& c : cases) {
        SCOPED_TRACE(ScipyCall(c));
        SIirDesign d;
        ASSERT_EQ(DesignIirFilter(c.iirClass, c.type, c.order, c.ripple, c.stop, c.rate, c.edge1, c.edge2, d),
            IIR_OK);
        ASSERT_LT(at, reference.size());
        // The order of the finished filter, not the requested one: band designs double it, so a
        // third-order band-pass has n = 6.
        const int n = static_cast<int>(reference[at++]);
        ASSERT_EQ(d.order, n);
        ASSERT_EQ(d.a.size(), size_t(n + 1));
        ASSERT_EQ(d.b.size(), size_t(n + 1));
        // The tolerance is about absolute for coefficients near zero and relative for large ones,
        // which high orders and narrow bands produce.
        for (int j = 0; j <= n; ++j)
            EXPECT_NEAR(d.b[j], reference[at + j], 1e-9 * (1 + std::fabs(reference[at + j]))) << "b" << j;
        at += n + 1;
        for (int j = 0; j <= n; ++j)
            EXPECT_NEAR(d.a[j], reference[at + j], 1e-9 * (1 + std::fabs(reference[at + j]))) << "a" << j;
        at += n + 1;
    }
}

// The closed form of the unit-gain half-band design.
TEST(IirDesign, HalfBandButterworth)
{
    SIirDesign d;
    ASSERT_EQ(DesignIirFilter(IIR_BUTTERWORTH, IIR_LOWPASS, 2, 0, 0, 1, 0.25, 0, d), IIR_OK);
    // An edge at a quarter of the rate prewarps to tan(pi/4) = 1. The bilinear transform of 1 /
    // (s^2 + sqrt(2) s + 1) then has the denominator (2 + sqrt(2)) + (2 - sqrt(2)) z^-2 with no
    // middle term, and the ratio of the two is r, about 0.1716.
    const double r = 3 - 2 * std::sqrt(2.0); // a[2]
    EXPECT_NEAR(d.a[0], 1, 1e-15);
    EXPECT_NEAR(d.a[1], 0, 1e-15);
    EXPECT_NEAR(d.a[2], r, 1e-15);
    // Unit gain at 0 Hz needs the sum of b, which is 4 b0, to equal the sum of a, which is 1 + r.
    // That makes b0 about 0.2929.
    const double b0 = (1 + r) / 4;
    EXPECT_NEAR(d.b[0], b0, 1e-15);
    EXPECT_NEAR(d.b[1], 2 * b0, 1e-15);
    EXPECT_NEAR(d.b[2], b0, 1e-15);
}

TEST(IirDesign, BadSpecificationsAndOrders)
{
    // The positive elliptic stops lie on the wrong side of the pass band: 0.05 below a low-pass
    // edge of 0.1, 0.15 inside a band-pass of 0.1 to 0.2.
    const struct {
        SDesignCase spec;
        int code;
    } cases[] = {
        { { 0, 1, 2, 1, 0, 1, 0.1, 0 }, IIR_BAD_CLASS },
        { { 1, 5, 2, 1, 0, 1, 0.1, 0 }, IIR_BAD_TYPE },
        { { 1, 1, 0, 1, 0, 1, 0.1, 0 }, IIR_BAD_ORDER },
        { { 2, 1, 2, 0, 0, 1, 0.1, 0 }, IIR_BAD_RIPPLE },
        { { 1, 1, 2, 0, 0, 0, 0.1, 0 }, IIR_BAD_RATE },
        { { 1, 1, 2, 0, 0, 1, 0.5, 0 }, IIR_BAD_EDGE1 },
        { { 1, 2, 2, 0, 0, 1, 0.1, 0 }, IIR_BAD_EDGE2 },
        { { 3, 1, 4, 1, 0.05, 1, 0.1, 0 }, IIR_STOP_LOWPASS },
        { { 3, 2, 4, 1, 0.15, 1, 0.1, 0.2 }, IIR_STOP_BANDPASS },
        { { 3, 3, 4, 1, 0.25, 1, 0.2, 0 }, IIR_STOP_HIGHPASS },
        { { 3, 4, 4, 1, 0.3, 1, 0.1, 0.2 }, IIR_STOP_BANDSTOP },
        { { 3, 1, 25, 1, -40, 1, 0.1, 0 }, IIR_ORDER_TOO_HIGH },
        { { 1, 1, 26, 0, 0, 1, 0.1, 0 }, IIR_ORDER_TOO_HIGH },
        { { 2, 3, 60, 1, 0, 1, 0.1, 0 }, IIR_ORDER_TOO_HIGH },
        { { 1, 2, 13, 0, 0, 1, 0.1, 0.2 }, IIR_BAND_ORDER_TOO_HIGH },
        { { 2, 4, 13, 1, 0, 1, 0.1, 0.2 }, IIR_BAND_ORDER_TOO_HIGH },
        // attenuations of 0 dB and at or below the ripple leave no stop band
        { { 3, 1, 4, 1, 0, 1, 0.1, 0 }, IIR_NO_STOP_BAND },
        { { 3, 1, 4, 1, -0.5, 1, 0.1, 0 }, IIR_NO_STOP_BAND },
        { { 3, 2, 4, 1, -1, 1, 0.1, 0.2 }, IIR_NO_STOP_BAND },
    };
    for (const auto& c : cases) {
        const SDesignCase& s = c.spec;
        SIirDesign d;
        // A marker that no design yields, so a write before the refusal shows up.
        d.order = -7;
        EXPECT_EQ(DesignIirFilter(s.iirClass, s.type, s.order, s.ripple, s.stop, s.rate, s.edge1, s.edge2, d),
            c.code)
            << s.iirClass << " " << s.type << " " << s.order << " " << s.stop;
        EXPECT_EQ(d.order, -7); // a refused design leaves the result alone
    }
    // the largest orders that fit
    SIirDesign d;
    // 25 is the limit on the final order. A band-pass of 12 doubles to 24 and fits, while 13 would
    // need 26.
    EXPECT_EQ(DesignIirFilter(1, 1, 25, 0, 0, 1, 0.1, 0, d), IIR_OK);
    EXPECT_EQ(d.order, 25);
    EXPECT_EQ(DesignIirFilter(1, 2, 12, 0, 0, 1, 0.1, 0.2, d), IIR_OK);
    EXPECT_EQ(d.order, 24);
}

// Orders far past what the root store holds are refused with the order's code before any
// root is made, up to the largest int: every class and type.
TEST(IirDesign, RefusesEveryOrderPastTheStore)
{
    // The elliptic rows use stop edges on the proper side of the pass band, so the order is what
    // gets refused and not the stop band.
    const struct {
        int iirClass, type;
        double stop, edge1, edge2;
    } designs[] = {
        { 1, 1, 0, 0.1, 0 },
        { 1, 2, 0, 0.1, 0.2 },
        { 1, 3, 0, 0.1, 0 },
        { 1, 4, 0, 0.1, 0.2 },
        { 2, 1, 0, 0.1, 0 },
        { 2, 2, 0, 0.1, 0.2 },
        { 2, 3, 0, 0.1, 0 },
        { 2, 4, 0, 0.1, 0.2 },
        { 3, 1, 0.2, 0.1, 0 },
        { 3, 2, 0.05, 0.2, 0.1 },
        { 3, 3, 0.05, 0.1, 0 },
        { 3, 4, 0.15, 0.2, 0.1 },
    };
    for (const auto& s : designs) {
        const bool band = s.type == 2 || s.type == 4;
        // Elliptic designs check their 2n + 2 roots first; the others their 2n or 4n.
        const int code = s.iirClass != 3 && band ? IIR_BAND_ORDER_TOO_HIGH : IIR_ORDER_TOO_HIGH;
        // 26 is just past the limit. The huge orders guard the root counts against int overflow:
        // for 1 << 30, 2n is already 2^31 and 4n would wrap to 0, which would look like a count
        // that fits.
        for (int order : { 26, 1000, 1 << 30, 1000000000, 2147483646, 2147483647 }) {
            SIirDesign d;
            d.order = -7;
            EXPECT_EQ(DesignIirFilter(s.iirClass, s.type, order, 1, s.stop, 1, s.edge1, s.edge2, d), code)
                << s.iirClass << " " << s.type << " " << order;
            EXPECT_EQ(d.order, -7);
        }
    }
}

// Even-order Chebyshev: the gain at 0 Hz is the bottom of the ripple.
TEST(IirDesign, EvenChebyshevGainAtZero)
{
    SIirDesign d;
    ASSERT_EQ(DesignIirFilter(IIR_CHEBYSHEV, IIR_LOWPASS, 4, 1, 0, 1, 0.1, 0, d), IIR_OK);
    // At 0 Hz z is 1, so the response reduces to the sum of b over the sum of a.
    double sb = 0, sa = 0;
    for (int j = 0; j <= 4; ++j) {
        sb += d.b[j];
        sa += d.a[j];
    }
    EXPECT_NEAR(sb / sa, std::pow(10.0, -1.0 / 20), 1e-12);
}

// Designs on many threads at once come out as on one thread.
TEST(IirDesign, ConcurrentDesignsAgree)
{
    // Both references are finished before the first thread starts and are just read afterwards, so
    // the threads can share them without a lock.
    SIirDesign lone[2];
    ASSERT_EQ(DesignIirFilter(IIR_ELLIPTIC, IIR_BANDPASS, 4, 1, -60, 8000, 1000, 2000, lone[0]), IIR_OK);
    ASSERT_EQ(DesignIirFilter(IIR_CHEBYSHEV, IIR_LOWPASS, 7, 0.5, 0, 8000, 1000, 0, lone[1]), IIR_OK);
    std::vector<std::thread> threads;
    // One counter per thread, sized up front, so no two threads write the same element. The checks
    // on them run on the main thread after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                SIirDesign d;
                // Neighbouring threads start on different designs and then alternate, so both
                // kinds overlap in time and shared working storage would mix their results.
                const int k = (t + i) % 2;
                const int rc = k == 0
                    ? DesignIirFilter(IIR_ELLIPTIC, IIR_BANDPASS, 4, 1, -60, 8000, 1000, 2000, d)
                    : DesignIirFilter(IIR_CHEBYSHEV, IIR_LOWPASS, 7, 0.5, 0, 8000, 1000, 0, d);
                // Compared exactly: the same arithmetic on the same input must give the same bits.
                if (rc != IIR_OK || d.a != lone[k].a || d.b != lone[k].b)
                    ++mismatches[t];
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

} // namespace
} // namespace qor
