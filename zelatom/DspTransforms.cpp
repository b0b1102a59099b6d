// The DSP atoms of the cepstral chain and of the analytic signal:
//
//   SPBCOEFS  X, F, F1, F2, N, W, R -> Y   sums of a spectrum over N bands (rectangular,
//                                          triangular or edge-adapted triangular)
//   DCTRANS   X, DIR, N -> Y               orthonormal DCT-II or DCT-III, or a low-pass or
//                                          high-pass over the coefficient index
//   HILBERT   X, TYP, NFIR, FMT -> Y       Hilbert transform or envelope of a frame, by FFT or
//                                          by an FIR kernel (rectangular or Blackman-weighted)
//   WIGNER    X, NSMT, NFIR, NFFT -> Y     smoothed pseudo Wigner-Ville spectrum in dB at the
//                                          frame's centre
//
// A frame whose length preparation fixed is checked in every step: a changed length ends the
// step with a text and is never read or written past.
#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "dsp/fft/OrthonormalDct.h"
#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kFile = L"DspTransforms.cpp";
constexpr double kPi = std::numbers::pi;
// Floor under the logarithm in WIGNER, whose smoothed spectrum can be zero or negative. It limits
// the result to about -3076.5 dB before the offset instead of giving minus infinity or NaN.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
// Shared by the four atoms below, which have a single output.
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// --- SPBCOEFS ---------------------------------------------------------------------------------

constexpr const wchar_t* kBandInputs[] = { L"X", L"F", L"F1", L"F2", L"N", L"W", L"R", nullptr };
constexpr const wchar_t* kBandShapes[] = { L"Rectangle", L"Triangle", L"XTriangle", nullptr };
// The order must match kBandShapes, because the index found by the keyword lookup is compared with
// these values.
enum EBandShape { BAND_RECTANGLE, BAND_TRIANGLE, BAND_XTRIANGLE };

// One band of a spectrum: its values X[first ... first + count - 1], their weights (none for
// a rectangular band) and the divisor of the band's sum.
struct SSpectralBand {
    int first = 0;
    int count = 0;
    std::vector<double> weights;
    double divisor = 1;

    // shape -1 falling ramp, 1 rising ramp, 0 triangle (symmetric, at least 3 values).
    bool Init(const double* F, int n, double lo, double hi, bool weighted, int shape, bool normalise)
    {
        // Two binary searches on ascending F, with both edges inclusive. For F = 0, 10, 20, 30, 40
        // and a band from 10 to 30 they give first = 1, last = 3 and count = 3. A frequency
        // exactly on the border of two adjacent bands is counted in both.
        first = static_cast<int>(std::lower_bound(F, F + n, lo) - F);
        const int last = static_cast<int>(std::upper_bound(F, F + n, hi) - F) - 1;
        count = last - first + 1;
        // SecondPass passes shape 0 for rectangular bands as well, so these also need three
        // values; a ramp makes do with one. A band that is too narrow for the spacing of F fails
        // here.
        if (count < (shape == 0 ? 3 : 1))
            return false;
        weights.clear();
        if (weighted) {
            // Bands may overlap: each asks for its own weights before they are made.
            RequireStorage(static_cast<std::uint64_t>(count), sizeof(double));
            weights.reserve(static_cast<std::size_t>(count));
            // The peak of the triangle lies midway between the edges, not at a value of F. From 10
            // to 30 the values at 10, 15, 20, 25 and 30 get 0, 0.5, 1, 0.5 and 0. The slopes
            // divide by differences of the edges, so hi has to be above lo.
            const double c = (lo + hi) / 2;
            for (int i = first; i <= last; ++i) {
                const double f = F[i];
                // The falling ramp is 1 at lo and 0 at hi; the rising one is its mirror image.
                if (shape < 0)
                    weights.push_back(1 - (f - lo) / (hi - lo));
                else if (shape > 0)
                    weights.push_back((f - lo) / (hi - lo));
                else
                    weights.push_back(f <= c ? (f - lo) / (c - lo) : 1 - (f - c) / (hi - c));
            }
        }
        divisor = 1;
        if (normalise) {
            divisor = 0;
            for (double w : weights)
                divisor += w;
            // A rectangular band keeps no weights, so the loop above added nothing and the count
            // of values stands in for the sum of ones.
            if (!weighted)
                divisor = count;
        }
        return true;
    }
};

// SecondPass turns the settings into a list of edges, either computed from a range or taken from
// two vectors, and from each pair of edges builds a band with its index range, weights and
// divisor. A step then needs neither F nor the settings: it applies the finished bands to the
// current X and writes one sum per band.
class CSPAtomPARSPBCOEFS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kBandInputs, kPortsY };

    void InvalidState() override { FailAt(L"invalid state", kFile, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            // The bands hold fixed positions in X, and Y has one place per band, so both lengths
            // must be those of preparation before the raw pointers are used.
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_length
                || y.GetLength() != static_cast<int>(m_bands.size())) {
                m_pStepFailure = L"SPBCOEFS: the spectrum X changed its length since preparation";
                return false;
            }
            const double* v = x.GetVector(0);
            double* out = y.GetVector(0);
            for (std::size_t j = 0; j < m_bands.size(); ++j) {
                const SSpectralBand& band = m_bands[j];
                double sum = 0;
                // Missing weights mean a weight of 1. Values 2, 4 and 6 in a rectangular band give
                // 12, or 4 when the divisor is their count.
                for (int i = 0; i < band.count; ++i)
                    sum += (band.weights.empty() ? 1 : band.weights[i]) * v[band.first + i];
                out[j] = sum / band.divisor;
            }
            return true;
        });
    }

private:
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        const CSPData* f = InputData(2);
        if (!x || !f || x->GetType() != SPDATA_VECTOR || f->GetType() != SPDATA_VECTOR
            || x->GetLength() != f->GetLength())
            return FailAt(L"inputs X and F must be both vectors, and they must be equal of equal length",
                kFile, __LINE__);
        m_length = x->GetLength();
        // The frequencies are copied: the bands never point into another port's value.
        m_frequencies.assign(f->GetVector(0), f->GetVector(0) + m_length);
        const std::vector<double>& F = m_frequencies;
        // The binary searches in Init rely on strictly rising values. The negated comparison turns
        // away NaN along with duplicates.
        for (int i = 1; i < m_length; ++i)
            if (!(F[i] > F[i - 1]))
                return FailAt(
                    L"input vector F must contain values of ascending order, and there must be no duplicates",
                    kFile, __LINE__);
        const double fmin = F.front(), fmax = F.back();
        int shape = BAND_RECTANGLE, normalise = 0;
        if (!GetInput(6)->GetKeywordParam(shape, kBandShapes, BAND_RECTANGLE))
            return FailAt(
                L"bad or missing value for input W, expected 'Rectangle', 'Triangle', or 'XTriangle'", kFile,
                __LINE__);
        if (!GetInput(7)->GetBoolParam(normalise, 0))
            return FailAt(L"bad or missing input R", kFile, __LINE__);
        // Band j's edges and shape.
        std::vector<double> lo, hi;
        // The type of F1 selects the mode: a number means a range to be divided into N bands, a
        // vector means explicit edges, in which case N is not read.
        const int f1Type = GetInput(3)->GetDataType();
        if (f1Type == SPDATA_NUMBER) {
            int n = 0;
            // XTriangle needs a falling ramp, a rising ramp and at least one triangle between
            // them; the minimum of 3 also keeps the division by n - 1 valid.
            if (!GetInput(5)->GetInt(n) || n < 1 || (shape == BAND_XTRIANGLE && n < 3))
                return FailAt(L"bad input N (no. of coefs)", kFile, __LINE__);
            // The edges and the bands of N, asked for whole before any is made.
            RequireStorage(static_cast<std::uint64_t>(n), 2 * sizeof(double) + sizeof(SSpectralBand));
            double f1 = 0, f2 = 0;
            if (!GetInput(3)->GetNumber(f1) || !GetInput(4)->GetNumber(f2))
                return FailAt(L"inputs F1 and F2 must be numbers which, alas, they are not", kFile, __LINE__);
            // The range is first cut to the span of F and then tested, so a range lying wholly
            // outside F fails as an empty one. With F from 100 to 4000, a given F1 of 0 becomes
            // 100.
            f1 = std::max(f1, fmin);
            f2 = std::min(f2, fmax);
            if (!(f1 < f2))
                return FailAt(L"input F1 must be lower than input F2", kFile, __LINE__);
            if (shape == BAND_XTRIANGLE) {
                // The n centres include both ends of the range, so there are n - 1 steps. A range
                // of 0 to 400 with N = 5 has d = 100 and the bands 0-100, 0-200, 100-300, 200-400
                // and 300-400; the max and min below cut the outer two to half width.
                const double d = (f2 - f1) / (n - 1);
                for (int i = 0; i < n; ++i) {
                    lo.push_back(f1 + std::max(i - 1, 0) * d);
                    hi.push_back(f1 + std::min(i + 1, n - 1) * d);
                }
            } else {
                // Rectangles lie side by side, triangles overlap by half. From 0 to 400, four
                // rectangles have s = 100 and run 0-100 up to 300-400; three triangles also have s
                // = 100 and run 0-200, 100-300 and 200-400.
                const double s = (f2 - f1) / (shape == BAND_RECTANGLE ? n : n + 1);
                for (int j = 0; j < n; ++j) {
                    lo.push_back(f1 + j * s);
                    hi.push_back(f1 + j * s + (shape == BAND_RECTANGLE ? s : 2 * s));
                }
            }
        } else if (f1Type == SPDATA_VECTOR) {
            const CSPData* f1 = InputData(3);
            const int n = f1->GetLength();
            if (n < 1 || (shape == BAND_XTRIANGLE && n <= 2))
                return FailAt(L"input F1 contains too few values", kFile, __LINE__);
            // The edges are paired by index, so F2 must be a vector of the same length as F1.
            const CSPData* f2 = InputData(4);
            if (!f2 || f2->GetType() != SPDATA_VECTOR || f2->GetLength() != n)
                return FailAt(L"input must be a vector containing as much entries as F1", kFile, __LINE__);
            // A clamped edge goes back into the value its input delivers, F1[j] before F2[j]
            // is read: one vector may feed both.
            for (int j = 0; j < n; ++j) {
                lo.push_back(ClampEdge(3, j, fmin, false));
                hi.push_back(ClampEdge(4, j, fmax, true));
                // Tested after clamping, so a band lying entirely above or below the frequencies
                // of F is turned away as well.
                if (hi[j] <= lo[j])
                    return Fail(FormatW(L"invalid frequency scale values, F1[%d] >= F2[%d]", j, j));
            }
        } else {
            return FailAt(L"input F1 must be a number or a vector", kFile, __LINE__);
        }
        // From here on both modes are alike: lo and hi hold one pair of edges per band.
        const int n = static_cast<int>(lo.size());
        RequireStorage(static_cast<std::uint64_t>(n), sizeof(SSpectralBand));
        m_bands.assign(static_cast<std::size_t>(n), {});
        for (int j = 0; j < n; ++j) {
            // Only XTriangle has ramps: its first band falls from the lower end of the range and
            // its last rises to the upper end. Other bands keep shape 0.
            int bandShape = 0;
            if (shape == BAND_XTRIANGLE)
                bandShape = j == 0 ? -1 : (j == n - 1 ? 1 : 0);
            if (!m_bands[j].Init(
                    F.data(), m_length, lo[j], hi[j], shape != BAND_RECTANGLE, bandShape, normalise != 0)) {
                // One unusable band fails the preparation as a whole, and the list is emptied so
                // that no partly filled set of bands is left behind.
                m_bands.clear();
                return FailAt(L"band-processor initialization failed", kFile, __LINE__);
            }
        }
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(n, 0) != SPDATA_VECTOR)
            return FailAt(L"failed to create output Y", kFile, __LINE__);
        return true;
    }

    // Element j of the vector at input i raised to limit (lowered with upper), written back
    // when it changes; the clamped value.
    double ClampEdge(int i, int j, double limit, bool upper)
    {
        // The value is read from the input at the time of the call, so an earlier clamp that
        // changed a shared vector is seen here.
        const double given = InputData(i)->GetVector(0)[j];
        const double edge = upper ? std::min(given, limit) : std::max(given, limit);
        // The value is changed through the port, not through the const pointer above. The callback
        // tests type and length again before writing and returns false if element j does not
        // exist.
        if (edge != given)
            GetInput(i)->ChangeDeliveredValue([j, edge](CSPData& value) {
                if (value.GetType() != SPDATA_VECTOR || value.GetLength() <= j)
                    return false;
                value.GetVector(0)[j] = edge;
                return true;
            });
        return edge;
    }

    int m_length = 0; // values of X and F
    // Init searches these while the bands are built; the finished bands hold indices, not pointers
    // into this vector.
    std::vector<double> m_frequencies;
    std::vector<SSpectralBand> m_bands;
};

// --- DCTRANS ----------------------------------------------------------------------------------

constexpr const wchar_t* kDctInputs[] = { L"X", L"DIR", L"N", nullptr };
constexpr const wchar_t* kDctModes[]
    = { L"Forward", L"Inverse", L"Lowpass", L"Highpass", L"Highpass0", nullptr };
// Same order as kDctModes, since the keyword index is stored directly in m_mode.
enum EDctMode { DCT_FORWARD, DCT_INVERSE, DCT_LOWPASS, DCT_HIGHPASS, DCT_HIGHPASS0 };

// SecondPass settles three lengths: that of X, that of the transform and that of Y. A step copies
// X into a zeroed work vector and then takes one of three paths: a forward transform cut to the
// length of Y, an inverse transform, or a filter that transforms, clears part of the coefficients
// and transforms back.
class CSPAtomDSPDCTRANS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kDctInputs, kPortsY };

    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR)
            return FailAt(FormatW(L"input %s is not a vector", GetInputName(1)), kFile, __LINE__);
        m_frame = x->GetLength();
        if (!GetInput(2)->GetKeywordParam(m_mode, kDctModes, DCT_FORWARD))
            return FailAt(L"bad value for input DIR", kFile, __LINE__);
        if (!GetInput(3)->GetIntParam(m_count, 0))
            return FailAt(L"bad value for input N", kFile, __LINE__);
        // Only the inverse can be longer than X. With 20 values and N = 32 it works on 32 points;
        // with N = 12 it stays at 20 and the step clears the coefficients from 12 on.
        m_length = m_mode == DCT_INVERSE ? std::max(m_frame, m_count) : m_frame;
        // A shorter Y arises in one case, a forward transform with N from 1 to n - 1: 20 values
        // and N = 12 give 12 coefficients. Otherwise Y has the transform's length, which the
        // inverse calls in Step rely on when they write straight into it.
        m_output = m_mode == DCT_FORWARD && m_count > 0 && m_count < m_frame ? m_count : m_length;
        // The work vectors and the transform's, of an inverse N as long as it asks, asked for
        // whole.
        RequireStorage(static_cast<std::uint64_t>(std::max(m_length, 0)), 8 * sizeof(double));
        m_a.assign(static_cast<std::size_t>(m_length), 0.0);
        m_b.assign(static_cast<std::size_t>(m_length), 0.0);
        // The length is tested first so that Init is not called for an empty frame.
        if (m_length < 1 || !m_dct.Init(m_length))
            return FailAt(L"short on storage", kFile, __LINE__);
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_output, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_frame || y.GetLength() != m_output) {
                m_pStepFailure = L"DCTRANS: the vector X changed its length since preparation";
                return false;
            }
            // Clearing first provides the zero padding when the inverse is longer than X. It also
            // removes coefficients of the previous step beyond the frame.
            std::fill(m_a.begin(), m_a.end(), 0.0);
            std::copy(x.GetVector(0), x.GetVector(0) + m_frame, m_a.begin());
            const int n = m_count, L = m_length;
            const std::span<double> out(y.GetVector(0), static_cast<std::size_t>(m_output));
            if (m_mode == DCT_FORWARD) {
                // The transform runs over the full frame into m_b and is cut afterwards;
                // transforming only the first N samples would give different coefficients.
                m_dct.Forward(m_a, m_b);
                std::copy(m_b.begin(), m_b.begin() + m_output, out.begin());
                return true;
            }
            if (m_mode == DCT_INVERSE) {
                // A cut of 0, a negative one, or one at or beyond the end of X clears nothing.
                if (n > 0 && n < m_frame)
                    std::fill(m_a.begin() + n, m_a.begin() + m_frame, 0.0);
                m_dct.Inverse(m_a, out);
                return true;
            }
            m_dct.Forward(m_a, m_b);
            // With 8 values and N = 3, Lowpass keeps coefficients 0 to 2, Highpass keeps 3 to 7,
            // and Highpass0 keeps 0 and 3 to 7, so the mean of the frame survives. If N is outside
            // 1 to L - 1 nothing is cleared and the frame comes back unchanged apart from
            // rounding.
            if (m_mode == DCT_LOWPASS && n >= 1 && n < L)
                std::fill(m_b.begin() + n, m_b.end(), 0.0);
            else if (m_mode == DCT_HIGHPASS && n > 0 && n < L)
                std::fill(m_b.begin(), m_b.begin() + n, 0.0);
            else if (m_mode == DCT_HIGHPASS0 && n > 0 && n < L)
                std::fill(m_b.begin() + 1, m_b.begin() + n, 0.0);
            m_dct.Inverse(m_b, out);
            return true;
        });
    }

private:
    int m_mode = DCT_FORWARD;
    int m_frame = 0; // n
    int m_output = 0;
    // Kept as given, also when negative or too large; the comparisons where it is used treat such
    // a value as no cut.
    int m_count = 0; // N
    int m_length = 0; // L
    COrthonormalDct m_dct;
    // m_a takes the padded input, m_b the coefficients. Both have L values, so Step allocates
    // neither.
    std::vector<double> m_a, m_b;
};

// --- HILBERT ----------------------------------------------------------------------------------

constexpr const wchar_t* kHilbertInputs[] = { L"X", L"TYP", L"NFIR", L"FMT", nullptr };
constexpr const wchar_t* kHilbertTypes[] = { L"FFT", L"FIRRectangle", L"FIRBlackman", nullptr };
constexpr const wchar_t* kHilbertFormats[] = { L"Signal", L"Envelope", nullptr };
// Five entries in port order: X, the three settings, then Y. SecondPass reads the length of X
// without a type test of its own.
constexpr int kHilbertTable[] = { SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR };
enum EHilbertType { HILBERT_FFT, HILBERT_FIR_RECTANGLE, HILBERT_FIR_BLACKMAN };

// SecondPass prepares one of two methods: a transform pair with a spectrum buffer, or an FIR
// kernel with a buffer for the frame and its margins. A step writes the Hilbert transform of X to
// Y by that method; for the envelope it then combines Y with X in place.
class CSPAtomDSPHILBERT final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kHilbertInputs, kPortsY, kStepAllPorts,
        DspSignature(kHilbertTable, 1) };

    bool SecondPass() override
    {
        m_frame = InputData(1)->GetLength();
        // A frame of 100 samples is transformed over 128 points; the added zeros separate the end
        // of the frame from its start in the circular transform.
        m_length = NextPowerOfTwo(m_frame);
        if (!GetInput(2)->GetKeywordParam(m_type, kHilbertTypes, HILBERT_FFT))
            return FailAt(
                L"bad second inut (transform type), expecting 'FFT', 'FIRRectangle', or 'FIRBlackman'", kFile,
                __LINE__);
        if (!GetInput(4)->GetKeywordParam(m_format, kHilbertFormats, 0))
            return false;
        // TransformByFft picks the transform by testing whether m_fft is set, so one left from an
        // earlier preparation with a longer frame would be used with the wrong length.
        m_fft.reset();
        m_dft.reset();
        m_inverseDft.reset();
        m_kernel.clear();
        if (m_type == HILBERT_FFT) {
            // A real transform of L points gives L / 2 + 1 complex bins, which take L + 2 doubles.
            const auto doubles = static_cast<std::size_t>(m_length + 2);
            m_work.assign(doubles, 0.0);
            bool usable = false;
            if (m_length >= 8) {
                m_fft = std::make_unique<CRealFFT>(m_length);
                usable = m_fft->IsUsable();
            } else {
                m_dft = std::make_unique<CPlainTransform>(
                    EFFTWKind::RealToComplex, m_length, m_length, doubles);
                m_inverseDft = std::make_unique<CPlainTransform>(
                    EFFTWKind::ComplexToReal, m_length, doubles, m_length);
                usable = m_dft->IsUsable() && m_inverseDft->IsUsable();
            }
            if (!usable)
                return FailAt(L"short on storage", kFile, __LINE__);
        } else {
            // An odd kernel of NFIR taps: 2 / (pi k) at odd offsets k from its centre.
            int taps = 31;
            if (!GetInput(3)->GetIntParam(taps, 31) || taps < 3)
                return FailAt(L"bad third input (NFIR), expecting a number of at least 3", kFile, __LINE__);
            // The kernel and the frame with its margins, asked for whole.
            if (taps > INT_MAX - m_frame
                || !FitsInMemory(2 * static_cast<std::uint64_t>(taps) + static_cast<std::uint64_t>(m_frame),
                    sizeof(double)))
                return FailAt(L"cannot create buffer (short on storage?)", kFile, __LINE__);
            // An even count gains one tap, so 30 becomes 31, and the kernel has a middle tap from
            // which offsets can be counted.
            taps |= 1;
            const int half = taps / 2;
            // The Blackman weights: the classic alpha of 0.16.
            m_kernel.assign(static_cast<std::size_t>(taps), 1.0);
            // The rectangular type leaves the weights at 1, so the loop below yields the plain
            // kernel.
            if (m_type == HILBERT_FIR_BLACKMAN)
                MakeWindow(WINDOW_BLACKMAN, false, m_kernel.data(), taps, 0.16);
            for (int i = 0; i < taps; ++i) {
                const int k = i - half;
                // The even test also catches k = 0, so there is no division by zero. In C++ an odd
                // negative k gives -1 for k % 2, which is why the comparison is with 0 and not
                // with 1. Without a window, offsets -1, 0, 1, 2 and 3 get about -0.637, 0, 0.637,
                // 0 and 0.212.
                m_kernel[i] *= k % 2 != 0 ? 2 / (kPi * k) : 0;
            }
            // The frame sits at an offset of half the kernel in zeros on both sides.
            m_work.assign(static_cast<std::size_t>(m_frame + taps - 1), 0.0);
        }
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_frame, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create buffer (short on storage?)", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_frame || y.GetLength() != m_frame) {
                m_pStepFailure = L"HILBERT: the frame X changed its length since preparation";
                return false;
            }
            const double* v = x.GetVector(0);
            double* out = y.GetVector(0);
            if (m_type == HILBERT_FFT)
                TransformByFft(v, out);
            else
                TransformByFir(v, out);
            // Y holds the transform at this point and is overwritten value by value. A sample of 3
            // with a transform of 4 gives 5.
            if (m_format == 1)
                for (int i = 0; i < m_frame; ++i)
                    out[i] = std::sqrt(v[i] * v[i] + out[i] * out[i]);
            return true;
        });
    }

private:
    // Shifts the phase of each positive frequency by a quarter turn in the spectrum. The zero
    // padding is part of the transform but is not copied out.
    void TransformByFft(const double* x, double* h)
    {
        // The buffer still holds the previous step's result, so it is cleared before the frame
        // goes in; the rest then serves as padding.
        std::fill(m_work.begin(), m_work.end(), 0.0);
        std::copy(x, x + m_frame, m_work.begin());
        if (m_fft)
            m_fft->Forward(m_work.data());
        else
            m_dft->ForwardPacked(x, m_frame, m_work.data());
        // A constant has no Hilbert transform, so bin 0 is removed.
        m_work[0] = m_work[1] = 0;
        // Multiplies each bin by -i: (re, im) becomes (im, -re). The bin (1, 0) of a cosine
        // becomes (0, -1), that of a sine. The values are saved first because both parts are
        // overwritten. At k = L / 2 a real signal has no imaginary part, so the real part becomes
        // 0.
        for (int k = 1; k <= m_length / 2; ++k) {
            const double re = m_work[2 * k], im = m_work[2 * k + 1];
            m_work[2 * k] = im;
            m_work[2 * k + 1] = -re;
        }
        if (m_fft)
            m_fft->Inverse(m_work.data(), m_work.data());
        else
            m_inverseDft->InversePacked(m_work.data(), m_work.data());
        std::copy(m_work.begin(), m_work.begin() + m_frame, h);
    }

    // h[i] = sum over the kernel of kernel[j] x[i + half - j]: the work vector holds the frame
    // from position half on, and each output is the dot product of the reversed kernel with
    // the work vector from position i.
    void TransformByFir(const double* x, double* h)
    {
        const int taps = static_cast<int>(m_kernel.size());
        const int half = taps / 2;
        // Zeros in both margins make samples outside the frame count as 0.
        std::fill(m_work.begin(), m_work.end(), 0.0);
        std::copy(x, x + m_frame, m_work.begin() + half);
        for (int i = 0; i < m_frame; ++i) {
            double s = 0;
            // The highest index read is m_frame - 1 + taps - 1, the last element of the work
            // vector. With 3 taps the first output is kernel[2] times the zero margin, plus
            // kernel[1] times x[0], plus kernel[0] times x[1].
            for (int j = 0; j < taps; ++j)
                s += m_kernel[taps - 1 - j] * m_work[i + j];
            h[i] = s;
        }
    }

    int m_frame = 0; // n
    int m_length = 0; // L
    int m_type = HILBERT_FFT;
    int m_format = 0;
    std::unique_ptr<CRealFFT> m_fft; // L >= 8
    std::unique_ptr<CPlainTransform> m_dft, m_inverseDft; // L < 8
    // Its size depends on the method: L + 2 values for the packed spectrum, or n + taps - 1 for
    // the frame with its margins.
    std::vector<double> m_work;
    std::vector<double> m_kernel;
};

// --- WIGNER -----------------------------------------------------------------------------------

constexpr const wchar_t* kWignerInputs[] = { L"X", L"NSMT", L"NFIR", L"NFFT", nullptr };
using Complex = std::complex<double>;

// The Hamming window of n points (one value 1 below 2 points).
std::vector<double> Hamming(int n)
{
    std::vector<double> w(static_cast<std::size_t>(std::max(n, 1)), 1.0);
    MakeWindow(WINDOW_HAMMING, false, w.data(), n, 0);
    return w;
}

// SecondPass derives the lag window length from the frame and the two filter lengths, then builds
// the windows, the analytic-signal filter and the transform. A step filters the frame into
// analytic samples, sums windowed lag products around the centre, and transforms them into one
// spectrum. The same transform object computes the filter in preparation and the spectrum in each
// step, so its input buffer is refilled for either use.
class CSPAtomDSPWIGNER final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kWignerInputs, kPortsY };

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_input || y.GetLength() != m_length) {
                m_pStepFailure = L"WIGNER: the frame X changed its length since preparation";
                return false;
            }
            const double* v = x.GetVector(0);
            // Smoothing moves a window of m_lag samples over m_smooth positions, which touches
            // m_lag + m_smooth - 1 samples in total.
            const int analytic = m_lag + m_smooth - 1;
            // Clearing the delay line keeps a step from depending on the frame before it.
            std::fill(m_delay.begin(), m_delay.end(), 0.0);
            // For 256 samples and the default lengths, m_skip is 6 and analytic is 249, so the
            // loop reads exactly the 255 samples of the odd frame.
            for (int s = 0; s < m_skip + analytic; ++s) {
                std::copy(m_delay.begin() + 1, m_delay.end(), m_delay.begin());
                m_delay[m_taps] = v[s];
                Complex sum = 0;
                for (int i = 0; i < m_taps; ++i)
                    sum += m_delay[i] * m_filter[i];
                // The first m_skip sums are dropped, as the delay line still holds zeros from the
                // start.
                if (s >= m_skip)
                    m_z[s - m_skip] = sum;
            }
            std::fill(m_r.begin(), m_r.end(), Complex(0));
            const int q = (m_lag - 1) / 2;
            // For each smoothing position the centre is s + q, and samples equally far on either
            // side of it are multiplied. With q = 121 and 7 positions the highest index is 6 + 242
            // = 248, the last of the 249 analytic samples.
            for (int s = 0; s < m_smooth; ++s)
                for (int r = 0; r <= q; ++r)
                    m_r[r] += m_time[s] * m_z[s + q + r] * std::conj(m_z[s + q - r]);
            // The window is centred on q, so its upper half covers the lags from 0 to q.
            for (int r = 0; r <= q; ++r)
                m_r[r] *= m_lagWindow[q + r];
            // Negative lags go to the end of the buffer, where a discrete transform expects them:
            // with L = 256, lag -1 lies at 255. The two halves cannot overlap, because the lag
            // window is no longer than the frame and the frame no longer than L.
            for (int r = 1; r <= q; ++r)
                m_r[m_length - r] = std::conj(m_r[r]);
            // The lag products are conjugate symmetric: their transform is real.
            double* r = m_transform->In();
            for (int k = 0; k < m_length; ++k) {
                r[2 * k] = m_r[k].real();
                r[2 * k + 1] = m_r[k].imag();
            }
            m_transform->Execute();
            const double* spectrum = m_transform->Out();
            double* out = y.GetVector(0);
            // Takes the real parts from the interleaved output. The values are already powers,
            // products of two samples, hence the factor 10 and not 20.
            for (int k = 0; k < m_length; ++k)
                out[k] = 10 * std::log10(std::max(spectrum[2 * k], kSmallestNormal)) + m_offset;
            return true;
        });
    }

private:
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_VECTOR)
            return FailAt(L"first input must be a vector", kFile, __LINE__);
        // The full length is kept for the check in Step, while the calculation uses m_frame: 256
        // samples become 255, which gives the frame a middle sample.
        m_input = x->GetLength();
        m_frame = m_input - (m_input % 2 == 0 ? 1 : 0);
        if (!GetInput(2)->GetIntParam(m_smooth, 7))
            return FailAt(L"second input must be a number", kFile, __LINE__);
        // An even length loses one, so 8 becomes 7; 0 becomes -1 and fails the next test.
        m_smooth -= m_smooth % 2 == 0 ? 1 : 0;
        if (m_smooth < 1)
            return FailAt(L"second input must not be lower than one", kFile, __LINE__);
        if (!GetInput(3)->GetIntParam(m_taps, 7))
            return FailAt(L"third input must be a number", kFile, __LINE__);
        m_taps -= m_taps % 2 == 0 ? 1 : 0;
        if (m_taps < 1)
            return FailAt(L"third input must no be lower than one", kFile, __LINE__);
        // What remains for the lag window once smoothing and filter have taken their share: 255 -
        // 7 - 7 + 2 = 243. It must be odd, as it reaches q = (m_lag - 1) / 2 samples to either
        // side of its centre.
        m_lag = m_frame - m_smooth - m_taps + 2;
        if (m_lag <= 0 || m_lag % 2 == 0)
            return FailAt(L"bad window length indicating badness in the first three inputs", kFile, __LINE__);
        int nfft = 0;
        if (!GetInput(4)->GetIntParam(nfft, m_frame) || nfft < m_frame)
            return FailAt(
                L"fourth argument (lfft) must be a number not lower than the frame length", kFile, __LINE__);
        // The lag products, the transform's two buffers and the output, asked for whole; a length
        // past 2^30 has no power of two in the int range.
        if (nfft > (1 << 30)
            || !FitsInMemory(static_cast<std::uint64_t>(NextPowerOfTwo(nfft)), 8 * sizeof(double)))
            return FailAt(L"short on storage", kFile, __LINE__);
        // A request of 255 points becomes 256.
        m_length = NextPowerOfTwo(nfft);
        // Centres the analytic samples in the frame. With the lengths above: 127 + 3 - 121 - 3 =
        // 6, which is m_taps - 1, the least that the test below accepts.
        m_skip = (m_frame - 1) / 2 + (m_taps - 1) / 2 - (m_lag - 1) / 2 - (m_smooth - 1) / 2;
        if (m_skip < m_taps - 1)
            return FailAt(L"ltrn must not be lower than lfir", kFile, __LINE__);
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_length, 0) != SPDATA_VECTOR)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        m_r.assign(static_cast<std::size_t>(m_length), Complex(0));
        m_delay.assign(static_cast<std::size_t>(m_taps + 1), 0.0);
        m_z.assign(static_cast<std::size_t>(m_lag + m_smooth - 1), Complex(0));
        m_lagWindow = Hamming(m_lag);
        // A lag product has two factors, at r before and r after the centre. Weighting both with
        // the symmetric window amounts to weighting the product with its square.
        for (double& g : m_lagWindow)
            g *= g;
        m_time = Hamming(m_smooth);
        // The analytic-signal filter, centred on its middle tap and Hamming-weighted. The taps
        // meet the delay line newest sample last, so they hold the analytic impulse response
        // reversed in time: the forward transform of the one-sided spectrum, divided by L.
        const auto doubles = 2 * static_cast<std::size_t>(m_length);
        m_transform
            = std::make_unique<CPlainTransform>(EFFTWKind::ComplexForward, m_length, doubles, doubles);
        if (!m_transform->IsUsable())
            return FailAt(L"short on storage", kFile, __LINE__);
        double* t = m_transform->In();
        for (int k = 0; k < m_length; ++k) {
            // A one-sided spectrum: positive frequencies doubled, negative ones removed, and the
            // two bins without a counterpart, 0 and L / 2, left at 1.
            t[2 * k] = k == 0 || k == m_length / 2 ? 1 : (k < m_length / 2 ? 2 : 0);
            t[2 * k + 1] = 0;
        }
        m_transform->Execute();
        const double* h = m_transform->Out();
        const std::vector<double> w = Hamming(m_taps);
        m_filter.assign(static_cast<std::size_t>(m_taps), Complex(0));
        for (int i = 0; i < m_taps; ++i) {
            // Maps the tap to an offset from the middle and wraps negative offsets to the end of
            // the transform. With 7 taps and L = 256, tap 0 reads index 253, tap 3 reads 0 and tap
            // 6 reads 3. L is added before the second remainder because the first can be negative
            // in C++.
            const int k = ((i - m_taps / 2) % m_length + m_length) % m_length;
            m_filter[i] = w[i] * (Complex(h[2 * k], h[2 * k + 1]) / static_cast<double>(m_length));
        }
        // A constant level correction for the frame length, worked out once: for 255 samples it is
        // about -36.09 dB.
        m_offset = 20 * std::log10(4.0 / m_frame);
        return true;
    }

    int m_input = 0; // X's length
    int m_frame = 0; // n', odd
    // In both m_smooth and m_taps the value after lowering to odd is kept, not the one given.
    int m_smooth = 7; // NSMT
    int m_taps = 7; // NFIR
    int m_length = 0; // L
    int m_lag = 0; // f
    int m_skip = 0; // m
    std::vector<Complex> m_r; // L
    std::unique_ptr<CPlainTransform> m_transform; // of m_r, L points
    std::vector<Complex> m_filter; // NFIR taps
    std::vector<double> m_delay; // NFIR + 1
    std::vector<double> m_lagWindow; // g, f values
    std::vector<double> m_time; // h, NSMT values
    std::vector<Complex> m_z; // f + NSMT - 1 analytic samples
    double m_offset = 0;
};

// Ties the group and name of an atom to the function that makes its prototype and to its help
// texts. The port names at the head of a help text follow the order of that atom's input list.
constexpr SAtomClass kTransformClasses[] = {
    { L"PAR", L"SPBCOEFS", &MakePrototype<CSPAtomPARSPBCOEFS>,
        L"Sums of a spectrum over bands of rectangular or shaped weights.",
        { L"SPBCOEFS X F F1 F2 N W R",
            L"X: the spectrum, a vector of n values, read every step\n"
            L"F[Hz]: a vector of n rising frequencies, one per value of X; a band takes the values whose "
            L"frequency lies within its edges\n"
            L"F1[Hz]: a number: the lower edge of the range the N bands divide; or a vector: the lower edge "
            L"of each band; raised to the first frequency of F\n"
            L"F2[Hz]: a number: the upper edge of the range, above F1; or a vector of the length of F1: the "
            L"upper edge of each band; lowered to the last frequency of F\n"
            L"N: for a number F1, the count of bands, at least 1 (at least 3 for XTriangle); not read for a "
            L"vector F1\n"
            L"W=Rectangle: the shape of the bands {Rectangle: weights 1, the range divided into N adjacent "
            L"bands; Triangle: triangles, the range divided into N + 1 steps and each band two steps wide; "
            L"XTriangle: triangles centred on N points in equal steps from F1 to F2, the first a falling and "
            L"the last a rising ramp}\n"
            L"R=0: normalisation {0: the weighted sums; 1: each sum divided by the sum of its weights, for "
            L"Rectangle by the count of its values}\n"
            L"Y: a vector: the weighted sum of X over each band, one value per band" } },
    { L"DSP", L"DCTRANS", &MakePrototype<CSPAtomDSPDCTRANS>,
        L"The orthonormal DCT-II or DCT-III of a frame, or its cepstral smoothing.",
        { L"DCTRANS X DIR N",
            L"X: a vector of n values, read every step\n"
            L"DIR=Forward: the operation {Forward: the orthonormal DCT-II; Inverse: the orthonormal DCT-III; "
            L"Lowpass: the coefficients from N on zeroed and transformed back; Highpass: the first N "
            L"coefficients zeroed and transformed back; Highpass0: coefficients 1 to N - 1 zeroed and "
            L"transformed back}\n"
            L"N=0: Forward: the count of coefficients given when below n; Inverse: the coefficients of X "
            L"from N on count as 0 when N is below n, and X is padded with zeros to N values when N is above "
            L"n; the filters: the cut, not used when 0 or n and above\n"
            L"Y: a vector each step: N values (Forward, N from 1 to n - 1), the larger of n and N "
            L"(Inverse), else n values" } },
    { L"DSP", L"HILBERT", &MakePrototype<CSPAtomDSPHILBERT>,
        L"The Hilbert transform or the envelope of a frame, by FFT or FIR filter.",
        { L"HILBERT X TYP NFIR FMT",
            L"X: the frame, a vector of n samples, read every step\n"
            L"TYP=FFT: the method {FFT: by a transform of the frame padded with zeros to a power of two; "
            L"FIRRectangle: by an FIR kernel of 2 / (pi k) at odd offsets k, samples outside the frame "
            L"counting as 0; FIRBlackman: the same kernel weighted by a Blackman window}\n"
            L"NFIR=31: the taps of the FIR kernel, at least 3, an even count raised by 1; not read for FFT\n"
            L"FMT=Signal: what Y holds {Signal: the Hilbert transform; Envelope: the root of X squared plus "
            L"the transform squared}\n"
            L"Y: a vector of n each step" } },
    { L"DSP", L"WIGNER", &MakePrototype<CSPAtomDSPWIGNER>,
        L"The smoothed pseudo Wigner-Ville spectrum of a frame in dB.",
        { L"WIGNER X NSMT NFIR NFFT",
            L"X: the frame, a vector of samples, read every step; an even length counts one sample less, n\n"
            L"NSMT[samples]=7: the length of the Hamming window of the time smoothing, at least 1, an even "
            L"count lowered by 1\n"
            L"NFIR=7: the taps of the analytic-signal filter, at least 1, an even count lowered by 1; the "
            L"lag window n - NSMT - NFIR + 2 must be above 0 and odd\n"
            L"NFFT=n: the transform length, at least n, raised to a power of two L\n"
            L"Y: a vector of L: the spectrum in dB at the centre of the frame, plus 20 log10(4 / n); "
            L"bin k lies at k / (2 L) of the sampling rate" } },
};

} // namespace

// Refers to the constant table above, which outlives the caller's use of the span.
std::span<const SAtomClass> DspTransformAtoms()
{
    return kTransformClasses;
}

} // namespace qor
