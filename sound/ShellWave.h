// The WAVE item: the stream it owns and the audio engine it is using. The item commands that
// play, record and shape the signal come with the sound subsystem.
#pragma once

#include <atomic>
#include <memory>

#include "sound/SFIO.h"
#include "zellib/items/ShellItem.h"

namespace qor {

class CQORWaveEngine;

class CShellWave : public CShellItem {
public:
    // Binds the item to its shell and the stream (null for none), which it owns.
    CShellWave(CItemOwner* shell, std::unique_ptr<CSFIO> stream);
    ~CShellWave() override;

    // The item's stream, or null when it has none.
    CSFIO* GetSFIO() const { return m_stream.get(); }
    // The engine the item is using, or null. The engine belongs to the environment.
    CQORWaveEngine* GetEngine() const { return m_engine.load(); }
    void SetEngine(CQORWaveEngine* engine) { m_engine.store(engine); }
    // Forgets the engine after it reported EXIT or STOP to the shell.
    void ClearEngine() { m_engine.store(nullptr); }

    // UWM_UNIT_EXIT and UWM_UNIT_STOP from the engine: the item forgets it.
    void OnItemMessage(Message& msg) override;

    // The play gain, read and written directly by the PLAYGAIN attribute.
    float m_playGain = 1.0f;

private:
    std::unique_ptr<CSFIO> m_stream;
    std::atomic<CQORWaveEngine*> m_engine { nullptr };
};

} // namespace qor
