// The display service of the program (and of the tests' GUI world): starts display windows on
// the GUI thread for the shells' NEW commands and ends them after DELETE. Made and installed on
// the GUI thread after the QApplication exists; it installs the displays' key filter and
// message gate on the application and follows the focus of every display.
#pragma once

#include <QObject>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/QueueHandOver.h"
#include "runtime/display/DisplayService.h"
#include "zelgraph/display/DisplayKeyFilter.h"
#include "zelgraph/display/DisplayModalScope.h"

namespace qor {

class CSPDisplayFrame;
class CSPDisplayThread;
struct SDisplayStart;

class CDisplayHostService final : public CDisplayService {
public:
    CDisplayHostService();
    // Ends what still runs (Shutdown).
    ~CDisplayHostService() override;
    CDisplayHostService(const CDisplayHostService&) = delete;
    CDisplayHostService& operator=(const CDisplayHostService&) = delete;

    // Shell thread: null once the service shuts down, or when the window cannot be made.
    CSPDisplay* StartDisplay(const SDisplayStartParams& params, CShell* shell) override;
    // Any thread: the display's host ends it on a later turn of the event loop. For a modal
    // display a caller off the GUI thread waits until its owner has been given back, enabled
    // (the GUI thread's next turn); the window itself goes later.
    void EndDisplay(CSPDisplay* display) override;

    // GUI thread, once the event loop has ended: no display starts any more, starts under way
    // fail, and every window is destroyed (requests still queued answer 0).
    void Shutdown();

    // GUI thread: the live displays, in the order they were made.
    std::vector<CSPDisplayFrame*> Displays() const;

private:
    void CreateHost(const std::shared_ptr<SDisplayStart>& start);
    void OnHostEnded(CSPDisplayThread* host);
    CSPDisplayFrame* FindLiveFrame(const CSPDisplay* display) const;

    mutable std::mutex m_lock;
    bool m_closing = false;
    std::vector<std::shared_ptr<SDisplayStart>> m_pending;
    std::vector<CSPDisplayThread*> m_hosts;
    CCallReceiver m_calls;
    CDisplayKeyFilter m_keys;
    CDisplayMessageGate m_gate;
    QMetaObject::Connection m_focus;
};

} // namespace qor
