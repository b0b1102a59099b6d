// The item kinds, states and command hooks of the libraries, registered once per test program
// as the program registers them at start-up.
#pragma once

#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "ipc/http/RestCommand.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ItemKind.h"
#include "sound/files/SoundFileCommands.h"
#include "sound/wave/WaveKind.h"

namespace qor::test {

inline void InstallItemKinds()
{
    static const bool installed = [] {
        const bool core = RegisterCoreItemKinds(ItemKindRegistry());
        const bool wave = RegisterWaveKind(ItemKindRegistry());
        const bool ipc = RegisterIpcItemKinds(ItemKindRegistry());
        const bool display = RegisterDisplayKinds(ItemKindRegistry());
        const bool sound = RegisterSoundHooks(HostExtensionRegistry(), CommandHookRegistry());
        const bool rest = RegisterIpcCommandHooks(HostExtensionRegistry(), CommandHookRegistry());
        return core && wave && ipc && display && sound && rest;
    }();
    (void)installed;
}

} // namespace qor::test
