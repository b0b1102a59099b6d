// The sequence sub-commands of the WAVE item command: SIGNAL, ENVELOPE, FILTER, AMOD, FMOD
// and END build the synthesised sequence of the item.
#pragma once

#include <span>

namespace qor {

class CItemHost;
class CShellWave;
struct tARGV_EX;

// verb: 0 SIGNAL, 1 ENVELOPE, 2 FILTER, 3 AMOD, 4 FMOD, 5 END; words[1] is the sub-command.
int WaveSequenceCommand(CItemHost& shell, int verb, std::span<const tARGV_EX> words,
    std::span<const tARGV_EX> options, CShellWave& wave);

} // namespace qor
