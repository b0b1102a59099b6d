/*
 * Runs a shell on its own thread beside the test's GUI thread and passes work between the two.
 * Post stores a function under a number and sends the shell a command carrying that number;
 * Listen, on the shell's thread, looks the function up, runs it and marks it done, while the
 * caller keeps pumping Qt. Other messages, apart from the wake-up command, are kept as event texts
 * until WaitForEvent consumes them. Jobs, events and the two flags are shared by both threads, so
 * they are touched only under m_lock.
 */
#include "tests/zelgraph/DisplayWorld.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>

#include "base/text/TextUtils.h"

namespace qor::test {

namespace {

// The trailing space belongs to the prefix: the job number starts right behind it.
constexpr const wchar_t* kJobPrefix = L"__world ";

} // namespace

CGuiServices::CGuiServices()
{
    GuiDispatcher::Install(&m_dispatcher);
    ClipboardService::Install(&m_clipboard);
    CDesktopServices::Install(&m_desktop);
    qApp->installEventFilter(&m_modifierKeys);
    CDisplayService::Install(&m_displays);
    // Unlike the other services, the factory found here is remembered and put back at the end.
    m_previousGraphClasses = CGraphClassFactory::Install(&m_graphClasses);
}

CGuiServices::~CGuiServices()
{
    // The displays shut down first, while the dispatcher, clipboard and desktop are still
    // installed.
    m_displays.Shutdown();
    CDisplayService::Install(nullptr);
    CGraphClassFactory::Install(m_previousGraphClasses);
    qApp->removeEventFilter(&m_modifierKeys);
    CDesktopServices::Install(nullptr);
    ClipboardService::Install(nullptr);
    GuiDispatcher::Install(nullptr);
}

CDisplayWorld::CDisplayWorld()
    : m_fixture(EShellStart::threaded)
{
    // The shell listens from now on: a procedure that returns only when the world ends.
    m_fixture.interpreter.Define(L"__listen", [this](CShell& shell) { Listen(shell); });
    m_fixture.Shell().PostCommand(L"__listen", nullptr);
    // Without this wait a test could post work before the shell listens.
    PumpUntil([this] {
        std::lock_guard hold(m_lock);
        return m_listening;
    });
}

CDisplayWorld::~CDisplayWorld()
{
    {
        // The flag must be set before the wake-up is posted: Listen tests it only before it blocks
        // for a message.
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_fixture.Shell().PostCommand(L"__wake", nullptr);
    PumpUntil([this] {
        std::lock_guard hold(m_lock);
        return !m_listening;
    });
    // The shell's items go while the GUI thread still serves their windows' ends.
    m_fixture.Shell().PostShellMessage(0, UWM_SHELL_EXIT, 0);
    PumpUntil([this] { return m_fixture.Shell().GetState() >= SHELL_STOPPED; });
    m_fixture.env.reset();
    Pump();
}

void CDisplayWorld::Listen(CShell& shell)
{
    {
        std::lock_guard hold(m_lock);
        m_listening = true;
    }
    for (;;) {
        {
            // The lock is dropped again before the wait below; held there, it would block the GUI
            // thread's polling.
            std::lock_guard hold(m_lock);
            if (m_stop)
                break;
        }
        shell.WaitMessageCommand(true);
        while (shell.GetQueuedEventCount() > 0) {
            shell.SetState(SHELL_MSG_POLL);
            shell.TakeQueuedMessage();
            const std::wstring text = shell.GetVariable(L"#MSG");
            // A job handed over as a RUN text arrives as the text "SHELL <name> RUN __world <n>".
            const std::size_t at = text.find(kJobPrefix);
            if (StartsWithNoCase(text, L"SHELL ") && at != std::wstring::npos) {
                // For "SHELL x RUN __world 12" the text behind the prefix is "12", so job 12 is
                // taken.
                const int id = std::stoi(text.substr(at + std::wcslen(kJobPrefix)));
                std::function<void(CShell&)> work;
                {
                    // The function is copied out and runs without the lock, which the GUI thread
                    // needs to poll for the end. A number already erased by Post after a timeout
                    // gives an empty function, which is skipped.
                    std::lock_guard hold(m_lock);
                    work = m_jobs[id].work;
                }
                if (work)
                    work(shell);
                // Marked only after the work returned, so the waiting thread sees everything the
                // work wrote.
                std::lock_guard hold(m_lock);
                m_jobs[id].done = true;
                m_changed.notify_all();
            } else if (text.find(L" RUN __wake") == std::wstring::npos) {
                std::lock_guard hold(m_lock);
                m_events.push_back(text);
                m_changed.notify_all();
            }
        }
    }
    std::lock_guard hold(m_lock);
    m_listening = false;
}

void CDisplayWorld::Post(const std::function<void(CShell&)>& work)
{
    int id = 0;
    {
        // The job is stored before its command is posted, so Listen cannot meet a number it does
        // not know.
        std::lock_guard hold(m_lock);
        id = m_nextJob++;
        m_jobs[id].work = work;
    }
    ASSERT_EQ(m_fixture.Shell().PostCommand(kJobPrefix + std::to_wstring(id), nullptr), 0);
    // Must not be reached from inside a job: the shell's thread would then wait for itself.
    const bool done = PumpUntil([this, id] {
        std::lock_guard hold(m_lock);
        return m_jobs[id].done;
    });
    EXPECT_TRUE(done) << "the shell did not finish its job";
    std::lock_guard hold(m_lock);
    m_jobs.erase(id);
}

bool CDisplayWorld::Load(std::wstring_view source)
{
    bool loaded = false;
    OnShell([this, source, &loaded](CShell&) { loaded = m_fixture.Load(source); });
    return loaded;
}

void CDisplayWorld::OnShell(const std::function<void(CShell&)>& fn)
{
    Post(fn);
}

std::wstring CDisplayWorld::Run(std::wstring_view text)
{
    std::wstring rc;
    Post([&rc, text](CShell& shell) {
        // Blank lines are skipped and leave rc as it was; a text of blank lines alone returns an
        // empty string.
        for (const std::wstring& line : SourceLines(text))
            if (line.find_first_not_of(L" \t") != std::wstring::npos)
                rc = CShellFixture::RunStatement(shell, line);
    });
    return rc;
}

std::wstring CDisplayWorld::Variable(const std::wstring& name)
{
    std::wstring value;
    Post([&value, &name](CShell& shell) { value = shell.GetVariable(name); });
    return value;
}

void CDisplayWorld::Settle()
{
    // A job queued behind every message posted so far runs after they were all handled.
    Post([](CShell&) {});
}

std::optional<std::wstring> CDisplayWorld::WaitForEvent(std::wstring_view pattern)
{
    std::optional<std::wstring> found;
    PumpUntil([&] {
        std::lock_guard hold(m_lock);
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (MatchWildcard(pattern, *it, false)) {
                found = *it;
                // With A, B, C kept and B matching, A and B go and C stays for the next wait.
                m_events.erase(m_events.begin(), it + 1);
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(found.has_value()) << "no event like the pattern arrived";
    return found;
}

std::vector<std::wstring> CDisplayWorld::Events()
{
    Pump();
    std::lock_guard hold(m_lock);
    return { m_events.begin(), m_events.end() };
}

void CDisplayWorld::Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Deferred deletes need this explicit call, since processEvents does not handle them outside a
    // running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CDisplayWorld::PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    // The condition is tested before the clock, so one that already holds succeeds without
    // pumping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Pump();
        QThread::usleep(200);
    }
    return true;
}

QImage CDisplayWorld::Grab(const QString& objectName) const
{
    QWidget* widget = Find<QWidget>(objectName);
    return widget ? widget->grab().toImage() : QImage();
}

QImage CDisplayWorld::Shown(QWidget& widget)
{
    QWidget* window = widget.window();
    QScreen* screen = window->screen();
    if (!screen || !window->windowHandle())
        return QImage();
    // grabWindow counts from the window's corner, so the widget's own origin is translated first.
    const QPoint at = widget.mapTo(window, QPoint(0, 0));
    return screen->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height()).toImage();
}

} // namespace qor::test
