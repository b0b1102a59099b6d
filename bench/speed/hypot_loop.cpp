// The peer of bench/speed/hypot.sh: a plain C++ loop out[i] = sqrt(x[i]*x[i] + y[i]*y[i]) over
// the same two vectors of 1e7 doubles as the script's VALUE items. Prints the best time of
// ten loops in milliseconds, into fresh memory (as an assignment to a new item writes) and
// into memory written before, and the sum of the result.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

int main()
{
    constexpr std::size_t n = 10000000;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = std::sin(0.001 * static_cast<double>(i));
        y[i] = std::cos(0.0007 * static_cast<double>(i));
    }
    auto loop = [&](double* out) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
    };
    using Clock = std::chrono::steady_clock;
    double fresh = 1e30, warm = 1e30, sum = 0;
    std::unique_ptr<double[]> kept(new double[n]);
    loop(kept.get());
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        for (int k = 0; k < 10; ++k) {
            std::unique_ptr<double[]> out(new double[n]);
            loop(out.get());
            sum += out[n - 1];
        }
        auto t1 = Clock::now();
        for (int k = 0; k < 10; ++k)
            loop(kept.get());
        auto t2 = Clock::now();
        fresh = std::min(fresh, std::chrono::duration<double, std::milli>(t1 - t0).count());
        warm = std::min(warm, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += kept[i];
    std::printf("%.3f %.3f %.17g %g\n", fresh, warm, total, sum);
    return 0;
}
