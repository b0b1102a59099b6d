// The synthesiser's filter sections, their cascades ("susyFilter"), the recirculating
// delay network ("susyEcho"), noise ("susyNoise") and the weighted sum of signals
// ("susyMix"). Sections live inside the script's descriptor vectors as 8 values
// [type, gain, a, b, y1, y2, x1, x2].
#pragma once

#include "eval/BuiltinTable.h"

namespace qor {

struct SSusyFilterSection {
    static constexpr int kSize = 8;
    // Writes the section designed from type, gain, frequency f (cycles per sample) and
    // radius r into s; false for a type outside 0..6 or f, r outside their ranges.
    static bool Design(double* s, double type, double gain, double f, double r);
    // One sample through the section s, advancing its states.
    static double Process(double* s, double x);
    static void Clear(double* s);
};

bool SusyNoiseBuiltin(const SBuiltinCall& call); // "susyNoise"
bool SusyFilterBuiltin(const SBuiltinCall& call); // "susyFilter"
bool SusyEchoBuiltin(const SBuiltinCall& call); // "susyEcho"
bool SusyMixBuiltin(const SBuiltinCall& call); // "susyMix"

} // namespace qor
