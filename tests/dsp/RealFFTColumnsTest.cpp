// ForwardRealColumns against the defining sum of the DFT, computed here in long double, and
// against CRealFFT bit for bit: frames that fill the transform (read where they lie) and
// shorter ones (zeros after them), frames at odd multiples of 8 bytes, lengths that are and
// are not powers of two, columns enough for several threads, and result storage at every
// 16-byte offset from a 64-byte boundary and at none (an odd multiple of 8 bytes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/fft/RealFFT.h"
#include "dsp/fft/RealFFTColumns.h"

namespace qor {
namespace {

struct SColumnsCase {
    int n;
    int rows;
    int columns;
    int offset; // bytes past a 64-byte boundary where the spectra start
};

constexpr SColumnsCase kCases[] = {
    { 16, 16, 70, 0 }, // two batches of 32 and a short one
    { 16, 11, 64, 16 }, // odd frames padded, whole batches only
    { 12, 12, 40, 32 }, // a length that is no power of two
    { 1024, 1000, 33, 48 }, { 64, 64, 96, 8 }, // storage no plan of the batches can take
    { 8, 5, 3, 0 }, // fewer columns than a batch
};

double Sample(int t, int c)
{
    return std::sin(0.37 * t + 0.11 * c) + 0.5 * std::cos(1.3 * t * (c % 7)) + (t == c % 5 ? 1 : 0);
}

TEST(RealFFTColumns, EveryColumnIsItsDft)
{
    for (const SColumnsCase& k : kCases) {
        std::vector<double> x(static_cast<std::size_t>(k.rows) * k.columns);
        for (int c = 0; c < k.columns; ++c)
            for (int t = 0; t < k.rows; ++t)
                x[static_cast<std::size_t>(c) * k.rows + t] = Sample(t, c);
        const std::size_t dist = static_cast<std::size_t>(k.n) + 2;
        std::vector<double> storage(dist * k.columns + 16, -7.0);
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        const std::size_t skip = (static_cast<std::size_t>(k.offset) + 64 - address % 64) % 64;
        ASSERT_EQ(skip % 8, 0u);
        double* spectra = storage.data() + skip / 8;
        ASSERT_TRUE(ForwardRealColumns(x.data(), k.rows, k.columns, k.n, spectra)) << k.n;
        double worst = 0;
        CRealFFT single(k.n);
        std::vector<double> alone(dist);
        for (int c = 0; c < k.columns; ++c) {
            const double* column = spectra + static_cast<std::size_t>(c) * dist;
            single.Forward(x.data() + static_cast<std::size_t>(c) * k.rows, k.rows, alone.data());
            for (std::size_t i = 0; i < dist; ++i)
                ASSERT_EQ(column[i], alone[i]) << "n " << k.n << ", column " << c << ", element " << i;
            for (int bin = 0; bin <= k.n / 2; ++bin) {
                long double re = 0, im = 0;
                for (int t = 0; t < k.rows && t < k.n; ++t) {
                    const long double phi = 2 * std::numbers::pi_v<long double> * bin * t / k.n;
                    re += Sample(t, c) * std::cos(phi);
                    im -= Sample(t, c) * std::sin(phi);
                }
                if (bin == 0 || 2 * bin == k.n) {
                    EXPECT_EQ(column[2 * bin + 1], 0.0) << k.n << " column " << c << " bin " << bin;
                }
                worst = std::max(worst, static_cast<double>(std::fabs(column[2 * bin] - re)));
                worst = std::max(worst, static_cast<double>(std::fabs(column[2 * bin + 1] - im)));
            }
        }
        EXPECT_LT(worst, 1e-11) << "n " << k.n << ", offset " << k.offset;
        // Nothing is written outside the spectra.
        for (std::size_t i = 0; i < skip / 8; ++i)
            EXPECT_EQ(storage[i], -7.0);
        for (std::size_t i = skip / 8 + dist * k.columns; i < storage.size(); ++i)
            EXPECT_EQ(storage[i], -7.0);
    }
}

TEST(RealFFTColumns, UnusableLengthsTransformNothing)
{
    const std::vector<double> x(40, 1.0);
    for (int n : { 6, 9, 0 }) {
        std::vector<double> spectra(400, -7.0);
        EXPECT_FALSE(ForwardRealColumns(x.data(), 4, 10, n, spectra.data())) << n;
        EXPECT_EQ(spectra, std::vector<double>(400, -7.0)) << n;
    }
}

} // namespace
} // namespace qor
