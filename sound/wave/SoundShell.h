// What the sound library keeps for one shell: its current sound file, the open file that the
// shell variable CSF names, found for the length of one call, and the way to the environment's
// sound state (CSoundEnvironment). The library's state kind makes one with every environment
// and shell (HostExtension.h); sound code reaches it through the shell as host.
//
// Threads: the shell's own thread, but for CreateWaveEngine and OfUnitHost.
#pragma once

#include <memory>

#include "runtime/items/HostExtension.h"

namespace qor {

class CItemHost;
class CQORWaveEngine;
class CSoundEnvironment;
class CSoundFile;
class CSPUnitHost;
struct SIdNode;

class CSoundShell final : public CShellExtension {
public:
    // environment: the sound state of the shell's environment (null for none).
    CSoundShell(CItemHost& shell, CSoundEnvironment* environment);

    // The sound state of the host's shell, or null when the sound library's state kind was not
    // registered when the shell was made.
    static CSoundShell* Of(const CItemHost& host);
    static CSoundShell* OfUnitHost(const CSPUnitHost& host);
    // The sound state of the host's environment, or null (no sound state, no environment).
    static CSoundEnvironment* EnvironmentOf(const CItemHost& host);

    CSoundEnvironment* GetEnvironment() const { return m_environment; }

    // The current sound file (the shell variable CSF): Update finds it (false with a code when
    // there is none), Get gives what Update found, Reset forgets it.
    bool UpdateCurrentSoundFile(int* code = nullptr);
    CSoundFile* GetCurrentSoundFile() const { return m_current; }
    void ResetCurrentSoundFile() { m_current = nullptr; }
    // The file named by the shell variable CSF in the environment's sound-file list. The
    // caller holds the environment lock.
    CSoundFile* FindCurrentSoundFile(int& code);
    // With an open file sets CSF and CSFH and returns it (code 0); otherwise clears both and
    // returns null with code 108.
    CSoundFile* DescribeSoundFile(SIdNode* node, int& code);

    // An engine of its own for a live stream (record: input), on the selected device; null
    // when there is none. The caller owns it. Any thread.
    std::unique_ptr<CQORWaveEngine> CreateWaveEngine(bool record);

private:
    CItemHost& m_shell;
    CSoundEnvironment* const m_environment;
    CSoundFile* m_current = nullptr;
};

// The sound library's state kind: a CSoundEnvironment for every environment, a CSoundShell for
// every shell.
const SHostExtensionKind& SoundStateKind();

} // namespace qor
