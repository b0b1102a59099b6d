/*
 * Converts single values between Hz or amplitude and logarithmic scales in stateless forward and
 * inverse pairs, which round-trip only while both sides keep the same constants, and evaluates the
 * hearing threshold.
 */
#include "dsp/hearing/FrequencyScales.h"

#include <cmath>

namespace qor {

double HzToMel(double f)
{
    return f > 0 ? 2595 * std::log10(1 + f / 700) : 0;
}

double MelToHz(double mel)
{
    return mel > 0 ? 700 * (std::pow(10.0, mel / 2595) - 1) : 0;
}

double HzToErb(double f)
{
    return f > 0 ? 16.7 * std::log10(1 + f / 165.4) : 0;
}

double ErbToHz(double erb)
{
    // The exact inverse of HzToErb: a rounded factor 0.06 in place of 1 / 16.7 would move
    // every round trip (10 kHz by about 2.5 %).
    return erb > 0 ? 165.4 * (std::pow(10.0, erb / 16.7) - 1) : 0;
}

double HzToCent(double f, double r, double c)
{
    // The negated comparisons also send NaN to the marker, which f <= 0 would let through.
    if (!(f > 0) || !(r > 0))
        return kNoLogValue;
    return 1200 * std::log(f / r) / std::log(2.0) + c;
}

double CentToHz(double cents, double r, double c)
{
    if (!(cents > kNoLogValue) || !(r > 0))
        return 0;
    return r * std::pow(2.0, (cents - c) / 1200);
}

double LinToLog(double x, double r, double c)
{
    if (!(x > 0) || !(r > 0) || !(c > 0))
        return kNoLogValue;
    return c * std::log10(x / r);
}

double LogToLin(double level, double r, double c)
{
    if (!(level > kNoLogValue) || !(r > 0) || !(c > 0))
        return 0;
    return r * std::pow(10.0, level / c);
}

double HearingThreshold(double f)
{
    double k = f / 1000;
    // Zero would make the power -0.8 infinite and a negative k would make it NaN; the substitute k
    // = 1 gives about 3.37 dB.
    if (k <= 0)
        k = 1;
    const double d = k - 3.3;
    return 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * d * d) + 0.001 * std::pow(k, 4);
}

} // namespace qor
