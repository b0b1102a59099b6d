// Microphone-array kernels against their plain peers, in the same run:
//  - the beamformer's delay-and-sum core (32 microphones, 400 image points, 16 kHz, blocks of
//    0.1 s: ring writes, beams and power) against a plain delay-and-sum loop with wrapped
//    indices; the counter RTF is the real-time factor (block time / compute time);
//  - a CSIF source map of 4,096 points from a 64-microphone matrix (steering values and the
//    steered sum of the lower triangle) against steering values and w^H C w through
//    cblas_zgemv and a dot product over the full matrix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "dsp/arrays/DelaySum.h"
#include "zelatom/NumacGeometry.h"

#ifdef QOR_HAVE_CBLAS
#include <cblas.h>
#endif

namespace {

using qor::NumacWorkspace;
using Complex = std::complex<double>;

// Compares two array computations with plain versions of themselves on generated geometry and
// data. The delay-and-sum pair consumes the same repeatable noise block sample by sample, forms
// one beam per image point and smooths its square into a running power. The source map pair shares
// one prepared case, steers a 64 by 64 matrix to every point and normalises the result in the same
// way. Geometry, delays and matrices are set up before timing, so the loops measure only the
// repeated work.
constexpr double kRate = 16000;
constexpr int kBlock = 1600;

// Places n microphones around a circle, with x stretched by 0 to 4 percent in a cycle of five (m =
// 4 gives 1.04), so the delays are less regular than on a true circle. Channels count from 1.
std::vector<NumacWorkspace> Microphones(int n, double radius)
{
    std::vector<NumacWorkspace> mics(static_cast<std::size_t>(n));
    for (int m = 0; m < n; ++m) {
        const double a = 2 * M_PI * m / n;
        mics[static_cast<std::size_t>(m)].x = radius * std::cos(a) * (1 + 0.01 * (m % 5));
        mics[static_cast<std::size_t>(m)].y = radius * std::sin(a);
        mics[static_cast<std::size_t>(m)].channel = m + 1;
        mics[static_cast<std::size_t>(m)].weight = 1;
    }
    return mics;
}

// Fills a square grid row by row, with x changing fastest. For an even side the grid is not
// symmetric: side 20 and step 0.1 run from -1.0 to 0.9, with index 10 at zero.
std::vector<NumacWorkspace> ImagePoints(int side, double step, double z)
{
    std::vector<NumacWorkspace> points(static_cast<std::size_t>(side) * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            NumacWorkspace& p = points[static_cast<std::size_t>(i) * side + j];
            p.x = (j - side / 2) * step;
            p.y = (i - side / 2) * step;
            p.z = z;
        }
    return points;
}

std::vector<double> Noise(std::size_t n)
{
    // The fixed seed gives both delay-and-sum benchmarks the same input.
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> v(n);
    for (double& x : v)
        x = uniform(generator);
    return v;
}

void BM_DelaySumCore(benchmark::State& state)
{
    const auto mics = Microphones(32, 0.5);
    const auto points = ImagePoints(20, 0.1, 1.5);
    qor::CDelaySum core;
    // The delays depend on both point sets and the sample rate, so this has to come before the
    // first Write.
    core.Build(qor::ArrayPointsOf(mics), qor::ArrayPointsOf(points), 343, kRate, 0, 0);
    const std::vector<double> block = Noise(static_cast<std::size_t>(kBlock) * 32);
    std::vector<double> beams(points.size()), power(points.size());
    const double a = 0.01;
    for (auto _ : state) {
        for (int t = 0; t < kBlock; ++t) {
            // The block is interleaved, 32 channel values per time step, so step t starts at t *
            // 32. Each Write is followed by one Beam, which yields a value for every image point.
            core.Write(block.data() + static_cast<std::size_t>(t) * 32);
            core.Beam(beams.data());
            for (std::size_t p = 0; p < beams.size(); ++p)
                power[p] = (1 - a) * power[p] + a * beams[p] * beams[p];
        }
        benchmark::DoNotOptimize(power.data());
    }
    // One pass handles 1600 / 16000 = 0.1 s of sound, so a pass taking 10 ms gives an RTF of 10.
    state.counters["RTF"] = benchmark::Counter(
        kBlock / kRate * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DelaySumCore)->Unit(benchmark::kMillisecond);

// The textbook loop: per image point and microphone, the delayed sample read with wrapped
// indices from one ring per microphone and interpolated linearly.
void BM_DelaySumPlainLoop(benchmark::State& state)
{
    const auto mics = Microphones(32, 0.5);
    const auto points = ImagePoints(20, 0.1, 1.5);
    const std::size_t nM = mics.size(), nP = points.size();
    std::vector<int> delay(nM * nP);
    std::vector<double> frac(nM * nP), gain(nM * nP);
    int longest = 0;
    for (std::size_t p = 0; p < nP; ++p)
        for (std::size_t m = 0; m < nM; ++m) {
            const double r
                = std::hypot(mics[m].x - points[p].x, mics[m].y - points[p].y, mics[m].z - points[p].z);
            // Travel time in samples, split into a whole part and a fraction: 1.5 m gives 69.97,
            // so delay 69 and frac 0.97.
            const double tau = r / 343 * kRate;
            delay[p * nM + m] = static_cast<int>(tau);
            frac[p * nM + m] = tau - std::floor(tau);
            // Growing with distance, the gain offsets the 1/r decay of a spherical wave; dividing
            // by the microphone count turns the sum into a mean.
            gain[p * nM + m] = r / static_cast<double>(nM);
            longest = std::max(longest, delay[p * nM + m]);
        }
    // The oldest read lies at most longest + 1 samples behind pos, so the ring needs one entry
    // more than that. A smaller ring would return newer samples in place of the old ones.
    const int ring = longest + 2;
    std::vector<double> rings(nM * static_cast<std::size_t>(ring));
    const std::vector<double> block = Noise(static_cast<std::size_t>(kBlock) * 32);
    std::vector<double> power(nP);
    int pos = 0;
    const double a = 0.01;
    for (auto _ : state) {
        for (int t = 0; t < kBlock; ++t) {
            // Advancing before the write makes pos the newest sample of each ring during the reads
            // that follow.
            pos = (pos + 1) % ring;
            for (std::size_t m = 0; m < nM; ++m)
                rings[m * ring + pos] = block[static_cast<std::size_t>(t) * 32 + m];
            for (std::size_t p = 0; p < nP; ++p) {
                double b = 0;
                for (std::size_t m = 0; m < nM; ++m) {
                    // The farthest microphone hears a point last, so it waits least and the nearer
                    // ones wait longer, which lines up their samples.
                    const int d = longest - delay[p * nM + m];
                    // In C++ the remainder of a negative number is negative, hence the added ring:
                    // with ring 100, pos 3 and d 10, -7 becomes 93.
                    const int i0 = ((pos - d) % ring + ring) % ring;
                    const int i1 = (i0 - 1 + ring) % ring;
                    b += gain[p * nM + m]
                        * ((1 - frac[p * nM + m]) * rings[m * ring + i0]
                            + frac[p * nM + m] * rings[m * ring + i1]);
                }
                power[p] = (1 - a) * power[p] + a * b * b;
            }
        }
        benchmark::DoNotOptimize(power.data());
    }
    state.counters["RTF"] = benchmark::Counter(
        kBlock / kRate * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DelaySumPlainLoop)->Unit(benchmark::kMillisecond);

// The input shared by both map benchmarks. The matrix is kept twice, as separate real and
// imaginary arrays for SteeredMatrixSum and as complex values for BLAS, and both copies must hold
// the same numbers.
struct SMapCase {
    std::vector<NumacWorkspace> mics = Microphones(64, 0.6);
    std::vector<NumacWorkspace> points = ImagePoints(64, 0.03, 1.0);
    std::vector<double> re, im; // r + c n
    std::vector<Complex> full; // column-major, for zgemv
    // Wave number of a 2000 Hz tone at 343 m/s, about 36.6 radians per metre.
    double k = 2 * M_PI * 2000 / 343;

    SMapCase()
    {
        // The member initialisers have already run here, so mics and points are complete.
        const std::size_t n = mics.size();
        for (NumacWorkspace& p : points)
            p.SetGridPoint(0, p.x, p.y, p.z, false, mics);
        // the matrix of two monopoles plus a little noise on the diagonal
        std::vector<Complex> x(n);
        re.assign(n * n, 0.0);
        im.assign(n * n, 0.0);
        full.assign(n * n, Complex());
        for (const double sx : { 0.2, -0.4 }) {
            // Pressure at each microphone from a point source one metre away in z: amplitude 1/r
            // and a phase that falls with distance.
            for (std::size_t m = 0; m < n; ++m) {
                const double r = std::hypot(mics[m].x - sx, mics[m].y - 0.1, 1.0);
                x[m] = std::polar(1 / r, -k * r);
            }
            // Adds the outer product of x with its own conjugate. Each source is added on its own,
            // with no cross terms, as for uncorrelated sources, and the sum stays Hermitian.
            for (std::size_t c = 0; c < n; ++c)
                for (std::size_t r = 0; r < n; ++r)
                    full[r + c * n] += x[r] * std::conj(x[c]);
        }
        for (std::size_t i = 0; i < n * n; ++i) {
            re[i] = full[i].real();
            im[i] = full[i].imag();
        }
    }
};

void BM_CsifMap(benchmark::State& state)
{
    const SMapCase c;
    const std::size_t n = c.mics.size();
    std::vector<Complex> q(n);
    std::vector<double> map(c.points.size());
    for (auto _ : state) {
        for (std::size_t p = 0; p < c.points.size(); ++p) {
            // One distance per microphone for this point, read as the r of the spherical wave.
            const std::vector<double>& d = c.points[p].focus;
            double u = 0, u2 = 0;
            for (std::size_t m = 0; m < n; ++m) {
                // The phase sign is opposite to that in the BLAS version, because these values are
                // the conjugates of w there.
                q[m] = std::polar(1 / d[m], c.k * d[m]);
                const double w = 1 / (d[m] * d[m]);
                u += w;
                u2 += w * w;
            }
            const double s = qor::SteeredMatrixSum(q.data(), c.re.data(), c.im.data(), n, true);
            // This equals |s| / (u * n). With all 64 distances at 1 and a matching unit source, u
            // is 64 and s is 64 * 64 = 4096, so the map reads 1.
            map[p] = std::sqrt(s * s / (u * u) / static_cast<double>(n * n));
            (void)u2;
        }
        benchmark::DoNotOptimize(map.data());
    }
}
BENCHMARK(BM_CsifMap)->Unit(benchmark::kMillisecond);

#ifdef QOR_HAVE_CBLAS
void BM_CsifMapZgemv(benchmark::State& state)
{
    const SMapCase c;
    // The BLAS calls take int sizes and strides, so n is an int here.
    const int n = static_cast<int>(c.mics.size());
    std::vector<Complex> w(static_cast<std::size_t>(n)), cw(static_cast<std::size_t>(n));
    std::vector<double> map(c.points.size());
    const Complex one(1, 0), zero(0, 0);
    for (auto _ : state) {
        for (std::size_t p = 0; p < c.points.size(); ++p) {
            const std::vector<double>& d = c.points[p].focus;
            double u = 0;
            for (int m = 0; m < n; ++m) {
                w[static_cast<std::size_t>(m)]
                    = std::polar(1 / d[static_cast<std::size_t>(m)], -c.k * d[static_cast<std::size_t>(m)]);
                u += 1 / (d[static_cast<std::size_t>(m)] * d[static_cast<std::size_t>(m)]);
            }
            // Computes cw = C w over the full matrix. With a zero beta, the previous point's cw
            // does not enter the result.
            cblas_zgemv(
                CblasColMajor, CblasNoTrans, n, n, &one, c.full.data(), n, w.data(), 1, &zero, cw.data(), 1);
            Complex s;
            // zdotc conjugates its first argument, which gives w^H C w. For a Hermitian matrix
            // this is real up to rounding, so only the real part is used below.
            cblas_zdotc_sub(n, w.data(), 1, cw.data(), 1, &s);
            map[p] = std::sqrt(s.real() * s.real() / (u * u) / (static_cast<double>(n) * n));
        }
        benchmark::DoNotOptimize(map.data());
    }
}
BENCHMARK(BM_CsifMapZgemv)->Unit(benchmark::kMillisecond);
#endif

} // namespace
