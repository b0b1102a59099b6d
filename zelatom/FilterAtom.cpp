/*
 * Shared helpers for atoms that work on short-time frames: reporting failures, shaping outputs,
 * checking inputs, sliding a frame and building its window. The output makers and the exact-length
 * input check serve preparation, while the step check accepts longer vectors and allocates
 * nothing. A sliding frame needs a successful Reset before its values are used, and each Advance
 * invalidates pointers taken from it earlier.
 */
#include "zelatom/FilterAtom.h"

#include <algorithm>
#include <new>
#include <numbers>

#include "dsp/spectra/WindowShapes.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/WaveItemStream.h"

namespace qor {

bool CSPAtomFLT::FailFmt(const wchar_t* format, int a, int b, int c)
{
    return Fail(FormatW(format, a, b, c));
}

bool CSPAtomFLT::StopWriting(CWaveItemStream& wave, int line)
{
    // Flushed before the base Stop; a failed flush is reported but does not change the result
    // returned.
    if (!wave.Flush())
        ReportErrorAt(L"failed to write the last samples to the wave item", m_source, line);
    return CSPAtom::Stop();
}

void CSPAtomFLT::RequestUnitStop()
{
    if (CSPUnit* unit = GetOwner())
        unit->RequestStop();
}

bool CSPAtomFLT::MakeVectorOutput(int i, int n, double value)
{
    return GetOutput(i)->WaitForConsumers()->SetVectorFilled(n, value) == SPDATA_VECTOR;
}

bool CSPAtomFLT::MakeNumberOutput(int i, double value)
{
    return GetOutput(i)->WaitForConsumers()->SetNumber(value) == SPDATA_NUMBER;
}

const CSPData* CSPAtomFLT::VectorInput(int i, int n) const
{
    const CSPData* value = InputData(i);
    return value && value->GetType() == SPDATA_VECTOR && value->GetLength() == n ? value : nullptr;
}

const double* CSPAtomFLT::StepVector(const CSPData* value, int n)
{
    if (!value || value->GetType() != SPDATA_VECTOR || value->GetLength() < n)
        return nullptr;
    return value->GetVector(0);
}

void CSPAtomFLT::ShiftDown(std::span<double> values, int shift)
{
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    // A negative shift moves nothing, and one beyond n zeroes the whole span.
    const std::ptrdiff_t s = std::clamp<std::ptrdiff_t>(shift, 0, n);
    std::copy(values.begin() + s, values.end(), values.begin());
    std::fill(values.end() - s, values.end(), 0.0);
}

bool CSlidingFrame::Reset(int length, int hop)
{
    // Room for a few hops beyond the frame: the frame's values move back once per that many
    // steps.
    constexpr int kHopsAhead = 8;
    m_length = std::max(length, 1);
    m_hop = std::clamp(hop, 1, m_length);
    m_start = 0;
    try {
        m_values.assign(
            static_cast<std::size_t>(m_length) + static_cast<std::size_t>(kHopsAhead) * m_hop, 0.0);
    } catch (const std::bad_alloc&) {
        // An empty buffer holds no frame, so Values and Advance may be used only after Reset
        // returned true.
        m_values.clear();
        return false;
    }
    return true;
}

void CSlidingFrame::Advance(bool clear)
{
    m_start += m_hop;
    const auto first = m_values.begin() + m_start;
    // With length 1024 and hop 256 the buffer holds 3072 values: eight advances reach start 2048,
    // which still fits, and the ninth (2304 + 1024 > 3072) copies the 768 kept values to the
    // front.
    if (m_start + m_length > static_cast<int>(m_values.size())) {
        // the values the frame keeps, back to the front
        std::copy(first, first + (m_length - m_hop), m_values.begin());
        m_start = 0;
    }
    if (clear)
        std::fill_n(m_values.begin() + m_start + (m_length - m_hop), m_hop, 0.0);
}

int PositiveModulo(long long t, int n)
{
    // The remainder takes the sign of t: -3 % 8 is -3, which becomes 5. n must be positive.
    const long long r = t % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

double FrameAngle(long long t, int n)
{
    return 2 * std::numbers::pi * PositiveModulo(t, n) / n;
}

void MakeFrameWindow(std::span<double> window, int type, bool sumTwo, int hop, bool root)
{
    const int n = static_cast<int>(window.size());
    MakeWindow(type, false, window.data(), n, 0);
    if (sumTwo)
        NormalizeWindowSum(window.data(), n);
    if (hop > 0)
        NormalizeChannels(window.data(), n, hop, root);
}

} // namespace qor
