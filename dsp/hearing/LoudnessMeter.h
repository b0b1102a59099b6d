// Loudness of stationary sounds from third-octave band levels (Zwicker's method, ISO 532 B /
// DIN 45631 in its 1991 program form), for free or diffuse sound fields, and the 28 third-
// octave bands it reads, with the band levels of a power spectrum. Pure computation; one
// meter per computation, any thread.
#pragma once

#include <array>

namespace qor {

inline constexpr int kLoudnessBands = 28; // third-octave bands 25 Hz ... 12.5 kHz
inline constexpr int kSpecificLoudnessSteps = 240; // N'(z) at z = 0.1, 0.2, ... 24.0 Bark
inline constexpr int kLoudnessRecordSize = 2 + kSpecificLoudnessSteps; // N, LN, N'(z)
inline constexpr int kCriticalBandCount = 20; // approximated critical bands with a core loudness
// A band level that stands for "no sound in this band".
inline constexpr double kSilentBandLevel = -60;

// The band centre frequencies, lower edges and upper edges in Hz (28 each; a band's upper
// edge is the next band's lower edge).
const double* GetBandCentres();
const double* GetBandLowerEdges();
const double* GetBandUpperEdges();

// The 28 band levels in dB of the power spectrum x(0 ... m-1) at the frequencies k binWidth,
// relative to the reference amplitude: each band sums the bins from its lower edge up to its
// upper edge; a band is finished by the first bin above its upper edge, so a band the
// spectrum ends inside (and every band above) stays at -60, as does a band without power.
// Levels are at least -60. binWidth and reference must be > 0.
void ThirdOctaveLevels(const double* x, int m, double binWidth, double reference, double* levels);

class CLoudnessMeter {
public:
    enum class EField { Free, Diffuse };

    CLoudnessMeter(); // free field, every band at -60

    // 0 selects the diffuse field, a value > 0 the free field; anything else keeps the field.
    void SelectField(double field);
    void SetField(EField field) { m_field = field; }
    EField GetField() const { return m_field; }

    // The 28 band levels in dB (unfilled bands stay at -60); false, with the levels
    // unchanged, when one is NaN or +inf.
    bool SetLevels(const double* levels);

    // N, LN and N'(z) of the current levels; repeated computations give the same results.
    void Compute();

    double GetLoudness() const { return m_loudness; } // sone
    double GetLoudnessLevel() const { return m_loudnessLevel; } // phon
    const double* GetSpecificLoudness() const { return m_specific.data(); } // sone per Bark
    // N, LN, then the 240 values of N'(z) in order of z.
    void GetRecord(double* record) const;

private:
    // The core loudness of each approximated critical band (the 21st, above 24 Bark, is 0).
    void CoreLoudness(std::array<double, kCriticalBandCount + 1>& core) const;
    // N'(z) and N from the core loudness: flat over each band, with the upper slopes of
    // louder bands spreading over the quieter bands above them.
    void SpreadOverBands(const std::array<double, kCriticalBandCount + 1>& core);

    EField m_field = EField::Free;
    std::array<double, kLoudnessBands> m_levels {};
    double m_loudness = 0;
    double m_loudnessLevel = 0;
    std::array<double, kSpecificLoudnessSteps> m_specific {};
    // The working copy of the upper band limits in Bark, shifted for the stepping.
    std::array<double, kCriticalBandCount + 1> m_bandLimits {};
};

// LN in phon of a loudness N in sone: 40 + 10 log2 N from 1 sone on, 40 (N + 0.0005)^0.35 below.
double LoudnessLevel(double loudness);

} // namespace qor
