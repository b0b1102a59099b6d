/*
 * Supplies the sample conversions, the dot product and two streaming filters built on doubled
 * delay lines. Both filters store each sample with PushLine and read the newest full window as one
 * contiguous run for WLDot. CWLDecimator keeps separate state per level and drops every second
 * output; CWLResampler runs one low-pass, followed in analytic mode by a Hilbert filter. State
 * persists between Process calls, so a signal may arrive in blocks of differing size.
 */
#include "dsp/multirate/WLFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

double* WLFloatToDouble(const float* src, double* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src ? static_cast<double>(src[i]) : 0.0;
    return dst;
}

float* WLDoubleToFloat(const double* src, float* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src ? static_cast<float>(src[i]) : 0.0f;
    return dst;
}

double WLDot(const double* a, const double* b, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

namespace {

// Stores v as the newest sample of a doubled delay line; pos then starts the window.
void PushLine(double* line, int length, int& pos, double v)
{
    // The second copy spares the wrap: with length 51 and pos 50 the sample goes to 50 and 101,
    // pos returns to 0, and the window 0 ... 50 is oldest first with v at its end.
    line[pos] = line[pos + length] = v;
    pos = pos + 1 == length ? 0 : pos + 1;
}

// The window of both filters: 1 at the centre, -0.84 at the ends.
double TapWindow(int i, int half)
{
    return 0.92 * std::cos(i * std::numbers::pi / half) + 0.08;
}

} // namespace

int CWLDecimator::CheckDesign(double cutoff, double edge, int* error)
{
    // Both values are fractions of half the sampling rate. edge enters only this check; the taps
    // depend on cutoff alone.
    if (edge < 0.1 || cutoff <= edge || cutoff > 0.5) {
        if (error)
            *error = WLERR_DECIMATOR;
        return -1;
    }
    return kHalf;
}

bool CWLDecimator::Design(int levels, double cutoff, double edge, int* error)
{
    // Resetting first leaves no levels after a refused design, so Process then returns 0.
    Reset(true);
    if (CheckDesign(cutoff, edge, error) < 0 || levels < 1) {
        if (error)
            *error = WLERR_DECIMATOR;
        return false;
    }
    m_taps.assign(kLength, 0.0);
    for (int i = -kHalf; i <= kHalf; ++i) {
        const double x = i * std::numbers::pi * cutoff;
        const double s = i == 0 ? 1.0 : std::sin(x) / x;
        m_taps[static_cast<std::size_t>(i + kHalf)] = TapWindow(i, kHalf) * s * cutoff;
    }
    m_lines.assign(static_cast<std::size_t>(levels) * 2 * kLength, 0.0);
    m_pos.assign(static_cast<std::size_t>(levels), 0);
    m_phase.assign(static_cast<std::size_t>(levels), -kLength);
    m_levels = levels;
    return true;
}

int CWLDecimator::Process(int level, const double* src, int n, double* dst)
{
    if (level < 0 || level >= m_levels)
        return 0;
    double* line = m_lines.data() + static_cast<std::size_t>(level) * 2 * kLength;
    int& phase = m_phase[static_cast<std::size_t>(level)];
    int& pos = m_pos[static_cast<std::size_t>(level)];
    int written = 0;
    for (int i = 0; i < n; ++i) {
        PushLine(line, kLength, pos, src[i]);
        // The phase starts at -51 and rises by 1 a sample. The 51st sample meets -1, the first
        // value to pass the test, just as the line is full; the 53rd, 55th and so on follow.
        const int c = phase;
        if (c + 1 >= 0 && (c & 1) != 0)
            dst[written++] = WLDot(line + pos, m_taps.data(), kLength);
        phase = c + 1;
    }
    return written;
}

void CWLDecimator::Reset(bool full)
{
    if (full) {
        m_taps.clear();
        m_lines.clear();
        m_pos.clear();
        m_phase.clear();
        m_levels = 0;
        return;
    }
    // The lines need no clearing: 51 new samples overwrite every slot before the next output.
    std::fill(m_phase.begin(), m_phase.end(), -kLength);
}

bool CWLResampler::Init(std::uint32_t mode, int* error)
{
    Free();
    double band = 0;
    if (mode == kDoubleRate)
        band = 0.9;
    else if (mode == kHalfBand || mode == kAnalytic)
        band = 0.45;
    else {
        if (error)
            *error = WLERR_MODE;
        return false;
    }
    m_mode = mode;
    m_lpTaps.assign(kLength, 0.0);
    // The value that the sine quotient below tends to at offset 0, where it cannot be computed.
    m_lpTaps[kHalf] = band;
    for (int i = 1; i <= kHalf; ++i) {
        const double t = TapWindow(i, kHalf) * std::sin(i * std::numbers::pi * band) / (i * std::numbers::pi);
        m_lpTaps[static_cast<std::size_t>(kHalf - i)] = t;
        m_lpTaps[static_cast<std::size_t>(kHalf + i)] = t;
    }
    m_lpLine.assign(2 * kLength, 0.0);
    m_lpPos = 0;
    if (mode == kAnalytic) {
        m_hilbTaps.assign(kLength, 0.0);
        // The ideal Hilbert response is 0 at even offsets, so only odd ones are set, with opposite
        // signs on the two sides.
        for (int i = 1; i <= kHalf; i += 2) {
            m_hilbTaps[static_cast<std::size_t>(kHalf - i)] = 2.0 / (i * std::numbers::pi);
            m_hilbTaps[static_cast<std::size_t>(kHalf + i)] = -2.0 / (i * std::numbers::pi);
        }
        m_hilbLine.assign(2 * kLength, 0.0);
        m_hilbPos = 0;
    }
    return true;
}

double CWLResampler::LowPass(double s)
{
    PushLine(m_lpLine.data(), kLength, m_lpPos, s);
    return WLDot(m_lpLine.data() + m_lpPos, m_lpTaps.data(), kLength);
}

int CWLResampler::Process(const double* src, int n, double* dst)
{
    switch (m_mode) {
    case kDoubleRate:
        for (int i = 0; i < n; ++i) {
            dst[2 * i] = LowPass(src[i]);
            dst[2 * i + 1] = LowPass(src[i]);
        }
        break;
    case kHalfBand:
        for (int i = 0; i < n; ++i)
            dst[i] = LowPass(src[i]);
        break;
    case kAnalytic:
        for (int i = 0; i < n; ++i) {
            PushLine(m_hilbLine.data(), kLength, m_hilbPos, LowPass(src[i]));
            const double* window = m_hilbLine.data() + m_hilbPos;
            // The centre of the window is 127 samples old, matching the delay of the Hilbert
            // filter, so both parts belong to the same instant.
            dst[2 * i] = window[kHalf];
            dst[2 * i + 1] = WLDot(window, m_hilbTaps.data(), kLength);
        }
        break;
    default:
        break;
    }
    return n;
}

int CWLResampler::Delay() const
{
    if (m_mode == kDoubleRate || m_mode == kAnalytic)
        return 2 * kHalf;
    if (m_mode == kHalfBand)
        return kHalf - 1;
    return 0;
}

void CWLResampler::Restart()
{
    // The positions can stay, since a line of zeros reads the same from each start.
    std::fill(m_lpLine.begin(), m_lpLine.end(), 0.0);
    std::fill(m_hilbLine.begin(), m_hilbLine.end(), 0.0);
}

void CWLResampler::Free()
{
    m_lpTaps.clear();
    m_lpLine.clear();
    m_hilbTaps.clear();
    m_hilbLine.clear();
    m_mode = 0;
}

} // namespace qor
