// The small signal generators of synthesised sequences: each call of Next gives one value and
// advances a position; another generator can modulate the step (its values are frequency
// deviations as fractions of the rate). One generator is used by one thread at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qor {

class sFunctionGen {
public:
    virtual ~sFunctionGen() = default;

    // The value times the amplitude; then the position advances by one step.
    double Next();
    void Advance();
    virtual double ModulatedStep(double) { return 1.0; }
    virtual double Step() { return 1.0; }
    virtual double Value() { return 0.0; }

    // The modulator belongs to the caller and must outlive its use here; null for none.
    void SetModulator(sFunctionGen* modulator) { m_modulator = modulator; }
    bool HasModulator() const { return m_modulator != nullptr; }
    // Back to the first value.
    void Restart()
    {
        m_count = 0;
        m_position = 0;
    }

protected:
    sFunctionGen(double amplitude, double frequency)
        : m_amplitude(amplitude)
        , m_frequency(frequency)
    {
    }

    int m_count = 0;
    double m_position = 0;
    double m_amplitude;
    double m_frequency;
    sFunctionGen* m_modulator = nullptr;
};

// Every value is the amplitude.
class sConstantGen : public sFunctionGen {
public:
    explicit sConstantGen(double amplitude)
        : sFunctionGen(amplitude, 0)
    {
    }
    double Value() override { return 1.0; }
};

// A 16-bit linear congruential sequence in [-amplitude, amplitude); each object starts from a
// state of its own, so two noise items never repeat each other.
class sWhiteNoiseGen : public sFunctionGen {
public:
    explicit sWhiteNoiseGen(double amplitude);
    sWhiteNoiseGen(double amplitude, std::uint16_t seed);
    double Value() override;

private:
    std::uint32_t m_state;
};

// sin(phase + position), f a fraction of the rate.
class sSineWaveGen : public sFunctionGen {
public:
    sSineWaveGen(double amplitude, double f, double phase);
    double Step() override { return m_step; }
    double ModulatedStep(double x) override;
    double Value() override;

protected:
    double m_phase;
    double m_step;
};

// n harmonics of f weighted by factor^k (1 each for a factor of 1), shifted by an offset in
// Hz (offsetStep = 2 pi offset / rate).
class sNSineWaveGen : public sSineWaveGen {
public:
    sNSineWaveGen(double amplitude, double f, double phase, int harmonics, double factor, double offsetStep);
    double Value() override;

private:
    int m_harmonics;
    double m_factor;
    double m_offsetStep;
};

// A band-limited rectangle with two-sample edges; duty the high part of the period.
class sRectangleGen : public sFunctionGen {
public:
    sRectangleGen(double amplitude, double f, double duty);
    double ModulatedStep(double x) override;
    double Value() override;

protected:
    double m_period;
    double m_high;
};

// A triangle from -1 up to 1 at peak times the period and down to -1 again.
class sTriangleGen : public sRectangleGen {
public:
    sTriangleGen(double amplitude, double f, double peak);
    double Value() override;

private:
    double m_rise;
    double m_fall;
};

// (count mod N)^power / N^power: a ramp of N samples, repeated.
class sSweepGen : public sFunctionGen {
public:
    sSweepGen(double amplitude, int length, double power);
    double Value() override;

private:
    int m_length;
    double m_power;
};

// A cyclic table read at numerator / denominator entries per sample, linearly interpolated.
class sTableLookupGen : public sFunctionGen {
public:
    sTableLookupGen(
        const std::vector<double>& values, double amplitude, double numerator, double denominator);
    double Step() override { return m_frequency / m_denominator; }
    double ModulatedStep(double x) override { return (m_frequency + x) / m_denominator; }
    double Value() override;

private:
    std::vector<float> m_table;
    double m_denominator;
};

// A piecewise-linear curve through points (x, y) mapped onto samples 0 .. length - 1; 0 outside.
class sTableEnvelopeGen : public sFunctionGen {
public:
    sTableEnvelopeGen(const std::vector<std::pair<float, float>>& points, int length);
    double Value() override;

private:
    struct SSegment {
        double start;
        double end;
        double value;
        double slope;
    };
    bool Inside(const SSegment& segment) const
    {
        return segment.start <= m_position && m_position <= segment.end;
    }

    std::vector<SSegment> m_segments;
    int m_last = -1;
};

} // namespace qor
