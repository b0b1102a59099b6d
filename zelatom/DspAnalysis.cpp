// The DSP atoms of frame analysis and conversion:
//
//   LPCOEFS     X, N, D, TYPE -> Y, ALPHA, RC
//               linear-prediction coefficients of a frame (autocorrelation method) as
//               predictor or reflection coefficients or one of four area functions
//   LPSPECTRUM  X, N, D, TYP, C, LFFT, ARTYP, WIN -> Y, ALPHA, AI, RC, AR
//               the same analysis with scaling and a Hamming window, and the all-pole model
//               spectrum as power, amplitude or level
//   PEAKS       X, Y, TH, XMIN, XMAX, M, W, I, SORT -> X, Y, IX, M
//               local maxima of Y over X with flank and threshold tests, refined by a parabola
//   CCONV       X, C, XTYPE, YTYPE -> Y     spectrum representations (complex, power, ...)
//   UCONV       X, TYP, A, B -> Y           physical and perceptual units
//   AWEIGHTS    F, A, TYP, W, MIMI -> Y, YMIN, YMAX  A/C weighting, hearing threshold, phon
//
// A frame whose size preparation fixed is checked in every step: a changed size ends the step
// with a text and is never read or written past.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/fft/PlainTransform.h"
#include "dsp/fft/PowerOfTwo.h"
#include "dsp/fft/RealFFT.h"
#include "dsp/hearing/FrequencyScales.h"
#include "dsp/hearing/FrequencyWeighting.h"
#include "dsp/hearing/LoudnessContours.h"
#include "dsp/lpc/LinearPrediction.h"
#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

// Models signal frames by linear prediction and picks the peaks of curves, one frame per step. In
// each class SecondPass validates the parameters and fixes the sizes of outputs and work buffers;
// the step then runs as a lambda through RunStep, compares the current lengths with the prepared
// ones and fills the outputs in place. The two prediction atoms share the pre-emphasis rule and
// the table of area forms, and both go from the frame through LevinsonDurbin to reflection
// coefficients. The spectrum atom then transforms the predictor polynomial, reusing the buffer
// that held its frame.
constexpr const wchar_t* kFile = L"DspAnalysis.cpp";
// The floor under the logarithm of the spectrum: a power of 0 comes out at about -3076.5 dB
// instead of minus infinity.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The pre-emphasis coefficient of a step: D clamped to [0, 1], or 0 when D holds no number.
double PreEmphasis(const CSPData* d)
{
    if (!d || d->GetType() != SPDATA_NUMBER)
        return 0;
    return std::clamp(d->GetNumber(), 0.0, 1.0);
}

// The area forms after "NONE" (LPSPECTRUM) or after "RC" (LPCOEFS): plain and normalise options.
struct SAreaForm {
    // False selects the square-root forms, those whose keywords contain LOG.
    bool plain;
    // True divides the values by the largest of them.
    bool normalise;
};
// The order follows the area keywords of both atoms, AREA, LOGAREA, NORMAREA, NORMLOGAREA. LPCOEFS
// indexes it with m_type - 2 and LPSPECTRUM with m_area - 1, so a new form has to be added to all
// three lists at the same place.
constexpr SAreaForm kAreaForms[] = { { true, false }, { false, false }, { true, true }, { false, true } };

// --- LPCOEFS ----------------------------------------------------------------------------------

constexpr const wchar_t* kLpcInputs[] = { L"X", L"N", L"D", L"TYPE", nullptr };
constexpr const wchar_t* kLpcOutputs[] = { L"Y", L"ALPHA", L"RC", nullptr };
// The position of a keyword is the value of m_type: 0 gives N + 1 values in Y, 1 the plain
// reflection coefficients, and 2 to 5 the area forms.
constexpr const wchar_t* kLpcTypes[]
    = { L"Ai", L"RC", L"AREA", L"LOGAREA", L"NORMAREA", L"NORMLOGAREA", nullptr };
// The reflection coefficients go to RC, a vector; the signature's third code only has to be
// one the base can make before the atom replaces it.
constexpr int kLpcTable[] = { SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR, SIG_NUMBER, SIG_NUMBER };

// Runs one Levinson-Durbin analysis per frame and writes ALPHA and RC whatever TYPE says; TYPE
// decides what is copied or converted into Y. The frame length, the order and the type are fixed
// in preparation, while D is read in every step.
class CSPAtomDSPLPCOEFS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kLpcInputs, kLpcOutputs, kStepAllPorts, DspSignature(kLpcTable, 1) };

    bool SecondPass() override
    {
        m_frame = InputData(1)->GetLength();
        // The integer division makes 40 samples the least for the default order of 20: 39 / 2 is
        // 19 and fails.
        if (!GetInput(2)->GetIntParam(m_order, 20) || m_order < 2 || m_frame / 2 < m_order)
            return FailAt(L"bad second input (no. of coefs)", kFile, __LINE__);
        if (!GetInput(4)->GetKeywordParam(m_type, kLpcTypes, 1) || m_type > 5)
            return FailAt(L"bad fourth input (coef. type)", kFile, __LINE__);
        // Y gets its final length here, one longer for the predictor form because of the leading
        // coefficient 1. Step checks this length and does not resize.
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_type == 0 ? m_order + 1 : m_order, 0)
                != SPDATA_VECTOR
            || !StoreNumber(*GetOutput(2)->WaitForConsumers(), 0)
            || GetOutput(3)->WaitForConsumers()->SetVectorFilled(m_order, 0) != SPDATA_VECTOR)
            return FailAt(L"short on storage", kFile, __LINE__);
        // The work buffers are sized once in preparation, so the step's own code has nothing to
        // allocate.
        m_work.assign(static_cast<std::size_t>(m_frame), 0.0);
        m_coefficients.assign(static_cast<std::size_t>(m_order + 1), 0.0);
        m_correlation.assign(static_cast<std::size_t>(2 * m_order + 1), 0.0);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            CSPData& rc = *m_ppOutputValues[2];
            // The lengths of the outputs are tested along with the frame, because the code below
            // writes m_order or m_order + 1 values through bare pointers.
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_frame || rc.GetLength() != m_order
                || y.GetLength() != (m_type == 0 ? m_order + 1 : m_order)) {
                m_pStepFailure = L"LPCOEFS: the frame X changed its length since preparation";
                return false;
            }
            const double* frame = x.GetVector(0);
            const double d = PreEmphasis(in[2]);
            if (d > 0) {
                // Works on a copy, so the input value itself stays as it was. The last sample has
                // no successor and becomes 0: with d = 0.9 the samples 1, 2, 3 turn into 1.1, 1.2,
                // 0.
                for (int i = 0; i + 1 < m_frame; ++i)
                    m_work[i] = frame[i + 1] - d * frame[i];
                m_work[m_frame - 1] = 0;
                frame = m_work.data();
            }
            double* k = rc.GetVector(0);
            // One call yields all the results: the predictor coefficients go to a member, the
            // reflection coefficients straight into the RC output through k, and the return value
            // is the prediction error.
            const double error
                = LevinsonDurbin(frame, m_coefficients.data(), k, m_frame, m_order, m_correlation.data());
            StoreNumber(*m_ppOutputValues[1], error);
            double* out = y.GetVector(0);
            // Both the copy of k and the area conversion read the RC output just filled, so they
            // have to follow the analysis.
            if (m_type == 0)
                std::copy(m_coefficients.begin(), m_coefficients.end(), out);
            else if (m_type == 1)
                std::copy(k, k + m_order, out);
            else
                ReflectionToArea(
                    k, m_order, out, kAreaForms[m_type - 2].plain, kAreaForms[m_type - 2].normalise);
            return true;
        });
    }

private:
    int m_order = 20; // N
    int m_frame = 0; // n
    int m_type = 1;
    std::vector<double> m_work; // the pre-emphasised frame
    std::vector<double> m_coefficients; // N + 1
    std::vector<double> m_correlation; // 2N + 1
};

// --- LPSPECTRUM -------------------------------------------------------------------------------

constexpr const wchar_t* kLpsInputs[]
    = { L"X", L"N", L"D", L"TYP", L"C", L"LFFT", L"ARTYP", L"WIN", nullptr };
constexpr const wchar_t* kLpsOutputs[] = { L"Y", L"ALPHA", L"AI", L"RC", L"AR", nullptr };
constexpr const wchar_t* kLpsTypes[] = { L"Power", L"LInear", L"LOgarithmic", nullptr };
constexpr const wchar_t* kLpsAreaTypes[]
    = { L"NONE", L"AREA", L"LOGAREA", L"NORMAREA", L"NORMLOGAREA", nullptr };
constexpr int kLpsTable[] = { SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, SIG_ANY, //
    SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, SIG_VECTOR, SIG_VECTOR };

// The values are the positions of the keywords in kLpsTypes and must stay in step with them.
enum ELpsType { LPS_POWER, LPS_LINEAR, LPS_LOG };

// Each step scales, pre-emphasises and windows the frame, analyses it, and evaluates ALPHA / |A|^2
// on the bins of a transform of length L. The order, the types, the window switch and L are fixed
// in preparation; D and C are read in every step.
class CSPAtomDSPLPSPECTRUM final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kLpsInputs, kLpsOutputs, kStepAllPorts, DspSignature(kLpsTable, 1) };

    bool SecondPass() override
    {
        m_frame = InputData(1)->GetLength();
        if (!GetInput(2)->GetIntParam(m_order, 20) || m_order < 2 || m_frame / 2 < m_order)
            return FailAt(L"bad or missing second input (number of coefs)", kFile, __LINE__);
        if (!GetInput(4)->GetKeywordParam(m_type, kLpsTypes, LPS_LOG) || m_type > 2)
            return FailAt(L"bad or missing fourth input (spectrum output type)", kFile, __LINE__);
        if (!GetInput(7)->GetKeywordParam(m_area, kLpsAreaTypes, 0) || m_area > 4)
            return FailAt(L"bad or missing seventh input (coef. output type)", kFile, __LINE__);
        if (!GetInput(8)->GetBoolParam(m_window, 0))
            return FailAt(L"bad eighth parameter (window switch)", kFile, __LINE__);
        int lfft = 0;
        // Without LFFT the frame length serves as the default, before it is raised to a power of
        // two.
        if (!GetInput(6)->GetIntParam(lfft, m_frame) || lfft < 2)
            return FailAt(L"bad or missing sixth parameter (FFT length)", kFile, __LINE__);
        // The spectrum, the transform, the model and the window: a few signals of the next power
        // of two, asked for whole; a length past 2^30 has none in the int range.
        if (lfft > (1 << 30)
            || !FitsInMemory(static_cast<std::uint64_t>(NextPowerOfTwo(lfft)), 10 * sizeof(double)))
            return FailAt(L"short on storage", kFile, __LINE__);
        // LFFT = 400 gives L = 512 and a Y of 257 values, from 0 Hz to half the sampling rate.
        m_length = NextPowerOfTwo(lfft);
        const bool made
            = GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_length / 2 + 1, 0) == SPDATA_VECTOR
            && StoreNumber(*GetOutput(2)->WaitForConsumers(), 0)
            && GetOutput(3)->WaitForConsumers()->SetVectorFilled(m_order + 1, 0) == SPDATA_VECTOR
            && GetOutput(4)->WaitForConsumers()->SetVectorFilled(m_order, 0) == SPDATA_VECTOR
            && GetOutput(5)->WaitForConsumers()->SetVectorFilled(m_order, 0) == SPDATA_VECTOR;
        if (!made)
            return FailAt(L"short on storage", kFile, __LINE__);
        // Both are dropped first because a repeated preparation may change L across the limit of
        // 8. Afterwards exactly one of the two is set, and the step chooses its transform by
        // testing m_fft.
        m_fft.reset();
        m_dft.reset();
        if (m_length >= 8)
            // The transform of A(z)'s few coefficients is a small part of a step: a measured
            // plan (tenths of a second on a busy machine) would cost a run more than it saves.
            m_fft = std::make_unique<CRealFFT>(m_length, 1, EFFTWPlanning::Estimated);
        else
            m_dft = std::make_unique<CPlainTransform>(
                EFFTWKind::RealToComplex, m_length, m_length, static_cast<std::size_t>(m_length) + 2);
        if (m_fft ? !m_fft->IsUsable() : !m_dft->IsUsable())
            return FailAt(L"short on storage", kFile, __LINE__);
        // The model buffer holds the frame as well as the transform, and the window covers
        // the frame even when LFFT is shorter.
        m_model.assign(static_cast<std::size_t>(std::max(m_frame, m_length) + 2), 0.0);
        // Holds L / 2 + 1 complex values as pairs of real and imaginary part, which makes L + 2
        // doubles.
        m_spectrum.assign(static_cast<std::size_t>(m_length + 2), 0.0);
        m_hamming.clear();
        if (m_window) {
            // Sized by the larger length so that the step can multiply all n samples of the frame
            // even when LFFT is smaller than n.
            m_hamming.assign(static_cast<std::size_t>(std::max(lfft, m_frame)), 1.0);
            MakeWindowByName(L"HAMMING", false, m_hamming.data(), static_cast<int>(m_hamming.size()), 0);
        }
        m_correlation.assign(static_cast<std::size_t>(2 * m_order + 1), 0.0);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            CSPData** out = m_ppOutputValues.get();
            if (x.GetType() != SPDATA_VECTOR || x.GetLength() != m_frame || y.GetLength() != m_length / 2 + 1
                || out[2]->GetLength() != m_order + 1 || out[3]->GetLength() != m_order
                || out[4]->GetLength() != m_order) {
                m_pStepFailure = L"LPSPECTRUM: the frame X changed its length since preparation";
                return false;
            }
            const int n = m_frame;
            const double d = PreEmphasis(in[2]);
            double scale = 1, offset = 0;
            // C has two roles. For levels it is an offset in dB added at the very end; otherwise
            // it scales the frame before the analysis, so C = 2 doubles the amplitudes and makes
            // the powers four times as large. The floor of 1e-12 keeps a C of 0 from wiping out
            // the frame.
            if (in[4] && in[4]->GetType() == SPDATA_NUMBER) {
                if (m_type == LPS_LOG)
                    offset = in[4]->GetNumber();
                else
                    scale = in[4]->GetNumber() > 0 ? in[4]->GetNumber() : 1e-12;
            }
            // With n = 400 and a scale of 1 each sample is multiplied by 0.005.
            const double f = 2 * scale / n;
            const double* frame = x.GetVector(0);
            double* S = m_model.data();
            if (d > 0) {
                // The scale factor is folded into the pre-emphasis, so one pass does both. The
                // result goes to the model buffer and the input stays unchanged.
                for (int i = 0; i + 1 < n; ++i)
                    S[i] = f * frame[i + 1] - f * d * frame[i];
                S[n - 1] = 0;
            } else {
                for (int i = 0; i < n; ++i)
                    S[i] = f * frame[i];
            }
            // The window has to follow the pre-emphasis, since it is meant for the frame that is
            // analysed and not for the raw samples.
            if (m_window)
                for (int i = 0; i < n; ++i)
                    S[i] *= m_hamming[i];
            double* ai = out[2]->GetVector(0);
            double* rc = out[3]->GetVector(0);
            // S still holds the frame at this point. The analysis must finish before the buffer is
            // cleared and reused for the coefficients below.
            const double e = LevinsonDurbin(S, ai, rc, n, m_order, m_correlation.data());
            StoreNumber(*out[1], e);
            // With NONE nothing is written, so AR keeps the zeros it got in preparation.
            if (m_area > 0)
                ReflectionToArea(rc, m_order, out[4]->GetVector(0), kAreaForms[m_area - 1].plain,
                    kAreaForms[m_area - 1].normalise);
            // A(z) sampled at L points: coefficients beyond L fold back onto the first L, which
            // gives the same samples of the polynomial.
            std::fill(m_model.begin(), m_model.end(), 0.0);
            // With L = 4 and an order of 5, ai[4] is added to S[0] and ai[5] to S[1]. This is why
            // the buffer is cleared first and the loop adds instead of assigning.
            for (int j = 0; j <= m_order; ++j)
                S[j % m_length] += ai[j];
            if (m_fft)
                m_fft->Forward(S, m_length, m_spectrum.data());
            else
                m_dft->ForwardPacked(S, m_length, m_spectrum.data());
            double* level = y.GetVector(0);
            for (int k = 0; k <= m_length / 2; ++k) {
                const double re = m_spectrum[2 * k], im = m_spectrum[2 * k + 1];
                // An error of 0.5 over |A|^2 = 0.25 gives a power of 2, which LInear turns into
                // 1.414 and LOgarithmic into 3.01 dB plus the offset.
                double v = e / (re * re + im * im);
                // The lower limit of 0 keeps a slightly negative value from turning into a NaN
                // under the square root.
                if (m_type == LPS_LINEAR)
                    v = std::sqrt(std::max(v, 0.0));
                else if (m_type == LPS_LOG)
                    v = 10 * std::log10(std::max(v, kSmallestNormal)) + offset;
                level[k] = v;
            }
            return true;
        });
    }

private:
    int m_order = 20;
    int m_type = LPS_LOG;
    int m_area = 0;
    int m_window = 0;
    int m_frame = 0;
    int m_length = 0; // L
    std::unique_ptr<CRealFFT> m_fft; // L >= 8
    std::unique_ptr<CPlainTransform> m_dft; // L < 8
    std::vector<double> m_model; // max(n, L) + 2: the scaled frame, then A(z)'s coefficients
    std::vector<double> m_spectrum; // L + 2
    std::vector<double> m_hamming; // max(LFFT, n) with WIN
    std::vector<double> m_correlation; // 2N + 1
};

// --- PEAKS ------------------------------------------------------------------------------------

constexpr const wchar_t* kPeaksInputs[]
    = { L"X", L"Y", L"TH", L"XMIN", L"XMAX", L"M", L"W", L"I", L"SORT", nullptr };
constexpr const wchar_t* kPeaksOutputs[] = { L"X", L"Y", L"IX", L"M", nullptr };
// The position is the value of m_sort: 0 keeps the order of the scan, 1 sorts by height.
constexpr const wchar_t* kPeaksSort[] = { L"X", L"Y", nullptr };

// Preparation settles the positions, the search range, the flank width and the output length M.
// Each step scans Y for indices that pass IsPeak, optionally sorts them by height, keeps at most M
// and refines position and value with a parabola through three points. The threshold is read in
// every step, and Y and a vector X may change their values but not their lengths.
class CSPAtomDSPPEAKS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kPeaksInputs, kPeaksOutputs };

    bool SecondPass() override
    {
        const CSPData* y = InputData(2);
        // Three values are the least, because a peak needs a neighbour on either side.
        if (!y || y->GetType() != SPDATA_VECTOR || y->GetLength() <= 2)
            return FailAt(L"second input (Y) must be a vector built up from at least 3 three elements", kFile,
                __LINE__);
        m_count = y->GetLength();
        const int xType = GetInput(1)->GetDataType();
        // An empty ramp is also the mark that X is a vector of positions; the step tests it to
        // choose its source. It must be cleared here, or a ramp from an earlier preparation would
        // hide the new X.
        m_ramp.clear();
        if (xType == SPDATA_EMPTY || xType == SPDATA_NUMBER) {
            double step = 1;
            if (!GetInput(1)->GetNumberParam(step, 1) || !(step > 0))
                return FailAt(L"first input (X) must be a number higher than zero", kFile, __LINE__);
            // The positions are kept by the atom; the input's own value is left alone.
            const double slope = static_cast<float>(step);
            m_ramp.resize(static_cast<std::size_t>(m_count));
            // The spacing was rounded to float above, so a step of 0.1 counts as about
            // 0.1000000015 in these positions.
            for (int i = 0; i < m_count; ++i)
                m_ramp[i] = i * slope;
        } else if (xType != SPDATA_VECTOR || InputData(1)->GetLength() != m_count) {
            return Fail(FormatW(L"first input must be a vector consisting of exactly %d elements", m_count));
        }
        const int thType = GetInput(3)->GetDataType();
        if (thType == SPDATA_VECTOR && InputData(3)->GetLength() != m_count)
            return Fail(
                FormatW(L"if the third input is a vector, it must consist of exactly %d elements", m_count));
        if (thType != SPDATA_EMPTY && thType != SPDATA_VECTOR && thType != SPDATA_NUMBER)
            return FailAt(L"third input must be a number", kFile, __LINE__);
        if (!GetInput(6)->GetIntParam(m_max, 10) || m_max < 1)
            return FailAt(L"sixth input (no. of peaks) must be a number not less than one", kFile, __LINE__);
        // W has to be valid before the default range below, which uses it as an index. At W = n /
        // 2 with an even n the scan has no position left, so no peaks are found.
        if (!GetInput(7)->GetIntParam(m_width, 1) || m_width < 1 || m_width > m_count / 2)
            return FailAt(L"seventh input (peak width) must be a number >= 1 and <= N/2", kFile, __LINE__);
        const double* positions = m_ramp.empty() ? InputData(1)->GetVector(0) : m_ramp.data();
        // The default range leaves W values free at each end: with n = 10 and W = 2 it runs from
        // position 2 to position 7.
        if (!GetInput(4)->GetNumberParam(m_xmin, positions[m_width]))
            return FailAt(L"bad fourth input (xmin)", kFile, __LINE__);
        if (!GetInput(5)->GetNumberParam(m_xmax, positions[m_count - m_width - 1]))
            return FailAt(L"bad fifth input (xmax)", kFile, __LINE__);
        if (!GetInput(8)->GetIntParam(m_interpolate, 1) || m_interpolate < 0 || m_interpolate > m_width)
            return FailAt(L"bad eighth input (I)", kFile, __LINE__);
        if (!GetInput(9)->GetKeywordParam(m_sort, kPeaksSort, 0))
            return FailAt(L"bad ninth input (sort type), must be 'X' or 'Y'", kFile, __LINE__);
        // The three lists have M places however many peaks a step finds; the step fills the unused
        // ones with zeros.
        for (int i = 1; i <= 3; ++i)
            if (GetOutput(i)->WaitForConsumers()->SetVectorFilled(m_max, 0) != SPDATA_VECTOR)
                return FailAt(L"cannot create outputs (short on storage?)", kFile, __LINE__);
        if (!StoreNumber(*GetOutput(4)->WaitForConsumers(), 0))
            return FailAt(L"cannot create outputs (short on storage?)", kFile, __LINE__);
        // A step can find at most m_count indices, so with this room push_back does not have to
        // reallocate while steps run.
        m_found.reserve(static_cast<std::size_t>(m_count));
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData&) {
            const CSPData* xv = in[0];
            const CSPData& yv = *in[1];
            const CSPData* th = in[2];
            CSPData** out = m_ppOutputValues.get();
            // With a ramp the current value of the first input does not matter, so its type and
            // length are tested only when X supplies the positions.
            const bool xOk
                = !m_ramp.empty() || (xv && xv->GetType() == SPDATA_VECTOR && xv->GetLength() == m_count);
            const bool thVector = th && th->GetType() == SPDATA_VECTOR;
            if (yv.GetType() != SPDATA_VECTOR || yv.GetLength() != m_count || !xOk
                || (thVector && th->GetLength() != m_count)) {
                m_pStepFailure = L"PEAKS: an input vector changed its length since preparation";
                return false;
            }
            // The loop over m_max further down writes to these three buffers through bare
            // pointers, so their size has to be confirmed first.
            for (int i = 0; i < 3; ++i)
                if (out[i]->GetType() != SPDATA_VECTOR || out[i]->GetLength() != m_max) {
                    m_pStepFailure = L"PEAKS: an output changed its length since preparation";
                    return false;
                }
            const double* X = m_ramp.empty() ? xv->GetVector(0) : m_ramp.data();
            const double* Y = yv.GetVector(0);
            // Without a threshold a value has to exceed -1e20, which any ordinary data does. A
            // vector leaves this number unused, as each position then has its own threshold.
            const double thNumber = th && th->GetType() == SPDATA_NUMBER ? th->GetNumber() : -1e20;
            const double* thv = thVector ? th->GetVector(0) : nullptr;
            m_found.clear();
            // Starting at W and stopping W before the end lets IsPeak look W values to either side
            // without leaving Y.
            for (int t = m_width; t < m_count - m_width; ++t) {
                if (X[t] < m_xmin)
                    continue;
                // Ending the scan here relies on rising positions: once one lies above the upper
                // limit, the later ones do as well. Both limits belong to the range.
                if (X[t] > m_xmax)
                    break;
                if (IsPeak(Y, t, thv ? thv[t] : thNumber))
                    m_found.push_back(t);
            }
            // The scan has already put the indices in order of position, so sorting by X needs no
            // work. The exchange sort moves larger values forward; its cost grows with the square
            // of the number of peaks.
            if (m_sort == 1)
                for (std::size_t p = 0; p + 1 < m_found.size(); ++p)
                    for (std::size_t q = p + 1; q < m_found.size(); ++q)
                        if (Y[m_found[q]] > Y[m_found[p]])
                            std::swap(m_found[p], m_found[q]);
            // The cut comes after the sort. With 15 peaks and M = 10, SORT=Y keeps the ten
            // largest, while SORT=X keeps the ten at the lowest positions.
            const int count = std::min(static_cast<int>(m_found.size()), m_max);
            double* px = out[0]->GetVector(0);
            double* py = out[1]->GetVector(0);
            double* pi = out[2]->GetVector(0);
            for (int j = 0; j < m_max; ++j) {
                if (j >= count) {
                    px[j] = py[j] = pi[j] = 0;
                    continue;
                }
                const int t = m_found[j];
                px[j] = X[t];
                py[j] = Y[t];
                // The index stays that of the sample even when the parabola moves the position off
                // the grid.
                pi[j] = t;
                if (m_interpolate > 0) {
                    const int I = m_interpolate;
                    // The offsets h1 and h2 of the two neighbours are measured from the peak and
                    // need not be equal, so unevenly spaced positions work. d1 and d2 tell how far
                    // Y falls towards each neighbour.
                    const double h1 = X[t - I] - X[t], h2 = X[t + I] - X[t];
                    const double d1 = Y[t] - Y[t - I], d2 = Y[t] - Y[t + I];
                    const double P = h1 * h1 * h2 - h1 * h2 * h2;
                    // Q and R solve the drop Q h^2 + R h through both neighbours. For Y = 2, 5, 4
                    // at spacing 1, d1 = 3 and d2 = 1 give P = 2, Q = 2 and R = -1, so the vertex
                    // lies at s = 0.25 with the value 5.125. Rising positions and the flank test
                    // make P and Q positive, so neither division meets a zero.
                    const double Q = (d1 * h2 - d2 * h1) / P;
                    const double R = -(d1 * h2 * h2 - d2 * h1 * h1) / P;
                    const double s = -R / (2 * Q);
                    px[j] = X[t] + s;
                    py[j] = Y[t] - (Q * s * s + R * s);
                }
            }
            // The number is the count after the cut to M, so it tells how many places of the lists
            // are filled and not how many peaks were found.
            return StoreNumber(*out[3], count);
        });
    }

private:
    // The caller must keep t at least W away from both ends of Y, since no index is checked here.
    bool IsPeak(const double* Y, int t, double threshold) const
    {
        // The nearest neighbours must be strictly lower, so a flat top is no peak: 1, 3, 3, 1
        // yields none. The negated form also refuses a NaN.
        if (!(Y[t] > threshold && Y[t] > Y[t - 1] && Y[t] > Y[t + 1]))
            return false;
        // Further out a flank may be level but must not rise again: with W = 2 the 5 in 1, 2, 5,
        // 3, 3 is a peak, while in 1, 2, 5, 3, 4 it is not. With W = 1 the loop does not run.
        for (int k = 1; k < m_width; ++k)
            if (Y[t - 1 - k] > Y[t - k] || Y[t + 1 + k] > Y[t + k])
                return false;
        return true;
    }

    double m_xmin = 0;
    double m_xmax = 0;
    int m_width = 1; // W
    int m_interpolate = 1; // I
    int m_sort = 0;
    int m_max = 10; // M
    int m_count = 0; // n
    std::vector<double> m_ramp; // positions i * step when X is a step
    std::vector<int> m_found; // indices of the peaks of a step
};

} // namespace

std::span<const SAtomClass> DspAnalysisAtoms();

namespace {

constexpr SAtomClass kAnalysisClasses[] = {
    { L"DSP", L"LPCOEFS", &MakePrototype<CSPAtomDSPLPCOEFS>,
        L"Linear-prediction coefficients of a frame: predictor or reflection coefficients or an area "
        L"function.",
        { L"LPCOEFS X N D TYPE",
            L"X: the frame, a vector of n samples\n"
            L"N=20: the order, from 2 to n / 2\n"
            L"D=0: the pre-emphasis coefficient, clamped to 0 to 1 and read every step: the frame becomes "
            L"X(i + 1) - D X(i), its last value 0\n"
            L"TYPE=RC: what Y holds, a keyword or its index {Ai: the N + 1 predictor coefficients, the first "
            L"1; RC: the N reflection coefficients; AREA: the N tube areas, the one past the last being 1; "
            L"LOGAREA: the square roots of those areas; NORMAREA: the areas divided by the largest; "
            L"NORMLOGAREA: the square roots divided by the largest}\n"
            L"Y: a vector of N + 1 (Ai) or N values each step, as TYPE says\n"
            L"ALPHA: a number: the final prediction error of the autocorrelation method\n"
            L"RC: a vector of N: the reflection coefficients" } },
    { L"DSP", L"LPSPECTRUM", &MakePrototype<CSPAtomDSPLPSPECTRUM>,
        L"The linear-prediction analysis of a frame with its all-pole model spectrum as power, amplitude or "
        L"level.",
        { L"LPSPECTRUM X N D TYP C LFFT ARTYP WIN",
            L"X: the frame, a vector of n samples, scaled by 2 / n (and by C for Power and LInear) before "
            L"the analysis\n"
            L"N=20: the order, from 2 to n / 2\n"
            L"D=0: the pre-emphasis coefficient, clamped to 0 to 1 and read every step: the frame becomes "
            L"X(i + 1) - D X(i), its last value 0\n"
            L"TYP=LOgarithmic: the scale of Y {Power: power; LInear: amplitude; LOgarithmic: level in dB}\n"
            L"C: a number read every step: for LOgarithmic the offset added to the levels (default 0), else "
            L"the scale of the frame (default 1; 0 or below counts as 1e-12)\n"
            L"LFFT[samples]=n: the transform length, at least 2, raised to a power of two L\n"
            L"ARTYP=NONE: what AR holds {NONE: nothing, zeros; AREA: the tube areas, the one past the last "
            L"being 1; LOGAREA: the square roots of the areas; NORMAREA: the areas divided by the largest; "
            L"NORMLOGAREA: the square roots divided by the largest}\n"
            L"WIN=0: the window {0: none; 1: a Hamming window over the frame after pre-emphasis}\n"
            L"Y: a vector of L / 2 + 1: the model spectrum ALPHA / |A|^2 at the frequencies 0 to half the "
            L"sampling rate, in the scale of TYP\n"
            L"ALPHA: a number: the final prediction error\n"
            L"AI: a vector of N + 1: the predictor coefficients of A, the first 1\n"
            L"RC: a vector of N: the reflection coefficients\n"
            L"AR: a vector of N: the area function ARTYP chooses" } },
    { L"DSP", L"PEAKS", &MakePrototype<CSPAtomDSPPEAKS>,
        L"The local maxima of Y over X with flank and threshold tests, refined by a parabola.",
        { L"PEAKS X Y TH XMIN XMAX M W I SORT",
            L"X=1: input: a number above 0, the spacing of the positions i X of the values of Y, or a rising "
            L"vector of n positions; output: a vector of M: the positions of the peaks found, zeros after "
            L"the last\n"
            L"Y: input: a vector of n values, n at least 3; output: a vector of M: the values of the peaks, "
            L"zeros after the last\n"
            L"TH: the threshold a peak must exceed: a number, or a vector of n, one per position; when "
            L"empty, no threshold\n"
            L"XMIN=position of the value W: the lowest position searched\n"
            L"XMAX=position of the value n - W - 1: the highest position searched\n"
            L"M=10: input: the most peaks given, at least 1; output: a number: the count of peaks given\n"
            L"W=1: the flank width, from 1 to n / 2: the values must rise over W values towards the peak "
            L"from either side\n"
            L"I=1: the distance of the neighbours of the parabola that refines position and value, from 0 to "
            L"W; 0 gives the values as found\n"
            L"SORT=X: the order of the peaks {X: by position; Y: by value, the largest first}\n"
            L"IX: a vector of M: the index of each peak in Y, counted from 0, zeros after the last" } },
};

} // namespace

std::span<const SAtomClass> DspAnalysisAtoms()
{
    return kAnalysisClasses;
}

} // namespace qor
