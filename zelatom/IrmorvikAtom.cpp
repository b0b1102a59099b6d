// IRMORVIK  X, SR, MODE, PAR, L, U, T, NB, RHT, NORM -> Y, M, MC, MA
//           irrelevance reduction of a power spectrum: the masking threshold M is the
//           spectrum spread along the Bark scale with a two-slope spreading function (fast
//           convolution on a uniform Bark grid); bins below it are removed from Y. The
//           threshold is lowered by a level (Level), or scaled by a search until a share of
//           the energy (Energy) or of the bins (Bins) stays above it. MC is the measure of the
//           step (share masked, or the shift found in dB), MA its mean since preparation.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kIrmorvikInputs[]
    = { L"X", L"SR", L"MODE", L"PAR", L"L", L"U", L"T", L"NB", L"RHT", L"NORM", nullptr };
constexpr const wchar_t* kIrmorvikOutputs[] = { L"Y", L"M", L"MC", L"MA", nullptr };
constexpr const wchar_t* kModeKeywords[] = { L"Level", L"Energy", L"Bins", nullptr };
constexpr const wchar_t* kNormKeywords[] = { L"no", L"forward", L"backward", L"full", L"old", nullptr };

enum ECriterion { CRIT_LEVEL, CRIT_ENERGY, CRIT_BINS };
enum ENormBits { NORM_FORWARD = 1, NORM_BACKWARD = 2, NORM_OLD = 4 };
constexpr int kNormBackward = 2; // the default keyword

// The Bark grid grows by doubling until neighbouring bins have distinct points; this many
// points at most (the grid and its kernel then take 2 x 16 MB).
constexpr int kMaxBarkGrid = 1 << 20;
// Rounds of the threshold search before it settles for the best threshold it has seen.
constexpr int kMaxSearchRounds = 200;

double Bark(double f)
{
    return f > 0 ? 13 * std::atan(0.00076 * f) + 3.5 * std::atan(f * f / 5.625e7) : 0;
}

// The weighting curve W(f).
double Weighting(double f)
{
    return (std::pow(1 + 1.4e-6 * f * f, 0.69) * 75 + 25) / 100;
}

// The spreading function in dB at a Bark distance x.
struct SSpreading {
    double lower, upper, rounding; // L, U, T

    double operator()(double x) const
    {
        const double x0 = std::sqrt(rounding / (upper * lower)) * (lower - upper) / 2;
        return (x + x0) * (lower - upper) / 2 + std::sqrt(lower * rounding * upper)
            - std::sqrt((x + x0) * (x + x0) + rounding) * (lower + upper) / 2;
    }
};

class CSPAtomPSAIRMORVIK final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kIrmorvikInputs, kIrmorvikOutputs };

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const int n = m_bins;
        const CSPData& xv = *in[0];
        if (xv.GetType() != SPDATA_VECTOR || xv.GetLength() != n || out[0]->GetLength() != n
            || out[1]->GetLength() != n)
            return AbortStep(L"IRMORVIK: the spectrum X changed its length since preparation");
        TakeCriterion(in[2], in[3]);
        const double* x = xv.GetVector(0);
        double* y = out[0]->GetVector(0);
        double* m = out[1]->GetVector(0);
        Threshold(x, m);
        double measure = 0;
        if (m_criterion == CRIT_LEVEL)
            measure = ApplyLevel(x, y, m);
        else
            measure = Search(x, y, m);
        out[2]->UpdateNumber(measure);
        const double mean = (out[3]->GetNumber() * m_steps + measure) / (m_steps + 1);
        out[3]->UpdateNumber(mean);
        ++m_steps;
        return EStep::Done;
    }

private:
    bool FirstPass() override
    {
        ShapeLikeInput(1, 1);
        return true;
    }

    bool SecondPass() override
    {
        const CSPData* x = VectorAt(1);
        if (!x || x->GetLength() < 5)
            return false;
        const int n = x->GetLength();
        const int fftLength = NextPowerOfTwo(2 * n - 2);
        if (2 * n != fftLength + 2)
            return false;
        if (!ZeroVector(1, n) || !ZeroVector(2, n) || !SetNumberOutput(3, 0) || !SetNumberOutput(4, 0))
            return false;
        double sr = 0;
        if (!GetInput(2)->GetNumber(sr) || !(sr >= 5000))
            return false;
        if (!ReadCriterion())
            return false;
        double lower = 0, upper = 0, rounding = 0, rht = 0;
        int grid = 0, norm = 0;
        if (!GetInput(5)->GetNumberParam(lower, 27) || !(lower > 0))
            return false;
        if (!GetInput(6)->GetNumberParam(upper, 24) || !(upper > 0))
            return false;
        if (!GetInput(7)->GetNumberParam(rounding, 0.3) || !(rounding >= 0))
            return false;
        if (!GetInput(8)->GetIntParam(grid, 2 * fftLength) || grid < 1 || grid > kMaxBarkGrid)
            return false;
        if (!GetInput(9)->GetNumberParam(rht, 0) || !(rht <= 1))
            return false;
        if (!GetInput(10)->GetKeywordParam(norm, kNormKeywords, kNormBackward) || norm < 0)
            return false;
        m_bins = n;
        m_fftLength = fftLength;
        m_sampleRate = sr;
        m_norm = norm;
        m_spreading = { lower, upper, rounding };
        m_rht = rht;
        if (!BuildMap(NextPowerOfTwo(grid)) || !BuildKernel())
            return false;
        BuildCurves();
        m_steps = 0;
        return true;
    }

    // The criterion and its value from MODE and PAR at preparation.
    bool ReadCriterion()
    {
        const CSPData* mode = InputData(3);
        if (mode && mode->GetType() == SPDATA_VECTOR && mode->GetLength() == 2) {
            const double* v = mode->GetVector(0);
            if (!(v[0] >= 0 && v[0] < 3))
                return false;
            m_criterion = static_cast<int>(v[0]);
            m_value = v[1];
            if (m_criterion != CRIT_LEVEL) {
                if (m_value >= 1)
                    m_value /= 100;
                if (!(m_value > 0 && m_value < 1))
                    return false;
            }
            return true;
        }
        int criterion = 0;
        if (!GetInput(3)->GetKeywordParam(criterion, kModeKeywords, CRIT_LEVEL) || criterion < 0)
            return false;
        m_criterion = criterion;
        if (m_criterion == CRIT_LEVEL)
            return GetInput(4)->GetNumberParam(m_value, 0);
        if (!GetInput(4)->GetNumberParam(m_value, 0.5))
            return false;
        if (m_value > 1)
            m_value /= 100;
        return m_value > 0 && m_value < 1;
    }

    // The criterion of a step: MODE as a vector, else a number at PAR.
    void TakeCriterion(const CSPData* mode, const CSPData* par)
    {
        double candidate = 0;
        if (mode && mode->GetType() == SPDATA_VECTOR && mode->GetLength() >= 2) {
            const double* v = mode->GetVector(0);
            if (v[0] >= 0 && v[0] < 3)
                m_criterion = static_cast<int>(v[0]);
            candidate = v[1];
        } else if (par && par->GetType() == SPDATA_NUMBER) {
            candidate = par->GetNumber();
        } else {
            return;
        }
        if (m_criterion == CRIT_LEVEL || (candidate > 0 && candidate < 1))
            m_value = candidate;
    }

    // The grid point of every bin; the grid doubles until all bins have distinct points.
    bool BuildMap(int grid)
    {
        const double width = m_sampleRate / m_fftLength;
        m_map.assign(m_bins, 0);
        for (;;) {
            const double dz = Bark(m_sampleRate / 2) / grid;
            bool distinct = true;
            for (int i = m_bins - 1; i >= 0 && distinct; --i) {
                m_map[i] = static_cast<int>(std::trunc(Bark(i * width) / dz + 0.5));
                distinct = i == m_bins - 1 || m_map[i] != m_map[i + 1];
            }
            if (distinct) {
                m_grid = grid;
                m_dz = dz;
                return true;
            }
            if (grid >= kMaxBarkGrid)
                return false;
            grid *= 2;
        }
    }

    bool BuildKernel()
    {
        const int length = 2 * m_grid;
        m_fft = std::make_unique<CRealFFT>(length);
        if (!m_fft->IsUsable())
            return false;
        m_kernel.assign(length + 2, 0.0);
        m_work.assign(length + 2, 0.0);
        m_spectrum.assign(length + 2, 0.0);
        m_kernel[0] = m_rht;
        double sum = 0;
        for (int i = 1; i < length; ++i) {
            const double d = (i < m_grid ? i : i - length) * m_dz;
            m_kernel[i] = std::pow(10.0, m_spreading(d) / 10);
            sum += m_kernel[i];
        }
        const double factor = length / ((2 * sum + 1) * 120);
        for (int i = 0; i < length; ++i)
            m_kernel[i] *= factor;
        m_fft->Forward(m_kernel.data());
        return true;
    }

    // The weights of the bins and the threshold curve.
    void BuildCurves()
    {
        const double width = m_sampleRate / m_fftLength;
        m_forward.assign(m_bins, 1.0);
        m_after.assign(m_bins, 1.0);
        for (int i = 0; i < m_bins; ++i) {
            const double f = i * width;
            const double w = Weighting(f);
            if (m_norm & NORM_FORWARD)
                m_forward[i] = w;
            const double backward = m_norm & NORM_BACKWARD ? 1 / w : 1;
            const double a
                = m_norm == NORM_OLD ? 10 * std::log10(std::pow(1 + 1.4e-6 * f * f, 0.69) * 75 + 25) - 20 : 0;
            // The threshold curve divides: its reciprocal joins the backward weight.
            m_after[i] = backward / static_cast<double>(static_cast<float>(std::pow(10.0, (a - 1) / 10)));
        }
    }

    // The masking threshold of x into m. The grid holds values at points 0 .. NB only (the
    // top bin maps to NB); the transform fills the rest of its 2 NB points with zeros.
    void Threshold(const double* x, double* m)
    {
        double* g = m_work.data();
        std::fill(g, g + m_grid + 1, 0.0);
        if (m_norm & NORM_FORWARD) {
            for (int i = 0; i < m_bins; ++i)
                g[m_map[i]] = x[i] * m_forward[i];
        } else {
            for (int i = 0; i < m_bins; ++i)
                g[m_map[i]] = x[i];
        }
        double* spectrum = m_spectrum.data();
        m_fft->Forward(g, m_grid + 1, spectrum);
        const double* k = m_kernel.data();
        for (int b = 0; b <= m_grid; ++b) {
            const double re = spectrum[2 * b] * k[2 * b] - spectrum[2 * b + 1] * k[2 * b + 1];
            const double im = spectrum[2 * b] * k[2 * b + 1] + spectrum[2 * b + 1] * k[2 * b];
            spectrum[2 * b] = re;
            spectrum[2 * b + 1] = im;
        }
        m_fft->Inverse(spectrum, g);
        for (int i = 0; i < m_bins; ++i)
            m[i] = g[m_map[i]] * m_after[i];
    }

    double ApplyLevel(const double* x, double* y, double* m) const
    {
        const double factor = 1 / std::pow(10.0, m_value / 10);
        int masked = 0;
        for (int i = 0; i < m_bins; ++i) {
            m[i] *= factor;
            if (m[i] >= x[i]) {
                y[i] = 0;
                ++masked;
            } else {
                y[i] = x[i];
            }
        }
        return static_cast<double>(masked) / m_bins;
    }

    // Y = X above the threshold; the share that stays (of the energy or the bins).
    double KeepAbove(const double* x, double* y, const double* m, double energy) const
    {
        double kept = 0;
        int bins = 0;
        for (int i = 0; i < m_bins; ++i) {
            const bool above = m[i] < x[i];
            y[i] = above ? x[i] : 0;
            kept += y[i];
            bins += above;
        }
        return m_criterion == CRIT_ENERGY ? kept / energy : static_cast<double>(bins) / m_bins;
    }

    // Scales the threshold until the share is reached; the shift in dB.
    double Search(const double* x, double* y, double* m) const
    {
        double energy = 0, masking = 0;
        for (int i = 0; i < m_bins; ++i) {
            energy += x[i];
            masking += m[i];
        }
        if (!(energy > 0 && masking > 0)) {
            std::fill(y, y + m_bins, 0.0);
            return 0;
        }
        enum { NONE, DOWN, UP } direction = NONE;
        double s = 1, f = 2;
        double bestScale = 1, bestMiss = HUGE_VAL;
        bool settled = false;
        for (int round = 0; round < kMaxSearchRounds && !settled; ++round) {
            const double q = KeepAbove(x, y, m, energy);
            const double miss = std::fabs(q - m_value);
            if (miss < bestMiss) {
                bestMiss = miss;
                bestScale = s;
            }
            double step = 1;
            if (q < m_value * 0.99999) {
                if (direction == UP)
                    f = std::sqrt(f);
                step = 1 / f;
                direction = DOWN;
            } else if (q > m_value * 1.00001) {
                if (direction == DOWN)
                    f = std::sqrt(f);
                step = f;
                direction = UP;
            } else {
                return 10 * std::log10(s);
            }
            s *= step;
            for (int i = 0; i < m_bins; ++i)
                m[i] *= step;
            settled = !(f > 1.00001);
        }
        if (!settled) {
            // The share cannot be reached: the best threshold seen stays.
            const double back = bestScale / s;
            for (int i = 0; i < m_bins; ++i)
                m[i] *= back;
            s = bestScale;
            KeepAbove(x, y, m, energy);
        }
        return 10 * std::log10(s);
    }

    int m_bins = 0; // n
    int m_fftLength = 0; // N
    double m_sampleRate = 0;
    int m_criterion = CRIT_LEVEL;
    double m_value = 0;
    int m_norm = kNormBackward;
    SSpreading m_spreading { 27, 24, 0.3 };
    double m_rht = 0;
    int m_grid = 0; // NB
    double m_dz = 0;
    std::vector<int> m_map;
    std::unique_ptr<CRealFFT> m_fft; // 2 NB points
    std::vector<double> m_kernel; // its spectrum
    std::vector<double> m_work; // the grid
    std::vector<double> m_spectrum; // the grid's spectrum
    std::vector<double> m_forward; // weight per bin before spreading
    std::vector<double> m_after; // per bin after spreading: backward weight / c
    long long m_steps = 0;
};

constexpr SAtomClass kIrmorvikClasses[] = {
    { L"PSA", L"IRMORVIK", &MakePrototype<CSPAtomPSAIRMORVIK>,
        L"Irrelevance reduction of a power spectrum by a masking threshold on the Bark scale.",
        { L"IRMORVIK X SR MODE PAR L U T NB RHT NORM",
            L"X: the power spectrum, read each step; a vector of N/2 + 1 bins, N a power of two, at least 5 "
            L"bins\n"
            L"SR[Hz]: the sampling rate, 5000 or more\n"
            L"MODE=Level: how the threshold is set, a keyword (or its beginning) or its number, or a vector "
            L"of 2 (that number and the value of PAR), read each step when a vector {Level: lowered by PAR "
            L"dB, 0; Energy: scaled until the share PAR of the energy stays above it, 1; Bins: scaled until "
            L"the share PAR of the bins stays above it, 2}\n"
            L"PAR: for Level the lowering in dB (default 0); for Energy and Bins the share, between 0 and 1, "
            L"a value above 1 taken as percent (default 0.5); read each step when it is a number (a share "
            L"only between 0 and 1)\n"
            L"L[dB]=27: the lower slope of the spreading function per Bark, above 0\n"
            L"U[dB]=24: the upper slope of the spreading function per Bark, above 0\n"
            L"T=0.3: the rounding of the spreading function at its peak, 0 or more\n"
            L"NB=2 N: the points of the uniform Bark grid, 1 to 1048576, rounded up to a power of two and "
            L"doubled until every bin has a point of its own\n"
            L"RHT=0: the weight of a point on itself in the spreading, at most 1\n"
            L"NORM=backward: the frequency weighting, a keyword (or its beginning) or its number {no: none, "
            L"0; forward: X weighted before the spreading, 1; backward: the threshold divided by the weight "
            L"after it, 2; full: both, 3; old: a threshold curve in dB from the weighting, 4}\n"
            L"Y: X where it lies above the threshold, 0 elsewhere; a vector of the bins of X\n"
            L"M: the masking threshold; a vector of the bins of X\n"
            L"MC: the measure of the step: for Level the share of bins masked, for Energy and Bins the shift "
            L"of the threshold found in dB (the best one seen when the share cannot be reached); a number\n"
            L"MA: the mean of MC over the steps since set-up; a number",
            L"101: X not a vector of N/2 + 1 bins (at least 5), SR below 5000, MODE or PAR bad or a "
            L"share not between 0 and 1, L or U not above 0, T negative, NB out of range, RHT above 1, "
            L"or NORM not a known keyword" } },
};

} // namespace

std::span<const SAtomClass> IrmorvikAtoms()
{
    return kIrmorvikClasses;
}

} // namespace qor
