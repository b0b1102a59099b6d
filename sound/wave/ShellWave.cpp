#include "sound/wave/ShellWave.h"

#include "base/codes/ErrorCodes.h"
#include "base/shell/ShellMessages.h"
#include "runtime/items/ShellValue.h"
#include "sound/devices/WaveEngine.h"

namespace qor {

CShellWave::CShellWave(CItemOwner* shell, std::unique_ptr<CSFIO> stream)
    : CShellItem(shell)
    , m_stream(std::move(stream))
{
}

CShellWave::~CShellWave()
{
    Stop();
    // A stream that slaves still read outlives the item rather than leave them dangling.
    if (m_stream && !m_stream->DeleteIfUnused(false))
        static_cast<void>(m_stream.release());
}

bool CShellWave::ForgetEngine(const std::weak_ptr<CQORWaveEngine>& engine)
{
    std::shared_ptr<CQORWaveEngine> current = m_engine.load();
    // Owner order tells engines apart even after the named one is gone.
    if (!current || current.owner_before(engine) || engine.owner_before(current))
        return false;
    return m_engine.compare_exchange_strong(current, nullptr);
}

Message CShellWave::MakeEngineEndMessage(
    std::uint32_t message, std::int64_t frames, LPARAM sender, std::weak_ptr<CQORWaveEngine> engine)
{
    return MakeMessage(message, static_cast<WPARAM>(frames), sender, std::move(engine));
}

void CShellWave::OnItemMessage(Message& msg)
{
    if (msg.message != UWM_UNIT_EXIT && msg.message != UWM_UNIT_STOP)
        return;
    if (const auto* ended = msg.PayloadAs<std::weak_ptr<CQORWaveEngine>>())
        ForgetEngine(*ended);
}

int CShellWave::PrepareRelease()
{
    Stop();
    return m_stream && !m_stream->DeleteIfUnused(false) ? kCannotDeleteWave : 0;
}

void CShellWave::SetPlayGain(float gain)
{
    m_playGain = gain;
    if (const std::shared_ptr<CQORWaveEngine> engine = GetEngine())
        engine->SetPlayGain(gain);
}

bool CShellWave::Start(const std::shared_ptr<CQORWaveEngine>& engine, int flags, std::int64_t first,
    std::int64_t last, int buffers, int frames, int& error, CShellValue* progress, const WaveRouting* routing,
    float gain)
{
    if (GetEngine() || !m_stream) {
        error = kWaveAlreadyStarted;
        return false;
    }
    CItemOwner* owner = GetOwner();
    if (!engine || !owner) {
        error = kNoWaveDevice;
        return false;
    }
    engine->SetPlayGain(gain);
    SetEngine(engine);
    SEngineRequest request { flags & 0xFFFF, m_stream.get(), first, last, buffers, frames, {}, {} };
    if (routing)
        request.routing = *routing;
    // The engine's reports become the item's RUN, STOP and EXIT events; the end events name
    // the engine, whose share the request does not hold.
    const LPARAM sender = ItemSenderKey(this);
    request.notify = [owner, sender, source = std::weak_ptr<CQORWaveEngine>(engine)](
                         EngineEvent event, std::int64_t framesDone) {
        static constexpr std::uint32_t kMessages[] = { UWM_UNIT_RUN, UWM_UNIT_STOP, UWM_UNIT_EXIT };
        const std::uint32_t message = kMessages[static_cast<int>(event)];
        if (event == EngineEvent::Run)
            owner->PostShellMessage(sender, message, static_cast<WPARAM>(framesDone));
        else
            owner->PostShellMessage(MakeEngineEndMessage(message, framesDone, sender, source));
    };
    // The progress value's refresh timer restarts with the run, so that its TIMER events
    // follow the engine's progress from its first frame.
    if (progress)
        progress->SetRefreshTimer(false);
    if (!engine->OpenItemStream(std::move(request))) {
        ClearEngine();
        error = kCannotStartWaveDevice;
        return false;
    }
    if (progress)
        progress->SetRefreshTimer(true);
    return true;
}

void CShellWave::Stop()
{
    if (const std::shared_ptr<CQORWaveEngine> engine = GetEngine())
        engine->Stop();
}

} // namespace qor
