// CWLCohenAnalyser: one spectrum per frame of a Cohen-class distribution at the frame's
// centre: the pseudo or smoothed-pseudo Wigner-Ville distribution, or the Choi-Williams
// distribution, of a real or analytic signal from a CWLQueue. CWLLagTransform turns the
// weighted lag products into the amplitude spectrum. Failures give false and leave an
// EWLError code in GetError().
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include <fftw3.h>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/multirate/WLQueue.h"

namespace qor {

// n - 1 weights of lags 1 ... n-1: type 1 Hamming, 2 Hann, else 1; squared on request.
std::vector<double> MakeLagWindow(int type, int n, bool squared);
// 2m + 1 values: the first m of half reversed, 1, then those m again.
void MirrorWindow(const double* half, int m, double* dst);

class CWLLagTransform {
public:
    enum EType { TYPE_WIGNER_VILLE = 1, TYPE_CHOI_WILLIAMS = 2 };
    // Lags 0 ... lags-1 of a distribution of that type.
    bool Init(int type, int lags);
    // The amplitude spectrum of the lag products (im null for a real signal).
    void Transform(const double* re, const double* im, double* spectrum);
    void Free();
    int Length() const { return m_length; }
    int Order() const { return m_order; }
    int SpectrumLength() const { return m_type == TYPE_WIGNER_VILLE ? m_length / 8 + 1 : m_length / 2 + 1; }

private:
    bool m_ready = false;
    int m_type = 0;
    int m_order = 1;
    int m_length = 0;
    int m_lags = 0;
    std::unique_ptr<fftw_complex[], SFFTWFree> m_in;
    std::unique_ptr<fftw_complex[], SFFTWFree> m_out;
    fftw_plan m_plan = nullptr; // FFTW's transform of any length (a DFT when no power of two)
    CFFTWPlanUses m_uses;
};

class CWLCohenAnalyser {
public:
    CWLCohenAnalyser() { Reset(true); }

    bool InitWignerVille(std::uint32_t flags, int hop, double rate, int maxSize, int lagLen,
        int lagWindowType, int smoothLen, int smoothWindowType);
    bool InitChoiWilliams(std::uint32_t flags, int hop, double rate, int maxSize, int lagLen,
        int lagWindowType, int smoothLen, double sigma, double eps);
    CWLQueue* GetQueue();
    // The spectrum of the current frame, then the next frame.
    bool ProcessFrame();
    const std::vector<double>& Spectrum() const { return m_spectrum; }
    void Reset(bool full);
    int GetError() const { return m_error; }
    int Lags() const { return m_lags; }
    int SmoothHalf() const { return m_smoothHalf; }
    int FrameLength() const { return m_frameLen; }
    int KernelCount(int lag) const { return m_kernelCount[static_cast<std::size_t>(lag - 1)]; }
    const CWLLagTransform& Transform() const { return m_transform; }
    double Rate() const { return m_rate; }

private:
    bool Fail(int code)
    {
        m_error = code;
        return false;
    }
    // Doubles rate, lagLen and smoothLen for the double-rate conditioning; checks.
    bool Begin(std::uint32_t flags, int hop, double& rate, int& lagLen, int& smoothLen);
    bool Finish(std::uint32_t flags, int hop, int maxSize, int type, int spectrumLength);
    std::complex<double> X(int i) const
    {
        return m_complex ? std::complex<double>(
                   m_frame[2 * static_cast<std::size_t>(i)], m_frame[2 * static_cast<std::size_t>(i) + 1])
                         : std::complex<double>(m_frame[static_cast<std::size_t>(i)], 0.0);
    }

    bool m_complex = false;
    int m_type = -1;
    std::uint32_t m_flags = 0;
    int m_hop = 0;
    double m_rate = 0;
    CWLQueue m_queue;
    int m_error = WLERR_NONE;
    int m_lags = 0;
    int m_lagWindowType = 0;
    int m_smoothHalf = 0;
    int m_smoothWindowType = 0;
    int m_frameLen = 0;
    double m_sigma = 1;
    std::vector<double> m_lagWindow;
    std::vector<double> m_kernel; // Choi-Williams rows of J-1 values, or the smoothing half window
    std::vector<int> m_kernelCount;
    std::vector<double> m_frame;
    std::vector<double> m_spectrum;
    std::vector<double> m_lagProducts; // real parts, then imaginary parts
    std::vector<double> m_mirror;
    CWLLagTransform m_transform;
};

} // namespace qor
