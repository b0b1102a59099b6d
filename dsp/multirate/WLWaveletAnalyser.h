// CWLKernelBank and CWLWaveletAnalyser: complex wavelet coefficients of the frames of a
// CWLQueue at a list of analysis frequencies (a linear or geometric grid, a list, or a list
// with a k0 per frequency), optionally each on the octave level of the queue's pyramid that
// suits it, as real and imaginary parts or as magnitude and phase referred to the start of
// the signal. Failures give false and leave an EWLError code in GetError().
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/multirate/WLArray.h"
#include "dsp/multirate/WLQueue.h"

namespace qor {

class CWLKernelBank {
public:
    bool Configure(
        std::uint32_t flags, int count, double k0, double cut, double order, double k0Step, int* error);
    // The kernel of frequency index at the given rate; k0 <= 0 takes the bank's k0 (and step).
    bool Build(int index, double rate, double freq, double k0, int* error);
    // The half width d that Build gives that kernel (2d + 1 values), before any check; k0 as
    // for Build.
    double HalfWidth(int index, double rate, double freq, double k0) const;
    // re and im at the samples centre[-d ... d].
    void Apply(int index, double* re, double* im, const double* centre) const;
    void Free();
    int Count() const { return m_count; }
    int HalfLength(int index) const { return m_halfLen[static_cast<std::size_t>(index)]; }
    const std::vector<double>& Kernel(int index) const { return m_kernels[static_cast<std::size_t>(index)]; }

private:
    // The wavenumber of kernel index: k0 when above 0, else the bank's k0 stepped to index.
    double Wavenumber(int index, double k0) const;

    int m_count = 0;
    int m_order = 0;
    int m_family = 0;
    std::vector<int> m_halfLen;
    bool m_k0Geometric = false;
    double m_k0 = 0;
    double m_cut = 0;
    double m_power = 0;
    std::vector<std::vector<double>> m_kernels; // real kernel (2d+1), then imaginary
    double m_k0Step = 0;
};

class CWLWaveletAnalyser {
public:
    // Option bits.
    static constexpr std::uint32_t kListDoubles = 0x1;
    static constexpr std::uint32_t kDoubles = 0x2;
    static constexpr std::uint32_t kCentred = 0x4;
    static constexpr std::uint32_t kDecimate = 0x8;
    static constexpr std::uint32_t kGridMask = 0x70;
    static constexpr std::uint32_t kGridList = 0x40;
    static constexpr std::uint32_t kAmpPhase = 0x80;
    static constexpr std::uint32_t kFamilyMask = 0xF00;
    static constexpr std::uint32_t kK0Geometric = 0x80000;

    bool InitGrid(std::uint32_t flags, int hop, double rate, double k0, double cut, double order, int count,
        double p1, double p2, int maxSize, double cutoff, double edge, double k0Step);
    bool InitList(std::uint32_t flags, int hop, double rate, double k0, double cut, double order,
        const std::vector<double>& values, int maxSize, double cutoff, double edge, double k0Step);
    // count values, doubles or floats by bit 0x1.
    bool InitList(std::uint32_t flags, int hop, double rate, double k0, double cut, double order, int count,
        const void* values, int maxSize, double cutoff, double edge, double k0Step);
    // Frequencies with their own k0 (a table's two numeric fields).
    bool InitTable(std::uint32_t flags, int hop, double rate, double cut, const std::vector<double>& freqs,
        const std::vector<double>& k0s, int maxSize);
    // The queue to feed; null (error 1) when not ready.
    CWLQueue* GetQueue();
    // The coefficients of the current frame: component 0 into first and 1 into second (each
    // count values), or interleaved pairs into first when second is null, none when both are
    // null; doubles or floats by bit 0x2. Then the next frame.
    bool Analyse(void* first, void* second);
    // Component which (0 or 1) of every frequency, or the interleaved pairs (-1), as doubles
    // or floats by bit 0x2, into dst; null when not ready (error 1), or dst is null or which
    // unknown (error 24).
    void* GetCoefficients(int which, void* dst);
    // The same as a new array (empty on failure).
    CWLArray GetCoefficients(int which);
    // The analysis frequencies, doubles or floats by bit 0x2, into dst or as a new array.
    void* GetFrequencies(void* dst);
    CWLArray GetFrequencies();
    const std::vector<double>& Coefficients() const { return m_coef; }
    const std::vector<double>& Frequencies() const { return m_freq; }
    int Count() const { return static_cast<int>(m_freq.size()); }
    int Level(int index) const { return m_levelOf.empty() ? 0 : m_levelOf[static_cast<std::size_t>(index)]; }
    bool IsReady() const { return m_ready; }
    void Reset(bool full);
    int GetError() const { return m_error; }

private:
    bool Fail(int code)
    {
        m_error = code;
        return false;
    }
    bool SetUp(double k0, double cut, double order, int maxSize, double cutoff, double edge, double k0Step,
        int hop, const std::vector<double>* k0s);

    bool m_ready = false;
    std::uint32_t m_flags = 0;
    double m_rate = 0;
    CWLQueue m_queue;
    std::vector<int> m_levelOf;
    CWLKernelBank m_bank;
    std::vector<double> m_frame;
    std::vector<double> m_coef;
    std::vector<double> m_freq;
    int m_error = WLERR_NONE;
};

} // namespace qor
