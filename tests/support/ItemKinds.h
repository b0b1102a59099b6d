// The item kinds of the libraries, registered once per test program as the program registers
// them at start-up.
#pragma once

#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/WaveKind.h"

namespace qor::test {

inline void InstallItemKinds()
{
    static const bool installed = [] {
        const bool core = RegisterCoreItemKinds(ItemKindRegistry());
        const bool wave = RegisterWaveKind(ItemKindRegistry());
        const bool ipc = RegisterIpcItemKinds(ItemKindRegistry());
        const bool display = RegisterDisplayKinds(ItemKindRegistry());
        return core && wave && ipc && display;
    }();
    (void)installed;
}

} // namespace qor::test
