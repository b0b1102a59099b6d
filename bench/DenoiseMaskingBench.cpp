// One step of DENOISE2 and of IRMORVIK on 1,025-bin spectra (blocks of 2048), through the
// atom's whole step (fetch, work, release), each against a plain loop (and, for IRMORVIK,
// FFTW plans of its own) doing the same arithmetic without the atom around it.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/shell/IdList.h"
#include "runtime/spu/SPAtom.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {
namespace {

// Both sides of each pair read the same fixed spectra, so their times differ by the machinery
// around the arithmetic and not by the data. On the atom's side, a rig sets or connects the
// numbered inputs, brings the atom to the started state, and then repeats one step in the timed
// loop. The plain loops write the same parameters out again as constants, so a value changed on
// one side has to change on the other or the pair stops being comparable.
constexpr int kBins = 1025;
// A real transform of 2048 points has 2048 / 2 + 1 = 1025 distinct bins, so kBins must follow this
// value.
constexpr int kBlock = 2048;
constexpr double kRate = 16000;

// The 1e-3 floor keeps every bin above zero, so means and levels formed from it can be divisors. A
// hump centred on bin 200 rises over a decaying ripple; the seed changes only the ripple.
std::vector<double> Spectrum(double seed)
{
    std::vector<double> x(kBins);
    for (int i = 0; i < kBins; ++i)
        x[i] = 1e-3 + std::pow(std::sin(seed * i), 2) / (1 + 0.01 * i)
            + std::exp(-std::pow((i - 200) / 20.0, 2));
    return x;
}

// An atom whose vector inputs come from outputs of the benchmark.
class CAtomRig {
public:
    CAtomRig(std::span<const SAtomClass> family, const wchar_t* type)
    {
        for (const SAtomClass& atomClass : family) {
            if (EqualIdNames(atomClass.name, type))
                m_atom = atomClass.make()->Create(nullptr);
        }
    }
    void Number(int input, double value) { m_atom->GetInput(input)->SetNumber(value); }
    void Text(int input, const wchar_t* text) { m_atom->GetInput(input)->SetString(text); }
    void Vector(int input, const std::vector<double>& values)
    {
        // The atom is connected by raw pointer, so the rig keeps each output alive. Holding them
        // through unique_ptr keeps their addresses fixed when the vector grows.
        m_sources.push_back(std::make_unique<CSPOut>());
        CSPData* data = m_sources.back()->Lock();
        data->SetVector(static_cast<int>(values.size()), values.data());
        m_sources.back()->Unlock(false);
        m_atom->GetInput(input)->Connect(m_sources.back().get());
    }
    // Prepare has to succeed twice before Start is tried, and the chain stops at the first step
    // that fails.
    bool Ready() { return m_atom && m_atom->Prepare() && m_atom->Prepare() && m_atom->Start(); }
    void Step()
    {
        m_atom->Evaluate();
        m_atom->EndStep();
    }

private:
    std::unique_ptr<CSPAtom> m_atom;
    std::vector<std::unique_ptr<CSPOut>> m_sources;
};

// ------------------------------------------------------------------------------------------
// DENOISE2, stereo in joint mode with weighting curves before and after the gain.

std::vector<double> Denoise2Par()
{
    // The plain loop repeats 4000, 7900, 0.05, 0.7, 18 and 12 from this list as its own constants.
    return { 0, 4000, 4000, 7900, 0.05, 0.7, 18, 12, 0, 1, 1, 1 };
}

void BM_Denoise2Atom_1025(benchmark::State& state)
{
    CAtomRig rig(DenoiseAtoms(), L"DENOISE2");
    rig.Number(1, kRate);
    rig.Number(2, kBlock);
    rig.Number(3, kBlock / 2);
    rig.Vector(4, Denoise2Par());
    rig.Vector(5, std::vector<double>(kBins, 0.9));
    rig.Vector(6, std::vector<double>(kBins, 1.1));
    rig.Vector(7, Spectrum(0.37));
    rig.Vector(8, Spectrum(0.11));
    if (!rig.Ready()) {
        state.SkipWithError("DENOISE2 did not prepare");
        return;
    }
    for (auto _ : state)
        rig.Step();
}
BENCHMARK(BM_Denoise2Atom_1025);

// Sample deviation in two passes, the mean first. It divides by count - 1, so count must be at
// least 2. The mean is handed back only if meanOut is not null.
double Deviation(const double* v, int first, int count, double* meanOut)
{
    double sum = 0;
    for (int i = first; i < first + count; ++i)
        sum += v[i];
    const double mean = sum / count;
    double squares = 0;
    for (int i = first; i < first + count; ++i)
        squares += (v[i] - mean) * (v[i] - mean);
    if (meanOut)
        *meanOut = mean;
    return std::sqrt(squares / (count - 1));
}

void BM_Denoise2PlainLoop_1025(benchmark::State& state)
{
    const std::vector<double> x1 = Spectrum(0.37), x2 = Spectrum(0.11), pre(kBins, 0.9), post(kBins, 1.1);
    std::vector<double> w1(kBins), w2(kBins), s1(kBins, 0.0), s2(kBins, 0.0), xl(kBins, 0.0), y1(kBins),
        y2(kBins), h1(kBins), h2(kBins);
    const double step = kRate / (kBins - 1);
    // The step is 16000 / 1024 = 15.625, so the first range is bins 0 to 256 and the second bins
    // 256 to 505 (250 bins); both include bin 256.
    const int first1 = 0, count1 = static_cast<int>(4000 / step) + 1;
    const int first2 = static_cast<int>(4000 / step), count2 = static_cast<int>(7900 / step) - first2 + 1;
    const double k = 0.7, a = 0.05;
    for (auto _ : state) {
        for (int i = 0; i < kBins; ++i) {
            xl[i] = a * xl[i] + (1 - a) * x2[i];
            w1[i] = x1[i] * pre[i];
            // s1, s2 and xl carry over from one iteration to the next. Starting from zero with
            // constant input, s1 is 0.3 of w1 after the first pass and 0.51 after the second.
            s1[i] = k * s1[i] + (1 - k) * w1[i];
            w2[i] = x2[i] * pre[i];
            s2[i] = k * s2[i] + (1 - k) * w2[i];
        }
        double mean2 = 0;
        const double sd1 = Deviation(s1.data(), first1, count1, nullptr);
        const double sd2 = Deviation(s2.data(), first2, count2, &mean2);
        // The squared ratio counts only when the second deviation is the larger, so g never falls
        // below 1, and a zero sd1 is never divided by. Deviations of 1 and 2 give g = 4.
        const double g = sd1 > 0 && sd2 > sd1 ? (sd2 / sd1) * (sd2 / sd1) : 1;
        const double level = (std::pow(10.0, 12 / 20.0) * g + std::pow(10.0, 18 / 20.0)) * mean2;
        for (int i = 0; i < kBins; ++i) {
            // With g = 1 the level is (3.98 + 7.94) * mean2, so a bin reaches the full gain of 1
            // at about 11.9 times that mean and gets proportionally less below it.
            h1[i] = std::min(s1[i] / level, 1.0);
            y1[i] = w1[i] * h1[i] * post[i];
        }
        // In joint mode the second channel receives the first one's output and gain; its own
        // spectrum acts only through sd2 and mean2.
        std::copy(y1.begin(), y1.end(), y2.begin());
        std::copy(h1.begin(), h1.end(), h2.begin());
        benchmark::DoNotOptimize(y2.data());
        benchmark::DoNotOptimize(h2.data());
        benchmark::DoNotOptimize(xl.data());
    }
}
BENCHMARK(BM_Denoise2PlainLoop_1025);

// ------------------------------------------------------------------------------------------
// IRMORVIK in Level mode with the default grid (forward FFT, kernel product, inverse FFT).

void BM_IrmorvikAtom_1025(benchmark::State& state)
{
    CAtomRig rig(IrmorvikAtoms(), L"IRMORVIK");
    rig.Vector(1, Spectrum(0.37));
    rig.Number(2, kRate);
    // The 6 given here returns in the plain version as the factor 1 / 10^0.6, about 0.251.
    rig.Number(4, 6);
    if (!rig.Ready()) {
        state.SkipWithError("IRMORVIK did not prepare");
        return;
    }
    for (auto _ : state)
        rig.Step();
}
BENCHMARK(BM_IrmorvikAtom_1025);

double Bark(double f)
{
    return f > 0 ? 13 * std::atan(0.00076 * f) + 3.5 * std::atan(f * f / 5.625e7) : 0;
}

void BM_IrmorvikPlainFFTW_1025(benchmark::State& state)
{
    // The grid the atom finds: doubled from 2N until every bin has a point of its own.
    int grid = 2 * kBlock;
    std::vector<int> map(kBins);
    double dz = 0;
    for (;;) {
        dz = Bark(kRate / 2) / grid;
        bool distinct = true;
        for (int i = kBins - 1; i >= 0; --i) {
            map[i] = static_cast<int>(std::trunc(Bark(i * kRate / kBlock) / dz + 0.5));
            // Bark rises with frequency, so the mapped points never change order and comparing
            // neighbours is enough to find any clash. At 4096 points the two top bins lie about
            // 1.04 points apart, so the first grid already passes.
            distinct = distinct && (i == kBins - 1 || map[i] != map[i + 1]);
        }
        if (distinct)
            break;
        grid *= 2;
    }
    // Mapped points run from 0 to grid, so no two are further apart than half of this length and
    // the circular convolution cannot wrap one onto another.
    const int length = 2 * grid;
    double* real = fftw_alloc_real(length);
    fftw_complex* spectrum = fftw_alloc_complex(length / 2 + 1);
    fftw_complex* kernel = fftw_alloc_complex(length / 2 + 1);
    fftw_plan forward = fftw_plan_dft_r2c_1d(length, real, spectrum, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(length, spectrum, real, FFTW_ESTIMATE);
    // Indices from grid upwards stand for negative distances: length - 1 is distance -1 and gets
    // the same value as index 1, which makes the kernel symmetric.
    for (int i = 0; i < length; ++i)
        real[i] = std::pow(10.0, -2.7 * std::abs(i < grid ? i : i - length) * dz) / length;
    fftw_execute(forward);
    // The forward plan is tied to these buffers and will overwrite spectrum on every pass, so the
    // kernel's transform is copied out.
    for (int b = 0; b <= length / 2; ++b) {
        kernel[b][0] = spectrum[b][0];
        kernel[b][1] = spectrum[b][1];
    }
    const std::vector<double> x = Spectrum(0.37);
    std::vector<double> weight(kBins), curve(kBins, 1 / 0.7943282347242815), m(kBins), y(kBins);
    for (int i = 0; i < kBins; ++i) {
        const double f = i * kRate / kBlock;
        weight[i] = 100 / (std::pow(1 + 1.4e-6 * f * f, 0.69) * 75 + 25);
    }
    const double lower = 1 / std::pow(10.0, 0.6);
    for (auto _ : state) {
        // The inverse transform left its result all over this buffer, and the bins fill only some
        // of the points, so it is cleared on each pass.
        std::fill(real, real + length, 0.0);
        for (int i = 0; i < kBins; ++i)
            real[map[i]] = x[i];
        fftw_execute(forward);
        for (int b = 0; b <= length / 2; ++b) {
            const double re = spectrum[b][0] * kernel[b][0] - spectrum[b][1] * kernel[b][1];
            const double im = spectrum[b][0] * kernel[b][1] + spectrum[b][1] * kernel[b][0];
            spectrum[b][0] = re;
            spectrum[b][1] = im;
        }
        fftw_execute(inverse);
        int masked = 0;
        for (int i = 0; i < kBins; ++i) {
            m[i] = real[map[i]] / length * weight[i] * curve[i] * lower;
            // Equality counts as masked: a bin survives only if it is strictly above its
            // threshold.
            const bool below = m[i] >= x[i];
            y[i] = below ? 0 : x[i];
            masked += below;
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(masked);
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(real);
    fftw_free(spectrum);
    fftw_free(kernel);
}
BENCHMARK(BM_IrmorvikPlainFFTW_1025);

} // namespace
} // namespace qor
