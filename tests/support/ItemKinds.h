// The item kinds of the libraries, registered once per test program as the program registers
// them at start-up.
#pragma once

#include "runtime/items/ItemKind.h"
#include "sound/WaveKind.h"

namespace qor::test {

inline void InstallItemKinds()
{
    static const bool installed = RegisterWaveKind(ItemKindRegistry());
    (void)installed;
}

} // namespace qor::test
