// The WAVE item kind: NEW WAVE, the WAVE item command, its attribute queries and description,
// its assignments, and its row in the kind registry.
#pragma once

#include <span>
#include <string>

#include "base/text/TextUtils.h"

namespace qor {

class CItemHost;
class CItemKindRegistry;
class CShellWave;
class qorNumber;
struct SAssignSource;
struct SIdNode;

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
// Assignments (WaveAssign.cpp). Every channel of the item's whole signal, one column a
// channel: 0, 63 when the item has no stream, 174 when its signal cannot be read (fewer than two
// frames, a failed read).
int ReadWaveNumbers(const SIdNode& node, qorNumber& number);
// The whole item := the samples of the source (a port, a number item, a table or another
// item's numbers); 177 for another source.
int AssignWave(CItemHost& shell, SIdNode& node, const SAssignSource& source);
// w[!SIGNAL,start,count], w[!PLAYGAIN] and w[!PLAYSRATE] := source.
int AssignWavePart(
    CItemHost& shell, SIdNode& node, std::span<const std::wstring> parts, const SAssignSource& source);

} // namespace qor
