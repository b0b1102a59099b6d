/*
 * Measures a signal against a bank of wavelet kernels, one per frequency of a grid, list or table.
 * Each Init variant fills m_freq in ascending order and hands over to SetUp, which builds the
 * kernels, sizes the queue's frame to hold them and sets m_ready last. Samples are then pushed
 * through GetQueue, and each Analyse call correlates one frame with every kernel, leaves the
 * results as pairs in m_coef and moves the queue on. With decimation, lower frequencies are
 * analysed on halved-rate levels, which keeps their kernels short.
 */
#include "dsp/multirate/WLWaveletAnalyser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

#include "dsp/multirate/WLKernels.h"
#include "platform/Memory.h"

namespace qor {

namespace {

constexpr int kFamilyGaussGeneral = 1;
constexpr int kFamilyGaussDeriv = 3;
constexpr int kFamilyMexicanHat = 4;

// What one frequency of the grid costs beyond its kernel: its value, kernel record, level and
// coefficients.
constexpr std::uint64_t kBytesPerFrequency = 64;

// These families use one k0 for the whole bank; Configure refuses a k0 step for them and InitTable
// refuses them altogether.
bool FixedK0(int family)
{
    return family == kFamilyGaussGeneral || family == kFamilyGaussDeriv || family == kFamilyMexicanHat;
}

bool SetError(int* error, int code)
{
    if (error)
        *error = code;
    return false;
}

} // namespace

bool CWLKernelBank::Configure(
    std::uint32_t flags, int count, double k0, double cut, double order, double k0Step, int* error)
{
    // Emptying the bank first leaves it with no kernels if a check below fails, and Build then
    // rejects any index.
    Free();
    const int family = static_cast<int>((flags & CWLWaveletAnalyser::kFamilyMask) >> 8);
    if (count < 1)
        return SetError(error, WLERR_FREQ_COUNT);
    const bool geometric = (flags & CWLWaveletAnalyser::kK0Geometric) != 0;
    if (k0Step != 0) {
        if ((flags & CWLWaveletAnalyser::kDecimate) || FixedK0(family))
            return SetError(error, WLERR_FIXED_K0);
        // Negated comparisons such as this one also reject NaN.
        if (!(k0 >= 0.5))
            return SetError(error, WLERR_K0);
        // A progression moves in one direction, so checking its last value together with the first
        // covers those between. Starting at 6 with a step of −0.1, 50 frequencies end at 1.1 and
        // pass, while 60 end at 0.1 and fail.
        if (geometric ? !(k0Step >= 0 && k0 * std::pow(k0Step, count - 1) >= 0.5)
                      : !(k0 + (count - 1) * k0Step >= 0.5))
            return SetError(error, WLERR_K0_STEP);
    }
    if (!(cut >= 1))
        return SetError(error, WLERR_CUTOFF);
    if (family >= kWLFamilyCount)
        return SetError(error, WLERR_GRID_TYPE);
    // The Mexican hat's own k0 of about 0.225 lies below the 0.5 limit, so it is set without that
    // check and the caller's value is ignored.
    if (family == kFamilyMexicanHat) {
        k0 = WLFamilyK0(family, k0);
    } else {
        if (!(k0 >= 0.5))
            return SetError(error, WLERR_K0);
        if ((family == kFamilyGaussGeneral || family == kFamilyGaussDeriv) && !(order >= 1))
            return SetError(error, WLERR_ORDER);
        if (family == kFamilyGaussDeriv) {
            // The order is rounded as in the kernel code, so 2.5 means the third derivative both
            // for k0 and for the kernel values.
            m_order = static_cast<int>(order + 0.5);
            k0 = WLFamilyK0(family, order);
        }
    }
    m_count = count;
    m_family = family;
    m_k0Geometric = geometric;
    m_k0 = k0;
    m_cut = cut;
    m_power = order;
    m_k0Step = k0Step;
    m_halfLen.assign(static_cast<std::size_t>(count), 0);
    m_kernels.assign(static_cast<std::size_t>(count), {});
    return true;
}

// Samples one kernel at the rate of the level it will run on. A positive k0 overrides the bank's
// own progression for this index. The half length is recorded only once the storage has been
// obtained.
bool CWLKernelBank::Build(int index, double rate, double freq, double k0, int* error)
{
    if (index < 0 || index >= m_count)
        return SetError(error, WLERR_KERNEL_INDEX);
    if (!(rate >= 1))
        return SetError(error, WLERR_RATE);
    if (!(freq > 0) || freq > rate / 2)
        return SetError(error, WLERR_KERNEL_FREQ);
    const double k = Wavenumber(index, k0);
    // The half width grows with k0 and the cut-off: one that no int holds, or a kernel that
    // cannot be had now, is a shortness of storage, found before anything is allocated.
    const double half = HalfWidth(index, rate, freq, k0);
    // A kernel holds two rows of 2·half + 1 doubles, hence 4·half + 2. The test is made on the
    // double, before a conversion to int that could overflow.
    if (!(half < INT_MAX / 4) || !FitsInMemory(4 * static_cast<std::uint64_t>(half) + 2, sizeof(double)))
        return SetError(error, WLERR_STORAGE);
    const int d = static_cast<int>(half);
    const std::size_t width = 2 * static_cast<std::size_t>(d) + 1;
    std::vector<double>& kernel = m_kernels[static_cast<std::size_t>(index)];
    try {
        kernel.assign(2 * width, 0.0);
    } catch (const std::bad_alloc&) {
        return SetError(error, WLERR_STORAGE);
    }
    m_halfLen[static_cast<std::size_t>(index)] = d;
    // The step in τ between samples. For k = 6, a cut-off of 4, a rate of 48000 and a frequency of
    // 440, half is 2618 and delta about 0.001528, so the kernel ends at τ ≈ 3.9997, just inside
    // the cut-off.
    const double delta = freq / (k * rate);
    const double p = m_family == kFamilyGaussDeriv ? m_order : m_power;
    double* re = kernel.data();
    // The real parts fill the first row and the imaginary parts the second, which is the layout
    // Apply relies on.
    double* im = re + width;
    for (int j = 0; j <= d; ++j) {
        double r = 0, i = 0;
        // m_k0 goes in as the base of family 5's correction term, while k is this kernel's own
        // wavenumber.
        WLKernelValue(m_family, j * delta, k, p, &r, &i, m_k0);
        re[d + j] = re[d - j] = delta * r;
        im[d + j] = delta * i;
        im[d - j] = -delta * i;
    }
    return true;
}

double CWLKernelBank::Wavenumber(int index, double k0) const
{
    if (k0 > 0)
        return k0;
    if (m_k0Step == 0)
        return m_k0;
    // With k0 = 5 and index 2, a geometric step of 1.1 gives 6.05 and a linear step of 0.5 gives
    // 6.
    return m_k0Geometric ? m_k0 * std::pow(m_k0Step, index) : m_k0 + index * m_k0Step;
}

double CWLKernelBank::HalfWidth(int index, double rate, double freq, double k0) const
{
    // Kept as a double so that callers can detect a width too large for an int.
    return std::trunc(Wavenumber(index, k0) * m_cut * rate / freq);
}

// Correlates the samples around centre with both rows of a kernel. At least the kernel's half
// length must be readable on each side of centre; SetUp guarantees this for the frames used by
// Analyse.
void CWLKernelBank::Apply(int index, double* re, double* im, const double* centre) const
{
    const int d = m_halfLen[static_cast<std::size_t>(index)];
    const std::size_t width = 2 * static_cast<std::size_t>(d) + 1;
    const double* kernel = m_kernels[static_cast<std::size_t>(index)].data();
    *re = WLDot(centre - d, kernel, static_cast<int>(width));
    *im = WLDot(centre - d, kernel + width, static_cast<int>(width));
}

void CWLKernelBank::Free()
{
    m_count = 0;
    m_halfLen.clear();
    m_kernels.clear();
}

// Expects m_rate, m_freq and m_flags to be set already, with the frequencies positive and
// ascending. On failure it leaves a partly built state, which the Init functions clear. k0s, when
// given, supplies one k0 per frequency.
bool CWLWaveletAnalyser::SetUp(double k0, double cut, double order, int maxSize, double cutoff, double edge,
    double k0Step, int hop, const std::vector<double>* k0s)
{
    const int count = Count();
    if (!m_bank.Configure(m_flags, count, k0, cut, order, k0Step, &m_error))
        return false;
    int levels = 0;
    int frameLen = 0;
    if (m_flags & kDecimate) {
        if (CWLDecimator::CheckDesign(cutoff, edge, &m_error) < 0)
            return false;
        m_levelOf.assign(static_cast<std::size_t>(count), 0);
        int level = 0;
        // Going from the highest frequency down means the level never has to decrease.
        for (int i = count - 1; i >= 0; --i) {
            const double f = m_freq[static_cast<std::size_t>(i)];
            // A frequency moves one level deeper while it stays below edge times that level's
            // rate. At 48000 with an edge of 0.4, 1000 Hz passes the limits 9600, 4800, 2400 and
            // 1200 but not 600, so it is analysed on level 4 at a rate of 3000.
            while (edge * m_rate / std::ldexp(1.0, level + 1) > f)
                ++level;
            m_levelOf[static_cast<std::size_t>(i)] = level;
            if (!m_bank.Build(i, m_rate / std::ldexp(1.0, level), f, -1, &m_error))
                return false;
        }
        levels = level;
        frameLen = 2 * m_bank.HalfLength(0) + 1;
        // Inverts the queue's frame length rule one level at a time: 487 slots need 2 · (487 + 25)
        // − 1 = 1023 on the level above, and (1023 − 50 + 1) / 2 is 487 again.
        for (int k = 0; k < levels; ++k)
            frameLen = 2 * (frameLen + CWLDecimator::kHalf) - 1;
    } else {
        m_levelOf.clear();
        // Every kernel and the frame of the widest, asked for whole before the first is made.
        double values = 0, widestHalf = 0;
        for (int i = 0; i < count; ++i) {
            const double own = k0s ? (*k0s)[static_cast<std::size_t>(i)] : -1;
            const double half = m_bank.HalfWidth(i, m_rate, m_freq[static_cast<std::size_t>(i)], own);
            values += 4 * half + 2;
            widestHalf = std::max(widestHalf, half);
        }
        // The frame is counted with two values per slot, the most a queue without levels can hold.
        values += 4 * widestHalf + 2;
        // The 1e18 limit keeps the conversion to a 64-bit integer in range.
        if (!(values < 1e18) || !FitsInMemory(static_cast<std::uint64_t>(values), sizeof(double)))
            return Fail(WLERR_STORAGE);
        int widest = 0;
        for (int i = 0; i < count; ++i) {
            const double own = k0s ? (*k0s)[static_cast<std::size_t>(i)] : -1;
            if (!m_bank.Build(i, m_rate, m_freq[static_cast<std::size_t>(i)], own, &m_error))
                return false;
            widest = std::max(widest, m_bank.HalfLength(i));
        }
        frameLen = 2 * widest + 1;
    }
    // Input type and centring pass straight through to the queue, but its output is forced to
    // double because m_frame holds doubles. With levels the queue may round the hop up.
    if (!m_queue.Init(
            (m_flags & 0x70005) | CWLQueue::kOutputDouble, frameLen, hop, maxSize, levels, cutoff, edge)) {
        m_error = m_queue.GetError();
        return false;
    }
    // Every kernel must fit its own level's frame: a kernel wider than the frame would be
    // applied past its ends.
    for (int i = 0; i < count; ++i) {
        if (2 * m_bank.HalfLength(i) + 1 > m_queue.GetFrameLength(Level(i)))
            return Fail(WLERR_KERNEL_FIT);
    }
    m_frame.assign(static_cast<std::size_t>(frameLen) * m_queue.ValuesPerSlot(), 0.0);
    m_coef.assign(2 * static_cast<std::size_t>(count), 0.0);
    m_ready = true;
    return true;
}

bool CWLWaveletAnalyser::InitGrid(std::uint32_t flags, int hop, double rate, double k0, double cut,
    double order, int count, double p1, double p2, int maxSize, double cutoff, double edge, double k0Step)
{
    Reset(true);
    if (!(rate >= 1))
        return Fail(WLERR_RATE);
    if (count < 1)
        return Fail(WLERR_FREQ_COUNT);
    m_rate = rate;
    std::uint32_t grid = flags & kGridMask;
    if (grid > 0x30)
        return Fail(WLERR_GRID_TYPE);
    double step = p2;
    if (grid == 0x00) {
        // Grids given by their end points are turned into step grids here: 100 to 1600 in 5
        // geometric steps gives a quotient of 16^(1/4) = 2. Unusable end points, or a count of 1,
        // leave a step of 0, which the checks below reject.
        step = p1 > 0 && p2 > 0 && count > 1 ? (p2 - p1) / (count - 1) : 0;
        grid = 0x20;
    } else if (grid == 0x10) {
        step = p1 > 0 && p2 > 0 && count > 1 ? std::pow(p2 / p1, 1.0 / (count - 1)) : 0;
        grid = 0x30;
    }
    if (!(p1 > 0))
        return Fail(WLERR_FIRST_FREQ);
    if (!FitsInMemory(static_cast<std::uint64_t>(count), kBytesPerFrequency))
        return Fail(WLERR_STORAGE);
    m_freq.resize(static_cast<std::size_t>(count));
    if (grid == 0x20) {
        if (!(step > 0))
            return Fail(WLERR_LIN_STEP);
        // The small tolerance admits a last frequency that rounding has pushed just past half the
        // rate.
        if (p1 + (count - 1) * step > rate / 2 * (1 + 1e-12))
            return Fail(WLERR_LAST_FREQ);
        for (int k = 0; k < count; ++k)
            m_freq[static_cast<std::size_t>(k)] = p1 + k * step;
    } else {
        if (!(step > 1))
            return Fail(WLERR_QUOTIENT);
        if (p1 * std::pow(step, count - 1) > rate / 2 * (1 + 1e-12))
            return Fail(WLERR_LAST_FREQ);
        for (int k = 0; k < count; ++k)
            m_freq[static_cast<std::size_t>(k)] = p1 * std::pow(step, k);
    }
    // Build refuses anything above half the rate, so an excess let through by the tolerance is
    // trimmed.
    m_freq.back() = std::min(m_freq.back(), rate / 2);
    m_flags = flags;
    if (!SetUp(k0, cut, order, maxSize, cutoff, edge, k0Step, hop, nullptr)) {
        // The code is saved first because a full Reset clears m_error.
        const int code = m_error;
        Reset(true);
        return Fail(code);
    }
    return true;
}

bool CWLWaveletAnalyser::InitList(std::uint32_t flags, int hop, double rate, double k0, double cut,
    double order, const std::vector<double>& values, int maxSize, double cutoff, double edge, double k0Step)
{
    Reset(true);
    if (!(rate >= 1))
        return Fail(WLERR_RATE);
    if (values.empty())
        return Fail(WLERR_FREQ_COUNT);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!(values[i] > 0) || values[i] > rate / 2)
            return Fail(WLERR_LIST_FREQ);
        // Strict ascent rules out duplicates and is what the level assignment in SetUp depends on.
        if (i > 0 && !(values[i] > values[i - 1]))
            return Fail(WLERR_LIST_ORDER);
    }
    m_rate = rate;
    m_freq = values;
    // The caller's bits in 0x70 are replaced by the list grid type.
    m_flags = (flags & 0xFFFF8F) | kGridList;
    if (!SetUp(k0, cut, order, maxSize, cutoff, edge, k0Step, hop, nullptr)) {
        const int code = m_error;
        Reset(true);
        return Fail(code);
    }
    return true;
}

bool CWLWaveletAnalyser::InitList(std::uint32_t flags, int hop, double rate, double k0, double cut,
    double order, int count, const void* values, int maxSize, double cutoff, double edge, double k0Step)
{
    Reset(true);
    if (!(rate >= 1))
        return Fail(WLERR_RATE);
    if (count < 1)
        return Fail(WLERR_FREQ_COUNT);
    if (!values)
        return Fail(WLERR_NO_BUFFER);
    // Storage is checked before the list is allocated, so an oversized count becomes an error
    // code.
    if (!FitsInMemory(static_cast<std::uint64_t>(count), kBytesPerFrequency))
        return Fail(WLERR_STORAGE);
    std::vector<double> list(static_cast<std::size_t>(count));
    // kListDoubles describes the type of the caller's array only; the frequencies are kept as
    // doubles either way.
    if (flags & kListDoubles)
        std::copy_n(static_cast<const double*>(values), count, list.begin());
    else
        WLFloatToDouble(static_cast<const float*>(values), list.data(), count);
    return InitList(flags, hop, rate, k0, cut, order, list, maxSize, cutoff, edge, k0Step);
}

bool CWLWaveletAnalyser::InitTable(std::uint32_t flags, int hop, double rate, double cut,
    const std::vector<double>& freqs, const std::vector<double>& k0s, int maxSize)
{
    Reset(true);
    const int family = static_cast<int>((flags & kFamilyMask) >> 8);
    if (FixedK0(family))
        return Fail(WLERR_FIXED_K0);
    if (!(rate >= 1))
        return Fail(WLERR_RATE);
    if (freqs.size() != k0s.size())
        return Fail(WLERR_TABLE);
    if (freqs.size() < 2)
        return Fail(WLERR_FREQ_COUNT);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        if (!(freqs[i] > 0) || freqs[i] > rate / 2)
            return Fail(WLERR_LIST_FREQ);
        if (i > 0 && !(freqs[i] > freqs[i - 1]))
            return Fail(WLERR_LIST_ORDER);
        if (!(k0s[i] >= 0.5))
            return Fail(WLERR_K0);
    }
    m_rate = rate;
    m_freq = freqs;
    m_flags = (flags & 0xF7FF87) | kGridList;
    // The order of 0 is harmless because the families that check it were refused above. Every
    // kernel takes its k0 from the table, so the one passed here serves only Configure's check and
    // family 5's correction base.
    if (!SetUp(k0s.back(), cut, 0, maxSize, 0.45, 0.4, 0, hop, &k0s)) {
        const int code = m_error;
        Reset(true);
        return Fail(code);
    }
    return true;
}

CWLQueue* CWLWaveletAnalyser::GetQueue()
{
    if (!m_ready) {
        m_error = WLERR_STATE;
        return nullptr;
    }
    return &m_queue;
}

// Analyses the current frame and advances only on success, so a call that fails for lack of input
// can be repeated after more has been pushed. A failure on a deeper level may leave m_coef partly
// overwritten.
bool CWLWaveletAnalyser::Analyse(void* first, void* second)
{
    if (!m_ready)
        return Fail(WLERR_STATE);
    int len = 0;
    if (!m_queue.GetFrame(m_frame.data(), &len, 0))
        return Fail(m_queue.GetError());
    const int count = Count();
    int held = 0;
    // Levels only deepen in this direction, so one buffer suffices and each level's frame is
    // copied at most once.
    for (int i = count - 1; i >= 0; --i) {
        const int level = Level(i);
        if (level > held) {
            if (!m_queue.GetFrame(m_frame.data(), &len, level))
                return Fail(m_queue.GetError());
            held = level;
        }
        double re = 0, im = 0;
        // SetUp has checked that 2·half + 1 fits in len, so len / 2 leaves room on both sides for
        // odd and even lengths.
        m_bank.Apply(i, &re, &im, m_frame.data() + len / 2);
        m_coef[2 * static_cast<std::size_t>(i)] = re;
        m_coef[2 * static_cast<std::size_t>(i) + 1] = im;
    }
    if (m_flags & kAmpPhase) {
        // The phase is referred to the start of the signal through the time of the sample the
        // kernel was centred on: on its own level, and without the padding of centred frames.
        // (Taking the frame position itself would be off by the rounding of the padding and,
        // on deeper levels, by the decimators' half samples.)
        for (int i = 0; i < count; ++i) {
            const int level = Level(i);
            // On level 1 a first frame of 487 slots has its centre at 243, which maps to 2 · 243 +
            // 25 = 511, the middle of the matching 1023-slot frame on level 0.
            const int centre = m_queue.GetFramePosition(level) + m_queue.GetFrameLength(level) / 2;
            const double p = CWLQueue::LevelToBase(level, centre) - m_queue.StartPadding();
            double& re = m_coef[2 * static_cast<std::size_t>(i)];
            double& im = m_coef[2 * static_cast<std::size_t>(i) + 1];
            const double theta = 2 * std::numbers::pi * p * m_freq[static_cast<std::size_t>(i)] / m_rate;
            const double c = std::cos(theta), s = std::sin(theta);
            const double magnitude = std::sqrt(re * re + im * im);
            // Multiplying by e^(iθ) undoes the rotation caused by the frame's position, so a
            // steady tone at exactly this frequency keeps its phase from frame to frame. Magnitude
            // and phase are both computed before re and im are overwritten.
            const double phase = std::atan2(c * im + s * re, c * re - s * im);
            re = magnitude;
            im = phase;
        }
    }
    // Two buffers receive the parts separately, while a first buffer alone receives interleaved
    // pairs and needs twice the room. Without a first buffer nothing is copied, and the results
    // remain available through GetCoefficients.
    if (first && second) {
        GetCoefficients(0, first);
        GetCoefficients(1, second);
    } else if (first) {
        GetCoefficients(-1, first);
    }
    m_queue.NextFrame();
    return true;
}

// Selects interleaved pairs with −1, the first part with 0 and the second with 1; with kAmpPhase
// these are magnitude and phase. The buffer's element type follows kDoubles. Before the first
// Analyse the values are zeros.
void* CWLWaveletAnalyser::GetCoefficients(int which, void* dst)
{
    const int count = Count();
    if (!m_ready) {
        Fail(WLERR_STATE);
        return nullptr;
    }
    if (!dst || which < -1 || which > 1) {
        Fail(WLERR_NO_BUFFER);
        return nullptr;
    }
    const bool asDouble = (m_flags & kDoubles) != 0;
    if (which < 0)
        return WLStore(m_coef.data(), 2 * count, asDouble, dst);
    for (int i = 0; i < count; ++i) {
        const double v = m_coef[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(which)];
        if (asDouble)
            static_cast<double*>(dst)[i] = v;
        else
            static_cast<float*>(dst)[i] = static_cast<float>(v);
    }
    return dst;
}

// A failed check returns the array without allocating it and leaves the reason in m_error.
CWLArray CWLWaveletAnalyser::GetCoefficients(int which)
{
    CWLArray out;
    if (!m_ready)
        Fail(WLERR_STATE);
    else if (which < -1 || which > 1)
        Fail(WLERR_NO_BUFFER);
    else if (out.Alloc(which < 0 ? 2 * Count() : Count(), (m_flags & kDoubles) != 0))
        GetCoefficients(which, out.Data());
    return out;
}

void* CWLWaveletAnalyser::GetFrequencies(void* dst)
{
    if (!m_ready) {
        Fail(WLERR_STATE);
        return nullptr;
    }
    if (!dst) {
        Fail(WLERR_NO_BUFFER);
        return nullptr;
    }
    // Entry i is the frequency of coefficient pair i.
    return WLStore(m_freq.data(), Count(), (m_flags & kDoubles) != 0, dst);
}

CWLArray CWLWaveletAnalyser::GetFrequencies()
{
    CWLArray out;
    if (!m_ready)
        Fail(WLERR_STATE);
    else if (out.Alloc(Count(), (m_flags & kDoubles) != 0))
        GetFrequencies(out.Data());
    return out;
}

void CWLWaveletAnalyser::Reset(bool full)
{
    // A soft reset restarts the input only: kernels and frequencies stay, and m_coef keeps the
    // last results until the next Analyse.
    if (!full) {
        m_queue.Reset(false);
        return;
    }
    m_ready = false;
    m_flags = 0;
    m_rate = 0;
    m_queue.Reset(true);
    m_levelOf.clear();
    m_bank.Free();
    m_frame.clear();
    m_coef.clear();
    m_freq.clear();
    m_error = WLERR_NONE;
}

} // namespace qor
