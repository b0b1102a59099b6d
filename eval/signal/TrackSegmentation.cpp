// "ASeg1".
#include "eval/signal/TrackSegmentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// Each value becomes the sum of the values within width samples on either side that lie in
// the track, divided by 2 width + 1.
std::vector<double> Smoothed(const std::vector<double>& x, int width)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> y(x.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = std::max(i - width, 0); j <= std::min(i + width, n - 1); ++j)
            sum += x[j];
        // The divisor stays the same at the ends, so values there are pulled toward zero: 3, 3, 3
        // with width 1 becomes 2, 3, 2.
        y[i] = sum / (2 * width + 1);
    }
    return y;
}

// Mode 0: segments (start, rise, fall, end) around the maxima above t1, largest first.
std::vector<std::array<double, 4>> PeakSegments(
    std::vector<double> x, int minLength, double t1, double t2, int most)
{
    // The track is taken by value because each segment found is flattened in it. The caller makes
    // sure it is not empty, as x[p] is read at once.
    const int n = static_cast<int>(x.size());
    std::vector<std::array<double, 4>> found;
    while (static_cast<int>(found.size()) < most) {
        const int p = static_cast<int>(std::max_element(x.begin(), x.end()) - x.begin());
        const double w = x[p];
        if (!(w > t1))
            break;
        // Without a value at or below t1 before the peak, the segment starts at the first sample;
        // the end falls back to the last one likewise.
        int s = 0;
        for (int k = p - 1; k >= 0; --k)
            if (x[k] <= t1) {
                s = k;
                break;
            }
        // The rise is the first value within t2 of the peak and the fall is the last. For 0, 1, 4,
        // 5, 4, 1, 0 with t1 = 0.5 and t2 = 1 the segment is (0, 2, 4, 6).
        int r = p;
        for (int k = s; k < p; ++k)
            if (x[k] >= w - t2) {
                r = k;
                break;
            }
        int e = n - 1;
        for (int k = p + 1; k < n; ++k)
            if (x[k] <= t1) {
                e = k;
                break;
            }
        int q = p;
        for (int k = e; k > p; --k)
            if (x[k] >= w - t2) {
                q = k;
                break;
            }
        if (r < q && e - s + 1 >= minLength)
            found.push_back({ double(s), double(r), double(q), double(e) });
        // Flattening to t1 also happens for rejected segments. It takes the peak out of the next
        // search, so the loop ends, and it leaves a border at which neighbouring segments stop.
        std::fill(x.begin() + s, x.begin() + e + 1, t1);
    }
    return found;
}

// Mode 1: (start, end) of every run above t1 of minLength values, widened to the values at
// or below t2.
std::vector<std::array<double, 4>> RunSegments(
    const std::vector<double>& x, int minLength, double t1, double t2, int most)
{
    const int n = static_cast<int>(x.size());
    std::vector<std::array<double, 4>> found;
    int run = 0, first = 0;
    for (int i = 0; i < n && static_cast<int>(found.size()) < most; ++i) {
        if (!(x[i] > t1)) {
            run = 0;
            continue;
        }
        if (run++ == 0)
            first = i;
        // Equality holds once per run, at the sample where it reaches minLength, so a longer run
        // is not reported again.
        if (run != minLength)
            continue;
        // With t1 = 3, t2 = 1 and minLength 2, the track 0, 2, 4, 5, 2, 1, 0, 0 gives start 0 and
        // end 5.
        int start = 0;
        for (int k = first; k >= 0; --k)
            if (x[k] <= t2) {
                start = k;
                break;
            }
        // If the track never falls to t2 again, the end is n, one past the last sample.
        int end = n;
        for (int k = i + 1; k < n; ++k)
            if (x[k] <= t2) {
                end = k;
                break;
            }
        found.push_back({ double(start), double(end), 0, 0 });
        i = end; // the scan resumes at end + 1
    }
    return found;
}

} // namespace

bool SegmentTrack(const SBuiltinCall& call)
{
    double mode = 0, minimum = 0, smooth = 0, t1 = 0, t2 = 0;
    if (!IsColumnArgument(call, 0) || !GetScalarArgument(call, 1, mode)
        || !GetScalarArgument(call, 2, minimum) || !GetScalarArgument(call, 3, smooth)
        || !GetScalarArgument(call, 4, t1) || !GetScalarArgument(call, 5, t2))
        return false;
    const qorNumber& track = call.Arg(0);
    const int n = track.GetRows();
    const int minLength = TruncateToInt(minimum);
    const int width = TruncateToInt(smooth);
    // These limits also imply at least 8 samples, so both searches get a track that is not empty.
    if (minLength < 2 || minLength > n / 4 || width < 0)
        return false;
    std::vector<double> x(track.GetColumnData(0), track.GetColumnData(0) + n);
    // A width of half the track or more is ignored rather than rejected.
    if (width > 0 && width < n / 2)
        x = Smoothed(x, width);
    // Bounds the number of result columns: 100 samples with minLength 10 allow at most 11
    // segments.
    const int most = n / minLength + 1;
    std::vector<std::array<double, 4>> found;
    int rows = 4;
    if (mode == 0 && t2 > 0)
        found = PeakSegments(std::move(x), minLength, t1, t2, most);
    else if (mode == 1 && t1 >= t2) {
        found = RunSegments(x, minLength, t1, t2, most);
        rows = 2;
    } else
        return false;
    // Finding no segment counts as failure, so the caller never gets an empty result.
    if (found.empty() || !call.result.Allocate(rows, static_cast<int>(found.size())))
        return false;
    // One column per segment; mode 1 fills two rows and drops the unused zeros of the array.
    for (std::size_t c = 0; c < found.size(); ++c)
        for (int r = 0; r < rows; ++r)
            *call.result.GetElementPtr(r, static_cast<int>(c)) = found[c][static_cast<std::size_t>(r)];
    return true;
}

} // namespace qor
