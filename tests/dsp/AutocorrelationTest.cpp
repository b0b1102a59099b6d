// The frame autocorrelation of the linear-prediction helpers against sums in long double, for
// frame and lag counts around the sizes its blocks of lags and of samples work in, lags past
// the frame included.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/lpc/LinearPrediction.h"

namespace qor {
namespace {

TEST(AutocorrelationTest, EveryLagAsTheDirectSum)
{
    const int shapes[][2] = { { 1, 0 }, { 3, 8 }, { 7, 4 }, { 8, 3 }, { 11, 7 }, { 17, 16 }, { 33, 5 },
        { 400, 16 }, { 401, 17 }, { 480, 19 }, { 1000, 40 } };
    std::mt19937_64 generator(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const auto& shape : shapes) {
        const int N = shape[0], M = shape[1];
        std::vector<double> x(static_cast<std::size_t>(N));
        for (double& v : x)
            v = unit(generator);
        std::vector<double> r(static_cast<std::size_t>(M + 1), -7.0);
        Autocorrelation(x.data(), N, M, r.data());
        for (int l = 0; l <= M; ++l) {
            long double sum = 0, magnitude = 0;
            for (int i = 0; i + l < N; ++i) {
                sum += static_cast<long double>(x[i]) * x[i + l];
                magnitude += std::fabs(x[i] * x[i + l]);
            }
            EXPECT_NEAR(r[l], static_cast<double>(sum), 1e-15 * static_cast<double>(magnitude) + 1e-300)
                << "N " << N << " M " << M << " lag " << l;
        }
    }
}

} // namespace
} // namespace qor
