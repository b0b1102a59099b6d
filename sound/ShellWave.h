// The runtime record of a WAVE item: the stream it owns and the audio engine it is using.
// The item commands that play, record and shape the signal come with the sound subsystem.
#pragma once

#include <atomic>
#include <memory>

#include "sound/SFIO.h"

namespace qor {

class CShell;
class CQORWaveEngine;

class CShellWave {
public:
    // Binds the record to the shell and the stream (null for none), which it owns.
    CShellWave(CShell* shell, std::unique_ptr<CSFIO> stream);
    ~CShellWave();
    CShellWave(const CShellWave&) = delete;
    CShellWave& operator=(const CShellWave&) = delete;

    CShell* GetShell() const { return m_shell; }
    // The item's stream, or null when it has none; kind 0 takes any stream, another kind
    // (1 Stream, 2 Sequence, 3 ADC, 4 DAC) only a stream of that kind.
    CSFIO* GetSFIO(int kind = 0) const
    {
        return m_stream && (kind == 0 || m_stream->GetKind() == kind) ? m_stream.get() : nullptr;
    }
    // The engine the item is using, or null. The engine belongs to the environment.
    CQORWaveEngine* GetEngine() const { return m_engine.load(); }
    void SetEngine(CQORWaveEngine* engine) { m_engine.store(engine); }
    // Forgets the engine after it reported EXIT or STOP to the shell.
    void ClearEngine() { m_engine.store(nullptr); }

    // The play gain, read and written directly by the PLAYGAIN attribute.
    float m_playGain = 1.0f;

private:
    CShell* m_shell;
    std::unique_ptr<CSFIO> m_stream;
    std::atomic<CQORWaveEngine*> m_engine { nullptr };
};

} // namespace qor
