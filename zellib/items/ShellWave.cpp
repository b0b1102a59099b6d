/*
 * Runs the playing or recording of one item through an engine borrowed from the shell's
 * environment. Start claims an engine, opens the item's stream on it and turns its reports into
 * messages for the shell. Stop only halts the engine; the pointer stays set until ClearEngine, and
 * until then another Start fails with 451.
 */
#include "zellib/items/ShellWave.h"

#include "sound/WaveEngine.h"
#include "zellib/shell/Shell.h"
#include "zellib/shell/ShellEnv.h"
#include "zellib/shell/ShellMessages.h"

namespace qor {

namespace {

constexpr int kAlreadyStarted = 451;
constexpr int kNoDevice = 452;
constexpr int kCannotStart = 453;

} // namespace

CShellWave::CShellWave(CShell* shell, std::unique_ptr<CSFIO> stream)
    : m_shell(shell)
    , m_stream(std::move(stream))
{
}

// The engine was given a bare pointer to the stream, so it must stop before the members are
// destroyed.
CShellWave::~CShellWave()
{
    Stop();
}

// After true the record has deleted itself and must not be touched; after false it lives on, but
// its engine has already been stopped.
bool CShellWave::Release()
{
    Stop();
    if (m_stream && !m_stream->DeleteIfUnused(false))
        return false;
    delete this;
    return true;
}

bool CShellWave::Start(int flags, std::int64_t first, std::int64_t last, int buffers, int frames, int& error,
    CShellValue*, const WaveRouting* routing, float gain)
{
    if (GetEngine() || !m_stream) {
        error = kAlreadyStarted;
        return false;
    }
    // Bits 12 and 13 hold the direction: 0x1000 gives 1 (play), 0x3000 gives 3 (record); 0 and 2
    // are refused.
    const int direction = (flags >> 12) & 3;
    CShellEnv* env = m_shell ? m_shell->GetEnv() : nullptr;
    if ((direction != 1 && direction != 3) || !env) {
        error = kNoDevice;
        return false;
    }
    CQORWaveEngine* engine = env->CreateWaveEngine(direction == 1 ? 0 : 1);
    if (!engine) {
        error = kNoDevice;
        return false;
    }
    engine->SetPlayGain(gain);
    SetEngine(engine);
    SEngineRequest request { flags & 0xFFFF, m_stream.get(), first, last, buffers, frames, {}, {} };
    if (routing)
        request.routing = *routing;
    // The engine's reports become the item's RUN, STOP and EXIT events.
    CShell* shell = m_shell;
    const auto sender = reinterpret_cast<LPARAM>(this);
    request.notify = [shell, sender](EngineEvent event, std::int64_t frames) {
        // Indexed by the event's numeric value, so the order must match EngineEvent.
        static constexpr std::uint32_t kMessages[] = { UWM_UNIT_RUN, UWM_UNIT_STOP, UWM_UNIT_EXIT };
        shell->PostShellMessage(sender, kMessages[static_cast<int>(event)], static_cast<WPARAM>(frames));
    };
    if (!engine->OpenItemStream(std::move(request))) {
        // The pointer is cleared before the engine goes back, so the record never holds a released
        // engine and a later Start is possible.
        ClearEngine();
        env->ReleaseWaveEngine(engine);
        error = kCannotStart;
        return false;
    }
    return true;
}

void CShellWave::Stop()
{
    if (CQORWaveEngine* engine = GetEngine())
        engine->Stop();
}

} // namespace qor
