// The WAVE item: the stream it owns and the audio engine that plays or records it. Runs on
// the owning shell's thread; the engine is also let go from the shell's message pump when
// that engine reports its end. The item shares the engine with the environment, so an engine
// the environment replaced stays valid for as long as the item names it. The item commands
// that play, record and shape the signal come with the sound subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/MessageQueue.h"
#include "runtime/items/ShellItem.h"
#include "sound/files/SFIO.h"

namespace qor {

class CShellValue;
class CQORWaveEngine;

// Source channel → device channel pairs of a PLAY or RECORD.
using WaveRouting = std::vector<std::pair<int, int>>;

class CShellWave : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_WAVE;

    // Binds the item to its shell and the stream (null for none), which it owns.
    CShellWave(CItemOwner* shell, std::unique_ptr<CSFIO> stream);
    // Stops the engine and deletes the stream (unless others still use it).
    ~CShellWave() override;

    // The item's stream, or null when it has none; kind 0 takes any stream, another kind
    // (1 Stream, 2 Sequence, 3 ADC, 4 DAC) only a stream of that kind.
    CSFIO* GetSFIO(int kind = 0) const
    {
        return m_stream && (kind == 0 || m_stream->GetKind() == kind) ? m_stream.get() : nullptr;
    }
    // The engine the item is using, or null. Callers work on the copy they took: the item
    // may let go of its own at any time.
    std::shared_ptr<CQORWaveEngine> GetEngine() const { return m_engine.load(); }
    void SetEngine(std::shared_ptr<CQORWaveEngine> engine) { m_engine.store(std::move(engine)); }
    void ClearEngine() { m_engine.store(nullptr); }
    // Lets go of engine when the item still names it; a newer engine stays. Whether it did.
    bool ForgetEngine(const std::weak_ptr<CQORWaveEngine>& engine);

    // UWM_UNIT_EXIT and UWM_UNIT_STOP name the engine whose run ended (the payload of
    // MakeEngineEndMessage): the item forgets that engine only.
    void OnItemMessage(Message& msg) override;
    // The end event (UWM_UNIT_STOP or UWM_UNIT_EXIT) of engine's run of the item with the
    // sender key, with the frames moved.
    static Message MakeEngineEndMessage(
        std::uint32_t message, std::int64_t frames, LPARAM sender, std::weak_ptr<CQORWaveEngine> engine);
    // Stops the engine; the item stays (345) while others still use its stream.
    int PrepareRelease() override;

    // Plays (mode 0x1000) or records (0x3000) frames [first, last) of the stream through
    // engine, which the caller took from the environment for the mode's direction. False with
    // error 451 (already started, or no stream) or 453; the item then does not hold engine.
    bool Start(const std::shared_ptr<CQORWaveEngine>& engine, int flags, std::int64_t first,
        std::int64_t last, int buffers, int frames, int& error, CShellValue* progress,
        const WaveRouting* routing, float gain);
    // Stops the active engine; returns once the device is closed.
    void Stop();

    // The play gain: the item keeps it, and the engine it is using plays at it.
    void SetPlayGain(float gain);

    // The play gain, read and written directly by the PLAYGAIN attribute.
    float m_playGain = 1.0f;

private:
    std::unique_ptr<CSFIO> m_stream;
    std::atomic<std::shared_ptr<CQORWaveEngine>> m_engine;
};

} // namespace qor
