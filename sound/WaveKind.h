// The WAVE item kind: NEW WAVE, the WAVE item command, its attribute queries and description,
// and its row in the kind registry.
#pragma once

#include <span>
#include <string>

#include "base/TextUtils.h"

namespace qor {

class CItemHost;
class CItemKindRegistry;
class CShellWave;

// Adds the WAVE row to registry; false when the kind has a row already. At start-up, before
// the first environment exists.
[[nodiscard]] bool RegisterWaveKind(CItemKindRegistry& registry);

// The parts of the row (shell thread).
// COPY, PLAY, RECORD, STOP, DEVICE and the sequence sub-commands; words[1] is the
// sub-command, wave null for an item without a stream.
int WaveCommand(
    CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellWave* wave);
// With words the attribute that words[0] names, its arguments after it; without, the
// description. Unknown attributes leave the text empty.
void GetWaveAttribute(
    CItemHost& shell, std::wstring& text, const std::span<const std::wstring>* words, CShellWave& wave);

} // namespace qor
