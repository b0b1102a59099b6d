#include "zelgraph/display/SPDisplayThread.h"

#include "platform/QueueHandOver.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor {

namespace {
// How often a closing display looks at its busy counter.
constexpr int kBusyPollMs = 5;
} // namespace

CSPDisplayThread::CSPDisplayThread(
    std::shared_ptr<SDisplayStart> start, std::function<void(CSPDisplayThread*)> ended)
    : m_start(std::move(start))
    , m_ended(std::move(ended))
{
    m_poll.setInterval(kBusyPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { PollBusy(); });
}

CSPDisplayThread::~CSPDisplayThread()
{
    delete m_display.data();
}

bool CSPDisplayThread::InitInstance(CSPDisplayFrame* owner)
{
    // The shell stored the parameters before it asked for the window: no wait here.
    if (!m_start->m_pStart.IsSet())
        return false;
    auto frame = std::make_unique<CSPDisplayFrame>(m_start->params, owner);
    if (!frame->IsCreated())
        return false;
    m_display = frame.release();
    m_identity = m_display.data();
    // A close without a shell ends the display; the end runs from the event loop.
    m_display->SetEndHandler([this] { PostCall(this, [this] { Quit(); }); });
    return true;
}

void CSPDisplayThread::SignalCreated()
{
    m_start->display = m_display;
    m_start->m_pCreated.Set();
}

bool CSPDisplayThread::event(QEvent* event)
{
    return RunPostedCall(event) || QObject::event(event);
}

void CSPDisplayThread::Quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_display) {
        m_display->ReleaseOwner();
        m_display->SetClosing();
    }
    PollBusy();
    if (m_display)
        m_poll.start();
}

void CSPDisplayThread::PollBusy()
{
    // The window goes when no background drawing works on its graphs and no handler of it
    // waits in a modal loop further up the stack.
    if (m_display && (m_display->GetBusy() > 0 || m_display->GetModalDepth() > 0))
        return;
    m_poll.stop();
    ExitInstance();
}

void CSPDisplayThread::DestroyNow()
{
    m_quitting = true;
    m_poll.stop();
    if (m_display) {
        m_display->ReleaseOwner();
        m_display->SetClosing();
        m_display->SetShell(nullptr);
        m_display->WaitUntilIdle();
    }
    ExitInstance();
}

void CSPDisplayThread::ExitInstance()
{
    // The frame's destructor enables and raises the owner of a modal display.
    delete m_display.data();
    if (auto ended = std::exchange(m_ended, nullptr))
        ended(this);
}

} // namespace qor
