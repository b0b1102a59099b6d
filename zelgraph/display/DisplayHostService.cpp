#include "zelgraph/display/DisplayHostService.h"

#include <QApplication>
#include <QThread>

#include <algorithm>

#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPDisplayThread.h"

namespace qor {

CDisplayHostService::CDisplayHostService()
{
    qApp->installEventFilter(&m_keys);
    qApp->installEventFilter(&m_gate);
    // The last widget of each display that had the focus.
    m_focus = QObject::connect(qApp, &QApplication::focusChanged, &m_calls, [](QWidget*, QWidget* now) {
        if (CSPDisplayFrame* display = CSPDisplayFrame::Of(now))
            display->SetLastFocus(now);
    });
}

CDisplayHostService::~CDisplayHostService()
{
    Shutdown();
    QObject::disconnect(m_focus);
    if (qApp) {
        qApp->removeEventFilter(&m_gate);
        qApp->removeEventFilter(&m_keys);
    }
}

CSPDisplay* CDisplayHostService::StartDisplay(const SDisplayStartParams& params, CShell* shell)
{
    auto start = std::make_shared<SDisplayStart>(params);
    {
        std::lock_guard hold(m_lock);
        if (m_closing)
            return nullptr;
        m_pending.push_back(start);
        start->m_pStart.Set();
        PostCall(&m_calls, [this, start] { CreateHost(start); });
    }
    start->m_pCreated.Wait();
    // The window cannot go between its creation and here unless the program ends: the host
    // list says whether it still lives.
    std::lock_guard hold(m_lock);
    CSPDisplayFrame* display = start->display;
    if (!display || !FindLiveFrame(display))
        return nullptr;
    display->SetShell(shell);
    return display;
}

void CDisplayHostService::CreateHost(const std::shared_ptr<SDisplayStart>& start)
{
    CSPDisplayFrame* owner = nullptr;
    {
        std::lock_guard hold(m_lock);
        std::erase(m_pending, start);
        if (m_closing) {
            start->m_pCreated.Set();
            return;
        }
        owner = FindLiveFrame(start->params.parent);
    }
    auto* host = new CSPDisplayThread(start, [this](CSPDisplayThread* ended) { OnHostEnded(ended); });
    // Made without the lock: an invalid kind shows a box, whose loop may run other calls.
    if (!host->InitInstance(owner)) {
        host->SignalCreated();
        delete host;
        return;
    }
    {
        std::lock_guard hold(m_lock);
        m_hosts.push_back(host);
    }
    host->SignalCreated();
}

void CDisplayHostService::EndDisplay(CSPDisplay* display)
{
    std::shared_ptr<Event> ownerBack;
    {
        std::lock_guard hold(m_lock);
        for (CSPDisplayThread* host : m_hosts) {
            if (host->GetIdentity() != display)
                continue;
            // Posted under the lock: the host is deleted only after it left the list, and a
            // call still queued for it then goes with it.
            const auto quit = [host] { host->Quit(); };
            // The owner of a modal display is given back on the quit's first step; the caller
            // sees it enabled once that call has run (or has gone with its host).
            if (host->IsModal() && QThread::currentThread() != host->thread())
                ownerBack = PostCallSignalled(host, quit);
            else
                PostCall(host, quit);
            break;
        }
    }
    if (ownerBack)
        ownerBack->Wait();
}

void CDisplayHostService::OnHostEnded(CSPDisplayThread* host)
{
    {
        std::lock_guard hold(m_lock);
        std::erase(m_hosts, host);
    }
    host->deleteLater();
}

void CDisplayHostService::Shutdown()
{
    std::vector<std::shared_ptr<SDisplayStart>> pending;
    std::vector<CSPDisplayThread*> hosts;
    {
        std::lock_guard hold(m_lock);
        m_closing = true;
        pending = std::move(m_pending);
        hosts = std::move(m_hosts);
        m_hosts.clear();
    }
    for (const auto& start : pending)
        start->m_pCreated.Set();
    for (CSPDisplayThread* host : hosts) {
        host->DestroyNow();
        delete host;
    }
}

std::vector<CSPDisplayFrame*> CDisplayHostService::Displays() const
{
    std::lock_guard hold(m_lock);
    std::vector<CSPDisplayFrame*> displays;
    for (const CSPDisplayThread* host : m_hosts)
        if (CSPDisplayFrame* display = host->GetDisplay())
            displays.push_back(display);
    return displays;
}

CSPDisplayFrame* CDisplayHostService::FindLiveFrame(const CSPDisplay* display) const
{
    if (!display)
        return nullptr;
    for (const CSPDisplayThread* host : m_hosts) {
        CSPDisplayFrame* frame = host->GetDisplay();
        if (frame && static_cast<const CSPDisplay*>(frame) == display)
            return frame;
    }
    return nullptr;
}

} // namespace qor
