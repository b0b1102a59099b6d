// The runtime record of a WAVE item: the stream it owns and the audio engine that plays or
// records it. Runs on the owning shell's thread; the engine pointer is also cleared from the
// shell's message pump when the engine reports its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "sound/SFIO.h"

namespace qor {

class CShell;
class CShellValue;
class CQORWaveEngine;

// Source channel → device channel pairs of a PLAY or RECORD.
using WaveRouting = std::vector<std::pair<int, int>>;

class CShellWave {
public:
    // Binds the record to the shell and the stream (null for none), which it owns.
    CShellWave(CShell* shell, std::unique_ptr<CSFIO> stream);
    // Stops the engine and deletes the stream.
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

    // Stops the engine; false (the record stays) while others still use the stream.
    bool Release();
    // Plays (mode 0x1000) or records (0x3000) frames [first, last) of the stream through an
    // engine of the environment. False with error 451, 452 or 453.
    bool Start(int flags, std::int64_t first, std::int64_t last, int buffers, int frames, int& error,
        CShellValue* progress, const WaveRouting* routing, float gain);
    // Stops the active engine; returns once the device is closed.
    void Stop();

    // The play gain, read and written directly by the PLAYGAIN attribute.
    float m_playGain = 1.0f;

private:
    CShell* m_shell;
    std::unique_ptr<CSFIO> m_stream;
    std::atomic<CQORWaveEngine*> m_engine { nullptr };
};

} // namespace qor
