// Frequency scales and level conversions of acoustics (Bark, mel, ERB rate, cent, decibel)
// and the threshold of hearing in quiet, as the built-ins apply them to each element.
// Pure functions; any thread.
#pragma once

#include "base/number/SimpleEval.h"

namespace qor {

// Frequencies in Hz; a frequency of 0 or below maps to 0 on every scale. The Bark scale
// (HzToBark, BarkToHz) is the simple evaluator's.
double HzToMel(double f);
double MelToHz(double mel);
double HzToErb(double f);
double ErbToHz(double erb);

// The marker of a level or pitch that has no logarithm (0 Hz, a non-positive amplitude).
inline constexpr double kNoLogValue = -1000000;

// Cents of f above the reference r, plus c; kNoLogValue unless f > 0 and r > 0.
double HzToCent(double f, double r, double c);
// The frequency cents - c above r; 0 for kNoLogValue and below, or r <= 0.
double CentToHz(double cents, double r, double c);
// c log10(x / r): c = 20 gives amplitude decibels; kNoLogValue unless x, r and c are > 0.
double LinToLog(double x, double r, double c);
// r 10^(level / c); 0 for kNoLogValue and below, or r <= 0 or c <= 0.
double LogToLin(double level, double r, double c);

// The threshold of hearing in quiet at f Hz in dB (frequencies of 0 and below count as 1 kHz).
double HearingThreshold(double f);

} // namespace qor
