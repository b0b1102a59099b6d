#include "platform/DesktopServices.h"

#include <atomic>

namespace qor {

namespace {

// No GUI: no monitor, an empty virtual screen, and no beep is accepted.
class CHeadlessDesktop final : public CDesktopServices {
public:
    int GetMonitorCount() override { return 0; }
    SVirtualScreen GetVirtualScreen() override { return {}; }
    bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>&) override { return false; }
    bool MessageBeep(unsigned) override { return false; }
    bool Beep(int, int) override { return false; }
};

CHeadlessDesktop& Headless()
{
    static CHeadlessDesktop headless;
    return headless;
}

// A local static is ready even when Install runs during another file's static initialisation.
std::atomic<CDesktopServices*>& Installed()
{
    static std::atomic<CDesktopServices*> installed { nullptr };
    return installed;
}

} // namespace

CDesktopServices& CDesktopServices::Instance()
{
    CDesktopServices* services = Installed().load();
    return services ? *services : Headless();
}

CDesktopServices* CDesktopServices::Install(CDesktopServices* services)
{
    return Installed().exchange(services);
}

bool CollectMonitorRect(const SMonitorRect& rect, SMonitorCollector* collector)
{
    // The size of rects is the capacity and count the next free index: with two slots, a third
    // call returns false and count stays 2.
    if (!collector || collector->count >= static_cast<int>(collector->rects.size()))
        return false;
    collector->rects[static_cast<std::size_t>(collector->count++)] = rect;
    return true;
}

} // namespace qor
