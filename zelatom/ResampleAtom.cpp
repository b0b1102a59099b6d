// RESAMPLE  WI, WO, M, WND, NIO, NBL, FL, FU, DAMP, ORDER -> LI, LO, LR, LW, PP
//
// Converts the mono WAVE item WI to the rate of the mono item WO by band-limited
// interpolation: each output sample is a (windowed) sine-kernel sum over 2M + 1 input samples
// around its place t on the input axis. The kernel's cut-off is the lower of the two Nyquist
// frequencies, so down-sampling does not alias and up-sampling interpolates with unit gain.
// An elliptic filter (FL, FU) may band-limit the input first. At most NBL output samples are
// made per step; the run ends once the input is used up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/filters/IIRFilter.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomValues.h"
#include "zelatom/WaveAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kInputs[]
    = { L"WI", L"WO", L"M", L"WND", L"NIO", L"NBL", L"FL", L"FU", L"DAMP", L"ORDER", nullptr };
constexpr const wchar_t* kOutputs[] = { L"LI", L"LO", L"LR", L"LW", L"PP", nullptr };
enum { IN_WI = 1, IN_WO, IN_M, IN_WND, IN_NIO, IN_NBL, IN_FL, IN_FU, IN_DAMP, IN_ORDER };
enum { OUT_LI, OUT_LO, OUT_LR, OUT_LW, OUT_PP };

constexpr double kPi = std::numbers::pi;
// Ratios p/q with q up to this take their kernels from a table of q phases.
constexpr int kMaxPhases = 1024;

class CSPAtomSFRESAMPLE final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kInputs, kOutputs };

    bool SecondPass() override
    {
        CSFIO* in = Stream(IN_WI, L"input %s is not a string denoting a wave item",
            L"input %s is not a valid input stream, or the number of its channels differs from one");
        if (!in)
            return false;
        CSFIO* out = Stream(IN_WO, L"input %s must be a string denoting a wave item",
            L"input %s is not a valid input stream, or it is not mono");
        if (!out)
            return false;
        m_ratio = in->GetSampleRate() / out->GetSampleRate();
        int window = 1;
        if (!GetInput(IN_M)->GetIntParam(m_nHalf, 32) || m_nHalf < 16)
            m_nHalf = -1;
        if (!GetInput(IN_WND)->GetIntParam(window, 1))
            window = 0;
        m_bWindow = window == 1;
        if (m_nHalf < 0)
            m_nHalf = std::max(16, static_cast<int>((m_bWindow ? 20 : 100) * m_ratio / kPi + 1));
        // The buffers hold at least 4M + 1024 samples; a count beyond the int range cannot be had.
        const std::int64_t leastIO = std::int64_t { 4 } * m_nHalf + 1024;
        if (leastIO > std::numeric_limits<int>::max())
            return Fail(
                FormatW(L"failed to allocate float buffer of %lld entries for input %s - short on storage",
                    static_cast<long long>(leastIO), GetInputName(IN_WO)));
        if (!GetInput(IN_NIO)->GetIntParam(m_nIO, 4096) || m_nIO < leastIO)
            m_nIO = static_cast<int>(leastIO);
        if (!GetInput(IN_NBL)->GetIntParam(m_nBlock, 4096) || m_nBlock < 100)
            m_nBlock = m_nIO;
        if (!DesignFilter(in->GetSampleRate()))
            return false;
        m_pIn = MakeFloatCursor(*in, SOUNDFILE_READ, 0);
        if (!m_pIn)
            return FailInput(L"failed to set readable float buffer for input %s", IN_WI);
        m_pOut = MakeFloatCursor(*out, SOUNDFILE_READWRITE, 0);
        if (!m_pOut)
            return FailInput(L"failed to set writable float buffer for input %s", IN_WO);
        // The input and output buffers and the kernel table, asked for whole.
        FindPhases();
        const std::uint64_t taps = 2 * static_cast<std::uint64_t>(m_nHalf) + 1;
        if (!FitsInMemory(2 * static_cast<std::uint64_t>(m_nIO) * sizeof(float)
                + static_cast<std::uint64_t>(m_nPhases) * taps * sizeof(double)))
            return Fail(
                FormatW(L"failed to allocate float buffer of %d entries for input %s - short on storage",
                    m_nIO, GetInputName(IN_WO)));
        m_input.assign(static_cast<std::size_t>(m_nIO), 0.0f);
        m_inputLength = m_pIn->GetLast() - m_pIn->GetFirst();
        m_loadedStart = 0;
        m_pIn->SetBuffer(m_nIO, m_input.data());
        const int read = m_pIn->Transfer(1.0f);
        if (read < 1)
            return FailInput(L"failed to transfer from input %s", IN_WI);
        if (m_bFilter)
            m_filter.FilterFloats(m_input.data(), m_input.data(), read, false);
        m_loadedEnd = read;
        m_output.assign(static_cast<std::size_t>(m_nIO), 0.0f);
        m_nWaiting = 0;
        m_nOutputs = 0;
        MakeKernelTable();
        m_expected = static_cast<std::int64_t>(std::floor(static_cast<double>(m_inputLength) / m_ratio));
        const double values[]
            = { static_cast<double>(m_inputLength), static_cast<double>(m_expected), 0, 0, 0 };
        for (int i = 0; i < 5; ++i)
            if (!PrepareNumberOutput(*this, i + 1, values[i]))
                return false;
        return true;
    }
    void InvalidState() override { FailAt(L"invalid state", kWaveSource, __LINE__); }

    EStep Step(InputSpan, OutputSpan) override
    {
        int k = 0;
        while (k < m_nBlock) {
            std::int64_t j0 = 0;
            int phase = 0;
            double f = 0;
            Position(m_nOutputs, j0, phase, f);
            if (static_cast<double>(j0) + f >= static_cast<double>(m_inputLength))
                break;
            // Load until the kernel's reach lies in the loaded block.
            bool loaded = true;
            while (loaded && m_loadedEnd < m_inputLength && j0 + m_nHalf >= m_loadedEnd)
                loaded = Refill();
            if (!loaded)
                break;
            Interpolate(j0, phase, f);
            if (m_nWaiting == m_nIO && !Flush())
                break;
            ++k;
            ++m_nOutputs;
        }
        if (k < m_nBlock) {
            Flush();
            if (GetOwner())
                GetOwner()->RequestStop();
        }
        CSPData* const* out = m_ppOutputValues.get();
        out[OUT_LR]->UpdateNumber(static_cast<double>(m_pIn->GetPosition()));
        const double written = static_cast<double>(m_pOut->GetPosition());
        out[OUT_LW]->UpdateNumber(written);
        // An expected length of 0 (an input shorter than the ratio) is complete at once.
        out[OUT_PP]->UpdateNumber(m_expected > 0 ? written / static_cast<double>(m_expected) * 100 : 100);
        return EStep::Done;
    }

private:
    bool FailInput(const wchar_t* format, int input)
    {
        return FailAt(FormatW(format, GetInputName(input)), kWaveSource, __LINE__);
    }

    // The mono stream of the WAVE item named at input, or null (reported).
    CSFIO* Stream(int input, const wchar_t* notText, const wchar_t* notMono)
    {
        const CSPData* name = InputData(input);
        if (TypeOf(name) != SPDATA_STRING)
            return FailInput(notText, input), nullptr;
        if (!GetOwner() || !GetOwner()->FindShellItem(name->GetString(), 9))
            return FailInput(L"input %s does not denote an existing wave item", input), nullptr;
        CSFIO* stream = FindWaveStream(GetOwner(), name);
        if (!stream || stream->GetChannelCount() != 1 || !(stream->GetSampleRate() > 0))
            return FailInput(notMono, input), nullptr;
        return stream;
    }

    bool DesignFilter(double rate)
    {
        m_filter.Clear();
        m_bFilter = false;
        if (GetInput(IN_FL)->GetDataType() != SPDATA_NUMBER
            || GetInput(IN_FU)->GetDataType() != SPDATA_NUMBER)
            return true;
        double fl = 0, fu = 0, damp = 60;
        int order = 4;
        const struct {
            bool ok;
            int input;
        } reads[] = { { GetInput(IN_FL)->GetNumber(fl), IN_FL }, { GetInput(IN_FU)->GetNumber(fu), IN_FU },
            { GetInput(IN_DAMP)->GetNumberParam(damp, 60), IN_DAMP },
            { GetInput(IN_ORDER)->GetIntParam(order, 4), IN_ORDER } };
        for (const auto& read : reads) {
            if (!read.ok)
                return Fail(FormatW(L"input %s is not a number", GetInputName(read.input)));
        }
        if (!m_filter.Design(fl / rate, fu / rate, order, 0.5, damp, false, 3))
            return Fail(FormatW(
                L"unable to set filter params - this may indicate erroneous values for input(s) %s, %s, %s, "
                L"and/or %s",
                GetInputName(IN_FL), GetInputName(IN_FU), GetInputName(IN_DAMP), GetInputName(IN_ORDER)));
        m_bFilter = true;
        return true;
    }

    // The ratio as p/q with a small q gives exact positions and a kernel table of q phases;
    // no such q leaves m_nPhases 0.
    void FindPhases()
    {
        m_nPhases = 0;
        for (int q = 1; q <= kMaxPhases; ++q) {
            const double p = std::round(m_ratio * q);
            if (std::fabs(m_ratio * q - p) < 1e-9 * q) {
                m_nPhases = q;
                m_nStep = static_cast<std::int64_t>(p);
                break;
            }
        }
    }

    // The kernel table of the phases FindPhases found.
    void MakeKernelTable()
    {
        m_kernels.clear();
        if (m_nPhases == 0)
            return;
        const int taps = 2 * m_nHalf + 1;
        m_kernels.resize(static_cast<std::size_t>(m_nPhases) * taps);
        for (int phase = 0; phase < m_nPhases; ++phase)
            for (int i = -m_nHalf; i <= m_nHalf; ++i)
                m_kernels[static_cast<std::size_t>(phase) * taps + (i + m_nHalf)]
                    = Weight(i, static_cast<double>(phase) / m_nPhases);
    }

    // Output sample n sits at j0 + f on the input axis (phase: its table row).
    void Position(std::int64_t n, std::int64_t& j0, int& phase, double& f) const
    {
        if (m_nPhases > 0) {
            const std::int64_t num = n * m_nStep;
            j0 = num / m_nPhases;
            phase = static_cast<int>(num % m_nPhases);
            f = static_cast<double>(phase) / m_nPhases;
        } else {
            const double t = static_cast<double>(n) * m_ratio;
            j0 = static_cast<std::int64_t>(t);
            f = t - static_cast<double>(j0);
        }
    }

    // The kernel weight of tap i for the fraction f: sin(pi*c*d) / (pi*d) with d = f - i and
    // the cut-off c = min(1, 1/R), c at d = 0; times the raised-cosine window when it is on.
    double Weight(int i, double f) const
    {
        const double c = std::min(1.0, 1.0 / m_ratio);
        const double d = f - i;
        const double s = d != 0 ? std::sin(kPi * c * d) / (kPi * d) : c;
        const double w = m_bWindow ? (std::cos(kPi * (i - f) / (m_nHalf + 1)) + 1) / 2 : 1.0;
        return s * w;
    }

    void Interpolate(std::int64_t j0, int phase, double f)
    {
        const int taps = 2 * m_nHalf + 1;
        // Taps outside the input, and (never with loading as above) outside the loaded block,
        // add nothing.
        const std::int64_t lo = std::max({ j0 - m_nHalf, std::int64_t { 0 }, m_loadedStart });
        const std::int64_t hi = std::min({ j0 + m_nHalf, m_inputLength - 1, m_loadedEnd - 1 });
        double sum = 0;
        const float* x = m_input.data() - m_loadedStart;
        if (m_nPhases > 0) {
            const double* kernel = m_kernels.data() + static_cast<std::size_t>(phase) * taps + m_nHalf - j0;
            for (std::int64_t j = lo; j <= hi; ++j)
                sum += kernel[j] * x[j];
        } else {
            for (std::int64_t j = lo; j <= hi; ++j)
                sum += Weight(static_cast<int>(j - j0), f) * x[j];
        }
        m_output[static_cast<std::size_t>(m_nWaiting++)] = static_cast<float>(sum);
    }

    // Keeps the last 4M loaded samples and reads on behind them.
    bool Refill()
    {
        if (m_loadedEnd >= m_inputLength)
            return false;
        const int count = static_cast<int>(m_loadedEnd - m_loadedStart);
        const int keep = std::min(4 * m_nHalf, count);
        std::copy(m_input.begin() + (count - keep), m_input.begin() + count, m_input.begin());
        m_pIn->SetBuffer(m_nIO - keep, m_input.data() + keep);
        const int read = m_pIn->Transfer(1.0f);
        if (read <= 0)
            return false;
        if (m_bFilter)
            m_filter.FilterFloats(m_input.data() + keep, m_input.data() + keep, read, false);
        m_loadedStart += count - keep;
        m_loadedEnd = m_loadedStart + keep + read;
        return true;
    }

    bool Flush()
    {
        if (m_nWaiting == 0)
            return true;
        m_pOut->SetBuffer(m_nWaiting, m_output.data());
        if (m_pOut->Transfer(1.0f) < 1)
            return false;
        m_nWaiting = 0;
        return true;
    }

    double m_ratio = 1; // R
    int m_nHalf = 32; // M
    bool m_bWindow = true;
    int m_nIO = 4096; // NIO
    int m_nBlock = 4096; // NBL
    std::unique_ptr<CSFIOAccess> m_pIn;
    std::vector<float> m_input; // NIO
    std::int64_t m_inputLength = 0;
    std::int64_t m_loadedStart = 0;
    std::int64_t m_loadedEnd = 0;
    std::int64_t m_nOutputs = 0; // output samples made so far; the next one sits at n * R
    std::int64_t m_expected = 0; // LO
    std::unique_ptr<CSFIOAccess> m_pOut;
    std::vector<float> m_output; // NIO
    int m_nWaiting = 0;
    CIIRFilter m_filter;
    bool m_bFilter = false;
    int m_nPhases = 0; // q of R = p/q, 0 when R has no such form
    std::int64_t m_nStep = 0; // p
    std::vector<double> m_kernels; // q rows of 2M + 1 weights
};

} // namespace

std::unique_ptr<CSPAtom> MakeResamplePrototype()
{
    return CSPAtom::MakePrototype<CSPAtomSFRESAMPLE>();
}

} // namespace qor
