#include "sound/ShellWave.h"

#include "sound/WaveEngine.h"
#include "zellib/base/ErrorCodes.h"
#include "zellib/core/ShellMessages.h"
#include "zellib/items/ShellValue.h"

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

void CShellWave::OnItemMessage(Message& msg)
{
    if (msg.message == UWM_UNIT_EXIT || msg.message == UWM_UNIT_STOP)
        ClearEngine();
}

int CShellWave::PrepareRelease()
{
    Stop();
    return m_stream && !m_stream->DeleteIfUnused(false) ? kCannotDeleteWave : 0;
}

bool CShellWave::Start(CQORWaveEngine* engine, int flags, std::int64_t first, std::int64_t last, int buffers,
    int frames, int& error, CShellValue* progress, const WaveRouting* routing, float gain)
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
    // The engine's reports become the item's RUN, STOP and EXIT events.
    const auto sender = reinterpret_cast<LPARAM>(static_cast<CShellItem*>(this));
    request.notify = [owner, sender](EngineEvent event, std::int64_t frames) {
        static constexpr std::uint32_t kMessages[] = { UWM_UNIT_RUN, UWM_UNIT_STOP, UWM_UNIT_EXIT };
        owner->PostShellMessage(sender, kMessages[static_cast<int>(event)], static_cast<WPARAM>(frames));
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
    if (CQORWaveEngine* engine = GetEngine())
        engine->Stop();
}

} // namespace qor
