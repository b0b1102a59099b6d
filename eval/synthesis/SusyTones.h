// The synthesiser's tone generators: one modulated sinusoid ("susySTone"), a sum of such
// partials ("susyCTone"), a periodic waveform given by an envelope matrix ("susyETone") and a
// bank of triggered voices of decaying partials ("susyRTone"). Each keeps its running state
// in its first argument, a TABLE item, and hands the advanced state back.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SusySineTone(const SBuiltinCall& call); // "susySTone"
bool SusyComplexTone(const SBuiltinCall& call); // "susyCTone"
bool SusyEnvelopeTone(const SBuiltinCall& call); // "susyETone"
bool SusyVoiceTone(const SBuiltinCall& call); // "susyRTone"

} // namespace qor
