// "SIGSTAT".
#include "eval/signal/SignalStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// The largest histogram: 2^24 magnitudes and the zero row (24-bit codes fit). Wider codes of
// a full-scale signal would ask for gigabytes, so such a call fails instead.
constexpr std::int64_t kMaxHistogramRows = (std::int64_t { 1 } << 24) + 1;

// trunc(q x) as a 64-bit code; false for a value whose code does not fit.
bool ToCode(double q, double x, std::int64_t& code)
{
    const double v = std::trunc(q * x);
    // The limits lie just inside the 64-bit range, so the cast is defined; the negated test also
    // rejects NaN.
    if (!(v > -9.2e18 && v < 9.2e18))
        return false;
    code = static_cast<std::int64_t>(v);
    return true;
}

} // namespace

bool SignalStatistics(const SBuiltinCall& call)
{
    double mode = 0, bits = 0;
    if (call.count < 3 || !GetScalarArgument(call, 0, mode) || (mode != 0 && mode != 1))
        return false;
    // At least 16 samples are required, so x[0] exists and count is at least 15 even for
    // differences.
    if (!IsColumnArgument(call, 1) || call.Arg(1).GetRows() <= 15)
        return false;
    if (!GetScalarArgument(call, 2, bits) || !(bits >= 4 && bits <= 32))
        return false;
    const bool difference = ScalarOr(call, 3, 0) != 0;
    // Full scale 1.0 maps to 2^(bits - 1): 16 bits give q = 32768, and samples smaller than 1 /
    // 32768 in magnitude become code 0.
    const double q = std::ldexp(1.0, static_cast<int>(bits) - 1);
    const qorNumber& signal = call.Arg(1);
    const double* x = signal.GetColumnData(0);
    const int n = signal.GetRows();
    // Differences need a following sample, so the last one has no code of its own and is left out
    // of the level figures too.
    const int count = difference ? n - 1 : n;

    double sum = 0, squares = 0, low = x[0], high = x[0];
    for (int i = 0; i < count; ++i) {
        sum += x[i];
        squares += x[i] * x[i];
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
    }
    std::vector<std::int64_t> codes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::int64_t k = 0;
        if (!ToCode(q, x[i], k))
            return false;
        if (difference) {
            std::int64_t next = 0;
            if (!ToCode(q, x[i + 1], next))
                return false;
            // The difference is taken between quantised codes, not between samples, so steps that
            // stay within one code count as silence.
            k = next - k;
        }
        codes[static_cast<std::size_t>(i)] = k;
    }
    const auto [smallest, largest] = std::minmax_element(codes.begin(), codes.end());
    if (mode == 1) {
        // The row index is the code's magnitude, so the larger end of the range sets the size:
        // codes -3, 0, 2 need 4 rows and give 1, 0, 1, 1.
        const std::int64_t top = std::max(std::llabs(*smallest), std::llabs(*largest));
        if (top + 1 > kMaxHistogramRows)
            return false;
        std::vector<double> histogram(static_cast<std::size_t>(top + 1), 0.0);
        for (std::int64_t k : codes)
            histogram[static_cast<std::size_t>(std::llabs(k))] += 1;
        return call.result.SetVector(histogram.data(), static_cast<int>(histogram.size()));
    }
    int zeros = 0, run = 0, runStart = 0, longest = 0, longestStart = 0;
    for (int i = 0; i < count; ++i) {
        if (codes[static_cast<std::size_t>(i)] != 0) {
            run = 0;
            continue;
        }
        ++zeros;
        if (run++ == 0)
            runStart = i;
        // The strict comparison keeps the earliest of equally long runs: codes 0, 0, 5, 0, 0 give
        // 4 zeros, longest run 2, start 0. With no zeros the start is also 0, so the length tells
        // the cases apart.
        if (run > longest) {
            longest = run;
            longestStart = runStart;
        }
    }
    const double out[10] = { static_cast<double>(count), sum / count, std::sqrt(squares / count), low, high,
        static_cast<double>(*smallest), static_cast<double>(*largest), static_cast<double>(zeros),
        static_cast<double>(longest), static_cast<double>(longestStart) };
    return call.result.SetVector(out, 10);
}

} // namespace qor
