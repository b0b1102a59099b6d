/*
 * Computes one amplitude spectrum per queued frame from products of samples placed symmetrically
 * about the frame's centre. An Init call sizes the lags, windows, queue and transform; the caller
 * then feeds the queue from GetQueue and calls ProcessFrame, which takes a frame, forms weighted
 * lag products and hands them to CWLLagTransform. Finish sets the type last, so a positive type
 * marks an analyser that is ready. Each Init starts with a full Reset, and a failed one leaves the
 * type at 0.
 */
#include "dsp/multirate/WLCohenAnalyser.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/Memory.h"

namespace qor {

namespace {

// What one lag costs beyond the kernel: its windows, lag products, transform buffers and frame
// values, with room to spare.
constexpr std::uint64_t kBytesPerLag = 256;

// Whether an analyser of lags lags, smoothHalf smoothing values and kernel kernel values can be
// made: its frame length must be an int, and the whole of it must be had now.
bool Affordable(std::uint64_t lags, std::uint64_t smoothHalf, std::uint64_t kernel)
{
    if (2 * lags + 2 * smoothHalf >= static_cast<std::uint64_t>(INT_MAX))
        return false;
    return FitsInMemory((lags + smoothHalf) * kBytesPerLag + kernel * sizeof(double));
}

} // namespace

std::vector<double> MakeLagWindow(int type, int n, bool squared)
{
    std::vector<double> v(static_cast<std::size_t>(std::max(n - 1, 0)), 1.0);
    for (int k = 1; k < n; ++k) {
        // Lag 0 has the implied weight 1 and is not stored, so lag k sits at index k - 1. Type 2
        // with n = 4 gives about 0.854, 0.5 and 0.146 before squaring.
        const double x = k * std::numbers::pi / n;
        double w = 1;
        if (type == 1)
            w = 0.54 + 0.46 * std::cos(x);
        else if (type == 2)
            w = 0.5 * (1 + std::cos(x));
        v[static_cast<std::size_t>(k - 1)] = squared ? w * w : w;
    }
    return v;
}

void MirrorWindow(const double* half, int m, double* dst)
{
    for (int i = 0; i < m; ++i) {
        dst[m - 1 - i] = half[i];
        dst[m + 1 + i] = half[i];
    }
    dst[m] = 1;
}

bool CWLLagTransform::Init(int type, int lags)
{
    Free();
    if ((type != TYPE_WIGNER_VILLE && type != TYPE_CHOI_WILLIAMS) || lags < 1)
        return false;
    m_type = type;
    m_lags = lags;
    // With 32 lags, Wigner-Ville uses 64 points and gives 9 values spaced 1/32 of the rate;
    // Choi-Williams uses 32 points and gives 17 values spaced 1/64. Both end at a quarter of the
    // rate, because a lag product turns at twice the signal's frequency.
    m_length = type == TYPE_WIGNER_VILLE ? 2 * lags : lags;
    m_order = 1;
    while ((1 << m_order) < m_length)
        ++m_order;
    // fftw_execute_dft needs buffers aligned like those the plan was made with, hence fftw_malloc
    // rather than new.
    m_in.reset(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(m_length))));
    m_out.reset(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(m_length))));
    m_plan = GetFFTWPlan(EFFTWKind::ComplexForward, m_length);
    m_uses.Start(EFFTWKind::ComplexForward, m_length);
    if (!m_in || !m_out || !m_plan) {
        Free();
        return false;
    }
    m_ready = true;
    return true;
}

void CWLLagTransform::Transform(const double* re, const double* im, double* spectrum)
{
    const int stride = m_type == TYPE_WIGNER_VILLE ? 2 : 1;
    // Wigner-Ville fills only the even slots, so the odd ones must be zero.
    std::fill(&m_in[0][0], &m_in[0][0] + 2 * static_cast<std::size_t>(m_length), 0.0);
    for (int t = 0; t < m_lags; ++t) {
        m_in[static_cast<std::size_t>(stride * t)][0] = re[t];
        m_in[static_cast<std::size_t>(stride * t)][1] = im ? im[t] : 0.0;
    }
    fftw_execute_dft(m_plan, m_in.get(), m_out.get());
    m_uses.Add();
    // Only lags from 0 up are transformed. Negative lags are the conjugates, so they double the
    // real part, and lag 0 would count twice. Wigner-Ville takes half of it off: re[0] = 1 and s =
    // 1.5 give sqrt(4 * 1) = 2. Choi-Williams takes lag 0 off entirely.
    const double b = m_type == TYPE_WIGNER_VILLE ? re[0] / 2 : re[0];
    const double c = m_type == TYPE_WIGNER_VILLE ? 4 : 2;
    const int count = SpectrumLength();
    for (int k = 0; k < count; ++k) {
        const double s = m_out[static_cast<std::size_t>(stride * k)][0];
        // The distribution can go negative; the floor keeps the root real and the result above 0.
        spectrum[k] = std::sqrt(c * std::max(s - b, DBL_MIN));
    }
}

void CWLLagTransform::Free()
{
    m_ready = false;
    m_in.reset();
    m_out.reset();
    // The plan comes from GetFFTWPlan and is only let go here, not destroyed.
    m_plan = nullptr;
    m_uses.Report();
    m_length = 0;
    m_lags = 0;
}

bool CWLCohenAnalyser::Begin(std::uint32_t flags, int hop, double& rate, int& lagLen, int& smoothLen)
{
    Reset(true);
    // Written as a negation so that NaN is refused too.
    if (!(rate >= 1))
        return Fail(WLERR_RATE);
    if (lagLen < 64)
        return Fail(WLERR_FRAME_LENGTH);
    if (hop < 1)
        return Fail(WLERR_HOP);
    if (flags & CWLResampler::kDoubleRate) {
        // Both lengths double with the rate to span the same time as before, so they must fit an
        // int after doubling. The hop is not scaled.
        if (lagLen > INT_MAX / 2 || smoothLen > INT_MAX / 2)
            return Fail(WLERR_STORAGE);
        smoothLen *= 2;
        lagLen *= 2;
        rate *= 2;
    }
    return true;
}

bool CWLCohenAnalyser::Finish(std::uint32_t flags, int hop, int maxSize, int type, int spectrumLength)
{
    // In double-rate mode a slot yields two values, so about half as many slots cover the frame: a
    // frame of 127 needs 64 slots.
    const int queueLen = (flags & CWLResampler::kDoubleRate) ? m_frameLen / 2 + 1 : m_frameLen;
    if (!m_queue.Init((flags & 0x70005) | CWLQueue::kOutputDouble, queueLen, hop, maxSize, 0, 0.45, 0.4))
        return Fail(m_queue.GetError());
    m_flags = flags | CWLQueue::kOutputDouble;
    m_hop = hop;
    m_complex = (flags & CWLResampler::kAnalytic) != 0;
    if (!m_transform.Init(type, m_lags))
        return Fail(WLERR_STORAGE);
    const std::size_t width = m_complex ? 2 : 1;
    m_frame.assign(
        static_cast<std::size_t>(std::max(m_frameLen, queueLen * m_queue.ValuesPerSlot())) * width + 2, 0.0);
    m_lagProducts.assign(static_cast<std::size_t>(m_lags) * width, 0.0);
    // spectrumLength must equal the transform's SpectrumLength(), since Transform writes that many
    // values here.
    m_spectrum.assign(static_cast<std::size_t>(spectrumLength), 0.0);
    m_mirror.assign(2 * static_cast<std::size_t>(std::max(m_smoothHalf, 1)) + 1, 0.0);
    m_type = type;
    return true;
}

bool CWLCohenAnalyser::InitChoiWilliams(std::uint32_t flags, int hop, double rate, int maxSize, int lagLen,
    int lagWindowType, int smoothLen, double sigma, double eps)
{
    if (!Begin(flags, hop, rate, lagLen, smoothLen))
        return false;
    m_rate = rate;
    m_sigma = sigma > 0 ? sigma : 1;
    m_lags = (lagLen - 1) / 2 + 1;
    const int s = smoothLen >= 5 ? std::min(m_lags, smoothLen) : 5;
    m_smoothHalf = s / 2 + 1;
    if (!Affordable(static_cast<std::uint64_t>(m_lags), static_cast<std::uint64_t>(m_smoothHalf),
            static_cast<std::uint64_t>(m_lags - 1) * static_cast<std::uint64_t>(m_smoothHalf - 1))) {
        Reset(true);
        return Fail(WLERR_STORAGE);
    }
    // m_smoothHalf counts the centre, so s = 5 gives 3. With 32 lags the frame is then 67 samples:
    // centre 33, with 31 lags plus 2 smoothing steps on each side.
    m_frameLen = 2 * m_lags + 2 * (m_smoothHalf - 1) - 1;
    m_lagWindowType = lagWindowType;
    m_lagWindow = MakeLagWindow(lagWindowType, m_lags, true);
    // The Gaussian's area over mu is 2k * sqrt(pi / sigma). This factor is twice its reciprocal,
    // so with the factor 2 in Transform the nonzero lags are scaled like Wigner-Ville's by 4.
    for (int k = 1; k < m_lags; ++k)
        m_lagWindow[static_cast<std::size_t>(k - 1)] *= std::sqrt(m_sigma / std::numbers::pi) / k;
    const int rowLen = m_smoothHalf - 1;
    m_kernel.assign(static_cast<std::size_t>(m_lags - 1) * static_cast<std::size_t>(rowLen), 0.0);
    m_kernelCount.assign(static_cast<std::size_t>(m_lags - 1), 0);
    // Row t holds the weights for shifts mu = 1 upwards, with weight 1 implied at 0, and widens
    // with the lag. The first later value not above eps ends the row uncounted, but mu = 1 counts
    // whatever eps is. With sigma = 1, t = 1 and eps = 0.2, the values 0.779 and 0.368 count and
    // 0.105 does not.
    for (int t = 1; t < m_lags; ++t) {
        double* row = m_kernel.data() + static_cast<std::size_t>(t - 1) * rowLen;
        const double st = -m_sigma / (4.0 * t * t);
        row[0] = std::exp(st);
        int count = 1;
        for (int mu = 2; mu <= rowLen; ++mu) {
            const double v = std::exp(mu * mu * st);
            row[mu - 1] = v;
            if (!(v > eps))
                break;
            ++count;
        }
        m_kernelCount[static_cast<std::size_t>(t - 1)] = count;
    }
    if (!Finish(flags, hop, maxSize, CWLLagTransform::TYPE_CHOI_WILLIAMS, m_lags / 2 + 1)) {
        const int code = m_error;
        Reset(true);
        return Fail(code);
    }
    return true;
}

bool CWLCohenAnalyser::InitWignerVille(std::uint32_t flags, int hop, double rate, int maxSize, int lagLen,
    int lagWindowType, int smoothLen, int smoothWindowType)
{
    // Below 5 there is no smoothing over time; the 0 survives Begin's doubling.
    int s = smoothLen >= 5 ? smoothLen : 0;
    if (!Begin(flags, hop, rate, lagLen, s))
        return false;
    m_rate = rate;
    m_lags = (lagLen - 1) / 2 + 1;
    if (!Affordable(
            static_cast<std::uint64_t>(m_lags), static_cast<std::uint64_t>(s > 0 ? s / 2 + 1 : 0), 0)) {
        Reset(true);
        return Fail(WLERR_STORAGE);
    }
    if (s > 0) {
        m_smoothHalf = s / 2 + 1;
        m_frameLen = 2 * m_lags + 2 * (m_smoothHalf - 1) - 1;
    } else {
        m_smoothHalf = 0;
        m_frameLen = 2 * m_lags - 1;
    }
    m_lagWindowType = lagWindowType;
    m_smoothWindowType = smoothWindowType;
    m_lagWindow = MakeLagWindow(lagWindowType, m_lags, true);
    if (m_smoothHalf > 0)
        m_kernel = MakeLagWindow(smoothWindowType, m_smoothHalf, false);
    if (!Finish(flags, hop, maxSize, CWLLagTransform::TYPE_WIGNER_VILLE, m_lags / 4 + 1)) {
        const int code = m_error;
        Reset(true);
        return Fail(code);
    }
    return true;
}

CWLQueue* CWLCohenAnalyser::GetQueue()
{
    if (m_type <= 0 || m_hop < 1) {
        m_error = WLERR_STATE;
        return nullptr;
    }
    return &m_queue;
}

bool CWLCohenAnalyser::ProcessFrame()
{
    if (m_type <= 0)
        return Fail(WLERR_STATE);
    if (m_type != CWLLagTransform::TYPE_WIGNER_VILLE && m_type != CWLLagTransform::TYPE_CHOI_WILLIAMS)
        return Fail(WLERR_MODE);
    int len = 0;
    if (!m_queue.GetFrame(m_frame.data(), &len, 0))
        return Fail(m_queue.GetError());
    m_queue.NextFrame();
    const int a = m_lags;
    const int j = m_smoothHalf;
    const bool choi = m_type == CWLLagTransform::TYPE_CHOI_WILLIAMS;
    // Index of the frame's centre, placed so that the largest lag and shift reach exactly the
    // first and last samples: 32 lags without smoothing give 31 in a frame of 63.
    const int n = (choi || j > 0) ? a + j - 2 : a - 1;
    double* re = m_lagProducts.data();
    double* im = m_complex ? re + a : nullptr;
    for (int t = 0; t < a; ++t) {
        std::complex<double> r = 0;
        if (!choi && j == 0 && !m_complex) {
            // A real signal's plain lag products: one multiplication each.
            re[t] = m_frame[static_cast<std::size_t>(n + t)] * m_frame[static_cast<std::size_t>(n - t)]
                * (t > 0 ? m_lagWindow[static_cast<std::size_t>(t - 1)] : 1.0);
            continue;
        }
        if (!choi && j == 0) {
            r = X(n + t) * std::conj(X(n - t));
        } else if (!choi) {
            MirrorWindow(m_kernel.data(), j - 1, m_mirror.data());
            for (int mu = -(j - 1); mu <= j - 1; ++mu)
                r += m_mirror[static_cast<std::size_t>(mu + j - 1)] * X(n + mu + t)
                    * std::conj(X(n + mu - t));
        } else if (t == 0) {
            // The kernel has no row for lag 0; only the centre's own power enters, and Transform
            // subtracts it again.
            r = std::norm(X(n));
        } else {
            const int b = m_kernelCount[static_cast<std::size_t>(t - 1)];
            const double* row
                = m_kernel.data() + static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(j - 1);
            r = X(n + t) * std::conj(X(n - t));
            for (int mu = 1; mu <= b; ++mu)
                r += row[mu - 1]
                    * (X(n + mu + t) * std::conj(X(n + mu - t)) + X(n - mu + t) * std::conj(X(n - mu - t)));
        }
        if (t > 0)
            r *= m_lagWindow[static_cast<std::size_t>(t - 1)];
        re[t] = r.real();
        if (im)
            im[t] = r.imag();
    }
    m_transform.Transform(re, im, m_spectrum.data());
    return true;
}

void CWLCohenAnalyser::Reset(bool full)
{
    if (!full) {
        m_queue.Reset(false);
        return;
    }
    // The type is -1 only until the constructor's Reset, when there is nothing to release yet. The
    // error code, lag count and frame length are left alone, so GetError still answers after a
    // failed Init.
    if (m_type != -1) {
        m_lagWindow.clear();
        m_kernel.clear();
        m_kernelCount.clear();
        m_transform.Free();
    }
    m_frame.clear();
    m_spectrum.clear();
    m_lagProducts.clear();
    m_type = 0;
    m_hop = 0;
    m_complex = false;
    m_queue.Reset(true);
}

} // namespace qor
