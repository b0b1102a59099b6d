// The reader's help of the WAVE kind: its sub-commands and attribute queries in the order of
// their keyword tables, and NEW WAVE. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> WaveCommandHelp();
std::span<const SWordHelp> WaveAttributeHelp();
extern const SArgumentHelp kWaveNewHelp;

} // namespace qor
