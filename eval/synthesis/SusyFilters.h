// The synthesiser's filter sections, their cascades ("susyFilter"), the recirculating
// delay network ("susyEcho"), noise ("susyNoise") and the weighted sum of signals
// ("susyMix"), on the kernels of dsp/filters/.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SusyNoiseBuiltin(const SBuiltinCall& call); // "susyNoise"
bool SusyFilterBuiltin(const SBuiltinCall& call); // "susyFilter"
bool SusyEchoBuiltin(const SBuiltinCall& call); // "susyEcho"
bool SusyMixBuiltin(const SBuiltinCall& call); // "susyMix"

} // namespace qor
