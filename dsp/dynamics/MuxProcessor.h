// The processing shared by the routing atoms MUXIN and MUXOUT: gains, a first-order tilt
// filter, a stepwise automatic gain control and level meters, driven by a parameter vector of
// 15 elements read at every step. State lives from Init (at Prepare) across steps and runs.
#pragma once

namespace qor {

inline constexpr int kMuxParameters = 15;

struct SMuxProcessor {
    struct SChannel {
        double power = 0;
        double gain = 1;
        double factor = 1;
        int counter = 0;
        double tiltState = 0;
    };

    void Init(int length, double rate);
    // out = gain x in, tilt filter and gain control, in place on out1 and out2.
    void Process(const double* par, const double* in1, const double* in2, double* out1, double* out2);
    // The smoothed and peak levels of X and Y in dB into levels (LX, LY, PLX, PLY); a non-zero
    // element 14 of par resets the meters and is set to 0.
    void UpdateMeters(double* par, const double* x, const double* y, double levels[4]);

    int m_length = 0;
    double m_rate = 0;
    double m_tilt = 0;
    double m_a = 0;
    double m_b = 1;
    double m_upper = -20;
    double m_lower = -20;
    double m_upperSlope = 0.5;
    double m_lowerSlope = 0.5;
    double m_smoothTime = 0.08;
    double m_alpha = 0;
    double m_rampTime = 0.05;
    double m_step = 1.0;
    SChannel m_channels[2];
    double m_meterTime = 0.1;
    double m_beta = 0;
    double m_meters[4] = { 0, 0, 0, 0 }; // level X, level Y, peak X, peak Y

private:
    double Smoothing(double time) const;
    void FilterTilt(double* x, SChannel& channel) const;
    // The gain in dB the level d asks for.
    double TargetStep(double d) const;
    void SetTarget(double target, SChannel& channel) const;
    void Ramp(double* x, double* y, SChannel& channel) const;
    void ApplyGainControl(double* x, SChannel& channel);
    void ApplyJointGainControl(double* x, double* y);
    void MeasureChannel(const double* x, bool peakKind, double& level, double& peak) const;
};

} // namespace qor
