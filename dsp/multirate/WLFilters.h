// The building blocks of the multirate analysis queue: its error codes, the sample
// conversions, the half-band decimator of the octave pyramid and the input conditioner.
// Plain C++: failures give false, null or -1 and leave an error code with the caller.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

// The error codes of the multirate library: the queue, the kernel banks and the
// analysers share one code space.
enum EWLError : int {
    WLERR_NONE = 0,
    WLERR_STATE = 1, // not initialised or in the wrong state
    WLERR_RATE = 2, // sampling rate below 1
    WLERR_FREQ_COUNT = 3, // frequency count below 1, or fewer than two table entries
    WLERR_FIRST_FREQ = 4, // first frequency of a grid not above 0
    WLERR_LAST_FREQ = 5, // last frequency above half the sampling rate
    WLERR_LIN_STEP = 6, // linear frequency step not above 0
    WLERR_QUOTIENT = 7, // frequency quotient not above 1
    WLERR_LIST_FREQ = 8, // a listed frequency outside (0, rate/2]
    WLERR_LIST_ORDER = 9, // listed frequencies not strictly increasing
    WLERR_GRID_TYPE = 10, // unknown frequency-grid type
    WLERR_K0 = 11, // centre-cycle count below 0.5
    WLERR_CUTOFF = 12, // kernel cut-off below 1
    WLERR_ORDER = 13, // wavelet order below 1
    WLERR_KERNEL_INDEX = 14, // kernel index out of range
    WLERR_KERNEL_FREQ = 15, // kernel frequency outside (0, rate/2]
    WLERR_DECIMATOR = 17, // decimator design values out of range
    WLERR_STORAGE = 18, // out of storage for a level buffer
    WLERR_MORE_INPUT = 19, // not enough samples for the requested frame
    WLERR_FRAME_LENGTH = 20, // frame length too short (or a lag window below 64)
    WLERR_HOP = 21, // hop below 1
    WLERR_BLOCK = 23, // block length below 1 or not a multiple of 2^levels
    WLERR_NO_BUFFER = 24, // missing output buffer or frequency list
    WLERR_TABLE = 25, // frequency table missing or without two numeric fields
    WLERR_LEVEL = 28, // level index out of range
    WLERR_MODE = 29, // unknown conditioning mode or analyser type
    WLERR_CONDITIONING = 31, // conditioning refused (with bit 0x8, or with levels)
    WLERR_K0_STEP = 32, // a k0 step makes some k0 fall below 0.5
    WLERR_FIXED_K0 = 33, // k0 step or per-frequency k0 with a fixed-k0 family or decimation
    WLERR_KERNEL_FIT = 34, // a kernel longer than its level's frame
};

// Widens n values; a null source writes n zeros. Returns dst.
double* WLFloatToDouble(const float* src, double* dst, int n);
// Narrows n values; a null source writes n zeros. Returns dst.
float* WLDoubleToFloat(const double* src, float* dst, int n);
// The dot product of n values.
double WLDot(const double* a, const double* b, int n);

// The low-pass of the octave pyramid: 51 taps, one delay line per level; every second
// full-window output is kept.
class CWLDecimator {
public:
    static constexpr int kHalf = 25;
    static constexpr int kLength = 2 * kHalf + 1;

    bool Design(int levels, double cutoff, double edge, int* error);
    // The half length for valid design values, else error 17 and -1.
    static int CheckDesign(double cutoff, double edge, int* error);
    // Runs n samples through the level's filter; writes every second output to dst and
    // returns the count written.
    int Process(int level, const double* src, int n, double* dst);
    // full: frees everything; else every phase counter restarts (the next output comes
    // once the line holds 51 new samples).
    void Reset(bool full);
    const double* Taps() const { return m_taps.data(); }
    int Levels() const { return m_levels; }

private:
    std::vector<double> m_taps;
    // Per level a line of twice the taps: each sample is stored at p and p + 51, so that the
    // newest 51 samples always lie contiguous, oldest first, at m_pos + 1 ... m_pos + 51.
    std::vector<double> m_lines;
    std::vector<int> m_pos;
    std::vector<int> m_phase;
    int m_levels = 0;
};

// The input conditioner: twice the rate, half the band, or the analytic signal.
class CWLResampler {
public:
    static constexpr std::uint32_t kDoubleRate = 0x10000;
    static constexpr std::uint32_t kHalfBand = 0x20000;
    static constexpr std::uint32_t kAnalytic = 0x40000;
    static constexpr std::uint32_t kModeMask = 0x70000;
    static constexpr int kHalf = 127;
    static constexpr int kLength = 2 * kHalf + 1;

    bool Init(std::uint32_t mode, int* error);
    // Conditions n samples into n slots (one or two doubles each); returns n. Mode 0
    // writes nothing.
    int Process(const double* src, int n, double* dst);
    // The group delay in input samples.
    int Delay() const;
    // Clears the delay lines, keeping the design.
    void Restart();
    void Free();
    std::uint32_t Mode() const { return m_mode; }
    const double* LowPassTaps() const { return m_lpTaps.data(); }
    const double* HilbertTaps() const { return m_hilbTaps.data(); }

private:
    double LowPass(double s);

    std::vector<double> m_lpTaps;
    // Delay lines of twice the taps (each sample at p and p + 255): the newest 255 samples
    // lie contiguous, oldest first, from the line's position on.
    std::vector<double> m_lpLine;
    std::vector<double> m_hilbTaps;
    std::vector<double> m_hilbLine;
    int m_lpPos = 0;
    int m_hilbPos = 0;
    std::uint32_t m_mode = 0;
};

} // namespace qor
