// CRealFFT: the transform of real signals of one fixed even length n >= 8 into the n/2 + 1
// complex bins of their spectrum and back. Spectra use the CCS layout: n + 2 doubles, bin k as
// (real, imaginary) at 2k and 2k + 1; the imaginary parts of bins 0 and n/2 are 0.
//
// The object does no windowing, padding or level conversion. Any even length is transformed
// exactly (never rounded to a power of two). An object is used by one thread at a time (it
// owns its work buffers); separate objects are independent, whatever their threads. Made once,
// a transform allocates nothing.
#pragma once

#include <memory>

#include "dsp/fft/FFTWPlans.h"

namespace qor {

class CRealFFT {
public:
    // A length below 8 or odd gives an unusable object (length 0). scale multiplies the input
    // of every forward transform and the output of every inverse one; 1 means none. planning
    // chooses the plans (GetFFTWPlan): an owner that must never wait for a measurement takes
    // estimated ones. The object tells the cache its transforms when destroyed.
    explicit CRealFFT(int n, double scale = 1, EFFTWPlanning planning = EFFTWPlanning::Adaptive);
    ~CRealFFT();
    CRealFFT(const CRealFFT&) = delete;
    CRealFFT& operator=(const CRealFFT&) = delete;

    // Users test this before transforming; an unusable object transforms nothing.
    bool IsUsable() const { return m_length > 0; }
    // n, or 0 when unusable.
    int GetLength() const { return m_length; }
    double GetScale() const { return m_scale; }
    // True when the length is a power of two (the fast path); other even lengths work alike.
    bool IsPowerOfTwoLength() const { return m_powerOfTwo; }

    // In place: the n samples at data (multiplied by the scale first, in place, when it is not
    // 1) become the n + 2 doubles of their spectrum, X[k] = sum x[t] e^(-j 2 pi k t / n). data
    // must hold n + 2 doubles.
    void Forward(double* data);
    // Out of place: count samples from in (at most n; zeros after them), multiplied by the
    // scale, become the n + 2 doubles of their spectrum at out. in is left as it is.
    void Forward(const double* in, int count, double* out);
    // The n + 2 doubles of a spectrum become n samples, x[t] = (1/n) sum X[k] e^(+j 2 pi k t / n)
    // times the scale; out may equal spectrum.
    void Inverse(const double* spectrum, double* out);

    // For a caller that builds its frame in place and reads the result where it lies, saving
    // a copy each way. SampleBuffer: the object's own n samples (null when unusable);
    // ForwardBuffer transforms them as they are (the scale is the caller's to apply) and
    // answers the n + 2 doubles of their spectrum in the object's own storage (layout as
    // Forward), valid until the next transform. SpectrumBuffer: the object's own n + 2
    // doubles of a spectrum (null when unusable); InverseBuffer transforms it (its contents
    // are lost) and answers the n samples of the plain sum, neither divided by n nor scaled,
    // in the object's own storage.
    double* SampleBuffer();
    const double* ForwardBuffer();
    double* SpectrumBuffer();
    const double* InverseBuffer();

private:
    struct SBuffers;

    int m_length = 0;
    double m_scale = 1;
    bool m_powerOfTwo = false;
    std::unique_ptr<SBuffers> m_buffers;
};

// The transforms of the signal helpers for a power-of-two n: ForwardRealFFT multiplies the n
// samples by scale (when not 1) and transforms them in place into n + 2 doubles, not
// normalised. InverseRealFFT transforms n + 2 doubles back in place: divided by n unless scale
// is n, then multiplied by scale when it is neither 1 nor n. False for an unusable length.
bool ForwardRealFFT(double* data, int n, double scale);
bool InverseRealFFT(double* data, int n, double scale);

} // namespace qor
